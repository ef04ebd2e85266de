#pragma once
// The goal lines a benchmark ends with, one per goal, which
// scripts/bench-summary gathers:
//
//     ratio <benchmark>/<case> <value> goal <op> <goal>
//
// CNBRunsKept shows every run as the library's own display does and keeps
// each by name, so that main can set two runs of the same program against
// each other once they have all run:
//
//     CNBRunsKept runs;
//     if (!NBRunKept(argc, argv, runs)) {
//         return 1;
//     }
//     runs.Ratio("cache_save_bench", "reader_p99_us_at_32_writers",
//                runs.Counter("BM_DurableCacheSave/32/min_time:2.000/real_time", "read_p99_us"),
//                "<", 100);

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

inline void NBPrintRatio(const char* benchmark, const char* name, double value, const char* op,
                         double goal) {
    std::printf("ratio %s/%s %.3f goal %s %g\n", benchmark, name, value, op, goal);
    std::fflush(stdout);
}

class CNBRunsKept : public benchmark::BenchmarkReporter {
public:
    // The display is the one the command line chose, so it is made once
    // the flags are read; the library keeps it for the life of the process.
    bool ReportContext(const Context& context) override {
        m_pDisplay = benchmark::CreateDefaultDisplayReporter();
        return m_pDisplay->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        m_pDisplay->ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                m_runs.insert_or_assign(run.benchmark_name(), run);
            }
        }
    }
    void Finalize() override { m_pDisplay->Finalize(); }

    // A counter of the run named (items_per_second, or one of the
    // benchmark's own), as the display shows it; 0 when the run did not run
    // or has no such counter.
    double Counter(const std::string& run, const std::string& counter) const {
        const auto found = m_runs.find(run);
        if (found == m_runs.end()) {
            return 0;
        }
        const auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? 0 : static_cast<double>(value->second);
    }

    // Seconds of real time per iteration of the run named; 0 when it did not run.
    double RealSeconds(const std::string& run) const {
        const auto found = m_runs.find(run);
        if (found == m_runs.end() || found->second.iterations == 0) {
            return 0;
        }
        return found->second.real_accumulated_time / static_cast<double>(found->second.iterations);
    }

    // A ratio line, unless a figure it needs is missing (a run filtered out,
    // skipped or failed): a missing figure is no measurement.
    void Ratio(const char* benchmark, const char* name, double value, const char* op,
               double goal) const {
        if (value > 0) {
            NBPrintRatio(benchmark, name, value, op, goal);
        }
    }
    // over / under, where both ran.
    void Ratio(const char* benchmark, const char* name, double over, double under, const char* op,
               double goal) const {
        if (over > 0 && under > 0) {
            NBPrintRatio(benchmark, name, over / under, op, goal);
        }
    }

private:
    benchmark::BenchmarkReporter* m_pDisplay = nullptr;
    std::map<std::string, Run> m_runs;
};

// Runs the benchmarks the command line selects through runs; false when it
// holds an argument the library does not know.
inline bool NBRunKept(int argc, char** argv, CNBRunsKept& runs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return false;
    }
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    return true;
}
