#include "DepthRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace minihost {
namespace {

/// Twice the signed area of (a, b, p): positive when p is left of a -> b.
float Edge(const DepthRaster::Corner& a, const DepthRaster::Corner& b, float px, float py)
{
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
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
    const float area = Edge(c[0], c[1], c[2].x, c[2].y);
    if (!(std::fabs(area) > 1e-6f))
        return;
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    float length[3];
    for (int s = 0; s < 3; ++s)
        length[s] = std::hypot(c[(s + 1) % 3].x - c[s].x, c[(s + 1) % 3].y - c[s].y);

    const int x0 = std::max(0, int(std::floor(std::min({c[0].x, c[1].x, c[2].x}))));
    const int x1 = std::min(m_image.width() - 1, int(std::ceil(std::max({c[0].x, c[1].x, c[2].x}))));
    const int y0 = std::max(0, int(std::floor(std::min({c[0].y, c[1].y, c[2].y}))));
    const int y1 = std::min(m_image.height() - 1, int(std::ceil(std::max({c[0].y, c[1].y, c[2].y}))));
    for (int y = y0; y <= y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        float* nearRow = m_nearness.data() + std::size_t(y) * std::size_t(m_image.width());
        const float py = float(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) + 0.5f;
            // side s runs from corner s to s + 1; its weight belongs to the opposite corner
            float side[3];
            for (int s = 0; s < 3; ++s)
                side[s] = sign * Edge(c[s], c[(s + 1) % 3], px, py);
            if (side[0] < 0.0f || side[1] < 0.0f || side[2] < 0.0f)
                continue;
            const float nearness =
                (side[1] * c[0].nearness + side[2] * c[1].nearness + side[0] * c[2].nearness) / (sign * area);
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
