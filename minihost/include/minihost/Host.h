#pragma once
// The stand-in host's own controls: what its user (a test, the scenario runner, the
// interactive program) does to the scene, the undo history and the plug-ins. The plug-in never
// includes this header; it sees only the mudbox surface.

#include "mudbox/mudbox.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;

namespace minihost {

struct Message {
    int value;
    QString title;
    QString text;
};

/// A mesh to put into the scene: positions and faces of one kind (3 or 4 corners each).
struct MeshData {
    bool quads = true;
    std::vector<mudbox::Vector> positions;
    std::vector<std::uint32_t> indices; // 4 per face for quads, 3 per face for triangles

    std::uint32_t FaceCount() const { return static_cast<std::uint32_t>(indices.size() / (quads ? 4 : 3)); }
};

class Host {
public:
    /// The one host of the process.
    static Host& Instance();

    /// Frees every geometry, mesh, curve and kept operation, empties the scene, the selection,
    /// the undo and redo stacks and the message log, and zeroes the counters. Plug-in windows
    /// must be closed first: they may point at geometries.
    void Reset();
    /// Deletes the main window (and with it every plug-in window), then Reset(). Call it while
    /// the QApplication still exists, before the program ends.
    void Shutdown();

    // ---- plug-ins ----
    /// Loads a plug-in library (dlopen) and calls the initializer of every plug-in record it
    /// registered. Returns false and sets error on failure.
    bool LoadPlugin(const QString& path, QString* error = nullptr);
    /// Calls the initializer of every registered plug-in not initialized yet (for plug-ins
    /// linked into the program rather than loaded).
    void InitializePlugins();

    // ---- scene ----
    mudbox::Scene* Scene() { return mudbox::TheKernel()->Scene(); }
    /// Builds a host mesh from data (adjacency and normals derived), makes a geometry of it and
    /// puts it into the scene, outside the undo history.
    mudbox::Geometry* AddObject(const QString& name, const MeshData& data);
    /// Every geometry the host has made, in the scene or not, in creation order.
    std::vector<mudbox::Geometry*> AllGeometries() const;
    /// Selects the faces (and flags their corner vertices); also flags the extra vertices.
    void SelectFaces(mudbox::Geometry* g, const std::vector<std::uint32_t>& faces,
                     const std::vector<std::uint32_t>& extraVertices = {});
    /// Deselects every face and clears every vertex flag of g's current level.
    void ClearFaceSelection(mudbox::Geometry* g);

    // ---- undo ----
    bool Undo();
    bool Redo();
    int UndoDepth() const;
    int RedoDepth() const;
    /// The kept copy at the top of the undo stack, or null.
    mudbox::Operation* LastOperation() const;

    // ---- interface ----
    const std::vector<Message>& Messages() const { return m_messages; }
    void ClearMessages() { m_messages.clear(); }
    int RedrawCount() const { return m_redraws; }
    int RefreshCount() const { return m_refreshes; }
    /// Shows real message boxes besides recording them (the interactive program).
    void SetInteractive(bool interactive) { m_interactive = interactive; }
    bool Interactive() const { return m_interactive; }
    QMainWindow* MainWindow();
    /// Labels of the items of a main-window menu, in order.
    QStringList MenuItems(const QString& menu) const;
    /// Every menu title on the main window's menu bar, in order.
    QStringList Menus() const;
    /// Triggers the item as a pick by the user would; false when there is no such item.
    bool PickMenuItem(const QString& menu, const QString& label);

    // ---- internals used by the mudbox surface ----
    void RecordMessage(int value, const QString& title, const QString& text);
    void CountRedraw();
    void CountRefresh() { ++m_refreshes; }
    void AdoptGeometry(std::unique_ptr<mudbox::Geometry> g);
    void AdoptMesh(std::unique_ptr<mudbox::Mesh> m);
    void KeepOperation(mudbox::Operation* kept);
    /// Called after every redraw (the interactive view repaints itself through it).
    void SetRedrawListener(void (*listener)(void*), void* context);

    ~Host();

private:
    Host();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<Message> m_messages;
    int m_redraws = 0;
    int m_refreshes = 0;
    bool m_interactive = false;
};

/// Makes a host mesh from data, with adjacency and normals derived; owned by the host.
mudbox::Mesh* BuildMesh(const MeshData& data);

} // namespace minihost
