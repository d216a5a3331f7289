#pragma once
// Samples along a surface curve: the points where the tube gets its rings.

#include "curvesweep/SweepFault.h"
#include "host/HostInterface.h"

#include <cstdint>

/// One place along the curve where the tube gets a ring.
struct CurveSample {
    mudbox::Vector position; ///< world-space point on the curve
    mudbox::Vector normal;   ///< surface normal there; not necessarily of unit length
    float radius;            ///< tube radius; 0 until the taper writes it
    float arcLength;         ///< distance from the first sample along the curve; never decreasing
};

/// Appends a control sample at position with normal: radius 0, and an arc length that adds the
/// distance from the previous control sample (0 for the first). Changes only control.
void AppendControlSample(BlockArray<CurveSample>& control, const mudbox::Vector& position,
                         const mudbox::Vector& normal);

/// Checks that the control samples can carry a sweep before they are sampled. Throws
/// SweepRefused: NotFinite when a position or normal is not a finite number; TooLong when the
/// length (the last arc length) squares beyond the float range, as the taper squares it;
/// TooShort when no control sample is given or a hundredth of the length (the closest two taper
/// stops can be) squares below the normal float range, where the taper's distances vanish.
void CheckControlSamples(const BlockArray<CurveSample>& control);

/// Resamples the control polyline at a constant step: 100 / density scene units shortened so
/// that a whole number of steps spans the curve, at least three steps on a closed curve (so that
/// a small loop still gets a ring on three sides). On an open curve the first sample's normal is
/// made orthogonal to the first segment. The last sample lies on the curve's end: a last sample
/// closer to the end than half a step is moved onto it, otherwise the end gets a sample of its
/// own. Returns an empty list when the control polyline has fewer than two samples or no finite
/// positive length (the walk would have no step). density is taken to be 1 to 100.
/// Throws SweepRefused(TooManySteps) when a segment would hold more than 2^24 steps, past which
/// a 32-bit running sum no longer advances by one step; std::bad_alloc when memory runs out.
BlockArray<CurveSample> SampleEvenly(const BlockArray<CurveSample>& control, bool closed, int density);

/// The number of samples SampleEvenly makes of the control samples when its running sums do
/// not drift: one per step and the first; 0 when it makes none. Counted without walking, in 64
/// bits, so that a walk too long for its tube can be refused before it fills memory.
std::uint64_t EvenSampleCount(const BlockArray<CurveSample>& control, bool closed, int density);

/// Checks that a sample list can carry a tube: at least two distinct ring positions on an open
/// curve, three on a closed one (whose last sample repeats its first), and a positive sampled
/// length (the last arc length), which the taper divides by. Throws SweepRefused(TooShort)
/// otherwise.
void CheckSweepable(const BlockArray<CurveSample>& samples, bool closed);
