#pragma once
// Tiny named meshes, each made to expose one kind of fault. All lie in the xz plane; those
// whose faces are wound alike face +y, so a thickness along the normals goes up.

#include "minihost/Host.h"

#include <cmath>
#include <cstdint>

namespace fixtures {

/// One unit quad, corners (0,0,0) (0,0,1) (1,0,1) (1,0,0): the smallest open patch; every side is
/// a border.
inline minihost::MeshData QuadSheet()
{
    minihost::MeshData d;
    d.quads = true;
    d.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    d.indices = {0, 1, 2, 3};
    return d;
}

/// Two unit quads side by side along x, sharing the edge from vertex 2 to vertex 3 (walked in
/// opposite directions): vertices 2 and 3 belong to both faces.
inline minihost::MeshData QuadStrip()
{
    minihost::MeshData d;
    d.quads = true;
    d.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}};
    d.indices = {0, 1, 3, 2, 2, 3, 5, 4};
    return d;
}

/// One triangle, half of the unit square.
inline minihost::MeshData SingleTriangle()
{
    minihost::MeshData d;
    d.quads = false;
    d.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    d.indices = {0, 1, 2};
    return d;
}

/// The unit square as two triangles wound consistently: the diagonal is walked 2 -> 0 by the
/// first and 0 -> 2 by the second.
inline minihost::MeshData TrianglePair()
{
    minihost::MeshData d;
    d.quads = false;
    d.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    d.indices = {0, 1, 2, 0, 2, 3};
    return d;
}

/// The unit square as two triangles wound the same way round the shared diagonal: both walk it
/// 2 -> 0, so neither sees it walked back (the second faces -y).
inline minihost::MeshData TrianglePairWoundSameWay()
{
    minihost::MeshData d = TrianglePair();
    d.indices = {0, 1, 2, 0, 3, 2};
    return d;
}

/// A disc of `triangles` triangles round a centre vertex 0 (rim vertices 1 to triangles): one
/// vertex shared by every face, for code that keeps per-vertex lists.
inline minihost::MeshData TriangleFan(int triangles)
{
    minihost::MeshData d;
    d.quads = false;
    d.positions.push_back({0, 0, 0});
    for (int i = 0; i < triangles; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * i / triangles;
        d.positions.push_back({float(std::cos(angle)), 0.0f, float(std::sin(angle))});
    }
    for (int i = 0; i < triangles; ++i) {
        const auto rim = std::uint32_t(1 + i), next = std::uint32_t(1 + (i + 1) % triangles);
        d.indices.insert(d.indices.end(), {0, next, rim});
    }
    return d;
}

} // namespace fixtures
