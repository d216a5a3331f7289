/*
 * Wires the File menu, the scene view and the scene list into the host's main window, and turns
 * host redraws into repaints. OpenScene, ImportObj and ExportActive do the work and report failure
 * by throwing; each dialog method asks for a file, returns on cancel and shows what was thrown as
 * a warning. Redraws go through OnRedraw to ScheduleRefresh, which queues Refresh;
 * m_refreshPending, set there and cleared in Refresh, lets one event queue at most one refresh.
 */
#include "InteractiveHost.h"

#include "ObjFiles.h"
#include "OutputFiles.h"
#include "Scenario.h"
#include "SceneBuilder.h"
#include "SceneList.h"
#include "SceneView.h"
#include "WidgetDriver.h"

#include "minihost/Host.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace minihost {
namespace {

// How many links a path may go through before it is taken as a loop, as the system does.
const int MaxLinks = 40;

} // namespace

InteractiveHost::InteractiveHost(QMainWindow* window)
    : QObject(window), m_window(window), m_view(new SceneView(window)), m_list(new SceneList)
{
    QMenu* file = new QMenu(tr("File"), window->menuBar());
    file->addAction(tr("Open Scenario Scene..."), this, &InteractiveHost::OpenSceneDialog,
                    QKeySequence::Open);
    file->addAction(tr("Import OBJ..."), this, &InteractiveHost::ImportObjDialog, QKeySequence(tr("Ctrl+I")));
    file->addAction(tr("Export Active Object..."), this, &InteractiveHost::ExportActiveDialog,
                    QKeySequence(tr("Ctrl+E")));
    file->addSeparator();
    file->addAction(tr("Quit"), window, &QMainWindow::close, QKeySequence::Quit);
    // QList::value gives null on an empty menu bar, and inserting before null appends, so the File
    // menu comes first either way.
    QAction* first = window->menuBar()->actions().value(0);
    window->menuBar()->insertMenu(first, file);

    window->setCentralWidget(m_view);
    auto* dock = new QDockWidget(tr("Scene"), window);
    dock->setObjectName(QStringLiteral("minihost_scene_dock"));
    dock->setFeatures(QDockWidget::DockWidgetMovable);
    dock->setWidget(m_list);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    // Edits made in the list repaint the view at once, without waiting for a host redraw.
    connect(m_list, &SceneList::sceneChanged, m_view, qOverload<>(&QWidget::update));
    // The host gets this object only as an untyped context pointer, so the destructor must clear
    // the listener before the object goes.
    Host::Instance().SetRedrawListener(&InteractiveHost::OnRedraw, this);
}

InteractiveHost::~InteractiveHost() { Host::Instance().SetRedrawListener(nullptr, nullptr); }

void InteractiveHost::OnRedraw(void* self) { static_cast<InteractiveHost*>(self)->ScheduleRefresh(); }

void InteractiveHost::ScheduleRefresh()
{
    // A second redraw in the same event finds the flag set and adds no timer: five redraws give
    // one refresh.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A zero-delay timer runs once control returns to the event loop, after the current event is
    // done.
    QTimer::singleShot(0, this, &InteractiveHost::Refresh);
}

void InteractiveHost::Refresh()
{
    m_refreshPending = false;
    m_list->Refresh();
    m_view->update();
}

void InteractiveHost::OpenScene(const QString& scenarioFile)
{
    // Loading and reading the meshes come before any window is closed or the host reset, so a
    // throw here leaves everything as it was.
    const Scenario scenario = LoadScenario(scenarioFile);
    const std::vector<MeshData> meshes = SceneMeshes(scenario.scene);
    for (QWidget* w : OpenWindows())
        w->close();
    SettleEvents();
    Host::Instance().Reset();
    BuildScene(scenario.scene, meshes);
    // A view with no height gives no aspect ratio; otherwise 800 by 600 frames at 1.333.
    if (!scenario.scene.camera && m_view->height() > 0)
        FrameScene(float(m_view->width()) / float(m_view->height()));
    Refresh();
}

void InteractiveHost::ImportObj(const QString& file)
{
    const MeshData data = ReadObjAnyFaces(file);
    Host::Instance().AddObject(QFileInfo(file).completeBaseName(), data);
    if (m_view->height() > 0)
        FrameScene(float(m_view->width()) / float(m_view->height()));
    Refresh();
}

void InteractiveHost::ExportActive(const QString& file)
{
    const mudbox::Geometry* active = Host::Instance().Scene()->ActiveGeometry();
    if (!active)
        throw std::runtime_error("There is no active object to export.");
    const auto cannotWrite = [&](const QString& reason) {
        return std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(file, reason).toStdString());
    };
    const auto systemsReason = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    // A link is written through, as a save does: the file it leads to is replaced.
    QString target = file;
    // Each hop resolves one link. After 40 hops the chain is reported as the system's link-loop
    // error rather than followed forever.
    for (int hops = 0; QFileInfo(target).isSymLink(); ++hops) {
        if (hops == MaxLinks)
            throw cannotWrite(systemsReason(ELOOP));
        target = QFileInfo(target).symLinkTarget();
    }
    QString reason;
    // The file at the end of the chain is replaced, so the link itself stays in place.
    if (!WriteWhole(target, WriteObj(active), &reason))
        throw cannotWrite(reason);
}

void InteractiveHost::OpenSceneDialog()
{
    const QString file = QFileDialog::getOpenFileName(m_window, tr("Open Scenario Scene"), QString(),
                                                      tr("Scenarios (*.json)"));
    if (file.isEmpty())
        return;
    try {
        OpenScene(file);
    } catch (const ScenarioError& e) {
        QMessageBox::warning(m_window, tr("Open Scenario Scene"), e.Message());
    }
}

void InteractiveHost::ImportObjDialog()
{
    const QString file =
        QFileDialog::getOpenFileName(m_window, tr("Import OBJ"), QString(), tr("Wavefront OBJ (*.obj)"));
    if (file.isEmpty())
        return;
    try {
        ImportObj(file);
    } catch (const std::exception& e) {
        QMessageBox::warning(m_window, tr("Import OBJ"), QString::fromStdString(e.what()));
    }
}

void InteractiveHost::ExportActiveDialog()
{
    // Checked before the save dialog so no name is asked for when nothing can be written;
    // ExportActive checks again itself.
    if (!Host::Instance().Scene()->ActiveGeometry()) {
        QMessageBox::warning(m_window, tr("Export Active Object"),
                             tr("There is no active object to export."));
        return;
    }
    const QString file = QFileDialog::getSaveFileName(m_window, tr("Export Active Object"), QString(),
                                                      tr("Wavefront OBJ (*.obj)"));
    if (file.isEmpty())
        return;
    try {
        ExportActive(file);
    } catch (const std::exception& e) {
        QMessageBox::warning(m_window, tr("Export Active Object"), QString::fromStdString(e.what()));
    }
}

} // namespace minihost
