#include "dynatools/LevelSetBudget.h"

#include "dynatools/CurveCutter.h"
#include "dynatools/CutterClipping.h"
#include "dynatools/LevelSetAction.h"
#include "dynatools/ProcessMemory.h"

#include "plugin/GeometryHelpers.h"
#include "plugin/ReportError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// The conversions' narrow band, in voxels on each side of the surface.
constexpr double HalfWidth = 3.0;
// The band plus the voxel the mesher's stencil reaches beyond it.
constexpr double BandVoxels = HalfWidth + 1.0;
// Voxel coordinates are 32-bit. Staying within 2^30 leaves room for the library's own sums of
// coordinates (box extents, node origins plus node sizes) on either side.
constexpr double LargestVoxelCoordinate = double(std::int64_t(1) << 30) - 4096.0;
// Peak bytes for a whole DynaSkin (the library's trees and temporaries, the meshing and the
// result mesh) per voxel of the band estimated below: 58 on a sphere of 1 million band voxels,
// 80 to 85 on spheres of 4 to 60 million. Taken lower so that only what clearly cannot fit is refused: bands overlap on
// thin parts and folds, where the estimate runs high.
constexpr double BytesPerBandVoxel = 64.0;
constexpr double Pi = 3.14159265358979323846;
// A source too small for its area to count still takes a few of the library's 8^3 leaves.
constexpr double SmallestBandVoxels = 8.0 * 512.0;

struct Box {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    void Add(const double p[3])
    {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    bool IsEmpty() const { return lo[0] > hi[0]; }
    /// The largest voxel coordinate the box reaches, its band included.
    double ReachInVoxels(double voxelSize) const
    {
        double reach = 0.0;
        for (int k = 0; k < 3; ++k)
            reach = std::max({reach, std::fabs(lo[k]), std::fabs(hi[k])});
        return reach / voxelSize + BandVoxels;
    }
    /// Voxels in the box grown by the band on every side: no level set of anything inside it
    /// has more active voxels.
    double GrownVoxels(double voxelSize) const
    {
        double voxels = 1.0;
        for (int k = 0; k < 3; ++k)
            voxels *= (hi[k] - lo[k]) / voxelSize + 2.0 * BandVoxels;
        return voxels;
    }
};

/// What one source asks of the conversion at one voxel size.
struct SourceSurvey {
    bool finite = true;
    Box usedBox; // the world positions the faces use (or a box around them): the voxels addressed
    double bandVoxels = 0.0;
};

void Cross(const double u[3], const double v[3], double out[3])
{
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

/// The corners of face f as world positions in double, or false when an index is out of range.
template <int Corners>
bool FaceCorners(const mudbox::Mesh* mesh, const std::vector<mudbox::Vector>& world, std::uint32_t f,
                 double p[Corners][3])
{
    for (int c = 0; c < Corners; ++c) {
        const std::uint32_t v = Corners == 3 ? mesh->TriangleIndex(f, c) : mesh->QuadIndex(f, c);
        if (v >= world.size())
            return false;
        p[c][0] = world[v].x;
        p[c][1] = world[v].y;
        p[c][2] = world[v].z;
    }
    return true;
}

/// The volume of the faces' bands, face by face. The band around a face holds at least the slab
/// of its area and the tube around its longest edge; the tube only counts for edges well longer
/// than the band is thick, where neighbouring faces' tubes no longer overlap (long slivers,
/// far-flung vertices).
template <int Corners>
double BandVolume(const mudbox::Mesh* mesh, const std::vector<mudbox::Vector>& world, double band)
{
    const std::uint32_t faceTotal = FaceTotal(mesh);
    double volume = 0.0;
    for (std::uint32_t f = 0; f < faceTotal; ++f) {
        double p[Corners][3];
        if (!FaceCorners<Corners>(mesh, world, f, p))
            continue;
        // Half the cross product of the diagonals: a triangle's area, a quad's projected area.
        double u[3], v[3], n[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = p[Corners == 3 ? 1 : 2][k] - p[0][k];
            v[k] = p[Corners - 1][k] - p[Corners == 3 ? 0 : 1][k];
        }
        Cross(u, v, n);
        const double area = 0.5 * Length(n);
        double longestSquared = 0.0;
        for (int c = 0; c < Corners; ++c) {
            const int d = (c + 1) % Corners;
            const double e[3] = {p[d][0] - p[c][0], p[d][1] - p[c][1], p[d][2] - p[c][2]};
            longestSquared = std::max(longestSquared, e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        }
        const double slab = 2.0 * band * area;
        const double tube =
            longestSquared > 16.0 * band * band ? Pi * band * band * std::sqrt(longestSquared) : 0.0;
        volume += std::max(slab, tube);
    }
    return volume;
}

/// The box of the world positions that the faces use.
template <int Corners>
Box UsedBox(const mudbox::Mesh* mesh, const std::vector<mudbox::Vector>& world)
{
    Box box;
    const std::uint32_t faceTotal = FaceTotal(mesh);
    for (std::uint32_t f = 0; f < faceTotal; ++f) {
        double p[Corners][3];
        if (FaceCorners<Corners>(mesh, world, f, p))
            for (int c = 0; c < Corners; ++c)
                box.Add(p[c]);
    }
    return box;
}

/// The world positions as the conversion computes them (in float).
std::vector<mudbox::Vector> WorldPositions(const mudbox::Mesh* mesh, const mudbox::Matrix& toWorld)
{
    const std::uint32_t vertexTotal = VertexTotal(mesh);
    std::vector<mudbox::Vector> world;
    world.reserve(vertexTotal);
    for (std::uint32_t i = 0; i < vertexTotal; ++i)
        world.push_back(toWorld.Transform(mesh->VertexData(i).position, 1.0f));
    return world;
}

/// The world positions as the conversion computes them (in float), checked and surveyed in
/// double so that far or huge coordinates cannot overflow the survey itself. A source whose
/// whole grown box holds no more than plainlyFits voxels is taken at that bound: no level set
/// inside it can have more, and the faces need not be walked.
SourceSurvey Survey(const mudbox::Geometry* geometry, double voxelSize, double plainlyFits)
{
    SourceSurvey survey;
    const mudbox::Mesh* const mesh = GeometryCurrentLevel(geometry);
    const std::uint32_t vertexTotal = VertexTotal(mesh);
    const mudbox::Matrix toWorld = TransformMatrix(TransformOfGeometry(geometry));
    Box allBox;
    for (std::uint32_t i = 0; i < vertexTotal; ++i) {
        const mudbox::Vector p = toWorld.Transform(mesh->VertexData(i).position, 1.0f);
        if (!IsFinite(p)) {
            survey.finite = false;
            return survey;
        }
        const double d[3] = {p.x, p.y, p.z};
        allBox.Add(d);
    }
    if (FaceTotal(mesh) == 0)
        return survey;

    // The box of every vertex stands for the box of the used ones unless it reaches beyond the
    // voxel coordinates: only then can an unused far vertex decide, and the faces are walked
    // once more.
    survey.usedBox = allBox;
    const bool inRange = allBox.ReachInVoxels(voxelSize) <= LargestVoxelCoordinate;
    if (inRange && allBox.GrownVoxels(voxelSize) <= plainlyFits) {
        survey.bandVoxels = SmallestBandVoxels + allBox.GrownVoxels(voxelSize);
        return survey;
    }

    const bool triangles = FaceKind(mesh) == 0;
    const std::vector<mudbox::Vector> world = WorldPositions(mesh, toWorld);
    if (!inRange)
        survey.usedBox = triangles ? UsedBox<3>(mesh, world) : UsedBox<4>(mesh, world);
    const double band = HalfWidth * voxelSize;
    const double bandVolume = triangles ? BandVolume<3>(mesh, world, band) : BandVolume<4>(mesh, world, band);
    const double voxelVolume = voxelSize * voxelSize * voxelSize;
    survey.bandVoxels = SmallestBandVoxels;
    if (!survey.usedBox.IsEmpty())
        survey.bandVoxels += std::min(bandVolume / voxelVolume, survey.usedBox.GrownVoxels(voxelSize));
    return survey;
}

/// Band voxels that plainly fit the memory within reach: a sixteenth of it, so that taking a
/// source's whole box for its band, where that is this small, cannot turn an action that fits
/// into one that is refused.
double PlainlyFittingVoxels(std::uint64_t withinReach) { return double(withinReach) / BytesPerBandVoxel / 16.0; }

void ReportNotFinite() { ReportError(QStringLiteral("Geometry has invalid vertex positions (not finite numbers).")); }

/// Refuses, with the memory message, voxels beyond the library's coordinates or more band
/// voxels than the memory within reach holds.
bool FitsInMemory(const QString& actionName, double reachInVoxels, double bandVoxels,
                  std::uint64_t withinReach)
{
    if (reachInVoxels > LargestVoxelCoordinate || bandVoxels * BytesPerBandVoxel > double(withinReach)) {
        ReportOutOfMemory(actionName);
        return false;
    }
    return true;
}

/// What the sources' own level sets ask for together: the largest voxel coordinate they reach
/// and their band voxels.
struct SourcesNeed {
    double reachInVoxels = 0.0;
    double bandVoxels = 0.0;
};

/// Surveys every source in order. Returns false after showing one error box: the invalid-position
/// one for the first source that is not finite, the memory one (naming actionName) when memory
/// runs out for the survey itself.
bool SurveySources(const QString& actionName, double voxelSize,
                   std::initializer_list<const mudbox::Geometry*> sources, std::uint64_t withinReach,
                   SourcesNeed& need)
{
    try {
        for (const mudbox::Geometry* source : sources) {
            const SourceSurvey survey = Survey(source, voxelSize, PlainlyFittingVoxels(withinReach));
            if (!survey.finite) {
                ReportNotFinite();
                return false;
            }
            if (!survey.usedBox.IsEmpty())
                need.reachInVoxels = std::max(need.reachInVoxels, survey.usedBox.ReachInVoxels(voxelSize));
            need.bandVoxels += survey.bandVoxels;
        }
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(actionName);
        return false;
    }
    return true;
}

} // namespace

bool AcceptLevelSetSources(const QString& actionName, double voxelSize,
                           std::initializer_list<const mudbox::Geometry*> sources)
{
    const std::uint64_t withinReach = MemoryWithinReach();
    SourcesNeed need;
    return SurveySources(actionName, voxelSize, sources, withinReach, need) &&
           FitsInMemory(actionName, need.reachInVoxels, need.bandVoxels, withinReach);
}

bool AcceptCutSource(const mudbox::Geometry* object, double voxelSize, std::size_t mirrorImages, bool splitOnly)
{
    const QString actionName = QStringLiteral("DynaCut");
    const std::uint64_t withinReach = MemoryWithinReach();
    SourcesNeed need;
    if (!SurveySources(actionName, voxelSize, {object}, withinReach, need))
        return false;

    // Each prism is cut down to the object's world box grown by a margin; its band is at most
    // the slab of that box's surface, and never more voxels than the box grown once more holds.
    const mudbox::AxisAlignedBoundingBox world = ObjectWorldBox(object);
    if (!world.IsEmpty()) {
        Box grown;
        const double margin = CutterClipMargin(voxelSize);
        const double lo[3] = {world.min.x - margin, world.min.y - margin, world.min.z - margin};
        const double hi[3] = {world.max.x + margin, world.max.y + margin, world.max.z + margin};
        grown.Add(lo);
        grown.Add(hi);
        const double a = hi[0] - lo[0], b = hi[1] - lo[1], c = hi[2] - lo[2];
        const double surface = 2.0 * (a * b + b * c + c * a);
        const double prismVoxels =
            std::min(2.0 * HalfWidth * surface / (voxelSize * voxelSize), grown.GrownVoxels(voxelSize)) +
            SmallestBandVoxels;
        need.bandVoxels += double(1 + mirrorImages) * prismVoxels;
        need.reachInVoxels = std::max(need.reachInVoxels, grown.ReachInVoxels(voxelSize));
    }
    if (splitOnly)
        need.bandVoxels *= 2.0;
    return FitsInMemory(actionName, need.reachInVoxels, need.bandVoxels, withinReach);
}
