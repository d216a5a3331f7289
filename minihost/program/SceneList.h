#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace minihost {

/// The interactive program's list of the objects in the scene. Selecting rows (several with
/// Ctrl or Shift) sets the scene's selection, in list order; "Set Active" or a double click
/// makes the current row the active object. The active object is shown in bold, hidden ones
/// in grey.
class SceneList : public QWidget {
    Q_OBJECT

public:
    explicit SceneList(QWidget* parent = nullptr);

    /// Rebuilds the rows from the scene, keeping the scene's selection; emits nothing.
    void Refresh();

signals:
    /// The user changed the selection or the active object.
    void sceneChanged();

private:
    void SelectionEdited();
    void ActivateCurrent();

    QListWidget* m_list;
    QPushButton* m_activate;
    bool m_refreshing = false;
};

} // namespace minihost
