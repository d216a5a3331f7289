#pragma once
// The kernel and its interface, scene and viewport.

#include "mudbox/Node.h"
#include "mudbox/Scene.h"

#include <QString>

class QMainWindow;

namespace mudbox {

/// The host's user interface: message boxes, menus, the main window.
class Interface {
public:
    enum MessageValue { msgInformation = 0, msgQuestion = 1, msgWarning = 2, msgError = 3 };
    using Callback = void (*)();

    /// Records the message (value, title, text) in the host's message log; the interactive
    /// program also shows it in a real message box. Returns 0.
    int MessageBox(int value, const QString& title, const QString& text, int buttons, int defaultButton);
    /// Adds a menu item at the end of the menu of that name on the main window's menu bar,
    /// creating the menu on first use; picking the item runs the callback. index is kept as
    /// the item's data; the remaining arguments are accepted and unused.
    void AddCallbackMenuItem(const QString& menu, const QString& subMenu, const QString& label,
                             Callback callback, const QString& shortcut, int& index, bool checkable,
                             int flags);
    /// Counted; the host has nothing further to refresh.
    void RefreshUI();
    /// The program's main window (a hidden one when headless); parent of plug-in windows.
    QMainWindow* MainWindow();
};

/// The 3D view.
class ViewPort {
public:
    /// Counts the redraw and tells the host's view to repaint; the arguments are unused.
    void Redraw(int layer, float a, float b, float c, float d);
};

/// The host's kernel, reached through Kernel() at each use.
class Kernel {
public:
    mudbox::Interface* Interface();
    mudbox::Scene* Scene();
    mudbox::ViewPort* ViewPort();

    /// Applies op (one ToggleApplied) and keeps a copy for undo: a new instance of op's class
    /// made by its descriptor's creator and filled by streaming op's fields out and back in.
    /// The copy goes on the undo stack and the redo stack is cleared. Returns true.
    bool DoOperation(Operation* op, bool, bool);
};

/// The one kernel of the running host.
mudbox::Kernel* TheKernel();

} // namespace mudbox
