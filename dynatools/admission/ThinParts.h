#pragma once
// Which parts of a mesh are thinner than the library's leaves (8^3 voxels) across. A part is a set
// of faces joined by shared vertices; one thinner than a leaf in at least two directions (a tiny
// closed piece, a rod) fills every leaf its band touches only thinly, while each such leaf costs
// the library as much memory as a leaf of a broad surface.

#include "host/HostInterface.h"

#include <cstdint>
#include <vector>

class ThinParts {
  public:
    /// For a mesh of vertexTotal vertices. Throws std::bad_alloc.
    explicit ThinParts(std::uint32_t vertexTotal);

    /// Joins the parts of two vertices of one face (indices below vertexTotal).
    void Join(std::uint32_t a, std::uint32_t b);

    /// Decides, once every face is joined, which parts are thin: their box of world positions
    /// spans no more than `across` (world units) in at least two of the three axes. Throws
    /// std::bad_alloc.
    void Decide(const std::vector<mudbox::Vector>& world, double across);

    /// Whether the vertex's part is thin (after Decide).
    bool IsThin(std::uint32_t vertex) const { return thin_[part_[vertex]] != 0; }

  private:
    std::uint32_t Find(std::uint32_t v);

    // Each vertex's parent while joining, its part's number after Decide.
    std::vector<std::uint32_t> part_;
    std::vector<std::uint8_t> thin_;
};
