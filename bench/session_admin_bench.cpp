// The active-session list (93) of a project with 500 logged-on sessions,
// through the session's dispatcher in process, in one run with its
// baseline:
// - BM_ActiveSessions: one request answered with both drop-downs;
//   baseline BM_Baseline_LockedPairLoop: a hand-written loop that fills the
//   same 500 (id, text) pairs under a mutex.
//   Target: within 2x of the baseline.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench/issue_project_bench_support.h"
#include "messages/session/session_messages.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"
#include "serverbase/app/user_session_mgr.h"

namespace {

constexpr int32_t kSessions = 500;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "session_admin_bench: %s\n", what);
    std::abort();
}

class CSessionsProject {
public:
    CSessionsProject() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "admin_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("mkdtemp");
        }
        m_strRoot = pattern;
        CUser& admin = NBLoadBenchProject(m_db.m_cache, m_strRoot + "/Project/", "Administrator",
                                          "{ADMIN-BENCH}");
        SetProcessServerDB(&m_db);
        for (int32_t n = 0; n <= kSessions; ++n) {
            auto session = std::make_unique<CNBUserSession>();
            session->SetSessionID((1 << 16) | (n + 1));
            session->SetServerDB(&m_db);
            const std::string login = "user" + std::to_string(n);
            session->SetLoggedOnUser(1, admin.GetRecordID(), login.c_str(), login.c_str());
            session->SetLoginText((login + " on 127.0.0." + std::to_string(n % 250)).c_str());
            session->SetFlag(CNBSession::kFlagWeb, n % 2 == 0);
            if (!m_manager.Add(session.get())) {
                Fail("a session was not added");
            }
            m_sessions.push_back(std::move(session));
        }
        m_pRequester = m_sessions.back().get();
        m_pRequester->SetUserSessionMgr(&m_manager);
        m_pRequester->SetUpSecurity();
        m_pRequester->UnlockDbCache();
        for (const auto& session : m_sessions) {
            m_pairs.emplace_back(session->GetSessionID(), session->GetLoginText().GetText());
        }
    }
    ~CSessionsProject() {
        for (const auto& session : m_sessions) {
            m_manager.Remove(session.get());
        }
        m_db.m_cache.Uninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(m_strRoot, ignored);
    }

    NBBenchServerDB m_db;
    CNBUserSessionMgr m_manager;
    std::vector<std::unique_ptr<CNBUserSession>> m_sessions;
    CNBUserSession* m_pRequester = nullptr;
    std::vector<std::pair<int32_t, std::string>> m_pairs;

private:
    std::string m_strRoot;
};

CSessionsProject& Project() {
    static CSessionsProject* project = new CSessionsProject();
    return *project;
}

void BM_ActiveSessions(benchmark::State& state) {
    CSessionsProject& project = Project();
    CNBRequestGetActiveSessions request;
    for (auto _ : state) {
        std::unique_ptr<CNBRequestResponse> response = project.m_pRequester->HandleRequest(request);
        if (response->GetStatus() != 0) {
            Fail("the list was refused");
        }
        benchmark::DoNotOptimize(response.get());
    }
    state.counters["sessions"] = kSessions;
}

void BM_Baseline_LockedPairLoop(benchmark::State& state) {
    CSessionsProject& project = Project();
    std::mutex mutex;
    for (auto _ : state) {
        std::vector<std::pair<int32_t, std::string>> web;
        std::vector<std::pair<int32_t, std::string>> other;
        {
            std::lock_guard<std::mutex> guard(mutex);
            for (size_t i = 0; i < project.m_pairs.size(); ++i) {
                (i % 2 == 0 ? web : other).push_back(project.m_pairs[i]);
            }
        }
        benchmark::DoNotOptimize(web.data());
        benchmark::DoNotOptimize(other.data());
    }
    state.counters["sessions"] = kSessions;
}

}  // namespace

BENCHMARK(BM_ActiveSessions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_LockedPairLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
