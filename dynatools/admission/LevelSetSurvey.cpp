#include "dynatools/admission/LevelSetSurvey.h"

#include "dynatools/admission/BandLeaves.h"
#include "dynatools/cutter/CurveCutter.h"
#include "dynatools/cutter/CutterClipping.h"
#include "dynatools/admission/FaceShares.h"
#include "dynatools/cutter/MirroredOutline.h"
#include "dynatools/admission/OutlineNeighbourhood.h"
#include "dynatools/admission/ScreenProfile.h"
#include "dynatools/admission/ThinParts.h"

#include "plugin/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The conversions' narrow band, in voxels on each side of the surface.
constexpr double HalfWidth = 3.0;
// The band plus the voxel the mesher's stencil reaches beyond it.
constexpr double BandVoxels = HalfWidth + 1.0;
// Voxel coordinates are 32-bit. Staying within 2^30 leaves room for the library's own sums of
// coordinates (box extents, node origins plus node sizes) on either side.
constexpr double LargestVoxelCoordinate = double(std::int64_t(1) << 30) - 4096.0;
constexpr double Pi = 3.14159265358979323846;
// A surface too small for its area to count still takes a few of the library's 8^3 leaves.
constexpr double SmallestBandVoxels = 8.0 * 512.0;
constexpr double LeafVoxels = 8.0;
// What a leaf of a level set holds in memory, in voxels of a smooth surface's band: fitted to the
// peaks of pieces and rods far thinner than a leaf (bench/scenarios cubes-*, rods-*).
constexpr double BandVoxelsPerLeaf = 205.0;
// The library voxelizes a mesh of fewer polygons than this in pieces: each triangle is split in
// four, level after level, while it spans more than two leaves and the pieces still number fewer
// than this; the pieces run as tasks on any of the threads, each of which keeps its own copy of
// every leaf its pieces touch.
constexpr double PieceLimit = 1000.0;

struct Box {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    void Add(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    bool IsEmpty() const { return lo[0] > hi[0]; }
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

struct Vec {
    double x = 0.0, y = 0.0, z = 0.0;
};
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& u, const Vec& v)
{
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
double Length(const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
/// The sum of the absolute components: how many voxel edges of one unit a unit area with this
/// normal crosses, per unit length.
double Manhattan(const Vec& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }
Vec ToVec(const mudbox::Vector& v) { return {v.x, v.y, v.z}; }

/// How many times four the pieces of a mesh of `polygons` can multiply before they reach
/// PieceLimit.
int SplitLevels(double polygons)
{
    int levels = 0;
    for (double pieces = polygons; pieces > 0.0 && pieces < PieceLimit; pieces *= 4.0)
        ++levels;
    return levels;
}

/// The leaf copies beyond the first that threads make of a triangle's band while they voxelize
/// its pieces. A triangle split k times has 2^k rows of pieces across its height; where a row is
/// thinner than a leaf, several rows (run by different threads) touch the same leaves.
double ExtraCopies(double extentVoxels, double heightVoxels, int splitLevels, unsigned threads)
{
    // In floating point until it is no more than splitLevels: an extent may be any finite size.
    const int levels = int(std::min(std::floor(extentVoxels / (2.0 * LeafVoxels)), double(splitLevels)));
    if (levels <= 0)
        return 0.0;
    const double rows = std::ldexp(1.0, std::min(levels, 30));
    const double stacked = std::clamp(LeafVoxels * rows / std::max(heightVoxels, 1e-9), 1.0, rows);
    return std::min(double(threads), stacked) - 1.0;
}

/// The object's world box grown by the cutter's clipping margin: where a cutter is built.
Box CutterRegion(const mudbox::AxisAlignedBoundingBox& objectBox, double voxelSize)
{
    const double margin = CutterClipMargin(voxelSize);
    Box region;
    region.Add(objectBox.min.x - margin, objectBox.min.y - margin, objectBox.min.z - margin);
    region.Add(objectBox.max.x + margin, objectBox.max.y + margin, objectBox.max.z + margin);
    return region;
}

/// Area-weighted sums over a surface's triangles.
struct TriangleSums {
    double area = 0.0;
    double crossings = 0.0;  // area times the normal's Manhattan length
    double copiesArea = 0.0; // area times ExtraCopies
};

void AddTriangle(const Vec& a, const Vec& b, const Vec& c, double voxelSize, int splitLevels,
                 unsigned threads, TriangleSums& sums)
{
    const Vec n = Cross(b - a, c - a);
    const double area = 0.5 * Length(n);
    const double longest = std::max({Length(b - a), Length(c - b), Length(a - c)});
    const double extent = std::max({std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x}),
                                    std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y}),
                                    std::max({a.z, b.z, c.z}) - std::min({a.z, b.z, c.z})});
    sums.area += area;
    sums.crossings += 0.5 * Manhattan(n);
    if (splitLevels > 0 && longest > 0.0)
        sums.copiesArea +=
            area * ExtraCopies(extent / voxelSize, 2.0 * area / longest / voxelSize, splitLevels, threads);
}

/// Adds one face's band to bandVolume and its area and crossings to sums: the band round a face
/// holds at least the slab of its area and the tube round its longest side; the tube only counts
/// for sides well longer than the band is thick, where neighbouring faces' tubes no longer overlap
/// (long slivers, far-flung vertices). A quad counts its projected area (half the cross product of
/// its diagonals).
void AddFace(const Vec* p, int corners, double band, double& bandVolume, TriangleSums& sums)
{
    const Vec n = Cross(p[corners == 3 ? 1 : 2] - p[0], p[corners - 1] - p[corners == 3 ? 0 : 1]);
    const double area = 0.5 * Length(n);
    double longestSquared = 0.0;
    for (int c = 0; c < corners; ++c) {
        const Vec side = p[(c + 1) % corners] - p[c];
        longestSquared = std::max(longestSquared, side.x * side.x + side.y * side.y + side.z * side.z);
    }
    const double slab = 2.0 * band * area;
    const double tube =
        longestSquared > 16.0 * band * band ? Pi * band * band * std::sqrt(longestSquared) : 0.0;
    bandVolume += std::max(slab, tube);
    sums.area += area;
    sums.crossings += 0.5 * Manhattan(n);
}

SurfaceMeasure Finish(double bandVolume, const TriangleSums& sums, double boundVoxels, double voxelSize)
{
    SurfaceMeasure surface;
    const double voxelVolume = voxelSize * voxelSize * voxelSize;
    surface.bandVoxels = SmallestBandVoxels + std::min(bandVolume / voxelVolume, boundVoxels);
    surface.quads = std::min(sums.crossings / (voxelSize * voxelSize), surface.bandVoxels);
    surface.extraCopies = sums.area > 0.0 ? sums.copiesArea / sums.area : 0.0;
    return surface;
}

/// The room the walls of rings (view-curve units) take, extruded from the ahead cap to the
/// behind one.
struct WallRoom {
    /// Band voxels the walls' level set holds as much memory as, rims beyond the caps included.
    /// The library keeps a band in leaves of 8^3 voxels: a lone wall's band, 6 voxels thick,
    /// touches leaves some 14 voxels thick, while walls whose bands run close together (a jagged
    /// or shaky curve, images side by side) fill the leaves they share. So the walls count the
    /// voxels within 7 of them (their neighbourhood on the screen times the depth) at 6 in 14:
    /// a lone wall as its slab, walls close together their shared room once.
    double voxels = HUGE_VAL;
    /// Quads the walls can give a mesh: the conversion takes a voxel whose centre lies within
    /// 0.75 voxels of a face as inside unless it faces the outside, so it fills between walls
    /// closer than 1.5 voxels; the voxel edges crossed by the outline of their neighbourhood
    /// 0.75 voxels wide.
    double quads = HUGE_VAL;
};

/// On a plane across the view a wall slanting from the view direction by an angle has its band
/// reach farther by one over its cosine, and under perspective the screen's scale grows with
/// depth (in proportion to it): the reach is taken on the scale of the nearer cap, and areas and
/// lengths on the screen grow from it, on average over the depth, as that scale's square and
/// the scale itself do.
/// Both HUGE_VAL when the view gives no measure; the quads also without withQuads.
template <typename ToWorld>
WallRoom MeasureWallRoom(const std::vector<std::vector<RingPoint>>& rings, const ToWorld& world,
                         const Vec& viewDirection, float aheadDepth, float behindDepth, double voxelSize,
                         bool withQuads)
{
    WallRoom room;
    const auto axes = [&](float depth) {
        const Vec origin = world(0.0, 0.0, depth);
        return std::pair<Vec, Vec>(world(1.0, 0.0, depth) - origin, world(0.0, 1.0, depth) - origin);
    };
    auto nearer = axes(aheadDepth), farther = axes(behindDepth);
    const auto scale = [](const std::pair<Vec, Vec>& a) { return Length(a.first) * Length(a.second); };
    if (scale(nearer) > scale(farther))
        std::swap(nearer, farther);
    const double side = Length(nearer.first), up = Length(nearer.second);
    if (!(side > 0.0 && up > 0.0))
        return room;
    double steepest = 1.0;
    std::vector<std::vector<RingPoint>> scaled = rings, turned = rings;
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (std::size_t i = 0; i < rings[r].size(); ++i) {
            const RingPoint& p = rings[r][i];
            const Vec ray = world(p[0], p[1], behindDepth) - world(p[0], p[1], aheadDepth);
            const double along =
                std::fabs(ray.x * viewDirection.x + ray.y * viewDirection.y + ray.z * viewDirection.z);
            steepest = std::min(steepest, along / Length(ray));
            scaled[r][i] = {p[0] * side, p[1] * up};
            turned[r][i] = {p[1] * up, p[0] * side};
        }
    if (!(steepest > 0.1))
        return room;
    const double leafReach = (HalfWidth + 0.5 * LeafVoxels) * voxelSize;
    const double depth = std::fabs(double(aheadDepth) - double(behindDepth));
    const double growth = std::sqrt(scale(farther) / scale(nearer));
    const double areaGrowth = (1.0 + growth + growth * growth) / 3.0, lengthGrowth = 0.5 * (1.0 + growth);
    room.voxels = NeighbourhoodArea(scaled, leafReach / steepest) * HalfWidth * voxelSize / leafReach *
                  areaGrowth * (depth + 2.0 * BandVoxels * voxelSize) / std::pow(voxelSize, 3);
    if (!withQuads)
        return room;
    // The outline is taken where the conversion leaves it, walls 1.5 voxels apart filled between
    // too (the reach kept just beyond 0.75 voxels, past the rounding of the curve's points). An
    // outline that runs dy up and dx across on the screen crosses the edges of voxels of size 1
    // at most |side|_1 dy + |up|_1 dx times per unit of depth.
    const double filled = 0.751 * voxelSize;
    room.quads = (Manhattan(nearer.first) / side * NeighbourhoodRise(scaled, filled) +
                  Manhattan(nearer.second) / up * NeighbourhoodRise(turned, filled)) *
                 lengthGrowth * depth / (voxelSize * voxelSize);
    return room;
}

} // namespace

bool WithinVoxelCoordinates(double reachInVoxels) { return reachInVoxels <= LargestVoxelCoordinate; }

bool VoxelizedInPieces(double faces) { return SplitLevels(faces) > 0; }

namespace {

/// The world positions of the geometry's current level as the conversion computes them (in
/// float), boxed in double, and kept in world unless it is null. False, with box unfinished, at
/// the first that is not a finite number.
bool WorldPositions(const mudbox::Geometry* geometry, std::vector<mudbox::Vector>* world, Box& box)
{
    const mudbox::Mesh* const mesh = GeometryCurrentLevel(geometry);
    const mudbox::Matrix toWorld = TransformMatrix(TransformOfGeometry(geometry));
    const std::uint32_t vertexTotal = VertexTotal(mesh);
    if (world)
        world->reserve(vertexTotal);
    for (std::uint32_t i = 0; i < vertexTotal; ++i) {
        const mudbox::Vector p = toWorld.Transform(mesh->VertexData(i).position, 1.0f);
        if (!IsFinite(p))
            return false;
        if (world)
            world->push_back(p);
        box.Add(p.x, p.y, p.z);
    }
    return true;
}

} // namespace

SourceBox BoxSource(const mudbox::Geometry* geometry, double voxelSize)
{
    SourceBox bounds;
    bounds.voxelizedInPieces = VoxelizedInPieces(FaceTotal(GeometryCurrentLevel(geometry)));
    Box box;
    bounds.finite = WorldPositions(geometry, nullptr, box);
    if (!bounds.finite || box.IsEmpty())
        return bounds;
    bounds.reachInVoxels = box.ReachInVoxels(voxelSize);
    bounds.boundVoxels = SmallestBandVoxels + box.GrownVoxels(voxelSize);
    return bounds;
}

double CutterBoundVoxels(const mudbox::Geometry* object, double voxelSize)
{
    const mudbox::AxisAlignedBoundingBox objectBox = ObjectWorldBox(object);
    if (objectBox.IsEmpty())
        return SmallestBandVoxels;
    return SmallestBandVoxels + CutterRegion(objectBox, voxelSize).GrownVoxels(voxelSize);
}

SourceMeasure MeasureSource(const mudbox::Geometry* geometry, double voxelSize, unsigned threads)
{
    SourceMeasure measure;
    const mudbox::Mesh* const mesh = GeometryCurrentLevel(geometry);
    std::vector<mudbox::Vector> world;
    Box box;
    measure.finite = WorldPositions(geometry, &world, box);
    if (!measure.finite)
        return measure;

    const std::uint32_t faceTotal = FaceTotal(mesh);
    const int corners = FaceKind(mesh) == 0 ? 3 : 4;
    const auto cornersOf = [&](std::uint32_t f, Vec* p, std::uint32_t* index = nullptr) {
        for (int c = 0; c < corners; ++c) {
            const std::uint32_t v = corners == 3 ? mesh->TriangleIndex(f, c) : mesh->QuadIndex(f, c);
            if (v >= world.size())
                return false;
            p[c] = ToVec(world[v]);
            if (index)
                index[c] = v;
        }
        return true;
    };
    // Only the positions the faces use are voxelized: an unused far vertex moves no coordinate,
    // and only there can it decide.
    if (!WithinVoxelCoordinates(box.ReachInVoxels(voxelSize))) {
        box = Box();
        for (std::uint32_t f = 0; f < faceTotal; ++f) {
            Vec p[4];
            if (cornersOf(f, p))
                for (int c = 0; c < corners; ++c)
                    box.Add(p[c].x, p[c].y, p[c].z);
        }
    }
    if (faceTotal == 0 || box.IsEmpty())
        return measure;

    // The parts thinner than a leaf, whose faces count the leaves their bands touch.
    ThinParts parts(std::uint32_t(world.size()));
    const auto vertexTotal = std::uint32_t(world.size());
    for (std::uint32_t f = 0; f < faceTotal; ++f) {
        const std::uint32_t first = corners == 3 ? mesh->TriangleIndex(f, 0) : mesh->QuadIndex(f, 0);
        for (int c = 1; c < corners && first < vertexTotal; ++c) {
            const std::uint32_t v = corners == 3 ? mesh->TriangleIndex(f, c) : mesh->QuadIndex(f, c);
            if (v < vertexTotal)
                parts.Join(first, v);
        }
    }
    parts.Decide(world, LeafVoxels * voxelSize);

    const int splitLevels = SplitLevels(faceTotal);
    const double band = HalfWidth * voxelSize;
    TriangleSums sums;
    double bandVolume = 0.0;
    // A mesh voxelized in pieces spreads over the threads whatever its order.
    FaceShares shares(box.lo, box.hi, voxelSize, faceTotal, splitLevels > 0 ? 1u : threads);
    BandLeaves leaves(box.lo, box.hi, voxelSize, HalfWidth);
    // The band of the faces whose leaves are counted, and of the others.
    double leafFacesVolume = 0.0;
    for (std::uint32_t f = 0; f < faceTotal; ++f) {
        Vec p[4];
        std::uint32_t index[4];
        if (!cornersOf(f, p, index))
            continue;
        const double before = bandVolume;
        AddFace(p, corners, band, bandVolume, sums);
        const double xyz[12] = {p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z,
                                p[2].x, p[2].y, p[2].z, p[3].x, p[3].y, p[3].z};
        shares.Add(f, xyz, corners);
        if (parts.IsThin(index[0]) && leaves.Add(xyz, corners))
            leafFacesVolume += bandVolume - before;
        // Only a mesh of few faces is voxelized in pieces; a quad as the triangles (0, 1, 2) and
        // (0, 3, 2).
        if (splitLevels > 0) {
            TriangleSums pieces;
            AddTriangle(p[0], p[1], p[2], voxelSize, splitLevels, threads, pieces);
            if (corners == 4)
                AddTriangle(p[0], p[3], p[2], voxelSize, splitLevels, threads, pieces);
            sums.copiesArea += pieces.copiesArea;
        }
    }
    measure.reachInVoxels = box.ReachInVoxels(voxelSize);
    // The bands of parts thinner than a leaf fill the leaves they touch thinly: those count at
    // least as the band of a broad surface that fills as many leaves.
    const double voxelVolume = std::pow(voxelSize, 3);
    const double leafBand = std::max(leafFacesVolume / voxelVolume, BandVoxelsPerLeaf * leaves.Leaves());
    const double boundVoxels = box.GrownVoxels(voxelSize);
    measure.surface =
        Finish(bandVolume - leafFacesVolume + leafBand * voxelVolume, sums, boundVoxels, voxelSize);
    measure.surface.leaves = leaves.Leaves();
    measure.surface.spreadCopies = shares.ExtraCopies();
    return measure;
}

CutterMeasure MeasureCutter(const mudbox::Geometry* object, double voxelSize,
                            const QList<mudbox::Vector>& curve, bool acrossSide, bool acrossUp,
                            unsigned threads, bool profile)
{
    CutterMeasure measure;
    const ViewCamera* const camera = SceneViewCamera();
    const mudbox::AxisAlignedBoundingBox objectBox = ObjectWorldBox(object);
    if (objectBox.IsEmpty())
        return measure;
    const double margin = CutterClipMargin(voxelSize);
    const Box grown = CutterRegion(objectBox, voxelSize);
    measure.reachInVoxels = grown.ReachInVoxels(voxelSize);

    const CutterReach reach = CutterReachOf(camera, objectBox, margin);
    const QList<mudbox::Vector> clipped = ClipCurveToReach(curve, reach);
    if (clipped.size() < 3)
        return measure;
    const float aspect = ViewAspect(camera);
    const auto world = [&](double x, double y, float depth) {
        return ToVec(UnprojectFromView(camera, mudbox::Vector(float(x) / aspect, float(y), depth)));
    };
    const std::vector<RingPoint> ring = ScreenRing(clipped);

    // The walls, quad by quad between the caps, voxelized as two triangles each; the caps hold
    // about as many triangles as the ring has points.
    const int splitLevels = SplitLevels(4.0 * double(ring.size()));
    TriangleSums walls;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const RingPoint& p = ring[i];
        const RingPoint& q = ring[i + 1 == ring.size() ? 0 : i + 1];
        const Vec a = world(p[0], p[1], reach.aheadDepth), b = world(q[0], q[1], reach.aheadDepth);
        const Vec c = world(q[0], q[1], reach.behindDepth), d = world(p[0], p[1], reach.behindDepth);
        AddTriangle(a, b, c, voxelSize, splitLevels, threads, walls);
        AddTriangle(a, c, d, voxelSize, splitLevels, threads, walls);
    }
    // The caps: the ring's covered area in view units, at each cap's scale, facing the view.
    const mudbox::Vector centreOnView = ProjectToView(camera, objectBox.Center());
    const RingPoint centre = {double(centreOnView.x) * aspect, double(centreOnView.y)};
    const OutlineMeasure alone = MeasureMirroredOutline(ring, centre, false, false);
    double caps = 0.0;
    for (const float depth : {reach.aheadDepth, reach.behindDepth}) {
        const Vec origin = world(0.0, 0.0, depth);
        caps +=
            alone.area * Length(world(1.0, 0.0, depth) - origin) * Length(world(0.0, 1.0, depth) - origin);
    }
    const double capCrossings = caps * Manhattan(ToVec(ViewDirection(camera)));

    const double boundVoxels = grown.GrownVoxels(voxelSize);
    const double slabPerArea = 2.0 * HalfWidth * voxelSize;
    const double voxelVolume = std::pow(voxelSize, 3);
    const Vec viewDirection = ToVec(ViewDirection(camera));
    const auto wallRoom = [&](const std::vector<std::vector<RingPoint>>& rings, bool withQuads) {
        return MeasureWallRoom(rings, world, viewDirection, reach.aheadDepth, reach.behindDepth, voxelSize,
                               withQuads);
    };
    // Walls are charged a slab each, except where their bands overlap: then by the room they take.
    const bool withImages = (acrossSide || acrossUp) && alone.area > 0.0 && alone.perimeter > 0.0;
    const WallRoom aloneRoom = wallRoom({ring}, true);
    WallRoom room = aloneRoom;
    TriangleSums prism = walls;
    prism.area += caps;
    prism.crossings += capCrossings;
    const double roomArea = room.voxels * voxelVolume / slabPerArea;
    const bool jagged = roomArea < walls.area;
    measure.prism =
        Finish(slabPerArea * (std::min(walls.area, roomArea) + caps), prism, boundVoxels, voxelSize);

    // Images mirrored across the view's side and up axes through the object's centre: the
    // united cutter covers their screen outline together, walls where that outline runs. The
    // share of the walls that outline keeps is sampled on its runs, which the teeth of a jagged
    // outline outnumber: there each image counts its walls but all share their room.
    measure.unitedBandVoxels = measure.prism.bandVoxels;
    double wallShare = 1.0, unitedCaps = caps;
    const std::vector<std::vector<RingPoint>> rings = WithMirrorImages(ring, centre, acrossSide, acrossUp);
    if (withImages) {
        const OutlineMeasure united = MeasureMirroredOutline(ring, centre, acrossSide, acrossUp);
        wallShare = jagged ? double(rings.size()) : united.perimeter / alone.perimeter;
        room = wallRoom(rings, true);
        unitedCaps = caps * united.area / alone.area;
        const double unitedArea =
            unitedCaps + std::min(walls.area * wallShare, room.voxels * voxelVolume / slabPerArea);
        measure.unitedBandVoxels =
            SmallestBandVoxels + std::min(slabPerArea * unitedArea / voxelVolume, boundVoxels);
    }

    // A wall's mesh has no more quads than its band has voxels, nor than a level set of this
    // voxel size can hold of it. Walls with the cutter on both sides of them (a curve that winds
    // over itself) are filled by the conversion and give none.
    // Where each image counts its walls, those another image covers are filled too.
    const double aloneBorder = BorderShare({ring});
    const double border = withImages && jagged ? BorderShare(rings) : aloneBorder;
    const double crossingQuads = walls.crossings / (voxelSize * voxelSize);
    measure.wallQuads = std::min(
        {crossingQuads * wallShare * border, measure.unitedBandVoxels, room.voxels, room.quads * border});
    // Walls the conversion fills between leave a band only round the outline they fill: the caps'
    // and a slab on the walls that outline keeps; the same of the prism alone.
    const double wallAreaPerQuad = walls.crossings > 0.0 ? walls.area / walls.crossings : 1.0;
    const auto filled = [&](double capsArea, double quads) {
        return SmallestBandVoxels + slabPerArea * capsArea / voxelVolume +
               2.0 * HalfWidth * quads * wallAreaPerQuad;
    };
    measure.filledBandVoxels = std::min(measure.unitedBandVoxels, filled(unitedCaps, measure.wallQuads));
    measure.prismFilledBandVoxels =
        std::min(measure.prism.bandVoxels,
                 filled(caps, std::min({crossingQuads * aloneBorder, measure.prism.bandVoxels,
                                        aloneRoom.voxels, aloneRoom.quads * aloneBorder})));
    measure.sharedWalls = walls.area > 0.0 ? std::max(0.0, 1.0 - roomArea / walls.area) : 0.0;
    if (!profile)
        return measure;

    // The walls cut the object only where they run through it: the object's thickness along the
    // rays of every ring's outline, the part of the united outline that no other image covers.
    double left = reach.left, right = reach.right, bottom = reach.bottom, top = reach.top;
    if (!reach.clipsScreen) {
        left = bottom = HUGE_VAL;
        right = top = -HUGE_VAL;
        for (const std::vector<RingPoint>& r : rings)
            for (const RingPoint& p : r) {
                left = std::min(left, p[0]);
                right = std::max(right, p[0]);
                bottom = std::min(bottom, p[1]);
                top = std::max(top, p[1]);
            }
    }
    const double depth = std::fabs(double(reach.aheadDepth) - double(reach.behindDepth));
    const ScreenProfile screen(object, camera, left, right, bottom, top, depth);
    double inside = 0.0;
    for (const std::vector<RingPoint>& r : rings)
        inside += screen.ThicknessAlong(r);
    const float middle = 0.5f * (reach.aheadDepth + reach.behindDepth);
    const double unit = Length(world(1.0, 0.0, middle) - world(0.0, 0.0, middle));
    const double wallCrossingsPerArea = walls.area > 0.0 ? walls.crossings / walls.area : 0.0;
    measure.wallQuads =
        std::min(measure.wallQuads, inside * unit * wallShare * border / double(rings.size()) *
                                        wallCrossingsPerArea / (voxelSize * voxelSize));
    measure.profiled = true;
    measure.objectQuadsWithin = screen.SurfaceWithin(rings) / (voxelSize * voxelSize);
    return measure;
}
