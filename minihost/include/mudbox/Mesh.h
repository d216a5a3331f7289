#pragma once
// Meshes, subdivision levels, transformations and geometries (scene objects).

#include "mudbox/Math.h"
#include "mudbox/Node.h"

#include <cstdint>
#include <vector>

namespace mudbox {

/// One vertex record. The position is first; byte 16 holds the flags, whose bit 7 marks a
/// selected vertex (the host sets it on the corners of selected faces).
struct Vertex {
    Vector position;          // bytes 0..11
    std::uint32_t reserved;   // bytes 12..15
    std::uint8_t flags;       // byte 16
    std::uint8_t padding[3];  // bytes 17..19

    static constexpr std::uint8_t SelectedBit = 0x80;
};
static_assert(sizeof(Vertex) == 20, "vertex record layout");

/// Face connectivity. A mesh holds faces of one kind: quads (FaceType 1) or triangles (0).
/// Side s of a face is the edge from corner s to corner s + 1 (the last corner wraps to 0).
class Topology : public Node {
public:
    enum FaceType { typeTriangular = 0, typeQuadric = 1 };

    explicit Topology(FaceType type) : m_type(type) {}

    FaceType Type() const { return m_type; }
    int CornersPerFace() const { return m_type == typeQuadric ? 4 : 3; }
    std::uint32_t FaceCount() const { return m_faceCount; }
    void SetFaceCount(std::uint32_t count);

    std::uint32_t QuadIndex(std::uint32_t face, std::uint32_t corner) const { return m_indices[face * 4 + corner]; }
    std::uint32_t TriangleIndex(std::uint32_t face, std::uint32_t corner) const { return m_indices[face * 3 + corner]; }
    void SetQuadIndex(std::uint32_t face, std::uint32_t corner, std::uint32_t vertex) { m_indices[face * 4 + corner] = vertex; }
    void SetTriangleIndex(std::uint32_t face, std::uint32_t corner, std::uint32_t vertex) { m_indices[face * 3 + corner] = vertex; }
    /// Index of a corner whatever the face kind.
    std::uint32_t Index(std::uint32_t face, std::uint32_t corner) const { return m_indices[face * CornersPerFace() + corner]; }

    /// Whether another face shares that side (from the last rebuild of derived data).
    bool HasAdjacentQuad(std::uint32_t face, std::uint32_t side) const { return m_adjacent[face * 4 + side] != 0; }
    bool HasAdjacentTriangle(std::uint32_t face, std::uint32_t side) const { return m_adjacent[face * 3 + side] != 0; }

    bool IsFaceSelected(std::uint32_t face) const { return m_faceSelected[face] != 0; }
    void SetFaceSelected(std::uint32_t face, bool selected) { m_faceSelected[face] = selected ? 1 : 0; }
    bool HasSelectedFaces() const;

protected:
    /// Rebuilds side adjacency by a counting sort of the sides on their vertices (linear time).
    void RebuildAdjacency();

    FaceType m_type;
    std::uint32_t m_faceCount = 0;
    std::vector<std::uint32_t> m_indices;
    std::vector<std::uint8_t> m_adjacent;
    std::vector<std::uint8_t> m_faceSelected;
};

/// Vertex data on top of the topology.
class Mesh : public Topology {
public:
    explicit Mesh(FaceType type) : Topology(type) {}

    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(m_vertices.size()); }
    void SetVertexCount(std::uint32_t count);

    const Vertex& VertexData(std::uint32_t i) const { return m_vertices[i]; }
    Vertex& VertexData(std::uint32_t i) { return m_vertices[i]; }
    Vector VertexPosition(std::uint32_t i) const { return m_vertices[i].position; }
    void SetVertexPosition(std::uint32_t i, const Vector& p) { m_vertices[i].position = p; }
    /// Unit, area-weighted vertex normal from the last rebuild (zero for an isolated vertex).
    Vector VertexNormal(std::uint32_t i) const { return i < m_normals.size() ? m_normals[i] : Vector(); }

    /// Rebuilds the adjacency and, when asked, the vertex normals.
    void RebuildDerived(bool adjacency, bool normals);
    /// Ends an edit; the host keeps no edit state, so this only counts calls.
    void FinishEdit(bool) { ++m_finishedEdits; }
    int FinishedEdits() const { return m_finishedEdits; }

    /// Local-space box around the vertices.
    AxisAlignedBoundingBox BoundingBox() const;

private:
    std::vector<Vertex> m_vertices;
    std::vector<Vector> m_normals;
    int m_finishedEdits = 0;
};

/// A mesh that serves as one subdivision level of a geometry. The host's CreateMesh makes
/// meshes of this class, so any mesh it returns can be attached as a level.
class SubdivisionLevel : public Mesh {
public:
    explicit SubdivisionLevel(FaceType type) : Mesh(type) {}
};

/// A geometry's placement. The local-to-world matrix is T(position) * Rz * Ry * Rx * S
/// (rotation in degrees about x, then y, then z). The pivot is where the host's manipulators
/// rotate and scale about; it does not enter the matrix, so moving it moves no vertex.
class Transformation : public Node {
public:
    Vector Position() const { return m_position; }
    void SetPosition(const Vector& p) { m_position = p; }
    Vector Rotation() const { return m_rotation; }
    void SetRotation(const Vector& degrees) { m_rotation = degrees; }
    Vector Scale() const { return m_scale; }
    void SetScale(const Vector& s) { m_scale = s; }
    Vector Pivot() const { return m_pivot; }
    void SetPivot(const Vector& worldPoint) { m_pivot = worldPoint; }

    Matrix LocalToWorld() const;
    Vector PointToWorld(const Vector& p, float w = 1.0f) const { return LocalToWorld().Transform(p, w); }

private:
    Vector m_position;
    Vector m_rotation;
    Vector m_scale{1.0f, 1.0f, 1.0f};
    Vector m_pivot;
};

/// A scene object: a transformation and subdivision levels, one of them current.
/// Geometries are made by the host (CreateInstances) and stay the host's until it shuts down,
/// whether or not they are in the scene.
class Geometry : public Node {
public:
    Geometry();
    ~Geometry() override;

    /// Makes count new geometries owned by the host, outside the scene; returns the first.
    static Node* CreateInstances(unsigned int count);

    Transformation* Transform() { return &m_transform; }
    const Transformation* Transform() const { return &m_transform; }

    SubdivisionLevel* CurrentLevel() const { return m_current; }
    /// Adds the level at the given index (clamped to the end); the host owns the level.
    void AttachLevel(SubdivisionLevel* level, int index);
    void MakeLevelCurrent(SubdivisionLevel* level);
    int LevelCount() const { return static_cast<int>(m_levels.size()); }

    bool Shown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    bool Secondary() const { return m_secondary; }
    void SetSecondary(bool secondary) { m_secondary = secondary; }

private:
    Transformation m_transform;
    std::vector<SubdivisionLevel*> m_levels;
    SubdivisionLevel* m_current = nullptr;
    bool m_shown = true;
    bool m_secondary = false;
};

} // namespace mudbox
