#include "dynatools/CurveEnclosure.h"

#include "dynatools/DynaTools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

bool CurveEnclosesArea(const QList<mudbox::Vector>& points)
{
    const CurveTriangulation polygon = DynaTools::TriangulateCurvePolygon(points);
    double twiceArea = 0.0;
    for (std::uint32_t k = 0; k < polygon.triangles.Count(); ++k) {
        const std::uint32_t* c = polygon.triangles[k].v;
        const mudbox::Vector& a = polygon.points[c[0]];
        const mudbox::Vector& b = polygon.points[c[1]];
        const mudbox::Vector& d = polygon.points[c[2]];
        twiceArea +=
            std::fabs((double(b.x) - a.x) * (double(d.y) - a.y) - (double(d.x) - a.x) * (double(b.y) - a.y));
    }
    if (!(twiceArea > 0.0))
        return false;
    // Points on one line in the world come to the screen rounded to floats, and so slightly off
    // their line: an area no larger than that rounding can make is none.
    double perimeter = 0.0, largest = 0.0;
    for (int i = 0; i < points.size(); ++i) {
        const mudbox::Vector& a = points[i];
        const mudbox::Vector& b = points[i + 1 == points.size() ? 0 : i + 1];
        perimeter += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        largest = std::max({largest, std::fabs(double(a.x)), std::fabs(double(a.y))});
    }
    return twiceArea > 32.0 * FLT_EPSILON * perimeter * largest;
}
