// The toolkit's life: start-up, the message loop, the exit routines, and the two ways out, a
// normal end and a fatal error.
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "toolkit/qt/registry.h"
#include "toolkit/qt/x11.h"

namespace tk {

using namespace detail;

namespace {

void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt would abort; the player gets the same clean end as any other fatal error.
        PrintError("fatal error: " + message.toStdString());
        std::_Exit(-1);
    }
    // Qt's X platform ends the process with code 1 right after this warning. The game's ways
    // out are 0 and -1: losing the display is fatal, and no box can be shown on it.
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        PrintError("fatal error: the connection to the X server is lost");
        std::_Exit(-1);
    }
    // Platforms without a screen report each feature they lack; that is expected, not a fault.
    if (message.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

}  // namespace

// Ends the toolkit after the message loop: the windows that are left, then Qt itself. A fade
// step still running finds the hand-over stopped and its change is dropped.
void detail::ReleaseToolkit() {
    Toolkit& kit = Kit();
    if (kit.app == nullptr) {
        return;
    }
    StopOpacityDispatch();
    std::vector<QPointer<WindowWidget>> windows;
    for (const WindowEntry& entry : kit.windows) {
        windows.push_back(entry.widget);
    }
    for (const auto& window : windows) {
        delete window.data();
    }
    delete kit.app;
    kit.app = nullptr;
}

void InitToolkit() {
    Toolkit& kit = Kit();
    if (kit.app != nullptr) {
        return;
    }
    qInstallMessageHandler(QtMessages);
    std::string why;
    if (!DisplayAvailable(&why)) {
        PrintError("cannot start: " + why);
        std::_Exit(-1);
    }
    // The program takes no command line: Qt sees only the program's name.
    static int argc = 1;
    static char name[] = "quillomar-2048";
    static char* argv[] = {name, nullptr};
    kit.app = new QApplication(argc, argv);
    CloseDisplayProbe();
    AskForRealKeyReleases();
    kit.app->setQuitOnLastWindowClosed(false);
    kit.guiThread = std::this_thread::get_id();
    kit.dispatcher = new QObject;
    // Message-box buttons in the player's language, where Qt ships a translation.
    auto* translator = new QTranslator(kit.app);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
}

void RunMessageLoop() {
    bool any = false;
    for (const WindowEntry& entry : Kit().windows) {
        any = any || entry.widget != nullptr;
    }
    if (any) {
        QApplication::exec();
    }
}

void ExitProgram(int code) {
    RunExitRoutines();
    std::fflush(stdout);
    std::fflush(stderr);
    FlushDisplay();
    // Widgets are not torn down from inside their own event handlers; the process's end frees
    // them, and the other threads (a fade step, say) end with it.
    std::_Exit(code);
}

void FatalError(std::string_view message) {
    Toolkit& kit = Kit();
    DropExitRoutines();
    PrintError("fatal error: " + std::string(message));
    if (!kit.inFatal && IsGuiThread() && HasVisibleDisplay()) {
        kit.inFatal = true;
        ShowFatalBox(message);
    }
    std::_Exit(-1);
}

}  // namespace tk
