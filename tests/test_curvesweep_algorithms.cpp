// Curve Sweep's geometry without its window: the sampler's arc lengths, normals and end guard,
// the taper stop list, and the tube's topology over a range of settings.
#include "HostFixture.h"

#include "curvesweep/CurveSampling.h"
#include "curvesweep/Tapering.h"
#include "curvesweep/TubeBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

using mudbox::Vector;

namespace {

// Default normal for every control point when a test passes no normals.
const Vector Up(0.0f, 1.0f, 0.0f);

// Builds control samples with AppendControlSample, which accumulates arc length. A closed curve
// repeats its first point at the end, so the closing segment is counted: the 3-4-5 triangle below
// ends at 12. A non-empty normals list must be as long as points, because it is indexed by the
// same i.
BlockArray<CurveSample> Control(const std::vector<Vector>& points, bool closed,
                                const std::vector<Vector>& normals = {})
{
    BlockArray<CurveSample> control;
    for (std::size_t i = 0; i < points.size(); ++i)
        AppendControlSample(control, points[i], normals.empty() ? Up : normals[i]);
    // With no points nothing is repeated, so the "no points" case gives an empty control both open
    // and closed.
    if (closed && !points.empty())
        AppendControlSample(control, points[0], normals.empty() ? Up : normals[0]);
    return control;
}

// Plain three-component dot product. It tests orthogonality, and its square root gives a length
// without normalising anything.
float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// The fault a stage of the sweep refuses with, or none when it goes through.
std::optional<SweepFault> Refusal(const std::function<void()>& stage)
{
    // Only SweepRefused is caught and turned into its fault. Any other exception, such as
    // std::bad_alloc, still reaches the test. A stage that returns normally gives nullopt.
    try {
        stage();
    } catch (const SweepRefused& refused) {
        return refused.fault;
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sampling

TEST(CurveSampling, DensityFiftyOnAStraightLineOfTenStepsByTwo)
{
    // The spacing is 100 / density (see the random test), so 2 here: 10 units take 5 steps and
    // give 6 samples at 0, 2, ..., 10. Exact float equality holds because every value is a small
    // integer.
    const BlockArray<CurveSample> samples = SampleEvenly(Control({{0, 0, 0}, {10, 0, 0}}, false), false, 50);
    ASSERT_EQ(samples.Count(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(samples[i].arcLength, 2.0f * i);
        EXPECT_EQ(samples[i].position, Vector(2.0f * i, 0, 0));
        // No taper has been applied yet, so every radius is still zero.
        EXPECT_EQ(samples[i].radius, 0.0f);
    }
}

TEST(CurveSampling, ControlSamplesOfAClosedCurveEndOnTheFirstPoint)
{
    const BlockArray<CurveSample> control = Control({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, true);
    ASSERT_EQ(control.Count(), 4u);
    EXPECT_EQ(control[3].position, control[0].position);
    // Arc length is the running sum of segment lengths: 3 + 4 + the closing 5.
    EXPECT_EQ(control[3].arcLength, 12.0f); // 3 + 4 + the closing 5
}

TEST(CurveSampling, FirstNormalIsOrthogonalisedOnOpenCurvesOnly)
{
    const Vector leaning(0.6f, 0.8f, 0.0f);
    const std::vector<Vector> square{{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}};
    const std::vector<Vector> normals{leaning, Up, Up, Up};

    const BlockArray<CurveSample> open = SampleEvenly(Control(square, false, normals), false, 50);
    // The first open segment runs along +x, so the x part of (0.6, 0.8, 0) is removed. That leaves
    // (0, 0.8, 0), not rescaled to unit length.
    EXPECT_NEAR(Dot(open[0].normal, Vector(1, 0, 0)), 0.0f, 1e-7);
    EXPECT_NEAR(open[0].normal.y, 0.8f, 1e-7); // the across part, not rescaled

    // Closed, the square's 40-unit perimeter at spacing 2 gives 20 steps and 21 samples. The first
    // normal is kept exactly as given.
    const BlockArray<CurveSample> closed = SampleEvenly(Control(square, true, normals), true, 50);
    EXPECT_EQ(closed[0].normal, leaning);
    EXPECT_EQ(closed[closed.Count() - 1].position, square[0]);
    EXPECT_EQ(closed.Count(), 21u);
}

TEST(CurveSampling, BlendedNormalsAreNotRescaled)
{
    const Vector tilted(1.0f, 0.0f, 0.0f);
    const BlockArray<CurveSample> samples =
        SampleEvenly(Control({{0, 0, 0}, {0, 0, 10}}, false, {Up, tilted}), false, 50);
    ASSERT_EQ(samples.Count(), 6u);
    // Samples fall at arc 0, 2, 4, ...; sample 2 is at 4 of 10, so the blend is 0.6 Up + 0.4
    // tilted = (0.4, 0.6, 0). Its length is sqrt(0.52), about 0.72, which is below 0.99 and shows
    // it was not normalised.
    const Vector middle = samples[2].normal; // 4 of 10: 0.6 up + 0.4 tilted
    EXPECT_NEAR(middle.x, 0.4f, 1e-6);
    EXPECT_NEAR(middle.y, 0.6f, 1e-6);
    EXPECT_LT(std::sqrt(Dot(middle, middle)), 0.99f);
}

TEST(CurveSampling, CurvesWithoutAUsableLengthAreRefusedAndNeverHang)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::vector<Vector> points;
        std::vector<Vector> normals;
        SweepFault fault;
    } cases[] = {
        {"no points", {}, {}, SweepFault::TooShort},
        {"one point", {{1, 2, 3}}, {}, SweepFault::TooShort},
        {"all at one place", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {}, SweepFault::TooShort},
        // A hundredth of 1e-21 squares to 0 in floats: the smoothed taper would divide by it.
        {"too short to square", {{0, 0, 0}, {1e-21f, 0, 0}}, {}, SweepFault::TooShort},
        {"length overflows", {{0, 0, 0}, {1e20f, 0, 0}}, {}, SweepFault::TooLong},
        {"square of the length overflows",
         {{0, 0, 0}, {1e19f, 0, 0}, {2e19f, 0, 0}},
         {},
         SweepFault::TooLong},
        {"infinite point", {{0, 0, 0}, {inf, 0, 0}}, {}, SweepFault::NotFinite},
        {"point not a number", {{0, 0, 0}, {std::nanf(""), 0, 0}}, {}, SweepFault::NotFinite},
        {"normal not a number", {{0, 0, 0}, {1, 0, 0}}, {Up, {0, std::nanf(""), 0}}, SweepFault::NotFinite},
    };
    // Each case runs both open and closed, so the repeated closing point cannot hide a fault.
    for (const auto& c : cases)
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (closed ? ", closed" : ", open"));
            const BlockArray<CurveSample> control = Control(c.points, closed, c.normals);
            EXPECT_EQ(Refusal([&] { CheckControlSamples(control); }), c.fault);
            // The walk itself never hangs on them, whatever it returns.
            const float length = control.IsEmpty() ? 0.0f : control[control.Count() - 1].arcLength;
            if (length == 0.0f || !std::isfinite(length)) {
                EXPECT_TRUE(SampleEvenly(control, closed, 100).IsEmpty());
            }
        }
}

// The loop is 4 × 0.5 = 2 long. Closed curves take at least three steps, so the spacing shrinks to
// 2/3.
TEST(CurveSampling, ASmallClosedLoopGetsThreeStepsAndThreeRings)
{
    // A loop of 2 units at spacing 2 used to take one step, whose two samples are the same
    // point: no tube at all.
    const std::vector<Vector> square{{0, 1, 0}, {0.5f, 1, 0}, {0.5f, 1, 0.5f}, {0, 1, 0.5f}};
    const BlockArray<CurveSample> samples = SampleEvenly(Control(square, true), true, 50);
    ASSERT_EQ(samples.Count(), 4u);
    EXPECT_EQ(samples[3].position, square[0]);
    EXPECT_NEAR(samples[1].arcLength, 2.0f / 3, 1e-6);
    EXPECT_NEAR(samples[2].arcLength, 4.0f / 3, 1e-6);
    EXPECT_EQ(samples[3].arcLength, 2.0f);
    // Three distinct rings around the loop, so the closed check passes.
    EXPECT_NO_THROW(CheckSweepable(samples, true));
    // An open curve as short still takes a single step.
    EXPECT_EQ(SampleEvenly(Control(square, false), false, 50).Count(), 2u);
}

TEST(CurveSampling, SamplesNeedDistinctRingsForATube)
{
    // Control points are used directly as samples, with arc lengths from AppendControlSample.
    const auto samples = [](const std::vector<Vector>& points) { return Control(points, false); };
    const Vector a(0, 0, 0), b(1, 0, 0), c(1, 0, 1);
    const struct {
        const char* name;
        BlockArray<CurveSample> samples;
        bool closed;
        bool sweepable;
    } cases[] = {
        {"none", samples({}), false, false},
        {"one", samples({a}), false, false},
        {"open, two at one place", samples({a, a}), false, false},
        {"open, two rings", samples({a, a, b}), false, true},
        {"closed, out and back", samples({a, b, a}), true, false},
        {"closed, out and back twice", samples({a, b, a, b, a}), true, false},
        {"closed, three rings", samples({a, b, c, a}), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional means no refusal. A closed out-and-back has only two distinct rings,
        // so it is refused; the open {a, a, b} still has two and passes.
        const std::optional<SweepFault> expected;
        EXPECT_EQ(Refusal([&] { CheckSweepable(c.samples, c.closed); }),
                  c.sweepable ? expected : SweepFault::TooShort);
    }
}

// The first segment ends 1000 units past 2^24. There a float sum of steps of 1 stops growing, so
// the walk at density 100 must be refused rather than drift.
TEST(CurveSampling, ASegmentBeyondTwoToTheTwentyFourStepsIsRefused)
{
    // At density 100 (step 1) the float sum stalls at 2^24 in the first segment; its carry used
    // to start the next segment's samples 999 units behind its start, off the curve.
    const BlockArray<CurveSample> control =
        Control({{0, 0, 0}, {16778216.0f, 0, 0}, {16778216.0f, 10, 0}}, false);
    EXPECT_EQ(Refusal([&] { SampleEvenly(control, false, 100); }), SweepFault::TooManySteps);
    // At density 1 (step 100) the same curve walks well within the sum's reach, on the curve.
    const BlockArray<CurveSample> samples = SampleEvenly(control, false, 1);
    ASSERT_GT(samples.Count(), 2u);
    for (std::uint32_t i = 0; i < samples.Count(); ++i) {
        const Vector p = samples[i].position;
        // Each sample must lie on one of the two segments: along x from 0 to the corner, or up the
        // vertical at the corner's x.
        EXPECT_TRUE((p.y == 0 && p.x >= 0 && p.x <= 16778216.0f) || (p.x == 16778216.0f && p.y >= 0)) << i;
    }
}

// Points 0, 4, 4, 10, 10 make a 10-unit line. At spacing 2 that is six samples at even x, and no
// NaN normal from a zero-length blend.
TEST(CurveSampling, RepeatedControlPointsMakeNoRepeatedSamples)
{
    // A repeated point mid-curve is a zero-length segment (no blend divides by it); a repeated
    // last point would otherwise get an end sample on top of the sample already there.
    const BlockArray<CurveSample> samples =
        SampleEvenly(Control({{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {10, 0, 0}, {10, 0, 0}}, false), false, 50);
    ASSERT_EQ(samples.Count(), 6u);
    for (std::uint32_t i = 0; i < samples.Count(); ++i) {
        EXPECT_EQ(samples[i].position, Vector(2.0f * i, 0, 0)) << i;
        EXPECT_FALSE(std::isnan(samples[i].normal.y)) << i;
    }
}

TEST(CurveSampling, TheWalkEndsOnTheCurvesEndDespiteRunningSums)
{
    // Random polylines and densities: the last sample is the last control point exactly, the
    // arc lengths increase (no sample is made twice), and there is one sample per step plus
    // the first, with at least three steps around a loop.
    std::mt19937 random(7);
    // The fixed seed 7 makes all 2000 trials repeatable.
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::uniform_int_distribution<int> pointCount(2, 12), density(1, 100);
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<Vector> points(std::size_t(pointCount(random)));
        for (Vector& p : points)
            p = {coordinate(random), coordinate(random), coordinate(random)};
        // Every third trial is closed.
        const bool closed = trial % 3 == 0;
        const int d = density(random);
        const BlockArray<CurveSample> control = Control(points, closed);
        const BlockArray<CurveSample> samples = SampleEvenly(control, closed, d);
        const float L = control[control.Count() - 1].arcLength;
        const float spacing = 100.0f / float(d);
        // Steps are the length over the spacing, truncated, with at least 1 open or 3 closed.
        // min(spacing, L) keeps the quotient at least 1 when the spacing exceeds the curve. For
        // example, L = 2 and d = 50 give spacing 2 and one step, raised to 3 for a loop.
        const int segments = std::max(closed ? 3 : 1, int(L / std::min(spacing, L)));
        ASSERT_EQ(samples.Count(), std::uint32_t(segments + 1)) << "trial " << trial;
        // EvenSampleCount must predict the count without walking the curve.
        EXPECT_EQ(EvenSampleCount(control, closed, d), samples.Count()) << "trial " << trial;
        // Exact equality: the last sample is the end point itself, not the result of a running
        // sum.
        EXPECT_EQ(samples[samples.Count() - 1].position, control[control.Count() - 1].position)
            << "trial " << trial;
        for (std::uint32_t i = 1; i < samples.Count(); ++i) {
            EXPECT_GT(samples[i].arcLength, samples[i - 1].arcLength) << "trial " << trial;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Taper stops

TEST(Tapering, StopsAreSortedWithoutDuplicatesOrARowAtTheEnd)
{
    // Value-initialised rows (6 to 8) have a false first field, so, like row 5, they make no stop.
    std::array<TaperRow, 9> rows{};
    rows[0] = {true, 80, 3.0};  // row 1
    rows[1] = {true, 20, 2.0};  // row 2
    rows[2] = {true, 80, 9.0};  // row 3: position taken by row 1
    rows[3] = {true, 100, 7.0}; // row 4: the last stop's place
    rows[4] = {false, 50, 5.0}; // row 5: off
    rows[8] = {true, 10, 0.25}; // row 9
    // Start factor 1.5 and end factor 0.5 become the stops at 0 and 1. Row 4 at 100 gives way to
    // the end stop, row 3 loses 80 to the earlier row 1, and the rest are sorted by position.
    const BlockArray<TaperStop> stops = MakeTaperStops(1.5, rows, 0.5);
    const std::vector<std::pair<float, float>> expected{
        {0.0f, 1.5f}, {0.1f, 0.25f}, {0.2f, 2.0f}, {0.8f, 3.0f}, {1.0f, 0.5f}};
    ASSERT_EQ(stops.Count(), expected.size());
    for (std::uint32_t i = 0; i < stops.Count(); ++i) {
        EXPECT_EQ(stops[i].position, expected[i].first) << i;
        EXPECT_EQ(stops[i].factor, expected[i].second) << i;
    }
}

TEST(Tapering, ASampleOnAStopTakesThatStopsFactor)
{
    // Every sample sits on a stop (rows at 10 % ... 90 %), so both modes give the stops' factors.
    std::array<TaperRow, 9> rows{};
    // The factors cycle 1, 2, 3 over stops at 10 % to 90 %. Together with the start and end stops
    // that makes 11 stops at 0, 0.1, ..., 1.
    for (int i = 0; i < 9; ++i)
        rows[std::size_t(i)] = {true, 10 * (i + 1), 1.0 + (i % 3)};
    const BlockArray<TaperStop> stops = MakeTaperStops(2.0, rows, 4.0);
    for (const bool smooth : {false, true}) {
        std::vector<Vector> line;
        for (int i = 0; i <= 10; ++i)
            line.emplace_back(float(i), 0.0f, 0.0f);
        BlockArray<CurveSample> samples = Control(line, false);
        // Eleven samples over a 10-unit line sit at fractions i/10, each exactly on stop i, so
        // each radius is 10 × its stop's factor.
        TaperSamples(samples, stops, 10.0f, smooth);
        for (std::uint32_t i = 0; i <= 10; ++i)
            EXPECT_NEAR(samples[i].radius, 10.0f * stops[i].factor, 1e-4) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Tube topology

TEST(TubeBuilder, CountsIndicesAndEdgesOverTheSettings)
{
    // Four points 3 apart give S = 4 rings.
    std::vector<Vector> line;
    for (int i = 0; i < 4; ++i)
        line.emplace_back(3.0f * i, 0.0f, 0.0f);
    for (const bool closed : {false, true}) {
        // The same open samples serve both passes; only the closed flag in the build settings
        // differs.
        BlockArray<CurveSample> samples = Control(line, false);
        for (std::uint32_t i = 0; i < samples.Count(); ++i)
            samples[i].radius = 1.0f;
        const std::uint32_t S = samples.Count();
        for (int n = 3; n <= 12; ++n)
            for (int capDiv = 1; capDiv <= 4; ++capDiv) {
                SCOPED_TRACE(testing::Message()
                             << "n " << n << " capDiv " << capDiv << (closed ? " closed" : " open"));
                const TubeMesh tube = BuildTube(samples, {n, capDiv, 30, 0.5f, closed});
                // An open tube adds one cap at each end. Each cap has (capDiv − 1) × n ring
                // vertices and quads, one centre vertex e (none at 4 sides), and a fan of n/2
                // faces (1 at 4 sides). For example, n = 6, capDiv = 2 open: 24 + 2 × (6 + 1) = 38
                // vertices and 18 + 2 × (6 + 3) = 36 faces. Closed, both counts are S × n.
                const std::uint32_t e = n == 4 ? 0 : 1, fan = n == 4 ? 1 : std::uint32_t(n / 2);
                const std::uint32_t ringQuads = std::uint32_t((capDiv - 1) * n);
                EXPECT_EQ(tube.vertices.Count(), closed ? S * n : S * n + 2 * (ringQuads + e));
                // Face counts are checked only for even side counts.
                if (n % 2 == 0) {
                    EXPECT_EQ(tube.faces.Count(), closed ? S * n : (S - 1) * n + 2 * (ringQuads + fan));
                }
                // Counts each directed edge of every quad. In a closed, consistently wound surface
                // each one appears once, and its reverse appears once too.
                std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
                for (std::uint32_t f = 0; f < tube.faces.Count(); ++f)
                    for (int c = 0; c < 4; ++c) {
                        const std::uint32_t a = tube.faces[f].v[c], b = tube.faces[f].v[(c + 1) % 4];
                        ASSERT_LT(a, tube.vertices.Count());
                        ++directed[{a, b}];
                    }
                if (n % 2 != 0)
                    continue; // an odd fan overlaps itself; the form never gives one
                for (const auto& [edge, count] : directed) {
                    EXPECT_EQ(count, 1);
                    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u);
                }
            }
    }
}

TEST(TubeBuilder, TotalsPastThirtyTwoBitsAreRefusedBeforeBuilding)
{
    // Counted in 64 bits: 2^29 + 1 rings of 8 sides pass 2^32 vertices.
    const TubeTotals totals = CountTube((1u << 29) + 1, {8, 2, 0, 0.0f, false});
    // 8 × (2^29 + 1) side vertices equals 2^32 + 8. Each cap adds 8 × (2 − 1) ring vertices plus a
    // centre.
    EXPECT_EQ(totals.vertices, (std::uint64_t(1) << 32) + 8 + 2 * (8 + 1));
    // 2^29 segments of 8 quads make 2^32 faces. Each cap adds 8 ring quads and a fan of 4.
    EXPECT_EQ(totals.faces, (std::uint64_t(1) << 32) + 2 * (8 + 4));
    BlockArray<CurveSample> two = Control({{0, 0, 0}, {1, 0, 0}}, false);
    // With 2 rings of INT_MAX − 1 sides the totals pass 32 bits, and the build throws bad_alloc
    // instead of wrapping.
    EXPECT_THROW(BuildTube(two, {std::numeric_limits<int>::max() - 1, 2, 0, 0.0f, false}), std::bad_alloc);
    BlockArray<CurveSample> loop = Control({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, true);
    // A closed square has 5 control samples, so 5 × 2^30 vertices.
    EXPECT_THROW(BuildTube(loop, {1 << 30, 2, 0, 0.0f, true}), std::bad_alloc); // 5 rings of 2^30
}

TEST(TubeBuilder, ANonFiniteRadiusOrVertexIsRefused)
{
    const struct {
        const char* name;
        Vector normal;
        float radius;
        float offset;
    } cases[] = {
        {"normal times the radius overflows", {0, 3e38f, 0}, 10.0f, 0.0f},
        {"normal times the offset overflows", {0, 3e38f, 0}, 1.0f, 100.0f},
        {"radius not a number", Up, std::nanf(""), 0.0f},
        {"infinite radius", Up, std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const auto& c : cases)
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (closed ? ", closed" : ", open"));
            BlockArray<CurveSample> samples =
                Control({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, closed, {c.normal, c.normal, c.normal});
            for (std::uint32_t i = 0; i < samples.Count(); ++i)
                samples[i].radius = c.radius;
            // Each case must be refused as NotFinite, whether open or closed.
            EXPECT_EQ(Refusal([&] {
                          BuildTube(samples, {8, 2, 0, c.offset, closed});
                      }),
                      SweepFault::NotFinite);
        }
}

TEST(TubeBuilder, TooFewSamplesOrSidesGiveAnEmptyTube)
{
    BlockArray<CurveSample> one = Control({{1, 2, 3}}, false);
    // A single sample makes no tube.
    EXPECT_TRUE(BuildTube(one, {8, 2, 0, 0.0f, false}).vertices.IsEmpty());
    BlockArray<CurveSample> two = Control({{0, 0, 0}, {1, 0, 0}}, false);
    // Two sides make no faces.
    EXPECT_TRUE(BuildTube(two, {2, 2, 0, 0.0f, false}).faces.IsEmpty());
}
