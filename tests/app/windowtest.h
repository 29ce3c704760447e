// What the window tests share: each test runs the main window in a fresh working directory with a
// small phrase file and dictionary, a runtime whose pauses return at once, and the error box
// intercepted; helpers type as a user types and look at what the window draws.
#pragma once

#include "app/errorbox.h"
#include "app/mainwindow.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/tempdir.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class InputLine;
class QRect;
class QWidget;

// Qt values in the failure messages as text (found by argument-dependent lookup, in the global
// namespace with the Qt types).
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QRect& r, std::ostream* os);

// Groups 0 to 2 are the opener, closer and remark groups.
inline constexpr const char* kPhrases = "opener\r\nWell\r\n\r\n"
                                        "closer\r\nI see.\r\n\r\n"
                                        "remark\r\nNice day.\r\n\r\n"
                                        "hello\r\nHello there!\r\n";
inline constexpr const char* kDictionary = "~~~\r\ncat\r\nA small feline.\r\n~~~\r\n"
                                           "dog\r\nA loyal canine.\r\n~~~\r\n";

void writeFile(const QString& path, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// The lines of a CR LF text file, as single-byte strings.
std::vector<std::string> crlfLines(const QByteArray& bytes);

// Types text into a widget: ASCII through the keyboard, other characters as the text of a key
// (as a keyboard layout or an emoji picker delivers them).
void typeInto(QWidget* widget, const QString& text);
// Types a line into the window's input line and presses Enter.
void enterLine(MainWindow& window, const QString& line);

// Columns of the input line's rendered text area that hold ink (a pixel much darker than the
// box's background). A caret alone makes one or two; typed letters make several each.
int inkColumns(InputLine* line);
// Rows of a widget's rendered image that hold ink, as inkColumns counts columns.
int inkRows(QWidget* widget);

// The test runtime, whose pauses return at once unless a test makes them answer the desktop as the
// program's pauses do; a test can also act at each pause.
class PausingRuntime : public FakeRuntime {
public:
    void sleep(int milliseconds) override;
    std::function<void()> onPause;
    bool answerDesktop = false;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Whether a main window is on the screen.
    static bool mainWindowShown();

    // The phrase file and the dictionary source, in the working directory.
    void writeContent();
    // Makes the window (which runs the start-up sequence), shows it and waits until it is exposed.
    // File > Exit throws instead of ending the test's process.
    MainWindow& start();
    void enter(const QString& line) { enterLine(*m_window, line); }

    QString path(const char* name) const { return m_dirPath + '/' + QLatin1String(name); }
    std::vector<std::string> logLines() const { return crlfLines(readFile(path("log.txt"))); }
    std::string stamp() { return m_runtime.dateTimeText(); }

    // A death test's child process works in its parent's folder, named by this variable.
    static constexpr const char* kSharedDirVariable = "SOVEL_APP_TEST_DIR";

    // A death test's child makes no folder of its own: it ends without running destructors, and
    // the folder would be left behind.
    std::optional<TempDir> m_dir;
    QString m_dirPath;
    QString m_oldDir;
    PausingRuntime m_runtime;
    errorbox::Presenter m_previousBox;
    std::vector<std::string> m_boxes;
    std::vector<bool> m_boxWhileWindowShown;
    std::unique_ptr<MainWindow> m_window;
};
