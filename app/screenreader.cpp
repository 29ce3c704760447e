// Notices for screen readers and the accessible roles of our own widgets.
#include "app/screenreader.h"

#include "app/helpwindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>

namespace {

// Notices kept alive after they were shown, the newest included.
constexpr qsizetype kKeptNotices = 3;

QAccessibleInterface* ourRoles(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(ScreenReaderNotice::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (className == QLatin1String(HelpWindow::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

ScreenReaderNotice::ScreenReaderNotice(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ScreenReaderNotice"));
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

namespace screenreader {

void installRoles() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ourRoles);
}

void announce(QWidget* host, const QString& text) {
    const QString said = text.trimmed();
    if (said.isEmpty())
        return;
    QList<ScreenReaderNotice*> earlier =
        host->findChildren<ScreenReaderNotice*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < earlier.size(); ++i) {
        if (i < earlier.size() - (kKeptNotices - 1))
            delete earlier[i];
        else
            earlier[i]->hide();
    }
    // Shown as it is made: the show is the event a screen reader speaks.
    (new ScreenReaderNotice(said, host))->show();
}

} // namespace screenreader
