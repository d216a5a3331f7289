/*
 * Builds test meshes as MeshData: a position list plus a flat index list of quads, or of triangles
 * split from each quad. Sphere and box share CubeSurface, which walks the six sides of a lattice
 * cube and shares each lattice point between the faces that touch it. Torus and grid lay out a
 * wrapped or open vertex grid directly. Measure works in world space, summing area and signed
 * volume over fan triangles. It checks closure two ways: through the mesh's adjacency flags and
 * through a sorted list of directed edges.
 */
#include "minihost/Shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace minihost {
namespace {

constexpr double Pi = 3.14159265358979323846;

void AddFace(MeshData& data, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    // A quad a,b,c,d splits along its a-c diagonal into a,b,c and a,c,d, keeping the winding.
    if (data.quads) {
        data.indices.insert(data.indices.end(), {a, b, c, d});
    } else {
        data.indices.insert(data.indices.end(), {a, b, c, a, c, d});
    }
}

/// The surface of an n x n x n lattice cube, each lattice point mapped by place (given the
/// point in [0, 1]^3); faces wind outward.
MeshData CubeSurface(int n, bool quads, const std::function<mudbox::Vector(double, double, double)>& place)
{
    MeshData data;
    data.quads = quads;
    std::map<std::tuple<int, int, int>, std::uint32_t> ids;
    // Lattice points are shared by neighbouring cells and sides, so an n-lattice surface has
    // (n+1)^3 - (n-1)^3 = 6n^2+2 vertices, 8 for n = 1.
    auto vertex = [&](int p[3]) {
        const auto key = std::make_tuple(p[0], p[1], p[2]);
        const auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        const auto id = static_cast<std::uint32_t>(data.positions.size());
        data.positions.push_back(place(double(p[0]) / n, double(p[1]) / n, double(p[2]) / n));
        ids.emplace(key, id);
        return id;
    };
    // axis, side, u axis, v axis with u x v pointing outward
    const int faces[6][4] = {{0, 1, 1, 2}, {0, 0, 2, 1}, {1, 1, 2, 0}, {1, 0, 0, 2}, {2, 1, 0, 1}, {2, 0, 1, 0}};
    // In row {0, 1, 1, 2} the side is x = n, with u along y and v along z, and y x z = +x points
    // out. Row {0, 0, 2, 1} swaps u and v for x = 0.
    for (const auto& f : faces)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                std::uint32_t corner[4];
                // Corners go counterclockwise in u, v, so each face winds outward.
                const int offsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int c = 0; c < 4; ++c) {
                    int p[3];
                    p[f[0]] = f[1] ? n : 0;
                    p[f[2]] = i + offsets[c][0];
                    p[f[3]] = j + offsets[c][1];
                    corner[c] = vertex(p);
                }
                AddFace(data, corner[0], corner[1], corner[2], corner[3]);
            }
    return data;
}

} // namespace

MeshData MakeSphere(float radius, int segments, bool quads)
{
    return CubeSurface(std::max(segments, 1), quads, [radius](double x, double y, double z) {
        const double px = x - 0.5, py = y - 0.5, pz = z - 0.5;
        // Every surface point lies at least 0.5 from the cube centre, so l is never zero.
        const double l = std::sqrt(px * px + py * py + pz * pz);
        return mudbox::Vector(float(radius * px / l), float(radius * py / l), float(radius * pz / l));
    });
}

MeshData MakeBox(const mudbox::Vector& size, bool quads)
{
    return CubeSurface(1, quads, [size](double x, double y, double z) {
        return mudbox::Vector(float((x - 0.5) * size.x), float((y - 0.5) * size.y), float((z - 0.5) * size.z));
    });
}

MeshData MakeTorus(float radius, float tube, int segments, bool quads)
{
    MeshData data;
    data.quads = quads;
    // Segments 8 gives 8 steps around the ring and 4 around the tube, for 32 vertices and 32
    // quads.
    const int nu = std::max(segments, 3), nv = std::max(segments / 2, 3);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double u = 2 * Pi * i / nu, v = 2 * Pi * j / nv;
            const double ring = radius + tube * std::cos(v);
            data.positions.emplace_back(float(ring * std::cos(u)), float(tube * std::sin(v)), float(ring * std::sin(u)));
        }
    // The modulo wraps the last row and column onto the first, so the surface closes with no seam
    // vertices.
    auto id = [&](int i, int j) { return std::uint32_t((i % nu) * nv + (j % nv)); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) AddFace(data, id(i, j), id(i, j + 1), id(i + 1, j + 1), id(i + 1, j));
    return data;
}

MeshData MakeGrid(float sizeX, float sizeZ, int divisionsX, int divisionsZ, bool quads)
{
    MeshData data;
    data.quads = quads;
    const int nx = std::max(divisionsX, 1), nz = std::max(divisionsZ, 1);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j)
            data.positions.emplace_back(float((double(i) / nx - 0.5) * sizeX), 0.0f, float((double(j) / nz - 0.5) * sizeZ));
    // Row-major: with nz = 2, vertex (1, 0) is 3.
    auto id = [&](int i, int j) { return std::uint32_t(i * (nz + 1) + j); };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) AddFace(data, id(i, j), id(i, j + 1), id(i + 1, j + 1), id(i + 1, j));
    return data;
}

MeshStats Measure(const mudbox::Geometry* g)
{
    MeshStats stats;
    const mudbox::Mesh* mesh = g->CurrentLevel();
    if (!mesh) return stats;
    const mudbox::Matrix m = g->Transform()->LocalToWorld();
    std::vector<mudbox::Vector> world(mesh->VertexCount());
    double sx = 0, sy = 0, sz = 0;
    for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i) {
        world[i] = m.Transform(mesh->VertexPosition(i), 1.0f);
        stats.box.Extend(world[i]);
        sx += world[i].x;
        sy += world[i].y;
        sz += world[i].z;
    }
    // The plain mean of the transformed vertices, not weighted by area.
    if (!world.empty())
        stats.centroid = mudbox::Vector(float(sx / world.size()), float(sy / world.size()), float(sz / world.size()));

    const int n = mesh->CornersPerFace();
    // The directed edges as one sorted list: a few bytes an edge, so that measuring a large result
    // right after a plug-in made it asks little more of the memory the plug-in left.
    std::vector<std::uint64_t> directed;
    directed.reserve(std::size_t(mesh->FaceCount()) * std::size_t(n));
    // Packs the start vertex in the high 32 bits and the end vertex in the low 32.
    auto key = [](std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; };
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f) {
        for (int s = 0; s < n; ++s) {
            const bool adjacent = n == 4 ? mesh->HasAdjacentQuad(f, s) : mesh->HasAdjacentTriangle(f, s);
            // closed is only ever cleared here, when a side's adjacency flag reports no neighbour.
            if (!adjacent) stats.closed = false;
            directed.push_back(key(mesh->Index(f, s), mesh->Index(f, (s + 1) % n)));
        }
        const mudbox::Vector p0 = world[mesh->Index(f, 0)];
        for (int c = 1; c + 1 < n; ++c) {
            const mudbox::Vector p1 = world[mesh->Index(f, c)], p2 = world[mesh->Index(f, c + 1)];
            const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
            const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
            const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
            // Half the cross product's length is the triangle's area. The triple product over 6 is
            // the signed volume of the tetrahedron with the origin; these sum to the enclosed
            // volume for outward winding.
            stats.area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
            stats.volume += (double(p0.x) * (double(p1.y) * p2.z - double(p1.z) * p2.y) +
                             double(p0.y) * (double(p1.z) * p2.x - double(p1.x) * p2.z) +
                             double(p0.z) * (double(p1.x) * p2.y - double(p1.y) * p2.x)) / 6.0;
        }
    }
    // Watertight: every directed edge once, and its reverse once.
    std::sort(directed.begin(), directed.end());
    for (std::size_t i = 0; i < directed.size() && stats.watertight; ++i) {
        const std::uint64_t edge = directed[i];
        // Swapping the halves gives the reversed edge.
        const std::uint64_t back = key(std::uint32_t(edge & 0xffffffffu), std::uint32_t(edge >> 32));
        // The list is sorted, so a repeat of this edge would sit right next to it.
        const bool once = i + 1 == directed.size() || directed[i + 1] != edge;
        const bool reversed = std::binary_search(directed.begin(), directed.end(), back);
        stats.watertight = once && reversed;
    }
    // An empty mesh counts as closed and watertight.
    if (mesh->FaceCount() == 0) stats.watertight = stats.closed = true;
    return stats;
}

} // namespace minihost
