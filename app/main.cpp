// The program: the application object, the main window (whose creation runs the start-up
// sequence in the current working directory), the hidden help window, and the message loop.
#include "app/fonts.h"
#include "app/sovel1.h"
#include "app/sovelUnit2.h"
#include "app/version.h"
#include "platform/runtime.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

namespace {

bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv) {
    // Answered before anything needs a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("sovel " SOVEL_VERSION);
        return 0;
    }
    if (!haveDisplay()) {
        std::fputs("sovel: no display found (set DISPLAY or run under a desktop session)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sovel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sovel"));
    // The main window alone decides when the program ends; the help window only hides.
    QApplication::setQuitOnLastWindowClosed(false);
    fonts::loadBundledFonts();
    QApplication::setFont(fonts::formFont());

    SystemRuntime runtime;
    runtime.SetProcessMessages([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });

    TForm1 form1(runtime);
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    form1.setHelpWindow(&form2);

    form1.show();
    return app.exec();
}
