// The help window: a fixed, editable text on how to use Sovel. Created hidden at start; Help in
// the main window shows it, modeless; closing it only hides it, so what the user typed into it
// stays until the program ends. Escape closes it.
#pragma once

#include <QWidget>

class QPlainTextEdit;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QPlainTextEdit* helpText() const { return m_helpText; }

private:
    QPlainTextEdit* m_helpText;
};
