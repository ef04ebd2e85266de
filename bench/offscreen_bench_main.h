#pragma once
// The main of a benchmark of windows: an offscreen application with the
// gallery's font; warm builds the shared fixtures first so that their
// set-up is timed by no benchmark.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>

#include <functional>

inline int NBRunOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& warm) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    if (warm) {
        warm();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
