#pragma once
// How an object lies on the screen, on a coarse grid over part of it: how thick it is along the
// view's rays, which is what a cutter's walls can cut of it, and how much of its surface a
// cutter's outline takes away. Along every ray a closed mesh's faces alternate between facing the
// eye and facing away, so the depths of the faces a ray meets, added with the sign of the way
// they face, give the length of the ray inside the object.

#include "host/HostInterface.h"

#include "dynatools/cutter/PolygonTriangulator.h"

#include <vector>

class ScreenProfile {
  public:
    /// Gathers geometry's current level (in world space) on a grid of cells x cells over the
    /// screen rectangle [left, right] x [bottom, top] (view-curve units: x in view heights), its
    /// thickness never counted above maxThickness. Reads the camera; throws std::bad_alloc.
    ScreenProfile(const mudbox::Geometry* geometry, const ViewCamera* camera, double left, double right,
                  double bottom, double top, double maxThickness, int cells = 128);

    /// The integral of the thickness along the closed ring (view-curve units; last point back to
    /// the first): its length in view units times the world depth inside the object it spans.
    double ThicknessAlong(const std::vector<RingPoint>& ring) const;

    /// The part of the surface (its area times its normal's Manhattan length, world units) that
    /// lies within what any of the rings winds round on the screen.
    double SurfaceWithin(const std::vector<std::vector<RingPoint>>& rings) const;

  private:
    double Thickness(double x, double y) const;

    double m_left, m_bottom, m_cellWidth, m_cellHeight, m_maxThickness;
    int m_cells;
    std::vector<double> m_depthSums;
    std::vector<double> m_surface;
};
