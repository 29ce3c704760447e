// The welcome text and its two layouts.
#include "app/welcometext.h"

namespace welcometext {

QStringList paneLines() {
    return {
        QStringLiteral("Hello and welcome to Sovel, the AI English dictionary."),
        QString(),
        QStringLiteral("Sovel has Artificial Intelligence, you can chat to it like a person and "
                       "it will try to respond as you would expect a person to."),
        QString(),
        QStringLiteral("Type hello and see what happens. "),
        QString(),
        QStringLiteral("To access the dictionary simply type :"),
        QString(),
        QStringLiteral("Define x  "),
        QString(),
        QStringLiteral("press enter to get a defintion of x."),
        QString(),
        QStringLiteral("Thanks"),
        QString(),
        QStringLiteral("Written by the Sovel team"),
        QStringLiteral("https://sovel.example.org"),
        QStringLiteral("hello@sovel.example.org"),
    };
}

QStringList helpLines() {
    QStringList lines = paneLines();
    const QString breakAfter = QStringLiteral("expect a ");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(breakAfter);
        if (at < 0)
            continue;
        // The cut falls after the blank of "expect a ", nine characters past the match, so the
        // first half ends in that blank and "person to." goes on the inserted line.
        const qsizetype cut = at + breakAfter.size();
        lines.insert(i + 1, lines[i].mid(cut));
        lines[i].truncate(cut);
        // Only the first line holding the phrase is split; when no line holds it, the lines stay
        // as the pane has them.
        break;
    }
    // The empty last entry makes the joined text end in a line break.
    lines << QString();
    return lines;
}

} // namespace welcometext
