// Conversions between host meshes and OpenVDB level sets. OpenVDB's tool headers come before
// any Qt header (see LevelSetGrid.h).
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include "dynatools/DynaTools.h"

#include "dynatools/admission/MemoryWatch.h"

#include <vector>

namespace {

// Work that has outgrown what it may add ends before its next step, and before anything it made
// reaches the host.
void StopIfOverMemory()
{
    if (MemoryWatch* const watch = ActiveMemoryWatch())
        watch->ThrowIfStopped();
}

} // namespace

double DynaTools::DensityToVoxelSize(int densityLevel)
{
    // Levels 1 to 10; finer at the top end in uneven steps.
    constexpr double voxelSizes[] = {4.0, 3.0, 2.0, 1.0, 0.5, 0.3, 0.15, 0.12, 0.1, 0.09};
    return densityLevel >= 1 && densityLevel <= 10 ? voxelSizes[densityLevel - 1] : voxelSizes[0];
}

openvdb::FloatGrid::Ptr DynaTools::GeometryToLevelSet(const mudbox::Geometry* geometry,
                                                      const openvdb::math::Transform& transform)
{
    const mudbox::Mesh* const mesh = GeometryCurrentLevel(geometry);
    const int faceKind = FaceKind(mesh);
    const std::uint32_t faceTotal = FaceTotal(mesh);
    const std::uint32_t vertexTotal = VertexTotal(mesh);
    const mudbox::Matrix toWorld = TransformMatrix(TransformOfGeometry(geometry));

    std::vector<openvdb::Vec3s> points;
    points.reserve(vertexTotal);
    for (std::uint32_t i = 0; i < vertexTotal; ++i) {
        const mudbox::Vector p = toWorld.Transform(mesh->VertexData(i).position, 1.0f);
        points.emplace_back(p.x, p.y, p.z);
    }

    // The conversion is the step whose memory the estimate models least surely, and the one the
    // library lets an interrupter stop: the active watch is asked for every polygon. Stopped, the
    // library hands back a partial level set, which is never used.
    MemoryWatch* const watch = ActiveMemoryWatch();
    if (watch) {
        watch->ThrowIfStopped();
        watch->ConversionStarts();
    }
    openvdb::util::NullInterrupter unwatched;
    openvdb::util::NullInterrupter& interrupter = watch ? *watch : unwatched;
    constexpr float halfWidth = 3.0f;
    openvdb::FloatGrid::Ptr grid;
    if (faceKind == 0) {
        std::vector<openvdb::Vec3I> triangles;
        triangles.reserve(faceTotal);
        for (std::uint32_t i = 0; i < faceTotal; ++i)
            triangles.emplace_back(mesh->TriangleIndex(i, 0), mesh->TriangleIndex(i, 1),
                                   mesh->TriangleIndex(i, 2));
        grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(interrupter, transform, points, triangles,
                                                                  halfWidth);
    } else {
        std::vector<openvdb::Vec4I> quads;
        quads.reserve(faceTotal);
        for (std::uint32_t i = 0; i < faceTotal; ++i)
            quads.emplace_back(mesh->QuadIndex(i, 0), mesh->QuadIndex(i, 1), mesh->QuadIndex(i, 2),
                               mesh->QuadIndex(i, 3));
        grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(interrupter, transform, points, quads,
                                                                  halfWidth);
    }
    StopIfOverMemory();
    return grid;
}

mudbox::Geometry* DynaTools::LevelSetToGeometry(const openvdb::FloatGrid& grid, QString name,
                                                mudbox::Vector& centroid)
{
    // Combining takes no interrupter: what it added is looked at before meshing starts.
    StopIfOverMemory();
    auto* const geometry = dynamic_cast<mudbox::Geometry*>(mudbox::Geometry::CreateInstances(1));
    geometry->SetName(name);

    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles; // uniform meshing of a level set yields none worth keeping
    std::vector<openvdb::Vec4I> quads;
    openvdb::tools::volumeToMesh(grid, points, triangles, quads, 0.0, 0.0, true);
    // Stopped here, the named geometry stays outside the scene unused, as when nothing is left.
    StopIfOverMemory();
    if (points.size() < 3)
        return nullptr;

    mudbox::Mesh* const mesh = HostScene()->CreateMesh(1);
    const auto pointTotal = static_cast<std::uint32_t>(points.size());
    const auto quadTotal = static_cast<std::uint32_t>(quads.size());
    MeshSetVertexTotal(mesh, pointTotal);
    MeshSetFaceTotal(mesh, quadTotal);

    float sumX = 0.0f, sumY = 0.0f, sumZ = 0.0f;
    for (const openvdb::Vec3s& p : points) {
        sumX += p.x();
        sumY += p.y();
        sumZ += p.z();
    }
    const auto count = static_cast<float>(static_cast<std::int32_t>(pointTotal));
    centroid = mudbox::Vector(sumX / count, sumY / count, sumZ / count);

    for (std::uint32_t i = 0; i < pointTotal; ++i) {
        const openvdb::Vec3s& p = points[i];
        mesh->SetVertexPosition(i,
                                mudbox::Vector(p.x() - centroid.x, p.y() - centroid.y, p.z() - centroid.z));
    }
    // The mesher winds its quads opposite to the host's outward order.
    for (std::uint32_t i = 0; i < quadTotal; ++i) {
        const openvdb::Vec4I& q = quads[i];
        mesh->SetQuadIndex(i, 0, q[3]);
        mesh->SetQuadIndex(i, 1, q[2]);
        mesh->SetQuadIndex(i, 2, q[1]);
        mesh->SetQuadIndex(i, 3, q[0]);
    }
    MeshRebuildDerived(mesh, true, true);
    MeshFinishEdit(mesh, false);

    mudbox::SubdivisionLevel* const level = MeshAsLevel(mesh);
    GeometryAttachLevel(geometry, level, 0);
    GeometryMakeLevelCurrent(geometry, level);
    return geometry;
}
