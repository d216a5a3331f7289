#pragma once
// What the level sets of an action will hold, measured on the meshes and the view curve before
// any level set is built: the voxels of each narrow band, the quads a mesh of each surface has,
// and how many copies of its leaves the library's threads make while they voxelize it.

#include "host/HostInterface.h"

#include <QList>

/// One level set's share of an action.
struct SurfaceMeasure {
    /// Active voxels of its narrow band (3 voxels each side), bounded by its box. Where its faces
    /// are far smaller than the library's leaves (8^3 voxels), whose memory they fill thinly, the
    /// band of a smooth surface that takes the memory of the leaves they touch, when that is more.
    double bandVoxels = 0.0;
    /// The leaves that the bands of its faces smaller than a few leaves touch.
    double leaves = 0.0;
    /// Quads of the mesh the mesher makes of its surface: every voxel edge that crosses the
    /// surface gives one, so a face counts its area times the sum of its normal's absolute
    /// components, over the voxel face area; never more than one a band voxel (the band holds the
    /// voxels on either side of every crossing and more).
    double quads = 0.0;
    /// Copies of its band's leaves beyond the first that the voxelizing threads keep, averaged
    /// over its area (see the .cpp).
    double extraCopies = 0.0;
    /// Copies of its band's leaves beyond the first that the threads keep because their shares of
    /// a mesh's faces spread over the same parts of the surface (see FaceShares): about none for
    /// faces in spatial order, up to one a thread more for faces in none.
    double spreadCopies = 0.0;
};

/// What a source geometry asks of its conversion at one voxel size.
struct SourceMeasure {
    /// False when a world position of its vertices is not a finite number (the rest is then 0).
    bool finite = true;
    /// The largest voxel coordinate its level set reaches, its band included (0 with no faces).
    double reachInVoxels = 0.0;
    SurfaceMeasure surface;
};

/// What a source's vertices alone tell: whether their world positions are finite numbers, and the
/// voxels of the box round them grown by the band, which no level set of anything inside it can
/// outgrow.
struct SourceBox {
    bool finite = true;
    /// The largest voxel coordinate the box reaches, its band included (0 with no vertices).
    double reachInVoxels = 0.0;
    /// SmallestBandVoxels plus the grown box's voxels: no band of the source has more.
    double boundVoxels = 0.0;
    /// Whether the library voxelizes it in pieces (see MeasureSource): only then do its threads
    /// copy leaves.
    bool voxelizedInPieces = false;
};

/// Boxes the geometry's current level in world space (as MeasureSource computes the positions).
/// Reads only; one pass over the vertices, nothing allocated.
SourceBox BoxSource(const mudbox::Geometry* geometry, double voxelSize);

/// Whether a mesh of that many faces is voxelized in pieces.
bool VoxelizedInPieces(double faces);

/// SmallestBandVoxels plus the voxels of the region a cutter for object is built in (the object's
/// world box grown by the cutter's margin), grown by the band: no cutter, images and all, has a
/// larger band. Reads the object's box only.
double CutterBoundVoxels(const mudbox::Geometry* object, double voxelSize);

/// Measures the geometry's current level in world space (positions computed in float, as the
/// conversion computes them, then surveyed in double), with threads voxelizing. Reads only; one
/// pass over the vertices and one over the faces. Throws std::bad_alloc.
SourceMeasure MeasureSource(const mudbox::Geometry* geometry, double voxelSize, unsigned threads);

/// The cutter DynaCut makes for object from the view-curve points (as the view curve gives them),
/// seen by the scene's camera: the prism alone and the prism united with its images mirrored
/// across the view's side axis (acrossSide), its up axis (acrossUp), or both and across both.
struct CutterMeasure {
    SurfaceMeasure prism;
    /// The band of the cutter after the images are united into it (the prism's own with none).
    double unitedBandVoxels = 0.0;
    /// The band the united cutter's level set keeps: walls closer together than the conversion
    /// fills between leave a band only round the outline they fill (at most unitedBandVoxels).
    double filledBandVoxels = 0.0;
    /// The same of the prism alone, as each mirror image also keeps it while it is converted.
    double prismFilledBandVoxels = 0.0;
    /// How much of the prism's walls share the room round them with other walls, 0 to 1: where
    /// the teeth of a curve stand closer than a leaf, the voxelizing threads' shares of the walls
    /// meet in the same leaves, each thread keeping its own copy of them.
    double sharedWalls = 0.0;
    /// Quads that the united cutter's walls give a result: its walls (where they run through the
    /// object, when profiled), never its caps, which lie beyond the object.
    double wallQuads = 0.0;
    /// Whether the object was profiled on the screen; then objectQuadsWithin holds the quads of
    /// its own surface within the united cutter's outline: what the cut takes away from it.
    bool profiled = false;
    double objectQuadsWithin = 0.0;
    /// The largest voxel coordinate the cutter reaches.
    double reachInVoxels = 0.0;
};

/// Measures the cutter as DynaCut builds it (clipped to the object's reach), with threads
/// voxelizing; with profile, also where the object lies under it on the screen (one pass over its
/// vertices and one over its faces), which bounds the result's surface more closely. Reads the
/// camera and the object. Throws std::bad_alloc.
CutterMeasure MeasureCutter(const mudbox::Geometry* object, double voxelSize,
                            const QList<mudbox::Vector>& curve, bool acrossSide, bool acrossUp,
                            unsigned threads, bool profile);

/// Whether reachInVoxels stays within the library's 32-bit voxel coordinates, with room for its
/// own sums of coordinates.
bool WithinVoxelCoordinates(double reachInVoxels);
