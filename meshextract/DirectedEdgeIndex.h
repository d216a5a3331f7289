#pragma once
// The directed edges of a mesh, for the shell builder's interior test: whether some face walks
// from vertex a to vertex b, answered without walking the whole edge list.

#include "plugin/GeometryHelpers.h"

#include <cstdint>
#include <vector>

/// Edges hashed by their start vertex. Vertex indices are dense, so a vertex index is its own
/// hash and every vertex has one bucket holding the end vertices of the edges that leave it. Each
/// bucket is kept sorted, so even a vertex shared by very many faces is searched, not walked.
/// Building and each lookup follow the mesh's own vertex order, which keeps memory access local.
class DirectedEdgeIndex {
public:
    /// Indexes every record of edges (their face and side are not kept).
    explicit DirectedEdgeIndex(const BlockArray<FaceEdge>& edges);

    /// Whether some record runs from a to b (one from b to a does not count).
    bool Contains(std::uint32_t a, std::uint32_t b) const;

private:
    // The bucket of vertex v is m_ends[m_first[v]] up to m_ends[m_first[v + 1]].
    std::vector<std::uint32_t> m_first;
    std::vector<std::uint32_t> m_ends;
};
