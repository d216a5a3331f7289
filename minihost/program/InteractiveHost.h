#pragma once
// The interactive program's additions to the host's main window: the File menu, the scene
// view and the scene list.

#include <QObject>
#include <QString>

class QMainWindow;

namespace minihost {

class SceneList;
class SceneView;

class InteractiveHost : public QObject {
    Q_OBJECT

  public:
    /// Puts a File menu before the host's Edit menu (open a scenario's scene, import an OBJ,
    /// export the active object, quit), the scene view as the central widget and the scene
    /// list in a dock on the left, and repaints both on every host redraw. window is the
    /// host's main window and must outlive this object.
    explicit InteractiveHost(QMainWindow* window);
    /// Stops listening to the host's redraws.
    ~InteractiveHost() override;

    /// Replaces the scene by the scene of a scenario file (its steps are not run): closes the
    /// plug-in's windows, empties the host (undo history and messages too) and builds the
    /// scene, framing it when the scenario gives no camera. Everything the scene reads (its OBJ
    /// files too) is read and checked first: throws ScenarioError, leaving the host and its
    /// windows untouched, when the file is malformed or one of its OBJ files cannot be read.
    void OpenScene(const QString& scenarioFile);
    /// Adds the OBJ file as a new object named after the file, outside the undo history: quads
    /// when every face has four corners, triangles otherwise. Frames the scene again.
    /// Throws std::runtime_error, changing nothing, when the file cannot be read (see ReadObj).
    void ImportObj(const QString& file);
    /// Writes the active object in world space to an OBJ file, whole or not at all (see
    /// WriteWhole; a link is written through, a read-only file is not replaced). Throws
    /// std::runtime_error, naming the system's reason, when there is no active object or the
    /// file cannot be written; the file is then left as it was.
    void ExportActive(const QString& file);

    SceneView* View() const { return m_view; }
    SceneList* List() const { return m_list; }

    /// Repaints the view and rebuilds the list once the running event is done (several
    /// requests in one event give one refresh).
    void ScheduleRefresh();

  private:
    void OpenSceneDialog();
    void ImportObjDialog();
    void ExportActiveDialog();
    void Refresh();
    static void OnRedraw(void* self);

    QMainWindow* m_window;
    SceneView* m_view;
    SceneList* m_list;
    bool m_refreshPending = false;
};

} // namespace minihost
