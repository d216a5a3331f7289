// The area a ring winds round, against rings whose areas are known exactly (each turned four ways
// and reversed) and against a plain oracle on random tangles.

#include "dynatools/cutter/WindingArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

using Ring = std::vector<RingPoint>;

Ring Reversed(const Ring& ring) { return Ring(ring.rbegin(), ring.rend()); }

Ring Rotated(const Ring& ring, int quarterTurns)
{
    Ring out = ring;
    for (int k = 0; k < quarterTurns; ++k)
        for (RingPoint& p : out)
            p = {-p[1], p[0]};
    return out;
}

Ring Moved(const Ring& ring, double dx, double dy)
{
    Ring out = ring;
    for (RingPoint& p : out)
        p = {p[0] + dx, p[1] + dy};
    return out;
}

Ring Joined(Ring a, const Ring& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

long double ShoelaceArea(const Ring& ring)
{
    long double twice = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const RingPoint& a = ring[i];
        const RingPoint& b = ring[(i + 1) % ring.size()];
        twice += static_cast<long double>(a[0]) * b[1] - static_cast<long double>(b[0]) * a[1];
    }
    return twice / 2;
}

/// The plain way: cut the plane into strips at every corner's x and every crossing's x, where
/// the |winding| length of a vertical line is linear, and take each strip's length at its middle.
double OracleArea(const Ring& ring)
{
    const std::size_t n = ring.size();
    std::vector<double> xs;
    for (std::size_t i = 0; i < n; ++i) {
        xs.push_back(ring[i][0]);
        const RingPoint& a = ring[i];
        const RingPoint& b = ring[(i + 1) % n];
        for (std::size_t j = i + 1; j < n; ++j) {
            const RingPoint& c = ring[j];
            const RingPoint& d = ring[(j + 1) % n];
            const double denominator = (b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0]);
            if (denominator == 0)
                continue;
            const double t = ((c[0] - a[0]) * (d[1] - c[1]) - (c[1] - a[1]) * (d[0] - c[0])) / denominator;
            const double u = ((c[0] - a[0]) * (b[1] - a[1]) - (c[1] - a[1]) * (b[0] - a[0])) / denominator;
            if (t > 0 && t < 1 && u > 0 && u < 1)
                xs.push_back(a[0] + t * (b[0] - a[0]));
        }
    }
    std::sort(xs.begin(), xs.end());
    double area = 0;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
        const double x = (xs[k] + xs[k + 1]) / 2;
        std::vector<std::pair<double, int>> cut;
        for (std::size_t i = 0; i < n; ++i) {
            const RingPoint& a = ring[i];
            const RingPoint& b = ring[(i + 1) % n];
            if ((a[0] < x) == (b[0] < x))
                continue;
            cut.emplace_back(a[1] + (x - a[0]) / (b[0] - a[0]) * (b[1] - a[1]), a[0] < b[0] ? 1 : -1);
        }
        std::sort(cut.begin(), cut.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < cut.size(); ++i) {
            winding += cut[i].second;
            area += std::abs(winding) * (cut[i + 1].first - cut[i].first) * (xs[k + 1] - xs[k]);
        }
    }
    return area;
}

Ring RandomRing(std::mt19937& random, std::size_t n)
{
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    Ring ring(n);
    for (RingPoint& p : ring)
        p = {coordinate(random), coordinate(random)};
    return ring;
}

} // namespace

TEST(WindingArea, RingsOfKnownArea)
{
    const Ring square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Ring eight = {{0, 0}, {2, 0}, {6, 4}, {10, 4}, {10, 0}, {6, 0}, {2, 4}, {0, 4}};
    const Ring band = {
        {-1000, 0.125}, {1000, 0.125}, {1000, 0.125 + 3.0 / 1024}, {-1000, 0.125 + 3.0 / 1024}};
    // r = 1/2 + cos(angle): the inner loop turns as the outer one does, so the ring winds twice
    // round it, and its area counted by winding is its signed area.
    Ring limacon;
    for (int i = 0; i < 720; ++i) {
        const double angle = 2 * M_PI * i / 720, r = 0.5 + std::cos(angle);
        limacon.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    struct Case {
        const char* name;
        Ring ring;
        double area;
    };
    const Case cases[] = {
        {"square", square, 16},
        {"square traced twice", Joined(square, square), 32},
        {"square traced there and back", Joined(square, Reversed(square)), 0},
        {"bow-tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2},
        {"lopsided bow-tie", {{0, 0}, {4, 4}, {4, 0}, {0, 1}}, 6.8},
        {"figure eight, loops of 12 and 20 turning apart", eight, 32},
        // Wound twice round the inner square, not at all round the corner it cuts off below.
        {"a loop inside a loop, turning the same way",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}, {6, 2}, {6, 6}, {2, 6}, {2, -2}},
         100 - 4 + 16 + 2},
        {"limacon with its inner loop", limacon, static_cast<double>(ShoelaceArea(limacon))},
        // Its corners are exact in doubles, so its area is too: nothing may drown it in the size
        // of its coordinates.
        {"band 3/1024 high and 2,000 long, far off the origin", Moved(band, 1e6, -3e5), 2000.0 * 3 / 1024},
        {"figure eight far off the origin", Moved(eight, -1e9, 1e9), 32},
        {"collinear points on every side",
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
         4},
        {"vertical edges only", {{0, 0}, {0, 3}, {0, 1}, {0, 5}}, 0},
        {"all on one slanted line", {{0, 0}, {2, 1}, {6, 3}, {4, 2}}, 0},
        {"spikes out and back", {{0, 0}, {5, 5}, {0, 0}, {-3, 7}, {0, 0}, {5, 5}}, 0},
        {"two points", {{0, 0}, {1, 1}}, 0},
        {"a coordinate not a number", {{0, 0}, {1, 0}, {std::nan(""), 1}, {0, 1}}, 0},
        {"an infinite coordinate", {{0, 0}, {HUGE_VAL, 0}, {1, 1}}, 0},
        {"area beyond the range of double",
         {{-1e200, -1e200}, {1e200, -1e200}, {1e200, 1e200}, {-1e200, 1e200}},
         HUGE_VAL},
        {"a square 1e-150 wide", {{0, 0}, {1e-150, 0}, {1e-150, 1e-150}, {0, 1e-150}}, 1e-300},
    };
    for (const Case& c : cases) {
        for (int turns = 0; turns < 4; ++turns) {
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", turned " + std::to_string(90 * turns) +
                             (reversed ? ", reversed" : ""));
                const Ring ring = reversed ? Reversed(Rotated(c.ring, turns)) : Rotated(c.ring, turns);
                if (std::isinf(c.area) || c.area == 0)
                    EXPECT_EQ(WindingArea(ring), c.area);
                else
                    EXPECT_NEAR(WindingArea(ring), c.area, 1e-12 * c.area);
            }
        }
    }
}

TEST(WindingArea, RandomTanglesMatchThePlainSweep)
{
    // Small rings of random points cross themselves everywhere: loops inside loops both ways,
    // crossings close to corners and to one another.
    std::mt19937 random(23);
    for (int round = 0; round < 300; ++round) {
        const Ring ring = RandomRing(random, static_cast<std::size_t>(4 + round % 30));
        SCOPED_TRACE(round);
        const double oracle = OracleArea(ring);
        EXPECT_NEAR(WindingArea(ring), oracle, 1e-12 * oracle + 1e-15);
    }
}

TEST(WindingArea, PastItsBudgetATangleIsMeasuredClosely)
{
    // A vertical line meets about 130 of its 400 edges: the sweep would take twice its budget of
    // steps, so only the first strips are swept exactly and the rest is sampled on vertical lines.
    std::mt19937 random(29);
    const Ring ring = RandomRing(random, 400);
    const double oracle = OracleArea(ring);
    EXPECT_NEAR(WindingArea(ring), oracle, 0.01 * oracle);
}
