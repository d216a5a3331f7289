#pragma once
// The undoable snap of Object Align: moves scene geometries so that their positions take a goal
// point's coordinate on one axis, or all three, and puts every one of them back on undo.
// Geometries are named by NodeId, never by pointer, and looked up in the scene at every pass,
// so a geometry that has left the scene is simply skipped.

#include "plugin/Operation.h"

#include <cstdint>

class AlignedGeo : public mudbox::Operation {
public:
    /// State Initial, both lists empty, goal (0, 0, 0), axis mode 3 (all three coordinates).
    AlignedGeo();
    /// Releases the recorded positions, then the ids.
    ~AlignedGeo() override;

    /// Transfers, in the stream's direction: the ids, the recorded positions (each through the
    /// array's own stream step), goalX, goalY, goalZ, axisMode and state (4 bytes each). A fresh
    /// operation writes 28 bytes. Reading a list count larger than the stream still holds fails
    /// the read and leaves that list empty. Returns the result of the transfer of state.
    bool StreamFields(HostStream* stream) override;
    /// AlignedGeoClassDesc.
    const mudbox::ClassDesc* ClassDescriptor() const override;
    /// Initial or Undone: Apply, then Applied. Applied: puts every geometry back at its recorded
    /// position, then Undone. Any other state: no step. Always redraws, refreshes and returns true.
    bool ToggleApplied() override;

    /// The host's creator: one initialized operation for a count below 2, otherwise an array of
    /// count operations, each initialized in order; returns the first. The host owns the result.
    static mudbox::Node* CreateInstances(unsigned int count);

    /// Takes the id list over (ids is left empty), records the current position of each id's
    /// geometry and commits the snap to goal through the host, which applies it at once.
    /// axisMode 0, 1 or 2 takes only x, y or z from the goal; any other value takes all three.
    /// Ids that name no geometry of the scene are dropped first; when none is left, reports
    /// "A selected geometry must be provided." and commits nothing.
    /// Throws std::bad_alloc when the recorded positions cannot be stored.
    void Run(BlockArray<std::uint32_t> ids, const mudbox::Vector& goal, std::int32_t axisMode);

    /// The do step: sets each geometry still in the scene to its recorded position with the
    /// goal's coordinates put in by axisMode. Starting from the record, not from where the
    /// geometry is now, makes every redo give the same positions as the first apply.
    void Apply();

    std::int32_t state = Initial;
    BlockArray<std::uint32_t> nodeIds{"unknown"};
    /// Entry i: the position the geometry of nodeIds entry i had when Run recorded it.
    BlockArray<mudbox::Vector> recordedPositions{"unknown"};
    float goalX = 0.0f;
    float goalY = 0.0f;
    float goalZ = 0.0f;
    std::int32_t axisMode = 3;

private:
    /// The undo step: every geometry still in the scene back at its recorded position, all
    /// three coordinates whatever axisMode is.
    void Restore();
};
