// The help window's controls and text.
#include "app/sovelUnit2.h"

#include "app/fonts.h"
#include "app/screenreader.h"

#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

// Qt::Window makes the form a top-level window of its own even when a parent is given, so it opens
// beside the main window rather than inside it.
TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Sovel Help"));
    setFont(fonts::formFont());
    screenreader::installRoles();
    // Outer frame 320,130 and 802 x 499, less a nominal frame of 4 pixels a side and a caption.
    move(320, 130);
    // The client area comes to 794 x 468: 802 less 4 on each side, and 499 less 4 on each side and
    // a 23-pixel caption.
    resize(802 - 8, 499 - 31);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(fonts::memoFont());
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Joining with line breaks turns each helpLines entry into one line, so the empty entries
    // become blank lines and the last empty entry leaves a line break at the end.
    Memo1->setPlainText(helpLines().join(QLatin1Char('\n')));
    Memo1->setAccessibleName(QStringLiteral("Help text"));
    Memo1->setAccessibleDescription(
        QStringLiteral("How to use Sovel. You may edit it. Escape closes the help window."));

    // Without a window manager there is no other keyboard way out of the window.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through close(), as a window manager's close button would.
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    // No margins, so the memo fills the whole window and grows with it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

QStringList TForm2::helpLines() {
    return {
        QStringLiteral("Hello and welcome to Sovel, the AI English dictionary."),
        QString(),
        QStringLiteral("Sovel has Artificial Intelligence, you can chat to it like a person and "
                       "it will try to respond as you would expect a "),
        QStringLiteral("person to."),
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
        QString(),
    };
}
