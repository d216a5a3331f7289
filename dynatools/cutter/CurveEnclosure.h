#pragma once
// Whether a view curve outlines anything to cut: a curve that winds round no area would give a
// prism without caps, which cuts slits, or nothing, where the user outlined nothing.

#include "host/HostInterface.h"

#include <QList>

/// Whether the view-curve points, closed from the last point back to the first, wind round an area
/// on the screen: their WindingArea (each region counted as often as the curve winds round it,
/// so also a curve that crosses itself, however often) exceeds what the float rounding of the
/// points can make of a curve that encloses nothing. That tolerance scales with the curve's own
/// size, its perimeter times the larger side of its bounding box, and not with where on the
/// screen it lies: a small lasso off the centre of a far zoomed-out view, or a band thousands of
/// times longer than high, counts. False for fewer than three points, equal points, points on one
/// line, a curve that runs out and straight back or traces a loop there and back, and a
/// coordinate that is not finite. Reads only; throws std::bad_alloc.
bool CurveEnclosesArea(const QList<mudbox::Vector>& points);
