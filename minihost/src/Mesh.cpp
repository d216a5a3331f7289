#include "minihost/Host.h"
#include "mudbox/Mesh.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace mudbox {

// ---- Topology ----
void Topology::SetFaceCount(std::uint32_t count)
{
    m_faceCount = count;
    m_indices.assign(std::size_t(count) * CornersPerFace(), 0);
    m_adjacent.assign(std::size_t(count) * CornersPerFace(), 0);
    m_faceSelected.assign(count, 0);
}

bool Topology::HasSelectedFaces() const
{
    return std::any_of(m_faceSelected.begin(), m_faceSelected.end(), [](std::uint8_t s) { return s != 0; });
}

void Topology::RebuildAdjacency()
{
    // Sides bucketed by their lower vertex (a counting sort): a side has a neighbour when its
    // bucket holds its upper vertex twice or more. Each bucket counts its upper vertices on the
    // vertices themselves, stamped with the bucket, so that a vertex shared by a great many faces
    // costs no more than its sides: linear time whatever the mesh, and cache-friendly on meshes
    // of millions of faces, where buckets are short and near each other.
    const int n = CornersPerFace();
    const std::size_t sides = std::size_t(m_faceCount) * n;
    std::uint32_t vertices = 0;
    for (std::uint32_t v : m_indices) vertices = std::max(vertices, v + 1);
    // A side's lower and upper vertex.
    auto ends = [&](std::size_t side) {
        const std::uint32_t f = std::uint32_t(side / n), s = std::uint32_t(side % n);
        const std::uint32_t a = Index(f, s), b = Index(f, (s + 1) % n);
        return std::pair<std::uint32_t, std::uint32_t>(std::min(a, b), std::max(a, b));
    };
    std::vector<std::uint32_t> start(std::size_t(vertices) + 1, 0);
    for (std::size_t i = 0; i < sides; ++i) ++start[ends(i).first + 1];
    for (std::size_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    std::vector<std::uint32_t> bucket(sides); // the upper vertex of each side, then whether it is shared
    for (std::size_t i = 0; i < sides; ++i) {
        const auto [a, b] = ends(i);
        bucket[fill[a]++] = b;
    }
    std::vector<std::uint32_t> stamp(vertices, vertices); // the bucket that last counted the vertex
    std::vector<std::uint8_t> uses(vertices, 0);             // how often it did, up to 2
    for (std::uint32_t a = 0; a < vertices; ++a) {
        for (std::uint32_t k = start[a]; k < start[a + 1]; ++k) {
            const std::uint32_t b = bucket[k];
            uses[b] = stamp[b] == a ? 2 : 1;
            stamp[b] = a;
        }
        for (std::uint32_t k = start[a]; k < start[a + 1]; ++k) bucket[k] = uses[bucket[k]] >= 2 ? 1 : 0;
    }
    // A bucket lists its sides in the order of the sides.
    std::copy(start.begin(), start.end() - 1, fill.begin());
    for (std::size_t i = 0; i < sides; ++i) m_adjacent[i] = std::uint8_t(bucket[fill[ends(i).first]++]);
}

// ---- Mesh ----
void Mesh::SetVertexCount(std::uint32_t count)
{
    m_vertices.assign(count, Vertex{});
    m_normals.clear();
}

void Mesh::RebuildDerived(bool adjacency, bool normals)
{
    if (adjacency) RebuildAdjacency();
    if (!normals) return;
    m_normals.assign(m_vertices.size(), Vector());
    const int n = CornersPerFace();
    for (std::uint32_t f = 0; f < m_faceCount; ++f) {
        Vector faceNormal; // twice the area times the unit normal
        const Vector p0 = m_vertices[Index(f, 0)].position;
        for (int c = 1; c + 1 < n; ++c) {
            const Vector a = m_vertices[Index(f, c)].position - p0;
            const Vector b = m_vertices[Index(f, c + 1)].position - p0;
            faceNormal += Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        }
        for (int c = 0; c < n; ++c) m_normals[Index(f, c)] += faceNormal;
    }
    for (Vector& v : m_normals) v = v.Normalized();
}

AxisAlignedBoundingBox Mesh::BoundingBox() const
{
    AxisAlignedBoundingBox box;
    for (const Vertex& v : m_vertices) box.Extend(v.position);
    return box;
}

// ---- Transformation ----
Matrix Transformation::LocalToWorld() const
{
    auto rotation = [](int axis, float degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        const float c = float(std::cos(r)), s = float(std::sin(r));
        Matrix m;
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        m.m[i][i] = c;
        m.m[i][j] = -s;
        m.m[j][i] = s;
        m.m[j][j] = c;
        return m;
    };
    Matrix scale;
    scale.m[0][0] = m_scale.x;
    scale.m[1][1] = m_scale.y;
    scale.m[2][2] = m_scale.z;
    Matrix m = rotation(2, m_rotation.z) * rotation(1, m_rotation.y) * rotation(0, m_rotation.x) * scale;
    m.m[0][3] = m_position.x;
    m.m[1][3] = m_position.y;
    m.m[2][3] = m_position.z;
    return m;
}

// ---- Geometry ----
Geometry::Geometry() = default;
Geometry::~Geometry() = default;

Node* Geometry::CreateInstances(unsigned int count)
{
    Geometry* first = nullptr;
    for (unsigned int i = 0; i < std::max(count, 1u); ++i) {
        auto g = std::make_unique<Geometry>();
        g->Initialize();
        if (!first) first = g.get();
        minihost::Host::Instance().AdoptGeometry(std::move(g));
    }
    return first;
}

void Geometry::AttachLevel(SubdivisionLevel* level, int index)
{
    const auto at = std::min<std::size_t>(std::size_t(std::max(index, 0)), m_levels.size());
    m_levels.insert(m_levels.begin() + std::ptrdiff_t(at), level);
    if (!m_current) m_current = level;
}

void Geometry::MakeLevelCurrent(SubdivisionLevel* level) { m_current = level; }

} // namespace mudbox
