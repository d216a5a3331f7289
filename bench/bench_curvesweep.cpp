// Curve Sweep speed: whole sweeps through the window ("Sweep Curve" pressed, the host mesh
// built and the operation committed) along long curves, and the two geometry stages alone.
// Each family runs from 1,000 to 10,000 control points and reports its fitted growth.
#include "HostFixture.h"

#include "curvesweep/CurveSampling.h"
#include "curvesweep/TubeBuilder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

/// A gently waving curve on a surface facing +y, control points about 1 unit apart.
std::vector<mudbox::Vector> WavePoints(int count)
{
    // Control point i sits at (i, 0, 5·sin(0.05·i)), so x grows by exactly 1 per point and z only
    // wobbles. Consecutive points are therefore between 1 and about 1.03 apart; for example i = 31
    // gives z ≈ 5.0.
    std::vector<mudbox::Vector> points;
    points.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        points.emplace_back(float(i), 0.0f, 5.0f * std::sin(0.05f * float(i)));
    return points;
}

QWidget* CurveSweepWindow()
{
    // This can return null, and SweepThroughWindow checks for that before touching any child
    // widget.
    return OpenToolWindow(QStringLiteral("Curve Sweep"), QStringLiteral("Curve Sweep"));
}

/// An empty scene holding one surface curve through the points.
void ResetScene(const std::vector<mudbox::Vector>& points)
{
    minihost::Host& host = minihost::Host::Instance();
    // The reset runs before the curve is added, so each sweep sees this single curve and none of
    // the previous iteration's tubes.
    host.Reset();
    mudbox::MudboxCurve* curve = host.Scene()->AddCurve(mudbox::MudboxCurve::OnSurface, false);
    for (const mudbox::Vector& p : points)
        curve->AddPoint(p, mudbox::Vector(0.0f, 1.0f, 0.0f));
}

/// Presses "Sweep Curve" once per iteration with the window's settings; the scene is rebuilt
/// outside the timing.
void SweepThroughWindow(benchmark::State& state, int distribution, int density)
{
    const std::vector<mudbox::Vector> points = WavePoints(int(state.range(0)));
    QWidget* window = CurveSweepWindow();
    if (!window) {
        state.SkipWithError("no Curve Sweep window");
        return;
    }
    // The side count is fixed at 64, the same for both window benchmarks, so they differ only in
    // the distribution index and the slider density.
    window->findChild<QSpinBox*>(QStringLiteral("spin_sides"))->setValue(64);
    window->findChild<QComboBox*>(QStringLiteral("cbo_div_dist_type"))->setCurrentIndex(distribution);
    window->findChild<QSlider*>(QStringLiteral("sldr_div_density"))->setValue(density);
    auto* sweep = window->findChild<QAbstractButton*>(QStringLiteral("btn_sweep"));
    std::uint32_t vertices = 0;
    // Only the click is timed. Rebuilding the scene and reading the result's vertex count are
    // paused, so the figure is the sweep's cost alone.
    for (auto _ : state) {
        state.PauseTiming();
        ResetScene(points);
        state.ResumeTiming();
        sweep->click();
        state.PauseTiming();
        const mudbox::Geometry* tube = minihost::Host::Instance().Scene()->ActiveGeometry();
        if (!tube)
            state.SkipWithError("no tube");
        else
            vertices = tube->CurrentLevel()->VertexCount();
        state.ResumeTiming();
    }
    // The counter holds the vertex count from the last iteration that found a tube.
    state.counters["vertices"] = vertices;
    // N is the number of control points, which lets Complexity(oN) fit the time against point
    // count.
    state.SetComplexityN(state.range(0));
    window->close();
    // The window's deferred deletion is carried out here, before the host reset, so it is
    // destroyed before the next benchmark opens its own.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    minihost::Host::Instance().Reset();
}

void BM_SweepCurvePoints64Sides(benchmark::State& state) { SweepThroughWindow(state, 1, 50); }
void BM_SweepEvenDensity100(benchmark::State& state) { SweepThroughWindow(state, 0, 100); }

// This is the same wave as WavePoints, as control samples with a +y normal. It is built outside
// every timed loop.
BlockArray<CurveSample> ControlSamples(int count)
{
    BlockArray<CurveSample> control;
    for (const mudbox::Vector& p : WavePoints(count))
        AppendControlSample(control, p, mudbox::Vector(0.0f, 1.0f, 0.0f));
    return control;
}

void BM_SampleEvenlyDensity100(benchmark::State& state)
{
    const BlockArray<CurveSample> control = ControlSamples(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SampleEvenly(control, false, 100).Count());
    state.SetComplexityN(state.range(0));
}

void BM_BuildTube64Sides(benchmark::State& state)
{
    BlockArray<CurveSample> samples = ControlSamples(int(state.range(0)));
    // Every sample gets radius 0.4 before timing, so only BuildTube is measured.
    for (std::uint32_t i = 0; i < samples.Count(); ++i)
        samples[i].radius = 0.4f;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildTube(samples, {64, 2, 0, 0.0f, false}).faces.Count());
    state.SetComplexityN(state.range(0));
}

} // namespace

// Each family runs at four sizes from 1,000 to 10,000 points; the reported oN coefficient is the
// fitted time per point.
BENCHMARK(BM_SweepCurvePoints64Sides)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepEvenDensity100)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleEvenlyDensity100)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildTube64Sides)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
