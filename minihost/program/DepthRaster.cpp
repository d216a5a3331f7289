#include "DepthRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace minihost {
namespace {

/// Twice the signed area of (a, b, p): positive when p is left of a -> b. In double precision,
/// so that a side whose corners lie far outside the picture (a face seen from close by) still
/// passes between the right pixels.
double Edge(const DepthRaster::Corner& a, const DepthRaster::Corner& b, double px, double py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

bool Finite(const DepthRaster::Corner& c)
{
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.nearness);
}

} // namespace

DepthRaster::DepthRaster(const QImage& background)
    : m_image(background.convertToFormat(QImage::Format_RGB32)),
      m_nearness(std::size_t(background.width()) * std::size_t(background.height()),
                 -std::numeric_limits<float>::infinity())
{
}

void DepthRaster::Fill(const Corner c[3], QRgb color, const bool outline[3], float edgeWidth, QRgb edgeColor)
{
    if (!Finite(c[0]) || !Finite(c[1]) || !Finite(c[2]))
        return;
    const double area = Edge(c[0], c[1], c[2].x, c[2].y);
    if (!(std::fabs(area) > 1e-6) || !std::isfinite(area))
        return;
    const double sign = area > 0.0 ? 1.0 : -1.0;
    double length[3];
    for (int s = 0; s < 3; ++s)
        length[s] = std::hypot(c[(s + 1) % 3].x - c[s].x, c[(s + 1) % 3].y - c[s].y);

    // The pixels to visit: the triangle's bounds clipped to the picture while still in floating
    // point, as the corners of a face seen from close by lie beyond any int.
    const double left = std::max(0.0, std::floor(std::min({c[0].x, c[1].x, c[2].x})));
    const double right = std::min(double(m_image.width() - 1), std::ceil(std::max({c[0].x, c[1].x, c[2].x})));
    const double top = std::max(0.0, std::floor(std::min({c[0].y, c[1].y, c[2].y})));
    const double bottom =
        std::min(double(m_image.height() - 1), std::ceil(std::max({c[0].y, c[1].y, c[2].y})));
    if (!(left <= right && top <= bottom))
        return;
    const int x0 = int(left), x1 = int(right), y0 = int(top), y1 = int(bottom);
    for (int y = y0; y <= y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        float* nearRow = m_nearness.data() + std::size_t(y) * std::size_t(m_image.width());
        const double py = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5;
            // side s runs from corner s to s + 1; its weight belongs to the opposite corner
            double side[3];
            for (int s = 0; s < 3; ++s)
                side[s] = sign * Edge(c[s], c[(s + 1) % 3], px, py);
            if (side[0] < 0.0 || side[1] < 0.0 || side[2] < 0.0)
                continue;
            const float nearness =
                float((side[1] * c[0].nearness + side[2] * c[1].nearness + side[0] * c[2].nearness) /
                      (sign * area));
            if (nearness <= nearRow[x])
                continue;
            nearRow[x] = nearness;
            bool onEdge = false;
            for (int s = 0; s < 3; ++s)
                onEdge = onEdge || (outline[s] && side[s] < edgeWidth * length[s]);
            row[x] = onEdge ? edgeColor : color;
        }
    }
}

} // namespace minihost
