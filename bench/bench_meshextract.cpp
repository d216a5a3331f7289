// Extract of every face of one large mesh, through the real window's button. Growth matters more
// than the absolute figure: ten times the faces must take about ten times as long (within twelve),
// or a large selection would freeze the host. The time includes the host's own work inside
// Extract: deriving adjacency and normals for the collected mesh and for the shell.

#include "HostFixture.h"

#include <QAbstractButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start, Clock::time_point stop)
{
    return std::chrono::duration<double>(stop - start).count();
}

/// A flat sheet of exactly `faces` faces: quads, or triangles two to a cell.
const minihost::MeshData& Sheet(std::int64_t faces, bool quads)
{
    static std::map<std::pair<std::int64_t, bool>, minihost::MeshData> made;
    const auto it = made.find({faces, quads});
    if (it != made.end()) return it->second;
    const std::int64_t cells = quads ? faces : faces / 2;
    const int rows = cells >= 500000 ? 500 : 200;
    const int columns = static_cast<int>(cells / rows);
    return made[{faces, quads}] = minihost::MakeGrid(float(columns), float(rows), columns, rows, quads);
}

QAbstractButton* ExtractButton()
{
    QWidget* window = OpenToolWindow(QStringLiteral("Mesh Extract"), QStringLiteral("Mesh Extract"));
    return window ? window->findChild<QAbstractButton*>(QStringLiteral("btn_extract")) : nullptr;
}

void ExtractEveryFace(benchmark::State& state)
{
    const minihost::MeshData& sheet = Sheet(state.range(0), state.range(1) != 0);
    minihost::Host& host = minihost::Host::Instance();
    QAbstractButton* button = ExtractButton();
    if (!button) {
        state.SkipWithError("no Mesh Extract window");
        return;
    }
    std::vector<std::uint32_t> all(sheet.FaceCount());
    for (std::uint32_t f = 0; f < all.size(); ++f) all[f] = f;

    double extractSeconds = 0.0;
    for (auto _ : state) {
        // The window holds no geometry, so the scene can be emptied under it.
        host.Reset();
        mudbox::Geometry* source = host.AddObject(QStringLiteral("sheet"), sheet);
        host.SelectFaces(source, all);

        const Clock::time_point start = Clock::now();
        QTest::mouseClick(button, Qt::LeftButton);
        const Clock::time_point stop = Clock::now();
        state.SetIterationTime(Seconds(start, stop));
        extractSeconds += Seconds(start, stop);

        if (host.UndoDepth() != 1) {
            state.SkipWithError("the extraction made no shell");
            break;
        }
    }
    state.counters["faces"] = double(sheet.FaceCount());
    state.counters["ns_per_face"] = extractSeconds / double(state.iterations()) / sheet.FaceCount() * 1e9;
    host.Reset();
}

} // namespace

BENCHMARK(ExtractEveryFace)
    ->ArgNames({"faces", "quads"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
