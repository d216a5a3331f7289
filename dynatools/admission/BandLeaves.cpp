#include "dynatools/admission/BandLeaves.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double LeafVoxels = 8.0;
// The grid's cells, one bit each, at most this many: coarser cells past it.
constexpr double MostCells = double(1 << 24);
// A face whose band box spans more cells than this is left to the area's measure, which already
// counts a long face's tube: marking stays within a bounded time a face.
constexpr double MostCellsPerFace = 4096.0;

} // namespace

BandLeaves::BandLeaves(const double lo[3], const double hi[3], double voxelSize, double bandVoxels)
    : voxelsPerUnit_(1.0 / voxelSize), bandVoxels_(bandVoxels)
{
    // In floating point until the grid is known to be small: a box may span any finite extent.
    double first[3], leaves[3];
    for (int k = 0; k < 3; ++k) {
        first[k] = std::floor(std::ceil(lo[k] * voxelsPerUnit_ - bandVoxels_) / LeafVoxels);
        leaves[k] =
            std::floor(std::floor(hi[k] * voxelsPerUnit_ + bandVoxels_) / LeafVoxels) - first[k] + 1.0;
    }
    const auto cellsAlong = [&](int k) { return std::ceil(std::ldexp(leaves[k], -cellShift_)); };
    while (cellsAlong(0) * cellsAlong(1) * cellsAlong(2) > MostCells)
        ++cellShift_;
    // A box within the library's voxel coordinates has leaf coordinates well within 64 bits.
    for (int k = 0; k < 3; ++k) {
        origin_[k] = std::int64_t(std::clamp(first[k], -4e15, 4e15));
        cells_[k] = std::int64_t(cellsAlong(k));
    }
    marks_.assign(std::size_t((cells_[0] * cells_[1] * cells_[2] + 63) / 64), 0);
}

inline std::int64_t BandLeaves::CellOf(double leaf, int axis) const
{
    // Clamped in floating point before it becomes an integer.
    const double cell = std::ldexp(leaf - double(origin_[axis]), -cellShift_);
    return std::int64_t(std::clamp(std::floor(cell), 0.0, double(cells_[axis] - 1)));
}

bool BandLeaves::Add(const double* corners, int cornerTotal)
{
    double firstLeaf[3], lastLeaf[3], faceLeaves = 1.0, faceCells = 1.0;
    std::int64_t from[3], to[3];
    for (int k = 0; k < 3; ++k) {
        double lo = corners[k], hi = corners[k];
        for (int c = 1; c < cornerTotal; ++c) {
            lo = std::min(lo, corners[3 * c + k]);
            hi = std::max(hi, corners[3 * c + k]);
        }
        firstLeaf[k] = std::floor(std::ceil(lo * voxelsPerUnit_ - bandVoxels_) / LeafVoxels);
        lastLeaf[k] = std::floor(std::floor(hi * voxelsPerUnit_ + bandVoxels_) / LeafVoxels);
        faceLeaves *= std::max(lastLeaf[k] - firstLeaf[k] + 1.0, 1.0);
        from[k] = CellOf(firstLeaf[k], k);
        to[k] = CellOf(lastLeaf[k], k);
        faceCells *= double(to[k] - from[k] + 1);
    }
    if (!(faceCells <= MostCellsPerFace))
        return false;
    facesLeaves_ += faceLeaves;
    for (std::int64_t i = from[0]; i <= to[0]; ++i)
        for (std::int64_t j = from[1]; j <= to[1]; ++j)
            for (std::int64_t k = from[2]; k <= to[2]; ++k) {
                const std::int64_t cell = (i * cells_[1] + j) * cells_[2] + k;
                std::uint64_t& word = marks_[std::size_t(cell >> 6)];
                const std::uint64_t bit = std::uint64_t(1) << (cell & 63);
                if (!(word & bit)) {
                    word |= bit;
                    ++touched_;
                }
            }
    return true;
}

double BandLeaves::Leaves() const
{
    if (cellShift_ == 0)
        return touched_;
    return std::min(touched_ * std::ldexp(1.0, 3 * cellShift_), facesLeaves_);
}
