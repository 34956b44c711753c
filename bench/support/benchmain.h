#pragma once

#include <benchmark/benchmark.h>

// The main of every benchmark program: the Qt application it needs (App),
// then Google Benchmark's run.
template <typename App> int runBenchmarks(int argc, char** argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
