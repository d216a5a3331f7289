#pragma once
// A flat-shaded picture of the scene from its camera: what the interactive view shows and what
// a scenario's "render" step saves.

#include "mudbox/mudbox.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace minihost {

/// Paints the scene as its camera sees it into rect: every shown geometry in the scene, each
/// face filled flat by a light at the camera, nearer faces hiding farther ones pixel by pixel
/// (a depth buffer, so objects passing through each other are drawn right), with its outline.
/// Faces seen from behind are red, so faces wound inward show; the active object is orange,
/// selected ones blue, selected faces yellow. Every curve is drawn on top (surface curves
/// magenta, view curves cyan). The camera's aspect is used as it is: give rect the camera's
/// width over height. Faces at or behind the camera's plane are left out.
void PaintScene(QPainter& painter, const QRectF& rect, mudbox::Scene* scene);

/// A picture of the scene from its camera, height pixels high and as wide as the camera's
/// aspect makes it.
QImage RenderScene(mudbox::Scene* scene, int height = 600);

} // namespace minihost
