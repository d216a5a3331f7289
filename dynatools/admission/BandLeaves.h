#pragma once
// How many of the library's leaves (blocks of 8^3 voxels) a mesh's narrow band touches. The
// library stores a level set, and every grid it builds on the way, in whole leaves: a surface
// piece far smaller than a leaf (a tiny closed part, a rod thinner than a leaf) still costs every
// leaf its band reaches, however few of their voxels it fills.

#include <cstdint>
#include <vector>

/// Marks, on a grid of leaves round a mesh's box, the leaves each face's band box reaches, one
/// pass over the faces in any order. The marks take at most 2^24 bits (2 MB); a box of more
/// leaves is marked in coarser cells, each counted as all the leaves it holds. A face whose band box
/// spans thousands of cells is not marked (its band is measured by its area and its tube).
class BandLeaves {
  public:
    /// The mesh's box [lo, hi] in world units, the voxel size, and the band's half width in
    /// voxels. Throws std::bad_alloc.
    BandLeaves(const double lo[3], const double hi[3], double voxelSize, double bandVoxels);

    /// One face with its corners' world positions (x, y, z of each in turn). Returns whether it
    /// was marked.
    bool Add(const double* corners, int cornerTotal);

    /// The leaves the marked faces' bands reach, never fewer than they are.
    double Leaves() const;

  private:
    std::int64_t CellOf(double x, int axis) const;

    double voxelsPerUnit_ = 1.0;
    double bandVoxels_ = 0.0;
    // Cells are 2^cellShift_ leaves wide.
    int cellShift_ = 0;
    std::int64_t origin_[3] = {0, 0, 0};
    std::int64_t cells_[3] = {1, 1, 1};
    std::vector<std::uint64_t> marks_;
    double touched_ = 0.0;
    // Every face's own leaves, shared or not: another bound when cells are coarse.
    double facesLeaves_ = 0.0;
};
