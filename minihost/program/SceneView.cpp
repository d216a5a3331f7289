/*
 * Paints the host scene into this widget through PaintScene and keeps the view camera's aspect
 * equal to the widget's width over height.
 */
#include "SceneView.h"

#include "Renderer.h"

#include "minihost/Host.h"

#include <QPainter>

namespace minihost {

SceneView::SceneView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("minihost_view"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SceneView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintScene(painter, rect(), Host::Instance().Scene());
}

void SceneView::resizeEvent(QResizeEvent*)
{
    // A zero height is skipped, since dividing by it would give no usable aspect.
    if (height() > 0)
        Host::Instance().Scene()->ViewCamera()->SetAspect(float(width()) / float(height()));
}

} // namespace minihost
