#include "curvesweep/CurveSampling.h"

#include "curvesweep/CurveSweep.h"
#include "curvesweep/TubeBuilder.h"
#include "plugin/GeometryHelpers.h"
#include "ui_CurveSweepForm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

void AppendControlSample(BlockArray<CurveSample>& control, const mudbox::Vector& position,
                         const mudbox::Vector& normal)
{
    float arcLength = 0.0f;
    if (!control.IsEmpty()) {
        const CurveSample& previous = control[control.Count() - 1];
        arcLength = previous.arcLength + Distance(previous.position, position);
    }
    const CurveSample sample{position, normal, 0.0f, arcLength};
    control.Add(sample);
}

namespace {

/// The sample at distance e from A along a segment of direction T and length d; its normal is
/// a straight blend of the segment's end normals, not rescaled.
CurveSample SegmentSample(const mudbox::Vector& A, const mudbox::Vector& T, const mudbox::Vector& Na,
                          const mudbox::Vector& Nb, float e, float d, float arcLength)
{
    const float q = e / d;
    return {A + T * e, (1.0f - q) * Na + q * Nb, 0.0f, arcLength};
}

/// The taper squares distances of up to the whole length; a length from here on squares to
/// infinity in floats.
constexpr float LongestSweepLength = 0x1p64f;
/// The taper's closest stops are a hundredth of the length apart; below this length their
/// distance squares below the normal float range (2^-126) and its square root no longer holds.
constexpr float ShortestSweepLength = 0x1p-63f * 100.0f;
/// Steps of a 32-bit running sum within one segment: past 2^24 of them adding one more step no
/// longer moves the sum by a step.
constexpr float MostStepsPerSegment = 16777216.0f;

/// The number of whole steps of the spacing that fit the length, at least fewest.
std::int32_t StepCount(float length, float spacing, std::int32_t fewest)
{
    const float shortest = spacing < length ? spacing : length;
    const float quotient = length / shortest;
    // Converting a quotient beyond the 32-bit range would be undefined; such a curve is
    // absurdly long for its spacing and gets the largest count instead.
    const std::int32_t truncated = quotient < 2147483520.0f ? static_cast<std::int32_t>(quotient)
                                                            : std::numeric_limits<std::int32_t>::max();
    return truncated < fewest ? fewest : truncated;
}

/// The number of even steps along a curve of length L: whole steps of 100 / density, at least
/// three around a loop, since fewer would close it over one or two rings and make no tube.
std::int32_t EvenStepCount(float L, bool closed, int density)
{
    const float spacing = 100.0f / static_cast<float>(density);
    return StepCount(L, spacing, closed ? 3 : 1);
}

/// Whether the walk has a step: two control samples at least, and a finite positive length.
bool CanWalk(const BlockArray<CurveSample>& control)
{
    if (control.Count() < 2)
        return false;
    const float L = control[control.Count() - 1].arcLength;
    return L > 0.0f && std::isfinite(L);
}

} // namespace

void CheckControlSamples(const BlockArray<CurveSample>& control)
{
    for (std::uint32_t i = 0; i < control.Count(); ++i)
        if (!IsFinite(control[i].position) || !IsFinite(control[i].normal))
            throw SweepRefused(SweepFault::NotFinite);
    if (control.IsEmpty())
        throw SweepRefused(SweepFault::TooShort);
    const float length = control[control.Count() - 1].arcLength;
    if (!(length < LongestSweepLength))
        throw SweepRefused(SweepFault::TooLong);
    if (!(length >= ShortestSweepLength))
        throw SweepRefused(SweepFault::TooShort);
}

BlockArray<CurveSample> SampleEvenly(const BlockArray<CurveSample>& control, bool closed, int density)
{
    BlockArray<CurveSample> samples;
    // A zero length would give a zero step, and the walk would never leave its first segment.
    if (!CanWalk(control))
        return samples;
    const std::uint32_t m = control.Count();
    const float L = control[m - 1].arcLength;
    const float h = L / static_cast<float>(EvenStepCount(L, closed, density));
    const float longestSegment = h * MostStepsPerSegment;

    float u = 0.0f; // distance from the last placed sample to the start of the current segment
    float s = 0.0f; // sum of the steps placed so far: the arc length the samples record
    bool lastSegmentPlaced = false;
    mudbox::Vector endT, endB, endNb;
    for (std::uint32_t k = 0; k + 1 < m; ++k) {
        const mudbox::Vector A = control[k].position;
        const mudbox::Vector B = control[k + 1].position;
        mudbox::Vector Na = control[k].normal;
        const mudbox::Vector Nb = control[k + 1].normal;
        const mudbox::Vector T = (B - A).Normalized();
        const float d = control[k + 1].arcLength - control[k].arcLength;
        if (k == 0) {
            if (!closed)
                Na = CrossProduct(CrossProduct(T, Na), T);
            const CurveSample first{A, Na, 0.0f, 0.0f};
            samples.Add(first);
        }
        const bool placed = d + u >= h;
        if (placed) {
            // Beyond this the walk below would stall or stray and leave its carry behind.
            if (d > longestSegment)
                throw SweepRefused(SweepFault::TooManySteps);
            float e = h - u;
            s = s + h;
            samples.Add(SegmentSample(A, T, Na, Nb, e, d, s));
            float r = d - e;
            while (r >= h) {
                const float next = e + h;
                // The segment's length bounds the steps so that the sum always grows; should
                // rounding ever defeat that, refuse rather than spin or leave samples behind.
                if (!(next > e))
                    throw SweepRefused(SweepFault::TooManySteps);
                e = next;
                s = s + h;
                r = d - e;
                samples.Add(SegmentSample(A, T, Na, Nb, e, d, s));
            }
            u = r;
        } else {
            u = u + d;
        }
        endT = T;
        endB = B;
        endNb = Nb;
        lastSegmentPlaced = placed;
    }

    // u is now the distance from the last sample to the curve's end. Exactly it is 0 (the
    // steps divide the length), but the running sums drift: a sample short of the end by less
    // than half a step is the end; a larger gap gets an end sample of its own. Either way the
    // tube reaches the end and no sample is made twice.
    const std::uint32_t count = samples.Count();
    if (count >= 2 && u < 0.5f * h) {
        CurveSample& end = samples[count - 1];
        end.position = endB;
        end.arcLength = std::fmax(L, samples[count - 2].arcLength);
    } else {
        // After a segment that received samples the lost one would have been its end point with
        // the end normal; a last segment without samples takes the end normal made orthogonal.
        const mudbox::Vector normal =
            lastSegmentPlaced ? endNb : CrossProduct(CrossProduct(endT, endNb), endT);
        const CurveSample end{endB, normal, 0.0f, std::fmax(L, samples[count - 1].arcLength)};
        samples.Add(end);
    }
    return samples;
}

std::uint64_t EvenSampleCount(const BlockArray<CurveSample>& control, bool closed, int density)
{
    if (!CanWalk(control))
        return 0;
    const float L = control[control.Count() - 1].arcLength;
    return static_cast<std::uint64_t>(EvenStepCount(L, closed, density)) + 1;
}

void CheckSweepable(const BlockArray<CurveSample>& samples, bool closed)
{
    // Rings at one place make no tube, however many there are: look for enough distinct ones.
    const std::uint32_t needed = closed ? 3 : 2;
    mudbox::Vector found[2];
    std::uint32_t distinct = 0;
    for (std::uint32_t i = 0; i < samples.Count() && distinct < needed; ++i) {
        const mudbox::Vector& p = samples[i].position;
        if (std::find(found, found + distinct, p) != found + distinct)
            continue;
        if (distinct < 2)
            found[distinct] = p;
        ++distinct;
    }
    if (distinct < needed || !CanWalk(samples))
        throw SweepRefused(SweepFault::TooShort);
}

BlockArray<CurveSample> CurveSweep::SampleCurve(const mudbox::MudboxCurve* curve) const
{
    BlockArray<CurveSample> control;
    const std::uint32_t count = CurvePointTotal(curve);
    for (std::uint32_t i = 0; i < count; ++i)
        AppendControlSample(control, CurvePointPosition(curve, i),
                            CurvePointRecord(curve, i)->surfacePoint.WorldNormal());
    const bool closed = curve->Closed();
    if (closed && count > 0) {
        const CurveSample first = control[0];
        AppendControlSample(control, first.position, first.normal);
    }
    CheckControlSamples(control);
    if (form->cbo_div_dist_type->currentIndex() != 0)
        return control;
    const int density = form->sldr_div_density->value();
    // A walk whose tube could not be indexed would only fill memory before the tube is refused.
    const std::uint64_t expected = EvenSampleCount(control, closed, density);
    if (expected >= 2 && !FitsIndices(CountTube(expected, ReadTubeSettings(closed))))
        throw std::bad_alloc();
    return SampleEvenly(control, closed, density);
}
