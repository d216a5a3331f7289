#pragma once
// Points of a polygon in its plane, in a tree of boxes that adapts to where they crowd, so that a
// search in a triangle looks only at the boxes near it, however unevenly the points are spread.
// A long thin triangle crosses many of them all along its length.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace minihost {

/// A point of a polygon in its own plane.
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

/// Some of a polygon's points, split in halves along the longer side of their box again and
/// again; each box knows how many of its points are still listed, so that points taken out are
/// never looked at again.
class PointTree {
  public:
    /// Lists the points whose numbers are in chosen, every number below points.size().
    void Build(const std::vector<PlanePoint>& points, const std::vector<std::uint32_t>& chosen)
    {
        m_points = &points;
        m_items = chosen;
        m_nodes.clear();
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
        m_margin = margin;
        m_low = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})};
        m_high = {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
        m_stack.clear();
        if (!m_nodes.empty())
            m_stack.push_back(0);
    }

    /// Looks into one more box of the search: 1 when visit(point) is true for a point in it (the
    /// search then stops there), -1 when no box is left, else 0.
    template <class Visit> int Step(const Visit& visit) const
    {
        if (m_stack.empty())
            return -1;
        const Node& node = m_nodes[m_stack.back()];
        m_stack.pop_back();
        const auto outside = [this](const PlanePoint& p, const PlanePoint& q, const Node& box) {
            // Every corner of the box clearly to the right of the line from p to q.
            const double dx = q.x - p.x, dy = q.y - p.y;
            const auto right = [&](double x, double y) {
                return dx * (y - p.y) - dy * (x - p.x) < -m_margin;
            };
            return right(box.low.x, box.low.y) && right(box.high.x, box.low.y) &&
                   right(box.low.x, box.high.y) && right(box.high.x, box.high.y);
        };
        const PlanePoint &a = m_triangle[0], &b = m_triangle[1], &c = m_triangle[2];
        if (node.live == 0 || node.high.x < m_low.x || node.low.x > m_high.x || node.high.y < m_low.y ||
            node.low.y > m_high.y || outside(a, b, node) || outside(b, c, node) || outside(c, a, node))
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

    struct Node {
        PlanePoint low, high;             // the box of its points
        std::uint32_t begin = 0, end = 0; // its points in m_items
        std::uint32_t live = 0;           // how many of them are still listed
        std::uint32_t parent = None;
        std::uint32_t first = None; // its two halves, one after the other; None for a leaf
    };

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
            for (std::uint32_t k = begin; k < end; ++k)
                m_leafOf[m_items[k]] = place;
            m_nodes[place] = node;
            return;
        }
        const bool alongX = node.high.x - node.low.x >= node.high.y - node.low.y;
        const std::uint32_t middle = begin + (end - begin) / 2;
        std::nth_element(m_items.begin() + begin, m_items.begin() + middle, m_items.begin() + end,
                         [&](std::uint32_t p, std::uint32_t q) {
                             return alongX ? points[p].x < points[q].x : points[p].y < points[q].y;
                         });
        // A node's halves take two places side by side.
        node.first = std::uint32_t(m_nodes.size());
        m_nodes[place] = node;
        m_nodes.resize(m_nodes.size() + 2);
        Split(node.first, begin, middle, place);
        Split(node.first + 1, middle, end, place);
    }

    const std::vector<PlanePoint>* m_points = nullptr;
    std::vector<std::uint32_t> m_items;  // the listed points, each node's together
    std::vector<Node> m_nodes;           // the root first
    std::vector<std::uint32_t> m_leafOf; // the leaf of each listed point
    // The search under way.
    mutable std::array<PlanePoint, 3> m_triangle;
    mutable PlanePoint m_low, m_high;
    mutable double m_margin = 0.0;
    mutable std::vector<std::uint32_t> m_stack;
};

} // namespace minihost
