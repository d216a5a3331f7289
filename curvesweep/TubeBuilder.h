#pragma once
// The tube around a list of samples: one ring per sample, quad bands between the rings, and
// either a joining band (closed curve) or a flat cap at each end (open curve).

#include "curvesweep/CurveSampling.h"
#include "plugin/GeometryHelpers.h"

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

/// Builds the tube in world space. Vertex j of ring i is i * n + j; ring vertex 0 lies along the
/// sample's normal (times its radius), turned by the rotation about the tangent; cap vertices
/// follow the rings, start cap first. Every quad winds outward. An open tube has
/// S*n + 2*((capDiv-1)*n + (n == 4 ? 0 : 1)) vertices and
/// (S-1)*n + 2*((capDiv-1)*n + (n == 4 ? 1 : n/2)) faces; a closed one S*n of each.
/// Returns an empty mesh for fewer than two samples or fewer than three sides. An odd n gives
/// overlapping fan quads but reads nothing out of range. Throws std::bad_alloc when memory runs out.
TubeMesh BuildTube(const BlockArray<CurveSample>& samples, const TubeSettings& settings);
