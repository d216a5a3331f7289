/*
 * Runs the Curve Sweep command. SweepableCurve picks and checks the scene's curve; OnSweepCurve
 * then samples it, checks the samples, tapers their radii and builds the tube, copies the tube
 * into a new host mesh inside a new geometry, and hands that geometry to a SweepGeo operation. A
 * stage that fails either reports one error before anything is made, or throws SweepRefused or
 * std::bad_alloc, which the catch blocks turn into one message. ReadTubeSettings supplies
 * BuildTube with the form's shape values.
 */
#include "curvesweep/CurveSweep.h"
#include "curvesweep/TubeBuilder.h"
#include "plugin/AddGeometryOperation.h"
#include "plugin/ReportError.h"
#include "ui_CurveSweepForm.h"

#include <cstdint>
#include <new>

namespace {

/// A new host quad mesh holding the tube's vertices and faces, in their order.
mudbox::Mesh* CreateTubeMesh(const TubeMesh& tube)
{
    mudbox::Mesh* mesh = HostScene()->CreateMesh(1);
    // The totals are set first; the loops below then write every vertex position and quad corner
    // by index.
    MeshSetVertexTotal(mesh, tube.vertices.Count());
    MeshSetFaceTotal(mesh, tube.faces.Count());
    for (std::uint32_t i = 0; i < tube.vertices.Count(); ++i)
        mesh->SetVertexPosition(i, tube.vertices[i]);
    for (std::uint32_t f = 0; f < tube.faces.Count(); ++f)
        for (std::uint32_t corner = 0; corner < 4; ++corner)
            mesh->SetQuadIndex(f, corner, tube.faces[f].v[corner]);
    MeshRebuildDerived(mesh, true, true);
    MeshFinishEdit(mesh, false);
    return mesh;
}

/// The words for each reason a curve gives no tube.
QString FaultMessage(SweepFault fault)
{
    // NotFinite, and any value outside the enumerators, falls through to the shared message after
    // the switch.
    switch (fault) {
    case SweepFault::TooShort:
        return QStringLiteral("The curve is too short to sweep.");
    case SweepFault::TooLong:
        return QStringLiteral("The curve is too long to sweep.");
    case SweepFault::TooManySteps:
        return QStringLiteral("A segment of the curve is too long to divide evenly at this density.");
    case SweepFault::NotFinite:
        break;
    }
    return QStringLiteral("The curve's points or normals are out of range for a tube.");
}

/// The scene's one surface curve, or null after reporting why there is none to sweep.
const mudbox::MudboxCurve* SweepableCurve()
{
    // Exactly one curve must be in the scene; none and several get the same message.
    if (SceneCurveTotal() != 1) {
        ReportError(QStringLiteral("Please select 1 mesh curve."));
        return nullptr;
    }
    const mudbox::MudboxCurve* curve = SceneCurveAt(0);
    // A null curve and a curve of any kind other than 0 are refused alike.
    if (!curve || CurveKind(curve) != 0) {
        ReportError(QStringLiteral("Please select 1 mesh curve."));
        return nullptr;
    }
    // Every point must have a world normal on its surface point; the first point without one stops
    // the sweep.
    for (std::uint32_t i = 0; i < CurvePointTotal(curve); ++i)
        if (!CurvePointRecord(curve, i)->surfacePoint.WorldNormal()) {
            ReportError(QStringLiteral("Some curve points are not on the mesh."));
            return nullptr;
        }
    return curve;
}

} // namespace

// Copies the form's values without checking them; closed comes from the curve, not the form.
TubeSettings CurveSweep::ReadTubeSettings(bool closed) const
{
    TubeSettings settings;
    settings.sides = form->spin_sides->value();
    settings.capDivisions = form->spin_cap_divisions->value();
    settings.rotationDegrees = form->spin_rotation_offset->value();
    settings.surfaceOffset = static_cast<float>(form->dspin_surface_offset->value());
    settings.closed = closed;
    return settings;
}

void CurveSweep::OnSweepCurve()
{
    const mudbox::MudboxCurve* curve = SweepableCurve();
    if (!curve)
        return;
    try {
        // Read once, because both CheckSweepable and ReadTubeSettings need the same value.
        const bool closed = curve->Closed();
        BlockArray<CurveSample> samples = SampleCurve(curve);
        // Must come before ApplyTaper, whose precondition is that this check passed.
        CheckSweepable(samples, closed);
        ApplyTaper(samples);

        TubeMesh tube = BuildTube(samples, ReadTubeSettings(closed));
        // The samples are not read after BuildTube, and the tube's arrays are not read after
        // CreateTubeMesh, so each is cleared as soon as its copy exists.
        samples.Clear();

        mudbox::Mesh* mesh = CreateTubeMesh(tube);
        tube.vertices.Clear();
        tube.faces.Clear();

        // CreateInstances and the cast may both give null; that case is handled below.
        auto* geometry = dynamic_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1));
        mudbox::SubdivisionLevel* level = MeshAsLevel(mesh);
        if (geometry && level) {
            geometry->SetName(QStringLiteral("SweepMesh"));
            GeometryAttachLevel(geometry, level, 0);
            GeometryMakeLevelCurrent(geometry, level);
        } else {
            geometry = nullptr; // the operation reports a missing geometry
        }
        SweepGeo operation;
        // Runs whether or not the geometry was made, so a missing geometry is reported by the
        // operation and not here.
        operation.Run(geometry);
    } catch (const SweepRefused& refused) {
        // Anything thrown by sampling, checking or building ends up here as one message, and
        // nothing has been added to the scene.
        ReportError(FaultMessage(refused.fault));
    } catch (const std::bad_alloc&) {
        ReportError(QStringLiteral("There is not enough memory to sweep this curve."));
    }
}
