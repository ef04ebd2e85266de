// The session's pictures drawn by dot, for a logged-on administrator of a
// default native project, each beside dot itself in the same run:
// - BM_LinkDiagram: 347 for an issue with 200 links, through HandleRequest
//   (the item's manager cut out, the graph written, dot run under the
//   runner's limits, the JPEG listed); baseline BM_Baseline_DotLinkDiagram:
//   `dot -Tjpg text -o picture` started by argument vector on the same text.
// - BM_WorkflowGraph: 260 on the project's default workflow; baseline
//   BM_Baseline_DotWorkflowGraph, dot on the same text.
// Target: within 1.2x of the baseline. dot's own layout is most of the time.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/issue_project_bench_support.h"
#include "common/codepage.h"
#include "messages/reports/report_messages.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_diagram.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"

extern char** environ;

namespace {

constexpr int32_t kLinks = 200;
constexpr int32_t kSessionId = (1 << 16) | 0x52;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "diagram_bench: %s\n", what);
    std::abort();
}

class CDiagramProject {
public:
    CDiagramProject() {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/diagram_bench_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("mkdtemp");
        }
        m_strRoot = pattern;
        // The session's pictures go to the system's temporary folder here.
        std::filesystem::create_directories(m_strRoot + "/tmp");
        setenv("TMPDIR", (m_strRoot + "/tmp").c_str(), 1);
        CNimbraDbCache& cache = m_db.m_cache;
        CUser& admin =
            NBLoadBenchProject(cache, m_strRoot + "/Project/", "Administrator", "{DIAGRAM-BENCH}");
        NBAddBenchIssues(cache, kLinks + 1, admin);
        CLinkDefinitionList definitions;
        auto definition = std::make_unique<CLinkDefinition>();
        definition->SetRecordID(-1);
        definition->SetName(CNBString("Related"));
        definitions.AddItem(definition.release());
        if (cache.SaveLinkDefinitionList(definitions, -1, 0) != 0 ||
            cache.GetLinkDefinitions().GetCount() == 0) {
            Fail("no link definition");
        }
        const int32_t definitionId = cache.GetLinkDefinitions().GetDefinitionAt(1)->GetRecordID();
        for (int32_t n = 2; n <= kLinks + 1; ++n) {
            CLink link;
            link.SetRecordID(-1);
            link.SetDefinitionID(definitionId);
            link.AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, 1));
            link.AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, n));
            if (cache.SaveLinkRecord(link, admin.GetRecordID(), kSessionId, nullptr) != 0) {
                Fail("a link was not stored");
            }
        }
        SetProcessServerDB(&m_db);
        m_session.SetSessionID(kSessionId);
        m_session.SetServerDB(&m_db);
        m_session.SetLoggedOnUser(1, admin.GetRecordID(), "Administrator", "Administrator");
        m_session.SetUpSecurity();
        m_session.UnlockDbCache();

        // The texts the handlers give dot.
        std::unique_ptr<CLinkManager> links =
            cache.GetProjectLinkManager().CreateManagerForItem(kItemKindDefect, 1);
        if (links == nullptr || links->GetLinkCount() != kLinks) {
            Fail("the issue has not its links");
        }
        CNBString text;
        links->WriteLinkDiagram(&cache.GetLinkDefinitions(), 0, kItemKindDefect, 1, text);
        m_strLinkText = Cp1252ToUtf8(text.GetText());
        text.Empty();
        BuildDotGraph(cache.GetWorkflow(), text);
        m_strWorkflowText = Cp1252ToUtf8(text.GetText());
    }
    ~CDiagramProject() {
        m_db.m_cache.Uninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(m_strRoot, ignored);
    }

    // The request's answer; its picture deleted again.
    void Draw(CNBRequest& request) {
        std::unique_ptr<CNBRequestResponse> response = m_session.HandleRequest(request);
        if (response->GetStatus() != 0) {
            std::fprintf(stderr, "status %d: %.300s\n", response->GetStatus(),
                         response->GetMessageText().GetText());
            Fail("the picture was not drawn");
        }
        m_session.DeleteTemporaryReportFiles();
    }
    // dot started by argument vector on the text, as a caller without the
    // runner's limits would.
    void RunDot(const std::string& text) {
        const std::string input = m_strRoot + "/baseline.gv";
        const std::string output = input + ".jpg";
        std::ofstream(input, std::ios::binary) << text;
        const char* argv[] = {"dot", "-Tjpg", input.c_str(), "-o", output.c_str(), nullptr};
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, "/usr/bin/dot", nullptr, nullptr, const_cast<char**>(argv),
                        environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            Fail("dot failed");
        }
        std::filesystem::remove(input);
        std::filesystem::remove(output);
    }

    NBBenchServerDB m_db;
    CNBUserSession m_session;
    std::string m_strLinkText;
    std::string m_strWorkflowText;

private:
    std::string m_strRoot;
};

CDiagramProject& Project() {
    static CDiagramProject* project = new CDiagramProject();
    return *project;
}

void BM_LinkDiagram(benchmark::State& state) {
    CDiagramProject& project = Project();
    CNBRequestGenerateLinkDiagram request;
    request.m_nStyle = 0;
    request.m_nRecordKind = kItemKindDefect;
    request.m_nRecordId = 1;
    for (auto _ : state) {
        project.Draw(request);
    }
    state.counters["links"] = kLinks;
}

void BM_Baseline_DotLinkDiagram(benchmark::State& state) {
    CDiagramProject& project = Project();
    for (auto _ : state) {
        project.RunDot(project.m_strLinkText);
    }
    state.counters["links"] = kLinks;
}

void BM_WorkflowGraph(benchmark::State& state) {
    CDiagramProject& project = Project();
    CNBRequestRunWorkflowGraph request;
    for (auto _ : state) {
        project.Draw(request);
    }
}

void BM_Baseline_DotWorkflowGraph(benchmark::State& state) {
    CDiagramProject& project = Project();
    for (auto _ : state) {
        project.RunDot(project.m_strWorkflowText);
    }
}

BENCHMARK(BM_LinkDiagram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline_DotLinkDiagram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkflowGraph)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Baseline_DotWorkflowGraph)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
