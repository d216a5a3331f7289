// The view-curve cutter without a window: the prism's vertex and face layout, its depths, and
// its mirror images, under a camera that looks along no axis.

#include "HostFixture.h"

#include "dynatools/DynaTools.h"

#include <cmath>
#include <vector>

namespace {

using Points = QList<mudbox::Vector>;

class CurveCutter : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Oblique, and wider than high, so that a missing division by the aspect or an axis
        // taken from the world rather than the view shows.
        camera()->LookAt({14, 9, 25}, {1, -1, 2}, {0, 1, 0});
        camera()->SetAspect(1.6f);
        camera()->SetOrthographic(30.0f);
        object = Add("Object", minihost::MakeBox({6, 4, 8}, true));
        object->Transform()->SetPosition({2, -1, 3});
        object->Transform()->SetRotation({20, 35, -10});
    }

    mudbox::Camera* camera() { return scene()->ViewCamera(); }

    /// The depths the caps must lie at: the view depths of the object's world box centre plus
    /// and minus the view direction times the box's size.
    std::pair<float, float> CapDepths()
    {
        mudbox::AxisAlignedBoundingBox box = object->CurrentLevel()->BoundingBox();
        box.Transform(object->Transform()->LocalToWorld());
        const mudbox::Camera* c = camera();
        const mudbox::Vector ahead = box.Center() + c->Direction() * box.Size();
        const mudbox::Vector behind = box.Center() - c->Direction() * box.Size();
        return {c->ProjectToView(ahead).z, c->ProjectToView(behind).z};
    }

    static std::vector<mudbox::Vector> Vertices(const mudbox::Mesh* mesh)
    {
        std::vector<mudbox::Vector> v;
        for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i)
            v.push_back(mesh->VertexPosition(i));
        return v;
    }

    static std::vector<std::uint32_t> Corners(const mudbox::Mesh* mesh)
    {
        std::vector<std::uint32_t> c;
        for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f)
            for (std::uint32_t k = 0; k < 3; ++k)
                c.push_back(mesh->TriangleIndex(f, k));
        return c;
    }

    mudbox::Geometry* object = nullptr;
};

void ExpectNear(const mudbox::Vector& a, const mudbox::Vector& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct CurveCase {
    const char* label;
    Points points;
    std::uint32_t triangles; // cap triangles expected
};

/// Rings in view-curve units (x in view heights), within the view.
std::vector<CurveCase> Curves()
{
    return {
        {"square, counter-clockwise",
         {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}, {-0.2f, 0.2f, 0}},
         2},
        {"pentagon, clockwise",
         {{0, 0.3f, 0}, {0.28f, 0.09f, 0}, {0.18f, -0.24f, 0}, {-0.18f, -0.24f, 0}, {-0.28f, 0.09f, 0}},
         3},
        {"comb, concave",
         {{0, 0, 0},
          {0.6f, 0, 0},
          {0.6f, 0.4f, 0},
          {0.5f, 0.4f, 0},
          {0.5f, 0.1f, 0},
          {0.3f, 0.1f, 0},
          {0.3f, 0.4f, 0},
          {0.2f, 0.4f, 0},
          {0.2f, 0.1f, 0},
          {0, 0.1f, 0}},
         8},
        {"triangle", {{0, 0, 0}, {0.3f, 0, 0}, {0, 0.3f, 0}}, 1},
        {"two points: walls only", {{0, 0, 0}, {0.3f, 0.1f, 0}}, 0},
        {"one point: walls only", {{0.1f, 0.1f, 0}}, 0},
        {"no point: empty", {}, 0},
    };
}

TEST_F(CurveCutter, PrismLaysOutCapsThenWallsOnTheCurveAtTheTwoCapDepths)
{
    // One pair of depths for every curve, on either side of the object.
    const auto [ahead, behind] = CapDepths();
    const minihost::MeshStats stats = minihost::Measure(object);
    const float centreDepth = camera()->ProjectToView(stats.box.Center()).z;
    EXPECT_LT(behind, centreDepth - stats.box.Size() * 0.5f);
    EXPECT_GT(ahead, centreDepth + stats.box.Size() * 0.5f);
    for (const CurveCase& c : Curves()) {
        SCOPED_TRACE(c.label);
        const std::uint32_t n = std::uint32_t(c.points.size());
        const CurveTriangulation polygon = DynaTools::TriangulateCurvePolygon(c.points);
        ASSERT_EQ(polygon.triangles.Count(), c.triangles);

        const mudbox::Mesh* cutter = DynaTools::BuildCurveCutterMesh(c.points, object);

        ASSERT_NE(cutter, nullptr);
        EXPECT_EQ(cutter->Type(), mudbox::Topology::typeTriangular);
        ASSERT_EQ(cutter->VertexCount(), 2 * n);
        ASSERT_EQ(cutter->FaceCount(), 2 * c.triangles + 2 * n);

        // Vertex i and n + i on the screen position of point i, ahead and behind.
        for (std::uint32_t i = 0; i < n; ++i) {
            const mudbox::Vector& p = c.points[int(i)];
            const mudbox::Vector screen(p.x / camera()->Aspect(), p.y, 0);
            ExpectNear(camera()->ProjectToView(cutter->VertexPosition(i)), {screen.x, screen.y, ahead},
                       1e-4f);
            ExpectNear(camera()->ProjectToView(cutter->VertexPosition(n + i)), {screen.x, screen.y, behind},
                       1e-4f);
        }

        std::vector<std::uint32_t> expected;
        for (std::uint32_t t = 0; t < c.triangles; ++t) {
            const std::uint32_t* v = polygon.triangles[t].v;
            expected.insert(expected.end(), {v[0], v[1], v[2]});
        }
        for (std::uint32_t t = 0; t < c.triangles; ++t) {
            const std::uint32_t* v = polygon.triangles[t].v;
            expected.insert(expected.end(), {v[0] + n, v[2] + n, v[1] + n});
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = (i + 1) % n;
            expected.insert(expected.end(), {i, j, n + i, j, n + j, n + i});
        }
        EXPECT_EQ(Corners(cutter), expected);
    }
}

TEST_F(CurveCutter, PrismIgnoresTheCurvesZAndKeepsEveryPoint)
{
    const Points flat = {{-0.2f, -0.1f, 0}, {0.25f, -0.15f, 0}, {0.1f, 0.3f, 0}, {-0.2f, -0.1f, 0}};
    Points lifted = flat;
    for (int i = 0; i < lifted.size(); ++i)
        lifted[i].z = 5.0f * float(i) - 3.0f;

    const mudbox::Mesh* a = DynaTools::BuildCurveCutterMesh(flat, object);
    const mudbox::Mesh* b = DynaTools::BuildCurveCutterMesh(lifted, object);

    EXPECT_EQ(Vertices(a), Vertices(b));
    EXPECT_EQ(Corners(a), Corners(b));
    // A last point equal to the first is kept: the closing wall has no width.
    ASSERT_EQ(a->VertexCount(), 8u);
    EXPECT_EQ(a->VertexPosition(3), a->VertexPosition(0));
    const CurveTriangulation polygon = DynaTools::TriangulateCurvePolygon(lifted);
    ASSERT_EQ(polygon.points.Count(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(polygon.points[i], lifted[int(i)]);
}

TEST_F(CurveCutter, ACrossingCurvesCapsTakeItsCrossingPointsAfterItsOwn)
{
    // A bow-tie: its two loops meet where its second and fourth edges cross, at the origin, a
    // point that is none of the curve's. Without it the caps cover nothing.
    const Points bowTie = {{-0.2f, -0.2f, 0.5f}, {0.2f, 0.2f, 0.5f}, {0.2f, -0.2f, 0.5f}, {-0.2f, 0.2f, 0.5f}};
    const std::uint32_t n = 4;
    const CurveTriangulation polygon = DynaTools::TriangulateCurvePolygon(bowTie);
    ASSERT_EQ(polygon.curvePoints, n);
    ASSERT_EQ(polygon.points.Count(), n + 1);
    for (std::uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(polygon.points[i], bowTie[int(i)]);
    ExpectNear(polygon.points[n], {0, 0, 0}, 1e-7f);
    // The caps cover both loops, each a triangle of area 0.04, and no more.
    double area = 0.0;
    for (std::uint32_t t = 0; t < polygon.triangles.Count(); ++t) {
        const std::uint32_t* v = polygon.triangles[t].v;
        const mudbox::Vector a = polygon.points[v[0]], b = polygon.points[v[1]], c = polygon.points[v[2]];
        area += std::fabs(double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x)) / 2.0;
    }
    EXPECT_NEAR(area, 0.08, 1e-6);

    const mudbox::Mesh* cutter = DynaTools::BuildCurveCutterMesh(bowTie, object);
    const std::uint32_t m = n + 1;
    const std::uint32_t t = polygon.triangles.Count();
    ASSERT_EQ(cutter->VertexCount(), 2 * m);
    ASSERT_EQ(cutter->FaceCount(), 2 * t + 2 * n);
    const auto [ahead, behind] = CapDepths();
    for (std::uint32_t i = 0; i < m; ++i) {
        const mudbox::Vector& p = polygon.points[i];
        const mudbox::Vector screen(p.x / camera()->Aspect(), p.y, 0);
        ExpectNear(camera()->ProjectToView(cutter->VertexPosition(i)), {screen.x, screen.y, ahead}, 1e-4f);
        ExpectNear(camera()->ProjectToView(cutter->VertexPosition(m + i)), {screen.x, screen.y, behind}, 1e-4f);
    }
    // Caps on all m points; walls along the curve's own edges only, the last closing the ring.
    std::vector<std::uint32_t> expected;
    for (std::uint32_t k = 0; k < t; ++k) {
        const std::uint32_t* v = polygon.triangles[k].v;
        expected.insert(expected.end(), {v[0], v[1], v[2]});
    }
    for (std::uint32_t k = 0; k < t; ++k) {
        const std::uint32_t* v = polygon.triangles[k].v;
        expected.insert(expected.end(), {v[0] + m, v[2] + m, v[1] + m});
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        expected.insert(expected.end(), {i, j, m + i, j, m + j, m + i});
    }
    EXPECT_EQ(Corners(cutter), expected);
}

TEST_F(CurveCutter, MirrorReflectsThroughTheCentreAcrossTheViewsAxesAndKeepsTheFaces)
{
    const mudbox::Mesh* cutter = DynaTools::BuildCurveCutterMesh(Curves()[2].points, object);
    const std::vector<mudbox::Vector> original = Vertices(cutter);
    const std::vector<std::uint32_t> corners = Corners(cutter);
    const mudbox::Vector centre(1.5f, -2.0f, 4.0f);
    const mudbox::Vector side = camera()->Side(), up = camera()->Up();

    std::vector<const mudbox::Mesh*> images;
    for (std::int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const mudbox::Mesh* image = DynaTools::MirrorCutterMesh(cutter, camera(), centre, mode);
        ASSERT_NE(image, cutter);
        EXPECT_EQ(image->Type(), mudbox::Topology::typeTriangular);
        ASSERT_EQ(image->VertexCount(), cutter->VertexCount());
        EXPECT_EQ(Corners(image), corners) << "corner order changed";
        for (std::uint32_t i = 0; i < image->VertexCount(); ++i) {
            const mudbox::Vector p = original[i], q = image->VertexPosition(i);
            // Screen-side and screen-up offsets from the centre change sign as the mode says;
            // the depth offset never does.
            const mudbox::Vector dp = p - centre, dq = q - centre;
            EXPECT_NEAR(dq.Dot(side), mode == 1 ? dp.Dot(side) : -dp.Dot(side), 1e-3f);
            EXPECT_NEAR(dq.Dot(up), mode == 0 ? dp.Dot(up) : -dp.Dot(up), 1e-3f);
            EXPECT_NEAR(dq.Dot(camera()->Direction()), dp.Dot(camera()->Direction()), 1e-3f);
        }
        images.push_back(image);
    }
    // Both axes at once is one axis after the other.
    const mudbox::Mesh* sideOfUp = DynaTools::MirrorCutterMesh(images[1], camera(), centre, 0);
    for (std::uint32_t i = 0; i < sideOfUp->VertexCount(); ++i)
        ExpectNear(sideOfUp->VertexPosition(i), images[2]->VertexPosition(i), 1e-4f);
    EXPECT_EQ(Vertices(cutter), original);
    EXPECT_EQ(Corners(cutter), corners);
}

} // namespace
