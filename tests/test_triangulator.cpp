// The polygon triangulator against real map and CAD rings (each turned four ways and reversed) and
// a table of hand-made rings. A triangulation of a simple ring is checked as a whole: count,
// orientation of every triangle, every ring edge used once and every inner edge twice in opposite
// directions, and the areas adding up to the ring's.

#include "dynatools/cutter/PolygonTriangulator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace {

using Ring = std::vector<RingPoint>;

long double Twice(const RingPoint& a, const RingPoint& b, const RingPoint& c)
{
    return (static_cast<long double>(b[0]) - a[0]) * (static_cast<long double>(c[1]) - a[1]) -
           (static_cast<long double>(b[1]) - a[1]) * (static_cast<long double>(c[0]) - a[0]);
}

long double TwiceSignedArea(const Ring& ring)
{
    long double sum = 0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) sum += Twice(ring[0], ring[i], ring[i + 1]);
    return sum;
}

/// The ring's points without consecutive repeats and without a closing repeat of the first point.
std::vector<std::uint32_t> DistinctCorners(const Ring& ring)
{
    std::vector<std::uint32_t> kept;
    for (std::uint32_t i = 0; i < ring.size(); ++i)
        if (kept.empty() || ring[kept.back()] != ring[i]) kept.push_back(i);
    while (kept.size() > 1 && ring[kept.back()] == ring[kept.front()]) kept.pop_back();
    return kept;
}

Ring Rotated(const Ring& ring, int quarterTurns)
{
    Ring out = ring;
    for (int k = 0; k < quarterTurns; ++k)
        for (RingPoint& p : out) p = {-p[1], p[0]};
    return out;
}

Ring Reversed(const Ring& ring) { return Ring(ring.rbegin(), ring.rend()); }

/// What holds for any ring: whole triangles, indices in range, at most n - 2 triangles for n
/// distinct corners, and no triangle against the ring's orientation.
void ExpectSafe(const Ring& ring, const std::vector<std::uint32_t>& tris)
{
    ASSERT_EQ(tris.size() % 3, 0u);
    const std::size_t n = DistinctCorners(ring).size();
    EXPECT_LE(tris.size() / 3, n >= 2 ? n - 2 : 0);
    for (const std::uint32_t i : tris) ASSERT_LT(i, ring.size());
    const long double orientation = TwiceSignedArea(ring);
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        const long double twice = Twice(ring[tris[t]], ring[tris[t + 1]], ring[tris[t + 2]]);
        EXPECT_FALSE(orientation > 0 && twice < 0) << "triangle " << t / 3 << " turns against the ring";
        EXPECT_FALSE(orientation < 0 && twice > 0) << "triangle " << t / 3 << " turns against the ring";
    }
}

/// A simple ring: `expected` triangles that tile it exactly. `relative` is the area tolerance
/// (0 for integer coordinates, where every sum is exact).
void ExpectTiling(const Ring& ring, const std::vector<std::uint32_t>& tris, std::size_t expected,
                  long double relative)
{
    ExpectSafe(ring, tris);
    ASSERT_EQ(tris.size() / 3, expected);

    // Corners by place: a repeated point is one corner whichever of its indices a triangle uses.
    std::map<RingPoint, std::uint32_t> placeId;
    const auto corner = [&](std::uint32_t index) { return placeId.emplace(ring[index], index).first->second; };
    const std::vector<std::uint32_t> kept = DistinctCorners(ring);

    std::map<std::pair<std::uint32_t, std::uint32_t>, int> ringEdges;
    for (std::size_t k = 0; k < kept.size(); ++k)
        ++ringEdges[{corner(kept[k]), corner(kept[(k + 1) % kept.size()])}];

    const long double ringTwice = TwiceSignedArea(ring);
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> used;
    long double sum = 0;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        const long double twice = Twice(ring[tris[t]], ring[tris[t + 1]], ring[tris[t + 2]]);
        EXPECT_GT(twice * ringTwice, 0) << "triangle " << t / 3 << " is flat or turns against the ring";
        sum += twice;
        for (int s = 0; s < 3; ++s) ++used[{corner(tris[t + s]), corner(tris[t + (s + 1) % 3])}];
    }
    EXPECT_LE(std::fabs(sum - ringTwice), relative * std::fabs(ringTwice)) << "areas do not add up";

    for (const auto& [edge, count] : ringEdges) {
        EXPECT_EQ(count, 1) << "ring edge " << edge.first << "-" << edge.second << " repeats";
        EXPECT_EQ(used[edge], 1) << "ring edge " << edge.first << "-" << edge.second << " not used once";
    }
    for (const auto& [edge, count] : used) {
        if (ringEdges.count(edge)) continue;
        const auto reverse = std::make_pair(edge.second, edge.first);
        EXPECT_EQ(count, 1) << "inner edge " << edge.first << "-" << edge.second << " used " << count << " times";
        EXPECT_TRUE(!ringEdges.count(reverse) && used.count(reverse) && used.at(reverse) == 1)
            << "inner edge " << edge.first << "-" << edge.second << " has no single twin";
    }
}

struct FixtureRing {
    std::string name;
    std::string check;
    Ring ring;
    std::size_t expected = 0;
    bool integer = true;
};

std::vector<FixtureRing> LoadFixtureRings()
{
    std::vector<FixtureRing> rings;
    const QDir dir(QStringLiteral(TARVEX_FIXTURES_DIR "/polygons/rings"));
    for (const QString& file : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        if (file == "index.json") continue;
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QJsonObject record = QJsonDocument::fromJson(f.readAll()).object();
        FixtureRing r;
        r.name = record["name"].toString().toStdString();
        r.check = record["check"].toString().toStdString();
        r.expected = static_cast<std::size_t>(record["expected_triangles"].toInt());
        r.integer = record["coords"].toString() == "int";
        for (const QJsonValue& p : record["ring"].toArray())
            r.ring.push_back({p.toArray()[0].toDouble(), p.toArray()[1].toDouble()});
        rings.push_back(std::move(r));
    }
    return rings;
}

// A star with a noisy radius: star-shaped about the origin, so simple, with about every other
// corner reflex, like a long curve drawn by hand. Integer coordinates keep every check exact.
Ring NoisyStar(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-0.02, 0.02);
    Ring ring;
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        const double radius = 1e6 * (1.0 + 0.3 * std::sin(7.0 * angle) + noise(random));
        ring.push_back({std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle))});
    }
    return ring;
}

}  // namespace

TEST(PolygonTriangulator, FixtureRingsTurnedAndReversed)
{
    const std::vector<FixtureRing> rings = LoadFixtureRings();
    ASSERT_EQ(rings.size(), 61u) << "fixture folder: " << TARVEX_FIXTURES_DIR;

    for (const FixtureRing& fixture : rings) {
        for (int turns = 0; turns < 4; ++turns) {
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(fixture.name + " (" + fixture.check + "), turned " + std::to_string(90 * turns) +
                             (reversed ? ", reversed" : ""));
                const Ring ring = reversed ? Reversed(Rotated(fixture.ring, turns)) : Rotated(fixture.ring, turns);
                const std::vector<std::uint32_t> tris = TriangulatePolygonRing(ring);
                if (fixture.check == "strict") {
                    ExpectTiling(ring, tris, fixture.expected, fixture.integer ? 0.0L : 1e-14L);
                } else if (fixture.check == "degenerate") {
                    ExpectSafe(ring, tris);
                    for (std::size_t t = 0; t < tris.size(); t += 3)
                        EXPECT_EQ(Twice(ring[tris[t]], ring[tris[t + 1]], ring[tris[t + 2]]), 0);
                } else if (fixture.check == "touching") {
                    // Cut where the ring meets itself, the triangles still cover exactly its area.
                    ExpectSafe(ring, tris);
                    long double sum = 0;
                    for (std::size_t t = 0; t < tris.size(); t += 3)
                        sum += Twice(ring[tris[t]], ring[tris[t + 1]], ring[tris[t + 2]]);
                    const long double ringTwice = TwiceSignedArea(ring);
                    EXPECT_LE(std::fabs(sum - ringTwice), (fixture.integer ? 0.0L : 1e-14L) * std::fabs(ringTwice));
                } else {
                    ExpectSafe(ring, tris);
                }
            }
        }
    }
}

TEST(PolygonTriangulator, HandMadeRings)
{
    const auto regular = [](int n, double radius) {
        Ring ring;
        for (int i = 0; i < n; ++i)
            ring.push_back({radius * std::cos(2 * M_PI * i / n), radius * std::sin(2 * M_PI * i / n)});
        return ring;
    };
    // Teeth pointing up from a base: every tooth valley is a reflex corner.
    Ring comb = {{0, 0}, {90, 0}};
    for (int x = 90; x > 0; x -= 10) {
        comb.push_back({double(x), 50});
        comb.push_back({double(x - 5), 50});
        comb.push_back({double(x - 5), 10});
        comb.push_back({double(x - 10), 10});
    }
    // A band wound three times round the centre: the inner side is all reflex corners.
    Ring spiral;
    for (int i = 0; i <= 120; ++i) {
        const double angle = 6 * M_PI * i / 120, radius = 1000 * (2 + 10 * angle / (2 * M_PI)) + 4000;
        spiral.push_back({std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle))});
    }
    for (int i = 120; i >= 0; --i) {
        const double angle = 6 * M_PI * i / 120, radius = 1000 * (2 + 10 * angle / (2 * M_PI));
        spiral.push_back({std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle))});
    }
    Ring collinear;  // a square with three extra points on every side
    for (int i = 0; i < 4; ++i) collinear.push_back({double(i), 0});
    for (int i = 0; i < 4; ++i) collinear.push_back({4, double(i)});
    for (int i = 0; i < 4; ++i) collinear.push_back({double(4 - i), 4});
    for (int i = 0; i < 4; ++i) collinear.push_back({0, double(4 - i)});

    struct Case {
        const char* name;
        Ring ring;
        std::optional<std::size_t> tiles;  // triangles of an exact tiling, or none: safe only
    };
    const Case cases[] = {
        {"convex, counter-clockwise", regular(12, 5.0), 10},
        {"convex, clockwise", Reversed(regular(12, 5.0)), 10},
        {"concave comb", comb, comb.size() - 2},
        {"concave comb, clockwise", Reversed(comb), comb.size() - 2},
        {"square spiral", spiral, spiral.size() - 2},
        {"collinear runs kept as corners", collinear, 14},
        {"every point repeated", {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}}, 2},
        {"last point equal to the first", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 2},
        {"a single triangle", {{0, 0}, {1, 0}, {0, 1}}, 1},
        {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, std::nullopt},
        {"lopsided bow-tie", {{0, 0}, {4, 4}, {4, 0}, {0, 1}}, std::nullopt},
        {"all on one line", {{0, 0}, {1, 0}, {3, 0}, {2, 0}}, 0},
        {"a spike and back", {{0, 0}, {5, 5}, {0, 0}, {5, 5}}, 0},
        {"no point", {}, 0},
        {"one point", {{1, 1}}, 0},
        {"two points", {{0, 0}, {1, 1}}, 0},
        {"two points and the first again", {{0, 0}, {1, 1}, {0, 0}}, 0},
        {"a coordinate not a number", {{0, 0}, {1, 0}, {std::nan(""), 1}, {0, 1}}, 0},
        {"an infinite coordinate", {{0, 0}, {HUGE_VAL, 0}, {1, 1}}, 0},
        {"huge coordinates", {{-1e308, -1e308}, {1e308, -1e308}, {1e308, 1e308}, {-1e308, 1e308}}, std::nullopt},
        {"square far from the origin", {{1e15, 1e15}, {1e15 + 4, 1e15}, {1e15 + 4, 1e15 + 4}, {1e15, 1e15 + 4}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> tris = TriangulatePolygonRing(c.ring);
        if (!c.tiles) ExpectSafe(c.ring, tris);
        else if (*c.tiles == 0) EXPECT_TRUE(tris.empty());
        else ExpectTiling(c.ring, tris, *c.tiles, 0.0L);
    }

    // A repeated point keeps the index of its first appearance; the closing repeat is never used.
    for (const std::uint32_t i : TriangulatePolygonRing({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}})) EXPECT_LT(i, 4u);
}

TEST(PolygonTriangulator, RingCrossingItselfIsCutIntoItsLoops)
{
    // A figure eight whose right loop (clockwise, area 20) outweighs its left (counter-clockwise,
    // 12); the crossing point (4, 2) is no corner. Both loops are covered, every triangle turning as
    // the ring does, up to the two triangles at the crossing that no corners can bound: 16 + 8.
    const Ring eight = {{0, 0}, {2, 0}, {6, 4}, {10, 4}, {10, 0}, {6, 0}, {2, 4}, {0, 4}};
    for (const Ring& ring : {eight, Reversed(eight), Rotated(eight, 1)}) {
        const std::vector<std::uint32_t> tris = TriangulatePolygonRing(ring);
        ExpectSafe(ring, tris);
        long double covered = 0;
        for (std::size_t t = 0; t < tris.size(); t += 3)
            covered += std::fabs(Twice(ring[tris[t]], ring[tris[t + 1]], ring[tris[t + 2]]));
        EXPECT_EQ(covered, 2 * 24);
    }

    // A lasso drawn on past its start, crossing its first stroke: covered like the circle it draws.
    Ring lasso;
    for (int i = 0; i < 400; ++i) {
        const double angle = 2 * M_PI * 1.05 * i / 399, radius = 1000 + 80.0 * i / 400;
        lasso.push_back({std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle))});
    }
    const std::vector<std::uint32_t> tris = TriangulatePolygonRing(lasso);
    ExpectSafe(lasso, tris);
    long double covered = 0;
    for (std::size_t t = 0; t < tris.size(); t += 3)
        covered += Twice(lasso[tris[t]], lasso[tris[t + 1]], lasso[tris[t + 2]]) / 2;
    EXPECT_NEAR(static_cast<double>(covered), M_PI * 1040 * 1040, 0.02 * M_PI * 1040 * 1040);
}

TEST(PolygonTriangulator, TangledRingsStaySafe)
{
    // Random points in a small box: repeats, straight runs, spikes and hundreds of crossings, which
    // take every way out of a part that has no ear left.
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        std::uniform_int_distribution<int> coordinate(0, round % 2 ? 15 : 1000);
        Ring ring(static_cast<std::size_t>(3 + round * 10));
        for (RingPoint& p : ring) p = {double(coordinate(random)), double(coordinate(random))};
        SCOPED_TRACE(round);
        ExpectSafe(ring, TriangulatePolygonRing(ring));
    }
    // Rings found by fuzzing that leave a part with no ear: one drops straight runs, one is split
    // at a crossing and then cut at a point it touches, one turns, one has a convex corner cut off.
    const Ring stuck[] = {
        {{255, 0}, {-211, -1}, {-1, -1}, {25887, 0}, {0, 0}, {0, 0}, {-211, -1}, {-1, -1}, {25887, 0},
         {0, 0}, {0, 9984}, {505, -251}, {2, 0}, {-7, -1}, {11452, -250}, {-256, 511}, {10001, -192},
         {0, 767}, {-7, -2}, {0, -1}, {7, 0}, {-1, 11741}, {-255, 1325}, {0, 4353}, {551, 2814}},
        {{0, 5}, {5, 15}, {0, 4}, {2, 15}, {15, 15}, {0, 0}, {14, 5}, {7, 7}, {7, 7}, {0, 0}, {0, 3},
         {7, 7}, {7, 5}, {5, 5}, {15, 15}, {0, 4}, {2, 0}, {15, 0}, {0, 15}},
        {{0, 15}, {15, 6}, {13, 3}, {7, 0}, {7, 15}, {15, 0}, {9, 15}, {8, 1}, {15, 1}, {8, 15}, {1, 15},
         {0, 0}, {15, 8}, {15, 6}, {0, 15}, {8, 1}, {15, 5}, {0, 15}, {8, 15}, {7, 8}},
        {{0, 9}, {14, 0}, {10, 4}, {0, 0}, {6, 6}, {6, 12}, {6, 6}, {6, 4}, {4, 4}, {4, 6}, {6, 6}, {6, 0},
         {4, 4}, {15, 15}},
    };
    for (const Ring& ring : stuck) {
        for (int turns = 0; turns < 4; ++turns) {
            const Ring turned = Rotated(ring, turns);
            ExpectSafe(turned, TriangulatePolygonRing(turned));
            ExpectSafe(Reversed(turned), TriangulatePolygonRing(Reversed(turned)));
        }
    }
}

TEST(PolygonTriangulator, LongNoisyCurveTilesExactly)
{
    for (const std::size_t n : {3000u, 20000u}) {
        SCOPED_TRACE(n);
        const Ring ring = NoisyStar(n, 7);
        ExpectTiling(ring, TriangulatePolygonRing(ring), DistinctCorners(ring).size() - 2, 0.0L);
        ExpectTiling(Reversed(ring), TriangulatePolygonRing(Reversed(ring)), DistinctCorners(ring).size() - 2, 0.0L);
    }
}

namespace {

/// Point `index` of a triangulation with crossings: a ring point, or a crossing after them.
RingPoint PointOf(const Ring& ring, const RingTriangulation& result, std::uint32_t index)
{
    return index < ring.size() ? ring[index] : result.crossings.at(index - ring.size());
}

/// How many times the ring winds round p, a point on none of its edges: the nonzero fill holds p
/// when this is not 0.
int Winding(const Ring& ring, const RingPoint& p)
{
    int winding = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const RingPoint& a = ring[i];
        const RingPoint& b = ring[(i + 1) % ring.size()];
        if (a[1] <= p[1] && b[1] > p[1] && Twice(a, b, p) > 0) ++winding;
        if (b[1] <= p[1] && a[1] > p[1] && Twice(a, b, p) < 0) --winding;
    }
    return winding;
}

/// Compares, on a fine grid of points off every line of the ring, how many triangles cover each
/// point with how often the ring winds round it: where loops lie side by side or one in another
/// turning the same way, tiling every loop exactly covers each point |winding| times. Within
/// `radius` of `spared`, points may be covered less often.
void ExpectCoverageFollowsWinding(const Ring& ring, const RingTriangulation& result, const RingPoint& spared = {},
                                  double radius = 0.0)
{
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const RingPoint& p : ring) {
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    constexpr int kSteps = 97;
    int wrong = 0;
    for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j) {
            // Irrational-looking offsets keep the samples off lines through lattice points.
            const RingPoint p = {minX + (maxX - minX) * (i + 0.4142135) / kSteps,
                                 minY + (maxY - minY) * (j + 0.7320508) / kSteps};
            int covered = 0;
            const auto& t = result.triangles;
            for (std::size_t k = 0; k < t.size(); k += 3) {
                const RingPoint a = PointOf(ring, result, t[k]);
                const RingPoint b = PointOf(ring, result, t[k + 1]);
                const RingPoint c = PointOf(ring, result, t[k + 2]);
                const long double ab = Twice(a, b, p), bc = Twice(b, c, p), ca = Twice(c, a, p);
                if ((ab > 0 && bc > 0 && ca > 0) || (ab < 0 && bc < 0 && ca < 0)) ++covered;
            }
            const int winding = std::abs(Winding(ring, p));
            const bool nearSpared = std::hypot(p[0] - spared[0], p[1] - spared[1]) < radius;
            if ((nearSpared ? covered > winding : covered != winding) && ++wrong <= 3)
                ADD_FAILURE() << "(" << p[0] << ", " << p[1] << ") covered " << covered << " times, wound round "
                              << winding << " times";
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

TEST(PolygonTriangulator, CrossingPointsMakeEveryLoopWhole)
{
    // A lasso that comes in from inside the circle and runs on past its start, crossing its first
    // stroke once.
    Ring lasso;
    for (int i = 0; i < 400; ++i) {
        const double angle = 2 * M_PI * 1.05 * i / 399;
        const double radius = angle < 0.2 ? 940 + 300 * angle : 1000 - 5 * std::max(0.0, angle - 2 * M_PI);
        lasso.push_back({std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle))});
    }
    struct Case {
        const char* name;
        Ring ring;
        std::size_t crossings;
        long double area;  // of the loops, each counted once (0: not checked)
    };
    const Case cases[] = {
        {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 1, 2},
        {"lopsided bow-tie", {{0, 0}, {4, 4}, {4, 0}, {0, 1}}, 1, 6.8L},
        {"square drawn on past its start", {{1, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 1}, {3, -1}}, 1, 11.5L},
        {"square crossed twice on the way back", {{0, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 0}, {2, 0}}, 2, 9.5L},
        {"figure eight, loops of 12 and 20", {{0, 0}, {2, 0}, {6, 4}, {10, 4}, {10, 0}, {6, 0}, {2, 4}, {0, 4}}, 1, 32},
        {"a loop inside a loop, turning the same way",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}, {6, 2}, {6, 6}, {2, 6}, {2, -2}}, 2, 100 + 14},
        {"lasso drawn past its start", lasso, 1, 0},
    };
    for (const Case& c : cases) {
        for (int turns = 0; turns < 4; ++turns) {
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", turned " + std::to_string(90 * turns) + (reversed ? ", reversed" : ""));
                const Ring ring = reversed ? Reversed(Rotated(c.ring, turns)) : Rotated(c.ring, turns);
                const RingTriangulation result = TriangulateRingWithCrossings(ring);
                ASSERT_EQ(result.crossings.size(), c.crossings);
                ASSERT_EQ(result.triangles.size() % 3, 0u);
                for (const std::uint32_t i : result.triangles) ASSERT_LT(i, ring.size() + c.crossings);

                const long double orientation = TwiceSignedArea(ring);
                long double area = 0;
                for (std::size_t t = 0; t < result.triangles.size(); t += 3) {
                    const long double twice = Twice(PointOf(ring, result, result.triangles[t]),
                                                    PointOf(ring, result, result.triangles[t + 1]),
                                                    PointOf(ring, result, result.triangles[t + 2]));
                    EXPECT_FALSE(orientation >= 0 ? twice <= 0 : twice >= 0) << "triangle " << t / 3 << " turns against the ring";
                    area += std::fabs(twice) / 2;
                }
                if (c.area > 0) {
                    EXPECT_NEAR(static_cast<double>(area), static_cast<double>(c.area), 1e-12 * double(c.area));
                }
                ExpectCoverageFollowsWinding(ring, result);
            }
        }
    }
}

TEST(PolygonTriangulator, CrossingPointsChangeNothingElse)
{
    // A ring that does not cross itself gets the very same triangles; so does one that crosses
    // itself more often than it has points, which is only split.
    std::vector<std::pair<std::string, Ring>> rings;
    for (const FixtureRing& fixture : LoadFixtureRings())
        if (fixture.check != "crossing") rings.emplace_back(fixture.name, fixture.ring);
    rings.emplace_back("noisy star", NoisyStar(3000, 7));
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(0, 1000);
    Ring tangle(300);
    for (RingPoint& p : tangle) p = {double(coordinate(random)), double(coordinate(random))};
    rings.emplace_back("tangle", tangle);
    for (const auto& [name, ring] : rings) {
        SCOPED_TRACE(name);
        const RingTriangulation result = TriangulateRingWithCrossings(ring);
        EXPECT_TRUE(result.crossings.empty());
        EXPECT_EQ(result.triangles, TriangulatePolygonRing(ring));
    }
}

TEST(PolygonTriangulator, CrossingsWhereThreeEdgesMeetAreOnlySplit)
{
    // Three edges cross at (12.4, 7.2). Joined pair by pair in the order their crossing points
    // happened to sort in, the strands made loops that still crossed there, and a band of the
    // ring's inside from there to (2, 12) went uncovered. Split there, the ring loses only thin
    // triangles beside that point; its six other crossings are corners.
    const Ring ring = {{1, 3}, {2, 9}, {2, 12}, {15, 6}, {10, 3}, {13, 6}, {9, 14}, {0, 13}, {15, 15}, {10, 0}, {14, 5}};
    const RingTriangulation result = TriangulateRingWithCrossings(ring);
    EXPECT_EQ(result.crossings.size(), 6u);
    ExpectCoverageFollowsWinding(ring, result, {12.4, 7.2}, 3.0);
}

TEST(PolygonTriangulator, ATangleWhoseSplitLeavesNothingGetsAllItsCrossings)
{
    // Ten points and eleven crossings, past the budget. Only split, this ring falls into parts
    // that each still touch themselves, and no part has an ear; turned or reversed, the split
    // meets other roundings and mostly does leave triangles, which the ring then keeps.
    const Ring tangle = {{0.2107, -0.0009}, {0.3929, 0.3946}, {0.0277, -0.2513}, {-0.3935, -0.2441},
                         {-0.2794, 0.4},     {0.2067, 0.0025}, {0.3935, -0.4},    {0.0233, 0.2416},
                         {-0.3902, 0.2454},  {-0.2812, -0.4}};
    int leftNothing = 0;
    for (int turns = 0; turns < 4; ++turns) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE("turned " + std::to_string(90 * turns) + (reversed ? ", reversed" : ""));
            const Ring ring = reversed ? Reversed(Rotated(tangle, turns)) : Rotated(tangle, turns);
            const std::vector<std::uint32_t> split = TriangulatePolygonRing(ring);
            const RingTriangulation result = TriangulateRingWithCrossings(ring);
            if (!split.empty()) {
                EXPECT_TRUE(result.crossings.empty());
                EXPECT_EQ(result.triangles, split);
                continue;
            }
            ++leftNothing;
            EXPECT_EQ(result.crossings.size(), 11u);
            ExpectCoverageFollowsWinding(ring, result);
        }
    }
    EXPECT_GE(leftNothing, 1);
}
