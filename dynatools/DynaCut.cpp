// OpenVDB's tool headers come before any Qt header (see LevelSetGrid.h).
#include <openvdb/tools/Composite.h>

#include "dynatools/DynaTools.h"

#include "dynatools/cutter/CurveEnclosure.h"
#include "dynatools/cutter/CutterClipping.h"
#include "dynatools/DynaGeo.h"
#include "dynatools/LevelSetAction.h"
#include "dynatools/admission/LevelSetBudget.h"

#include "plugin/GeometryHelpers.h"
#include "plugin/ReportError.h"

#include "ui_DynaToolsForm.h"

#include <vector>

namespace {

/// A cutter mesh given a geometry of its own and put into the scene for as long as this lives,
/// or until Detach: the level-set conversion reads geometries, but nothing may stay in the scene
/// that the user did not make, whatever path the action leaves by.
class TemporarySceneGeometry {
  public:
    /// Makes an unnamed geometry holding mesh as its current level and inserts it into the scene.
    /// Throws std::bad_alloc; nothing is in the scene then.
    explicit TemporarySceneGeometry(mudbox::Mesh* mesh)
        : geometry(dynamic_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1)))
    {
        mudbox::SubdivisionLevel* const level = MeshAsLevel(mesh);
        GeometryAttachLevel(geometry, level, 0);
        GeometryMakeLevelCurrent(geometry, level);
        SceneInsertGeometry(geometry, 0);
        inScene = true;
    }
    ~TemporarySceneGeometry() { Detach(); }
    TemporarySceneGeometry(const TemporarySceneGeometry&) = delete;
    TemporarySceneGeometry& operator=(const TemporarySceneGeometry&) = delete;

    /// Takes the geometry out of the scene; later calls do nothing.
    void Detach()
    {
        if (inScene)
            SceneDetachGeometry(geometry);
        inScene = false;
    }

    const mudbox::Geometry* Get() const { return geometry; }

  private:
    mudbox::Geometry* const geometry;
    bool inScene = false;
};

/// Mirror modes of the images that the mirror box's text asks for, in the order they are united.
std::vector<std::int32_t> MirrorModes(const QString& mirror)
{
    std::vector<std::int32_t> modes;
    if (mirror == QLatin1String("X") || mirror == QLatin1String("XY"))
        modes.push_back(0);
    if (mirror == QLatin1String("Y") || mirror == QLatin1String("XY"))
        modes.push_back(1);
    if (mirror == QLatin1String("XY"))
        modes.push_back(2);
    return modes;
}

} // namespace

void DynaTools::DynaCut()
{
    const double voxelSize = DensityToVoxelSize(form->spin_density->value());
    const bool replaceSources = form->chk_replace->isChecked();
    const QString mirror = form->cbo_dynacut_mirror->currentText();
    const bool splitOnly = form->chk_dynacut_split->isChecked();

    mudbox::Geometry* const source = HostScene()->ActiveGeometry();
    if (!source) {
        ReportError(QStringLiteral("Please select 1 object to DynaCut."));
        return;
    }
    if (!IsGeometryClosed(source)) {
        ReportError(QStringLiteral("Geometry must be closed to process."));
        return;
    }
    if (SceneCurveTotal() != 1) {
        ReportError(QStringLiteral("Please select 1 view curve."));
        return;
    }
    const mudbox::MudboxCurve* const curve = SceneCurveAt(0);
    if (!curve || CurveKind(curve) != 1) {
        ReportError(QStringLiteral("Please select 1 view curve."));
        return;
    }
    QList<mudbox::Vector> points;
    for (std::uint32_t i = 0; i < CurvePointTotal(curve); ++i)
        points.append(CurvePointPosition(curve, i));
    if (!CurveEnclosesArea(points)) {
        ReportError(QStringLiteral("The view curve must enclose an area."));
        return;
    }
    const QString name = ResultName(source->Name(nullptr), replaceSources, QStringLiteral("-dynacut"));
    // From the cheapest estimate to the closest: a cut that plainly fits costs one pass over the
    // object's vertices, one close to the limit also the passes over its faces and the screen.
    const std::optional<LevelSetAdmission> admission = AcceptLevelSetWork(
        QStringLiteral("DynaCut"),
        {[&] { return BoundDynaCut(source, voxelSize, splitOnly); },
         [&] { return EstimateDynaCut(source, voxelSize, points, MirrorModes(mirror), splitOnly, false); },
         [&] { return EstimateDynaCut(source, voxelSize, points, MirrorModes(mirror), splitOnly, true); }});
    if (!admission)
        return;

    // Without "Split Only" only the outside part is made.
    mudbox::Geometry* outside = nullptr;
    mudbox::Geometry* inside = nullptr;
    mudbox::Vector outsideCentroid(0.0f, 0.0f, 0.0f);
    mudbox::Vector insideCentroid(0.0f, 0.0f, 0.0f);
    const bool converted = RunLevelSetWork(QStringLiteral("DynaCut"), *admission, [&] {
        const openvdb::math::Transform::Ptr transform =
            openvdb::math::Transform::createLinearTransform(voxelSize);

        // The prism's faces do not wind one way (its caps run against its walls, and a mirror
        // image turns every face over); the conversion takes the sign of its distances from
        // which side of the surface a voxel lies on, found by filling from outside, not from
        // the faces' winding, so each prism is a solid whichever way its curve was drawn.
        mudbox::Mesh* const cutterMesh = BuildCurveCutterMesh(points, source, CutterClipMargin(voxelSize));
        TemporarySceneGeometry cutterCarrier(cutterMesh);
        const openvdb::FloatGrid::Ptr cutter = GeometryToLevelSet(cutterCarrier.Get(), *transform);
        // Every image is reflected through the centre of the box the prism was sized by.
        const ViewCamera* const camera = SceneViewCamera();
        const mudbox::Vector centre = ObjectWorldBox(source).Center();
        for (const std::int32_t mode : MirrorModes(mirror)) {
            TemporarySceneGeometry imageCarrier(MirrorCutterMesh(cutterMesh, camera, centre, mode));
            const openvdb::FloatGrid::Ptr image = GeometryToLevelSet(imageCarrier.Get(), *transform);
            openvdb::tools::csgUnion(*cutter, *image, true, false);
            imageCarrier.Detach();
        }
        cutterCarrier.Detach();

        const openvdb::FloatGrid::Ptr object = GeometryToLevelSet(source, *transform);
        if (!splitOnly) {
            openvdb::tools::csgDifference(*object, *cutter, true, false);
            outside = LevelSetToGeometry(*object, name, outsideCentroid);
            return;
        }
        // The difference changes the object's level set and empties the cutter's.
        const openvdb::FloatGrid::Ptr objectCopy = object->deepCopy();
        const openvdb::FloatGrid::Ptr cutterCopy = cutter->deepCopy();
        openvdb::tools::csgDifference(*object, *cutter, true, false);
        outside = LevelSetToGeometry(*object, name + QStringLiteral("_splitA"), outsideCentroid);
        if (!outside)
            return;
        openvdb::tools::csgIntersection(*objectCopy, *cutterCopy, true, false);
        inside = LevelSetToGeometry(*objectCopy, name + QStringLiteral("_splitB"), insideCentroid);
    });
    if (!converted)
        return;
    if (!outside || (splitOnly && !inside)) {
        ReportError(QStringLiteral("Your action didn't produce a mesh."));
        return;
    }

    if (!splitOnly) {
        DynaGeo cut;
        cut.RunSingleSource(outside, outsideCentroid, source, replaceSources);
        return;
    }
    // The first part always leaves the source in the scene, hidden; the second replaces it or
    // not. Undo takes them back one at a time, the second first. Destroyed in reverse order.
    DynaGeo keptPart;
    keptPart.RunSingleSource(outside, outsideCentroid, source, false);
    DynaGeo cutAwayPart;
    cutAwayPart.RunSingleSource(inside, insideCentroid, source, replaceSources);
}
