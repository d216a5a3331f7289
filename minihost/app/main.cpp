#include "minihost/Host.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;
    if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    minihost::Host& host = minihost::Host::Instance();
    host.SetInteractive(!headless);
    host.MainWindow();
    QString error;
    if (!host.LoadPlugin(QStringLiteral(TARVEX_PLUGIN_PATH), &error)) {
        std::fprintf(stderr, "minihost: cannot load the plug-in: %s\n", qPrintable(error));
        return 1;
    }
    int result = 0;
    if (headless) {
        for (const QString& menu : host.Menus()) {
            std::printf("%s\n", qPrintable(menu));
            for (const QString& item : host.MenuItems(menu)) std::printf("  %s\n", qPrintable(item));
        }
    } else {
        host.MainWindow()->resize(1000, 700);
        host.MainWindow()->show();
        result = app.exec();
    }
    host.Shutdown();
    return result;
}
