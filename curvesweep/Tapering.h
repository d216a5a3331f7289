#pragma once
// Tapering: the tube's radius along the curve, interpolated between stops.

#include "curvesweep/CurveSampling.h"

#include <array>

/// One taper stop: where along the curve (a fraction of its length) and by how much Radius is
/// multiplied there.
struct TaperStop {
    float position;
    float factor;
};

/// One optional middle stop as the form holds it.
struct TaperRow {
    bool on;
    int positionPercent;
    double factor;
};

/// The stop list: the first stop (0, firstFactor), each row that is on at its position / 100
/// unless an earlier row or the last stop already holds that position, and the last stop
/// (1, lastFactor), sorted by position. Positions come out strictly increasing from 0 to 1.
BlockArray<TaperStop> MakeTaperStops(double firstFactor, const std::array<TaperRow, 9>& rows,
                                     double lastFactor);

/// Writes every sample's radius: radius times the factor interpolated between the stops at the
/// sample's share of the sampled length (the last sample's arc length), along a centripetal
/// Catmull-Rom curve when smooth, else linearly. The factor is not clamped.
/// Preconditions: CheckSweepable(samples, closed) passed; stops as MakeTaperStops gives them (two or more).
void TaperSamples(BlockArray<CurveSample>& samples, const BlockArray<TaperStop>& stops, float radius,
                  bool smooth);
