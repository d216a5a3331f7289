// The scene picture where screen positions are far beyond the picture: faces seen from close by
// are drawn, and no position is turned into a pixel index that does not fit.

#include "HostFixture.h"

#include "DepthRaster.h"
#include "Renderer.h"

#include <QImage>

#include <cmath>
#include <limits>

namespace {

const QRgb Background = qRgb(0, 0, 0);
const QRgb Fill = qRgb(255, 255, 255);

/// A 64 x 64 picture with the triangle filled in, outlined on no side.
QImage Raster(const minihost::DepthRaster::Corner (&corners)[3])
{
    QImage background(64, 64, QImage::Format_RGB32);
    background.fill(Background);
    minihost::DepthRaster raster(background);
    const bool noOutline[3] = {false, false, false};
    raster.Fill(corners, Fill, noOutline, 1.0f, Fill);
    return raster.Image();
}

/// How many pixels of image meet test(x, y, colour).
template <typename Test>
int CountPixels(const QImage& image, Test test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(x, y, image.pixel(x, y)) ? 1 : 0;
    return count;
}

TEST(DepthRaster, TrianglesFarBeyondThePictureAreFilledToThePixel)
{
    // Larger than any int on every side, so only bounds clipped before they become pixel
    // indices reach the picture.
    const QImage covering = Raster({{-1e12, -1e12, 0.0}, {4e12, -1e12, 0.0}, {-1e12, 4e12, 0.0}});
    EXPECT_EQ(CountPixels(covering, [](int, int, QRgb c) { return c == Fill; }), 64 * 64);

    // The diagonal side passes through the picture from corners a billion pixels away; in
    // single precision every pixel centre there rounds onto it.
    const QImage halved = Raster({{-1e9, -1e9, 0.0}, {1e9, 1e9, 0.0}, {1e9, -1e9, 0.0}});
    EXPECT_EQ(CountPixels(halved, [](int x, int y, QRgb c) { return (c == Fill) != (y <= x); }), 0);
}

TEST(DepthRaster, TrianglesWithACornerNotFiniteAreSkipped)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const struct {
        const char* name;
        minihost::DepthRaster::Corner corners[3];
        bool drawn;
    } cases[] = {
        {"infinitely far", {{-inf, 0.0, 0.0}, {inf, 0.0, 0.0}, {0.0, inf, 0.0}}, false},
        {"not a number", {{nan, 0.0, 0.0}, {64.0, 0.0, 0.0}, {0.0, 64.0, 0.0}}, false},
        {"nearness not a number", {{0.0, 0.0, 0.0}, {64.0, 0.0, nan}, {0.0, 64.0, 0.0}}, false},
        {"as far as a float goes", {{0.0, 0.0, 0.0}, {3e38, 0.0, 0.0}, {0.0, 3e38, 0.0}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Raster(c.corners).pixel(1, 1) == Fill, c.drawn);
    }
}

class RendererTest : public HostTest {};

TEST_F(RendererTest, AFaceFillingTheViewFromCloseByIsDrawn)
{
    // A large box's front face (at z = 1000) seen from just in front of it, or through a tiny
    // orthographic view: its corners are billions of pixels out.
    Add(QStringLiteral("Box"), minihost::MakeBox({2000.0f, 2000.0f, 2000.0f}, true));
    mudbox::Camera* camera = scene()->ViewCamera();
    camera->SetAspect(1.0f);
    camera->LookAt({0.0f, 0.0f, 1001.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    camera->SetOrthographic(1e-6f);
    const QImage orthographic = minihost::RenderScene(scene(), 60);
    camera->LookAt({0.0f, 0.0f, 1000.001f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    camera->SetPerspective(1.0f);
    const QImage perspective = minihost::RenderScene(scene(), 60);

    host().Reset();
    const QImage empty = minihost::RenderScene(scene(), 60);
    for (const QImage& image : {orthographic, perspective}) {
        const QRgb face = image.pixel(30, 30);
        EXPECT_NE(face, empty.pixel(30, 30)) << "the face is drawn";
        EXPECT_EQ(CountPixels(image, [face](int, int, QRgb c) { return c != face; }), 0)
            << "and covers the whole view";
    }
}

TEST_F(RendererTest, AConcaveQuadIsDrawnWithoutItsDent)
{
    // A dart of area 1 in its triangular hull of area 2, seen from the front: split along the
    // wrong diagonal, it is drawn with its dent filled. Started at each corner, so that the dent
    // comes at every place of the quad.
    const mudbox::Vector dart[4] = {
        {-1.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    const int height = 200;
    const double perUnit = height / 4.0;
    const auto render = [&] {
        mudbox::Camera* camera = scene()->ViewCamera();
        camera->SetAspect(1.0f);
        camera->LookAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        camera->SetOrthographic(4.0f);
        return minihost::RenderScene(scene(), height);
    };
    const QImage empty = render();
    const QPoint inDent(height / 2, height / 2 + int(0.5 * perUnit));
    // Pixels the sides pass through count whole: up to a band half a pixel wide each side.
    const double area = perUnit * perUnit,
                 rim = 0.5 * perUnit * (2.0 * std::sqrt(2.0) + 2.0 * std::sqrt(5.0));
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        host().Reset();
        minihost::MeshData quad;
        for (int c = 0; c < 4; ++c) {
            quad.positions.push_back(dart[(start + c) % 4]);
            quad.indices.push_back(std::uint32_t(c));
        }
        Add(QStringLiteral("Dart"), quad);
        const QImage image = render();
        const int drawn = CountPixels(image, [&](int x, int y, QRgb c) { return c != empty.pixel(x, y); });
        EXPECT_GE(drawn, area - rim);
        EXPECT_LE(drawn, area + rim);
        EXPECT_EQ(image.pixel(inDent), empty.pixel(inDent)) << "the dent stays empty";
    }
}

} // namespace
