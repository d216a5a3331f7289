// The region a view-curve cutter is built in. A cut combines the cutter's level set with the
// object's, whose values are constant (the background, plus or minus) more than the object's band
// away from its surface; the cutter's distances are cut off at its own band. So a cutter that
// agrees with the full prism everywhere within the object's box grown by both bands gives the same
// cut, and the prism can be clipped to that grown box, and to any region holding it.
#include "dynatools/cutter/CutterClipping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

/// A point of the view-curve plane, x in view heights.
struct ScreenPoint {
    double x;
    double y;
};

/// Whether the view's rays all leave from one eye point: at depth 0 a perspective view has no
/// extent, so two screen corners unproject to the same point there; an orthographic view is as
/// wide at depth 0 as anywhere.
bool RaysMeetAtEye(const ViewCamera* camera)
{
    const mudbox::Vector a = UnprojectFromView(camera, mudbox::Vector(1.0f, 1.0f, 0.0f));
    const mudbox::Vector b = UnprojectFromView(camera, mudbox::Vector(-1.0f, -1.0f, 0.0f));
    const double gap = std::hypot(std::hypot(double(a.x) - b.x, double(a.y) - b.y), double(a.z) - b.z);
    const double scale = std::max(
        {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
    return gap <= 1e-6 * scale;
}

double ExtentAlong(const mudbox::Vector& axis, const double half[3])
{
    return std::fabs(axis.x) * half[0] + std::fabs(axis.y) * half[1] + std::fabs(axis.z) * half[2];
}

/// The screen rectangle of the reach as an axis-aligned box test.
struct Rectangle {
    double left, right, bottom, top;

    bool Contains(const ScreenPoint& p) const
    {
        return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }
    bool ContainsStrictly(const ScreenPoint& p) const
    {
        return p.x > left && p.x < right && p.y > bottom && p.y < top;
    }

    /// Whether the segment from a to b passes through the open rectangle: the part of it that
    /// lies in the closed rectangle is a chord, and a chord of a convex region that touches its
    /// inside has its midpoint inside.
    bool SegmentEnters(const ScreenPoint& a, const ScreenPoint& b) const
    {
        double t0 = 0.0, t1 = 1.0;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x - left, right - a.x, a.y - bottom, top - a.y};
        for (int k = 0; k < 4; ++k) {
            if (p[k] == 0.0) {
                if (q[k] < 0.0)
                    return false;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1)
            return false;
        const double mid = 0.5 * (t0 + t1);
        return ContainsStrictly({a.x + mid * dx, a.y + mid * dy});
    }
};

/// The ring's winding number about p, which lies on none of its edges.
int WindingNumber(const std::vector<ScreenPoint>& ring, const ScreenPoint& p)
{
    int winding = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const ScreenPoint& a = ring[i];
        const ScreenPoint& b = ring[i + 1 == ring.size() ? 0 : i + 1];
        const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0.0)
                ++winding;
        } else if (b.y <= p.y && side < 0.0) {
            --winding;
        }
    }
    return winding;
}

/// One step of Sutherland-Hodgman: the ring cut by one side of the rectangle, keeping the points
/// whose x (axis 0) or y (axis 1) is at least bound (keepAbove) or at most bound; edges leaving
/// that half-plane are replaced by runs along the side.
std::vector<ScreenPoint> ClipToSide(const std::vector<ScreenPoint>& ring, int axis, double bound, bool keepAbove)
{
    const auto along = [axis](const ScreenPoint& p) { return axis == 0 ? p.x : p.y; };
    const auto across = [axis](const ScreenPoint& p) { return axis == 0 ? p.y : p.x; };
    const auto inside = [&](const ScreenPoint& p) { return keepAbove ? along(p) >= bound : along(p) <= bound; };
    // Where the edge from a to b meets the side.
    const auto cross = [&](const ScreenPoint& a, const ScreenPoint& b) {
        const double other = across(a) + (bound - along(a)) / (along(b) - along(a)) * (across(b) - across(a));
        return axis == 0 ? ScreenPoint{bound, other} : ScreenPoint{other, bound};
    };
    std::vector<ScreenPoint> out;
    out.reserve(ring.size() + ring.size() / 2 + 4);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const ScreenPoint& previous = ring[i == 0 ? ring.size() - 1 : i - 1];
        const ScreenPoint& current = ring[i];
        const bool currentIn = inside(current);
        if (currentIn != inside(previous))
            out.push_back(cross(previous, current));
        if (currentIn)
            out.push_back(current);
    }
    return out;
}

} // namespace

double CutterClipMargin(double voxelSize) { return (3.0 + 3.0 + 2.0) * voxelSize; }

CutterReach CutterReachOf(const ViewCamera* camera, const mudbox::AxisAlignedBoundingBox& objectBox,
                          double margin)
{
    CutterReach reach;
    const mudbox::Vector direction = ViewDirection(camera);
    const mudbox::Vector centre = objectBox.Center();
    const float size = objectBox.Size();
    const bool clips = !objectBox.IsEmpty() && std::isfinite(margin);

    double half[3] = {0.0, 0.0, 0.0};
    double halfSide = 0.0, halfUp = 0.0, halfDepth = 0.0;
    if (clips) {
        half[0] = 0.5 * (double(objectBox.max.x) - objectBox.min.x);
        half[1] = 0.5 * (double(objectBox.max.y) - objectBox.min.y);
        half[2] = 0.5 * (double(objectBox.max.z) - objectBox.min.z);
        halfSide = ExtentAlong(ViewSideAxis(camera), half) + margin;
        halfUp = ExtentAlong(ViewUpAxis(camera), half) + margin;
        halfDepth = ExtentAlong(direction, half) + margin;
    }
    // One box size either way runs through the object whatever the view; the grown box's depth
    // is enough, and far less for a flat object seen face on or one whose box a stray vertex
    // stretches across the view.
    const float depthReach = clips && halfDepth < double(size) ? float(halfDepth) : size;
    reach.aheadDepth = ProjectToView(camera, centre + direction * depthReach).z;
    reach.behindDepth = ProjectToView(camera, centre - direction * depthReach).z;

    const bool perspective = RaysMeetAtEye(camera);
    if (perspective) {
        // Behind the eye a perspective prism turns inside out through it and cuts what the user
        // never outlined; the near cap stays just in front of the eye.
        const float nearest = 1e-3f * (reach.aheadDepth - reach.behindDepth);
        if (!(reach.aheadDepth > nearest)) {
            reach.empty = true;
            return reach;
        }
        reach.behindDepth = std::max(reach.behindDepth, nearest);
    }
    if (!clips)
        return reach;

    // The screen image of the grown box; under a perspective view it bounds the cone through the
    // box only when the whole box is in front of the eye.
    const double aspect = ViewAspect(camera);
    double left = std::numeric_limits<double>::infinity(), right = -left, bottom = left, top = -left;
    for (int corner = 0; corner < 8; ++corner) {
        const mudbox::Vector offset = ViewSideAxis(camera) * float((corner & 1) ? halfSide : -halfSide) +
                                      ViewUpAxis(camera) * float((corner & 2) ? halfUp : -halfUp) +
                                      direction * float((corner & 4) ? halfDepth : -halfDepth);
        const mudbox::Vector view = ProjectToView(camera, centre + offset);
        if (perspective && !(view.z > 0.0f))
            return reach;
        const double x = double(view.x) * aspect;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, double(view.y));
        top = std::max(top, double(view.y));
    }
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top))
        return reach;
    reach.clipsScreen = true;
    reach.left = left;
    reach.right = right;
    reach.bottom = bottom;
    reach.top = top;
    return reach;
}

QList<mudbox::Vector> ClipCurveToReach(QList<mudbox::Vector> points, const CutterReach& reach)
{
    if (reach.empty)
        return {};
    if (!reach.clipsScreen || points.isEmpty())
        return points;
    const Rectangle rect{reach.left, reach.right, reach.bottom, reach.top};
    std::vector<ScreenPoint> ring;
    ring.reserve(static_cast<std::size_t>(points.size()));
    for (const mudbox::Vector& p : points)
        ring.push_back({double(p.x), double(p.y)});
    if (std::all_of(ring.begin(), ring.end(), [&](const ScreenPoint& p) { return rect.Contains(p); }))
        return points;

    bool enters = false;
    for (std::size_t i = 0; i < ring.size() && !enters; ++i)
        enters = rect.SegmentEnters(ring[i], ring[i + 1 == ring.size() ? 0 : i + 1]);
    if (!enters) {
        // The ring keeps off the rectangle's inside, so it encloses all of it or none of it.
        const int winding =
            WindingNumber(ring, {0.5 * (rect.left + rect.right), 0.5 * (rect.bottom + rect.top)});
        if (winding == 0)
            return {};
        ring = {{rect.left, rect.bottom},
                {rect.right, rect.bottom},
                {rect.right, rect.top},
                {rect.left, rect.top}};
        if (winding < 0)
            std::reverse(ring.begin(), ring.end());
    } else {
        ring = ClipToSide(ring, 0, rect.left, true);
        ring = ClipToSide(ring, 0, rect.right, false);
        ring = ClipToSide(ring, 1, rect.bottom, true);
        ring = ClipToSide(ring, 1, rect.top, false);
    }

    QList<mudbox::Vector> clipped;
    clipped.reserve(static_cast<int>(ring.size()));
    for (const ScreenPoint& p : ring) {
        const mudbox::Vector v(float(p.x), float(p.y), 0.0f);
        // Where the ring ran along a side, the clipping repeats points; one of each will do.
        if (clipped.isEmpty() || clipped.back() != v)
            clipped.append(v);
    }
    while (clipped.size() > 1 && clipped.back() == clipped.front())
        clipped.removeLast();
    return clipped;
}
