// Whether a view curve encloses an area, the check DynaCut makes before anything else: on long
// curves drawn by hand (one that turns one way, a figure whose loops turn both ways), on points
// along one line, on a small tangle and on a ring of random points. The rings are scaled into
// view-curve units, as floats.

#include "dynatools/cutter/CurveEnclosure.h"
#include "main/BenchRings.h"

#include <benchmark/benchmark.h>

namespace {

QList<mudbox::Vector> ViewCurve(const std::vector<RingPoint>& ring)
{
    QList<mudbox::Vector> points;
    for (const RingPoint& p : ring)
        points.append(mudbox::Vector(float(p[0] / 1000), float(p[1] / 1000), 0.0f));
    return points;
}

// Out along a line and back, with a little jitter along it: refused, after the whole check.
std::vector<RingPoint> OutAndBack(std::size_t n)
{
    std::vector<RingPoint> ring;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i < n / 2 ? i : n - i) + 0.25 * static_cast<double>(i % 3);
        ring.push_back({3.0 * t, 2.0 * t});
    }
    return ring;
}

void BM_CurveEnclosesArea(benchmark::State& state, std::vector<RingPoint> (*shape)(std::size_t))
{
    const QList<mudbox::Vector> curve = ViewCurve(shape(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(CurveEnclosesArea(curve));
    state.counters["encloses"] = CurveEnclosesArea(curve) ? 1 : 0;
}

} // namespace

BENCHMARK_CAPTURE(BM_CurveEnclosesArea, HandDrawnStar, HandDrawnStar)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CurveEnclosesArea, LoopedFigure, LoopedFigure)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CurveEnclosesArea, OutAndBack, OutAndBack)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CurveEnclosesArea, SmallTangle, SmallTangle)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CurveEnclosesArea, RandomTangle, RandomTangle)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
