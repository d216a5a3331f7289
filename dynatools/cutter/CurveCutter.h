#pragma once
// The view-curve cutter's pieces shared between its builder (CurveCutter.cpp) and DynaCut: the
// triangulated screen polygon and the world box the cutter is sized and mirrored by.

#include "host/HostInterface.h"

#include "dynatools/cutter/PolygonTriangulator.h"

#include "plugin/GeometryHelpers.h"

#include <QList>

#include <vector>

/// A view curve's points and the triangles of the polygon they enclose on the screen.
/// Destroying it releases the triangles, then the points.
struct CurveTriangulation {
    /// The curve points in curve order, unchanged; none dropped, merged or reordered. Then, where
    /// the curve crosses itself, the crossing points (z 0), which the triangles need to cover the
    /// loops whole.
    BlockArray<mudbox::Vector> points{"CurveTriangulation::points"};
    /// Three positions in points per triangle, in the triangulator's order; the fourth index is
    /// never set nor read.
    BlockArray<FaceIndices> triangles{"CurveTriangulation::triangles"};
    /// How many of points are the curve's own: the rest are crossing points.
    std::uint32_t curvePoints = 0;
};

/// The bounding box of the geometry's current level mapped to world space by its transformation
/// (the box around the mapped corners of the local box). Empty for a level without vertices.
/// Reads only; throws nothing.
mudbox::AxisAlignedBoundingBox ObjectWorldBox(const mudbox::Geometry* geometry);

/// The view-curve points' screen positions (x in view heights, y; z is no position) as a ring for
/// the polygon code, in curve order. Throws std::bad_alloc.
std::vector<RingPoint> ScreenRing(const QList<mudbox::Vector>& points);
