/*
 * Supplies the host side of the mudbox interface, viewport and kernel. Messages are recorded and
 * shown only in interactive runs, menu items go into the host main window, and redraws and
 * refreshes are counted. Each service is a function-local static. DoOperation applies an operation
 * and keeps a copy of it for undo.
 */
#include "minihost/Host.h"
#include "mudbox/Kernel.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

#include <memory>

namespace mudbox {

int Interface::MessageBox(int value, const QString& title, const QString& text, int, int)
{
    minihost::Host& host = minihost::Host::Instance();
    host.RecordMessage(value, title, text);
    if (host.Interactive()) {
        if (value == msgError)
            QMessageBox::critical(host.MainWindow(), title, text);
        else
            QMessageBox::information(host.MainWindow(), title, text);
    }
    // Always 0, whichever box was shown.
    return 0;
}

void Interface::AddCallbackMenuItem(const QString& menu, const QString&, const QString& label,
                                    Callback callback, const QString&, int& index, bool, int)
{
    QMainWindow* window = MainWindow();
    if (!window) return;
    QMenu* target = nullptr;
    for (QAction* a : window->menuBar()->actions())
        if (a->menu() && a->text() == menu) target = a->menu();
    if (!target) target = window->menuBar()->addMenu(menu);
    QAction* action = target->addAction(label);
    action->setData(index);
    // The action is the context object, so the connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action, [callback] { callback(); });
}

void Interface::RefreshUI() { minihost::Host::Instance().CountRefresh(); }

QMainWindow* Interface::MainWindow() { return minihost::Host::Instance().MainWindow(); }

void ViewPort::Redraw(int, float, float, float, float) { minihost::Host::Instance().CountRedraw(); }

mudbox::Interface* Kernel::Interface()
{
    static mudbox::Interface face;
    return &face;
}

mudbox::Scene* Kernel::Scene()
{
    static mudbox::Scene scene;
    return &scene;
}

mudbox::ViewPort* Kernel::ViewPort()
{
    static mudbox::ViewPort view;
    return &view;
}

bool Kernel::DoOperation(Operation* op, bool, bool)
{
    op->ToggleApplied();
    const ClassDesc* descriptor = op->ClassDescriptor();
    // A fresh instance of the operation's class gets its fields through a write-then-read stream
    // round trip; the caller's object itself is never kept.
    std::unique_ptr<Node> node(descriptor ? descriptor->CreateInstances(1) : nullptr);
    auto* kept = dynamic_cast<Operation*>(node.get());
    if (!kept) return true; // a class the host cannot recreate cannot be undone
    // The host now owns the copy.
    node.release();
    Stream out;
    op->StreamFields(&out);
    Stream in(out.Bytes());
    kept->StreamFields(&in);
    minihost::Host::Instance().KeepOperation(kept);
    return true;
}

mudbox::Kernel* TheKernel()
{
    static mudbox::Kernel kernel;
    return &kernel;
}

} // namespace mudbox
