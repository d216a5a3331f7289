#pragma once
// The Object Align window: the user picks one scene object as the alignment target, then snaps
// the selected objects (or the active one when none is selected) to the target's position or to
// the origin along X, Y, Z or all three axes. Each snap is one AlignedGeo operation, so one undo
// step however many objects move.

#include "host/HostInterface.h"

#include <QDockWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class ObjectAlignForm;
}

class ObjectAlign : public QDockWidget {
    Q_OBJECT

public:
    /// Builds the floating window with a fresh form (no target, label disabled) sized 250 by
    /// 170, and connects its ten buttons. The window deletes itself when closed.
    ObjectAlign(QWidget* parent, Qt::WindowFlags flags);
    /// Forgets the target and the single instance, then deletes the form.
    ~ObjectAlign() override;

    /// Makes the one selected geometry the target and shows its name, enabled. With not exactly
    /// one selected, reports "Please select 1 object." and keeps the earlier target and label.
    void AddTarget();
    /// Forgets the target; the label reads "Add an alignment target" again, disabled.
    void ClearTarget();
    /// Snaps the objects to move to the target's position as it is now, on the axis (0 x, 1 y,
    /// 2 z, 3 all three). Reports "Please add an alignment target." when there is no target, or
    /// when the target has left the scene (the target is then cleared), before looking at the
    /// selection; then "Please select an object to align." when there is nothing to move.
    void SnapToTarget(std::int32_t axis);
    /// Snaps the objects to move to (0, 0, 0) on the axis; reports "Please select an object to
    /// align." when there is nothing to move.
    void SnapToOrigin(std::int32_t axis);

private:
    void OnAlignTargetXClicked() { SnapToTarget(0); }
    void OnAlignTargetYClicked() { SnapToTarget(1); }
    void OnAlignTargetZClicked() { SnapToTarget(2); }
    void OnAlignTargetXYZClicked() { SnapToTarget(3); }
    void OnAlignOriginXClicked() { SnapToOrigin(0); }
    void OnAlignOriginYClicked() { SnapToOrigin(1); }
    void OnAlignOriginZClicked() { SnapToOrigin(2); }
    void OnAlignOriginXYZClicked() { SnapToOrigin(3); }

    /// Moves the selected geometries, or the active one, to goal on the axis as one operation,
    /// then redraws and refreshes; with nothing to move, reports and changes nothing.
    void SnapObjectsTo(const mudbox::Vector& goal, std::int32_t axis);

    std::unique_ptr<Ui::ObjectAlignForm> form;
    /// The target's NodeId. The host does not tell the window when a geometry leaves the scene
    /// or is destroyed, so the target is looked up by id at each snap, never kept as a pointer.
    std::optional<std::uint32_t> alignTarget;
};

/// The open Object Align window, or null while none exists.
extern ObjectAlign* ObjectAlignInstance;
