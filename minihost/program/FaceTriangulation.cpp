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
/// A face this does not take may still be convex. Sets normal to twice the area of the face along
/// its normal, as a vector (Newell's normal): for a flat face its area times its normal, for any
/// other the largest area it shows seen along one direction.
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

/// Whether, seen along normal, no corner of the face turns the other way. A turn within what
/// storing the corners as 32-bit floats may have bent a straight run by counts as running
/// straight on.
bool Convex(const std::vector<Vec3>& face, const Vec3& normal)
{
    const std::size_t n = face.size();
    double largest = -1.0; // coordinate, found when first needed
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 in = face[i] - face[i == 0 ? n - 1 : i - 1], out = face[i + 1 == n ? 0 : i + 1] - face[i];
        const double turn = in.Cross(out).Dot(normal);
        if (turn >= 0.0)
            continue;
        if (largest < 0.0)
            for (const Vec3& p : face)
                largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        if (-turn > 4.0 * FLT_EPSILON * largest * (in.Length() + out.Length()) * normal.Length())
            return false;
    }
    return true;
}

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
    // A face of no area has no turns either way, so it counts as convex.
    m_local.clear();
    if (Convex(m_face, normal) || !m_clipper.Triangulate(m_face, normal, m_local)) {
        Fan(corners, n, triangles);
        return;
    }
    for (const std::uint32_t i : m_local)
        triangles.push_back(corners[i]);
}

} // namespace minihost
