#pragma once
// The main of a benchmark that draws widgets: offscreen unless a platform is chosen, and the
// C locale for numbers, as the editor runs.
#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <clocale>

inline int runWidgetBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
