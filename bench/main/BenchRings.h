#pragma once
// Rings like the curves a hand draws, and tangles, for the benchmarks of the polygon code: long
// stars, lassos and figures that cross themselves a few times, bands, and rings of random points.

#include "dynatools/cutter/PolygonTriangulator.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

// A wobbly star traced by a jittery hand: the radius jitters by about the spacing of the points,
// so about every other corner is reflex whatever the number of points; the ring stays simple.
inline std::vector<RingPoint> HandDrawnStar(std::size_t n)
{
    std::mt19937 random(11);
    const double spacing = 2.0 * M_PI * 300.0 / static_cast<double>(n);
    std::uniform_real_distribution<double> jitter(-0.5 * spacing, 0.5 * spacing);
    std::vector<RingPoint> ring;
    ring.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        const double radius =
            300.0 * (1.0 + 0.3 * std::sin(7.0 * angle) + 0.05 * std::sin(23.0 * angle + 1.0)) +
            jitter(random);
        ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return ring;
}

// A lasso drawn past its start and twisted into loops on the way: a ring that crosses itself a
// few dozen times, split at its crossings before it is cut.
inline std::vector<RingPoint> LoopedLasso(std::size_t n)
{
    std::vector<RingPoint> ring;
    ring.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * 1.1 * static_cast<double>(i) / static_cast<double>(n);
        const double radius = 300.0 + 0.1 * t * 100.0 + 40.0 * std::sin(3.0 * t);
        ring.push_back({radius * std::cos(t) + 30.0 * std::cos(17.0 * t),
                        radius * std::sin(t) + 30.0 * std::sin(17.0 * t)});
    }
    return ring;
}

// The same star with its radius shaken by up to 1 %: with many points the shake is far wider than
// their spacing, and the ring zigzags in a dense band of long, overlapping edges.
inline std::vector<RingPoint> ShakenStar(std::size_t n)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-0.01, 0.01);
    std::vector<RingPoint> ring;
    ring.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        const double radius = 300.0 * (1.0 + 0.3 * std::sin(7.0 * angle) + noise(random));
        ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return ring;
}

// A figure traced by a jittery hand that crosses itself a handful of times (a Lissajous figure, 3
// across by 2 up), as a lasso drawn with a few loops does.
inline std::vector<RingPoint> LoopedFigure(std::size_t n)
{
    std::mt19937 random(13);
    const double spacing = 2.0 * M_PI * 300.0 / static_cast<double>(n);
    std::uniform_real_distribution<double> jitter(-0.25 * spacing, 0.25 * spacing);
    std::vector<RingPoint> ring;
    ring.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        ring.push_back(
            {300.0 * std::sin(3.0 * t + 0.3) + jitter(random), 300.0 * std::sin(2.0 * t) + jitter(random)});
    }
    return ring;
}

// Random points in a square: every edge crosses a good share of the others.
inline std::vector<RingPoint> RandomTangle(std::size_t n)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    std::vector<RingPoint> ring(n);
    for (RingPoint& p : ring)
        p = {coordinate(random), coordinate(random)};
    return ring;
}

// A band wound three times round its centre: one long side all reflex, ears far apart.
inline std::vector<RingPoint> SpiralBand(std::size_t n)
{
    const std::size_t side = n / 2;
    std::vector<RingPoint> ring;
    ring.reserve(2 * side);
    for (std::size_t k = 0; k < 2 * side; ++k) {
        const bool outer = k < side;
        const std::size_t i = outer ? k : 2 * side - 1 - k;
        const double angle = 6.0 * M_PI * static_cast<double>(i) / static_cast<double>(side - 1);
        const double radius = 20.0 + 100.0 * angle / (2.0 * M_PI) + (outer ? 40.0 : 0.0);
        ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return ring;
}

// Ten points crossing eleven times, a star of loops turning both ways; only split at its
// crossings, it falls into parts that each still touch themselves, and none has an ear. Any n.
inline std::vector<RingPoint> SmallTangle(std::size_t)
{
    return {{210.7, -0.9}, {392.9, 394.6}, {27.7, -251.3}, {-393.5, -244.1}, {-279.4, 400},
            {206.7, 2.5},  {393.5, -400},  {23.3, 241.6},  {-390.2, 245.4},  {-281.2, -400}};
}
