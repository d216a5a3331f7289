// minihost: loads the plug-in and then
//   minihost                               opens the interactive main window,
//   minihost --headless                    prints the menus the plug-in registered,
//   minihost --scenario FILE.json --out DIR  runs a scenario headless (docs/scenario.md).

#include "InteractiveHost.h"
#include "Runner.h"

#include "minihost/Host.h"

#include <QApplication>
#include <QMainWindow>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const char* const Usage = "usage: minihost [--headless | --scenario FILE.json --out DIR]\n";

struct Options {
    bool headless = false;
    QString scenario, out;
};

/// Headless, Qt's offscreen platform says of every raise() and size hint that it has no
/// windows to do it with, and Qt notes a missing runtime folder it never needs here; those lines
/// would bury the summary. Every other message goes through as usual.
void QuietOffscreenMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")) ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);
}

/// Reads the command line; false when it is not understood.
bool ReadOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            options->headless = true;
        } else if (std::strcmp(argv[i], "--scenario") == 0 && i + 1 < argc) {
            options->scenario = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            options->out = QString::fromLocal8Bit(argv[++i]);
        } else {
            return false;
        }
    }
    const bool runs = !options->scenario.isEmpty();
    return runs == !options->out.isEmpty() && !(runs && options->headless);
}

} // namespace

int main(int argc, char** argv)
{
    // Writing past a file-size limit ends a process with SIGXFSZ, before it can take back the
    // part it has written or say why. Ignored, the write fails with "File too large" instead and
    // is reported and taken back as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);

    Options options;
    if (!ReadOptions(argc, argv, &options)) {
        std::fputs(Usage, stderr);
        return minihost::RunMalformed;
    }
    const bool interactive = !options.headless && options.scenario.isEmpty();
    if (!interactive) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(&QuietOffscreenMessages);
    }

    QApplication app(argc, argv);
    minihost::Host& host = minihost::Host::Instance();
    host.SetInteractive(interactive);
    host.MainWindow();
    QString error;
    if (!host.LoadPlugin(QStringLiteral(TARVEX_PLUGIN_PATH), &error)) {
        std::fprintf(stderr, "minihost: cannot load the plug-in: %s\n", qPrintable(error));
        return minihost::RunFailed;
    }

    int result = 0;
    if (!options.scenario.isEmpty()) {
        QTextStream out(stdout), err(stderr);
        result = minihost::RunScenario(options.scenario, options.out, out, err);
    } else if (options.headless) {
        for (const QString& menu : host.Menus()) {
            std::printf("%s\n", qPrintable(menu));
            for (const QString& item : host.MenuItems(menu))
                std::printf("  %s\n", qPrintable(item));
        }
    } else {
        new minihost::InteractiveHost(host.MainWindow()); // owned by the main window
        host.MainWindow()->resize(1200, 800);
        host.MainWindow()->show();
        result = app.exec();
    }
    host.Shutdown();
    return result;
}
