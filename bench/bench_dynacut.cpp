// DynaCut with "XY" (four prisms) of a sphere of about 200k quads at density level 7 through the
// DynaTools window, against the same OpenVDB calls alone on the same points and prisms. After
// the runs it prints the ratio of the two real times (the plug-in's own passes should add at
// most 25 %).
//
// A third measurement times the host's own share of the window path: rebuilding the derived
// data (adjacency, normals) of the result mesh, which the plug-in must ask for once per result.
// The summary also gives the ratio with that share taken out.
//
// On a shared machine, run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving
// so that the medians compared come from runs spread over the same stretch of time.

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include "HostFixture.h"
#include "main/MedianTimes.h"

#include "dynatools/cutter/CutterClipping.h"
#include "dynatools/DynaTools.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// 6 * 183^2 = 200,934 quads; at radius 25 density 7 (voxel 0.15) gives a result of about 350k
// quads.
constexpr float kRadius = 25.0f;
constexpr int kSegments = 183;
constexpr int kDensity = 7;

const minihost::MeshData& Sphere()
{
    static const minihost::MeshData sphere = minihost::MakeSphere(kRadius, kSegments, true);
    return sphere;
}

/// A fresh scene: the sphere, active, and a hand-drawn-like closed view curve of 200 points
/// off the sphere's centre, in a view 60 high (one curve unit is 30 world units).
mudbox::Geometry* SetUpScene(minihost::Host& host)
{
    host.Reset();
    host.Scene()->ViewCamera()->SetOrthographic(60.0f);
    host.Scene()->ViewCamera()->SetAspect(4.0f / 3.0f);
    mudbox::Geometry* source = host.AddObject("Ball", Sphere());
    host.Scene()->SetActiveGeometry(source);
    mudbox::MudboxCurve* curve = host.Scene()->AddCurve(mudbox::MudboxCurve::OnView, true);
    constexpr int points = 200;
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / points;
        const double r = 0.15 * (1.0 + 0.2 * std::sin(5.0 * a));
        curve->AddPoint({float(0.3 + r * std::cos(a)), float(0.25 + r * std::sin(a)), 0.0f});
    }
    return source;
}

void DynaCutThroughWindow(benchmark::State& state)
{
    minihost::Host& host = minihost::Host::Instance();
    host.Reset();
    QWidget* const window = OpenToolWindow("DynaTools", "DynaTools");
    if (!window) {
        state.SkipWithError("no DynaTools window");
        return;
    }
    window->findChild<QSpinBox*>("spin_density")->setValue(kDensity);
    auto* mirror = window->findChild<QComboBox*>("cbo_dynacut_mirror");
    mirror->setCurrentIndex(mirror->findText("XY"));
    auto* button = window->findChild<QAbstractButton*>("btn_dynacut");
    SetUpScene(host);

    std::size_t quads = 0;
    for (auto _ : state) {
        QTest::mouseClick(button, Qt::LeftButton);
        state.PauseTiming();
        if (host.UndoDepth() != 1 || !host.Messages().empty()) {
            state.SkipWithError("DynaCut did not commit");
            break;
        }
        quads = host.Scene()->ActiveGeometry()->CurrentLevel()->FaceCount();
        SetUpScene(host);
        state.ResumeTiming();
    }
    state.counters["result_quads"] = static_cast<double>(quads);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host.Reset();
}

/// World points and faces of a triangle mesh, as the conversion hands them to OpenVDB.
struct TriangleSoup {
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
};

TriangleSoup SoupOf(const mudbox::Mesh* mesh)
{
    TriangleSoup soup;
    for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i) {
        const mudbox::Vector p = mesh->VertexPosition(i);
        soup.points.emplace_back(p.x, p.y, p.z);
    }
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f)
        soup.triangles.emplace_back(mesh->TriangleIndex(f, 0), mesh->TriangleIndex(f, 1),
                                    mesh->TriangleIndex(f, 2));
    return soup;
}

/// The four prisms DynaCut makes for "XY": the cutter and its mode 0, 1 and 2 images.
std::vector<TriangleSoup> Prisms()
{
    minihost::Host& host = minihost::Host::Instance();
    mudbox::Geometry* source = SetUpScene(host);
    const mudbox::MudboxCurve* curve = host.Scene()->CurveAt(0);
    QList<mudbox::Vector> points;
    for (std::uint32_t i = 0; i < curve->PointCount(); ++i)
        points.append(curve->Point(i).position);
    const mudbox::Mesh* cutter = DynaTools::BuildCurveCutterMesh(
        points, source, CutterClipMargin(DynaTools::DensityToVoxelSize(kDensity)));
    mudbox::AxisAlignedBoundingBox box = source->CurrentLevel()->BoundingBox();
    box.Transform(source->Transform()->LocalToWorld());
    std::vector<TriangleSoup> prisms = {SoupOf(cutter)};
    for (std::int32_t mode : {0, 1, 2})
        prisms.push_back(
            SoupOf(DynaTools::MirrorCutterMesh(cutter, host.Scene()->ViewCamera(), box.Center(), mode)));
    host.Reset();
    return prisms;
}

void OpenVdbCallsAlone(benchmark::State& state)
{
    const double voxelSize = DynaTools::DensityToVoxelSize(kDensity);
    std::vector<openvdb::Vec3s> points;
    for (const mudbox::Vector& p : Sphere().positions)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<openvdb::Vec4I> quads;
    const std::vector<std::uint32_t>& indices = Sphere().indices;
    for (std::size_t i = 0; i + 3 < indices.size(); i += 4)
        quads.emplace_back(indices[i], indices[i + 1], indices[i + 2], indices[i + 3]);
    const std::vector<TriangleSoup> prisms = Prisms();

    std::size_t resultQuads = 0;
    for (auto _ : state) {
        const openvdb::math::Transform::Ptr transform =
            openvdb::math::Transform::createLinearTransform(voxelSize);
        const openvdb::FloatGrid::Ptr cutter = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(
            *transform, prisms[0].points, prisms[0].triangles, 3.0f);
        for (std::size_t k = 1; k < prisms.size(); ++k) {
            const openvdb::FloatGrid::Ptr image = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(
                *transform, prisms[k].points, prisms[k].triangles, 3.0f);
            openvdb::tools::csgUnion(*cutter, *image, true, false);
        }
        const openvdb::FloatGrid::Ptr object =
            openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, quads, 3.0f);
        openvdb::tools::csgDifference(*object, *cutter, true, false);
        std::vector<openvdb::Vec3s> meshPoints;
        std::vector<openvdb::Vec3I> meshTriangles;
        std::vector<openvdb::Vec4I> meshQuads;
        openvdb::tools::volumeToMesh(*object, meshPoints, meshTriangles, meshQuads, 0.0, 0.0, true);
        resultQuads = meshQuads.size();
        benchmark::DoNotOptimize(meshPoints.data());
    }
    state.counters["result_quads"] = static_cast<double>(resultQuads);
}

/// The result's points and quads as the mesher gives them, made once.
struct MeshedResult {
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec4I> quads;
};

void HostRebuildOfResult(benchmark::State& state)
{
    minihost::Host& host = minihost::Host::Instance();
    QWidget* const window = OpenToolWindow("DynaTools", "DynaTools");
    if (!window) {
        state.SkipWithError("no DynaTools window");
        return;
    }
    // The window's own result, copied into a fresh mesh before each timed rebuild.
    window->findChild<QSpinBox*>("spin_density")->setValue(kDensity);
    auto* mirror = window->findChild<QComboBox*>("cbo_dynacut_mirror");
    mirror->setCurrentIndex(mirror->findText("XY"));
    SetUpScene(host);
    QTest::mouseClick(window->findChild<QAbstractButton*>("btn_dynacut"), Qt::LeftButton);
    const mudbox::Mesh* made = host.Scene()->ActiveGeometry()->CurrentLevel();
    MeshedResult result;
    for (std::uint32_t i = 0; i < made->VertexCount(); ++i) {
        const mudbox::Vector p = made->VertexPosition(i);
        result.points.emplace_back(p.x, p.y, p.z);
    }
    for (std::uint32_t f = 0; f < made->FaceCount(); ++f)
        result.quads.emplace_back(made->QuadIndex(f, 0), made->QuadIndex(f, 1), made->QuadIndex(f, 2),
                                  made->QuadIndex(f, 3));
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (auto _ : state) {
        state.PauseTiming();
        host.Reset();
        mudbox::Mesh* mesh = host.Scene()->CreateMesh(1);
        mesh->SetVertexCount(static_cast<std::uint32_t>(result.points.size()));
        mesh->SetFaceCount(static_cast<std::uint32_t>(result.quads.size()));
        for (std::uint32_t i = 0; i < result.points.size(); ++i)
            mesh->SetVertexPosition(i, {result.points[i].x(), result.points[i].y(), result.points[i].z()});
        for (std::uint32_t f = 0; f < result.quads.size(); ++f)
            for (std::uint32_t c = 0; c < 4; ++c)
                mesh->SetQuadIndex(f, c, result.quads[f][c]);
        state.ResumeTiming();
        mesh->RebuildDerived(true, true);
    }
    host.Reset();
    state.counters["result_quads"] = static_cast<double>(result.quads.size());
}


} // namespace

int main(int argc, char** argv)
{
    auto app = StartHeadlessApplication(argc, argv);
    openvdb::initialize();
    // The measurements run back to back, so a change in the machine's load touches them alike.
    for (const auto& [name, function] : {std::pair{"DynaCutThroughWindow", &DynaCutThroughWindow},
                                         {"OpenVdbCallsAlone", &OpenVdbCallsAlone},
                                         {"HostRebuildOfResult", &HostRebuildOfResult}})
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const auto window = reporter.times.find("DynaCutThroughWindow/");
    const auto alone = reporter.times.find("OpenVdbCallsAlone/");
    const auto rebuild = reporter.times.find("HostRebuildOfResult/");
    if (window != reporter.times.end() && alone != reporter.times.end() && rebuild != reporter.times.end())
        std::printf(
            "density %d, XY: window %.1f ms, OpenVDB alone %.1f ms, ratio %.3f; host rebuild %.1f ms, "
            "ratio without it %.3f\n",
            kDensity, window->second, alone->second, window->second / alone->second, rebuild->second,
            (window->second - rebuild->second) / alone->second);
    benchmark::Shutdown();
    minihost::Host::Instance().Shutdown();
    return 0;
}
