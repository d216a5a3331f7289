#pragma once
// The area a closed ring winds round, each region counted as often as the ring winds round it:
// what a curve drawn on the screen encloses, also where it crosses itself. Kept free of Qt and of
// the host, like the triangulator whose ring points it takes.

#include "dynatools/cutter/PolygonTriangulator.h"

#include <vector>

/// The integral over the plane of |winding number| of `ring`: its points in order, closed from the
/// last point back to the first. A simple ring gives its area in either orientation; a ring that
/// crosses itself gives each of its loops, however they turn (a figure eight both loops, a loop
/// inside a loop turning the same way twice); a ring traced twice counts twice; a ring that
/// encloses nothing (fewer than three distinct points, all points on one line, spikes, a ring
/// traced there and back) gives 0 up to rounding. 0 for a ring with a coordinate that is not
/// finite; +infinity when the area lies beyond the range of double.
///
/// Exact up to rounding while its work stays within a budget of 2^14 + 16 n steps, a step being
/// one edge looked at in one vertical strip between neighbouring corners, or one crossing passed
/// inside a strip. A curve drawn by hand, which a vertical line meets a few times (4 to 9 times on
/// average on the benchmark's stars, lassos and spirals), stays within it and takes time about
/// linear in n, its corners' sort aside: on the benchmark machine 0.7 ms for 10,000 points and
/// 8 ms for 100,000, a third to a quarter of what triangulating the same ring takes. A tangle
/// needs about as many steps as pairs of its edges that overlap in x, plus its crossings; past the
/// budget the rest of the ring's extent in x is measured on 64 evenly spaced vertical lines, each
/// line's |winding| length taken for its share of the width (the midpoint rule), which can miss
/// or overcount area between the lines (within 0.3 % on rings of random points). The time is so
/// bounded by the budget plus 64 sorts of the edges that one vertical line meets, O(n log n) for
/// any ring: 1.7 ms for 1,000 random points and 17 ms for 10,000, against 10 ms and 1.5 s to
/// triangulate them.
///
/// Changes nothing; throws only std::bad_alloc.
double WindingArea(const std::vector<RingPoint>& ring);
