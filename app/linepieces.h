// A long line of the input line held as pieces of bounded length.
//
// Qt lays out a paragraph (a QTextBlock) as a whole whenever a character of it changes, and a
// QPlainTextEdit holds a line without line breaks as one paragraph, so every key pressed in a
// long line cost time in proportion to the whole line. The input line therefore holds a line
// longer than kLongestPiece characters as several blocks, its pieces: each piece after the first
// is marked as going on with the line of the block before it, and the break between them is no
// character of the text. Lines of ordinary length are one block, as they always were.
#pragma once

#include <QString>

class QTextBlock;
class QTextDocument;

namespace linepieces {

// The longest piece, in UTF-16 units. A longer block is cut into pieces of about half this.
inline constexpr int kLongestPiece = 1024;

// Whether block goes on with the line of the block before it (the break between them is not a
// line break of the text).
bool continuesLine(const QTextBlock& block);

// Marks block as going on with the line of the block before it, or as starting a line.
void setContinuesLine(const QTextBlock& block, bool continues);

// The document's characters from position from to position to, with '\n' for every line break
// and nothing for a break between two pieces of a line.
QString text(const QTextDocument& document, int from, int to);
QString text(const QTextDocument& document);

// Whether a break between two pieces lies between positions from and to.
bool crossesPieces(const QTextDocument& document, int from, int to);

// Puts the blocks around positions from..to, where an edit of the user's changed the text, back
// in pieces of bounded length: a block longer than kLongestPiece is cut into pieces, and a piece
// that has become short is joined to the block before it. With typedBreaks, the edit put in line
// breaks (Enter, a composed text): a line break typed into a piece takes over the piece's format,
// so the blocks that start inside the range lose the mark. These are edits of the document,
// which the caller makes part of an undo step.
void tidy(QTextDocument& document, int from, int to, bool typedBreaks);

} // namespace linepieces
