#pragma once
// Where a view-curve cutter can change a cut, and the curve and cap depths kept to it: a cut only
// reads the cutter's distances near the object, so the prism is built only round the object's
// box, however far the curve or the object's box reaches on the screen or in depth.

#include "host/HostInterface.h"

#include <QList>

/// How far beyond the object's world box a cutter built for a cut at voxelSize must keep the
/// curve's shape: the object's narrow band and the cutter's (3 voxels each), and 2 voxels for the
/// rounding of positions to voxels. Throws nothing.
double CutterClipMargin(double voxelSize);

/// The region, in view terms, that a cutter is built in.
struct CutterReach {
    /// View depth of the far cap (vertices 0 to n - 1) and of the near cap.
    float aheadDepth = 0.0f;
    float behindDepth = 0.0f;
    /// When set, the curve is clipped to this screen rectangle, in view-curve units (x in view
    /// heights, before the division by the view aspect).
    bool clipsScreen = false;
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    /// Set when nothing of the object's reach lies in front of a perspective camera: the cutter
    /// is then empty.
    bool empty = false;
};

/// The cap depths and screen rectangle of the cutter for an object with the world box
/// objectBox, seen by camera, clipped margin beyond the box (see CutterClipMargin; an infinite
/// margin keeps the whole curve). The caps lie at the view depths of the box's centre plus and
/// minus the view direction times the box's size, or, when nearer, its extent along the view
/// direction plus margin. The rectangle, when there is one, holds the screen image of the box
/// grown by margin along the view's side, up and direction axes. This grown box is symmetric
/// under reflections through the box's centre across the side and up axes, so a clipped
/// cutter's mirror images agree with the unclipped ones on it too. A perspective camera keeps
/// both caps in front of its eye, and clips the screen only when the whole grown box is in front
/// of it. Reads the camera only; throws nothing.
CutterReach CutterReachOf(const ViewCamera* camera, const mudbox::AxisAlignedBoundingBox& objectBox,
                          double margin);

/// The view-curve points of a closed ring clipped to the reach's screen rectangle: the ring itself,
/// unchanged, when it lies wholly inside the rectangle or the reach has none; no point when the
/// reach is empty or the ring encloses nothing of the rectangle; the rectangle's corners when the
/// ring surrounds it without entering it; otherwise the ring cut along the rectangle's sides
/// (where it runs outside it can leave runs along a side that enclose nothing). The regions the
/// ring encloses inside the rectangle are kept, crossings and windings included. z of the points
/// is not used (0 for points the clipping makes). Throws std::bad_alloc.
QList<mudbox::Vector> ClipCurveToReach(QList<mudbox::Vector> points, const CutterReach& reach);
