// QPlainTextEdit adaptor for the engine's output views: conversion of line breaks and code page,
// cheap appends for typed output, and an immediate repaint.
#include "app/qtmemo.h"

#include "app/cp1252.h"
#include "app/linepieces.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Engine text to display text: CR LF, and a CR or LF alone, become one line break.
QString toDisplay(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            lines.push_back(text[i]);
        }
    }
    return cp1252::toQString(lines);
}

// Display text to engine text: every line break (paragraph or line separator) becomes CR LF.
// Characters the code page lacks are left out; leftOut says whether there were any.
std::string fromDisplay(QString text, bool* leftOut = nullptr) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const std::string bytes = cp1252::fromQString(text, leftOut);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (char c : bytes) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

} // namespace

QtMemo::QtMemo(QPlainTextEdit* edit, QObject* parent) : QObject(parent), m_edit(edit) {
    m_text = fromDisplay(linepieces::text(*m_edit->document()));
    connect(m_edit->document(), &QTextDocument::contentsChanged, this, &QtMemo::onContentsChanged);
}

void QtMemo::onContentsChanged() {
    if (!m_writing)
        m_stale = true;
}

const std::string& QtMemo::currentText() const {
    if (m_stale) {
        // The raw characters (no-break spaces stay; toPlainText would make them blanks), with
        // the pieces of a long input line joined again.
        m_text = fromDisplay(linepieces::text(*m_edit->document()), &m_leftOut);
        m_stale = false;
    }
    return m_text;
}

std::string QtMemo::text() const {
    return currentText();
}

void QtMemo::setText(std::string text) {
    currentText(); // bring m_text up to date with any user edit
    // While the widget shows characters that the text left out, it is not the text: replace it.
    const bool extends = text.size() > m_text.size() && !m_text.empty() && !m_leftOut &&
                         std::string_view(text).substr(0, m_text.size()) == m_text;
    if (!extends || !appendToDocument(std::string_view(text).substr(m_text.size()))) {
        if (text != m_text || m_leftOut)
            replaceDocument(text);
    }
    m_text = std::move(text);
}

void QtMemo::appendText(std::string_view s) {
    currentText();
    if (s.empty())
        return;
    if (m_text.empty() || m_leftOut || !appendToDocument(s)) {
        std::string text = m_text;
        text.append(s);
        replaceDocument(text);
    }
    m_text.append(s);
}

void QtMemo::setCaretPosition(int n) {
    // The document counts a line break as one character, the engine's CR LF as two.
    const std::string& text = currentText();
    const size_t limit = std::min(static_cast<size_t>(std::max(n, 0)), text.size());
    int shown = 0;
    for (size_t i = 0; i < limit; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the LF that follows stands for the pair
        ++shown;
    }
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(std::min(shown, m_edit->document()->characterCount() - 1));
    m_edit->setTextCursor(cursor);
}

void QtMemo::refresh() {
    m_edit->viewport()->repaint();
}

void QtMemo::replaceDocument(const std::string& text) {
    m_writing = true;
    m_edit->setPlainText(toDisplay(text));
    m_writing = false;
    m_stale = false;
    m_leftOut = false;
}

bool QtMemo::appendToDocument(std::string_view tail) {
    if (!m_text.empty() && m_text.back() == '\r' && !tail.empty() && tail.front() == '\n')
        return false;
    // A line break added to a piece of a long line would take over the piece's mark.
    if (tail.find_first_of("\r\n") != std::string_view::npos &&
        linepieces::continuesLine(m_edit->document()->lastBlock()))
        return false;
    m_writing = true;
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(toDisplay(tail));
    m_writing = false;
    m_stale = false;
    return true;
}
