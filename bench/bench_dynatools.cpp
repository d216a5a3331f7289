// DynaSkin of a sphere of about 200k quads through the DynaTools window, against the same
// OpenVDB calls alone on the same points, at density levels 5 and 7. After the runs it prints
// the ratio of the two real times per level (the plug-in's passes should add at most 25 %).
//
// A third measurement times the host's own share of the window path: rebuilding the derived
// data (adjacency, normals) of the result mesh, which the plug-in must ask for once per result.
// The summary also gives the ratio with that share taken out.

#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include "HostFixture.h"
#include "main/MedianTimes.h"

#include "dynatools/DynaTools.h"

#include <QAbstractButton>
#include <QSpinBox>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// 6 * 183^2 = 200,934 quads. At radius 25 density 5 (voxel 0.5) gives a result of about 30k
// quads and density 7 (voxel 0.15) one of about 350k.
constexpr float kRadius = 25.0f;
constexpr int kSegments = 183;

// The sphere is built once, on the first call, and shared by all three measurements, so they work
// on identical points. That first call falls outside any timed loop.
const minihost::MeshData& Sphere()
{
    static const minihost::MeshData sphere = minihost::MakeSphere(kRadius, kSegments, true);
    return sphere;
}

void DynaSkinThroughWindow(benchmark::State& state)
{
    // The benchmark argument is the density level, 5 or 7, as main registers it.
    const int density = static_cast<int>(state.range(0));
    minihost::Host& host = minihost::Host::Instance();
    host.Reset();
    QWidget* const window = OpenToolWindow("DynaTools", "DynaTools");
    if (!window) {
        state.SkipWithError("no DynaTools window");
        return;
    }
    window->findChild<QSpinBox*>("spin_density")->setValue(density);
    auto* button = window->findChild<QAbstractButton*>("btn_dynaskin");
    mudbox::Geometry* source = host.AddObject("Ball", Sphere());
    host.Scene()->SetActiveGeometry(source);

    std::size_t quads = 0;
    for (auto _ : state) {
        QTest::mouseClick(button, Qt::LeftButton);
        state.PauseTiming();
        // A committed DynaSkin on a freshly reset host leaves exactly one undo step and no
        // message. Anything else stops the run instead of timing a refusal.
        if (host.UndoDepth() != 1 || !host.Messages().empty()) {
            state.SkipWithError("DynaSkin did not commit");
            break;
        }
        quads = host.Scene()->ActiveGeometry()->CurrentLevel()->FaceCount();
        // The result is undone and the scene rebuilt around a new sphere, so every click starts
        // from the original object and never from the previous result.
        host.Undo();
        host.Reset();
        source = host.AddObject("Ball", Sphere());
        host.Scene()->SetActiveGeometry(source);
        state.ResumeTiming();
    }
    state.counters["result_quads"] = static_cast<double>(quads);
    window->close();
    // Posted deferred deletes are flushed so the closed window is destroyed before the host reset.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host.Reset();
}

void OpenVdbCallsAlone(benchmark::State& state)
{
    // The voxel size comes from the same density-to-voxel conversion the window uses, so both
    // paths mesh at the same resolution.
    const double voxelSize = DynaTools::DensityToVoxelSize(static_cast<int>(state.range(0)));
    std::vector<openvdb::Vec3s> points;
    for (const mudbox::Vector& p : Sphere().positions)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<openvdb::Vec4I> quads;
    const std::vector<std::uint32_t>& indices = Sphere().indices;
    // Indices are read four at a time, and the i + 3 test drops any trailing partial group. For
    // example, 10 indices give quads 0–3 and 4–7 and stop.
    for (std::size_t i = 0; i + 3 < indices.size(); i += 4)
        quads.emplace_back(indices[i], indices[i + 1], indices[i + 2], indices[i + 3]);

    std::size_t resultQuads = 0;
    for (auto _ : state) {
        // The transform, the level set (band half-width 3 voxels) and the meshing all sit inside
        // the loop. The volumeToMesh call uses isovalue 0 and adaptivity 0.
        const openvdb::math::Transform::Ptr transform =
            openvdb::math::Transform::createLinearTransform(voxelSize);
        const openvdb::FloatGrid::Ptr grid =
            openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, quads, 3.0f);
        std::vector<openvdb::Vec3s> meshPoints;
        std::vector<openvdb::Vec3I> meshTriangles;
        std::vector<openvdb::Vec4I> meshQuads;
        openvdb::tools::volumeToMesh(*grid, meshPoints, meshTriangles, meshQuads, 0.0, 0.0, true);
        // The quad count from the last pass goes into the counter, where it can be set beside the
        // window's result_quads.
        resultQuads = meshQuads.size();
        benchmark::DoNotOptimize(meshPoints.data());
    }
    state.counters["result_quads"] = static_cast<double>(resultQuads);
}

void HostRebuildOfResult(benchmark::State& state)
{
    const double voxelSize = DynaTools::DensityToVoxelSize(static_cast<int>(state.range(0)));
    std::vector<openvdb::Vec3s> points;
    for (const mudbox::Vector& p : Sphere().positions)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<openvdb::Vec4I> quads;
    const std::vector<std::uint32_t>& indices = Sphere().indices;
    for (std::size_t i = 0; i + 3 < indices.size(); i += 4)
        quads.emplace_back(indices[i], indices[i + 1], indices[i + 2], indices[i + 3]);
    const openvdb::math::Transform::Ptr transform =
        openvdb::math::Transform::createLinearTransform(voxelSize);
    const openvdb::FloatGrid::Ptr grid =
        openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, quads, 3.0f);
    std::vector<openvdb::Vec3s> meshPoints;
    std::vector<openvdb::Vec3I> meshTriangles;
    std::vector<openvdb::Vec4I> meshQuads;
    // The meshing runs once, before the loop, because this benchmark times only the host's
    // rebuild.
    openvdb::tools::volumeToMesh(*grid, meshPoints, meshTriangles, meshQuads, 0.0, 0.0, true);

    minihost::Host& host = minihost::Host::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        host.Reset();
        mudbox::Mesh* mesh = host.Scene()->CreateMesh(1);
        mesh->SetVertexCount(static_cast<std::uint32_t>(meshPoints.size()));
        mesh->SetFaceCount(static_cast<std::uint32_t>(meshQuads.size()));
        for (std::uint32_t i = 0; i < meshPoints.size(); ++i)
            mesh->SetVertexPosition(i, {meshPoints[i].x(), meshPoints[i].y(), meshPoints[i].z()});
        for (std::uint32_t f = 0; f < meshQuads.size(); ++f)
            for (std::uint32_t c = 0; c < 4; ++c)
                mesh->SetQuadIndex(f, c, meshQuads[f][3 - c]);
        // Building the mesh is paused; only RebuildDerived is timed.
        state.ResumeTiming();
        mesh->RebuildDerived(true, true);
    }
    host.Reset();
    state.counters["result_quads"] = static_cast<double>(meshQuads.size());
}


} // namespace

int main(int argc, char** argv)
{
    auto app = StartHeadlessApplication(argc, argv);
    // OpenVDB grid types are registered before any benchmark makes a grid.
    openvdb::initialize();
    // Each level's two measurements run back to back, so a change in the machine's load
    // touches both alike.
    for (int level : {5, 7}) {
        // Arg makes the names "DynaSkinThroughWindow/5" and so on, which the summary looks up.
        // Real time is used because the library's work runs on several threads.
        benchmark::RegisterBenchmark("DynaSkinThroughWindow", DynaSkinThroughWindow)
            ->Arg(level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        benchmark::RegisterBenchmark("OpenVdbCallsAlone", OpenVdbCallsAlone)
            ->Arg(level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        benchmark::RegisterBenchmark("HostRebuildOfResult", HostRebuildOfResult)
            ->Arg(level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // A level with any of its three times missing, such as one left out by a filter or skipped,
    // prints nothing. For example, window 120, alone 100 and rebuild 15 give ratio 1.200 and 1.050
    // without the rebuild.
    for (const char* level : {"5", "7"}) {
        const auto window = reporter.times.find(std::string("DynaSkinThroughWindow/") + level);
        const auto alone = reporter.times.find(std::string("OpenVdbCallsAlone/") + level);
        const auto rebuild = reporter.times.find(std::string("HostRebuildOfResult/") + level);
        if (window == reporter.times.end() || alone == reporter.times.end() ||
            rebuild == reporter.times.end())
            continue;
        std::printf("density %s: window %.1f ms, OpenVDB alone %.1f ms, ratio %.3f; host rebuild %.1f ms, "
                    "ratio without it %.3f\n",
                    level, window->second, alone->second, window->second / alone->second, rebuild->second,
                    (window->second - rebuild->second) / alone->second);
    }
    benchmark::Shutdown();
    // The host is shut down after the benchmark library, once every run has finished.
    minihost::Host::Instance().Shutdown();
    return 0;
}
