// OpenVDB's tool headers come before any Qt header (see LevelSetGrid.h).
#include <openvdb/tools/Composite.h>

#include "dynatools/DynaTools.h"

#include "dynatools/DynaGeo.h"
#include "dynatools/LevelSetAction.h"
#include "dynatools/admission/LevelSetBudget.h"

#include "plugin/GeometryHelpers.h"
#include "plugin/ReportError.h"

#include "ui_DynaToolsForm.h"

// Combines picked objects A and B into one result by level sets: operation 0 unites them, 1
// subtracts B from A, and any other value intersects them.
void DynaTools::DynaBool(int operation)
{
    const double voxelSize = DensityToVoxelSize(form->spin_density->value());
    const bool replaceSources = form->chk_replace->isChecked();

    // The host may have removed a picked geometry since; such a slot counts as empty.
    mudbox::Geometry* const a = SceneGeometryWithId(objectA);
    // A nonzero id whose geometry is gone is cleared, so the form stops naming that object.
    if (objectA != 0 && !a)
        ClearObjectA();
    mudbox::Geometry* const b = SceneGeometryWithId(objectB);
    if (objectB != 0 && !b)
        ClearObjectB();

    // One message covers one or both slots being empty.
    if (!a || !b) {
        ReportError(QStringLiteral("Please add 2 objects to boolean."));
        return;
    }
    // The same geometry picked into both slots is refused before any work is done.
    if (a == b) {
        ReportError(QStringLiteral("Please add 2 different objects."));
        return;
    }
    if (!IsGeometryClosed(a) || !IsGeometryClosed(b)) {
        ReportError(QStringLiteral("Geometry must be closed to process."));
        return;
    }
    const std::optional<LevelSetAdmission> admission =
        AcceptLevelSetWork(QStringLiteral("DynaBool"), {[&] { return BoundDynaBool(a, b, voxelSize); },
                                                        [&] { return EstimateDynaBool(a, b, voxelSize); }});
    // Without an admission the action ends here, and nothing has been made.
    if (!admission)
        return;
    const QString name = ResultName(a->Name(nullptr), replaceSources, QStringLiteral("-boolean"));

    mudbox::Geometry* result = nullptr;
    mudbox::Vector centroid(0.0f, 0.0f, 0.0f);
    // Both grids share one transform, so their voxels line up for the CSG step.
    const bool combined = RunLevelSetWork(QStringLiteral("DynaBool"), *admission, [&] {
        const openvdb::math::Transform::Ptr transform =
            openvdb::math::Transform::createLinearTransform(voxelSize);
        const openvdb::FloatGrid::Ptr gridA = GeometryToLevelSet(a, *transform);
        const openvdb::FloatGrid::Ptr gridB = GeometryToLevelSet(b, *transform);
        // The result lands in grid A; grid B is left empty.
        if (operation == 0)
            openvdb::tools::csgUnion(*gridA, *gridB, true, false);
        else if (operation == 1)
            openvdb::tools::csgDifference(*gridA, *gridB, true, false);
        else
            openvdb::tools::csgIntersection(*gridA, *gridB, true, false);
        // Fills centroid together with the new geometry; a null result means the level set gave no
        // surface.
        result = LevelSetToGeometry(*gridA, name, centroid);
    });
    // If the work did not complete, the action returns with no result to commit.
    if (!combined)
        return;
    if (!result) {
        ReportError(QStringLiteral("Your action didn't produce a mesh."));
        return;
    }

    // The slots are cleared and the UI refreshed only after a commit, so a failed action keeps the
    // picks.
    DynaGeo commit;
    commit.Run(result, centroid, a, b, replaceSources);
    ClearObjectA();
    ClearObjectB();
    HostInterface()->RefreshUI();
}
