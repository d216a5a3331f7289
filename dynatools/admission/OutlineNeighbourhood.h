#pragma once
// The room an outline's walls take on the screen: the points within a distance of its edges. A
// jagged or shaky outline runs long for the ground it covers, and the bands round its edges
// overlap; this area counts them once. Kept free of Qt and of the host so that it can be tested
// on its own.

#include "dynatools/cutter/PolygonTriangulator.h"

#include <cstddef>
#include <vector>

/// The area of the points within reach of any edge of the closed rings (each ring's last point
/// back to its first), never below it: the union of the capsules round the edges, taken on
/// strips at most reach / 4 high, each strip counted as the full runs its capsules span across
/// it. Strips are widened until the edges cross no more than about `budget` of them, which keeps
/// the time near budget plus the number of edges (and the result an upper bound, only looser).
/// HUGE_VAL when a point or reach is not a finite number, 0 when reach is not above 0. Throws
/// std::bad_alloc.
double NeighbourhoodArea(const std::vector<std::vector<RingPoint>>& rings, double reach,
                         std::size_t budget = std::size_t(1) << 16);

/// How far the outline of that neighbourhood runs up and down in all (the integral of the
/// number of times a horizontal line crosses it), taken on lines at most reach / 2 apart (farther
/// within the same budget): each line crossed exactly, the outline between them not seen, so a
/// measure rather than a bound.
/// Swap the points' coordinates for its run from side to side. As NeighbourhoodArea otherwise.
double NeighbourhoodRise(const std::vector<std::vector<RingPoint>>& rings, double reach,
                         std::size_t budget = std::size_t(1) << 16);
