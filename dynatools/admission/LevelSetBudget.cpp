#include "dynatools/admission/LevelSetBudget.h"

#include "dynatools/LevelSetAction.h"
#include "dynatools/admission/LevelSetSurvey.h"
#include "dynatools/admission/ProcessMemory.h"

#include "plugin/ReportError.h"

#include <algorithm>
#include <new>

namespace {

// What the steps of an action add to the memory resident in the process, per unit of the
// measures of LevelSetSurvey: fitted to the peaks measured on spheres, boxes, tori, long bars and
// cutter prisms at density levels 5, 7 and 10 on 2, 4 and 8 threads (bench/bench_memory), so that
// no peak of several runs of each is above its estimate: a peak varies by some 10 % from run to
// run. Memory freed by one step mostly stays with the allocator's per-thread pools: the next
// conversion takes it up again, but the level sets and meshes made meanwhile come on top of it.
// - Once per action, the library's threads starting work.
constexpr double StartBytes = 8.8 * 1048576.0;
constexpr double StartBytesPerThread = 9.0 * 1048576.0;
// - The largest conversion's working memory, per voxel of its band and per voxel for each further
//   copy of its leaves that the voxelizing threads keep.
constexpr double ConversionBytesPerBandVoxel = 23.7;
constexpr double CopyBytesPerBandVoxel = 8.3;
// - Per voxel of its band, each further copy of its leaves that the threads keep because their
//   shares of the faces spread over the same parts of the surface: whole leaves of distances and
//   of face indices round the surface, more than a piece's copy. Fitted on cube-spheres and tori
//   of 393k quads with their faces shuffled, at densities 8 and 10 on 2 and 8 threads.
constexpr double SpreadBytesPerBandVoxel = 24.0;
// - Where a curve's teeth stand closer than a leaf, the share of the cutter's conversion that each
//   further voxelizing thread keeps a copy of, for walls that all share their room (fitted on
//   combs of 400 to 500 teeth on 1, 2, 4 and 8 threads: bench/scenarios comb-400, jagged-500).
constexpr double SharedWallCopies = 0.19;
// - Each level set kept from a conversion (the object's, the cutter prism's), per voxel of its
//   band, and what uniting the mirror images adds to the cutter, per voxel its band grows by.
constexpr double GridBytesPerBandVoxel = 16.8;
constexpr double ImageBytesPerBandVoxel = 10.3;
// - The kept result's mesh, per quad: the mesher's lists and the host's mesh with its derived
//   data.
constexpr double MeshBytesPerQuad = 74.6;
// - With "Split Only": the copies of both level sets, per voxel of their bands, and the cut-away
//   part's mesh, per quad.
constexpr double SplitBytesPerBandVoxel = 2.1;
constexpr double SplitBytesPerQuad = 61.8;

// What the host needs beyond the action's peak to take over the result right after it, per quad
// of the result's mesh. minihost's report walks each mesh with its world positions and a sorted
// list of its directed edges, 39 to 47 bytes a quad on its own, partly in memory the action has
// just freed: beyond the action's peak it was measured at up to 31 bytes a quad resident (DynaBool
// union at density 7; 4 after DynaSkin at density 8 and 10) and none of address space.
constexpr double HostBytesPerResultQuad = 33.0;

double Start(unsigned threads) { return StartBytes + StartBytesPerThread * threads; }

double Working(const SurfaceMeasure& s)
{
    return (ConversionBytesPerBandVoxel + CopyBytesPerBandVoxel * s.extraCopies +
            SpreadBytesPerBandVoxel * s.spreadCopies) *
           s.bandVoxels;
}

/// The memory the host takes to take over the result beyond the action's peak.
double HostRoom(const LevelSetEstimate& estimate) { return HostBytesPerResultQuad * estimate.resultQuads; }

std::uint64_t HostRoomBytes(const LevelSetEstimate& estimate)
{
    return std::uint64_t(std::min(HostRoom(estimate), 0x1p63));
}

/// Whether the level sets stay within the voxel coordinates, and the peak, with the host's taking
/// over of the result unless withHostRoom is off, within the memory.
bool FitsInMemory(const LevelSetEstimate& estimate, std::uint64_t withinReach, bool withHostRoom = true)
{
    return WithinVoxelCoordinates(estimate.reachInVoxels) &&
           estimate.peakBytes + (withHostRoom ? HostRoom(estimate) : 0.0) <= double(withinReach);
}

} // namespace

LevelSetEstimate EstimateDynaSkin(const mudbox::Geometry* source, double voxelSize)
{
    const unsigned threads = ProcessorsWithinReach();
    const SourceMeasure s = MeasureSource(source, voxelSize, threads);
    LevelSetEstimate estimate{s.finite, s.reachInVoxels};
    estimate.peakBytes = Start(threads) + Working(s.surface) + GridBytesPerBandVoxel * s.surface.bandVoxels +
                         MeshBytesPerQuad * s.surface.quads;
    estimate.resultQuads = s.surface.quads;
    return estimate;
}

LevelSetEstimate EstimateDynaBool(const mudbox::Geometry* a, const mudbox::Geometry* b, double voxelSize)
{
    const unsigned threads = ProcessorsWithinReach();
    const SourceMeasure sa = MeasureSource(a, voxelSize, threads);
    if (!sa.finite)
        return {false};
    const SourceMeasure sb = MeasureSource(b, voxelSize, threads);
    LevelSetEstimate estimate{sb.finite, std::max(sa.reachInVoxels, sb.reachInVoxels)};
    // The combined surface has no more quads than both sources together.
    estimate.peakBytes = Start(threads) + std::max(Working(sa.surface), Working(sb.surface)) +
                         GridBytesPerBandVoxel * (sa.surface.bandVoxels + sb.surface.bandVoxels) +
                         MeshBytesPerQuad * (sa.surface.quads + sb.surface.quads);
    estimate.resultQuads = sa.surface.quads + sb.surface.quads;
    return estimate;
}

LevelSetEstimate EstimateDynaCut(const mudbox::Geometry* object, double voxelSize,
                                 const QList<mudbox::Vector>& curve,
                                 const std::vector<std::int32_t>& mirrorModes, bool splitOnly,
                                 bool profileObject)
{
    const unsigned threads = ProcessorsWithinReach();
    const SourceMeasure o = MeasureSource(object, voxelSize, threads);
    if (!o.finite)
        return {false};
    const bool acrossSide = std::find(mirrorModes.begin(), mirrorModes.end(), 0) != mirrorModes.end();
    const bool acrossUp = std::find(mirrorModes.begin(), mirrorModes.end(), 1) != mirrorModes.end();
    const CutterMeasure cutter =
        MeasureCutter(object, voxelSize, curve, acrossSide, acrossUp, threads, profileObject);
    LevelSetEstimate estimate{true, std::max(o.reachInVoxels, cutter.reachInVoxels)};

    const SurfaceMeasure& prism = cutter.prism;
    // The kept part's surface: the object's outside the cutter and the cutter's walls inside it;
    // the cut-away part's: the object's inside the cutter and the same walls.
    // Unprofiled, either part may keep the object's whole surface.
    const double within = cutter.profiled ? cutter.objectQuadsWithin : 0.0;
    const double keptQuads = std::max(0.0, o.surface.quads - within) + cutter.wallQuads;
    const double cutAwayQuads =
        (cutter.profiled ? std::min(o.surface.quads, within) : o.surface.quads) + cutter.wallQuads;
    // The united cutter's level set, walls it fills between counted by the outline they leave.
    const double kept = std::min(cutter.unitedBandVoxels, cutter.filledBandVoxels);
    double peak =
        Start(threads) + std::max(Working(o.surface), Working(prism)) +
        GridBytesPerBandVoxel * (o.surface.bandVoxels + std::min(prism.bandVoxels, cutter.filledBandVoxels)) +
        ImageBytesPerBandVoxel * std::max(0.0, kept - prism.bandVoxels) + MeshBytesPerQuad * keptQuads;
    if (splitOnly)
        peak += SplitBytesPerBandVoxel * (o.surface.bandVoxels + kept) + SplitBytesPerQuad * cutAwayQuads;
    // The prism's own conversion, before anything else is held, its walls' shared leaves copied
    // by every thread; and each mirror image's, walls and all, beside the cutter united so far,
    // the memory it leaves with the allocator taken up again by the result's mesh.
    double prismConversion =
        Start(threads) + Working(prism) * (1.0 + SharedWallCopies * cutter.sharedWalls * (threads - 1.0));
    if (!mirrorModes.empty())
        prismConversion +=
            GridBytesPerBandVoxel * (std::max(kept, cutter.prismFilledBandVoxels) + prism.bandVoxels) +
            MeshBytesPerQuad * keptQuads;
    estimate.peakBytes = std::max(peak, prismConversion);
    estimate.resultQuads = splitOnly ? std::max(keptQuads, cutAwayQuads) : keptQuads;
    return estimate;
}

namespace {

/// The largest conversion's working memory for a band of bound voxels, on as many copies as the
/// threads can make: of pieces when it is voxelized in pieces, otherwise of their shares of faces
/// in no spatial order.
double WorkingBound(double bandVoxels, bool inPieces, unsigned threads)
{
    const double copyBytes = inPieces ? CopyBytesPerBandVoxel : SpreadBytesPerBandVoxel;
    return (ConversionBytesPerBandVoxel + copyBytes * (threads - 1.0)) * bandVoxels;
}

/// A bound of a source's share: not finite, or its reach, taken over.
bool Bounded(const SourceBox& box, LevelSetEstimate& bound)
{
    bound.finite = bound.finite && box.finite;
    bound.reachInVoxels = std::max(bound.reachInVoxels, box.reachInVoxels);
    return bound.finite;
}

} // namespace

LevelSetEstimate BoundDynaSkin(const mudbox::Geometry* source, double voxelSize)
{
    const unsigned threads = ProcessorsWithinReach();
    const SourceBox s = BoxSource(source, voxelSize);
    LevelSetEstimate bound;
    if (Bounded(s, bound)) {
        bound.peakBytes = Start(threads) + WorkingBound(s.boundVoxels, s.voxelizedInPieces, threads) +
                          (GridBytesPerBandVoxel + MeshBytesPerQuad) * s.boundVoxels;
        bound.resultQuads = s.boundVoxels;
    }
    return bound;
}

LevelSetEstimate BoundDynaBool(const mudbox::Geometry* a, const mudbox::Geometry* b, double voxelSize)
{
    const unsigned threads = ProcessorsWithinReach();
    LevelSetEstimate bound;
    const SourceBox sa = BoxSource(a, voxelSize);
    if (!Bounded(sa, bound))
        return bound;
    const SourceBox sb = BoxSource(b, voxelSize);
    if (Bounded(sb, bound)) {
        bound.peakBytes = Start(threads) +
                          std::max(WorkingBound(sa.boundVoxels, sa.voxelizedInPieces, threads),
                                   WorkingBound(sb.boundVoxels, sb.voxelizedInPieces, threads)) +
                          (GridBytesPerBandVoxel + MeshBytesPerQuad) * (sa.boundVoxels + sb.boundVoxels);
        bound.resultQuads = sa.boundVoxels + sb.boundVoxels;
    }
    return bound;
}

LevelSetEstimate BoundDynaCut(const mudbox::Geometry* object, double voxelSize, bool splitOnly)
{
    const unsigned threads = ProcessorsWithinReach();
    const SourceBox o = BoxSource(object, voxelSize);
    LevelSetEstimate bound;
    if (!Bounded(o, bound))
        return bound;
    // Clipping can leave a prism of any few points, voxelized in pieces.
    const double cutter = CutterBoundVoxels(object, voxelSize);
    const double both = o.boundVoxels + cutter;
    bound.peakBytes = Start(threads) +
                      std::max(WorkingBound(o.boundVoxels, o.voxelizedInPieces, threads),
                               WorkingBound(cutter, true, threads)) +
                      GridBytesPerBandVoxel * both + ImageBytesPerBandVoxel * cutter +
                      MeshBytesPerQuad * both;
    if (splitOnly)
        bound.peakBytes += (SplitBytesPerBandVoxel + SplitBytesPerQuad) * both;
    bound.resultQuads = both;
    return bound;
}

bool AcceptEstimate(const QString& actionName, const LevelSetEstimate& estimate, std::uint64_t withinReach)
{
    if (!estimate.finite) {
        ReportError(QStringLiteral("Geometry has invalid vertex positions (not finite numbers)."));
        return false;
    }
    if (!FitsInMemory(estimate, withinReach)) {
        ReportOutOfMemory(actionName);
        return false;
    }
    return true;
}

std::optional<LevelSetAdmission>
AcceptLevelSetWork(const QString& actionName,
                   std::initializer_list<std::function<LevelSetEstimate()>> estimates)
{
    // The watch counts from here, the estimates' own passes included, against all that is within
    // reach; the admission also sets aside what the library's threads surely map under an
    // address-space limit (their stacks, the action's reserve), but not the heaps of the
    // allocator's pools, which they may never fill: a pool that does is caught by the watch. The
    // threads must still be able to start beside the heaps of the pools they make, though: a
    // thread the library cannot start ends the program.
    const ProcessFootprint before = ReadProcessFootprint();
    const std::uint64_t allWithinReach = MemoryWithinReach();
    ParallelWork work = ParallelWorkOnThreads(ProcessorsWithinReach(), LevelSetReserveBytes());
    const bool threadsStart = MemoryWithinReach(work) > 0;
    work.countPoolHeaps = false;
    const std::uint64_t withinReach = threadsStart ? MemoryWithinReach(work) : 0;
    // Under an address-space limit the host takes over the result in address space the action has
    // given back, so the closest estimate is not charged the host's room up front; the watch keeps
    // that room free while the library works. A cheaper estimate is: its room, taken from a bound
    // of the result, would leave the watch too little.
    const bool hostRoomUpFront = !AddressSpaceLimited();
    const auto admitted = [&](const LevelSetEstimate& need) {
        const std::uint64_t hostRoom = HostRoomBytes(need);
        return LevelSetAdmission{before, allWithinReach > hostRoom ? allWithinReach - hostRoom : 0};
    };
    LevelSetEstimate need;
    std::size_t made = 0;
    for (const std::function<LevelSetEstimate()>& estimate : estimates) {
        try {
            need = estimate();
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(actionName);
            return std::nullopt;
        }
        const bool closest = ++made == estimates.size();
        if (need.finite && FitsInMemory(need, withinReach, hostRoomUpFront || !closest))
            return admitted(need);
    }
    // Refused: the box the refusal shows.
    AcceptEstimate(actionName, need, withinReach);
    return std::nullopt;
}
