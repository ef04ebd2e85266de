#pragma once
// A default native project loaded into a cache as project 1, with issues
// added to the cache only: what the session benchmarks list. Aborts the
// benchmark program when a step fails.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/reported_by.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/tables/connection_types.h"

// A server database that holds the one project.
class NBBenchServerDB : public CNimbraServerDB {
public:
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return projectId == 1 ? &m_cache : nullptr;
    }
    CNimbraDbCache m_cache;
};

// The record id of the project's user of this login name (case ignored);
// 0 when there is none.
inline int32_t NBFindBenchUserId(CNimbraDbCache& cache, const char* login) {
    CUserList& users = cache.GetUserList();
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        if (users.GetUserAt(i)->GetLoginName().Compare(login, true) == 0) {
            return users.GetUserAt(i)->GetRecordID();
        }
    }
    return 0;
}

// What make run puts beside the server program: a lexicons folder whose
// American English main lexicon names the installed Hunspell dictionary.
// Without one the project's load logs that it read no lexicon.
inline void NBGiveBenchLexicons(CNimbraDbCache& cache, const std::string& programDir) {
    const std::string dictionary = "/usr/share/hunspell/en_US";
    if (!std::filesystem::exists(dictionary + ".dic") ||
        !std::filesystem::exists(dictionary + ".aff")) {
        std::fprintf(stderr,
                     "bench project: no English Hunspell dictionary in /usr/share/hunspell; "
                     "spell checking stays off\n");
        return;
    }
    std::filesystem::create_directories(programDir + "/lexicons");
    std::ofstream(programDir + "/lexicons/ssceam2.clx") << dictionary << "\n";
    cache.SetProgramDirectory(programDir.c_str());
}

// The administrator of the project built in dir (a folder path ending in
// "/"), loaded into the cache; the program folder beside it holds the
// lexicons.
inline CUser& NBLoadBenchProject(CNimbraDbCache& cache, const std::string& dir,
                                 const char* administrator, const char* guid) {
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "bench project: %s\n", what);
        std::abort();
    };
    NBGiveBenchLexicons(cache, dir.substr(0, dir.size() - 1) + ".program");
    CNBProjCreateParam destination(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
    if (CNBDbBuilder().CreateDatabaseWithDefaults(&destination, administrator) != kBuildOK) {
        fail("the project was not built");
    }
    int32_t lockStatus = 0;
    if (!cache.Initialize(1, dir.c_str(), false, &lockStatus, kConnectionTypeNative, -1, guid)) {
        fail("the project was not loaded");
    }
    CUser* admin = cache.GetUserList().FindUserByLoginName(administrator);
    if (admin == nullptr) {
        fail("no administrator");
    }
    return *admin;
}

// Issues 1 to count (id and number alike), each with one reported-by
// record found by the user.
inline void NBAddBenchIssues(CNimbraDbCache& cache, int32_t count, const CUser& foundBy) {
    for (int32_t n = 1; n <= count; ++n) {
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(n);
        issue->SetDefectNum(n);
        const std::string summary = "Crash on save number " + std::to_string(n);
        issue->SetSummary(summary.c_str());
        issue->SetPriorityID(1 + n % 3);
        auto report = std::make_unique<CReportedByRecord>();
        report->SetFoundByID(foundBy.GetRecordID());
        report->SetDescription("It crashes when the file is saved.");
        issue->AddReportedByRecord(std::move(report), true);
        cache.GetDefectList().AddItem(issue.release());
    }
}
