/*
 * Keeps a Qt list widget in step with the host scene's geometries and writes the user's edits back
 * to the scene. Refresh rebuilds every row from the scene and stores each geometry's ID in its row
 * so later edits can find the node again. SelectionEdited and ActivateCurrent push the list's
 * state into the scene and emit sceneChanged. The m_refreshing flag is set only while Refresh
 * runs, and it stops the selection changes Refresh makes itself from being written back.
 */
#include "SceneList.h"

#include "minihost/Host.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace minihost {
namespace {

// Looks the row's node up by the ID Refresh stored; the dynamic_cast gives null when that ID names
// no Geometry.
mudbox::Geometry* GeometryOf(const QListWidgetItem* item)
{
    return dynamic_cast<mudbox::Geometry*>(mudbox::Node::ByID(item->data(Qt::UserRole).toUInt()));
}

} // namespace

SceneList::SceneList(QWidget* parent)
    : QWidget(parent), m_list(new QListWidget(this)), m_activate(new QPushButton(tr("Set Active"), this))
{
    m_list->setObjectName(QStringLiteral("minihost_scene_list"));
    m_activate->setObjectName(QStringLiteral("minihost_set_active"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    layout->addWidget(m_activate);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SceneList::SelectionEdited);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &SceneList::ActivateCurrent);
    connect(m_activate, &QPushButton::clicked, this, &SceneList::ActivateCurrent);
    // Fills the rows at construction, so the host's scene must already exist when the list is
    // made.
    Refresh();
}

void SceneList::Refresh()
{
    // Clearing and re-selecting rows fires itemSelectionChanged, and SelectionEdited ignores those
    // signals while this flag is set, so a rebuild never rewrites the scene's selection.
    m_refreshing = true;
    mudbox::Scene* scene = Host::Instance().Scene();
    m_list->clear();
    for (std::uint32_t i = 0; i < scene->GeometryCount(); ++i) {
        mudbox::Geometry* g = scene->GeometryAt(i);
        auto* item = new QListWidgetItem(g->Name(), m_list);
        item->setData(Qt::UserRole, g->ID());
        QFont font = item->font();
        font.setBold(scene->ActiveGeometry() == g);
        item->setFont(font);
        if (!g->Shown())
            item->setForeground(Qt::gray);
        for (std::uint32_t s = 0; s < scene->SelectionCount(); ++s)
            if (scene->SelectionAt(s) == g)
                item->setSelected(true);
        if (scene->ActiveGeometry() == g)
            m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    m_refreshing = false;
}

void SceneList::SelectionEdited()
{
    if (m_refreshing)
        return;
    // Collects the selected rows from top to bottom, so the scene's selection follows list order
    // rather than click order; rows whose ID no longer names a geometry are dropped.
    std::vector<mudbox::Geometry*> selection;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            if (mudbox::Geometry* g = GeometryOf(m_list->item(row)))
                selection.push_back(g);
    Host::Instance().Scene()->SetSelection(selection);
    emit sceneChanged();
}

void SceneList::ActivateCurrent()
{
    QListWidgetItem* item = m_list->currentItem();
    // With no current row the active object is cleared; Refresh then redraws the bold row before
    // listeners hear of the change.
    Host::Instance().Scene()->SetActiveGeometry(item ? GeometryOf(item) : nullptr);
    Refresh();
    emit sceneChanged();
}

} // namespace minihost
