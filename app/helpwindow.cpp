// The help window's controls and text.
#include "app/helpwindow.h"

#include "app/fonts.h"
#include "app/screenreader.h"
#include "app/welcometext.h"

#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Sovel Help"));
    setFont(fonts::windowFont());
    screenreader::installRoles();
    // Outer frame 320,130 and 802 x 499, less a nominal frame of 4 pixels a side and a caption.
    move(320, 130);
    resize(802 - 8, 499 - 31);

    m_helpText = new QPlainTextEdit(this);
    m_helpText->setObjectName(QStringLiteral("helpText"));
    m_helpText->setFont(fonts::paneFont());
    m_helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_helpText->setPlainText(welcometext::helpLines().join(QLatin1Char('\n')));
    m_helpText->setAccessibleName(QStringLiteral("Help text"));
    m_helpText->setAccessibleDescription(
        QStringLiteral("How to use Sovel. You may edit it. Escape closes the help window."));

    // Without a window manager there is no other keyboard way out of the window.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_helpText);
}
