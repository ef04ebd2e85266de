#pragma once
// The main of a benchmark of windows: an offscreen application with the
// gallery's font; warm builds the shared fixtures first so that their
// set-up is timed by no benchmark; after lets them go while the
// application still stands. Given runs, the benchmarks report through it,
// so that after can print their ratio lines.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>

#include <functional>

#include "bench/bench_ratio.h"

inline int NBRunOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& warm = {},
                                    const std::function<void()>& after = {},
                                    CNBRunsKept* runs = nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    if (warm) {
        warm();
    }
    if (runs != nullptr) {
        benchmark::RunSpecifiedBenchmarks(runs);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    if (after) {
        after();
    }
    return 0;
}
