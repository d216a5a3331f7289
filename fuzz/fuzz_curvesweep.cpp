// libFuzzer target: Curve Sweep's sampling, tapering and tube building on arbitrary control
// points and settings, without the window or the host. Traps when a result breaks what the
// sweep relies on; AddressSanitizer catches any list read outside its length.
//
// Built by scripts/fuzz (clang, libFuzzer); its seed corpus is fuzz/corpus/fuzz_curvesweep/.
#include "curvesweep/CurveSampling.h"
#include "curvesweep/Tapering.h"
#include "curvesweep/TubeBuilder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

/// A coordinate as a curve may carry it: mostly within a scene of 200 units, sometimes a value
/// no real curve has. Finite values stay small or extreme: a finite curve millions of steps
/// long would only measure the allocator, while a huge or tiny one is refused at once.
float Coordinate(FuzzedDataProvider& data)
{
    switch (data.ConsumeIntegralInRange<int>(0, 15)) {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return std::numeric_limits<float>::infinity();
    case 2:
        return -std::numeric_limits<float>::infinity();
    case 3:
        return 0.0f;
    case 4:
        return 3e38f; // squares to infinity
    case 5:
        return -1e20f; // a length that overflows
    case 6:
        return 1e-21f; // squares below the normal floats
    default:
        return data.ConsumeFloatingPointInRange<float>(-100.0f, 100.0f);
    }
}

mudbox::Vector Point(FuzzedDataProvider& data)
{
    const float x = Coordinate(data), y = Coordinate(data), z = Coordinate(data);
    return {x, y, z};
}

void CheckSamples(const BlockArray<CurveSample>& control, const BlockArray<CurveSample>& samples, bool closed)
{
    // The sweep either gets nothing or at least a start and an end; a loop at least three steps.
    Require(samples.Count() != 1);
    if (samples.IsEmpty())
        return;
    Require(!closed || samples.Count() >= 4);
    Require(samples[0].arcLength == 0.0f);
    for (std::uint32_t i = 1; i < samples.Count(); ++i)
        Require(samples[i].arcLength >= samples[i - 1].arcLength);
    Require(samples[samples.Count() - 1].position == control[control.Count() - 1].position);
}

void CheckTube(const TubeMesh& tube, std::uint32_t S, int n, int capDiv, bool closed)
{
    for (std::uint32_t f = 0; f < tube.faces.Count(); ++f)
        for (std::uint32_t corner : tube.faces[f].v)
            Require(corner < tube.vertices.Count());
    for (std::uint32_t i = 0; i < tube.vertices.Count(); ++i)
        Require(IsFinite(tube.vertices[i]));
    const std::uint32_t un = std::uint32_t(n), ringQuads = std::uint32_t(capDiv - 1) * un;
    const std::uint32_t e = n == 4 ? 0 : 1, fan = n == 4 ? 1 : un / 2;
    Require(tube.vertices.Count() == (closed ? S * un : S * un + 2 * (ringQuads + e)));
    if (n % 2 == 0)
        Require(tube.faces.Count() == (closed ? S * un : (S - 1) * un + 2 * (ringQuads + fan)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const bool closed = data.ConsumeBool();
    const bool even = data.ConsumeBool();
    const int density = data.ConsumeIntegralInRange<int>(1, 100);
    TubeSettings settings;
    settings.sides = data.ConsumeIntegralInRange<int>(3, 100);
    settings.capDivisions = data.ConsumeIntegralInRange<int>(1, 100);
    settings.rotationDegrees = data.ConsumeIntegralInRange<int>(-359, 359);
    settings.surfaceOffset = data.ConsumeFloatingPointInRange<float>(-1000.0f, 1000.0f);
    settings.closed = closed;
    const float radius = data.ConsumeFloatingPointInRange<float>(0.1f, 1000.0f);
    const bool smooth = data.ConsumeBool();
    const double firstFactor = data.ConsumeFloatingPointInRange<double>(0.1, 10.0);
    const double lastFactor = data.ConsumeFloatingPointInRange<double>(0.1, 10.0);
    std::array<TaperRow, 9> rows{};
    for (TaperRow& row : rows)
        row = {data.ConsumeBool(), data.ConsumeIntegralInRange<int>(1, 100),
               data.ConsumeFloatingPointInRange<double>(0.1, 100.0)};

    BlockArray<CurveSample> control;
    const int points = data.ConsumeIntegralInRange<int>(0, 64);
    for (int i = 0; i < points && data.remaining_bytes() > 0; ++i) {
        const mudbox::Vector position = Point(data);
        const mudbox::Vector normal = Point(data);
        AppendControlSample(control, position, normal);
    }
    if (closed && !control.IsEmpty()) {
        const CurveSample first = control[0];
        AppendControlSample(control, first.position, first.normal);
    }

    const BlockArray<TaperStop> stops = MakeTaperStops(firstFactor, rows, lastFactor);
    Require(stops.Count() >= 2 && stops[0].position == 0.0f && stops[stops.Count() - 1].position == 1.0f);
    for (std::uint32_t i = 1; i < stops.Count(); ++i)
        Require(stops[i].position > stops[i - 1].position);

    // The window's order: the control checked, sampled, the samples checked, tapered, built.
    // A refusal is an answer; what must never happen is a tube that breaks the counts or
    // carries a point that is not finite.
    try {
        CheckControlSamples(control);
        BlockArray<CurveSample> samples;
        if (even) {
            samples = SampleEvenly(control, closed, density);
            CheckSamples(control, samples, closed);
        } else {
            samples.TakeOver(control);
        }
        CheckSweepable(samples, closed);
        TaperSamples(samples, stops, radius, smooth);
        const TubeMesh tube = BuildTube(samples, settings);
        CheckTube(tube, samples.Count(), settings.sides, settings.capDivisions, closed);
    } catch (const SweepRefused&) {
    }
    return 0;
}
