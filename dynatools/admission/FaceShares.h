#pragma once
// How far apart on a surface the faces lie that each voxelizing thread takes. The library hands
// each of its threads a run of the face list and keeps, per thread, a grid of every leaf its faces
// touch until all are merged: a mesh whose faces come in spatial order gives each thread a patch
// of the surface, one whose faces come in no spatial order gives every thread the whole surface.

#include <cstdint>
#include <vector>

/// Counts, over a coarse grid of cells round a mesh's box, the cells each thread's share of the
/// faces touches against the cells all faces touch. Faces are added in face order, one pass.
class FaceShares {
  public:
    /// The mesh's box [lo, hi] in world units, the voxel size, the mesh's face total and the
    /// threads that voxelize it (the face list falls into that many equal runs). Throws
    /// std::bad_alloc.
    FaceShares(const double lo[3], const double hi[3], double voxelSize, std::uint32_t faceTotal,
               unsigned threads);

    /// Face `face` (faces in increasing order) with its corners' world positions (x, y, z of each
    /// in turn). A face of few cells marks every cell of its box; a larger one only the cells round its
    /// corners, which its neighbours share, so that the shares' overlap is never taken for less than it is.
    void Add(std::uint32_t face, const double* corners, int cornerTotal);

    /// The cells the shares touch, summed, over the cells touched at all, less one: how many
    /// copies of the band's leaves beyond the first the threads keep (0 for one thread), beyond
    /// those of a mesh in spatial order.
    double ExtraCopies() const;

  private:
    std::int64_t CellOf(double x, int axis) const;
    void Mark(std::int64_t i, std::int64_t j, std::int64_t k, std::uint16_t stamp);

    double perCell_ = 1.0;
    double cellsPerUnit_ = 1.0;
    double lo_[3] = {0.0, 0.0, 0.0};
    std::int64_t cells_[3] = {1, 1, 1};
    std::uint32_t faceTotal_ = 0;
    unsigned shares_ = 1;
    // The last share (plus one) that touched each cell; 0 for none yet.
    std::vector<std::uint16_t> stamps_;
    double touchedByShares_ = 0.0;
    double touched_ = 0.0;
};
