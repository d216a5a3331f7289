#pragma once
// Built-in test shapes and the measures the host reports about a mesh.

#include "minihost/Host.h"

namespace minihost {

/// Sphere centred at the origin, made as a cube whose six faces are divided into
/// segments x segments quads (segments >= 1) and pushed onto the sphere: 6 * segments^2 quads,
/// or twice as many triangles. No poles, no degenerate faces. Closed, outward normals.
MeshData MakeSphere(float radius, int segments, bool quads);
/// Box centred at the origin with the given edge lengths, one face per side, or two
/// triangles per side. Closed, outward normals.
MeshData MakeBox(const mudbox::Vector& size, bool quads);
/// Torus around the y axis. Closed, outward normals.
MeshData MakeTorus(float radius, float tube, int segments, bool quads);
/// Open sheet in the xz plane, facing +y, centred at the origin.
MeshData MakeGrid(float sizeX, float sizeZ, int divisionsX, int divisionsZ, bool quads);

/// What the host measures of a mesh in world space.
struct MeshStats {
    bool closed = true;      // every side of every face has a neighbour
    bool watertight = true;  // every directed edge is walked back exactly once by another face
    double volume = 0.0;     // signed; positive when the faces wind outward
    double area = 0.0;
    mudbox::AxisAlignedBoundingBox box;
    mudbox::Vector centroid; // mean of the world vertex positions
};

/// Measures g's current level, mapped to world space by g's transformation.
MeshStats Measure(const mudbox::Geometry* g);

} // namespace minihost
