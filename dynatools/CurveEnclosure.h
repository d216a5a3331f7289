#pragma once
// Whether a view curve outlines anything to cut: a curve whose polygon has no area would give a
// prism without caps, which cuts slits, or nothing, where the user outlined nothing.

#include "host/HostInterface.h"

#include <QList>

/// Whether the polygon that the view-curve points enclose on the screen (closed from the last point
/// back to the first) has an area: its triangulation gives a triangle of nonzero area. False for
/// fewer than three points, equal points, points on one line, and a curve that runs out and
/// straight back. Reads only; throws std::bad_alloc.
bool CurveEnclosesArea(const QList<mudbox::Vector>& points);
