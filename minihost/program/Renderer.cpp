#include "Renderer.h"

#include "DepthRaster.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace minihost {
namespace {

const QColor Palette[] = {
    {176, 188, 204}, {204, 190, 160}, {168, 200, 170}, {206, 176, 192}, {172, 200, 214}};
const QColor ActiveColor(240, 160, 70);
const QColor SelectedColor(110, 160, 232);
const QColor BackFaceColor(205, 70, 70);
const QColor SelectedFaceColor(240, 215, 70);
const QColor SurfaceCurveColor(225, 40, 205);
const QColor ViewCurveColor(30, 210, 235);
// Faces are drawn this many times finer each way, then scaled down, to smooth their edges.
const int Supersampling = 2;
// Above this many faces an object is drawn without its edges, which would cover it.
const std::uint32_t EdgeLimit = 20000;
// Faces with a corner this close to the camera's plane, or behind it, are left out.
const float NearLimit = 1e-4f;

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

/// Pixel position of normalised view coordinates in a picture of that size.
QPointF ToPixel(float x, float y, const QSizeF& size)
{
    return {(x + 1.0) * 0.5 * size.width(), (1.0 - y) * 0.5 * size.height()};
}

/// The corner to fan face f from so that its triangles cover it: a quad with one corner that
/// turns against its normal (a dart) is split along the diagonal through that corner, which the
/// fan from the first corner is not when the dent is at corner 1 or 3. Convex faces, triangles
/// and quads that cross themselves (no split of which is right) fan from the first corner.
int FanCorner(const mudbox::Mesh* mesh, std::uint32_t f, const std::vector<mudbox::Vector>& world,
              const mudbox::Vector& normal)
{
    if (mesh->CornersPerFace() != 4)
        return 0;
    const auto at = [&](int c) { return world[mesh->Index(f, std::uint32_t(c % 4))]; };
    int dents = 0, dent = 0;
    for (int c = 0; c < 4; ++c)
        if (Cross(at(c) - at(c + 3), at(c + 1) - at(c)).Dot(normal) < 0.0f) {
            ++dents;
            dent = c;
        }
    return dents == 1 && dent % 2 == 1 ? 1 : 0;
}

/// Draws the faces of one geometry into the raster.
void RasterizeGeometry(mudbox::Scene* scene, std::uint32_t index, DepthRaster& raster)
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
    const QSizeF size = raster.Image().size();

    const mudbox::Matrix m = g->Transform()->LocalToWorld();
    std::vector<mudbox::Vector> world(mesh->VertexCount());
    std::vector<DepthRaster::Corner> corner(mesh->VertexCount());
    std::vector<bool> visible(mesh->VertexCount());
    for (std::uint32_t v = 0; v < mesh->VertexCount(); ++v) {
        world[v] = m.Transform(mesh->VertexPosition(v), 1.0f);
        const mudbox::Vector view = camera->ProjectToView(world[v]);
        const QPointF p = ToPixel(view.x, view.y, size);
        visible[v] = view.z > NearLimit;
        // Depth itself is linear across an orthographic picture, its inverse across a
        // perspective one.
        corner[v] = {p.x(), p.y(), perspective ? 1.0 / std::max(view.z, NearLimit) : -double(view.z)};
    }

    const int n = mesh->CornersPerFace();
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f) {
        mudbox::Vector normal, centre;
        bool inView = true;
        for (int c = 0; c < n; ++c) {
            const std::uint32_t a = mesh->Index(f, std::uint32_t(c)),
                                b = mesh->Index(f, std::uint32_t((c + 1) % n));
            normal += Cross(world[a], world[b]); // Newell's normal, also right for bent quads
            centre += world[a];
            inView = inView && visible[a];
        }
        if (!inView)
            continue;
        centre /= float(n);
        const mudbox::Vector toCamera =
            perspective ? (camera->Position() - centre).Normalized() : -camera->Direction();
        const float facing = normal.Normalized().Dot(toCamera);
        const QColor front = mesh->IsFaceSelected(f) ? SelectedFaceColor : base;
        const QColor fill = Shade(facing >= 0.0f ? front : BackFaceColor, 0.25f + 0.75f * std::fabs(facing));
        const QRgb edgeColor = edges ? fill.darker(140).rgb() : fill.rgb();
        // A fan of triangles; only the polygon's own sides are outlined.
        const int first = FanCorner(mesh, f, world, normal);
        const auto at = [&](int c) { return corner[mesh->Index(f, std::uint32_t((first + c) % n))]; };
        for (int c = 1; c + 1 < n; ++c) {
            const DepthRaster::Corner t[3] = {at(0), at(c), at(c + 1)};
            const bool outline[3] = {c == 1, true, c + 2 == n};
            raster.Fill(t, fill.rgb(), outline, 0.6f * Supersampling, edgeColor);
        }
    }
}

void PaintCurves(QPainter& painter, const QRectF& rect, mudbox::Scene* scene)
{
    const mudbox::Camera* camera = scene->ViewCamera();
    for (std::uint32_t c = 0; c < scene->CurveCount(); ++c) {
        const mudbox::MudboxCurve* curve = scene->CurveAt(c);
        const bool onView = curve->Kind() == mudbox::MudboxCurve::OnView;
        QPolygonF line;
        bool inView = true;
        for (std::uint32_t i = 0; i < curve->PointCount(); ++i) {
            mudbox::Vector v = curve->Point(i).position;
            if (onView) {
                v.x /= camera->Aspect(); // view curves measure x in view heights
            } else {
                v = camera->ProjectToView(v);
                inView = inView && v.z > NearLimit;
            }
            line << rect.topLeft() + ToPixel(v.x, v.y, rect.size());
        }
        if (!inView || line.isEmpty())
            continue;
        const QColor color = onView ? ViewCurveColor : SurfaceCurveColor;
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
    const QSize fine(std::max(1, int(std::lround(rect.width() * Supersampling))),
                     std::max(1, int(std::lround(rect.height() * Supersampling))));
    QImage background(fine, QImage::Format_RGB32);
    {
        QPainter fill(&background);
        QLinearGradient gradient(0, 0, 0, fine.height());
        gradient.setColorAt(0.0, QColor(78, 84, 96));
        gradient.setColorAt(1.0, QColor(38, 40, 46));
        fill.fillRect(background.rect(), gradient);
    }
    DepthRaster raster(background);
    for (std::uint32_t i = 0; i < scene->GeometryCount(); ++i)
        RasterizeGeometry(scene, i, raster);

    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(
        rect, raster.Image().scaled(rect.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.setRenderHint(QPainter::Antialiasing, true);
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
