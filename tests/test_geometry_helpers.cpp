/*
 * Checks the geometry helpers. Pure vector maths is tested directly: Catmull-Rom points for
 * several alpha values, cross product, distance and rotation about an axis. Mesh queries run on
 * meshes added to a scene through the host fixture: edges collected face by face and side by side,
 * the centroid in world space, and whether every edge has a neighbour.
 */
#include "HostFixture.h"

#include "plugin/GeometryHelpers.h"

#include <cmath>

using mudbox::Vector;

TEST(CatmullRomPoint, CentripetalWorkedExample)
{
    // d01 = 1, d12 = 4, d23 = 4: m1 = 6.4, m2 = 16, so x(0.5) = 9 + (6.4 - 16) / 8.
    const Vector p = CatmullRomPoint({0, 0, 0}, {1, 0, 0}, {17, 0, 0}, {33, 0, 0}, 0.5f, 0.5f);
    // (6.4 - 16) / 8 = -1.2, so x = 9 - 1.2 = 7.8. Every point lies on the x axis, so y must come
    // out exactly 0.
    EXPECT_NEAR(p.x, 7.8f, 1e-5f);
    EXPECT_EQ(p.y, 0.0f);
}

TEST(CatmullRomPoint, HitsItsEndsForAnyAlphaAndIsUniformAtZero)
{
    const Vector P0(0, 0, 0), P1(1, 2, 0), P2(3, 1, 1), P3(4, 4, 2);
    for (float alpha : {0.0f, 0.5f, 1.0f}) {
        // At t = 0 the result must equal P1 exactly for every alpha, while at t = 1 it only has to
        // come within 1e-5 of P2.
        EXPECT_EQ(CatmullRomPoint(P0, P1, P2, P3, alpha, 0.0f), P1);
        const Vector end = CatmullRomPoint(P0, P1, P2, P3, alpha, 1.0f);
        EXPECT_NEAR(end.x, P2.x, 1e-5f);
        EXPECT_NEAR(end.y, P2.y, 1e-5f);
        EXPECT_NEAR(end.z, P2.z, 1e-5f);
    }
    // Uniform Catmull-Rom on evenly spaced points is the straight line.
    const Vector mid = CatmullRomPoint({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.0f, 0.25f);
    // At alpha 0 the points 0, 1, 2 and 3 are evenly spaced, so t = 0.25 between 1 and 2 gives 1 +
    // 0.25 = 1.25.
    EXPECT_NEAR(mid.x, 1.25f, 1e-6f);
}

TEST(VectorHelpers, CrossDistanceAndRotation)
{
    EXPECT_EQ(CrossProduct({1, 0, 0}, {0, 1, 0}), Vector(0, 0, 1));
    // The difference is (3, 4, 0), a 3-4-5 triangle, so the distance is exactly 5.
    EXPECT_EQ(Distance({1, 2, 3}, {4, 6, 3}), 5.0f);
    // A quarter turn about +z takes +x to +y, within float error of pi/2.
    const Vector r = RotateAroundAxis({1, 0, 0}, {0, 0, 1}, 3.14159265f / 2.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
}

TEST_F(HostTest, CollectEdgesWalksEverySideInOrder)
{
    // Side s of face 0 must run from corner s to corner (s + 1) % 4, so the last side wraps from 3
    // back to 0.
    minihost::MeshData quad{true, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3}};
    const BlockArray<FaceEdge> quadEdges = CollectEdges(Add("quad", quad)->CurrentLevel());
    ASSERT_EQ(quadEdges.Count(), 4u);
    for (std::uint32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(quadEdges[s].face, 0u);
        EXPECT_EQ(quadEdges[s].side, s);
        EXPECT_EQ(quadEdges[s].vA, s);
        EXPECT_EQ(quadEdges[s].vB, (s + 1) % 4);
    }
    // The corners follow the index order 2, 0, 1, not the vertex order. Side 0 is 2 to 0, and side
    // 2 wraps from 1 back to 2.
    minihost::MeshData triangle{false, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2, 0, 1}};
    const BlockArray<FaceEdge> triEdges = CollectEdges(Add("triangle", triangle)->CurrentLevel());
    ASSERT_EQ(triEdges.Count(), 3u);
    EXPECT_EQ(triEdges[0].vA, 2u);
    EXPECT_EQ(triEdges[0].vB, 0u);
    EXPECT_EQ(triEdges[2].side, 2u);
    EXPECT_EQ(triEdges[2].vA, 1u);
    EXPECT_EQ(triEdges[2].vB, 2u);
}

TEST_F(HostTest, CentroidIsInWorldSpace)
{
    mudbox::Geometry* box = Add("box", minihost::MakeBox({2, 2, 2}, true));
    // The expected centroid is the position whatever the rotation, so the box's own vertices must
    // average to its local origin.
    box->Transform()->SetPosition({5, -1, 2});
    box->Transform()->SetRotation({30, 45, 60});
    const Vector c = GeometryCentroid(box);
    EXPECT_NEAR(c.x, 5.0f, 1e-5f);
    EXPECT_NEAR(c.y, -1.0f, 1e-5f);
    EXPECT_NEAR(c.z, 2.0f, 1e-5f);

    // A mesh with no vertices gives the zero vector.
    EXPECT_EQ(GeometryCentroid(Add("empty", minihost::MeshData{})), Vector(0, 0, 0));
}

TEST_F(HostTest, ClosedTestNeedsANeighbourOnEverySide)
{
    minihost::MeshData open = minihost::MakeBox({1, 1, 1}, true);
    // Dropping the last four indices removes one quad face, which leaves a hole whose edges have
    // no neighbour.
    open.indices.resize(open.indices.size() - 4);
    EXPECT_TRUE(IsGeometryClosed(Add("closed quads", minihost::MakeBox({1, 1, 1}, true))));
    EXPECT_TRUE(IsGeometryClosed(Add("closed triangles", minihost::MakeSphere(1, 3, false))));
    EXPECT_FALSE(IsGeometryClosed(Add("open", open)));
    // A mesh with no faces has no edge that lacks a neighbour, so it counts as closed.
    EXPECT_TRUE(IsGeometryClosed(Add("no faces", minihost::MeshData{})));
}
