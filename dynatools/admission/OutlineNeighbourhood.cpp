#include "dynatools/admission/OutlineNeighbourhood.h"

#include "dynatools/cutter/ScreenRuns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

/// The points within reach of one edge: a disk round each end and the rectangle between them.
class Capsule {
  public:
    Capsule(const RingPoint& p, const RingPoint& q, double reach) : m_ends{p, q}, m_reach(reach)
    {
        const double dx = q[0] - p[0], dy = q[1] - p[1];
        const double length = std::hypot(dx, dy);
        m_hasBody = length > 0.0;
        if (!m_hasBody)
            return;
        const double nx = -dy / length * reach, ny = dx / length * reach;
        m_body[0] = {p[0] + nx, p[1] + ny};
        m_body[1] = {q[0] + nx, q[1] + ny};
        m_body[2] = {q[0] - nx, q[1] - ny};
        m_body[3] = {p[0] - nx, p[1] - ny};
    }

    /// The run of x its part between the heights y0 and y1 spans: being convex, that part
    /// projects to one run, from the runs of its disks and of its rectangle. Empty (first above
    /// second) when it does not reach the strip.
    std::pair<double, double> RunWithin(double y0, double y1) const
    {
        double from = HUGE_VAL, to = -HUGE_VAL;
        const auto take = [&](double x) {
            from = std::min(from, x);
            to = std::max(to, x);
        };
        for (const RingPoint& c : m_ends) {
            const double off = c[1] < y0 ? y0 - c[1] : (c[1] > y1 ? c[1] - y1 : 0.0);
            if (off <= m_reach) {
                const double half = std::sqrt(m_reach * m_reach - off * off);
                take(c[0] - half);
                take(c[0] + half);
            }
        }
        if (m_hasBody)
            for (int k = 0; k < 4; ++k) {
                const RingPoint& a = m_body[k];
                const RingPoint& b = m_body[(k + 1) % 4];
                if (a[1] >= y0 && a[1] <= y1)
                    take(a[0]);
                for (const double y : {y0, y1})
                    if ((a[1] - y) * (b[1] - y) < 0.0)
                        take(a[0] + (y - a[1]) / (b[1] - a[1]) * (b[0] - a[0]));
            }
        return {from, to};
    }

  private:
    RingPoint m_ends[2];
    RingPoint m_body[4] = {};
    double m_reach;
    bool m_hasBody = false;
};

template <typename EdgeFunction>
void ForEachEdge(const std::vector<std::vector<RingPoint>>& rings, EdgeFunction f)
{
    for (const std::vector<RingPoint>& ring : rings)
        for (std::size_t i = 0; i < ring.size(); ++i)
            f(ring[i], ring[i + 1 == ring.size() ? 0 : i + 1]);
}

/// The strips of NeighbourhoodArea, each given to `strip` with the runs of x that the capsules
/// cover, merged and in order; with `lines` each strip (up to reach / 2 high) is only its middle
/// line. False, with no strip given, when a point or reach is not a finite number.
template <typename StripFunction>
bool SweepStrips(const std::vector<std::vector<RingPoint>>& rings, double reach, std::size_t budget,
                 bool lines, StripFunction strip)
{
    if (!std::isfinite(reach))
        return false;
    double lo = HUGE_VAL, hi = -HUGE_VAL, crossed = 0.0;
    bool finite = true;
    ForEachEdge(rings, [&](const RingPoint& p, const RingPoint& q) {
        finite = finite && std::isfinite(p[0]) && std::isfinite(p[1]);
        lo = std::min(lo, p[1]);
        hi = std::max(hi, p[1]);
        crossed += std::fabs(q[1] - p[1]) + 2.0 * reach;
    });
    if (!finite || !std::isfinite(crossed))
        return false;
    if (lo > hi || !(reach > 0.0))
        return true;

    // Each edge reaches the strips its height and the reach span, so strips no lower than
    // crossed / budget keep the runs near budget; and no lower than span / budget keep the strips
    // themselves so.
    const double bottom = lo - reach;
    const double span = hi + reach - bottom;
    const double strips = double(std::max<std::size_t>(budget, 1));
    const double height = std::max({lines ? reach / 2.0 : reach / 4.0, crossed / strips, span / strips});
    const std::size_t rows = std::max<std::size_t>(1, std::size_t(std::ceil(span / height)));
    const auto rowRange = [&](const RingPoint& p, const RingPoint& q) {
        const double low = (std::min(p[1], q[1]) - reach - bottom) / height;
        const double high = (std::max(p[1], q[1]) + reach - bottom) / height;
        return std::pair<std::size_t, std::size_t>(
            std::size_t(std::max(0.0, std::floor(low))),
            std::min(rows - 1, std::size_t(std::max(0.0, std::floor(high)))));
    };

    // The runs sorted into their strips: counted first, then placed.
    std::vector<std::size_t> start(rows + 1, 0);
    ForEachEdge(rings, [&](const RingPoint& p, const RingPoint& q) {
        const auto [first, last] = rowRange(p, q);
        for (std::size_t row = first; row <= last; ++row)
            ++start[row + 1];
    });
    for (std::size_t row = 0; row < rows; ++row)
        start[row + 1] += start[row];
    std::vector<std::pair<double, double>> runs(start[rows]);
    std::vector<std::size_t> filled(start.begin(), start.end() - 1);
    ForEachEdge(rings, [&](const RingPoint& p, const RingPoint& q) {
        const Capsule capsule(p, q, reach);
        const auto [first, last] = rowRange(p, q);
        for (std::size_t row = first; row <= last; ++row) {
            const double y0 = bottom + double(row) * height;
            const std::pair<double, double> run =
                lines ? capsule.RunWithin(y0 + 0.5 * height, y0 + 0.5 * height)
                      : capsule.RunWithin(y0, y0 + height);
            if (run.first <= run.second)
                runs[filled[row]++] = run;
        }
    });

    std::vector<std::pair<double, double>> merged;
    for (std::size_t row = 0; row < rows; ++row) {
        const auto begin = runs.begin() + std::ptrdiff_t(start[row]);
        const auto end = runs.begin() + std::ptrdiff_t(filled[row]);
        UniteRuns(begin, end, merged);
        strip(merged, height);
    }
    return true;
}

} // namespace

double NeighbourhoodArea(const std::vector<std::vector<RingPoint>>& rings, double reach, std::size_t budget)
{
    double area = 0.0;
    const bool finite = SweepStrips(rings, reach, budget, false,
                                    [&](const std::vector<std::pair<double, double>>& runs, double height) {
                                        for (const auto& [from, to] : runs)
                                            area += (to - from) * height;
                                    });
    return finite ? area : HUGE_VAL;
}

double NeighbourhoodRise(const std::vector<std::vector<RingPoint>>& rings, double reach, std::size_t budget)
{
    double rise = 0.0;
    const bool finite = SweepStrips(rings, reach, budget, true,
                                    [&](const std::vector<std::pair<double, double>>& runs, double height) {
                                        rise += 2.0 * double(runs.size()) * height;
                                    });
    return finite ? rise : HUGE_VAL;
}
