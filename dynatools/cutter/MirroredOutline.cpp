#include "dynatools/cutter/MirroredOutline.h"

#include "dynatools/cutter/ScreenRuns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

/// Where one ring's edges cross a line, and which way: +1 where the ring crosses it going up
/// (or right), -1 going down (or left).
struct Crossing {
    double at;
    int direction;
};

/// The intervals of the line (a row at height `across` when alongX, else a column) that the
/// ring winds round, appended to `covered`.
void CoveredIntervals(const std::vector<RingPoint>& ring, bool alongX, double across,
                      std::vector<Crossing>& crossings, std::vector<std::pair<double, double>>& covered)
{
    const int a = alongX ? 0 : 1; // the coordinate along the line
    const int b = 1 - a;          // the one across it
    crossings.clear();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const RingPoint& p = ring[i];
        const RingPoint& q = ring[i + 1 == ring.size() ? 0 : i + 1];
        // Half-open in the across coordinate, so a vertex on the line counts once.
        if ((p[b] <= across) == (q[b] <= across))
            continue;
        const double t = (across - p[b]) / (q[b] - p[b]);
        crossings.push_back({p[a] + t * (q[a] - p[a]), q[b] > p[b] ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& l, const Crossing& r) { return l.at < r.at; });
    int winding = 0;
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        winding += crossings[k].direction;
        if (winding != 0)
            covered.emplace_back(crossings[k].at, crossings[k + 1].at);
    }
}

/// The rings' united area (when alongX) and the united outline's run across the lines: the
/// number of run ends on each line times the lines' spacing, which sums the outline's extent
/// across them (its vertical run for rows).
std::pair<double, double> SweepLines(const std::vector<std::vector<RingPoint>>& rings, bool alongX,
                                     double low, double high, int lines)
{
    const double spacing = (high - low) / lines;
    double area = 0.0, run = 0.0;
    for (int line = 0; line < lines; ++line) {
        for (const auto& [from, to] : CoveredRuns(rings, alongX, low + (line + 0.5) * spacing)) {
            area += (to - from) * spacing;
            run += 2.0 * spacing;
        }
    }
    return {area, run};
}

} // namespace

std::vector<std::pair<double, double>> CoveredRuns(const std::vector<std::vector<RingPoint>>& rings,
                                                   bool alongX, double across)
{
    std::vector<Crossing> crossings;
    std::vector<std::pair<double, double>> covered;
    for (const std::vector<RingPoint>& ring : rings)
        CoveredIntervals(ring, alongX, across, crossings, covered);
    std::vector<std::pair<double, double>> runs;
    UniteRuns(covered.begin(), covered.end(), runs);
    return runs;
}

std::vector<std::vector<RingPoint>> WithMirrorImages(const std::vector<RingPoint>& ring,
                                                     const RingPoint& centre, bool acrossSide, bool acrossUp)
{
    std::vector<std::vector<RingPoint>> rings = {ring};
    const auto image = [&](bool side, bool up) {
        std::vector<RingPoint> mirrored = ring;
        for (RingPoint& p : mirrored) {
            if (side)
                p[0] = 2.0 * centre[0] - p[0];
            if (up)
                p[1] = 2.0 * centre[1] - p[1];
        }
        rings.push_back(std::move(mirrored));
    };
    if (acrossSide)
        image(true, false);
    if (acrossUp)
        image(false, true);
    if (acrossSide && acrossUp)
        image(true, true);
    return rings;
}

OutlineMeasure MeasureMirroredOutline(const std::vector<RingPoint>& ring, const RingPoint& centre,
                                      bool acrossSide, bool acrossUp, int rows)
{
    OutlineMeasure measure;
    if (ring.size() < 3 || rows < 1)
        return measure;
    double length = 0.0;
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const RingPoint& p = ring[i];
        const RingPoint& q = ring[i + 1 == ring.size() ? 0 : i + 1];
        length += std::hypot(q[0] - p[0], q[1] - p[1]);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    if (!std::isfinite(length) || !std::isfinite(hi[0] - lo[0]) || !std::isfinite(hi[1] - lo[1]) ||
        !(hi[0] > lo[0]) || !(hi[1] > lo[1]))
        return measure;

    const std::vector<std::vector<RingPoint>> alone = {ring};
    const double aloneArea = SweepLines(alone, true, lo[1], hi[1], rows).first;
    const std::vector<std::vector<RingPoint>> rings = WithMirrorImages(ring, centre, acrossSide, acrossUp);
    const double copies = double(rings.size());
    // Images clear of the ring's box (mirrored across a line it does not reach) are clear of each
    // other too: nothing is shared.
    const bool sideClear = !acrossSide || centre[0] <= lo[0] || centre[0] >= hi[0];
    const bool upClear = !acrossUp || centre[1] <= lo[1] || centre[1] >= hi[1];
    if (sideClear && upClear) {
        measure.area = copies * aloneArea;
        measure.perimeter = copies * length;
        return measure;
    }

    for (const std::vector<RingPoint>& r : rings)
        for (const RingPoint& p : r)
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
    // The same sweeps over the ring alone say how much of its own outline they see, so that the
    // share kept by the union does not depend on how finely the lines sample it.
    const auto [unitedArea, unitedUpRun] = SweepLines(rings, true, lo[1], hi[1], rows);
    const double unitedAcrossRun = SweepLines(rings, false, lo[0], hi[0], rows).second;
    const double aloneRun = SweepLines(alone, true, lo[1], hi[1], rows).second +
                            SweepLines(alone, false, lo[0], hi[0], rows).second;
    measure.area = unitedArea;
    measure.perimeter =
        aloneRun > 0.0 ? length * (unitedUpRun + unitedAcrossRun) / aloneRun : copies * length;
    return measure;
}

double BorderShare(const std::vector<std::vector<RingPoint>>& rings, int rows)
{
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    std::size_t points = 0;
    for (const std::vector<RingPoint>& ring : rings) {
        points += ring.size();
        for (const RingPoint& p : ring)
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
    }
    if (points < 3 || rows < 1 || !std::isfinite(hi[0] - lo[0]) || !std::isfinite(hi[1] - lo[1]) ||
        !(hi[0] > lo[0]) || !(hi[1] > lo[1]))
        return 1.0;
    // Along lines in two directions a curve's length is in proportion to how often it crosses
    // them: the rings' own crossings against the ends of the runs they cover.
    std::vector<Crossing> crossings;
    std::vector<std::pair<double, double>> covered, runs;
    double crossed = 0.0, bordering = 0.0;
    for (const bool alongX : {true, false}) {
        const int b = alongX ? 1 : 0;
        const double spacing = (hi[b] - lo[b]) / rows;
        for (int line = 0; line < rows; ++line) {
            const double across = lo[b] + (line + 0.5) * spacing;
            covered.clear();
            for (const std::vector<RingPoint>& ring : rings) {
                CoveredIntervals(ring, alongX, across, crossings, covered);
                crossed += double(crossings.size());
            }
            UniteRuns(covered.begin(), covered.end(), runs);
            bordering += 2.0 * double(runs.size());
        }
    }
    return crossed > 0.0 ? std::min(1.0, bordering / crossed) : 1.0;
}
