// The up-front estimate of what a DynaTools action needs: ordinary cuts that fit are let through
// and what cannot fit is refused, with made-up figures for the memory within reach; and the
// measures of the cutter and of the object on the screen that the estimate rests on.

#include "HostFixture.h"

#include "dynatools/admission/BandLeaves.h"
#include "dynatools/cutter/CurveCutter.h"
#include "dynatools/admission/LevelSetBudget.h"
#include "dynatools/admission/LevelSetSurvey.h"
#include "dynatools/cutter/MirroredOutline.h"
#include "dynatools/admission/OutlineNeighbourhood.h"
#include "dynatools/admission/ProcessMemory.h"
#include "dynatools/admission/ScreenProfile.h"
#include "dynatools/admission/ThinParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kGigabyte = 1024.0 * kMegabyte;
constexpr double kDensity10 = 0.09; // the voxel size of the finest density level

/// The mesh with its faces in a fixed shuffled order: no spatial order at all.
minihost::MeshData Shuffled(minihost::MeshData mesh)
{
    const std::size_t corners = mesh.quads ? 4 : 3;
    std::vector<std::size_t> order(mesh.indices.size() / corners);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    std::vector<std::uint32_t> indices;
    for (const std::size_t f : order)
        indices.insert(indices.end(), mesh.indices.begin() + corners * f,
                       mesh.indices.begin() + corners * (f + 1));
    mesh.indices = indices;
    return mesh;
}

/// Closed cubes `width` wide, their centres 1 apart on an nx x ny x nz lattice centred on the
/// origin: one mesh of pieces far smaller than a leaf at the finest density.
minihost::MeshData Cubes(int nx, int ny, int nz, float width)
{
    minihost::MeshData mesh;
    const std::uint32_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k) {
                const auto base = std::uint32_t(mesh.positions.size());
                const float centre[3] = {i - 0.5f * (nx - 1), j - 0.5f * (ny - 1), k - 0.5f * (nz - 1)};
                for (int c = 0; c < 8; ++c)
                    mesh.positions.push_back({centre[0] + (c & 1 ? 0.5f : -0.5f) * width,
                                              centre[1] + (c & 2 ? 0.5f : -0.5f) * width,
                                              centre[2] + (c & 4 ? 0.5f : -0.5f) * width});
                for (const auto& side : sides)
                    for (const std::uint32_t corner : side)
                        mesh.indices.push_back(base + corner);
            }
    return mesh;
}

/// `count` closed square rods `thickness` thick and `length` long along x, 1 apart in y and
/// centred on the origin, each side in quads 1 long.
minihost::MeshData Rods(int count, float thickness, int length)
{
    minihost::MeshData mesh;
    const float h = 0.5f * thickness;
    const float square[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int r = 0; r < count; ++r) {
        const auto base = std::uint32_t(mesh.positions.size());
        const float y = r - 0.5f * (count - 1);
        for (int step = 0; step <= length; ++step)
            for (const auto& corner : square)
                mesh.positions.push_back({step - 0.5f * length, y + corner[0], corner[1]});
        for (int step = 0; step < length; ++step)
            for (std::uint32_t c = 0; c < 4; ++c) {
                const std::uint32_t ring = base + 4 * step, ahead = ring + 4;
                mesh.indices.insert(mesh.indices.end(),
                                    {ring + c, ring + (c + 1) % 4, ahead + (c + 1) % 4, ahead + c});
            }
        const std::uint32_t last = base + 4 * length;
        mesh.indices.insert(mesh.indices.end(),
                            {base + 3, base + 2, base + 1, base, last, last + 1, last + 2, last + 3});
    }
    return mesh;
}

class LevelSetBudget : public HostTest {
  protected:
    void SetUp() override
    {
        HostTest::SetUp();
        camera()->SetAspect(1.0f);
        camera()->SetOrthographic(8.0f);
    }

    mudbox::Camera* camera() { return scene()->ViewCamera(); }

    /// A lasso of `points` points round (x, y) of radius r, in view-curve units.
    static QList<mudbox::Vector> Lasso(float x, float y, float r, int points = 48)
    {
        QList<mudbox::Vector> lasso;
        for (int i = 0; i < points; ++i) {
            const double a = 2.0 * 3.14159265358979323846 * i / points;
            lasso.append({float(x + r * std::cos(a)), float(y + r * std::sin(a)), 0.0f});
        }
        return lasso;
    }

    /// A band across the view from y - 0.1 up, whose top is a square wave of `teeth` teeth from y
    /// to y + 0.1, in view-curve units: its walls run some twenty times as long as the band is
    /// wide.
    static QList<mudbox::Vector> SquareWave(int teeth, float y = 0.0f)
    {
        QList<mudbox::Vector> wave = {{0.45f, y - 0.1f, 0.0f}, {-0.45f, y - 0.1f, 0.0f}};
        const float tooth = 0.9f / float(teeth);
        for (int t = 0; t < teeth; ++t) {
            const float x = -0.45f + float(t) * tooth;
            wave.append({x, y, 0.0f});
            wave.append({x, y + 0.1f, 0.0f});
            wave.append({x + 0.5f * tooth, y + 0.1f, 0.0f});
            wave.append({x + 0.5f * tooth, y, 0.0f});
        }
        return wave;
    }

    /// A comb of `teeth` square teeth from `low` up to `high` across [left, right], on a base
    /// at -0.9, in view-curve units.
    static QList<mudbox::Vector> Comb(int teeth, float left, float right, float low, float high)
    {
        QList<mudbox::Vector> comb = {{left, -0.9f, 0.0f}, {right, -0.9f, 0.0f}};
        const float width = (right - left) / float(teeth);
        for (int t = teeth; t > 0; --t) {
            const float x = left + float(t) * width;
            comb.append({x, high, 0.0f});
            comb.append({x - 0.5f * width, high, 0.0f});
            comb.append({x - 0.5f * width, low, 0.0f});
            comb.append({x - width, low, 0.0f});
        }
        return comb;
    }

    /// A spiral of `turns` turns round (x, y) from radius `inner` out to `outer`, closed by the
    /// chord back to its start across every turn, in view-curve units.
    static QList<mudbox::Vector> Spiral(float x, float y, int turns, float inner, float outer)
    {
        QList<mudbox::Vector> spiral;
        const int perTurn = 48, points = turns * perTurn;
        for (int i = 0; i <= points; ++i) {
            const double a = 2.0 * 3.14159265358979323846 * i / perTurn;
            const double r = inner + (outer - inner) * double(i) / points;
            spiral.append({float(x + r * std::cos(a)), float(y + r * std::sin(a)), 0.0f});
        }
        return spiral;
    }

    /// The view as the memory scenarios frame it: orthographic, `height` high, 4:3, from +z.
    void FrameView(float height, float distance)
    {
        camera()->LookAt({0.0f, 0.0f, distance}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        camera()->SetAspect(4.0f / 3.0f);
        camera()->SetOrthographic(height);
    }

    /// The square [x0, x1] x [y0, y1] as a view curve.
    static QList<mudbox::Vector> Square(float x0, float y0, float x1, float y1)
    {
        return {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x1, y1, 0.0f}, {x0, y1, 0.0f}};
    }
};

// Each of these cuts was made by a build without the estimate, inside the limit given; the
// estimate must let every one through. The last rows need more than all the memory there is.
TEST_F(LevelSetBudget, OrdinaryCutsThatFitAreLetThroughAndWhatCannotFitIsRefused)
{
    const std::vector<std::int32_t> none, xy = {0, 1, 2};
    struct CutCase {
        const char* label;
        float radius;
        std::vector<std::int32_t> mirror;
        bool split;
        double withinReach;
        bool accepted;
        QList<mudbox::Vector> curve = Lasso(0.2f, 0.1f, 0.12f);
        bool shuffled = false;
    };
    // An address-space limit leaves what the host has mapped before the action out of reach.
    const CutCase cases[] = {
        // Its walls' bands overlap where the teeth stand close: the cut adds some 200 MB.
        {"r 10, square wave of 500 teeth, 1000 MB limit", 10, none, false, 836 * kMegabyte, true,
         SquareWave(500)},
        {"r 10, square wave of 500 teeth and its image across the up axis, 1000 MB limit",
         10,
         {1},
         false,
         836 * kMegabyte,
         true,
         SquareWave(500, 0.25f)},
        {"r 15, XY, split, 2 GB limit", 15, xy, true, 2 * kGigabyte - 600 * kMegabyte, true},
        {"r 40, no mirror, 2 GB limit", 40, none, false, 2 * kGigabyte - 600 * kMegabyte, true},
        {"r 20, XY, split, 4 GB limit", 20, xy, true, 4 * kGigabyte - 600 * kMegabyte, true},
        {"r 50, XY, split, 20 GB limit", 50, xy, true, 20 * kGigabyte - 600 * kMegabyte, true},
        {"r 10, XY, split, 1 GB available", 10, xy, true, 1 * kGigabyte, true},
        {"r 50, XY, split, 1 GB available", 50, xy, true, 1 * kGigabyte, false},
        {"r 40, no mirror, 300 MB available", 40, none, false, 300 * kMegabyte, false},
        // Every thread that voxelizes a share of faces in no spatial order keeps leaves all round
        // the surface: well over a gigabyte more here, even on two threads.
        {"r 40, no mirror, 1.2 GB available", 40, none, false, 1.2 * kGigabyte, true},
        {"r 40, faces shuffled, no mirror, 1.2 GB available", 40, none, false, 1.2 * kGigabyte, false,
         Lasso(0.2f, 0.1f, 0.12f), true},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.shuffled && ProcessorsWithinReach() < 2)
            continue; // one thread keeps one copy of the leaves, whatever the order
        host().Reset();
        host().ClearMessages();
        camera()->SetOrthographic(3.0f * c.radius);
        const minihost::MeshData ball = minihost::MakeSphere(c.radius, 48, true);
        mudbox::Geometry* const sphere = Add("Ball", c.shuffled ? Shuffled(ball) : ball);
        const LevelSetEstimate estimate = EstimateDynaCut(sphere, kDensity10, c.curve, c.mirror, c.split);
        // Each cheaper estimate stands above the closer one, so that the first that fits may decide.
        const LevelSetEstimate unprofiled =
            EstimateDynaCut(sphere, kDensity10, c.curve, c.mirror, c.split, false);
        EXPECT_GE(unprofiled.peakBytes, estimate.peakBytes);
        EXPECT_GE(BoundDynaCut(sphere, kDensity10, c.split).peakBytes, unprofiled.peakBytes);

        EXPECT_EQ(AcceptEstimate("DynaCut", estimate, std::uint64_t(c.withinReach)), c.accepted)
            << "estimate " << estimate.peakBytes / kMegabyte << " MB";
        EXPECT_EQ(
            MessageTexts(),
            c.accepted
                ? QStringList{}
                : QStringList{
                      "Not enough memory to DynaCut at this density level; try a lower density level."});
    }
}

// Parts far thinner than the library's leaves still cost every leaf their bands touch, a
// mirrored cutter's images come with walls of their own, walls the cutter covers on both sides
// are filled, and threads copy the leaves a comb's walls share. Each row's peak, the most memory its
// action added, was measured (bench_memory --scenario, bench/scenarios) on 1 and 8 processors;
// the estimate must stand at or above it and within twice it, the peak taken between the two in
// proportion to the processors within reach.
TEST_F(LevelSetBudget, ThinPartsCombsAndMirroredZigzagsAreEstimatedAtOrAboveTheirPeaks)
{
    // A zigzag of 200 points across the view's centre, closed by the chord back across its teeth.
    QList<mudbox::Vector> zigzag;
    for (int i = 0; i < 200; ++i)
        zigzag.append({-0.5f + float(i) / 199.0f, i % 2 == 0 ? 0.3f : -0.3f, 0.0f});
    const double density8 = 0.12;
    struct Row {
        const char* label;
        std::function<LevelSetEstimate()> estimate;
        double peakOn1, peakOn8; // MB
    };
    const Row rows[] = {
        {"DynaSkin of 100,000 cubes 0.05 wide, 1 apart",
         [&] { return EstimateDynaSkin(Add("Cubes", Cubes(100, 100, 10, 0.05f)), kDensity10); }, 1801, 1859},
        {"DynaBool union of 20,000 such cubes with a sphere",
         [&] {
             mudbox::Geometry* const cubes = Add("Cubes", Cubes(50, 40, 10, 0.05f));
             return EstimateDynaBool(cubes, Add("Ball", minihost::MakeSphere(5.0f, 32, true)), kDensity10);
         },
         367, 413},
        {"DynaSkin of 50 rods 0.05 thick and 200 long",
         [&] { return EstimateDynaSkin(Add("Rods", Rods(50, 0.05f, 200)), kDensity10); }, 289, 389},
        {"DynaCut at density 8 of a sphere r 25 with a 200-point zigzag, Mirror XY",
         [&] {
             FrameView(200.0f / 3.0f, 100.0f);
             return EstimateDynaCut(Add("Ball", minihost::MakeSphere(25.0f, 48, true)), density8, zigzag,
                                    {0, 1, 2}, false);
         },
         421, 840},
        {"the same sphere and view with a 12-turn spiral, Mirror XY, Split Only",
         [&] {
             FrameView(200.0f / 3.0f, 100.0f);
             return EstimateDynaCut(Add("Ball", minihost::MakeSphere(25.0f, 48, true)), density8,
                                    Spiral(0.15f, 0.1f, 12, 0.04f, 0.5f), {0, 1, 2}, true);
         },
         390, 627},
        // Every thread voxelizing the comb's walls keeps its own copy of the leaves they share.
        {"DynaCut at density 10 of a sphere r 12 with a comb of 400 teeth narrower than a voxel",
         [&] {
             FrameView(36.0f, 50.0f);
             return EstimateDynaCut(Add("Ball", minihost::MakeSphere(12.0f, 32, true)), kDensity10,
                                    Comb(400, -0.75f, 0.75f, -0.5f, 0.5f), {}, false);
         },
         186, 470},
    };
    const double processors = std::min(ProcessorsWithinReach(), 8u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        host().Reset();
        const double peak =
            (row.peakOn1 + (row.peakOn8 - row.peakOn1) * (processors - 1.0) / 7.0) * kMegabyte;
        const double estimate = row.estimate().peakBytes;
        EXPECT_GE(estimate, peak) << "estimate " << estimate / kMegabyte << " MB";
        EXPECT_LE(estimate, 2.0 * peak) << "estimate " << estimate / kMegabyte << " MB";
    }
}

// Voxels of size 1 and a band 3 voxels wide: a speck at the origin reaches voxels -2 to 3 on each
// axis, so the leaves -1 and 0 of each: 8 leaves.
TEST(BandLeaves, CountsEachLeafABandTouchesOnceAndNeverFewer)
{
    const double speck[9] = {0.1, 0.1, 0.1, 0.2, 0.1, 0.1, 0.1, 0.2, 0.1};
    double farSpeck[9];
    for (int i = 0; i < 9; ++i)
        farSpeck[i] = speck[i] + (i % 3 == 0 ? 96.0 : 0.0);
    const double near[3] = {-10, -10, -10}, nearTop[3] = {110, 10, 10};
    // So many leaves that they are marked in coarser cells.
    const double huge[3] = {-1e5, -1e5, -1e5}, hugeTop[3] = {1e5, 1e5, 1e5};
    struct LeavesCase {
        const char* label;
        const double* lo;
        const double* hi;
        std::vector<const double*> faces;
        double leaves;
    };
    const LeavesCase cases[] = {
        {"a speck", near, nearTop, {speck}, 8.0},
        {"the same speck twice", near, nearTop, {speck, speck}, 8.0},
        {"two specks apart", near, nearTop, {speck, farSpeck}, 16.0},
        {"two specks apart in a box of coarse cells", huge, hugeTop, {speck, farSpeck}, 16.0},
    };
    for (const LeavesCase& c : cases) {
        SCOPED_TRACE(c.label);
        BandLeaves leaves(c.lo, c.hi, 1.0, 3.0);
        for (const double* face : c.faces)
            EXPECT_TRUE(leaves.Add(face, 3));
        EXPECT_EQ(leaves.Leaves(), c.leaves);
    }
}

TEST(ThinParts, TellsPartsThinnerThanALeafInTwoDirections)
{
    // Four vertices each: a speck, a plate thin in one direction only, a rod.
    const std::vector<mudbox::Vector> world = {
        {0, 0, 0}, {0.05f, 0, 0}, {0, 0.05f, 0},  {0, 0, 0.05f},   // speck
        {0, 0, 0}, {10, 0, 0},    {0, 10, 0},     {10, 10, 0.05f}, // plate
        {0, 0, 0}, {10, 0, 0},    {10, 0.05f, 0}, {0, 0, 0.05f},   // rod
    };
    ThinParts parts(std::uint32_t(world.size()));
    // Each part joined as two pairs first, then the pairs.
    for (const std::uint32_t first : {0u, 4u, 8u}) {
        parts.Join(first + 1, first);
        parts.Join(first + 3, first + 2);
        parts.Join(first + 2, first + 1);
    }
    parts.Decide(world, 0.5);
    for (std::uint32_t v = 0; v < world.size(); ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(parts.IsThin(v), v < 4 || v >= 8);
    }
}

TEST(MirroredOutline, UnitesTheRingWithItsImages)
{
    const std::vector<RingPoint> unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<RingPoint> straddling = {{-0.25, 0}, {0.75, 0}, {0.75, 1}, {-0.25, 1}};
    const std::vector<RingPoint> corner = {{-0.25, -0.25}, {0.75, -0.25}, {0.75, 0.75}, {-0.25, 0.75}};
    const std::vector<RingPoint> bowtie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    struct OutlineCase {
        const char* label;
        std::vector<RingPoint> ring;
        RingPoint centre;
        bool acrossSide, acrossUp;
        double area, perimeter;
    };
    const OutlineCase cases[] = {
        {"alone", unit, {0, 0}, false, false, 1.0, 4.0},
        {"an image clear of it", unit, {-0.5, 0}, true, false, 2.0, 8.0},
        {"an image on top of it", unit, {0.5, 0}, true, false, 1.0, 4.0},
        {"an image overlapping half", straddling, {0, 0}, true, false, 1.5, 5.0},
        {"across the up axis", straddling, {0, 1}, false, true, 2.0, 8.0},
        {"three images round a corner", corner, {0, 0}, true, true, 2.25, 6.0},
        {"a ring crossing itself, both loops", bowtie, {0, 0}, false, false, 0.5, 2.0 + 2.0 * std::sqrt(2.0)},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.label);
        const OutlineMeasure m = MeasureMirroredOutline(c.ring, c.centre, c.acrossSide, c.acrossUp);
        EXPECT_NEAR(m.area, c.area, 0.01 * c.area);
        EXPECT_NEAR(m.perimeter, c.perimeter, 0.01 * c.perimeter);
    }
}

// The conversion fills what the cutter covers on both sides of a wall: such walls give no surface.
TEST(MirroredOutline, BorderShareLeavesOutWallsCoveredOnBothSides)
{
    const std::vector<RingPoint> unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Round the unit square, then in along a slit and once round a square inside it the same
    // way: wound twice there, so the inner square's sides and the slit (2.5 of the 6.5) have the
    // covered area on both sides.
    const std::vector<RingPoint> loopInLoop = {{0, 0},       {1, 0},       {1, 1},       {0, 1},
                                               {0, 0.5},     {0.25, 0.5},  {0.25, 0.25}, {0.75, 0.25},
                                               {0.75, 0.75}, {0.25, 0.75}, {0.25, 0.5},  {0, 0.5}};
    std::vector<RingPoint> twice = unit;
    twice.insert(twice.end(), unit.begin(), unit.end());
    struct BorderCase {
        const char* label;
        std::vector<RingPoint> ring;
        double share;
    };
    const BorderCase cases[] = {
        {"a square", unit, 1.0},
        {"a square wound twice: each side gives its surface once", twice, 0.5},
        {"a ring crossing itself: each loop's sides border it", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 1.0},
        {"a loop wound inside a loop", loopInLoop, 4.0 / 6.5},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(BorderShare({c.ring}), c.share, 0.01);
    }
}

TEST(OutlineNeighbourhood, CountsTheRoomRoundTheEdgesOnceAndNeverLess)
{
    const double pi = 3.14159265358979323846;
    const std::vector<RingPoint> unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Within 0.1 of a square's edges: the square grown by 0.1, less its inside farther than that.
    const double unitRoom = 1.0 + 4 * 0.1 + pi * 0.01 - 0.8 * 0.8;
    // A triangle of area 5: grown by the reach, less the triangle its inradius shrinks to.
    const std::vector<RingPoint> slanted = {{0, 0}, {3, 1}, {2, 4}};
    const double perimeter = 2.0 * std::sqrt(10.0) + std::sqrt(20.0), inradius = 10.0 / perimeter;
    const double slantedRoom =
        5.0 + perimeter * 0.05 + pi * 0.0025 - 5.0 * std::pow(1.0 - 0.05 / inradius, 2.0);
    // Ten teeth 0.05 wide and 1 tall, 0.05 apart, on a base 0.95 x 0.5: within 0.1 of its edges
    // lies its outline grown by 0.1 but for the middle of the base (to a few scallops above the
    // gaps, under 0.1 % of it). Its edges run 25 long: as strips they would count 5.
    std::vector<RingPoint> comb = {{0.95, -0.5}, {0, -0.5}};
    for (int t = 0; t < 10; ++t)
        for (const RingPoint& p : {RingPoint{0.1 * t, 0}, RingPoint{0.1 * t, 1}, RingPoint{0.1 * t + 0.05, 1},
                                   RingPoint{0.1 * t + 0.05, 0}})
            comb.push_back(p);
    const double combRoom = 0.95 * 1.5 + 2 * 0.1 * (0.95 + 1.5) + pi * 0.01 - 0.75 * 0.3;
    struct NeighbourhoodCase {
        const char* label;
        std::vector<std::vector<RingPoint>> rings;
        double reach;
        double area;
        double rise; // how far its outline runs up and down: twice the height of each loop
    };
    const NeighbourhoodCase cases[] = {
        {"a square", {unit}, 0.1, unitRoom, 2 * (1.2 + 0.8)},
        {"the same square twice", {unit, unit}, 0.1, unitRoom, 2 * (1.2 + 0.8)},
        {"two squares apart", {unit, {{3, 0}, {4, 0}, {4, 1}, {3, 1}}}, 0.1, 2.0 * unitRoom, 4 * (1.2 + 0.8)},
        {"slanted edges", {slanted}, 0.05, slantedRoom, 2 * (4.1 + 4.0 * (1.0 - 0.05 / inradius))},
        {"a comb whose bands merge", {comb}, 0.1, combRoom, 2 * (1.7 + 0.3)},
    };
    for (const NeighbourhoodCase& c : cases) {
        SCOPED_TRACE(c.label);
        const double measured = NeighbourhoodArea(c.rings, c.reach);
        EXPECT_GE(measured, 0.998 * c.area);
        EXPECT_LE(measured, 1.1 * c.area);
        EXPECT_GE(NeighbourhoodArea(c.rings, c.reach, 8), 0.998 * c.area)
            << "fewer, taller strips only loosen the bound";
        EXPECT_NEAR(NeighbourhoodRise(c.rings, c.reach), c.rise, 0.03 * c.rise);
    }
    EXPECT_EQ(NeighbourhoodArea({{{0, 0}, {1, 0}, {HUGE_VAL, 1}}}, 0.1), HUGE_VAL);
    // Where the teeth stand farther apart than the reach spans, every wall shows: 20 of them 1
    // tall, and the base.
    EXPECT_NEAR(NeighbourhoodRise({comb}, 0.01), 2.0 * (20.0 + 0.52 + 0.48), 0.5);
}

// The host takes the result over right after the action: an action whose own peak fits, but not
// with the host's handling of a result that large beside it, is refused; with that room it runs.
TEST_F(LevelSetBudget, LeavesRoomForTheHostToTakeOverTheResult)
{
    mudbox::Geometry* const a = Add("A", minihost::MakeSphere(25.0f, 48, true));
    mudbox::Geometry* const b = Add("B", minihost::MakeSphere(25.0f, 48, true));
    b->Transform()->SetPosition({15.0f, 5.0f, 0.0f});
    camera()->SetOrthographic(75.0f);
    const double voxelSize = 0.2; // a result of about a million quads
    const struct {
        const char* action;
        LevelSetEstimate estimate;
    } cases[] = {
        {"DynaSkin", EstimateDynaSkin(a, voxelSize)},
        {"DynaBool", EstimateDynaBool(a, b, voxelSize)},
        {"DynaCut", EstimateDynaCut(a, voxelSize, Lasso(0.2f, 0.1f, 0.12f), {0, 1, 2}, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const double peak = c.estimate.peakBytes;
        // Far below what the host's report of a mesh needs, a few dozen bytes a quad.
        EXPECT_FALSE(
            AcceptEstimate(c.action, c.estimate, std::uint64_t(peak + 2.0 * c.estimate.resultQuads)));
        EXPECT_TRUE(
            AcceptEstimate(c.action, c.estimate, std::uint64_t(peak + 100.0 * c.estimate.resultQuads)));
        EXPECT_GT(c.estimate.resultQuads, 1e5);
    }
}

// A 2 x 2 x 2 box seen face on in a view 8 high: one view-curve unit is 4 world units, the box
// spans [-0.25, 0.25] on the screen and is 2 deep everywhere on it.
TEST_F(LevelSetBudget, ScreenProfileMeasuresThicknessAndSurfaceOnTheScreen)
{
    const mudbox::Geometry* const box = Add("Box", minihost::MakeBox({2, 2, 2}, true));
    const ScreenProfile profile(box, SceneViewCamera(), -0.5, 0.5, -0.5, 0.5, 100.0);

    EXPECT_NEAR(profile.ThicknessAlong(ScreenRing(Square(-0.1f, -0.1f, 0.1f, 0.1f))), 0.8 * 2.0, 0.02);
    EXPECT_NEAR(profile.ThicknessAlong(ScreenRing(Square(0.3f, -0.1f, 0.45f, 0.1f))), 0.0, 1e-9)
        << "beside the box a ray runs through nothing";
    // Six faces of area 4, each crossed along one axis.
    EXPECT_NEAR(profile.SurfaceWithin({ScreenRing(Square(-0.4f, -0.4f, 0.4f, 0.4f))}), 24.0, 0.5);
    EXPECT_NEAR(profile.SurfaceWithin({ScreenRing(Square(-0.4f, -0.4f, 0.0f, 0.4f))}), 12.0, 0.5)
        << "the faces seen edge on count where they stand on the screen";
}

// Round a 4 x 4 x 4 box seen face on in a view 8 high (the box spans [-0.5, 0.5] on the screen).
TEST_F(LevelSetBudget, CutterMeasureCountsImagesAndWallsOnlyWhereTheyAdd)
{
    const mudbox::Geometry* const box = Add("Box", minihost::MakeBox({4, 4, 4}, true));
    const double h = 0.5;
    const unsigned threads = 1;

    const CutterMeasure alone = MeasureCutter(box, h, Lasso(0.0f, 0.0f, 0.2f), false, false, threads, true);
    const CutterMeasure centredXY = MeasureCutter(box, h, Lasso(0.0f, 0.0f, 0.2f), true, true, threads, true);
    EXPECT_NEAR(centredXY.unitedBandVoxels, alone.unitedBandVoxels, 0.02 * alone.unitedBandVoxels)
        << "images that fall on the prism itself add nothing";
    const CutterMeasure apartX = MeasureCutter(box, h, Lasso(0.25f, 0.0f, 0.2f), true, false, threads, true);
    EXPECT_NEAR(apartX.unitedBandVoxels - 4096.0, 2.0 * (alone.unitedBandVoxels - 4096.0),
                0.03 * alone.unitedBandVoxels)
        << "an image clear of the prism adds a prism";

    // The walls of a square of side 1.6 world units inside the box run 4 deep: 4 x 1.6 x 4.
    const CutterMeasure inside =
        MeasureCutter(box, h, Square(-0.2f, -0.2f, 0.2f, 0.2f), false, false, threads, true);
    EXPECT_NEAR(inside.wallQuads * h * h, 4.0 * 1.6 * 4.0, 1.0);
    // The front and back faces within it are taken away: 2 x 1.6^2, to a cell of the grid the
    // object is gathered on round the square's sides.
    EXPECT_NEAR(inside.objectQuadsWithin * h * h, 2.0 * 1.6 * 1.6, 0.8);
    const CutterMeasure beside =
        MeasureCutter(box, h, Square(0.55f, -0.2f, 0.6f, 0.2f), false, false, threads, true);
    EXPECT_NEAR(beside.wallQuads, 0.0, 1e-9) << "walls beside the object cut nothing";

    EXPECT_EQ(inside.sharedWalls, 0.0) << "a lone square's walls share no leaves";
    EXPECT_EQ(inside.filledBandVoxels, inside.unitedBandVoxels);
    // Teeth a fiftieth of a voxel wide: the threads voxelizing the walls all meet in the same
    // leaves.
    const CutterMeasure comb =
        MeasureCutter(box, h, Comb(400, -0.45f, 0.45f, -0.2f, 0.2f), false, false, threads, true);
    EXPECT_GT(comb.sharedWalls, 0.9);
}

} // namespace
