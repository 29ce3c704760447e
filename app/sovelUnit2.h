// The help window Form2: a fixed, editable text on how to use Sovel. Created hidden at start;
// Help in the main window shows it, modeless; closing it only hides it, so what the user typed
// into it stays until the program ends. Escape closes it.
#pragma once

#include <QWidget>

class QPlainTextEdit;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // The help text as first shown, one entry a line.
    static QStringList helpLines();

    QPlainTextEdit* Memo1;
};
