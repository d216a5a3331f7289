// libFuzzer target for the polygon triangulator. The first byte chooses how the rest becomes a
// ring: small integers (many repeats, straight runs, spikes and crossings), 16-bit integers, raw
// doubles (NaN, infinities, huge and tiny values), or a star of integer points around the origin
// with a radius per byte (mostly simple, with many reflex corners and straight runs). Every ring
// must give whole triangles of three different indices in range, at most n - 2 of them; integer
// rings must also keep their orientation in every triangle, and a simple integer ring must be
// tiled exactly. Built by scripts/fuzz; its seed corpus is fuzz/corpus/fuzz_triangulator/.

#include "dynatools/PolygonTriangulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

#define FUZZ_CHECK(condition)                                                       \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__); \
            std::abort();                                                           \
        }                                                                           \
    } while (false)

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

    const std::vector<std::uint32_t> tris = TriangulatePolygonRing(ring);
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
    }
    return 0;
}
