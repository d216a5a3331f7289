// The polygon triangulator on long rings like curves drawn by hand: time per ring for 1,000 to
// 100,000 points, and the growth that Google Benchmark fits to them.

#include "dynatools/PolygonTriangulator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// A wobbly star with a noisy radius: simple, and about every other corner reflex, like the
// jitter of a hand-drawn lasso.
std::vector<RingPoint> NoisyStar(std::size_t n)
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
    for (auto _ : state) {
        const std::vector<std::uint32_t> indices = TriangulatePolygonRing(ring);
        triangles = indices.size() / 3;
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetComplexityN(static_cast<benchmark::IterationCount>(ring.size()));
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(ring.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_NoisyStar(benchmark::State& state) { Run(state, NoisyStar(static_cast<std::size_t>(state.range(0)))); }
void BM_SpiralBand(benchmark::State& state) { Run(state, SpiralBand(static_cast<std::size_t>(state.range(0)))); }

}  // namespace

BENCHMARK(BM_NoisyStar)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_SpiralBand)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)->Complexity();

BENCHMARK_MAIN();
