// A quick find over the 100,000 issues of filter_bench_project.h moved into
// a loaded project's cache, for a logged-on administrator, through
// CNBUserSession::HandleRequest:
// - BM_FindThenFirstPage: 37 (summary contains "crash") then 7 for the first
//   page of a web session's issue list (the list selected through the find
//   filter and the group restriction, sorted, one page written).
// - BM_FindSelection: 37, then the issue list the session selects through
//   the find filter (what 7 builds before it writes rows), unsorted as a
//   Windows client's.
// Baselines, selecting the same issues (checked before timing):
// - BM_Baseline_HandLoop: a loop over the same CDefect list, folding the
//   summary's bytes against "crash" (the floor of the selection).
// - BM_Baseline_SqliteLike: SELECT id FROM issues WHERE summary LIKE
//   '%crash%' over an in-memory SQLite copy of the summaries, prepared once.
// Goals: BM_FindThenFirstPage within 2x of SQLite; BM_FindSelection within
// 1.5x of the hand loop.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/filter_bench_project.h"
#include "bench/issue_project_bench_support.h"
#include "messages/find/filter_messages.h"
#include "messages/lists/record_list_messages.h"
#include "model/defects/defect_list.h"
#include "server/sessions/user_session.h"

namespace {

constexpr int32_t kSessionId = (1 << 16) | 0x51;
constexpr int32_t kWebSessionId = (1 << 16) | 0x52;
constexpr char kNeedle[] = "crash";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "session_find_bench: %s\n", what.c_str());
    std::abort();
}

// Byte-wise case folding by table, as the contains restriction folds.
struct CFoldTable {
    uint8_t fold[256];
    CFoldTable() {
        for (int c = 0; c < 256; ++c) {
            fold[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
};
const CFoldTable kFold;

bool SummaryHasCrash(const CDefect& issue) {
    const CNBString& summary = issue.GetSummary();
    const auto* text = reinterpret_cast<const uint8_t*>(summary.GetText());
    const int32_t length = summary.GetLength();
    constexpr int32_t needle = sizeof(kNeedle) - 1;
    for (int32_t i = 0; i + needle <= length; ++i) {
        if (kFold.fold[text[i]] != kNeedle[0]) {
            continue;
        }
        int32_t k = 1;
        while (k < needle && kFold.fold[text[i + k]] == static_cast<uint8_t>(kNeedle[k])) {
            ++k;
        }
        if (k == needle) {
            return true;
        }
    }
    return false;
}

// The bench issues in a default project's cache, two sessions logged on to it
// and the SQLite copy of the summaries.
class CFindRun {
public:
    CFindRun() {
        m_strRoot = (std::filesystem::temp_directory_path() / "find_bench_XXXXXX").string();
        if (mkdtemp(m_strRoot.data()) == nullptr) {
            Fail("mkdtemp");
        }
        m_pAdmin = &NBLoadBenchProject(m_db.m_cache, m_strRoot + "/P/", "Administrator",
                                       "{6D1F2A93-5C4B-4E7A-8B20-9F3C1D5E7A42}");
        nb_filter_bench::CFilterBenchProject project;
        CDefectList& issues = m_db.m_cache.GetDefectList();
        for (std::unique_ptr<CDefect>& issue : project.issues) {
            issues.AddItem(issue.release());
        }
        SetProcessServerDB(&m_db);
        LogOn(*m_pSession, kSessionId, 0);
        LogOn(*m_pWeb, kWebSessionId, CNBSession::kFlagWeb);
        MakeSqlite();
    }
    ~CFindRun() {
        sqlite3_finalize(m_pSelect);
        sqlite3_close(m_pSqlite);
        // Sessions end before their project does.
        m_pSession.reset();
        m_pWeb.reset();
        SetProcessServerDB(nullptr);
        m_db.m_cache.Uninitialize();
        std::filesystem::remove_all(m_strRoot);
    }

    void Find(CNBUserSession& session) {
        CNBRequestFindDefects find;
        find.m_nFindKind = kFindKindField2;
        find.m_strText = kNeedle;
        find.SetSessionId(session.GetSessionID());
        if (session.HandleRequest(find)->GetStatus() != 0) {
            Fail("the find was refused");
        }
    }
    // 37, then the selection 7 makes; its size.
    int32_t Selection() {
        Find(*m_pSession);
        CItemToZazizList* list = m_pSession->GetCurrentList(kItemKindDefect);
        const int32_t count = list != nullptr ? static_cast<int32_t>(list->GetCount()) : -1;
        m_pSession->DropShownList(kItemKindDefect);
        m_pSession->UnlockDbCache();
        return count;
    }
    // 37, then 7's first page on the web; the list's size.
    int32_t FirstPage() {
        Find(*m_pWeb);
        CNBRequestGetRecordList list;
        list.m_nListKind = kItemKindDefect;
        list.m_nFirstPosition = 1;
        list.SetSessionId(kWebSessionId);
        auto answer = m_pWeb->HandleRequest(list);
        auto* page = dynamic_cast<CNBRequestGetRecordListResp*>(answer.get());
        if (page == nullptr || answer->GetStatus() != 0) {
            Fail("the list was refused");
        }
        return page->m_nItemCount;
    }
    int32_t HandLoop(std::vector<const CDefect*>& matches) {
        matches.clear();
        const CDefectList& issues = m_db.m_cache.GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            const CDefect* issue = issues.GetDefectAt(i);
            if (!issue->IsDeleted() && SummaryHasCrash(*issue)) {
                matches.push_back(issue);
            }
        }
        return static_cast<int32_t>(matches.size());
    }
    int32_t Sqlite(std::vector<int32_t>& ids) {
        ids.clear();
        while (sqlite3_step(m_pSelect) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int(m_pSelect, 0));
        }
        sqlite3_reset(m_pSelect);
        return static_cast<int32_t>(ids.size());
    }

private:
    void LogOn(CNBUserSession& session, int32_t sessionId, uint32_t flags) {
        session.SetFlag(flags, flags != 0);
        session.SetSessionID(sessionId);
        session.SetServerDB(&m_db);
        session.SetLoggedOnUser(1, m_pAdmin->GetRecordID(), "Administrator", "Administrator");
        session.SetUpSecurity();
        session.GetDisplaySettings().SetDefaultColumns();
        session.UnlockDbCache();
    }
    void MakeSqlite() {
        if (sqlite3_open(":memory:", &m_pSqlite) != SQLITE_OK ||
            sqlite3_exec(m_pSqlite, "CREATE TABLE issues(id INTEGER PRIMARY KEY, summary TEXT)",
                         nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(m_pSqlite, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            Fail("no SQLite table");
        }
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(m_pSqlite, "INSERT INTO issues VALUES(?,?)", -1, &insert, nullptr);
        const CDefectList& issues = m_db.m_cache.GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            const CDefect* issue = issues.GetDefectAt(i);
            sqlite3_bind_int(insert, 1, issue->GetRecordID());
            sqlite3_bind_text(insert, 2, issue->GetSummary().GetText(),
                              issue->GetSummary().GetLength(), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                Fail("SQLite insert");
            }
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(m_pSqlite, "COMMIT", nullptr, nullptr, nullptr);
        if (sqlite3_prepare_v2(m_pSqlite, "SELECT id FROM issues WHERE summary LIKE '%crash%'", -1,
                               &m_pSelect, nullptr) != SQLITE_OK) {
            Fail("SQLite prepare");
        }
    }

    std::string m_strRoot;
    NBBenchServerDB m_db;
    CUser* m_pAdmin = nullptr;
    std::unique_ptr<CNBUserSession> m_pSession = std::make_unique<CNBUserSession>();
    std::unique_ptr<CNBUserSession> m_pWeb = std::make_unique<CNBUserSession>();
    sqlite3* m_pSqlite = nullptr;
    sqlite3_stmt* m_pSelect = nullptr;
};

CFindRun& Run() {
    static CFindRun* run = [] {
        auto* made = new CFindRun;
        std::vector<const CDefect*> matches;
        std::vector<int32_t> ids;
        const int32_t expected = made->HandLoop(matches);
        if (expected <= 0 || made->Sqlite(ids) != expected || made->Selection() != expected ||
            made->FirstPage() != expected) {
            Fail("the four ways select different issues");
        }
        // The project's folder goes when the program ends.
        std::atexit([] { delete &Run(); });
        return made;
    }();
    return *run;
}

void Count(benchmark::State& state, int32_t matches) {
    state.counters["issues"] = nb_filter_bench::kIssues;
    state.counters["matches"] = matches;
}

void BM_FindThenFirstPage(benchmark::State& state) {
    CFindRun& run = Run();
    int32_t matches = 0;
    for (auto _ : state) {
        matches = run.FirstPage();
    }
    Count(state, matches);
}
BENCHMARK(BM_FindThenFirstPage)->Unit(benchmark::kMillisecond);

void BM_FindSelection(benchmark::State& state) {
    CFindRun& run = Run();
    int32_t matches = 0;
    for (auto _ : state) {
        matches = run.Selection();
    }
    Count(state, matches);
}
BENCHMARK(BM_FindSelection)->Unit(benchmark::kMillisecond);

void BM_Baseline_HandLoop(benchmark::State& state) {
    CFindRun& run = Run();
    std::vector<const CDefect*> matches;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.HandLoop(matches));
    }
    Count(state, static_cast<int32_t>(matches.size()));
}
BENCHMARK(BM_Baseline_HandLoop)->Unit(benchmark::kMillisecond);

void BM_Baseline_SqliteLike(benchmark::State& state) {
    CFindRun& run = Run();
    std::vector<int32_t> ids;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.Sqlite(ids));
    }
    Count(state, static_cast<int32_t>(ids.size()));
}
BENCHMARK(BM_Baseline_SqliteLike)->Unit(benchmark::kMillisecond);

}  // namespace
