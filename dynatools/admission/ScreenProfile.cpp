#include "dynatools/admission/ScreenProfile.h"

#include "dynatools/cutter/MirroredOutline.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

/// A corner of a face on the screen (x, y in view-curve units, and its depth) and in the world.
struct ScreenCorner {
    double x, y, depth;
    mudbox::Vector world;
};

/// Whether a point whose barycentric coordinate opposite the side from p to q is k belongs to the
/// face: inside it, or on that side when the side faces up or left (the faces on either side of a
/// shared side see it running opposite ways, so exactly one of them owns it). sign: the face's
/// turn on the screen.
bool Owns(double k, const ScreenCorner& p, const ScreenCorner& q, double sign)
{
    if (k != 0.0)
        return k > 0.0;
    const double dx = (q.x - p.x) * sign, dy = (q.y - p.y) * sign;
    return dy > 0.0 || (dy == 0.0 && dx < 0.0);
}

double SquaredLength(const ScreenCorner& p, const ScreenCorner& q)
{
    return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
}

/// Half the sum of the absolute components of u x w: for a triangle with sides u and w its area
/// times its normal's Manhattan length, for a quad with diagonals u and w the same of its
/// projected area.
double HalfManhattanCross(const mudbox::Vector& u, const mudbox::Vector& w)
{
    return 0.5 * (std::fabs(double(u.y) * w.z - double(u.z) * w.y) +
                  std::fabs(double(u.z) * w.x - double(u.x) * w.z) +
                  std::fabs(double(u.x) * w.y - double(u.y) * w.x));
}

} // namespace

ScreenProfile::ScreenProfile(const mudbox::Geometry* geometry, const ViewCamera* camera, double left,
                             double right, double bottom, double top, double maxThickness, int cells)
    : m_left(left), m_bottom(bottom), m_cellWidth((right - left) / cells),
      m_cellHeight((top - bottom) / cells), m_maxThickness(maxThickness), m_cells(cells),
      m_depthSums(std::size_t(cells) * std::size_t(cells), 0.0), m_surface(m_depthSums.size(), 0.0)
{
    if (!(m_cellWidth > 0.0) || !(m_cellHeight > 0.0) || !std::isfinite(m_cellWidth * m_cellHeight))
        return;
    const mudbox::Mesh* const mesh = GeometryCurrentLevel(geometry);
    const mudbox::Matrix toWorld = TransformMatrix(TransformOfGeometry(geometry));
    const double aspect = ViewAspect(camera);
    const std::uint32_t vertexTotal = VertexTotal(mesh);
    std::vector<ScreenCorner> screen;
    screen.reserve(vertexTotal);
    for (std::uint32_t i = 0; i < vertexTotal; ++i) {
        const mudbox::Vector world = toWorld.Transform(mesh->VertexData(i).position, 1.0f);
        const mudbox::Vector view = ProjectToView(camera, world);
        screen.push_back({double(view.x) * aspect, double(view.y), double(view.z), world});
    }

    const double cellArea = m_cellWidth * m_cellHeight;
    // The cell of a coordinate, in double and kept just outside the grid before it becomes an
    // int: far-flung corners must not overflow it.
    const auto cellOf = [&](double at, double origin, double size) {
        return int(std::clamp(std::floor((at - origin) / size), -1.0, double(m_cells)));
    };
    // The cells, kept just outside the grid, of the box round some corners on the screen.
    struct CellSpan {
        int x0, x1, y0, y1;
        bool WithinTwo() const { return x1 - x0 <= 1 && y1 - y0 <= 1; }
    };
    const auto spanOf = [&](std::initializer_list<const ScreenCorner*> corners) {
        double left = HUGE_VAL, right = -HUGE_VAL, bottom = HUGE_VAL, top = -HUGE_VAL;
        for (const ScreenCorner* p : corners) {
            left = std::min(left, p->x);
            right = std::max(right, p->x);
            bottom = std::min(bottom, p->y);
            top = std::max(top, p->y);
        }
        return CellSpan{cellOf(left, m_left, m_cellWidth), cellOf(right, m_left, m_cellWidth),
                        cellOf(bottom, m_bottom, m_cellHeight), cellOf(top, m_bottom, m_cellHeight)};
    };
    const auto addTo = [&](int x, int y, double depth, double surface) {
        if (x < 0 || x >= m_cells || y < 0 || y >= m_cells)
            return;
        const std::size_t cell = std::size_t(y) * std::size_t(m_cells) + std::size_t(x);
        m_depthSums[cell] += depth;
        m_surface[cell] += surface;
    };
    const auto add = [&](const ScreenCorner& a, const ScreenCorner& b, const ScreenCorner& c) {
        const double twiceArea = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (!std::isfinite(twiceArea + a.depth + b.depth + c.depth))
            return;
        const double surface = HalfManhattanCross(b.world - a.world, c.world - a.world);
        // Faces turned one way on the screen face the eye, the others face away.
        const double sign = twiceArea > 0.0 ? 1.0 : -1.0;
        const double screenArea = 0.5 * std::fabs(twiceArea);
        const CellSpan span = spanOf({&a, &b, &c});
        // A face within a cell or two adds its mean depth weighted by its share of a cell, at its
        // centre: many such faces side by side add up to the cells' depth, as one face over the
        // whole cell does.
        if (span.WithinTwo()) {
            addTo(cellOf((a.x + b.x + c.x) / 3.0, m_left, m_cellWidth),
                  cellOf((a.y + b.y + c.y) / 3.0, m_bottom, m_cellHeight),
                  sign * (a.depth + b.depth + c.depth) / 3.0 * screenArea / cellArea, surface);
            return;
        }
        bool covered = false;
        if (screenArea > 0.0) {
            // The depth at each cell centre the face covers, and its surface shared among those
            // cells by its area on the screen.
            const double surfacePerCell = surface * std::min(1.0, cellArea / screenArea);
            for (int y = std::max(0, span.y0); y <= std::min(m_cells - 1, span.y1); ++y)
                for (int x = std::max(0, span.x0); x <= std::min(m_cells - 1, span.x1); ++x) {
                    const double px = m_left + (x + 0.5) * m_cellWidth,
                                 py = m_bottom + (y + 0.5) * m_cellHeight;
                    const double ka = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / twiceArea;
                    const double kb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / twiceArea;
                    const double kc = ((a.x - px) * (b.y - py) - (b.x - px) * (a.y - py)) / twiceArea;
                    // A centre on a side shared by two faces belongs to one of them only.
                    if (!Owns(ka, c, b, sign) || !Owns(kb, a, c, sign) || !Owns(kc, b, a, sign))
                        continue;
                    covered = true;
                    addTo(x, y, sign * (ka * a.depth + kb * b.depth + kc * c.depth), surfacePerCell);
                }
        }
        if (covered)
            return;
        // A larger face that covers no cell centre (a sliver, or one seen edge on) is
        // spread along its longest side on the screen: its mean depth weighted by its share of the cells
        // there, and all its surface.
        const ScreenCorner* from = &a;
        const ScreenCorner* to = &b;
        for (const auto& [p, q] : {std::pair<const ScreenCorner*, const ScreenCorner*>{&b, &c}, {&c, &a}})
            if (SquaredLength(*p, *q) > SquaredLength(*from, *to)) {
                from = p;
                to = q;
            }
        const double spans =
            std::max(std::fabs(to->x - from->x) / m_cellWidth, std::fabs(to->y - from->y) / m_cellHeight);
        const int samples = int(std::min(spans, 2.0 * m_cells)) + 1;
        const double depth = sign * (a.depth + b.depth + c.depth) / 3.0 * screenArea / cellArea / samples;
        for (int k = 0; k < samples; ++k) {
            const double t = (k + 0.5) / samples;
            addTo(cellOf(from->x + t * (to->x - from->x), m_left, m_cellWidth),
                  cellOf(from->y + t * (to->y - from->y), m_bottom, m_cellHeight), depth, surface / samples);
        }
    };

    const bool triangles = FaceKind(mesh) == 0;
    const std::uint32_t faceTotal = FaceTotal(mesh);
    for (std::uint32_t f = 0; f < faceTotal; ++f) {
        std::uint32_t v[4];
        const int corners = triangles ? 3 : 4;
        bool inRange = true;
        for (int k = 0; k < corners; ++k) {
            v[k] = triangles ? mesh->TriangleIndex(f, k) : mesh->QuadIndex(f, k);
            inRange = inRange && v[k] < screen.size();
        }
        if (!inRange)
            continue;
        if (triangles) {
            add(screen[v[0]], screen[v[1]], screen[v[2]]);
            continue;
        }
        const ScreenCorner &a = screen[v[0]], &b = screen[v[1]], &c = screen[v[2]], &d = screen[v[3]];
        // A quad within a cell or two is added whole, as its triangles would be: twice its area on
        // the screen and in the world from the cross product of its diagonals.
        const double twiceArea = (c.x - a.x) * (d.y - b.y) - (d.x - b.x) * (c.y - a.y);
        if (spanOf({&a, &b, &c, &d}).WithinTwo() &&
            std::isfinite(twiceArea + a.depth + b.depth + c.depth + d.depth)) {
            const double surface = HalfManhattanCross(c.world - a.world, d.world - b.world);
            addTo(cellOf((a.x + b.x + c.x + d.x) / 4.0, m_left, m_cellWidth),
                  cellOf((a.y + b.y + c.y + d.y) / 4.0, m_bottom, m_cellHeight),
                  (a.depth + b.depth + c.depth + d.depth) / 4.0 * 0.5 * twiceArea / cellArea, surface);
            continue;
        }
        add(a, b, c);
        add(a, c, d);
    }
}

double ScreenProfile::Thickness(double x, double y) const
{
    if (!(m_cellWidth > 0.0) || !(m_cellHeight > 0.0))
        return 0.0;
    const double column = std::floor((x - m_left) / m_cellWidth),
                 row = std::floor((y - m_bottom) / m_cellHeight);
    if (!(column >= 0.0 && column < m_cells && row >= 0.0 && row < m_cells))
        return 0.0;
    // A mesh wound inward gives the thickness with its sign turned; one that is not closed, any.
    return std::min(std::fabs(m_depthSums[std::size_t(row) * m_cells + std::size_t(column)]), m_maxThickness);
}

double ScreenProfile::ThicknessAlong(const std::vector<RingPoint>& ring) const
{
    const double step = std::min(m_cellWidth, m_cellHeight);
    if (!(step > 0.0))
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const RingPoint& p = ring[i];
        const RingPoint& q = ring[i + 1 == ring.size() ? 0 : i + 1];
        const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
        if (!std::isfinite(length))
            continue;
        const int samples = int(std::min(length / step, 4.0 * m_cells)) + 1;
        for (int k = 0; k < samples; ++k) {
            const double t = (k + 0.5) / samples;
            sum += Thickness(p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])) * length / samples;
        }
    }
    return sum;
}

double ScreenProfile::SurfaceWithin(const std::vector<std::vector<RingPoint>>& rings) const
{
    if (!(m_cellWidth > 0.0) || !(m_cellHeight > 0.0))
        return 0.0;
    double sum = 0.0;
    for (int y = 0; y < m_cells; ++y)
        for (const auto& [from, to] : CoveredRuns(rings, true, m_bottom + (y + 0.5) * m_cellHeight)) {
            // The cells whose centres lie in the run.
            const double first = std::max(0.0, std::ceil((from - m_left) / m_cellWidth - 0.5));
            const double last = std::min(double(m_cells - 1), std::floor((to - m_left) / m_cellWidth - 0.5));
            if (first > last)
                continue; // a run beside the grid, which may lie beyond any int
            for (int x = int(first); x <= int(last); ++x)
                sum += m_surface[std::size_t(y) * std::size_t(m_cells) + std::size_t(x)];
        }
    return sum;
}
