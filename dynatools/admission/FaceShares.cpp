#include "dynatools/admission/FaceShares.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells two leaves wide (the library's leaves are 8 voxels wide). A face touches the leaves within
// about two voxels of it (the voxelizer works out distances in the voxels next to every voxel it
// passes through); a cell holds four leaves' worth of surface, more than the leaves a face's reach
// adds, so the cells of the faces themselves are enough, and a thread whose share is scattered
// touches every cell at least as soon as it would every leaf: a spread is never taken for less
// than it is.
constexpr double CellVoxels = 16.0;
// Past this many cells the grid is made coarser, which only adds to the overlap it finds.
constexpr double MostCells = double(1 << 20);
// Shares of a mesh in spatial order still meet along their seams, and the library cuts the face
// list more finely than one run a thread: the memory figures are fitted on such meshes (up to
// about a quarter more cells on 8 threads at densities 7 to 10), so that much is in them already.
constexpr double SeamCopiesPerShare = 0.035;
// A face whose box spans more cells than this marks only the cells of its corners.
constexpr std::int64_t MostCellsPerFace = 64;

} // namespace

FaceShares::FaceShares(const double lo[3], const double hi[3], double voxelSize, std::uint32_t faceTotal,
                       unsigned threads)
    : perCell_(CellVoxels * voxelSize), faceTotal_(faceTotal), shares_(std::clamp(threads, 1u, 65535u))
{
    double spans[3];
    for (int k = 0; k < 3; ++k) {
        lo_[k] = lo[k];
        spans[k] = hi[k] - lo[k];
    }
    // In floating point until the grid is known to be small: a box may span any finite extent.
    const auto cellsAlong = [&](int k) { return std::floor(spans[k] / perCell_) + 1.0; };
    while (cellsAlong(0) * cellsAlong(1) * cellsAlong(2) > MostCells)
        perCell_ *= 2.0;
    cellsPerUnit_ = 1.0 / perCell_;
    for (int k = 0; k < 3; ++k)
        cells_[k] = std::int64_t(cellsAlong(k));
    if (shares_ > 1 && faceTotal_ > 0)
        stamps_.assign(std::size_t(cells_[0] * cells_[1] * cells_[2]), 0);
}

inline std::int64_t FaceShares::CellOf(double x, int axis) const
{
    // Clamped in floating point before it becomes an integer; truncation floors what is left.
    return std::int64_t(std::clamp((x - lo_[axis]) * cellsPerUnit_, 0.0, double(cells_[axis] - 1)));
}

inline void FaceShares::Mark(std::int64_t i, std::int64_t j, std::int64_t k, std::uint16_t stamp)
{
    std::uint16_t& last = stamps_[std::size_t((i * cells_[1] + j) * cells_[2] + k)];
    if (last == stamp)
        return;
    if (last == 0)
        ++touched_;
    last = stamp;
    ++touchedByShares_;
}

void FaceShares::Add(std::uint32_t face, const double* corners, int cornerTotal)
{
    if (stamps_.empty() || face >= faceTotal_)
        return;
    // Shares follow the face order, so a cell stamped by a later share is never met by an
    // earlier one again.
    const auto stamp = std::uint16_t(std::uint64_t(face) * shares_ / faceTotal_ + 1);
    std::int64_t from[3], to[3];
    for (int k = 0; k < 3; ++k) {
        double lo = corners[k], hi = corners[k];
        for (int c = 1; c < cornerTotal; ++c) {
            lo = std::min(lo, corners[3 * c + k]);
            hi = std::max(hi, corners[3 * c + k]);
        }
        from[k] = CellOf(lo, k);
        to[k] = CellOf(hi, k);
    }
    if ((to[0] - from[0] + 1) * (to[1] - from[1] + 1) * (to[2] - from[2] + 1) > MostCellsPerFace) {
        for (int c = 0; c < cornerTotal; ++c)
            Mark(CellOf(corners[3 * c], 0), CellOf(corners[3 * c + 1], 1), CellOf(corners[3 * c + 2], 2),
                 stamp);
        return;
    }
    for (std::int64_t i = from[0]; i <= to[0]; ++i)
        for (std::int64_t j = from[1]; j <= to[1]; ++j)
            for (std::int64_t k = from[2]; k <= to[2]; ++k)
                Mark(i, j, k, stamp);
}

double FaceShares::ExtraCopies() const
{
    if (touched_ <= 0.0)
        return 0.0;
    return std::max(0.0, touchedByShares_ / touched_ - 1.0 - SeamCopiesPerShare * (shares_ - 1.0));
}
