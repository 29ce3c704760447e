// Notices for screen readers and the accessible roles of our own widgets.
#include "app/screenreader.h"

#include "app/helpwindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>

namespace {

// Notices kept alive after they were shown, the newest included.
constexpr qsizetype kKeptNotices = 3;

// A notice: a notification named with its text.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(ScreenReaderNotice* notice)
        : QAccessibleWidget(notice, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const ScreenReaderNotice*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ourRoles(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(ScreenReaderNotice::staticMetaObject.className()))
        return new NoticeAccessible(static_cast<ScreenReaderNotice*>(widget));
    if (className == QLatin1String(HelpWindow::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// The widgets whose text and caret events are held back, with the number of scopes on each.
QHash<QObject*, int>& quietWidgets() {
    static QHash<QObject*, int> widgets;
    return widgets;
}

bool isTextEvent(QAccessible::Event type) {
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::ValueChanged:
        return true;
    default:
        return false;
    }
}

// Qt's update handler replaces the platform's delivery; to hand an event on it is taken out for
// the one call (everything runs on the window's thread).
void filterUpdate(QAccessibleEvent* event) {
    // The events of a text box come from the box or from its viewport.
    QObject* object = event->object();
    if (isTextEvent(event->type()) && object &&
        (quietWidgets().contains(object) || quietWidgets().contains(object->parent())))
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterUpdate);
}

} // namespace

ScreenReaderNotice::ScreenReaderNotice(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text) {
    setObjectName(QStringLiteral("ScreenReaderNotice"));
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

QuietEdits::QuietEdits(QWidget* widget) : m_widget(widget) {
    if (quietWidgets().isEmpty())
        QAccessible::installUpdateHandler(filterUpdate);
    ++quietWidgets()[m_widget];
}

QuietEdits::~QuietEdits() {
    if (--quietWidgets()[m_widget] == 0)
        quietWidgets().remove(m_widget);
    if (quietWidgets().isEmpty())
        QAccessible::installUpdateHandler(nullptr);
}

} // namespace screenreader
