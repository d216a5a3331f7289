#pragma once
// A uniform grid over a polygon in its plane, so that a test near one place of the polygon looks
// only at the points or edges near that place.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace minihost {

/// A point of a polygon in its own plane.
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

/// Cells over the bounding box of some points, each listing the items (points, edges) that
/// touch it.
class CellGrid {
  public:
    /// Covers the bounding box of points (at least one, all finite) with about `cells` (at least
    /// 1) near square cells, which list nothing yet.
    void Cover(const std::vector<PlanePoint>& points, std::size_t cells)
    {
        PlanePoint high = points.front();
        m_low = high;
        for (const PlanePoint& p : points) {
            m_low = {std::min(m_low.x, p.x), std::min(m_low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        const double width = high.x - m_low.x, height = high.y - m_low.y;
        const double side = std::sqrt(width * height / double(cells));
        const auto count = [cells](double length, double side) {
            return side > 0.0 ? std::size_t(std::clamp(std::ceil(length / side), 1.0, double(cells))) : 1;
        };
        m_columns = count(width, side);
        m_rows = count(height, side);
        m_cellWidth = width / double(m_columns);
        m_cellHeight = height / double(m_rows);
        m_perWidth = m_cellWidth > 0.0 ? 1.0 / m_cellWidth : 0.0;
        m_perHeight = m_cellHeight > 0.0 ? 1.0 / m_cellHeight : 0.0;
        m_start.assign(m_columns * m_rows + 1, 0);
        m_items.clear();
    }

    /// Lists each item i below count in every cell that cellsOf(i, add) passes to add, instead
    /// of what the grid listed. cellsOf passes the same cells each time it is asked.
    template <class CellsOf> void Fill(std::uint32_t count, const CellsOf& cellsOf)
    {
        m_start.assign(m_columns * m_rows + 1, 0);
        for (std::uint32_t i = 0; i < count; ++i)
            cellsOf(i, [this](std::size_t cell) { ++m_start[cell + 1]; });
        for (std::size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_items.resize(m_start.back());
        m_fill.assign(m_start.begin(), m_start.end() - 1);
        for (std::uint32_t i = 0; i < count; ++i)
            cellsOf(i, [this, i](std::size_t cell) { m_items[m_fill[cell]++] = i; });
    }

    /// The cell of a point; a point outside the box counts in the nearest cell.
    std::size_t CellOf(const PlanePoint& p) const { return Row(p.y) * m_columns + Column(p.x); }

    /// Whether visit(item) is true for some item listed in a cell that the box from low to high
    /// touches, or a cell beside it that rounding could have put an item of the box in; stops at
    /// the first.
    template <class Visit> bool Any(const PlanePoint& low, const PlanePoint& high, const Visit& visit) const
    {
        const double marginX = 1e-6 * m_cellWidth, marginY = 1e-6 * m_cellHeight;
        const std::size_t c0 = Column(low.x - marginX), c1 = Column(high.x + marginX);
        for (std::size_t r = Row(low.y - marginY), r1 = Row(high.y + marginY); r <= r1; ++r)
            for (std::size_t k = m_start[r * m_columns + c0]; k < m_start[r * m_columns + c1 + 1]; ++k)
                if (visit(m_items[k]))
                    return true;
        return false;
    }

    /// The items listed in cell: from First to Last, not included.
    const std::uint32_t* First(std::size_t cell) const { return m_items.data() + m_start[cell]; }
    const std::uint32_t* Last(std::size_t cell) const { return m_items.data() + m_start[cell + 1]; }

  private:
    std::size_t Column(double x) const { return Index((x - m_low.x) * m_perWidth, m_columns); }
    std::size_t Row(double y) const { return Index((y - m_low.y) * m_perHeight, m_rows); }
    static std::size_t Index(double at, std::size_t count)
    {
        return at <= 0.0 ? 0 : at >= double(count - 1) ? count - 1 : std::size_t(at);
    }

    PlanePoint m_low;
    double m_cellWidth = 0.0, m_cellHeight = 0.0;
    double m_perWidth = 0.0, m_perHeight = 0.0; // cells per unit of length
    std::size_t m_columns = 1, m_rows = 1;
    std::vector<std::size_t> m_start; // where each cell's items begin in m_items, then the end
    std::vector<std::uint32_t> m_items;
    std::vector<std::size_t> m_fill;
};

} // namespace minihost
