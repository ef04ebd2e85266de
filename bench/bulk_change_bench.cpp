// A bulk field change (201) over 10,000 stored issues of a default native
// project, for a logged-on administrator, in one run with its baselines:
// - BM_BulkSaveOneField: every issue gets a new priority, each locked,
//   changed, compared and saved by the session; baseline
//   BM_Baseline_PlainSaves: 10,000 SaveDefectRecord calls (each with its
//   lock) of the same changed copies, made before the clock runs.
//   Target: within 1.2x of the baseline.
// - BM_BulkSaveMostlyHeld: 90 % of the issues already hold the priority;
//   baseline BM_Baseline_MemcmpForms: memcmp of the issues' serialised forms
//   against copies of them. Target: within 2x of the baseline.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/issue_project_bench_support.h"
#include "common/req_buffer.h"
#include "messages/bulk/bulk_messages.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"

namespace {

constexpr int32_t kIssues = 10000;
constexpr int32_t kSessionId = (1 << 16) | 0x51;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bulk_change_bench: %s\n", what);
    std::abort();
}

class CBulkProject {
public:
    CBulkProject() {
        const char* shm = std::filesystem::exists("/dev/shm") ? "/dev/shm" : nullptr;
        std::string pattern =
            (shm != nullptr ? std::filesystem::path(shm) : std::filesystem::temp_directory_path())
                .string() +
            "/bulk_bench_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("mkdtemp");
        }
        m_strRoot = pattern;
        CUser& admin = NBLoadBenchProject(m_db.m_cache, m_strRoot + "/Project/", "Administrator",
                                          "{BULK-BENCH}");
        m_nAdmin = admin.GetRecordID();
        for (int32_t n = 1; n <= kIssues; ++n) {
            CDefect issue;
            issue.SetRecordID(-1);
            const std::string summary = "Crash on save number " + std::to_string(n);
            issue.SetSummary(summary.c_str());
            issue.SetPriorityID(1);
            auto report = std::make_unique<CReportedByRecord>();
            report->SetFoundByID(m_nAdmin);
            report->SetDescription("It crashes when the file is saved.");
            issue.AddReportedByRecord(std::move(report), true);
            int32_t id = 0;
            if (m_db.m_cache.SaveDefectRecord(issue, m_nAdmin, 0, &id) != 0) {
                Fail("an issue was not stored");
            }
            m_ids.push_back(id);
        }
        SetProcessServerDB(&m_db);
        m_session.SetSessionID(kSessionId);
        m_session.SetServerDB(&m_db);
        m_session.SetLoggedOnUser(1, m_nAdmin, "Administrator", "Administrator");
        m_session.SetUpSecurity();
        m_session.UnlockDbCache();
        m_session.SetProgressObserver([](const char*) { return true; });
    }
    ~CBulkProject() {
        m_db.m_cache.Uninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(m_strRoot, ignored);
    }

    CDefect* Cached(int32_t id) {
        return static_cast<CDefect*>(m_db.m_cache.GetDefectList().FindItemByRecordID(id));
    }
    // The session's save of one priority over every issue.
    void BulkSave(int32_t priority) {
        auto change = std::make_unique<CBulkFieldChange>();
        for (int32_t id : m_ids) {
            change->GetSelectedIssues().AppendItem(static_cast<uint32_t>(id));
        }
        change->GetGeneralChange()->SetPriority(priority);
        CNBRequestSaveEditBulkFieldChanges request;
        request.SetBulkChange(std::move(change));
        std::unique_ptr<CNBRequestResponse> response = m_session.HandleRequest(request);
        if (response->GetStatus() != 0) {
            std::fprintf(stderr, "status %d: %.300s\n", response->GetStatus(),
                         response->GetMessageText().GetText());
            Fail("the bulk save failed");
        }
    }

    NBBenchServerDB m_db;
    CNBUserSession m_session;
    std::vector<int32_t> m_ids;
    int32_t m_nAdmin = 0;
    int32_t m_nNextPriority = 2;

private:
    std::string m_strRoot;
};

CBulkProject& Project() {
    static CBulkProject* project = new CBulkProject();
    return *project;
}

int32_t NextPriority() {
    CBulkProject& project = Project();
    const int32_t priority = project.m_nNextPriority;
    project.m_nNextPriority = priority % 3 + 1;
    return priority;
}

void BM_BulkSaveOneField(benchmark::State& state) {
    CBulkProject& project = Project();
    for (auto _ : state) {
        project.BulkSave(NextPriority());
    }
    state.counters["issues"] = kIssues;
}

void BM_Baseline_PlainSaves(benchmark::State& state) {
    CBulkProject& project = Project();
    CNimbraDbCache& cache = project.m_db.m_cache;
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t priority = NextPriority();
        std::vector<std::unique_ptr<CDefect>> copies;
        for (int32_t id : project.m_ids) {
            copies.push_back(project.Cached(id)->CreateCopy());
            copies.back()->SetPriorityID(priority);
        }
        state.ResumeTiming();
        for (const auto& copy : copies) {
            if (!cache.GetRecordLockForUserSession(copy->GetRecordID(), kItemKindDefect,
                                                   project.m_nAdmin, kSessionId, nullptr) ||
                cache.SaveDefectRecord(*copy, project.m_nAdmin, kSessionId, nullptr) != 0) {
                Fail("a plain save failed");
            }
        }
    }
    state.counters["issues"] = kIssues;
}

// 90 % of the issues hold the priority the save sets.
int32_t HoldMostly(CBulkProject& project) {
    const int32_t priority = NextPriority();
    for (size_t i = 0; i < project.m_ids.size(); ++i) {
        if (i % 10 != 0) {
            project.Cached(project.m_ids[i])->SetPriorityID(priority);
        }
    }
    return priority;
}

void BM_BulkSaveMostlyHeld(benchmark::State& state) {
    CBulkProject& project = Project();
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t priority = HoldMostly(project);
        state.ResumeTiming();
        project.BulkSave(priority);
    }
    state.counters["issues"] = kIssues;
}

void BM_Baseline_MemcmpForms(benchmark::State& state) {
    CBulkProject& project = Project();
    std::vector<CNBReqBuffer> forms(project.m_ids.size());
    std::vector<CNBReqBuffer> copies(project.m_ids.size());
    for (size_t i = 0; i < project.m_ids.size(); ++i) {
        project.Cached(project.m_ids[i])->WriteMembersToReqBuffer(forms[i]);
        project.Cached(project.m_ids[i])->WriteMembersToReqBuffer(copies[i]);
    }
    for (auto _ : state) {
        int32_t same = 0;
        for (size_t i = 0; i < forms.size(); ++i) {
            same += forms[i].GetLength() == copies[i].GetLength() &&
                    std::memcmp(forms[i].GetData(), copies[i].GetData(),
                                static_cast<size_t>(forms[i].GetLength())) == 0;
        }
        benchmark::DoNotOptimize(same);
    }
    state.counters["issues"] = kIssues;
}

}  // namespace

BENCHMARK(BM_BulkSaveOneField)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_PlainSaves)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BulkSaveMostlyHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_MemcmpForms)->Unit(benchmark::kMillisecond);
