#pragma once
// The pattern every tool window follows: one live window at most, floating over the host's main
// window, deleting itself when closed so the next use starts from the form's defaults.

#include "host/HostInterface.h"

#include <QDockWidget>
#include <QMainWindow>

/// Builds the window on first use (parented to the host's main window, fetched at every call),
/// then shows and raises it. instance is cleared by the window's destructor.
template <typename Window>
void ShowToolWindow(Window*& instance)
{
    QWidget* const mainWindow = HostInterface()->MainWindow();
    if (!instance)
        instance = new Window(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint); // owned by its Qt parent
    instance->show();
    instance->raise();
}

/// The window's own set-up, in order: delete on close, floating, docking left or right only, the
/// form set up on a content widget owned by the window, and the form's title and size.
template <typename Form>
void SetUpToolWindow(QDockWidget* window, Form& form)
{
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->setFloating(true);
    window->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* content = new QWidget(window); // owned by the window
    form.setupUi(content);
    window->setWidget(content);
    window->setWindowTitle(content->windowTitle());
    window->resize(content->size());
}
