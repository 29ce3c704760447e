// One key press in the main window's input line on lines already 1 KB to 64 KB long: the key goes
// through the window's key handling (the engine's handler, the line's insertion and its caret-line
// scroll) and the line is repainted, as the message loop does after every key. A letter is typed
// and taken back with Backspace, so the line keeps its length; both are key presses. The cost
// should be about the same at every length: compare the rows of one run with each other (the
// 64-byte row is a line of ordinary length, for scale).
// Runs offscreen unless a platform is chosen.
#include "app/errorbox.h"
#include "app/inputline.h"
#include "app/mainwindow.h"
#include "app/qtmemo.h"
#include "platform/runtime.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void press(QWidget* widget, Qt::Key key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
    // The repaint the key asked for, and whatever else the key left queued.
    QCoreApplication::processEvents();
}

void BM_KeyPressInTheInputLine(benchmark::State& state) {
    // The window starts in an empty folder: the start-up fails (no phrase file) and the box is
    // kept quiet; keys other than Enter touch neither the log nor the tables.
    QTemporaryDir dir;
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const errorbox::Presenter previous =
        errorbox::setPresenter([](QWidget*, const std::string&) {});
    SystemRuntime runtime;
    {
        MainWindow window(runtime);
        window.show();
        InputLine* input = window.inputLine();
        QCoreApplication::processEvents();

        QString line;
        while (line.size() < state.range(0))
            line += QStringLiteral("the quick brown fox jumps over the lazy dog ");
        line.truncate(state.range(0));
        input->setPlainText(line);
        input->moveCursor(QTextCursor::End);
        input->setFocus();
        QCoreApplication::processEvents();
        // A first key outside the timing: a text set all at once is arranged at the first edit.
        press(input, Qt::Key_X, QStringLiteral("x"));
        press(input, Qt::Key_Backspace, QString(QChar(8)));

        for (auto _ : state) {
            press(input, Qt::Key_X, QStringLiteral("x"));
            press(input, Qt::Key_Backspace, QString(QChar(8)));
        }
        state.SetItemsProcessed(2 * state.iterations());
        if (window.inputMemo().text() != line.toStdString())
            state.SkipWithError("the typed keys did not reach the line");
    }
    errorbox::setPresenter(previous);
    QDir::setCurrent(oldDir);
}
BENCHMARK(BM_KeyPressInTheInputLine)
    ->RangeMultiplier(4)
    ->Arg(64)
    ->Range(1 << 10, 64 << 10)
    ->Unit(benchmark::kMicrosecond);

} // namespace
