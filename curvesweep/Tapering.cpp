/*
 * Turns the form's taper section into a radius for each sample. CollectTaperStops reads the nine
 * middle rows together with the first and last factors; MakeTaperStops orders them into a stop
 * list running from position 0 to 1; TaperSamples walks the samples and writes radius times the
 * factor interpolated between the stops. ApplyTaper joins these with the form's Radius and Smooth
 * check box, and is called after CheckSweepable and before BuildTube.
 */
#include "curvesweep/Tapering.h"

#include "curvesweep/CurveSweep.h"
#include "plugin/GeometryHelpers.h"
#include "ui_CurveSweepForm.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>

BlockArray<TaperStop> MakeTaperStops(double firstFactor, const std::array<TaperRow, 9>& rows,
                                     double lastFactor)
{
    BlockArray<TaperStop> stops;
    // Positions already taken by accepted rows, used to drop later rows at the same position.
    BlockArray<float> taken;
    stops.Add({0.0f, static_cast<float>(firstFactor)});
    for (const TaperRow& row : rows) {
        if (!row.on)
            continue;
        // A percent becomes a fraction, e.g. 25 gives 0.25f; equal percents give equal floats, so
        // the equality test below catches them.
        const float p = static_cast<float>(row.positionPercent / 100.0);
        // A row at 100% yields to the last stop, and a repeated position keeps the earliest row's
        // factor: rows 3 and 5 both at 50% keep row 3's.
        if (p == 1.0f ||
            std::find(taken.Data(), taken.Data() + taken.Count(), p) != taken.Data() + taken.Count())
            continue;
        stops.Add({p, static_cast<float>(row.factor)});
        taken.Add(p);
    }
    stops.Add({1.0f, static_cast<float>(lastFactor)});
    // The rows can be typed in any order; sorting puts the stops in position order.
    std::sort(stops.Data(), stops.Data() + stops.Count(),
              [](const TaperStop& a, const TaperStop& b) { return a.position < b.position; });
    return stops;
}

void TaperSamples(BlockArray<CurveSample>& samples, const BlockArray<TaperStop>& stops, float radius,
                  bool smooth)
{
    // An empty sample list, or fewer than two stops, leaves every radius as it was.
    if (samples.IsEmpty() || stops.Count() < 2)
        return;
    // Stop positions are fractions; multiplying by L puts them in the same units as the samples'
    // arc lengths.
    const float L = samples[samples.Count() - 1].arcLength;
    const std::uint32_t m = stops.Count();
    const auto x = [&](std::uint32_t k) { return stops[k].position; };
    const auto f = [&](std::uint32_t k) { return stops[k].factor; };

    // k is the current interval, which runs from stop k to stop k+1.
    std::uint32_t k = 0;
    mudbox::Vector P0, P1, P2, P3;
    // The four control points of interval k, in scene units along x and factors along y; past
    // the end stops the neighbouring stop is mirrored and carries the end stop's factor.
    const auto enter = [&](std::uint32_t interval) {
        k = interval;
        P1 = {x(k) * L, f(k), 0.0f};
        P2 = {x(k + 1) * L, f(k + 1), 0.0f};
        // Before the first stop, stop 1 is mirrored: with stops at 0, 0.4 and 1 and L = 10, P0 is
        // (-4, first factor).
        P0 = k >= 1 ? mudbox::Vector(x(k - 1) * L, f(k - 1), 0.0f)
                    : mudbox::Vector((x(0) - x(1)) * L, f(0), 0.0f);
        // k + 3 <= m means stop k+2 exists. Otherwise stop m-2 is mirrored past the end: for the
        // same stops, (1 - 0.4 + 1) * 10 gives P3.x = 16.
        P3 = k + 3 <= m ? mudbox::Vector(x(k + 2) * L, f(k + 2), 0.0f)
                        : mudbox::Vector((x(m - 1) - x(m - 2) + 1.0f) * L, f(m - 1), 0.0f);
    };
    enter(0);
    for (std::uint32_t i = 0; i < samples.Count(); ++i) {
        const float a = samples[i].arcLength;
        // k only moves forward, so samples are expected in rising arc length; the last interval
        // takes every sample beyond its start.
        while (a > P2.x && k + 2 < m)
            enter(k + 1);
        // t is 0 at stop k and 1 at stop k+1: with P1.x = 4, P2.x = 10 and a = 7, t = 0.5.
        const float t = (a - P1.x) / (P2.x - P1.x);
        // Linear case: factors 1 and 0.5 at t = 0.5 give 0.75. Smooth case: the y of the
        // Catmull-Rom point with parameter 0.5.
        const float factor =
            smooth ? CatmullRomPoint(P0, P1, P2, P3, 0.5f, t).y : (f(k + 1) - f(k)) * t + f(k);
        // With Radius 2 and factor 0.75 the sample's radius is 1.5.
        samples[i].radius = factor * radius;
    }
}

BlockArray<TaperStop> CurveSweep::CollectTaperStops() const
{
    const std::array<TaperRow, 9> rows{{
        {form->chk_taper_stops_stop_1_on->isChecked(), form->spin_taper_stops_stop_1_position->value(),
         form->dspin_taper_stops_stop_1_factor->value()},
        {form->chk_taper_stops_stop_2_on->isChecked(), form->spin_taper_stops_stop_2_position->value(),
         form->dspin_taper_stops_stop_2_factor->value()},
        {form->chk_taper_stops_stop_3_on->isChecked(), form->spin_taper_stops_stop_3_position->value(),
         form->dspin_taper_stops_stop_3_factor->value()},
        {form->chk_taper_stops_stop_4_on->isChecked(), form->spin_taper_stops_stop_4_position->value(),
         form->dspin_taper_stops_stop_4_factor->value()},
        {form->chk_taper_stops_stop_5_on->isChecked(), form->spin_taper_stops_stop_5_position->value(),
         form->dspin_taper_stops_stop_5_factor->value()},
        {form->chk_taper_stops_stop_6_on->isChecked(), form->spin_taper_stops_stop_6_position->value(),
         form->dspin_taper_stops_stop_6_factor->value()},
        {form->chk_taper_stops_stop_7_on->isChecked(), form->spin_taper_stops_stop_7_position->value(),
         form->dspin_taper_stops_stop_7_factor->value()},
        {form->chk_taper_stops_stop_8_on->isChecked(), form->spin_taper_stops_stop_8_position->value(),
         form->dspin_taper_stops_stop_8_factor->value()},
        {form->chk_taper_stops_stop_9_on->isChecked(), form->spin_taper_stops_stop_9_position->value(),
         form->dspin_taper_stops_stop_9_factor->value()},
    }};
    // The first and last factors come from their own spin boxes and always become stops.
    return MakeTaperStops(form->dspin_taper_stops_stop_first_factor->value(), rows,
                          form->dspin_taper_stops_stop_last_factor->value());
}

void CurveSweep::ApplyTaper(BlockArray<CurveSample>& samples) const
{
    const float radius = static_cast<float>(form->dspin_radius->value());
    // The Smooth check box chooses the Catmull-Rom curve over linear interpolation.
    TaperSamples(samples, CollectTaperStops(), radius, form->chk_taper_smooth_on->isChecked());
}
