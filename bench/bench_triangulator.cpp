// The polygon triangulator on long rings like curves drawn by hand: time per ring for 1,000 to
// 100,000 points, and the growth that Google Benchmark fits to them; curves that cross themselves a
// few times, and a ring of random points that crosses itself millions of times.

#include "dynatools/PolygonTriangulator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// A wobbly star traced by a jittery hand: the radius jitters by about the spacing of the points,
// so about every other corner is reflex whatever the number of points; the ring stays simple.
std::vector<RingPoint> HandDrawnStar(std::size_t n)
{
    std::mt19937 random(11);
    const double spacing = 2.0 * M_PI * 300.0 / static_cast<double>(n);
    std::uniform_real_distribution<double> jitter(-0.5 * spacing, 0.5 * spacing);
    std::vector<RingPoint> ring;
    ring.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        const double radius =
            300.0 * (1.0 + 0.3 * std::sin(7.0 * angle) + 0.05 * std::sin(23.0 * angle + 1.0)) + jitter(random);
        ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return ring;
}

// A lasso drawn past its start and twisted into loops on the way: a ring that crosses itself a
// few dozen times, split at its crossings before it is cut.
std::vector<RingPoint> LoopedLasso(std::size_t n)
{
    std::vector<RingPoint> ring;
    ring.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * 1.1 * static_cast<double>(i) / static_cast<double>(n);
        const double radius = 300.0 + 0.1 * t * 100.0 + 40.0 * std::sin(3.0 * t);
        ring.push_back({radius * std::cos(t) + 30.0 * std::cos(17.0 * t), radius * std::sin(t) + 30.0 * std::sin(17.0 * t)});
    }
    return ring;
}

// The same star with its radius shaken by up to 1 %: with many points the shake is far wider than
// their spacing, and the ring zigzags in a dense band of long, overlapping edges.
std::vector<RingPoint> ShakenStar(std::size_t n)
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
std::vector<RingPoint> LoopedFigure(std::size_t n)
{
    std::mt19937 random(13);
    const double spacing = 2.0 * M_PI * 300.0 / static_cast<double>(n);
    std::uniform_real_distribution<double> jitter(-0.25 * spacing, 0.25 * spacing);
    std::vector<RingPoint> ring;
    ring.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        ring.push_back({300.0 * std::sin(3.0 * t + 0.3) + jitter(random), 300.0 * std::sin(2.0 * t) + jitter(random)});
    }
    return ring;
}

// Random points in a square: every edge crosses a good share of the others.
std::vector<RingPoint> RandomTangle(std::size_t n)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    std::vector<RingPoint> ring(n);
    for (RingPoint& p : ring) p = {coordinate(random), coordinate(random)};
    return ring;
}

// A band wound three times round its centre: one long side all reflex, ears far apart.
std::vector<RingPoint> SpiralBand(std::size_t n)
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

void Run(benchmark::State& state, const std::vector<RingPoint>& ring)
{
    std::size_t triangles = 0;
    std::size_t crossings = 0;
    for (auto _ : state) {
        const RingTriangulation result = TriangulateRingWithCrossings(ring);
        triangles = result.triangles.size() / 3;
        crossings = result.crossings.size();
        benchmark::DoNotOptimize(result.triangles.data());
    }
    state.SetComplexityN(static_cast<benchmark::IterationCount>(ring.size()));
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["crossings"] = static_cast<double>(crossings);
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(ring.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HandDrawnStar(benchmark::State& state) { Run(state, HandDrawnStar(static_cast<std::size_t>(state.range(0)))); }
void BM_ShakenStar(benchmark::State& state) { Run(state, ShakenStar(static_cast<std::size_t>(state.range(0)))); }
void BM_LoopedLasso(benchmark::State& state) { Run(state, LoopedLasso(static_cast<std::size_t>(state.range(0)))); }
void BM_SpiralBand(benchmark::State& state) { Run(state, SpiralBand(static_cast<std::size_t>(state.range(0)))); }
void BM_LoopedFigure(benchmark::State& state) { Run(state, LoopedFigure(static_cast<std::size_t>(state.range(0)))); }
void BM_RandomTangle(benchmark::State& state) { Run(state, RandomTangle(static_cast<std::size_t>(state.range(0)))); }

}  // namespace

BENCHMARK(BM_HandDrawnStar)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_ShakenStar)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_LoopedLasso)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_SpiralBand)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();

BENCHMARK(BM_LoopedFigure)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Seconds per ring at 10,000 points: one run is enough.
BENCHMARK(BM_RandomTangle)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomTangle)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
