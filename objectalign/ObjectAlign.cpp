/*
 * Backs the Object Align window: its constructor wires ten buttons to slots, and AddTarget and
 * ClearTarget keep the target (an optional NodeId) and its label in step. Every snap runs
 * SnapToTarget or SnapToOrigin into SnapObjectsTo. That path gathers the ids to move and hands
 * them, with the goal and axis, to a fresh AlignedGeo, whose Run commits the move through the
 * host; the view is then redrawn. The target is looked up again at each snap, and
 * ObjectAlignInstance is cleared when the window is destroyed.
 */
#include "objectalign/ObjectAlign.h"
#include "plugin/ToolWindow.h"

#include "objectalign/AlignedGeo.h"
#include "plugin/Operation.h"
#include "plugin/ReportError.h"
#include "plugin/ShowFunctions.h"
#include "ui_ObjectAlignForm.h"

#include <QMainWindow>

#include <utility>

ObjectAlign* ObjectAlignInstance = nullptr;

namespace {

/// The scene geometry bearing id, or null when it is no longer in the scene.
mudbox::Geometry* FindSceneGeometry(std::uint32_t id)
{
    const std::uint32_t total = SceneGeometryTotal();
    // A linear scan of every scene geometry, run once per target snap, that returns the first
    // geometry whose NodeId matches.
    for (std::uint32_t j = 0; j < total; ++j)
        if (mudbox::Geometry* geometry = SceneGeometryAt(j); NodeId(geometry) == id) return geometry;
    return nullptr;
}

/// Fills ids with the NodeIds of the selected geometries in selection order or, with nothing
/// selected, of the active geometry. Returns false, after reporting "Please select an object
/// to align.", when there is neither.
bool CollectObjectsToMove(BlockArray<std::uint32_t>& ids)
{
    const auto selected = static_cast<std::int32_t>(SceneSelectionTotal());
    // A selection, even of one object, wins over the active geometry, which is used only when
    // nothing is selected.
    if (selected > 0) {
        for (std::int32_t i = 0; i < selected; ++i) ids.Add(NodeId(SceneSelectionAt(std::uint32_t(i))));
        return true;
    }
    const mudbox::Geometry* active = HostScene()->ActiveGeometry();
    if (!active) {
        ReportError(QStringLiteral("Please select an object to align."));
        return false;
    }
    ids.Add(NodeId(active));
    return true;
}

} // namespace

void ShowObjectAlign()
{
    ShowToolWindow(ObjectAlignInstance);
}

ObjectAlign::ObjectAlign(QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags), form(std::make_unique<Ui::ObjectAlignForm>())
{
    SetUpToolWindow(this, *form);

    // The eight snap slots differ only in the axis they pass: X 0, Y 1, Z 2, XYZ 3.
    connect(form->btn_add_align_target, &QAbstractButton::clicked, this, &ObjectAlign::AddTarget);
    connect(form->btn_clear_align_target, &QAbstractButton::clicked, this, &ObjectAlign::ClearTarget);
    connect(form->btn_align_target_X, &QAbstractButton::clicked, this, &ObjectAlign::OnAlignTargetXClicked);
    connect(form->btn_align_target_Y, &QAbstractButton::clicked, this, &ObjectAlign::OnAlignTargetYClicked);
    connect(form->btn_align_target_Z, &QAbstractButton::clicked, this, &ObjectAlign::OnAlignTargetZClicked);
    connect(form->btn_align_target_XYZ, &QAbstractButton::clicked, this, &ObjectAlign::OnAlignTargetXYZClicked);
    connect(form->btn_align_origin_X, &QAbstractButton::clicked, this, &ObjectAlign::OnAlignOriginXClicked);
    connect(form->btn_align_origin_Y, &QAbstractButton::clicked, this, &ObjectAlign::OnAlignOriginYClicked);
    connect(form->btn_align_origin_Z, &QAbstractButton::clicked, this, &ObjectAlign::OnAlignOriginZClicked);
    connect(form->btn_align_origin_XYZ, &QAbstractButton::clicked, this, &ObjectAlign::OnAlignOriginXYZClicked);
}

ObjectAlign::~ObjectAlign()
{
    alignTarget.reset();
    // Clearing the global here keeps it from naming a window that is being destroyed.
    ObjectAlignInstance = nullptr;
    form.reset();
}

void ObjectAlign::AddTarget()
{
    // Both zero and several selected objects land here.
    if (SceneSelectionTotal() != 1) {
        ReportError(QStringLiteral("Please select 1 object."));
        return;
    }
    const mudbox::Geometry* picked = SceneSelectionAt(0);
    alignTarget = NodeId(picked);
    form->lbl_align_target_name->setEnabled(true);
    form->lbl_align_target_name->setText(picked->Name(nullptr));
}

void ObjectAlign::ClearTarget()
{
    form->lbl_align_target_name->setText(QStringLiteral("Add an alignment target"));
    form->lbl_align_target_name->setEnabled(false);
    alignTarget.reset();
}

void ObjectAlign::SnapToTarget(std::int32_t axis)
{
    const mudbox::Geometry* target = alignTarget ? FindSceneGeometry(*alignTarget) : nullptr;
    if (!target) {
        if (alignTarget) ClearTarget(); // it has left the scene since it was picked
        ReportError(QStringLiteral("Please add an alignment target."));
        return;
    }
    // The goal is the target's transform position read now, so moving the target after picking it
    // moves the goal too.
    SnapObjectsTo(TransformPosition(TransformOfGeometry(target)), axis);
}

void ObjectAlign::SnapToOrigin(std::int32_t axis) { SnapObjectsTo(mudbox::Vector(0.0f, 0.0f, 0.0f), axis); }

void ObjectAlign::SnapObjectsTo(const mudbox::Vector& goal, std::int32_t axis)
{
    BlockArray<std::uint32_t> ids("unknown");
    if (!CollectObjectsToMove(ids)) return;
    {
        AlignedGeo snap;
        snap.Run(std::move(ids), goal, axis);
    }
    // This also runs when Run dropped every id and reported, so the view is refreshed either way.
    RedrawAndRefresh();
}
