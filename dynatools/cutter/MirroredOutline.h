#pragma once
// The outline on the screen of a cutter united with its mirror images: how much area its caps
// cover and how long its walls run round, measured before any prism is built. Kept free of Qt and
// of the host so that it can be tested on its own.

#include "dynatools/cutter/PolygonTriangulator.h"

#include <utility>
#include <vector>

/// The screen outline of a ring and its mirror images, united.
struct OutlineMeasure {
    /// The area covered by the ring or any image, each filled where it winds round at all.
    double area = 0.0;
    /// The length of the united outline: the ring's own length times the share of it (and of
    /// its images) that no other image covers, that share taken from their horizontal and
    /// vertical runs.
    double perimeter = 0.0;
};

/// The runs of a line that any of the rings winds round (each ring filled where its winding is
/// not 0), merged and in order: of the row at height `across` when alongX, else of the column at
/// x = `across`. Throws std::bad_alloc.
std::vector<std::pair<double, double>> CoveredRuns(const std::vector<std::vector<RingPoint>>& rings,
                                                   bool alongX, double across);

/// The ring followed by its images across the vertical line x = centre[0] (acrossSide), the
/// horizontal line y = centre[1] (acrossUp), and across both (with both set), in the order DynaCut
/// unites them. Throws std::bad_alloc.
std::vector<std::vector<RingPoint>> WithMirrorImages(const std::vector<RingPoint>& ring,
                                                     const RingPoint& centre, bool acrossSide, bool acrossUp);

/// Measures the closed ring (last point back to the first) united with its images across the
/// vertical line x = centre[0] (acrossSide), the horizontal line y = centre[1] (acrossUp), and
/// across both (with both set), as DynaCut's mirror modes place them. The area is summed over
/// rows (`rows` of them across the outline's height), each exactly along x; a ring with
/// non-finite points measures 0. Time: about rows times the ring's points. Throws
/// std::bad_alloc.
OutlineMeasure MeasureMirroredOutline(const std::vector<RingPoint>& ring, const RingPoint& centre,
                                      bool acrossSide, bool acrossUp, int rows = 256);

/// The share of the closed rings' length that borders the area they cover together (each filled
/// where it winds round at all), sampled on `rows` rows and as many columns across their box: 1
/// for one ring that does not cross itself, less where the covered area lies on both sides of
/// some of their edges (a spiral closed across its turns, a loop over a loop, images over each
/// other). Rings with non-finite points or no extent give 1. Time: about rows times the rings'
/// points. Throws std::bad_alloc.
double BorderShare(const std::vector<std::vector<RingPoint>>& rings, int rows = 256);
