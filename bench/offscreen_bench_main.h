#pragma once
// The main of a benchmark of windows: an offscreen application with the
// gallery's font; warm builds the shared fixtures first so that their
// set-up is timed by no benchmark; after lets them go while the
// application still stands. A reporter given (CNBRunsKept) sees every run,
// so after can print the goal lines from it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>

#include <functional>

inline int NBRunOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& warm = {},
                                    const std::function<void()>& after = {},
                                    benchmark::BenchmarkReporter* reporter = nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    if (warm) {
        warm();
    }
    if (reporter != nullptr) {
        benchmark::RunSpecifiedBenchmarks(reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    if (after) {
        after();
    }
    return 0;
}
