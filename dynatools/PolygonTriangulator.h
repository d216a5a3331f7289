#pragma once
// Triangulation of one closed ring of 2D points (a polygon without holes) by ear clipping.
// Kept free of Qt and of the host so that it can be tested, benchmarked and fuzzed on its own.

#include <array>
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
///   corners bound;
/// - a ring that encloses no area (all its points on a line, spikes) gives no triangle.
/// A long hand-drawn curve takes time a little above linear in n.
///
/// Changes nothing; throws only std::bad_alloc.
std::vector<std::uint32_t> TriangulatePolygonRing(const std::vector<RingPoint>& ring);
