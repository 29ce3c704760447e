// What a screen reader gets beyond the widgets' own accessibility: finished replies and remarks
// spoken as notifications, and the accessible roles Qt cannot know for our own widgets.
//
// Orca presents text typed into the output pane only while the pane has the focus (and then a
// letter at a time), and Qt 6.4 has no call that announces a text. Orca does speak an object of
// role notification when it becomes showing: "notification" and the object's name. So each
// finished text gets a notice of its own, a widget of that role named with the text and shown
// once. A notice has no size and paints nothing: the window looks the same.
#pragma once

#include <QString>
#include <QWidget>

class ScreenReaderNotice : public QWidget {
    Q_OBJECT
public:
    ScreenReaderNotice(const QString& text, QWidget* parent);
    // The notice's accessible name. It is not set with setAccessibleName, whose change event
    // would reach the screen reader first and hold the notice up behind it.
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

namespace screenreader {

// Installs the accessible interfaces of our widgets: a notice is a notification, the help window
// a window of its own (a plain QWidget window is otherwise a "filler"). Needs the application
// object; calls after the first do nothing.
void installRoles();

// Shows text, trimmed, as a new notice inside host; blank text shows nothing. The earlier
// notices are hidden, and all but the last few deleted: a screen reader that is still behind
// with its events then finds the notice it is about to speak alive, with its own text.
void announce(QWidget* host, const QString& text);

// While a QuietEdits lives, the text and caret events of its widget do not reach a screen reader
// (every other object's events do). The input line is quiet while the program itself writes into
// it during a turn: the trimmed line written back and the Enter's line break after the answer
// would otherwise be read out again, long after the keys were pressed (as the line itself, and as
// a lone blank). Scopes may nest.
class QuietEdits {
public:
    explicit QuietEdits(QWidget* widget);
    ~QuietEdits();
    QuietEdits(const QuietEdits&) = delete;
    QuietEdits& operator=(const QuietEdits&) = delete;

private:
    QWidget* m_widget;
};

} // namespace screenreader
