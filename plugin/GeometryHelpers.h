#pragma once
// Geometry helpers shared by the tools. They keep no state, change nothing in the scene and
// report nothing. Arithmetic is in 32-bit floats unless a function says otherwise.

#include "host/HostInterface.h"

#include <cstdint>

/// Four vertex indices of one face; a triangle uses the first three.
struct FaceIndices {
    std::uint32_t v[4];
};

/// One directed edge of one face: side s runs from corner s to the next corner.
struct FaceEdge {
    std::uint32_t face;
    std::uint32_t side;
    std::uint32_t vA;
    std::uint32_t vB;
};

/// Point at t on the non-uniform Catmull-Rom segment from P1 (t = 0) to P2 (t = 1); alpha 0.5 is
/// centripetal, 0 uniform. t is not clamped. Coincident neighbouring points give NaN.
mudbox::Vector CatmullRomPoint(const mudbox::Vector& P0, const mudbox::Vector& P1, const mudbox::Vector& P2,
                               const mudbox::Vector& P3, float alpha, float t);

/// Whether every coordinate of v is a finite number.
bool IsFinite(const mudbox::Vector& v);

/// a x b.
mudbox::Vector CrossProduct(const mudbox::Vector& a, const mudbox::Vector& b);

/// Euclidean distance: squares summed in float, root taken in double, rounded to float.
float Distance(const mudbox::Vector& a, const mudbox::Vector& b);

/// v rotated about axis (through the origin, taken to be unit length) by angle radians.
mudbox::Vector RotateAroundAxis(const mudbox::Vector& v, const mudbox::Vector& axis, float angle);

/// Every directed side of every face, faces in index order, sides in increasing order
/// (4 records per quad, 3 per triangle).
BlockArray<FaceEdge> CollectEdges(const mudbox::Topology* mesh);

/// Mean of the world-space positions of the current level's vertices; (0, 0, 0) without vertices.
/// Precondition: g has a current level.
mudbox::Vector GeometryCentroid(const mudbox::Geometry* g);

/// Whether every side of every face of the current level has a neighbouring face (true without
/// faces). Precondition: g has a current level.
bool IsGeometryClosed(const mudbox::Geometry* g);
