// The rule-list page (251) of the project's notification rules for new
// issues, 500 rules in the list, through the session's dispatcher in
// process, in one run with its baseline:
// - BM_RuleListPage: one request answered with its 500 checked, encoded rows;
//   baseline BM_Baseline_RowFormatLoop: a hand-written loop that formats the
//   same 500 row texts from the rules' names, the filter name, the
//   recipients text and the active mark.
//   Target: within 2x of the baseline.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/issue_project_bench_support.h"
#include "bench/server_bench_support.h"
#include "messages/rules/rule_messages.h"
#include "model/mail/email_template.h"
#include "model/rules/notify_rule.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"

namespace {

// Answers a rule-list request again and again and compares its time with plain string building
// over the same rules. Both benchmarks share one fixture, built on first use, which owns the
// database, the session and the prepared request. Its set-up runs in a fixed order: rules go into
// the cache, the session gets its database, user and security, and a begin request is answered
// before a page is asked for. A failed set-up aborts the program, while a bad answer during a run
// marks that benchmark as skipped with an error.
constexpr int32_t kRules = 500;

// Used during set-up, where there is no benchmark::State to report an error through.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "rule_page_bench: %s\n", what);
    std::abort();
}

class CRulesProject {
public:
    CRulesProject() {
        m_strRoot = NBMakeBenchRoot("rule_page_bench");
        CUser& admin = NBLoadBenchProject(m_db.m_cache, m_strRoot + "/Project/", "Administrator",
                                          "{RULE-PAGE-BENCH}");
        SetProcessServerDB(&m_db);
        const CEmailTemplateList& templates = m_db.m_cache.GetEmailTemplates();
        // Positions in this list start at 1, so the emptiness check must come before template 1 is
        // read.
        if (templates.GetCount() == 0) {
            Fail("no mail template");
        }
        const int32_t mailTemplate = templates.GetFullTemplateAt(1)->GetRecordID();
        CNotifyRulesManager& rules = m_db.m_cache.GetNotifyRulesManager();
        for (int32_t n = 1; n <= kRules; ++n) {
            auto rule = std::make_unique<CNotifyRule>();
            rule->SetName(("Mail the reporter of new issue kind " + std::to_string(n)).c_str());
            rule->SetRuleType(kRuleTypeCreated);
            rule->SetEmailTemplateId(mailTemplate);
            // Every third rule is disabled: 3, 6, up to 498, which makes 166 disabled and 334
            // active, so both marks occur among the rows.
            rule->SetDisabled(n % 3 == 0);
            rule->GetOrAddAction(kRuleSetNotify, kRuleTargetEnteredBy, 0);
            rules.AddRule(std::move(rule));
        }
        m_session.SetSessionID((1 << 16) | 1);
        m_session.SetServerDB(&m_db);
        m_session.SetLoggedOnUser(1, admin.GetRecordID(), "Administrator", "Administrator");
        m_session.SetFlag(CNBSession::kFlagWeb, true);
        m_session.SetUpSecurity();
        m_session.UnlockDbCache();
        // Opening the rules happens once here, outside both timed loops, so the page benchmark
        // pays only for the page request.
        CNBReqWebBeginEditFilterRulesManager begin;
        begin.SetKind(kRuleSetNotify);
        if (m_session.HandleRequest(begin)->GetStatus() != 0) {
            Fail("the rules were not opened");
        }
        m_open.SetKind(kRuleSetNotify);
        // The key must name the same list that the rules above were added to and that Rules()
        // looks up; otherwise the two benchmarks would work on different rows.
        m_open.SetListKey(kRuleTypeCreated, 0);
    }
    // The process-wide pointer is cleared while m_db still exists. The members go after this body
    // in reverse order, so m_session is destroyed before the m_db it was given.
    ~CRulesProject() {
        SetProcessServerDB(nullptr);
        m_db.m_cache.Uninitialize();
        std::filesystem::remove_all(m_strRoot);
    }
    CNBUserSession& Session() { return m_session; }
    CNBReqWebDispSetupFilterRuleListPage& Open() { return m_open; }
    const CFilterRuleList& Rules() {
        return *m_db.m_cache.GetNotifyRulesManager().FindRuleList(kRuleTypeCreated, 0);
    }

private:
    std::string m_strRoot;
    NBBenchServerDB m_db;
    CNBUserSession m_session;
    CNBReqWebDispSetupFilterRuleListPage m_open;
};

CRulesProject& Project() {
    // The library may call a benchmark function several times to settle its iteration count; the
    // static keeps those calls from rebuilding the project.
    static CRulesProject project;
    return project;
}

void BM_RuleListPage(benchmark::State& state) {
    CRulesProject& project = Project();
    int32_t rows = 0;
    for (auto _ : state) {
        std::unique_ptr<CNBRequestResponse> answer =
            project.Session().HandleRequest(project.Open());
        auto* page = dynamic_cast<CNBReqWebDispSetupFilterRuleListPageResp*>(answer.get());
        // The cast gives null for an empty answer as well as for one of another type, so one test
        // covers both.
        if (page == nullptr || page->GetStatus() != 0) {
            state.SkipWithError("251 gave no page");
            break;
        }
        rows = page->GetRules().GetCount();
        benchmark::DoNotOptimize(page);
    }
    // A page with fewer rows would look faster than it is, so any count other than 500 is an
    // error.
    if (rows != kRules) {
        state.SkipWithError("not every rule had its row");
    }
    state.counters["rows"] = rows;
}

// The same texts: "<name> [Not Filtered] [<recipients>] [Active]".
void BM_Baseline_RowFormatLoop(benchmark::State& state) {
    const CFilterRuleList& list = Project().Rules();
    // Names and marks are copied before timing starts, so the loop below measures only the
    // formatting, not the walk through the rules.
    std::vector<std::string> names;
    std::vector<bool> active;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        names.emplace_back(list.GetRuleAt(i)->GetName().GetText());
        active.push_back(!list.GetRuleAt(i)->IsDisabled());
    }
    const std::string filter = "Not Filtered";
    const std::string recipients = "The user who entered the issue";
    for (auto _ : state) {
        std::vector<std::string> rows;
        rows.reserve(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            std::string row = names[i];
            row += " [";
            row += filter;
            row += "] [";
            // The text here has 30 characters and is used whole. One of 41 would be cut to 37 plus
            // three dots, 40 in all.
            row += recipients.size() > 40 ? recipients.substr(0, 37) + "..." : recipients;
            row += "] ";
            row += active[i] ? "[Active]" : "[Inactive]";
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

}  // namespace

BENCHMARK(BM_RuleListPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_RowFormatLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
