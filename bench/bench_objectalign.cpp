// Object Align on large selections, through the window and minihost: a snap (collecting the
// selection, recording, applying, the host's streamed copy) and an undo plus redo of it. Both
// should grow linearly with the number of selected objects.

#include "HostFixture.h"

#include <QAbstractButton>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

/// A scene of count small boxes spread out, all selected, and the Object Align window open.
class SelectedScene {
public:
    explicit SelectedScene(int count)
    {
        minihost::Host& host = minihost::Host::Instance();
        host.Reset();
        const minihost::MeshData box = minihost::MakeBox({1.0f, 1.0f, 1.0f}, true);
        std::vector<mudbox::Geometry*> objects;
        for (int i = 0; i < count; ++i) {
            mudbox::Geometry* g = host.AddObject(QStringLiteral("Box%1").arg(i), box);
            g->Transform()->SetPosition({float(i % 100), float(i / 100), float(i % 7)});
            objects.push_back(g);
        }
        host.Scene()->SetSelection(objects);
        window = OpenToolWindow(QStringLiteral("Object Align"), QStringLiteral("Object Align"));
        if (window) snapToOrigin = window->findChild<QAbstractButton*>(QStringLiteral("btn_align_origin_XYZ"));
    }

    ~SelectedScene()
    {
        if (window) window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        minihost::Host::Instance().Reset();
    }

    QWidget* window = nullptr;
    QAbstractButton* snapToOrigin = nullptr;
};

void BM_Snap(benchmark::State& state)
{
    SelectedScene scene(int(state.range(0)));
    if (!scene.snapToOrigin) {
        state.SkipWithError("no Object Align window");
        return;
    }
    minihost::Host& host = minihost::Host::Instance();
    for (auto _ : state) {
        scene.snapToOrigin->click();
        state.PauseTiming();
        host.Undo(); // keeps the undo history from growing across iterations
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UndoRedo(benchmark::State& state)
{
    SelectedScene scene(int(state.range(0)));
    if (!scene.snapToOrigin) {
        state.SkipWithError("no Object Align window");
        return;
    }
    minihost::Host& host = minihost::Host::Instance();
    scene.snapToOrigin->click();
    for (auto _ : state) {
        host.Undo();
        host.Redo();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SnapUndoRedo(benchmark::State& state)
{
    SelectedScene scene(int(state.range(0)));
    if (!scene.snapToOrigin) {
        state.SkipWithError("no Object Align window");
        return;
    }
    minihost::Host& host = minihost::Host::Instance();
    for (auto _ : state) {
        scene.snapToOrigin->click();
        host.Undo();
        host.Redo();
        state.PauseTiming();
        host.Undo();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Snap)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_UndoRedo)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_SnapUndoRedo)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
