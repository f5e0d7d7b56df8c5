// The Qt backend's life: start-up, the message loop and its end, and what the ways out (exits.cpp)
// ask of Qt.
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__unix__) && !defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "toolkit/qt/backend.h"
#include "toolkit/qt/x11.h"

namespace tk {

using namespace detail;

namespace {

void QtMessages(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt would abort; the player gets the same clean end as any other fatal error.
        PrintError("fatal error: " + message.toStdString());
        std::_Exit(kFatalExitCode);
    }
    // Qt's X platform ends the process with code 1 right after this warning. The game's ways
    // out are 0 and -1: losing the display is fatal, and no box can be shown on it.
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        PrintError("fatal error: the connection to the X server is lost");
        std::_Exit(kFatalExitCode);
    }
    // Platforms without a screen report each feature they lack; that is expected, not a fault.
    if (message.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

// Qt keeps its runtime files in XDG_RUNTIME_DIR and warns on every start without one. Where the
// session sets none (a bare X server, a test run), the program uses a folder of its own, private
// to the user; one that someone else made is left to Qt's own judgement. Set after the display
// check, which tells a missing folder apart for Wayland.
void UseRuntimeFolder() {
#if defined(__unix__) && !defined(__APPLE__)
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) {
        return;
    }
    static const std::string dir =
        "/tmp/" + std::string(ProgramCommand()) + "-runtime-" + std::to_string(getuid());
    mkdir(dir.c_str(), S_IRWXU);
    struct stat folder {};
    if (stat(dir.c_str(), &folder) == 0 && folder.st_uid == getuid() &&
        (folder.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
#endif
}

// Qt 6.4 joins the accessibility bus only when a screen reader already runs as the program starts
// and never later, so a reader started after the game would find nothing of it. Joined always, a
// reader started at any time finds the window and hears every move; where the bus runs, that
// costs some 2 ms of the start, and nothing where it does not. A setting of the player's own
// stands.
void JoinAccessibilityBusAlways() {
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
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
        std::_Exit(kFatalExitCode);
    }
    UseRuntimeFolder();
    JoinAccessibilityBusAlways();
    // The program takes no command line: Qt sees only the program's name, which is also the
    // name a screen reader finds it by.
    static std::string name = std::string(ProgramCommand());
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    kit.app = new QApplication(argc, argv);
    InstallAccessibleFactory();
    CloseDisplayProbe();
    AskForRealKeyReleases();
    QApplication::setQuitOnLastWindowClosed(false);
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

// Set once, before any other thread exists; a default id never equals a running thread's.
bool detail::IsGuiThread() {
    return std::this_thread::get_id() == Kit().guiThread;
}

void detail::FlushPlatformOutput() {
    FlushDisplay();
}

}  // namespace tk
