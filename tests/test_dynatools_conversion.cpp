// Level-set conversion without a window: density table, mesh to level set and back.

#include <openvdb/tools/VolumeToMesh.h>

#include "HostFixture.h"

#include "dynatools/DynaTools.h"

#include <cmath>
#include <vector>

namespace {

// Each test initializes OpenVDB after the host fixture's setup and before any grid is made.
class LevelSetConversion : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        openvdb::initialize();
    }

    // A uniform linear transform with the given voxel size, with voxel centres at whole multiples
    // of that size.
    static openvdb::math::Transform::Ptr Lattice(double voxelSize)
    {
        return openvdb::math::Transform::createLinearTransform(voxelSize);
    }
};

TEST_F(LevelSetConversion, DensityLevelsMapToTheirVoxelSizesAndAnythingElseToTheCoarsest)
{
    // Levels 1–10 map to fixed sizes; 0, 11 and −3 all fall back to 4.0, the size of level 1.
    const std::pair<int, double> table[] = {{1, 4.0}, {2, 3.0},  {3, 2.0},  {4, 1.0}, {5, 0.5},
                                            {6, 0.3}, {7, 0.15}, {8, 0.12}, {9, 0.1}, {10, 0.09},
                                            {0, 4.0}, {11, 4.0}, {-3, 4.0}};
    // EXPECT_EQ compares doubles exactly, so each size must equal its literal.
    for (const auto& [level, size] : table)
        EXPECT_EQ(DynaTools::DensityToVoxelSize(level), size) << level;
}

TEST_F(LevelSetConversion, TriangleAndQuadSourcesOfOneShapeGiveTheSameLevelSet)
{
    // A box split into triangles has the same surface as the box of quads, so the distances
    // must agree; corners passed in the wrong places would not.
    mudbox::Geometry* quads = Add("Quads", minihost::MakeBox({6, 4, 3}, true));
    mudbox::Geometry* triangles = Add("Triangles", minihost::MakeBox({6, 4, 3}, false));
    for (mudbox::Geometry* g : {quads, triangles}) {
        g->Transform()->SetPosition({1.25f, -2, 0.5f});
        g->Transform()->SetRotation({0, 30, 0});
    }
    // Voxel size 0.5, so the 1.5 background is three voxels wide.
    const auto lattice = Lattice(0.5);
    const openvdb::FloatGrid::Ptr fromQuads = DynaTools::GeometryToLevelSet(quads, *lattice);
    const openvdb::FloatGrid::Ptr fromTriangles = DynaTools::GeometryToLevelSet(triangles, *lattice);

    // Guards against both grids being empty, which would make the comparisons below pass
    // trivially.
    ASSERT_GT(fromQuads->activeVoxelCount(), 0u);
    EXPECT_EQ(fromQuads->activeVoxelCount(), fromTriangles->activeVoxelCount());
    EXPECT_FLOAT_EQ(fromQuads->background(), 1.5f); // 3 voxels of 0.5
    const auto accessor = fromTriangles->getConstAccessor();
    // Worst absolute distance difference over the quad grid's active voxels, looked up at the same
    // coordinates in the triangle grid.
    float worst = 0.0f;
    for (auto it = fromQuads->cbeginValueOn(); it; ++it)
        worst = std::max(worst, std::fabs(*it - accessor.getValue(it.getCoord())));
    EXPECT_LT(worst, 1e-4f);

    // The level set sits where the turned, moved box is in the world.
    const openvdb::CoordBBox active = fromQuads->evalActiveVoxelBoundingBox();
    // The active box's centre in index space, mapped to world space; 0.5 is one voxel of
    // tolerance.
    const openvdb::Vec3d centre = lattice->indexToWorld(active.getCenter());
    EXPECT_NEAR(centre.x(), 1.25, 0.5);
    EXPECT_NEAR(centre.y(), -2.0, 0.5);
    EXPECT_NEAR(centre.z(), 0.5, 0.5);
}

TEST_F(LevelSetConversion, MeshingStoresPointsAroundTheirCentroidAndReversesEachQuad)
{
    // Radius 4 at (10, 0, −3) with voxel size 1.0 below.
    mudbox::Geometry* ball = Add("Ball", minihost::MakeSphere(4, 8, true));
    ball->Transform()->SetPosition({10, 0, -3});
    const openvdb::FloatGrid::Ptr grid = DynaTools::GeometryToLevelSet(ball, *Lattice(1.0));

    mudbox::Vector centroid(0, 0, 0);
    mudbox::Geometry* result = DynaTools::LevelSetToGeometry(*grid, "Remeshed", centroid);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Name(), "Remeshed");
    // The result is returned outside the scene; adding it is left to the caller.
    EXPECT_FALSE(scene()->Contains(result));

    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    // Meshing the same grid at isovalue 0 with adaptivity 0 gives the points and quads the result
    // is compared against one by one.
    openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0, 0.0, true);
    const mudbox::Mesh* mesh = result->CurrentLevel();
    ASSERT_EQ(mesh->Type(), mudbox::Topology::typeQuadric);
    ASSERT_EQ(mesh->VertexCount(), points.size());
    ASSERT_EQ(mesh->FaceCount(), quads.size());
    // Only x and z are checked; the sphere is centred near y = 0.
    EXPECT_NEAR(centroid.x, 10.0f, 0.1f);
    EXPECT_NEAR(centroid.z, -3.0f, 0.1f);
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        const mudbox::Vector stored = mesh->VertexPosition(i);
        // Each stored point is the meshed point minus the centroid, e.g. (14, 0, −3) with centroid
        // (10, 0, −3) is stored as (4, 0, 0).
        ASSERT_EQ(stored, mudbox::Vector(points[i].x() - centroid.x, points[i].y() - centroid.y,
                                         points[i].z() - centroid.z));
    }
    for (std::uint32_t f = 0; f < quads.size(); ++f)
        for (std::uint32_t c = 0; c < 4; ++c)
            ASSERT_EQ(mesh->QuadIndex(f, c), quads[f][3 - c]);

    // Placed at its centroid, the reversed faces wind outward.
    result->Transform()->SetPosition(centroid);
    const minihost::MeshStats stats = minihost::Measure(result);
    EXPECT_TRUE(stats.closed);
    EXPECT_GT(stats.volume, 0.0);
}

TEST_F(LevelSetConversion, AnEmptyMeshGivesAnEmptyGridAndNoGeometry)
{
    minihost::MeshData nothing;
    mudbox::Geometry* empty = Add("Empty", nothing);
    const openvdb::FloatGrid::Ptr grid = DynaTools::GeometryToLevelSet(empty, *Lattice(0.5));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->activeVoxelCount(), 0u);

    const std::size_t made = host().AllGeometries().size();
    // Preset to (7, 8, 9) to show that a failed conversion leaves the output untouched.
    mudbox::Vector centroid(7, 8, 9);
    EXPECT_EQ(DynaTools::LevelSetToGeometry(*grid, "Nothing", centroid), nullptr);
    EXPECT_EQ(centroid, mudbox::Vector(7, 8, 9));
    // The named geometry made first stays outside the scene.
    ASSERT_EQ(host().AllGeometries().size(), made + 1);
    EXPECT_EQ(host().AllGeometries().back()->Name(), "Nothing");
    EXPECT_FALSE(scene()->Contains(host().AllGeometries().back()));
}

} // namespace
