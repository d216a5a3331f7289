#pragma once
// A small triangle rasterizer with a depth buffer, so that faces hide what is behind them
// pixel by pixel, also where objects pass through each other.

#include <QImage>

#include <vector>

namespace minihost {

class DepthRaster {
public:
    /// One corner of a triangle: its pixel position, which may lie far outside the picture, and
    /// its nearness (larger is nearer the camera; it must vary linearly across the picture, as
    /// -depth does for an orthographic view and 1/depth for a perspective one).
    struct Corner {
        double x, y, nearness;
    };

    /// Draws over a copy of background (which must be in a 32-bit format); every pixel starts
    /// infinitely far.
    explicit DepthRaster(const QImage& background);

    /// Fills the triangle with color where it is nearer than what the pixel holds. Pixels
    /// within edgeWidth pixels of a side s (from corner s to corner s + 1) with outline[s] set
    /// get edgeColor instead, so a polygon split into triangles shows only its own outline.
    /// Triangles of no area, and triangles with a corner that is not finite, are skipped.
    void Fill(const Corner corners[3], QRgb color, const bool outline[3], float edgeWidth, QRgb edgeColor);

    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
    std::vector<float> m_nearness;
};

} // namespace minihost
