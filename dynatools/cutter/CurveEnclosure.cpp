#include "dynatools/cutter/CurveEnclosure.h"

#include "dynatools/cutter/CurveCutter.h"
#include "dynatools/cutter/WindingArea.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// The area below which a curve encloses nothing, in units of FLT_EPSILON * perimeter * extent (the
// larger side of the curve's own bounding box). A view curve's points are floats, and the
// projection that put them on the screen rounded each coordinate a few times, by up to
// FLT_EPSILON / 2 of its size each time: points on one line in the world come out up to about
// 2 FLT_EPSILON times the largest coordinate off their line, and the slivers between them wind
// round at most about the perimeter times that offset. Round the screen's centre the largest
// coordinate is no more than the curve's extent, so such a curve measures about 2 at most;
// measured, the no-area curves DynaCut refuses (points on one line, out and back, a loop traced
// there and back) give 0.01 or less, and points on random lines round the centre up to 1.9. Four
// keeps twice that, and accepts any band more than about a millionth of its length high (one
// 0.003 high and 2,000 long measures 6.3). A flat curve far off the centre for its size can
// measure more; it is then cut as the sliver it rounds to, which cuts next to nothing.
constexpr double kRoundingTolerance = 4.0 * FLT_EPSILON;

} // namespace

bool CurveEnclosesArea(const QList<mudbox::Vector>& points)
{
    const std::vector<RingPoint> ring = ScreenRing(points);
    if (ring.size() < 3)
        return false;

    double perimeter = 0.0, twiceSignedArea = 0.0;
    double minX = ring[0][0], maxX = minX, minY = ring[0][1], maxY = minY;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const RingPoint& a = ring[i];
        const RingPoint& b = ring[i + 1 == ring.size() ? 0 : i + 1];
        perimeter += std::hypot(b[0] - a[0], b[1] - a[1]);
        // Relative to the first point, so that an offset from the screen's centre cancels exactly.
        twiceSignedArea +=
            (a[0] - ring[0][0]) * (b[1] - ring[0][1]) - (b[0] - ring[0][0]) * (a[1] - ring[0][1]);
        minX = std::min(minX, a[0]);
        maxX = std::max(maxX, a[0]);
        minY = std::min(minY, a[1]);
        maxY = std::max(maxY, a[1]);
    }
    const double tolerance = kRoundingTolerance * perimeter * std::max(maxX - minX, maxY - minY);
    // The signed area is at most the area wound round, and cheap: a curve that encloses its area
    // turning one way is decided without the sweep.
    if (std::fabs(twiceSignedArea) / 2.0 > tolerance)
        return true;
    return WindingArea(ring) > tolerance;
}
