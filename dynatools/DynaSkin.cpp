/*
 * Rebuilds the active closed geometry as a level-set skin. The voxel size comes from the density
 * box, and the work is first admitted against memory. The source is then turned into a level set
 * and meshed again inside RunLevelSetWork. The new mesh goes to a DynaGeo operation at the
 * centroid the mesher reports. Each failing step returns before the scene changes.
 */
#include "dynatools/DynaTools.h"

#include "dynatools/DynaGeo.h"
#include "dynatools/LevelSetAction.h"
#include "dynatools/admission/LevelSetBudget.h"

#include "plugin/GeometryHelpers.h"
#include "plugin/ReportError.h"

#include "ui_DynaToolsForm.h"

void DynaTools::DynaSkin()
{
    const double voxelSize = DensityToVoxelSize(form->spin_density->value());
    const bool replaceSources = form->chk_replace->isChecked();

    mudbox::Geometry* const source = HostScene()->ActiveGeometry();
    if (!source) {
        ReportError(QStringLiteral("Please select 1 object to DynaSkin."));
        return;
    }
    if (!IsGeometryClosed(source)) {
        ReportError(QStringLiteral("Geometry must be closed to process."));
        return;
    }
    // An empty admission means the work was refused; nothing has been built yet.
    const std::optional<LevelSetAdmission> admission =
        AcceptLevelSetWork(QStringLiteral("DynaSkin"), {[&] { return BoundDynaSkin(source, voxelSize); },
                                                        [&] { return EstimateDynaSkin(source, voxelSize); }});
    if (!admission)
        return;
    // "Head" gives "Head-dynaskin"; "Head-dynaskin", or any name when replacing, stays as it is.
    const QString name = ResultName(source->Name(nullptr), replaceSources, QStringLiteral("-dynaskin"));

    mudbox::Geometry* result = nullptr;
    // Stays at the origin when the mesher returns no geometry.
    mudbox::Vector centroid(0.0f, 0.0f, 0.0f);
    // The transform is made inside the work, so its allocation failures are handled as the
    // conversion's are.
    const bool converted = RunLevelSetWork(QStringLiteral("DynaSkin"), *admission, [&] {
        const openvdb::math::Transform::Ptr transform =
            openvdb::math::Transform::createLinearTransform(voxelSize);
        const openvdb::FloatGrid::Ptr grid = GeometryToLevelSet(source, *transform);
        result = LevelSetToGeometry(*grid, name, centroid);
    });
    if (!converted)
        return;

    // A null result (nothing left at this voxel size) is reported by the operation itself.
    DynaGeo operation;
    operation.RunSingleSource(result, centroid, source, replaceSources);
}
