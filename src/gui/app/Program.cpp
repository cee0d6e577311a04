/*
 * Starts the windowed program. It answers --help or --version without a window, then creates the
 * QApplication and refuses a second instance, asking the first one to raise itself. In demo mode
 * it starts a simulated radio whose folder takes the settings, the recent files and the ports
 * directory. It then builds the AppContext and the main window, routes raise requests and ending
 * signals to the window, calls startUp and runs the event loop. The ports, the settings and the
 * context are declared before the window, so they are destroyed after it.
 */
#include "gui/app/Program.h"

#include "core/link/Com_port.h"
#include "core/workflow/CommandLine.h"
#include "core/workflow/ReadHistory.h"
#include "core/workflow/Version.h"
#include "gui/app/DemoRadio.h"
#include "gui/app/Main.h"
#include "gui/app/SignalWatch.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/Popups.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kav {

namespace {

// --help and --version print and end before any window, setting or port is touched.
std::optional<int> printIfAsked(int argc, char** argv, const BuildConfig& config) {
    // When argc is 0 the list is empty and the fallback program name is used.
    const std::vector<std::string> arguments(argv, argv + argc);
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "kavprog";
    // Help and Version both return exit status 0; None gives nullopt so the caller carries on.
    switch (printRequested(arguments)) {
    case PrintRequest::Help:
        std::fputs(windowProgramHelp(program).c_str(), stdout);
        return 0;
    case PrintRequest::Version:
        std::printf("%s\n", versionLine(program, config).c_str());
        return 0;
    case PrintRequest::None:
        break;
    }
    return std::nullopt;
}

} // namespace

int runProgram(int argc, char** argv, const BuildConfig& config, const ProgramOptions& options) {
    if (const auto printed = printIfAsked(argc, argv, config)) {
        return *printed;
    }
    QApplication app(argc, argv);
    const QString title = QString::fromStdString(applicationTitle());
    QApplication::setApplicationName(title);
    // Lets a Wayland desktop match the window to its desktop entry (name and icon).
    QGuiApplication::setDesktopFileName("example.kavradio.kavprog");
    // argv is read again after QApplication, which may take Qt's own options out of it.
    std::vector<std::string> arguments(argv, argv + argc);
    const bool demo = takeSimulateSwitch(arguments);

    SingleInstance instance(options.instanceName);
    // A second copy informs the user, raises the first and exits with status 0.
    if (!instance.acquire()) {
        popups::inform(nullptr, "The program is already running", title);
        instance.askFirstToRaise();
        return 0;
    }

    // The environment is read once here; everything after takes the folder from the context.
    PortEnvironment ports = portEnvironment();
    std::unique_ptr<DemoRadio> demoRadio;
    SettingsStore settings;
    if (demo) {
        demoRadio = std::make_unique<DemoRadio>();
        QString error;
        // A demo that cannot start ends with status 1 before any window exists.
        if (!demoRadio->start(error)) {
            popups::warn(nullptr, "The demo could not start: " + error + ".", "Error");
            return 1;
        }
        // Whatever else keeps user settings (the file dialogs' history) keeps them there too.
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, demoRadio->folder());
        }
        // Outside the demo the settings stay default-constructed.
        settings = SettingsStore(demoRadio->settingsFile(), demoRadio->recentFile());
        ports.portsDir = demoRadio->portsDir().toStdString();
    }

    // || binds tighter than ?:, so advanced is 1 when the switch is given or engineeringBuild is
    // 1; with no switch and engineeringBuild 0 it is 0.
    const int advanced = advancedModeRequested(arguments) || config.engineeringBuild == 1 ? 1 : 0;
    AppContext context(config, advanced, ports);
    // Only the real program gets a history folder, taken from XDG_DATA_HOME or HOME.
    if (!demo) {
        context.setHistoryFolder(historyFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    }
    TfrmMain window(context, settings);
    if (demoRadio) {
        window.setDemo(demoRadio->folder());
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    // Ended from outside (logout, kill): the transfer is cancelled and the radio reset first.
    SignalWatch signalWatch;
    // endNow runs before exit(0), so the transfer is cancelled and the radio steps run before the
    // event loop returns.
    QObject::connect(&signalWatch, &SignalWatch::received, &window, [&window](int signalNumber) {
        std::fprintf(stderr, "%s: ending on signal %d\n",
                     qPrintable(QApplication::applicationName()), signalNumber);
        window.endNow();
        QCoreApplication::exit(0);
    });
    window.startUp();
    window.show();
    if (options.shown) {
        // The zero-delay timer calls options.shown only once the event loop is running and the
        // window is on screen.
        QTimer::singleShot(0, &window, [&window, &options] { options.shown(window); });
    }
    return QApplication::exec();
}

} // namespace kav
