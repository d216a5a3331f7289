#include "FaceTriangulation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace minihost {
namespace {

Vec3 At(const std::vector<mudbox::Vector>& positions, std::uint32_t index)
{
    const mudbox::Vector& p = positions[index];
    return {p.x, p.y, p.z};
}

/// Whether the face turns strictly the same way at every corner seen along its Newell normal,
/// from its corners in place: most faces are convex, and this decides so without copying them.
/// A face this does not take may still be convex. Its fan holds unless it winds round more than
/// once, when it crosses itself and is read as its fan anyway. Sets normal to twice the area of
/// the face along its normal, as a vector (Newell's normal): for a flat face its area times its
/// normal, for any other the largest area it shows seen along one direction.
bool PlainlyConvex(const std::vector<mudbox::Vector>& positions, const std::uint32_t* corners,
                   std::uint32_t n, Vec3& normal)
{
    const Vec3 first = At(positions, corners[0]);
    normal = Vec3();
    Vec3 last = At(positions, corners[1]) - first;
    for (std::uint32_t i = 2; i < n; ++i) {
        const Vec3 next = At(positions, corners[i]) - first;
        normal = normal + last.Cross(next);
        last = next;
    }
    Vec3 in = first - At(positions, corners[n - 1]), at = first;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vec3 next = At(positions, corners[i + 1 == n ? 0 : i + 1]);
        const Vec3 out = next - at;
        if (!(in.Cross(out).Dot(normal) > 0.0))
            return false;
        in = out;
        at = next;
    }
    return true;
}

/// What storing the corners a, b, c as 32-bit floats may change the turn at b by, seen along unit:
/// each coordinate moved by up to half a float step of its own size, taken to first order.
double RoundingSlack(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& unit)
{
    const auto weighted = [](const Vec3& p, const Vec3& g) {
        return std::fabs(p.x * g.x) + std::fabs(p.y * g.y) + std::fabs(p.z * g.z);
    };
    return 0.5 * FLT_EPSILON *
           (weighted(a, unit.Cross(c - b)) + weighted(b, (c - a).Cross(unit)) +
            weighted(c, unit.Cross(b - a)));
}

/// Whether, seen along normal, no corner of the face turns the other way. A corner that turns
/// within twice what storing its own three corners as floats may have bent it by counts as
/// running straight on: decided on the corner alone, a notch reads as one however far the face
/// lies from the origin and however long its other sides are.
bool Convex(const std::vector<Vec3>& face, const Vec3& normal)
{
    const std::size_t n = face.size();
    const Vec3 unit = normal / normal.Length();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 &a = face[i == 0 ? n - 1 : i - 1], &b = face[i], &c = face[i + 1 == n ? 0 : i + 1];
        const double turn = (b - a).Cross(c - b).Dot(unit);
        if (turn < 0.0 && -turn > 2.0 * RoundingSlack(a, b, c, unit))
            return false;
    }
    return true;
}

/// Whether the face turns the other way nowhere by more than a tolerance scaled by its largest
/// coordinate and its corner's edges: how faces were told apart from convex ones before the
/// test above, and much looser far from the origin.
bool LooselyConvex(const std::vector<Vec3>& face, const Vec3& normal)
{
    const std::size_t n = face.size();
    double largest = 0.0;
    for (const Vec3& p : face)
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 in = face[i] - face[i == 0 ? n - 1 : i - 1], out = face[i + 1 == n ? 0 : i + 1] - face[i];
        const double turn = in.Cross(out).Dot(normal);
        if (-turn > 4.0 * FLT_EPSILON * largest * (in.Length() + out.Length()) * normal.Length())
            return false;
    }
    return true;
}

/// Whether no triangle of the fan from the first corner is wound against normal: the fan then
/// covers a face that does not cross itself once.
bool FanHolds(const std::vector<Vec3>& face, const Vec3& normal)
{
    for (std::size_t c = 1; c + 1 < face.size(); ++c)
        if ((face[c] - face[0]).Cross(face[c + 1] - face[0]).Dot(normal) < 0.0)
            return false;
    return true;
}

bool Same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void Fan(const std::uint32_t* corners, std::uint32_t n, std::vector<std::uint32_t>& triangles)
{
    for (std::uint32_t c = 1; c + 1 < n; ++c) {
        triangles.push_back(corners[0]);
        triangles.push_back(corners[c]);
        triangles.push_back(corners[c + 1]);
    }
}

} // namespace

void FaceTriangulator::SplitPolygon(const std::vector<mudbox::Vector>& positions,
                                    const std::uint32_t* corners, std::uint32_t n,
                                    std::vector<std::uint32_t>& triangles)
{
    Vec3 normal;
    if (PlainlyConvex(positions, corners, n, normal)) {
        Fan(corners, n, triangles);
        return;
    }
    m_face.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        m_face[i] = At(positions, corners[i]);
    // A corner at the very place of the one before it (the first again at the end, too) has no
    // turn of its own, and hides the turn of that one: the face is taken without it, and gets a
    // triangle of no area there.
    m_kept.clear();
    for (std::uint32_t i = 0; i < n; ++i)
        if (m_kept.empty() || !Same(m_face[i], m_face[m_kept.back()]))
            m_kept.push_back(i);
    while (m_kept.size() > 1 && Same(m_face[m_kept.back()], m_face[m_kept.front()]))
        m_kept.pop_back();
    const bool repeats = m_kept.size() < n;
    if (repeats) {
        m_ring.resize(m_kept.size());
        for (std::size_t k = 0; k < m_kept.size(); ++k)
            m_ring[k] = m_face[m_kept[k]];
    }
    // A face of no area has no turns either way, so it counts as convex. A face taken as convex
    // corner by corner may still not be: along a finely divided curve, each corner may turn the
    // other way by less than rounding can bend it, and the whole curve by a lot. So it, and the
    // faces that were read as their fan before (those taken as convex by the looser test, and
    // any with a repeated corner), keep the fan only where it holds.
    if (m_kept.size() < 3 ||
        ((repeats || Convex(repeats ? m_ring : m_face, normal) || LooselyConvex(m_face, normal)) &&
         FanHolds(m_face, normal))) {
        Fan(corners, n, triangles);
        return;
    }
    m_local.clear();
    if (!m_clipper.Triangulate(repeats ? m_ring : m_face, normal, m_local)) {
        Fan(corners, n, triangles);
        return;
    }
    for (const std::uint32_t i : m_local)
        triangles.push_back(corners[repeats ? m_kept[i] : i]);
    if (!repeats)
        return;
    // Each repeat j sits on the edge from j - 1 to the next kept corner, which the triangles
    // above use once: the triangle j - 1, j, next splits that edge in two at j.
    std::size_t next = 0;
    for (std::uint32_t j = 1; j < n; ++j) {
        while (next < m_kept.size() && m_kept[next] <= j)
            ++next;
        if (next > 0 && m_kept[next - 1] == j)
            continue;
        const std::uint32_t after = next < m_kept.size() ? m_kept[next] : m_kept.front();
        triangles.insert(triangles.end(), {corners[j - 1], corners[j], corners[after]});
    }
}

} // namespace minihost
