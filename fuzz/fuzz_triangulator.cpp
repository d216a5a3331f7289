// libFuzzer target for the polygon triangulator. The first byte chooses how the rest becomes a
// ring: small integers (many repeats, straight runs, spikes and crossings), 16-bit integers, raw
// doubles (NaN, infinities, huge and tiny values), or a star of integer points around the origin
// with a radius per byte (mostly simple, with many reflex corners and straight runs).
//
// Both entry points must give whole triangles of three different indices in range and terminate.
// Without crossing points: at most n - 2 triangles; integer rings keep their orientation in every
// triangle, and a simple integer ring is tiled exactly. With crossing points: no more crossings
// than points, each inside the ring's box, unless the ring without them gives no triangle (then up
// to kMostTangleCrossings); a ring that does not cross itself gets none and the same triangles. A
// small-integer ring that meets itself only where two edges cross properly, all of its crossings
// added, must be covered at each point at least as often as it winds round it (all of its nonzero
// fill, nothing lost beside a crossing), with the same parity, and never more often than a ray from
// the point meets the ring (nothing outside its loops). Loops nested inside one another are covered
// each, so the covered area can exceed the nonzero fill's. Built by scripts/fuzz; its seed corpus
// is fuzz/corpus/fuzz_triangulator/.

#include "dynatools/cutter/PolygonTriangulator.h"

#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Point = std::array<std::int64_t, 2>;

std::int64_t Twice(const Point& a, const Point& b, const Point& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

int Sign(std::int64_t v) { return (v > 0) - (v < 0); }

bool OnSegment(const Point& p, const Point& a, const Point& b)
{
    return Twice(a, b, p) == 0 && std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) &&
           std::min(a[1], b[1]) <= p[1] && p[1] <= std::max(a[1], b[1]);
}

bool SegmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const int s1 = Sign(Twice(a, b, c)), s2 = Sign(Twice(a, b, d));
    const int s3 = Sign(Twice(c, d, a)), s4 = Sign(Twice(c, d, b));
    if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    return OnSegment(c, a, b) || OnSegment(d, a, b) || OnSegment(a, c, d) || OnSegment(b, c, d);
}

/// Whether segments a-b and c-d cross at one point inside both.
bool CrossProperly(const Point& a, const Point& b, const Point& c, const Point& d)
{
    return Sign(Twice(a, b, c)) * Sign(Twice(a, b, d)) < 0 && Sign(Twice(c, d, a)) * Sign(Twice(c, d, b)) < 0;
}

/// Whether the ring (distinct consecutive points) meets itself only where two edges cross
/// properly: no point repeats, and no point lies on an edge other than its own two.
bool MeetsOnlyByCrossing(const std::vector<Point>& ring)
{
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i && ring[j] == ring[i]) return false;
            const Point& a = ring[j];
            const Point& b = ring[(j + 1) % n];
            if (i != j && i != (j + 1) % n && OnSegment(ring[i], a, b)) return false;
        }
    return true;
}

std::size_t ProperCrossings(const std::vector<Point>& ring)
{
    const std::size_t n = ring.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            count += CrossProperly(ring[i], ring[(i + 1) % n], ring[j], ring[(j + 1) % n]) ? 1 : 0;
    return count;
}

/// Twice the signed area of (a, b, p) in doubles, for points that need not be integers.
double TwiceAt(const RingPoint& a, const RingPoint& b, const RingPoint& p)
{
    return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
}

/// On a grid of points off every line through two points of the small integer grid: how often the
/// triangles cover each point against how the ring winds round it and how often a ray from it
/// meets the ring.
void CheckCoverage(const std::vector<RingPoint>& ring, const RingTriangulation& result, bool exact)
{
    const auto point = [&](std::uint32_t i) { return i < ring.size() ? ring[i] : result.crossings[i - ring.size()]; };
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 32; ++j) {
            const RingPoint p = {(i + 0.4142135) * 0.5, (j + 0.7320508) * 0.5};
            int winding = 0;
            int ray = 0;
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const RingPoint& a = ring[k];
                const RingPoint& b = ring[(k + 1) % ring.size()];
                if ((a[1] <= p[1]) == (b[1] <= p[1])) continue;
                const double side = TwiceAt(a, b, p);
                if (a[1] <= p[1] ? side > 0 : side < 0) ++ray;  // meets the ray towards +x
                if (a[1] <= p[1] && side > 0) ++winding;
                if (b[1] <= p[1] && side < 0) --winding;
            }
            int covered = 0;
            for (std::size_t t = 0; t < result.triangles.size(); t += 3) {
                const RingPoint a = point(result.triangles[t]);
                const RingPoint b = point(result.triangles[t + 1]);
                const RingPoint c = point(result.triangles[t + 2]);
                const double ab = TwiceAt(a, b, p), bc = TwiceAt(b, c, p), ca = TwiceAt(c, a, p);
                if ((ab > 0 && bc > 0 && ca > 0) || (ab < 0 && bc < 0 && ca < 0)) ++covered;
            }
            if (exact) {
                FUZZ_CHECK(covered <= ray);
                FUZZ_CHECK(covered >= std::abs(winding));
                FUZZ_CHECK((covered - winding) % 2 == 0);
            }
        }
    }
}

/// Whether the ring (distinct consecutive points, at least 3) bounds a simple polygon: no two
/// edges meet except neighbours at their shared end, and it encloses area.
bool IsSimple(const std::vector<Point>& ring)
{
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % n];
        for (std::size_t j = i + 1; j < n; ++j) {
            const Point& c = ring[j];
            const Point& d = ring[(j + 1) % n];
            const bool after = j == i + 1;
            const bool before = (j + 1) % n == i;
            if (after || before) {
                // Neighbours share one end; they must not fold back over each other.
                const Point& shared = after ? b : a;
                const Point& far1 = after ? a : b;
                const Point& far2 = after ? d : c;
                if (Twice(far1, shared, far2) == 0 &&
                    (OnSegment(far2, far1, shared) || OnSegment(far1, shared, far2)))
                    return false;
                continue;
            }
            if (SegmentsMeet(a, b, c, d)) return false;
        }
    }
    std::int64_t area = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) area += Twice(ring[0], ring[i], ring[i + 1]);
    return area != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int mode = data[0] % 4;
    ++data;
    --size;

    std::vector<RingPoint> ring;
    std::vector<Point> integers;
    if (mode == 0) {
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            const Point p = {data[i] % 16, data[i + 1] % 16};
            integers.push_back(p);
            ring.push_back({double(p[0]), double(p[1])});
        }
    } else if (mode == 1) {
        for (std::size_t i = 0; i + 3 < size; i += 4) {
            std::int16_t x, y;
            std::memcpy(&x, data + i, 2);
            std::memcpy(&y, data + i + 2, 2);
            integers.push_back({x, y});
            ring.push_back({double(x), double(y)});
        }
    } else if (mode == 3 && size >= 1) {
        const double scale = 1 + data[0] % 64;
        const std::size_t n = std::min<std::size_t>(size - 1, 200);
        for (std::size_t i = 0; i < n; ++i) {
            const double angle = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
            const double radius = scale * (1 + data[1 + i] % 16);
            const Point p = {std::llround(radius * std::cos(angle)), std::llround(radius * std::sin(angle))};
            integers.push_back(p);
            ring.push_back({double(p[0]), double(p[1])});
        }
    } else {
        for (std::size_t i = 0; i + 15 < size; i += 16) {
            RingPoint p;
            std::memcpy(p.data(), data + i, 16);
            ring.push_back(p);
        }
    }

    const RingTriangulation crossing = TriangulateRingWithCrossings(ring);
    const std::size_t points = ring.size() + crossing.crossings.size();
    FUZZ_CHECK(crossing.triangles.size() % 3 == 0);
    FUZZ_CHECK(crossing.crossings.size() <= std::max(ring.size(), kMostTangleCrossings));
    FUZZ_CHECK(crossing.triangles.size() / 3 + 2 <= std::max<std::size_t>(ring.size() + 2 * crossing.crossings.size(), 2));
    for (std::size_t t = 0; t < crossing.triangles.size(); t += 3) {
        const std::uint32_t* v = &crossing.triangles[t];
        FUZZ_CHECK(v[0] < points && v[1] < points && v[2] < points);
        FUZZ_CHECK(v[0] != v[1] && v[1] != v[2] && v[0] != v[2]);
    }
    if (!crossing.crossings.empty()) {
        double minX = ring[0][0], maxX = minX, minY = ring[0][1], maxY = minY;
        for (const RingPoint& p : ring) {
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
        for (const RingPoint& x : crossing.crossings)
            FUZZ_CHECK(minX <= x[0] && x[0] <= maxX && minY <= x[1] && x[1] <= maxY);
    }

    const std::vector<std::uint32_t> tris = TriangulatePolygonRing(ring);
    if (crossing.crossings.empty()) FUZZ_CHECK(crossing.triangles == tris);
    if (crossing.crossings.size() > ring.size()) FUZZ_CHECK(tris.empty());
    FUZZ_CHECK(tris.size() % 3 == 0);
    FUZZ_CHECK(tris.size() / 3 <= (ring.size() >= 2 ? ring.size() - 2 : 0));
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        FUZZ_CHECK(tris[t] < ring.size() && tris[t + 1] < ring.size() && tris[t + 2] < ring.size());
        FUZZ_CHECK(tris[t] != tris[t + 1] && tris[t + 1] != tris[t + 2] && tris[t] != tris[t + 2]);
    }
    if (integers.empty()) return 0;

    // Integer rings: exact arithmetic. Consecutive repeats and a closing repeat count once.
    std::vector<Point> distinct;
    for (const Point& p : integers)
        if (distinct.empty() || distinct.back() != p) distinct.push_back(p);
    while (distinct.size() > 1 && distinct.back() == distinct.front()) distinct.pop_back();
    FUZZ_CHECK(tris.size() / 3 <= (distinct.size() >= 2 ? distinct.size() - 2 : 0));

    std::int64_t ringTwice = 0;
    for (std::size_t i = 1; i + 1 < distinct.size(); ++i) ringTwice += Twice(distinct[0], distinct[i], distinct[i + 1]);
    const int orientation = ringTwice < 0 ? -1 : 1;
    std::int64_t sum = 0;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        const std::int64_t twice = Twice(integers[tris[t]], integers[tris[t + 1]], integers[tris[t + 2]]);
        FUZZ_CHECK(Sign(twice) == orientation);
        sum += twice;
    }
    if (distinct.size() >= 3 && distinct.size() <= 200 && IsSimple(distinct)) {
        FUZZ_CHECK(tris.size() / 3 == distinct.size() - 2);
        FUZZ_CHECK(sum == ringTwice);
        FUZZ_CHECK(crossing.crossings.empty());
    }
    if (mode == 0 && distinct.size() <= 200 && !crossing.crossings.empty()) {
        const bool exact = distinct.size() >= 3 && MeetsOnlyByCrossing(distinct) &&
                           crossing.crossings.size() == ProperCrossings(distinct);
        CheckCoverage(ring, crossing, exact);
    }
    return 0;
}
