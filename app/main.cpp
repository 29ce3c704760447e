// The program: the application object, the main window (whose creation runs the start-up
// sequence in the current working directory), the hidden help window, and the message loop.
#include "app/desktopwait.h"
#include "app/fonts.h"
#include "app/helpwindow.h"
#include "app/mainwindow.h"
#include "app/programicon.h"
#include "app/version.h"
#include "platform/runtime.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

// The display the program tries: the X display, else the Wayland one, else the chosen platform;
// empty when there is none.
QByteArray displayName() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return qgetenv(variable);
    return {};
}

// What Qt says while the application object connects to the display is held back: when the
// connection fails Qt ends with a fatal message (and an abort), and the user gets one plain
// sentence instead; when it works the held messages are printed as usual.
QStringList heldMessages;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr,
                     "sovel: no display found at %s (set DISPLAY or run under a desktop session)\n",
                     displayName().constData());
        std::fflush(stderr);
        ::_exit(1);
    }
    heldMessages << qFormatLogMessage(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    // Answered before anything needs a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("sovel " SOVEL_VERSION);
        return 0;
    }
    // A write past a file-size limit (ulimit -f) fails with EFBIG and is reported like a full
    // disk; by default the signal that comes with it would end the program with no word, a turn
    // lost and half a line in the log.
    std::signal(SIGXFSZ, SIG_IGN);
    if (displayName().isEmpty()) {
        std::fputs("sovel: no display found (set DISPLAY or run under a desktop session)\n",
                   stderr);
        return 1;
    }
    const QtMessageHandler previousHandler = qInstallMessageHandler(holdStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const QString& message : std::as_const(heldMessages))
        std::fprintf(stderr, "%s\n", qPrintable(message));
    heldMessages.clear();

    // No application display name: Qt would append it to every window title.
    QApplication::setApplicationName(QStringLiteral("Sovel"));
    // The main window alone decides when the program ends; the help window only hides.
    QApplication::setQuitOnLastWindowClosed(false);
    fonts::loadBundledFonts();
    QApplication::setFont(fonts::windowFont());
    // The help window and the error box show the program's icon too.
    QApplication::setWindowIcon(programIcon());

    SystemRuntime runtime;
    runtime.setRunPendingEvents([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    // The pauses of typed output keep answering the desktop; no handler runs in them.
    runtime.setSleep([](int milliseconds) { desktopwait::pause(milliseconds); });

    // A start that finds another Sovel at work on this folder's files says so in a small window
    // of its own until the other is done, rather than showing nothing while it waits.
    std::unique_ptr<QLabel> waitWindow;
    runtime.setWaitingForFolder([&waitWindow](bool waiting) {
        if (!waiting) {
            waitWindow.reset();
            return;
        }
        if (!waitWindow) {
            waitWindow = std::make_unique<QLabel>(
                QStringLiteral("Waiting for another Sovel in this folder...\n%1")
                    .arg(QDir::toNativeSeparators(QDir::currentPath())));
            waitWindow->setWindowTitle(QStringLiteral("Sovel"));
            waitWindow->setMargin(16);
            waitWindow->setAccessibleName(waitWindow->text());
            waitWindow->adjustSize();
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                waitWindow->move(screen->availableGeometry().center() -
                                 waitWindow->rect().center());
            waitWindow->show();
        }
        // Paints the window and answers the desktop; the main window does not exist yet.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });

    MainWindow mainWindow(runtime);
    HelpWindow helpWindow;
    mainWindow.setHelpWindow(&helpWindow);

    mainWindow.show();
    return app.exec();
}
