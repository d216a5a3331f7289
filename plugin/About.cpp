#include "plugin/About.h"

#include "host/HostInterface.h"
#include "plugin/ShowFunctions.h"

#include "ui_AboutForm.h"

#include <QMainWindow>

About* AboutInstance = nullptr;

About::About(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

About::~About() { delete form; }

void ShowAbout()
{
    QMainWindow* mainWindow = HostInterface()->MainWindow();
    if (!AboutInstance) {
        // The main window owns the window from here on; the plug-in never deletes it.
        auto* window = new About(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint);
        window->form = new Ui::AboutForm;
        window->form->setupUi(window);
        AboutInstance = window;
    }
    AboutInstance->show();
    AboutInstance->raise();
}
