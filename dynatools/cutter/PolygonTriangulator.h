#pragma once
// Triangulation of one closed ring of 2D points (a polygon without holes) by ear clipping.
// Kept free of Qt and of the host so that it can be tested, benchmarked and fuzzed on its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

/// One point of a ring: x, y.
using RingPoint = std::array<double, 2>;

/// Triangulates the polygon bounded by `ring`: its points in order, closed implicitly from the last
/// point back to the first, in either orientation.
///
/// Returns indices into `ring`, three per triangle; every triangle has the ring's orientation, the
/// sign of its shoelace area (counter-clockwise triangles for a counter-clockwise ring, and for a
/// ring whose area is zero). A run of equal consecutive points, and a last point equal to the
/// first, count as one point, represented by its first index. For a simple ring of n such points
/// the result is n - 2 triangles that tile the polygon exactly; points where the ring runs straight
/// on are kept as triangle corners.
///
/// Gives no triangle for fewer than three distinct points, for a ring with a coordinate that is not
/// finite, or for a ring of more than 2^32 - 1 points. Any other ring gives at most n - 2 triangles,
/// all of the ring's orientation, and always terminates:
/// - a ring that touches itself (a point met twice, a corner on an edge) is still tiled exactly, as
///   far as its corners allow;
/// - a ring that crosses itself is split at its crossings and each loop covered, also those that run
///   the other way (as a nonzero fill shows it), less a thin triangle beside each crossing, which no
///   corners bound (TriangulateRingWithCrossings covers those too);
/// - a ring that encloses no area (all its points on a line, spikes) gives no triangle.
/// A long hand-drawn curve takes time about linear in n, a little above it (on the benchmark
/// machine about 0.12 ms for 1,000 points, 3.5 to 6 ms for 5,000, 8 to 10 ms for 10,000 and 40 to
/// 50 ms for 100,000); a ring of random points, which crosses itself everywhere, takes time growing
/// with its crossings (10 ms for 1,000 points, 2 to 2.5 s for 10,000).
///
/// Changes nothing; throws only std::bad_alloc.
std::vector<std::uint32_t> TriangulatePolygonRing(const std::vector<RingPoint>& ring);

/// A ring's triangles, whose corners may include the points where its edges cross.
struct RingTriangulation {
    /// The crossing points added as corners; point k has the index ring.size() + k.
    std::vector<RingPoint> crossings;
    /// Three indices per triangle: below ring.size() into the ring, from there into `crossings`.
    std::vector<std::uint32_t> triangles;
};

/// The most crossing points TriangulateRingWithCrossings adds to a ring that crosses itself more
/// often than it has points.
constexpr std::size_t kMostTangleCrossings = std::size_t{1} << 16;

/// Triangulates the polygon bounded by `ring` as TriangulatePolygonRing does, but first adds each
/// point where two of its edges cross as a corner of both, so that the loops a crossing ring falls
/// into are tiled exactly: the triangles' areas add up to the loops' areas. A point is covered
/// once for each loop round it: at least as often as the ring winds round it, so all of the
/// nonzero fill; twice where a loop lies inside another turning the same way; and, where one lies
/// inside another turning the other way, also where the ring's winding is 0.
///
/// A ring that does not cross itself gives no crossing and exactly the triangles, in the same order,
/// of TriangulatePolygonRing. With k crossings added, n points give at most n + 2k - 2 triangles.
/// Crossings are added while there are no more of them than distinct points: a ring that crosses
/// itself more often (a tangle, not a drawn curve) gives no crossing and the triangles of
/// TriangulatePolygonRing, unless those are none while the ring winds round some area
/// (WindingArea above 0): split at its crossings, a small tangle can fall into parts that each
/// still cross or touch themselves until nothing is left to cut. Such a ring is triangulated again
/// with all of its crossings added, provided there are at most kMostTangleCrossings of them, and
/// may then get more crossings than points; otherwise it keeps no triangle. Edges that meet at a
/// corner, or overlap along a line, are touching, not crossing; crossings where three or more
/// edges meet at one point are only split, as are all crossings of a ring too large to place them
/// without overflow.
///
/// Time and memory as for TriangulatePolygonRing, and never more for a tangle that gives a
/// triangle: counting the crossings is the split's own first step. A few crossings cost little and
/// can save the repeated splitting (10,000 hand-drawn points crossing 7 times: 2.6 ms, against
/// 2.5 ms only split; 100,000 crossing 20 times: 21 ms, against 27 ms). A tangle that gives none
/// costs twice the split, its WindingArea, and the triangulation of at most n + 2 *
/// kMostTangleCrossings corners whose loops no longer cross.
///
/// Changes nothing; throws only std::bad_alloc.
RingTriangulation TriangulateRingWithCrossings(const std::vector<RingPoint>& ring);
