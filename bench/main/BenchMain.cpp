// The benchmark programs' main: an offscreen application with the plug-in loaded, then the
// registered benchmarks. A program that needs more defines its own main, which wins over this
// one (it comes from a static library).
#include "HostFixture.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    auto app = StartHeadlessApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    minihost::Host::Instance().Shutdown();
    return 0;
}
