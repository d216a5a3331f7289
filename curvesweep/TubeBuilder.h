#pragma once
// The tube around a list of samples: one ring per sample, quad bands between the rings, and
// either a joining band (closed curve) or a flat cap at each end (open curve).

#include "curvesweep/CurveSampling.h"
#include "plugin/GeometryHelpers.h"

#include <cstdint>

/// What shapes the tube besides the samples.
struct TubeSettings {
    int sides;           ///< n, vertices per ring: even and at least 4 as the form keeps it
    int capDivisions;    ///< rings of quads per cap, the centre fan included: at least 1
    int rotationDegrees; ///< turn of every ring about its tangent
    float surfaceOffset; ///< how far the tube's axis moves along each sample's normal
    bool closed;         ///< join the last ring to the first instead of capping both ends
};

/// The tube as quads over a vertex list, in the order they are made.
struct TubeMesh {
    BlockArray<mudbox::Vector> vertices;
    BlockArray<FaceIndices> faces;
};

/// The tube's vertex and face counts, in 64 bits so that no setting wraps them.
struct TubeTotals {
    std::uint64_t vertices;
    std::uint64_t faces;
};

/// The counts BuildTube makes for S samples: an open tube has
/// S*n + 2*((capDiv-1)*n + (n == 4 ? 0 : 1)) vertices and
/// (S-1)*n + 2*((capDiv-1)*n + (n == 4 ? 1 : n/2 rounded up)) faces; a closed one S*n of each.
/// Preconditions: S >= 2, sides >= 3, capDivisions >= 1.
TubeTotals CountTube(std::uint64_t S, const TubeSettings& settings);

/// Whether every vertex and face of a tube of these totals has a 32-bit index, as the host's
/// meshes count them.
bool FitsIndices(const TubeTotals& totals);

/// Builds the tube in world space. Vertex j of ring i is i * n + j; ring vertex 0 lies along the
/// sample's normal (times its radius), turned by the rotation about the tangent; cap vertices
/// follow the rings, start cap first. Every quad winds outward; the counts are CountTube's.
/// Returns an empty mesh for fewer than two samples or fewer than three sides. An odd n gives
/// overlapping fan quads but reads nothing out of range. Throws SweepRefused(NotFinite) when a
/// radius or a vertex is not a finite number; std::bad_alloc when the counts pass 2^32 - 1 (the
/// host's indices are 32-bit) or memory runs out.
TubeMesh BuildTube(const BlockArray<CurveSample>& samples, const TubeSettings& settings);
