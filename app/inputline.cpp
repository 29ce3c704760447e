// The input line: the keys it hands over, and a long line held in pieces as the user edits it.
#include "app/inputline.h"

#include "app/cp1252.h"
#include "app/linepieces.h"
#include "app/screenreader.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <optional>

InputLine::InputLine(QWidget* parent) : QPlainTextEdit(parent) {
    // Text written by the program (the turn's trim, clear and the merge's "completed") moves the
    // caret as well; typing goes through keyPressEvent, which also ends here.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &InputLine::showCaretLine);
    connect(this, &QPlainTextEdit::textChanged, this, &InputLine::showCaretLine);
    connect(document(), &QTextDocument::contentsChange, this, [this](int at, int, int added) {
        if (!m_editing)
            return;
        m_changedFrom = std::min(m_changedFrom, at);
        m_changedTo = std::max(m_changedTo, at + added);
    });
}

void InputLine::showCaretLine() {
    // QPlainTextEdit scrolls by layout lines: the scroll value is the number of the top line,
    // counting every wrapped line of every block before it.
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    int caretLine = block.firstLineNumber();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
        if (line.isValid())
            caretLine += line.lineNumber();
    }
    const int lineHeight = std::max(1, fontMetrics().lineSpacing());
    const int linesInView = std::max(1, viewport()->height() / lineHeight);
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() > caretLine)
        bar->setValue(caretLine);
    else if (bar->value() + linesInView <= caretLine)
        bar->setValue(caretLine - linesInView + 1);
}

void InputLine::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    showCaretLine();
}

void InputLine::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The turn that Enter runs writes the line back and clears it, and the Enter's line break
    // follows: the user pressed these keys long before, so a screen reader is not told again.
    std::optional<screenreader::QuietEdits> quiet;
    if (enter && m_onKeyPress && !text.isEmpty())
        quiet.emplace(this);
    if (m_onKeyPress && !text.isEmpty()) {
        if (enter) {
            m_onKeyPress(13);
        } else {
            handCharactersOver(text);
        }
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // Undo and redo bring back states the line had, in pieces as they were then.
        QPlainTextEdit::keyPressEvent(event);
    } else {
        stepOverPieceBreak(event);
        const bool typed = !text.isEmpty() && text.at(0) >= QLatin1Char(' ') &&
                           text.at(0) != QChar(127) && !textCursor().hasSelection();
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        editInPieces([&] { QPlainTextEdit::keyPressEvent(event); }, text,
                     typed       ? EditKind::Typing
                     : lineBreak ? EditKind::LineBreak
                                 : EditKind::Other);
    }
    showCaretLine();
}

void InputLine::stepOverPieceBreak(const QKeyEvent* event) {
    QTextCursor caret = textCursor();
    if (caret.hasSelection())
        return;
    if (event->key() == Qt::Key_Backspace && caret.atBlockStart() &&
        linepieces::continuesLine(caret.block())) {
        caret.movePosition(QTextCursor::PreviousCharacter);
        setTextCursor(caret);
    } else if (event->key() == Qt::Key_Delete && caret.atBlockEnd() &&
               linepieces::continuesLine(caret.block().next())) {
        caret.movePosition(QTextCursor::NextCharacter);
        setTextCursor(caret);
    }
}

void InputLine::editInPieces(const std::function<void()>& edit, const QString& incoming,
                             EditKind kind) {
    if (m_editing) { // a paste inside a key press: the key's edit puts the line in pieces
        edit();
        return;
    }
    const QTextCursor caret = textCursor();
    const QTextBlock first = document()->findBlock(caret.selectionStart());
    const QTextBlock last = document()->findBlock(caret.selectionEnd());
    int length = first.length() + (last == first ? 0 : last.length());
    // A deletion at either end of a block can join it to its neighbour.
    if (kind != EditKind::Typing && caret.selectionStart() == first.position())
        length += first.previous().length();
    if (kind != EditKind::Typing && caret.selectionEnd() == last.position() + last.length() - 1)
        length += last.next().length();
    const bool cut = length + incoming.size() > linepieces::kLongestPiece;
    const bool pieces = linepieces::continuesLine(first) || linepieces::continuesLine(last) ||
                        linepieces::continuesLine(last.next());
    if (!cut && (kind == EditKind::Typing || !pieces)) {
        // The usual case, a line of ordinary length: the edit as the widget makes it.
        edit();
        return;
    }
    // Qt gives the block that is left when a selection from the start of a block is taken out
    // the format of the block where the selection ended; the block must keep the mark of the
    // one where it started. The cursor follows the selection's start through the edit.
    QTextCursor selectionStart(document());
    selectionStart.setPosition(caret.selectionStart());
    selectionStart.setKeepPositionOnInsert(true);
    const bool fromBlockStart = caret.hasSelection() && selectionStart.atBlockStart();
    const bool startContinued = linepieces::continuesLine(first);

    m_editing = true;
    m_changedFrom = document()->characterCount();
    m_changedTo = -1;
    edit();
    m_editing = false;
    if (m_changedTo < 0)
        return;
    // The tidying joins the edit's undo step when the widget made the edit one (a line break, a
    // selection replaced, a paste, a composed text): undo never brings back a block with the
    // wrong mark. After a typed or deleted character it is a step of its own, whose undo alone
    // cuts or joins pieces and so changes no character of the text.
    QTextCursor step(document());
    step.joinPreviousEditBlock();
    if (fromBlockStart && selectionStart.atBlockStart())
        linepieces::setContinuesLine(selectionStart.block(), startContinued);
    linepieces::tidy(*document(), m_changedFrom, m_changedTo, kind == EditKind::LineBreak);
    step.endEditBlock();
}

void InputLine::insertFromMimeData(const QMimeData* source) {
    // The clipboard's data object asks the clipboard's owner again at every look, and it is
    // deleted when the owner goes away, which can happen while it waits for an answer (a program
    // that serves one request and exits). So the text is taken once, with one request, and the
    // edit works on a copy of our own: the source is not looked at again. A request the owner
    // does not answer gives no text, and nothing is pasted.
    QMimeData own;
    if (source)
        own.setText(source->text());
    const QString text = own.text();
    if (text.isEmpty())
        return;
    if (!hasLongLine(text)) {
        editInPieces([&] { QPlainTextEdit::insertFromMimeData(&own); }, text, EditKind::Other);
        return;
    }
    // A long line goes in piece by piece: inserted whole, Qt would lay out the one paragraph of
    // megabytes before the line could be cut, and the window would hang for minutes.
    editInPieces([&] { insertInPieces(text); }, text, EditKind::Other);
}

bool InputLine::hasLongLine(const QString& text) {
    int run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator)
            run = 0;
        else if (++run > linepieces::kLongestPiece)
            return true;
    }
    return false;
}

void InputLine::insertInPieces(const QString& text) {
    // Line breaks as Qt reads pasted text: LF, CR LF, a lone CR and the paragraph separator.
    // A line break starts a block of its own line; a long line goes in as pieces of half the
    // longest piece, each after the first marked as going on with the line.
    constexpr int kPiece = linepieces::kLongestPiece / 2;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    int lineStart = 0;
    const int size = static_cast<int>(text.size());
    while (lineStart <= size) {
        int lineEnd = lineStart;
        while (lineEnd < size && text.at(lineEnd) != QLatin1Char('\n') &&
               text.at(lineEnd) != QLatin1Char('\r') &&
               text.at(lineEnd) != QChar::ParagraphSeparator)
            ++lineEnd;
        for (int at = lineStart; at < lineEnd; at += kPiece) {
            if (at > lineStart) {
                cursor.insertBlock();
                linepieces::setContinuesLine(cursor.block(), true);
            }
            cursor.insertText(text.mid(at, std::min(kPiece, lineEnd - at)));
        }
        if (lineEnd == size)
            break;
        lineStart = lineEnd + 1;
        if (text.at(lineEnd) == QLatin1Char('\r') && lineStart < size &&
            text.at(lineStart) == QLatin1Char('\n'))
            ++lineStart;
        cursor.insertBlock();
        linepieces::setContinuesLine(cursor.block(), false);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QMimeData* InputLine::createMimeDataFromSelection() const {
    const QTextCursor caret = textCursor();
    if (!linepieces::crossesPieces(*document(), caret.selectionStart(), caret.selectionEnd()))
        return QPlainTextEdit::createMimeDataFromSelection();
    // The breaks between pieces are not part of the text.
    auto* data = new QMimeData;
    data->setText(linepieces::text(*document(), caret.selectionStart(), caret.selectionEnd()));
    return data;
}

void InputLine::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // The menu's Cut and Delete take the selection out as the keys do, keeping the pieces of a
    // long line right (its Paste comes through insertFromMimeData).
    for (QAction* action : menu->actions()) {
        const bool cutting = action->objectName() == QLatin1String("edit-cut");
        if (!cutting && action->objectName() != QLatin1String("edit-delete"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, cutting] {
            editInPieces(
                [&] {
                    if (cutting)
                        cut();
                    else
                        textCursor().removeSelectedText();
                },
                QString(), EditKind::Other);
        });
    }
    menu->exec(event->globalPos());
}

void InputLine::handCharactersOver(const QString& text) {
    // One handler call per character, in the code page's bytes. A character the code page lacks
    // is no part of the text the engine reads, but its key was pressed all the same: it reaches
    // the handler as 0, which is no Enter.
    for (const char32_t c : text.toUcs4())
        m_onKeyPress(cp1252::toByte(c).value_or('\0'));
}

void InputLine::inputMethodEvent(QInputMethodEvent* event) {
    if (m_onKeyPress)
        handCharactersOver(event->commitString());
    const QString commit = event->commitString();
    EditKind kind = EditKind::Other;
    if (commit.contains(QLatin1Char('\n')) || commit.contains(QChar::ParagraphSeparator))
        kind = EditKind::LineBreak;
    else if (!textCursor().hasSelection() && event->replacementLength() == 0)
        kind = EditKind::Typing;
    editInPieces([&] { QPlainTextEdit::inputMethodEvent(event); }, commit, kind);
    showCaretLine();
}
