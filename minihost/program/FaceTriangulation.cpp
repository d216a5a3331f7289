#include "FaceTriangulation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace minihost {
namespace {

/// Twice the area of the face (corners in order) along its normal, as a vector (Newell's
/// normal): for a flat face its area times its normal, for any other the largest area it shows
/// seen along one direction.
Vec3 NewellNormal(const std::vector<Vec3>& face)
{
    Vec3 normal;
    for (std::size_t i = 1; i + 1 < face.size(); ++i)
        normal = normal + (face[i] - face[0]).Cross(face[i + 1] - face[0]);
    return normal;
}

/// Whether the quad turns strictly the same way at every corner, from its corners in place: the
/// commonest polygon of all, decided without copying it. A quad this does not take may still be
/// convex.
bool PlainlyConvexQuad(const std::vector<mudbox::Vector>& positions, const std::uint32_t* corners)
{
    Vec3 p[4];
    for (int i = 0; i < 4; ++i) {
        const mudbox::Vector& v = positions[corners[i]];
        p[i] = {v.x, v.y, v.z};
    }
    const Vec3 e[4] = {p[1] - p[0], p[2] - p[1], p[3] - p[2], p[0] - p[3]};
    const Vec3 bend[4] = {e[3].Cross(e[0]), e[0].Cross(e[1]), e[1].Cross(e[2]), e[2].Cross(e[3])};
    // Twice the Newell normal.
    const Vec3 normal = bend[0] + bend[1] + bend[2] + bend[3];
    return bend[0].Dot(normal) > 0.0 && bend[1].Dot(normal) > 0.0 && bend[2].Dot(normal) > 0.0 &&
           bend[3].Dot(normal) > 0.0;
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

bool FaceTriangulator::Convex(const Vec3& normal) const
{
    double largest = -1.0; // coordinate, found when first needed
    for (std::size_t i = 0; i < m_face.size(); ++i) {
        const double turn = m_bends[i].Dot(normal);
        if (turn >= 0.0)
            continue;
        if (largest < 0.0)
            for (const Vec3& p : m_face)
                largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        const Vec3& in = m_edges[i == 0 ? m_face.size() - 1 : i - 1];
        if (-turn > 4.0 * FLT_EPSILON * largest * (in.Length() + m_edges[i].Length()) * normal.Length())
            return false;
    }
    return true;
}

void FaceTriangulator::SplitPolygon(const std::vector<mudbox::Vector>& positions,
                                    const std::uint32_t* corners, std::uint32_t n,
                                    std::vector<std::uint32_t>& triangles)
{
    if (n == 4 && PlainlyConvexQuad(positions, corners)) {
        Fan(corners, n, triangles);
        return;
    }
    m_face.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const mudbox::Vector& p = positions[corners[i]];
        m_face[i] = {p.x, p.y, p.z};
    }
    // Each corner's bend, the cross product of its edges in and out: seen along the normal, it
    // points the normal's way where the face turns left. A quad's bends add up to twice its
    // Newell normal, which saves finding that separately for the commonest polygon.
    m_edges.resize(n);
    m_bends.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        m_edges[i] = m_face[i + 1 == n ? 0 : i + 1] - m_face[i];
    Vec3 sum;
    for (std::uint32_t i = 0; i < n; ++i) {
        m_bends[i] = m_edges[i == 0 ? n - 1 : i - 1].Cross(m_edges[i]);
        sum = sum + m_bends[i];
    }
    const Vec3 normal = n == 4 ? sum / 2.0 : NewellNormal(m_face);
    // A face of no area has no turns either way, so it is convex here.
    m_local.clear();
    if (Convex(normal) || !m_clipper.Triangulate(m_face, normal, m_local)) {
        Fan(corners, n, triangles);
        return;
    }
    for (const std::uint32_t i : m_local)
        triangles.push_back(corners[i]);
}

} // namespace minihost
