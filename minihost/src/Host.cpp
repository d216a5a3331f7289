/*
 * Implements the host singleton that stands in for the application. It owns every geometry, mesh
 * and kept operation through Impl and keeps undo and redo stacks of operations. It builds a main
 * window with an Edit menu on first request, loads plug-in libraries and runs each registered
 * plug-in's initializer once. It also counts messages, redraws and refreshes so they can be
 * inspected. The scene holds raw pointers into what Impl owns, so Reset empties the scene before
 * freeing them.
 */
#include "minihost/Host.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

#include <dlfcn.h>

#include <set>

namespace minihost {

// Owns the created geometries and meshes until Reset. undo holds kept operations with the latest
// at the back, and redo holds undone ones the same way.
struct Host::Impl {
    std::vector<std::unique_ptr<mudbox::Geometry>> geometries;
    std::vector<std::unique_ptr<mudbox::Mesh>> meshes;
    std::vector<std::unique_ptr<mudbox::Operation>> undo;
    std::vector<std::unique_ptr<mudbox::Operation>> redo;
    QPointer<QMainWindow> mainWindow;
    // Plug-ins whose initializer has already run, so loading another library initializes only the
    // new ones.
    std::set<const mudbox::Plugin*> initialized;
    void (*redrawListener)(void*) = nullptr;
    void* redrawContext = nullptr;
};

Host::Host() : m_impl(std::make_unique<Impl>()) {}
Host::~Host() = default;

Host& Host::Instance()
{
    static Host host;
    return host;
}

void Host::Reset()
{
    // History goes first, then the scene drops its raw pointers, and only then are the owned
    // geometries and meshes destroyed, so no list points at freed objects while they go.
    m_impl->undo.clear();
    m_impl->redo.clear();
    Scene()->Clear();
    m_impl->geometries.clear();
    m_impl->meshes.clear();
    m_messages.clear();
    m_redraws = 0;
    m_refreshes = 0;
}

void Host::Shutdown()
{
    delete m_impl->mainWindow.data();
    m_impl->mainWindow = nullptr;
    Reset();
}

bool Host::LoadPlugin(const QString& path, QString* error)
{
    // RTLD_NOW resolves every symbol at load, and RTLD_GLOBAL lets later libraries see this one's
    // symbols. Loading runs the library's static constructors, so any static Plugin objects it
    // defines register before InitializePlugins looks.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        if (error) *error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    InitializePlugins();
    return true;
}

void Host::InitializePlugins()
{
    // Iterates a copy, so plug-ins registered while initializers run do not disturb this loop; the
    // next call picks them up.
    const std::vector<mudbox::Plugin*> plugins = mudbox::Plugin::Registered();
    for (const mudbox::Plugin* p : plugins) {
        if (m_impl->initialized.count(p)) continue;
        m_impl->initialized.insert(p);
        if (p->initializer) p->initializer();
    }
}

mudbox::Mesh* BuildMesh(const MeshData& data)
{
    // Face type 1 makes a quad mesh and 0 a triangle mesh. Indices hold corners face by face, so
    // triangle face 2, corner 1 reads indices[7].
    mudbox::Mesh* mesh = Host::Instance().Scene()->CreateMesh(data.quads ? 1 : 0);
    mesh->SetVertexCount(static_cast<std::uint32_t>(data.positions.size()));
    for (std::uint32_t i = 0; i < data.positions.size(); ++i) mesh->SetVertexPosition(i, data.positions[i]);
    const std::uint32_t corners = data.quads ? 4 : 3;
    mesh->SetFaceCount(data.FaceCount());
    for (std::uint32_t f = 0; f < data.FaceCount(); ++f)
        for (std::uint32_t c = 0; c < corners; ++c) {
            if (data.quads)
                mesh->SetQuadIndex(f, c, data.indices[f * 4 + c]);
            else
                mesh->SetTriangleIndex(f, c, data.indices[f * 3 + c]);
        }
    mesh->RebuildDerived(true, true);
    mesh->FinishEdit(false);
    return mesh;
}

mudbox::Geometry* Host::AddObject(const QString& name, const MeshData& data)
{
    // CreateInstances has already handed the geometry to the host, and CreateMesh returns a
    // SubdivisionLevel, which makes the cast below hold.
    auto* g = static_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1));
    g->SetName(name);
    auto* level = static_cast<mudbox::SubdivisionLevel*>(BuildMesh(data));
    g->AttachLevel(level, 0);
    g->MakeLevelCurrent(level);
    Scene()->InsertGeometry(g, 0);
    return g;
}

std::vector<mudbox::Geometry*> Host::AllGeometries() const
{
    std::vector<mudbox::Geometry*> all;
    for (const auto& g : m_impl->geometries) all.push_back(g.get());
    return all;
}

void Host::SelectFaces(mudbox::Geometry* g, const std::vector<std::uint32_t>& faces,
                       const std::vector<std::uint32_t>& extraVertices)
{
    mudbox::Mesh* mesh = g->CurrentLevel();
    for (std::uint32_t f : faces) {
        // Out-of-range faces and vertices are skipped and earlier selections stay. Each selected
        // face also flags all its corner vertices.
        if (f >= mesh->FaceCount()) continue;
        mesh->SetFaceSelected(f, true);
        for (int c = 0; c < mesh->CornersPerFace(); ++c)
            mesh->VertexData(mesh->Index(f, std::uint32_t(c))).flags |= mudbox::Vertex::SelectedBit;
    }
    for (std::uint32_t v : extraVertices)
        if (v < mesh->VertexCount()) mesh->VertexData(v).flags |= mudbox::Vertex::SelectedBit;
}

void Host::ClearFaceSelection(mudbox::Geometry* g)
{
    mudbox::Mesh* mesh = g->CurrentLevel();
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f) mesh->SetFaceSelected(f, false);
    for (std::uint32_t v = 0; v < mesh->VertexCount(); ++v)
        mesh->VertexData(v).flags &= std::uint8_t(~mudbox::Vertex::SelectedBit);
}

bool Host::Undo()
{
    if (m_impl->undo.empty()) return false;
    std::unique_ptr<mudbox::Operation> op = std::move(m_impl->undo.back());
    m_impl->undo.pop_back();
    // Toggling reverts the operation and Redo toggles it back, so each operation alternates
    // between the two stacks.
    op->ToggleApplied();
    m_impl->redo.push_back(std::move(op));
    return true;
}

bool Host::Redo()
{
    if (m_impl->redo.empty()) return false;
    std::unique_ptr<mudbox::Operation> op = std::move(m_impl->redo.back());
    m_impl->redo.pop_back();
    op->ToggleApplied();
    m_impl->undo.push_back(std::move(op));
    return true;
}

int Host::UndoDepth() const { return static_cast<int>(m_impl->undo.size()); }
int Host::RedoDepth() const { return static_cast<int>(m_impl->redo.size()); }

mudbox::Operation* Host::LastOperation() const
{
    return m_impl->undo.empty() ? nullptr : m_impl->undo.back().get();
}

QMainWindow* Host::MainWindow()
{
    // Built on the first call, and only under a QApplication; with a bare core application it
    // stays null.
    if (!m_impl->mainWindow && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        auto* window = new QMainWindow; // deleted by Shutdown
        window->setObjectName(QStringLiteral("MinihostMainWindow"));
        window->setWindowTitle(QStringLiteral("minihost"));
        QMenu* edit = window->menuBar()->addMenu(QStringLiteral("Edit"));
        // The lambdas capture this, which holds because the host is the process-wide static from
        // Instance.
        QAction* undo = edit->addAction(QStringLiteral("Undo"), [this] { Undo(); });
        undo->setShortcut(QKeySequence::Undo);
        QAction* redo = edit->addAction(QStringLiteral("Redo"), [this] { Redo(); });
        redo->setShortcut(QKeySequence::Redo);
        m_impl->mainWindow = window;
    }
    return m_impl->mainWindow.data();
}

QStringList Host::Menus() const
{
    QStringList titles;
    if (!m_impl->mainWindow) return titles;
    for (QAction* a : m_impl->mainWindow->menuBar()->actions())
        if (a->menu()) titles << a->text();
    return titles;
}

QStringList Host::MenuItems(const QString& menu) const
{
    QStringList labels;
    if (!m_impl->mainWindow) return labels;
    for (QAction* a : m_impl->mainWindow->menuBar()->actions())
        if (a->menu() && a->text() == menu)
            for (QAction* item : a->menu()->actions()) labels << item->text();
    return labels;
}

bool Host::PickMenuItem(const QString& menu, const QString& label)
{
    // Triggers the first item with that label under a menu with that title. Returns false when
    // there is no window or no match.
    if (!m_impl->mainWindow) return false;
    for (QAction* a : m_impl->mainWindow->menuBar()->actions())
        if (a->menu() && a->text() == menu)
            for (QAction* item : a->menu()->actions())
                if (item->text() == label) {
                    item->trigger();
                    return true;
                }
    return false;
}

void Host::RecordMessage(int value, const QString& title, const QString& text)
{
    m_messages.push_back({value, title, text});
}

void Host::CountRedraw()
{
    ++m_redraws;
    if (m_impl->redrawListener) m_impl->redrawListener(m_impl->redrawContext);
}

void Host::AdoptGeometry(std::unique_ptr<mudbox::Geometry> g) { m_impl->geometries.push_back(std::move(g)); }
void Host::AdoptMesh(std::unique_ptr<mudbox::Mesh> m) { m_impl->meshes.push_back(std::move(m)); }

void Host::KeepOperation(mudbox::Operation* kept)
{
    // Takes ownership; a new operation ends any redo history.
    m_impl->undo.emplace_back(kept);
    m_impl->redo.clear();
}

void Host::SetRedrawListener(void (*listener)(void*), void* context)
{
    m_impl->redrawListener = listener;
    m_impl->redrawContext = context;
}

} // namespace minihost
