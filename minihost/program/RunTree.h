#pragma once
// Points of a polygon in its plane, in a tree of runs along the polygon, each bounded by the hull
// of its points. A search in a triangle looks only at the runs that may reach into it: runs along
// the polygon lie where the polygon does, so a long thin triangle between neighbouring corners (a
// star's spike, a corner far out between two near the middle) passes close to few of them, where
// it would cross boxes of points grouped by place all along its length. Where many runs pass
// through one small place (the middle of such a star), boxes grouped by place do better.

#include "PointTree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace minihost {

/// Some of a polygon's points, in their order along it, halved again and again; each run knows
/// how many of its points are still listed, so that a run of points all taken out is never
/// looked into again.
class RunTree {
  public:
    /// Lists the points whose numbers are in chosen (in their order along the polygon), every
    /// number below points.size().
    void Build(const std::vector<PlanePoint>& points, const std::vector<std::uint32_t>& chosen)
    {
        m_points = &points;
        m_items = chosen;
        m_nodes.clear();
        m_outline.clear();
        m_leafOf.resize(points.size());
        if (m_items.empty())
            return;
        m_nodes.resize(1);
        Split(0, 0, std::uint32_t(m_items.size()), None);
    }

    /// Takes the listed point out of the searches.
    void Remove(std::uint32_t point)
    {
        for (std::uint32_t node = m_leafOf[point]; node != None; node = m_nodes[node].parent)
            --m_nodes[node].live;
    }

    /// Starts a search for the listed points that may lie in the triangle a, b, c
    /// (counter-clockwise), or within margin of it on the plane (margin in units of twice an area:
    /// a turn), which Step carries on.
    void Start(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c, double margin) const
    {
        m_triangle = {a, b, c};
        m_sides = {std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - b.x, c.y - b.y),
                   std::hypot(a.x - c.x, a.y - c.y)};
        m_margin = margin;
        m_low = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})};
        m_high = {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
        m_stack.clear();
        if (!m_nodes.empty())
            m_stack.push_back(0);
    }

    /// Looks into one more run of the search: 1 when visit(point) is true for a point of it (the
    /// search then stops there), -1 when no run is left, else 0.
    template <class Visit> int Step(const Visit& visit) const
    {
        if (m_stack.empty())
            return -1;
        const Node& node = m_nodes[m_stack.back()];
        m_stack.pop_back();
        const PlanePoint &a = m_triangle[0], &b = m_triangle[1], &c = m_triangle[2];
        if (node.live == 0 || node.high.x < m_low.x || node.low.x > m_high.x || node.high.y < m_low.y ||
            node.low.y > m_high.y || Outside(a, b, m_sides[0], node) || Outside(b, c, m_sides[1], node) ||
            Outside(c, a, m_sides[2], node))
            return 0;
        if (node.first == None) {
            for (std::uint32_t k = node.begin; k < node.end; ++k)
                if (visit(m_items[k])) {
                    m_stack.clear();
                    return 1;
                }
        } else {
            m_stack.push_back(node.first);
            m_stack.push_back(node.first + 1);
        }
        return 0;
    }

  private:
    static constexpr std::uint32_t None = 0xffffffffu;
    static constexpr std::uint32_t LeafSize = 8;
    static constexpr std::size_t MostCorners = 32; // of a node's outline

    struct Node {
        PlanePoint low, high;             // the box of its points
        std::uint32_t begin = 0, end = 0; // its points in m_items
        std::uint32_t live = 0;           // how many of them are still listed
        std::uint32_t parent = None;
        std::uint32_t first = None; // its two halves, one after the other; None for a leaf
        std::uint32_t outline = 0;  // its outline's corners in m_outline, counter-clockwise,
        std::uint32_t corners = 0;  // as many as this
        double stray = 0.0;         // no point of it lies further than this from its outline
    };

    /// Twice the signed area of the triangle p, q, r.
    static double Turn(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r)
    {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    }

    /// Whether every point of the node lies clearly to the right of the line from p to q, of
    /// length pq.
    bool Outside(const PlanePoint& p, const PlanePoint& q, double pq, const Node& node) const
    {
        const double limit = -m_margin - node.stray * pq;
        for (std::uint32_t k = node.outline; k < node.outline + node.corners; ++k)
            if (!(Turn(p, q, m_outline[k]) < limit))
                return false;
        return true;
    }

    /// How far point p lies from the outline (0 inside it).
    static double Distance(const PlanePoint& p, const PlanePoint* outline, std::uint32_t corners)
    {
        bool inside = corners >= 3;
        double nearest = INFINITY;
        for (std::uint32_t k = 0; k < corners; ++k) {
            const PlanePoint &s = outline[k], &t = outline[k + 1 == corners ? 0 : k + 1];
            inside = inside && Turn(s, t, p) >= 0.0;
            const double dx = t.x - s.x, dy = t.y - s.y, length2 = dx * dx + dy * dy;
            const double along =
                length2 > 0.0 ? std::clamp(((p.x - s.x) * dx + (p.y - s.y) * dy) / length2, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, std::hypot(p.x - (s.x + along * dx), p.y - (s.y + along * dy)));
        }
        return inside ? 0.0 : nearest;
    }

    /// Sets node's outline to the hull of the points from..to (which it reorders), corners on
    /// its sides left out; a hull of more than MostCorners corners to every so many of them, and
    /// its stray to how far the others lie outside that.
    void Outline(PlanePoint* from, PlanePoint* to, Node& node)
    {
        std::sort(from, to, [](const PlanePoint& p, const PlanePoint& q) {
            return p.x < q.x || (p.x == q.x && p.y < q.y);
        });
        // Andrew's monotone chain: the lower side from left to right, then the upper one back.
        m_hull.clear();
        const auto add = [this](const PlanePoint& p, std::size_t least) {
            while (m_hull.size() > least && Turn(m_hull[m_hull.size() - 2], m_hull.back(), p) <= 0.0)
                m_hull.pop_back();
            m_hull.push_back(p);
        };
        for (const PlanePoint* p = from; p != to; ++p)
            add(*p, 1);
        const std::size_t lower = m_hull.size();
        for (const PlanePoint* p = to - 1; p != from;)
            add(*--p, lower);
        if (m_hull.size() > 1)
            m_hull.pop_back(); // the first again
        node.outline = std::uint32_t(m_outline.size());
        const std::size_t corners = m_hull.size(), step = (corners + MostCorners - 1) / MostCorners;
        for (std::size_t k = 0; k < corners; k += step)
            m_outline.push_back(m_hull[k]);
        node.corners = std::uint32_t(m_outline.size()) - node.outline;
        if (step > 1)
            for (const PlanePoint& p : m_hull)
                node.stray = std::max(node.stray, Distance(p, &m_outline[node.outline], node.corners));
    }

    /// Fills the node at place with the items from begin to end, and makes those below it.
    void Split(std::uint32_t place, std::uint32_t begin, std::uint32_t end, std::uint32_t parent)
    {
        const std::vector<PlanePoint>& points = *m_points;
        Node node;
        node.low = node.high = points[m_items[begin]];
        for (std::uint32_t k = begin; k < end; ++k) {
            const PlanePoint& p = points[m_items[k]];
            node.low = {std::min(node.low.x, p.x), std::min(node.low.y, p.y)};
            node.high = {std::max(node.high.x, p.x), std::max(node.high.y, p.y)};
        }
        node.begin = begin;
        node.end = end;
        node.live = end - begin;
        node.parent = parent;
        if (end - begin <= LeafSize) {
            PlanePoint own[LeafSize];
            for (std::uint32_t k = begin; k < end; ++k) {
                m_leafOf[m_items[k]] = place;
                own[k - begin] = points[m_items[k]];
            }
            Outline(own, own + (end - begin), node);
            m_nodes[place] = node;
            return;
        }
        // A node's halves take two places side by side.
        node.first = std::uint32_t(m_nodes.size());
        m_nodes.resize(m_nodes.size() + 2);
        const std::uint32_t middle = begin + (end - begin) / 2;
        Split(node.first, begin, middle, place);
        Split(node.first + 1, middle, end, place);
        // The outline of the halves' outlines: a point of a half lies within that half's stray of
        // its outline, and so within as much of this one and its own stray.
        const Node &low = m_nodes[node.first], &high = m_nodes[node.first + 1];
        m_merged.assign(m_outline.begin() + low.outline, m_outline.begin() + low.outline + low.corners);
        m_merged.insert(m_merged.end(), m_outline.begin() + high.outline,
                        m_outline.begin() + high.outline + high.corners);
        Outline(m_merged.data(), m_merged.data() + m_merged.size(), node);
        node.stray += std::max(low.stray, high.stray);
        m_nodes[place] = node;
    }

    const std::vector<PlanePoint>* m_points = nullptr;
    std::vector<std::uint32_t> m_items; // the listed points, each node's together, in order
    std::vector<Node> m_nodes;          // the root first
    std::vector<PlanePoint> m_outline;  // the corners of every node's outline
    std::vector<PlanePoint> m_merged;   // the corners of two halves' outlines
    std::vector<PlanePoint> m_hull;
    std::vector<std::uint32_t> m_leafOf; // the leaf of each listed point
    // The search under way.
    mutable std::array<PlanePoint, 3> m_triangle;
    mutable std::array<double, 3> m_sides; // their lengths: ab, bc, ca
    mutable PlanePoint m_low, m_high;
    mutable double m_margin = 0.0;
    mutable std::vector<std::uint32_t> m_stack;
};

} // namespace minihost
