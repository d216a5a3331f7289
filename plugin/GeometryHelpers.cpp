/*
 * Stateless vector math and mesh queries. CatmullRomPoint turns knot distances into tangents.
 * CollectEdges and IsGeometryClosed walk each face side by side, taking three or four sides as
 * FaceKind says. GeometryCentroid averages the current level's vertices after the world transform.
 */
#include "plugin/GeometryHelpers.h"

#include <cmath>

mudbox::Vector CatmullRomPoint(const mudbox::Vector& P0, const mudbox::Vector& P1, const mudbox::Vector& P2,
                               const mudbox::Vector& P3, float alpha, float t)
{
    // With alpha 0 every power is 1, even for a zero distance, which gives the uniform spline.
    const float d01 = std::pow(Distance(P0, P1), alpha);
    const float d12 = std::pow(Distance(P1, P2), alpha);
    const float d23 = std::pow(Distance(P2, P3), alpha);
    const mudbox::Vector m1 = ((P1 - P0) / d01 - (P2 - P0) / (d01 + d12) + (P2 - P1) / d12) * d12;
    const mudbox::Vector m2 = ((P2 - P1) / d12 - (P3 - P1) / (d12 + d23) + (P3 - P2) / d23) * d12;
    const mudbox::Vector A = P1 * 2.0f - P2 * 2.0f + m1 + m2;
    const mudbox::Vector B = P1 * -3.0f + P2 * 3.0f - m1 * 2.0f - m2;
    const mudbox::Vector C = m1;
    const mudbox::Vector D = P1;
    // Example: P0 to P3 at x = 0, 1, 2, 3 with alpha 0.5 give d = 1 each and m1 = m2 = (1, 0, 0),
    // so A = B = 0 and the point is x = 1 + t, a straight run from P1 to P2.
    return A * t * t * t + B * t * t + C * t + D;
}

bool IsFinite(const mudbox::Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

mudbox::Vector CrossProduct(const mudbox::Vector& a, const mudbox::Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Distance(const mudbox::Vector& a, const mudbox::Vector& b)
{
    const mudbox::Vector d = b - a;
    const float squares = (d.x * d.x + d.y * d.y) + d.z * d.z;
    return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

mudbox::Vector RotateAroundAxis(const mudbox::Vector& v, const mudbox::Vector& axis, float angle)
{
    const mudbox::Vector& k = axis;
    const float dot = (v.x * k.x + v.y * k.y) + v.z * k.z;
    const mudbox::Vector cross = CrossProduct(k, v);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rodrigues' rotation formula. Example: v (1, 0, 0) about axis (0, 0, 1) by pi/2 gives dot 0,
    // cross (0, 1, 0), cos about 0 and sin 1, so the result is about (0, 1, 0).
    return k * ((1.0f - c) * dot) + v * c + cross * s;
}

BlockArray<FaceEdge> CollectEdges(const mudbox::Topology* mesh)
{
    BlockArray<FaceEdge> edges;
    const std::uint32_t faces = FaceTotal(mesh);
    const bool quads = FaceKind(mesh) == 1;
    const std::uint32_t sides = quads ? 4 : 3;
    for (std::uint32_t f = 0; f < faces; ++f)
        for (std::uint32_t s = 0; s < sides; ++s) {
            // The last side wraps to corner 0: a quad's side 3 runs from corner 3 to corner 0.
            const std::uint32_t next = (s + 1) % sides;
            const std::uint32_t a = quads ? mesh->QuadIndex(f, s) : mesh->TriangleIndex(f, s);
            const std::uint32_t b = quads ? mesh->QuadIndex(f, next) : mesh->TriangleIndex(f, next);
            edges.Add({f, s, a, b});
        }
    return edges;
}

mudbox::Vector GeometryCentroid(const mudbox::Geometry* g)
{
    const mudbox::Mesh* mesh = GeometryCurrentLevel(g);
    const std::uint32_t count = VertexTotal(mesh);
    // Returning early keeps the division below from dividing by zero.
    if (count == 0) return {};
    const mudbox::Matrix world = TransformMatrix(TransformOfGeometry(g));
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The weight 1.0f makes the transform's translation apply, as it should for a point.
        const mudbox::Vector p = world.Transform(mesh->VertexData(i).position, 1.0f);
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    const float n = static_cast<float>(count);
    return {sx / n, sy / n, sz / n};
}

bool IsGeometryClosed(const mudbox::Geometry* g)
{
    const mudbox::Mesh* mesh = GeometryCurrentLevel(g);
    const std::uint32_t faces = FaceTotal(mesh);
    const bool quads = FaceKind(mesh) == 1;
    for (std::uint32_t f = 0; f < faces; ++f)
        for (std::uint32_t s = 0; s < (quads ? 4u : 3u); ++s)
            if (!(quads ? mesh->HasAdjacentQuad(f, s) : mesh->HasAdjacentTriangle(f, s))) return false;
    return true;
}
