// The polygon triangulator on long rings like curves drawn by hand: time per ring for 1,000 to
// 100,000 points, and the growth that Google Benchmark fits to them; curves that cross themselves a
// few times, and a ring of random points that crosses itself millions of times. Beside each, the
// area the same ring winds round, which is asked of every curve before it is triangulated.

#include "dynatools/cutter/PolygonTriangulator.h"
#include "dynatools/cutter/WindingArea.h"
#include "main/BenchRings.h"

#include <benchmark/benchmark.h>

namespace {

// Times one triangulation of the ring per iteration; the ring is built by the caller before this
// runs, so its generation is never timed, and the triangle and crossing counters report the last
// iteration's result.
void Run(benchmark::State& state, const std::vector<RingPoint>& ring)
{
    std::size_t triangles = 0;
    std::size_t crossings = 0;
    for (auto _ : state) {
        const RingTriangulation result = TriangulateRingWithCrossings(ring);
        // The triangle list holds three entries per triangle, so its size divided by three is the
        // triangle count.
        triangles = result.triangles.size() / 3;
        crossings = result.crossings.size();
        // Keeps the compiler from discarding the triangulation as unused work.
        benchmark::DoNotOptimize(result.triangles.data());
    }
    // Complexity is fitted against the number of ring points.
    state.SetComplexityN(static_cast<benchmark::IterationCount>(ring.size()));
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["crossings"] = static_cast<double>(crossings);
    // An iteration-invariant rate is multiplied by the iteration count and divided by the elapsed
    // time, so this reads as points triangulated per second.
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(ring.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// state.range(0) is the number of points asked of each ring builder.
void BM_HandDrawnStar(benchmark::State& state) { Run(state, HandDrawnStar(static_cast<std::size_t>(state.range(0)))); }
void BM_ShakenStar(benchmark::State& state) { Run(state, ShakenStar(static_cast<std::size_t>(state.range(0)))); }
void BM_LoopedLasso(benchmark::State& state) { Run(state, LoopedLasso(static_cast<std::size_t>(state.range(0)))); }
void BM_SpiralBand(benchmark::State& state) { Run(state, SpiralBand(static_cast<std::size_t>(state.range(0)))); }
void BM_LoopedFigure(benchmark::State& state) { Run(state, LoopedFigure(static_cast<std::size_t>(state.range(0)))); }
void BM_RandomTangle(benchmark::State& state) { Run(state, RandomTangle(static_cast<std::size_t>(state.range(0)))); }
// SmallTangle ignores its argument and always gives its fixed ten points, so this benchmark takes
// no Arg.
void BM_SmallTangle(benchmark::State& state) { Run(state, SmallTangle(0)); }

// One body serves every shape: BENCHMARK_CAPTURE passes the ring builder in as shape, and the ring
// is built once, outside the timed loop.
void BM_WindingArea(benchmark::State& state, std::vector<RingPoint> (*shape)(std::size_t))
{
    const std::vector<RingPoint> ring = shape(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(WindingArea(ring));
    state.SetComplexityN(static_cast<benchmark::IterationCount>(ring.size()));
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(ring.size()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_HandDrawnStar)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();
// RangeMultiplier(10) with Range(1000, 100000) runs 1,000, 10,000 and 100,000 points.
BENCHMARK(BM_ShakenStar)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_LoopedLasso)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_SpiralBand)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();

// Registered without Complexity(), so no growth is fitted for this shape.
BENCHMARK(BM_LoopedFigure)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Seconds per ring at 10,000 points: one run is enough.
BENCHMARK(BM_RandomTangle)->Arg(1000)->Unit(benchmark::kMillisecond);
// Iterations(1) fixes a single timed run instead of letting the library choose the count.
BENCHMARK(BM_RandomTangle)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallTangle)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_WindingArea, HandDrawnStar, HandDrawnStar)
    ->Arg(1000)->Arg(5000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_WindingArea, ShakenStar, ShakenStar)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_WindingArea, LoopedLasso, LoopedLasso)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_WindingArea, SpiralBand, SpiralBand)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK_CAPTURE(BM_WindingArea, LoopedFigure, LoopedFigure)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Unlike the triangulation, the winding area of the 10,000-point tangle is not limited to one
// iteration.
BENCHMARK_CAPTURE(BM_WindingArea, RandomTangle, RandomTangle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// This program brings its own plain main, so it runs without the offscreen application and plug-in
// that the shared benchmark main starts.
BENCHMARK_MAIN();
