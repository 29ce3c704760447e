// The pieces of a long line: the mark, reading the text across pieces, cutting and joining.
#include "app/linepieces.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace linepieces {

namespace {

// The block format property that marks a piece going on with the line of the block before it.
constexpr int kContinues = QTextFormat::UserProperty + 0x51;

// A block's characters, without the break that ends it.
int lengthOf(const QTextBlock& block) {
    return block.length() - 1;
}

// Where to cut the first piece off a text longer than kLongestPiece: after the last blank of
// its first half, if that is past the first quarter (the piece then ends where a wrapped line
// would), otherwise at the half, moved back off a surrogate pair.
int cutPoint(QStringView text) {
    constexpr int half = kLongestPiece / 2;
    for (int at = half; at > kLongestPiece / 4; --at) {
        if (text[at - 1] == QLatin1Char(' ') || text[at - 1] == QLatin1Char('\t'))
            return at;
    }
    return text[half - 1].isHighSurrogate() ? half - 1 : half;
}

// Cuts block into pieces of at most kLongestPiece characters and gives back the last piece.
// The block's text is read once: each cut comes after the one before it.
QTextBlock cutLong(QTextDocument& document, const QTextBlock& block) {
    if (lengthOf(block) <= kLongestPiece)
        return block;
    const QString text = block.text();
    const int start = block.position();
    QTextCursor cursor(&document);
    int done = 0; // characters already in pieces before the rest
    for (int cuts = 0; text.size() - done > kLongestPiece; ++cuts) {
        done += cutPoint(QStringView(text).mid(done));
        cursor.setPosition(start + done + cuts); // each earlier cut added one break
        QTextBlockFormat format = cursor.blockFormat();
        format.setProperty(kContinues, true);
        cursor.insertBlock(format);
    }
    return cursor.block();
}

// A piece is joined to the block before it when the two fit in one piece and one of them is
// short, so that the two halves of a cut are not joined again at once.
bool shouldJoin(const QTextBlock& piece) {
    const int before = lengthOf(piece.previous());
    const int after = lengthOf(piece);
    return before + after <= kLongestPiece && std::min(before, after) < kLongestPiece / 4;
}

} // namespace

bool continuesLine(const QTextBlock& block) {
    return block.isValid() && block.blockFormat().boolProperty(kContinues);
}

void setContinuesLine(const QTextBlock& block, bool continues) {
    if (!block.isValid() || continuesLine(block) == continues)
        return;
    QTextBlockFormat format = block.blockFormat();
    if (continues)
        format.setProperty(kContinues, true);
    else
        format.clearProperty(kContinues);
    QTextCursor(block).setBlockFormat(format);
}

QString text(const QTextDocument& document, int from, int to) {
    QString out;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        if (start > from && !continuesLine(block))
            out += QLatin1Char('\n');
        const int begin = std::max(from, start) - start;
        const int end = std::min(to, start + lengthOf(block)) - start;
        if (end > begin)
            out += block.text().mid(begin, end - begin);
    }
    return out;
}

QString text(const QTextDocument& document) {
    return text(document, 0, document.characterCount() - 1);
}

bool crossesPieces(const QTextDocument& document, int from, int to) {
    for (QTextBlock block = document.findBlock(from).next();
         block.isValid() && block.position() <= to; block = block.next()) {
        if (continuesLine(block))
            return true;
    }
    return false;
}

void tidy(QTextDocument& document, int from, int to, bool typedBreaks) {
    const int last = document.characterCount() - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, from, last);

    // Breaks typed inside the range are line breaks, whatever format they took over.
    for (QTextBlock block = document.findBlock(from).next();
         typedBreaks && block.isValid() && block.position() <= to; block = block.next()) {
        setContinuesLine(block, false);
    }

    // Cut and join from the block before the range to the block after it. The end moves with
    // the breaks put in or taken out before it.
    QTextCursor end(&document);
    end.setPosition(to);
    QTextBlock block = document.findBlock(from);
    if (block.previous().isValid())
        block = block.previous();
    for (; block.isValid(); block = block.next()) {
        const bool after = block.position() > end.position();
        if (continuesLine(block) && block.previous().isValid() && shouldJoin(block)) {
            // Taking out the break after an empty block keeps the format of the block after it,
            // so the joined block is given the mark of the first one again.
            const bool continues = continuesLine(block.previous());
            QTextCursor cursor(&document);
            cursor.setPosition(block.position());
            cursor.deletePreviousChar();
            block = cursor.block();
            setContinuesLine(block, continues);
        }
        block = cutLong(document, block);
        if (after)
            break;
    }
}

} // namespace linepieces
