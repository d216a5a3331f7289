#pragma once
// Samples along a surface curve: the points where the tube gets its rings.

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

/// Resamples the control polyline at a constant step: 100 / density scene units shortened so
/// that a whole number of steps spans the curve. On an open curve the first sample's normal is
/// made orthogonal to the first segment. The last sample lies on the curve's end: a last sample
/// closer to the end than half a step is moved onto it, otherwise the end gets a sample of its
/// own. Returns an empty list when the control polyline has fewer than two samples or no finite
/// positive length (the walk would have no step). density is taken to be 1 to 100.
BlockArray<CurveSample> SampleEvenly(const BlockArray<CurveSample>& control, bool closed, int density);

/// Whether a sample list can carry a tube: at least two samples and a finite, positive sampled
/// length (the last arc length), which the taper divides by.
bool IsSweepable(const BlockArray<CurveSample>& samples);
