// The view-curve cutter without a window: the prism's vertex and face layout, its depths, and
// its mirror images, under a camera that looks along no axis; and the clipping that keeps it to
// where it can change a cut.

#include "HostFixture.h"

#include "dynatools/cutter/CutterClipping.h"
#include "dynatools/DynaTools.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

    /// The corners a cutter built on polygon must have: the far cap as triangulated, the near cap
    /// (offset by all m points) reversed, then the walls along the curve's own n points, the last
    /// closing the ring.
    static std::vector<std::uint32_t> PrismCorners(const CurveTriangulation& polygon)
    {
        const std::uint32_t m = polygon.points.Count();
        const std::uint32_t n = polygon.curvePoints;
        std::vector<std::uint32_t> corners;
        for (std::uint32_t k = 0; k < polygon.triangles.Count(); ++k) {
            const std::uint32_t* v = polygon.triangles[k].v;
            corners.insert(corners.end(), {v[0], v[1], v[2]});
        }
        for (std::uint32_t k = 0; k < polygon.triangles.Count(); ++k) {
            const std::uint32_t* v = polygon.triangles[k].v;
            corners.insert(corners.end(), {v[0] + m, v[2] + m, v[1] + m});
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t j = (i + 1) % n;
            corners.insert(corners.end(), {i, j, m + i, j, m + j, m + i});
        }
        return corners;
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

        EXPECT_EQ(Corners(cutter), PrismCorners(polygon));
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
    EXPECT_EQ(Corners(cutter), PrismCorners(polygon));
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

// ---------------------------------------------------------------- clipping

/// Twice the signed area of a ring of view-curve points (x, y).
double TwiceArea(const Points& ring)
{
    double sum = 0.0;
    for (int i = 0; i < ring.size(); ++i) {
        const mudbox::Vector& a = ring[i];
        const mudbox::Vector& b = ring[(i + 1) % ring.size()];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

TEST(CutterClipping, KeepsWhatTheCurveEnclosesInsideTheRectangle)
{
    CutterReach reach;
    reach.clipsScreen = true;
    reach.left = -1.0;
    reach.right = 1.0;
    reach.bottom = -1.0;
    reach.top = 1.0;
    struct ClipCase {
        const char* label;
        Points ring;
        bool unchanged;
        double twiceArea; // of the clipped ring
        bool empty;
    };
    Points around, aroundClockwise;
    for (int i = 0; i < 40; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / 40;
        around.append({float(5 * std::cos(a)), float(5 * std::sin(a)), 0});
    }
    aroundClockwise = around;
    std::reverse(aroundClockwise.begin(), aroundClockwise.end());
    const ClipCase cases[] = {
        {"inside, one corner on a side", {{-0.5f, -0.5f, 3}, {1, -0.5f, 3}, {0.5f, 0.5f, 3}}, true, 1.0, false},
        {"half over the right side", {{0, -0.5f, 0}, {3, -0.5f, 0}, {3, 0.5f, 0}, {0, 0.5f, 0}}, false, 2.0, false},
        {"across the whole rectangle and back", {{-3, -0.5f, 0}, {3, -0.5f, 0}, {3, 0.5f, 0}, {-3, 0.5f, 0}},
         false, 4.0, false},
        {"round the rectangle", around, false, 8.0, false},
        {"round the rectangle, clockwise", aroundClockwise, false, -8.0, false},
        {"beside it", {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}}, false, 0.0, true},
        {"an L round a corner, enclosing nothing of it",
         {{1.5f, -3, 0}, {1.5f, 1.5f, 0}, {-3, 1.5f, 0}, {-3, 2, 0}, {2, 2, 0}, {2, -3, 0}},
         false, 0.0, true},
        // Two loops, either way round, crossing inside; the clockwise one runs out past the
        // right side: 0.25 counter-clockwise and 0.25 + 0.5 clockwise are left.
        {"figure of eight, one loop running out",
         {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {20, 0.5f, 0}, {20, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}},
         false, -1.0, false},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Points clipped = ClipCurveToReach(c.ring, reach);
        if (c.unchanged) {
            EXPECT_EQ(clipped, c.ring);
            continue;
        }
        for (const mudbox::Vector& p : clipped) {
            EXPECT_GE(p.x, -1.0f);
            EXPECT_LE(p.x, 1.0f);
            EXPECT_GE(p.y, -1.0f);
            EXPECT_LE(p.y, 1.0f);
        }
        EXPECT_NEAR(TwiceArea(clipped), c.twiceArea, 1e-5);
        EXPECT_EQ(clipped.isEmpty(), c.empty);
    }
}

/// A ring round the whole view: x from -0.95 to 0.95 view widths, y from -0.95 to 0.95 heights.
Points LassoAcrossTheView(float aspect)
{
    Points lasso;
    for (int i = 0; i < 64; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / 64;
        lasso.append({float(0.95 * aspect * std::cos(a)), float(0.95 * std::sin(a)), 0});
    }
    return lasso;
}

TEST_F(CurveCutter, ALassoAcrossAWideViewIsClippedToTheObjectGrownByTheMargin)
{
    // A unit sphere in a view 1000 high: the unclipped prism is a thousand units across and
    // asks for gigabytes of voxels at the finest density. Clipped, it keeps to the sphere's box
    // grown by the margin, along the view's own axes, and its caps too.
    const double margin = CutterClipMargin(DynaTools::DensityToVoxelSize(10));
    struct ViewCase {
        const char* label;
        bool perspective;
        mudbox::Vector eye;
    };
    const ViewCase cases[] = {
        {"orthographic, oblique", false, {14, 9, 25}},
        {"orthographic, along -z", false, {0, 0, 30}},
        {"perspective, wide", true, {3, 4, 12}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.label);
        host().Reset();
        camera()->LookAt(c.eye, {0, 0, 0}, {0, 1, 0});
        camera()->SetAspect(1.6f);
        if (c.perspective)
            camera()->SetPerspective(170.0f);
        else
            camera()->SetOrthographic(1000.0f);
        mudbox::Geometry* sphere = Add("Sphere", minihost::MakeSphere(1.0f, 8, true));
        const mudbox::Vector centre = minihost::Measure(sphere).box.Center();

        const mudbox::Mesh* cutter =
            DynaTools::BuildCurveCutterMesh(LassoAcrossTheView(camera()->Aspect()), sphere, margin);

        ASSERT_GT(cutter->VertexCount(), 0u);
        ASSERT_GT(cutter->FaceCount(), 0u);
        // The sphere's box reaches at most sqrt(3) along any axis.
        const double reach = std::sqrt(3.0) + margin + 1e-3;
        for (const mudbox::Vector& p : Vertices(cutter)) {
            const mudbox::Vector d = p - centre;
            ASSERT_LE(std::fabs(d.Dot(camera()->Direction())), reach);
            if (!c.perspective) {
                ASSERT_LE(std::fabs(d.Dot(camera()->Side())), reach);
                ASSERT_LE(std::fabs(d.Dot(camera()->Up())), reach);
            } else {
                // The cone through the grown box, no wider than its image at the far cap.
                ASSERT_LE(d.Length(), 3.0 * reach);
            }
        }
    }
}

TEST_F(CurveCutter, AStrayVertexFarAcrossTheViewDoesNotStretchTheDepth)
{
    // An unused vertex far to the side widens the object's box along x: the box's size, and
    // with it the depth of the unclipped caps, is a million; its depth along the view is not.
    camera()->LookAt({0, 0, 30}, {0, 0, 0}, {0, 1, 0});
    minihost::MeshData data = minihost::MakeBox({2, 2, 2}, true);
    data.positions.push_back({1e6f, 0, 0});
    mudbox::Geometry* stray = Add("Stray", data);
    const double margin = CutterClipMargin(DynaTools::DensityToVoxelSize(10));

    const mudbox::Mesh* cutter = DynaTools::BuildCurveCutterMesh(Curves()[0].points, stray, margin);

    ASSERT_EQ(cutter->VertexCount(), 8u);
    for (const mudbox::Vector& p : Vertices(cutter))
        EXPECT_LE(std::fabs(p.z), 1.0 + margin + 1e-3);
}

TEST_F(CurveCutter, ACurveWithinTheReachKeepsItsLayoutAndTakesTheNearerDepths)
{
    // The object seen face on, so that its depth extent is well within its box's size, in a view
    // small enough that every curve lies within its screen image grown by the margin.
    camera()->LookAt({0, 0, 40}, {0, 0, 0}, {0, 1, 0});
    camera()->SetOrthographic(10.0f);
    object->Transform()->SetRotation({0, 0, 0});
    const double margin = 2.0;
    const mudbox::AxisAlignedBoundingBox box = minihost::Measure(object).box;
    const float centreDepth = camera()->ProjectToView(box.Center()).z;
    const float halfDepth = float(0.5 * (box.max.z - box.min.z) + margin);
    for (const CurveCase& c : Curves()) {
        SCOPED_TRACE(c.label);
        const mudbox::Mesh* whole = DynaTools::BuildCurveCutterMesh(c.points, object);
        const mudbox::Mesh* clipped = DynaTools::BuildCurveCutterMesh(c.points, object, margin);

        ASSERT_EQ(clipped->VertexCount(), whole->VertexCount());
        EXPECT_EQ(Corners(clipped), Corners(whole));
        const std::uint32_t n = clipped->VertexCount() / 2;
        for (std::uint32_t i = 0; i < 2 * n; ++i) {
            const mudbox::Vector a = camera()->ProjectToView(clipped->VertexPosition(i));
            const mudbox::Vector b = camera()->ProjectToView(whole->VertexPosition(i));
            EXPECT_NEAR(a.x, b.x, 1e-5f);
            EXPECT_NEAR(a.y, b.y, 1e-5f);
            EXPECT_NEAR(a.z, i < n ? centreDepth + halfDepth : centreDepth - halfDepth, 1e-4f);
        }
    }
}

TEST_F(CurveCutter, APerspectiveCutterStaysInFrontOfTheEye)
{
    // The eye inside the object's box: the near cap one box size behind the centre would lie
    // behind the eye, where a perspective prism turns through the eye and comes out reflected.
    camera()->LookAt({0, 0, 2}, {0, 0, -1}, {0, 1, 0});
    camera()->SetPerspective(60.0f);
    const Points upperRight = {{0.2f, 0.2f, 0}, {0.8f, 0.2f, 0}, {0.8f, 0.8f, 0}, {0.2f, 0.8f, 0}};
    for (const double margin : {std::numeric_limits<double>::infinity(), 0.5}) {
        SCOPED_TRACE(margin);
        const mudbox::Mesh* cutter = DynaTools::BuildCurveCutterMesh(upperRight, object, margin);
        ASSERT_EQ(cutter->VertexCount(), 8u);
        for (const mudbox::Vector& p : Vertices(cutter)) {
            const mudbox::Vector view = camera()->ProjectToView(p);
            EXPECT_GT(view.z, 0.0f);
            EXPECT_GT(view.x, 0.0f) << "on the lower left: through the eye";
            EXPECT_GT(view.y, 0.0f) << "on the lower left: through the eye";
        }
    }

    // The object wholly behind the eye: nothing in front of it to cut.
    camera()->LookAt({0, 0, -40}, {0, 0, -80}, {0, 1, 0});
    EXPECT_EQ(DynaTools::BuildCurveCutterMesh(upperRight, object, 0.5)->VertexCount(), 0u);

    // An orthographic view keeps its caps either side of the object, eye or not.
    camera()->LookAt({0, 0, 2}, {0, 0, -1}, {0, 1, 0});
    camera()->SetOrthographic(30.0f);
    const float centreDepth = camera()->ProjectToView(minihost::Measure(object).box.Center()).z;
    const mudbox::Mesh* cutter = DynaTools::BuildCurveCutterMesh(upperRight, object);
    EXPECT_LT(camera()->ProjectToView(cutter->VertexPosition(4)).z, centreDepth - 5.0f);
}

} // namespace
