// One source-control tool run through the runner (argv built, the fake
// command-line tool started in a session of its own with the tools'
// environment, its output written to the private run folder and read back)
// against the baseline: CNBChildProcess running /bin/true, the bare cost of
// starting a process and waiting for it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_ratio.h"
#include "client/scc/tools/scc_provider_api.h"
#include "platform/process/child_process.h"
#include "tests/support/fake_scc_tool.h"

namespace {

// A listing of about the size a file-info or history answer has.
std::string Listing() {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "$/Project/src/file" + std::to_string(i) + ".c\n";
    }
    return text;
}

void BM_RunnerCall(benchmark::State& state) {
    CNBFakeSccToolHome home;
    CNBFakeSccTool tool;
    if (!home.Ok() || !tool.Install(home.ToolFolder(), "p4")) {
        state.SkipWithError("no fake tool");
        return;
    }
    CNBFakeSccTool::Reply reply;
    reply.m_strOutput = Listing();
    tool.AddReply(reply);
    CSCCProviderDataParser parser(CNBString(tool.GetProgramPath().c_str()), {"-s"}, nullptr);
    const CSCCToolArgs args{"files", "-a", "//depot/Project/..."};
    CNBString text;
    int64_t runs = 0;
    for (auto _ : state) {
        const CNBString output = parser.RunToolCommandForOutput(args);
        if (output.IsEmpty() || !parser.ReadOutputFile(&output, &text)) {
            state.SkipWithError("the run failed");
            break;
        }
        benchmark::DoNotOptimize(text.GetText());
        // The tool logs every call; the log is emptied now and then.
        if (++runs % 200 == 0) {
            state.PauseTiming();
            tool.ClearCalls();
            state.ResumeTiming();
        }
    }
    if (text.GetLength() != static_cast<int32_t>(reply.m_strOutput.size())) {
        state.SkipWithError("output not read back whole");
    }
}
BENCHMARK(BM_RunnerCall)->Unit(benchmark::kMicrosecond);

void BM_Baseline_ChildProcessTrue(benchmark::State& state) {
    CNBChildProcess::Options options;
    options.m_arguments = {"/bin/true"};
    options.m_environment = {"PATH=/usr/bin:/bin"};
    for (auto _ : state) {
        const CNBChildProcess::Result result = CNBChildProcess::Run(options);
        if (result.m_outcome != CNBChildProcess::Outcome::Exited || result.m_nExitCode != 0) {
            state.SkipWithError("/bin/true failed");
            break;
        }
    }
}
BENCHMARK(BM_Baseline_ChildProcessTrue)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("scc_runner_bench", "runner_call_vs_child_true", runs.RealSeconds("BM_RunnerCall"),
               runs.RealSeconds("BM_Baseline_ChildProcessTrue"), "<", 2);
    return 0;
}
