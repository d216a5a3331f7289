#pragma once
// A flat-shaded picture of the scene from its camera: what the interactive view shows and what
// a scenario's "render" step saves.

#include "mudbox/mudbox.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace minihost {

/// Paints the scene as its camera sees it into rect: every shown geometry in the scene, each
/// face filled flat by a light at the camera and drawn far to near (faces seen from behind in
/// red, so faces wound inward show), the active object in orange, selected ones in blue and
/// selected faces in yellow, then every curve on top (surface curves magenta, view curves cyan). The camera's
/// aspect is used as it is: give rect the camera's width over height. Faces at or behind the camera are left
/// out.
void PaintScene(QPainter& painter, const QRectF& rect, mudbox::Scene* scene);

/// A picture of the scene from its camera, height pixels high and as wide as the camera's
/// aspect makes it.
QImage RenderScene(mudbox::Scene* scene, int height = 600);

} // namespace minihost
