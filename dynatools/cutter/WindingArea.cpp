#include "dynatools/cutter/WindingArea.h"

// A sweep over the vertical strips between neighbouring distinct x's of the ring's corners. Every
// edge that spans a strip is one straight piece across it, and the ring winds round a point by
// the sum of the directions (+1 running right, -1 left) of the edges below it. Where no two edges
// cross inside a strip, the region between two neighbouring edges is a trapezoid, counted
// |winding| times. Where some cross, the strip is passed from left to right as a kinetic sort: the
// edges in their order at the left side, neighbours swapped where they cross, and between swaps
// the |winding| length of a vertical line changes linearly with x, so its integral is exact.
// Edges go on from strip to strip in the order they had at the last one's right side, so a strip
// costs a pass over its edges, a step per crossing inside it, and moving the edges that start at
// its left side into place. Vertical edges lie on strip sides and enclose nothing.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <utility>

namespace {

constexpr std::size_t kBaseBudget = std::size_t{1} << 14;
constexpr std::size_t kStepsPerPoint = 16;
constexpr int kColumns = 64;

/// An edge from its left end to its right one; `dir` +1 where the ring runs right along it.
struct Edge {
    double x0, y0, x1, y1, slope;
    int dir;

    /// Its height at x, exact at its ends.
    double At(double x) const
    {
        if (x <= x0)
            return y0;
        if (x >= x1)
            return y1;
        return y0 + (x - x0) * slope;
    }
};

/// The sweep's state: the edges that span the present strip, in their order from below at its
/// left side, and their heights at its sides.
class Sweep {
  public:
    explicit Sweep(const std::vector<Edge>& edges) : edges_(edges), left_(edges.size()), right_(edges.size())
    {
    }

    /// Moves on to the strip [from, to]: drops the edges that end at from, takes those that
    /// start there, and orders them all. Returns how many edges span the strip.
    std::size_t Enter(double from, double to)
    {
        // Those that go on are in their order at the last strip's right side, which is this one's
        // left side: only ties, and the edges that start here, need moving.
        std::size_t kept = 0;
        for (const std::size_t e : order_) {
            if (edges_[e].x1 <= from)
                continue;
            left_[e] = right_[e];
            right_[e] = edges_[e].At(to);
            order_[kept++] = e;
        }
        order_.resize(kept);
        for (std::size_t i = 1; i < order_.size(); ++i) {
            const std::size_t e = order_[i];
            std::size_t j = i;
            for (; j > 0 && Below(e, order_[j - 1]); --j)
                order_[j] = order_[j - 1];
            order_[j] = e;
        }
        for (; next_ < edges_.size() && edges_[next_].x0 <= from; ++next_) {
            const auto e = next_;
            left_[e] = edges_[e].y0;
            right_[e] = edges_[e].At(to);
            order_.insert(std::upper_bound(order_.begin(), order_.end(), e,
                                           [&](std::size_t a, std::size_t b) { return Below(a, b); }),
                          e);
        }
        return order_.size();
    }

    /// The |winding| area of the present strip, `width` wide. Each crossing passed is a step;
    /// nothing when the steps would pass `budget`.
    std::optional<double> StripArea(double width, std::size_t& steps, std::size_t budget)
    {
        double sum = 0.0;
        int winding = 0;
        for (std::size_t i = 0; i + 1 < order_.size(); ++i) {
            const std::size_t low = order_[i], high = order_[i + 1];
            if (right_[high] < right_[low])
                return CrossingStripArea(width, steps, budget);
            winding += edges_[low].dir;
            if (winding != 0)
                sum += std::abs(winding) * ((left_[high] - left_[low]) + (right_[high] - right_[low]));
        }
        return sum * width / 2.0;
    }

  private:
    bool Below(std::size_t a, std::size_t b) const
    {
        return left_[a] != left_[b] ? left_[a] < left_[b] : right_[a] < right_[b];
    }

    // Neighbours are swapped where they cross, in the order of the crossings along the strip,
    // until the edges are in their order at the right side; each swap puts one pair into it for
    // good, so there are as many as crossings inside the strip.
    std::optional<double> CrossingStripArea(double width, std::size_t& steps, std::size_t budget)
    {
        const std::size_t k = order_.size();
        position_.resize(edges_.size());
        gapWinding_.resize(k - 1);
        for (std::size_t p = 0; p < k; ++p)
            position_[order_[p]] = p;
        for (std::size_t p = 0; p + 1 < k; ++p)
            gapWinding_[p] = (p > 0 ? gapWinding_[p - 1] : 0) + edges_[order_[p]].dir;
        // Along the strip, t from 0 at its left side to 1 at its right one, the |winding| length
        // of a vertical line is (1 - t) * atLeft + t * atRight while the order stays as it is.
        const auto gap = [&](std::size_t p, bool right) {
            const std::vector<double>& y = right ? right_ : left_;
            return std::abs(gapWinding_[p]) * (y[order_[p + 1]] - y[order_[p]]);
        };
        double atLeft = 0.0, atRight = 0.0;
        for (std::size_t p = 0; p + 1 < k; ++p) {
            atLeft += gap(p, false);
            atRight += gap(p, true);
        }
        // Neighbours that end the other way round cross once; rounding may put the crossing
        // before now, or make it no number, and then it is taken now.
        const auto schedule = [&](std::size_t p, double now) {
            const std::size_t low = order_[p], high = order_[p + 1];
            if (!(right_[low] > right_[high]))
                return;
            const double opening = left_[high] - left_[low];
            const double t = opening / (opening + (right_[low] - right_[high]));
            swaps_.push({std::isnan(t) ? now : std::clamp(t, now, 1.0), low, high});
        };
        swaps_ = {};
        for (std::size_t p = 0; p + 1 < k; ++p)
            schedule(p, 0.0);

        double now = 0.0, integral = 0.0;
        while (!swaps_.empty()) {
            const Swap s = swaps_.top();
            swaps_.pop();
            const std::size_t p = position_[s.low];
            if (position_[s.high] != p + 1)
                continue;
            if (++steps > budget)
                return std::nullopt;
            const double t = std::max(s.t, now);
            integral += (t - now) * (atLeft + (atRight - atLeft) * (now + t) / 2.0);
            now = t;
            const std::size_t from = p > 0 ? p - 1 : p;
            const std::size_t to = std::min<std::size_t>(p + 1, k - 2);
            for (std::size_t q = from; q <= to; ++q) {
                atLeft -= gap(q, false);
                atRight -= gap(q, true);
            }
            std::swap(order_[p], order_[p + 1]);
            position_[order_[p]] = p;
            position_[order_[p + 1]] = p + 1;
            gapWinding_[p] = (p > 0 ? gapWinding_[p - 1] : 0) + edges_[order_[p]].dir;
            for (std::size_t q = from; q <= to; ++q) {
                atLeft += gap(q, false);
                atRight += gap(q, true);
            }
            if (p > 0)
                schedule(p - 1, now);
            if (p + 2 < k)
                schedule(p + 1, now);
        }
        integral += (1.0 - now) * (atLeft + (atRight - atLeft) * (now + 1.0) / 2.0);
        return integral * width;
    }

    struct Swap {
        double t;
        std::size_t low, high;
        bool operator>(const Swap& o) const { return t > o.t; }
    };

    const std::vector<Edge>& edges_;
    std::size_t next_ = 0; // the first edge, by x0, not yet taken
    std::vector<std::size_t> order_;
    std::vector<double> left_, right_;  // by edge
    std::vector<std::size_t> position_; // by edge, while a strip with crossings is passed
    std::vector<int> gapWinding_;       // the winding above each position
    std::priority_queue<Swap, std::vector<Swap>, std::greater<Swap>> swaps_;
};

/// The midpoint rule past the budget: the |winding| length of kColumns vertical lines evenly
/// spaced over [from, to], each taken for its share of the width. `edges` sorted by x0.
double ColumnsArea(const std::vector<Edge>& edges, double from, double to)
{
    const double step = (to - from) / kColumns;
    std::vector<std::size_t> active;
    std::vector<std::pair<double, int>> cut;
    std::size_t next = 0;
    double sum = 0.0;
    for (int c = 0; c < kColumns; ++c) {
        const double x = from + (c + 0.5) * step;
        // Half open, so that where the ring runs on through a corner at x one of its edges counts.
        for (; next < edges.size() && edges[next].x0 <= x; ++next)
            active.push_back(next);
        std::size_t kept = 0;
        cut.clear();
        for (const std::size_t e : active) {
            if (edges[e].x1 <= x)
                continue;
            active[kept++] = e;
            cut.emplace_back(edges[e].At(x), edges[e].dir);
        }
        active.resize(kept);
        std::sort(cut.begin(), cut.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < cut.size(); ++i) {
            winding += cut[i].second;
            sum += std::abs(winding) * (cut[i + 1].first - cut[i].first);
        }
    }
    return sum * step;
}

} // namespace

double WindingArea(const std::vector<RingPoint>& ring)
{
    const std::size_t n = ring.size();
    if (n < 3)
        return 0.0;
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX, maxX = -minX, maxY = -minX;
    for (const RingPoint& p : ring) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return 0.0;
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    const double halfExtent = std::max(maxX / 2 - minX / 2, maxY / 2 - minY / 2);
    if (!(halfExtent > 0.0))
        return 0.0;
    // Scaled by a power of two to an extent of about 1 and moved to the first quadrant: no product
    // can overflow or lose itself below the smallest double, and integers stay exact. The power
    // is applied in two halves, each within the range of double.
    const int scale = -std::ilogb(halfExtent);
    const double half = std::ldexp(1.0, scale / 2), rest = std::ldexp(1.0, scale - scale / 2);
    const double originX = minX * half * rest, originY = minY * half * rest;
    const auto place = [&](std::size_t i) {
        return RingPoint{ring[i][0] * half * rest - originX, ring[i][1] * half * rest - originY};
    };

    // Corners by x; each edge taken at its left corner, so that edges come by their left ends.
    std::vector<double> xs;
    std::vector<Edge> edges;
    {
        std::vector<std::pair<double, std::size_t>> byX(n);
        for (std::size_t i = 0; i < n; ++i)
            byX[i] = {place(i)[0], i};
        std::sort(byX.begin(), byX.end());
        xs.reserve(n);
        edges.reserve(n);
        for (const auto& [x, i] : byX) {
            if (xs.empty() || xs.back() != x)
                xs.push_back(x);
            const RingPoint a = place(i);
            const std::size_t next = i + 1 == n ? 0 : i + 1;
            for (const std::size_t j : {i == 0 ? n - 1 : i - 1, next}) {
                const RingPoint b = place(j);
                if (a[0] < b[0])
                    edges.push_back(
                        {a[0], a[1], b[0], b[1], (b[1] - a[1]) / (b[0] - a[0]), j == next ? 1 : -1});
            }
        }
    }

    const std::size_t budget = kBaseBudget + kStepsPerPoint * n;
    std::size_t steps = 0;
    Sweep sweep(edges);
    double area = 0.0;
    for (std::size_t j = 0; j + 1 < xs.size(); ++j) {
        const std::size_t spanning = sweep.Enter(xs[j], xs[j + 1]);
        std::optional<double> strip;
        if (steps + spanning <= budget) {
            steps += spanning;
            strip = sweep.StripArea(xs[j + 1] - xs[j], steps, budget);
        }
        if (!strip) {
            area += ColumnsArea(edges, xs[j], xs.back());
            break;
        }
        area += *strip;
    }
    return area * (1.0 / half) * (1.0 / rest) * (1.0 / half) * (1.0 / rest);
}
