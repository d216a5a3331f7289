#include "curvesweep/CurveSampling.h"

#include "curvesweep/CurveSweep.h"
#include "plugin/GeometryHelpers.h"
#include "ui_CurveSweepForm.h"

#include <cmath>
#include <cstdint>
#include <limits>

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

/// The number of whole steps of the spacing that fit the length, at least 1.
std::int32_t StepCount(float length, float spacing)
{
    const float shortest = spacing < length ? spacing : length;
    const float quotient = length / shortest;
    // Converting a quotient beyond the 32-bit range would be undefined; such a curve is
    // absurdly long for its spacing and gets the largest count instead.
    const std::int32_t truncated = quotient < 2147483520.0f ? static_cast<std::int32_t>(quotient)
                                                            : std::numeric_limits<std::int32_t>::max();
    return truncated < 1 ? 1 : truncated;
}

} // namespace

BlockArray<CurveSample> SampleEvenly(const BlockArray<CurveSample>& control, bool closed, int density)
{
    BlockArray<CurveSample> samples;
    const std::uint32_t m = control.Count();
    if (m < 2)
        return samples;
    const float L = control[m - 1].arcLength;
    // A zero length would give a zero step, and the walk would never leave its first segment.
    if (!(L > 0.0f) || !std::isfinite(L))
        return samples;

    const float spacing = 100.0f / static_cast<float>(density);
    const float h = L / static_cast<float>(StepCount(L, spacing));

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
            float e = h - u;
            s = s + h;
            samples.Add(SegmentSample(A, T, Na, Nb, e, d, s));
            float r = d - e;
            while (r >= h) {
                const float next = e + h;
                // Far beyond any real curve a float no longer grows by h; stop rather than spin.
                if (!(next > e))
                    break;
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

bool IsSweepable(const BlockArray<CurveSample>& samples)
{
    if (samples.Count() < 2)
        return false;
    const float length = samples[samples.Count() - 1].arcLength;
    return length > 0.0f && std::isfinite(length);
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
    if (form->cbo_div_dist_type->currentIndex() != 0)
        return control;
    return SampleEvenly(control, closed, form->sldr_div_density->value());
}
