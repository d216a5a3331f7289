#include "Renderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace minihost {
namespace {

struct Face {
    float depth;
    QPolygonF outline;
    QColor fill;
    bool edges;
};

const QColor Palette[] = {
    {176, 188, 204}, {204, 190, 160}, {168, 200, 170}, {206, 176, 192}, {172, 200, 214}};
const QColor ActiveColor(240, 160, 70);
const QColor SelectedColor(110, 160, 232);
const QColor BackFaceColor(205, 70, 70);
const QColor SelectedFaceColor(240, 215, 70);
const QColor SurfaceCurveColor(225, 40, 205);
const QColor ViewCurveColor(30, 210, 235);
// Above this many faces an object is drawn without its edges, which would cover it.
const std::uint32_t EdgeLimit = 20000;

mudbox::Vector Cross(const mudbox::Vector& a, const mudbox::Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

QColor Shade(const QColor& base, float light)
{
    return QColor::fromRgbF(std::min(1.0, base.redF() * light), std::min(1.0, base.greenF() * light),
                            std::min(1.0, base.blueF() * light));
}

bool Selected(mudbox::Scene* scene, const mudbox::Geometry* g)
{
    for (std::uint32_t i = 0; i < scene->SelectionCount(); ++i)
        if (scene->SelectionAt(i) == g)
            return true;
    return false;
}

/// Adds the faces of one geometry, projected into rect.
void CollectFaces(mudbox::Scene* scene, std::uint32_t index, const QRectF& rect, std::vector<Face>& faces)
{
    const mudbox::Geometry* g = scene->GeometryAt(index);
    const mudbox::Mesh* mesh = g->CurrentLevel();
    if (!g->Shown() || !mesh)
        return;
    const mudbox::Camera* camera = scene->ViewCamera();
    const bool perspective = camera->GetProjection() == mudbox::Camera::Perspective;
    QColor base = Palette[index % (sizeof Palette / sizeof Palette[0])];
    if (Selected(scene, g))
        base = SelectedColor;
    if (scene->ActiveGeometry() == g)
        base = ActiveColor;
    const bool edges = mesh->FaceCount() <= EdgeLimit;

    const mudbox::Matrix m = g->Transform()->LocalToWorld();
    std::vector<mudbox::Vector> world(mesh->VertexCount()), view(mesh->VertexCount());
    for (std::uint32_t v = 0; v < mesh->VertexCount(); ++v) {
        world[v] = m.Transform(mesh->VertexPosition(v), 1.0f);
        view[v] = camera->ProjectToView(world[v]);
    }
    const int corners = mesh->CornersPerFace();
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f) {
        Face face;
        face.depth = 0.0f;
        face.edges = edges;
        mudbox::Vector normal, centre;
        bool visible = true;
        for (int c = 0; c < corners; ++c) {
            const std::uint32_t a = mesh->Index(f, std::uint32_t(c)),
                                b = mesh->Index(f, std::uint32_t((c + 1) % corners));
            normal += Cross(world[a], world[b]); // Newell's normal, also right for bent quads
            centre += world[a];
            visible = visible && view[a].z > 1e-4f;
            face.depth += view[a].z;
            face.outline << QPointF(rect.left() + (view[a].x + 1.0) * 0.5 * rect.width(),
                                    rect.top() + (1.0 - view[a].y) * 0.5 * rect.height());
        }
        if (!visible)
            continue;
        face.depth /= float(corners);
        centre /= float(corners);
        const mudbox::Vector toCamera =
            perspective ? (camera->Position() - centre).Normalized() : -camera->Direction();
        const float facing = normal.Normalized().Dot(toCamera);
        const QColor front = mesh->IsFaceSelected(f) ? SelectedFaceColor : base;
        face.fill = Shade(facing >= 0.0f ? front : BackFaceColor, 0.25f + 0.75f * std::fabs(facing));
        faces.push_back(face);
    }
}

QPointF CurvePoint(const mudbox::Camera* camera, const mudbox::MudboxCurve* curve, std::uint32_t i,
                   const QRectF& rect, bool* visible)
{
    mudbox::Vector v = curve->Point(i).position;
    if (curve->Kind() == mudbox::MudboxCurve::OnView) {
        v.x /= camera->Aspect(); // view curves measure x in view heights
        *visible = true;
    } else {
        v = camera->ProjectToView(v);
        *visible = v.z > 1e-4f;
    }
    return {rect.left() + (v.x + 1.0) * 0.5 * rect.width(), rect.top() + (1.0 - v.y) * 0.5 * rect.height()};
}

void PaintCurves(QPainter& painter, const QRectF& rect, mudbox::Scene* scene)
{
    const mudbox::Camera* camera = scene->ViewCamera();
    for (std::uint32_t c = 0; c < scene->CurveCount(); ++c) {
        const mudbox::MudboxCurve* curve = scene->CurveAt(c);
        const QColor color =
            curve->Kind() == mudbox::MudboxCurve::OnView ? ViewCurveColor : SurfaceCurveColor;
        QPolygonF line;
        bool allVisible = true;
        for (std::uint32_t i = 0; i < curve->PointCount(); ++i) {
            bool visible = false;
            line << CurvePoint(camera, curve, i, rect, &visible);
            allVisible = allVisible && visible;
        }
        if (!allVisible || line.isEmpty())
            continue;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, 2.0));
        if (curve->Closed())
            painter.drawPolygon(line);
        else
            painter.drawPolyline(line);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const QPointF& p : line)
            painter.drawEllipse(p, 3.0, 3.0);
    }
}

} // namespace

void PaintScene(QPainter& painter, const QRectF& rect, mudbox::Scene* scene)
{
    painter.save();
    painter.setClipRect(rect);
    QLinearGradient background(rect.topLeft(), rect.bottomLeft());
    background.setColorAt(0.0, QColor(78, 84, 96));
    background.setColorAt(1.0, QColor(38, 40, 46));
    painter.fillRect(rect, background);
    painter.setRenderHint(QPainter::Antialiasing, true);

    std::vector<Face> faces;
    for (std::uint32_t i = 0; i < scene->GeometryCount(); ++i)
        CollectFaces(scene, i, rect, faces);
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face& a, const Face& b) { return a.depth > b.depth; });
    for (const Face& face : faces) {
        painter.setBrush(face.fill);
        // An outline in the fill's own colour closes the hairline seams antialiasing leaves.
        painter.setPen(QPen(face.edges ? face.fill.darker(135) : face.fill, 0.0));
        painter.drawPolygon(face.outline);
    }
    PaintCurves(painter, rect, scene);
    painter.restore();
}

QImage RenderScene(mudbox::Scene* scene, int height)
{
    const float aspect = scene->ViewCamera()->Aspect();
    const int width = std::max(1, int(std::lround(height * aspect)));
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintScene(painter, QRectF(0, 0, width, height), scene);
    painter.end();
    return image;
}

} // namespace minihost
