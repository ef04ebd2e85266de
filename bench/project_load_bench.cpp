// What loading a project asks of its database, from the native tables
// against SQLite, in one run.
//
// The project and its SQLite twin: bench/project_load_fixture.h.
//
// Measured, on each side: the workflow read, the issues with it
// (ReadAllDefectsIntoDefectList natively; on SQLite every issue with its
// events, their values and attachments, its values, reports and their
// attachments, source files and history, each through a prepared statement
// on the parent's index, in the native read's order), then the users (with
// their settings, spell-check row and own test configuration), the security
// groups and the test configurations; every record is built by the same
// member list and finished by the same model calls. The project's open is
// left out of the time. Warm: the files as the page cache holds them; cold:
// after a sync, POSIX_FADV_DONTNEED on every file of both sides.
//
// Each load runs in a process of its own (this program started again with
// --load-child), so its peak RSS (ru_maxrss from wait4) is that load's
// alone. The two sides' loads must give the same digest of what they read,
// or the run fails. A summary of the ratios follows the table.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench/project_load_fixture.h"

namespace {

using namespace nb_project_load;

// The owners hand their attachment lists out read-only; the reader fills
// the list of an owner it holds itself.
CFileAttachmentList* Filled(const CFileAttachmentList& list) {
    return const_cast<CFileAttachmentList*>(&list);
}

void HashBytes(uint64_t& hash, const void* bytes, size_t length) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        hash = (hash ^ at[i]) * 1099511628211ULL;
    }
}
void HashText(uint64_t& hash, const CNBString& text) {
    HashBytes(hash, text.GetText(), static_cast<size_t>(text.GetLength()));
}
void HashInt(uint64_t& hash, int64_t value) {
    HashBytes(hash, &value, sizeof value);
}

// What both sides must agree on: the issues' ids, numbers, states, texts,
// events, values and reports, and the other lists' counts and ids.
uint64_t Digest(CLoadedProject& project) {
    uint64_t hash = 1469598103934665603ULL;
    HashInt(hash, project.workflow.GetStateList()->GetCount());
    HashInt(hash, project.workflow.GetEventList()->GetCount());
    HashInt(hash, project.workflow.GetTransitionList()->GetCount());
    HashInt(hash, project.defects.GetCount());
    for (ArrayIndexT i = 1; i <= project.defects.GetCount(); ++i) {
        CDefect* issue = project.defects.GetDefectAt(i);
        HashInt(hash, issue->GetRecordID());
        HashInt(hash, issue->GetDefectNum());
        HashInt(hash, issue->GetCurrentState());
        HashInt(hash, static_cast<int64_t>(issue->GetDateCreated().GetValue()));
        HashText(hash, issue->GetSummary());
        HashInt(hash, issue->GetEventCount());
        for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
            CDefectEvent* event = issue->GetEvent(e);
            HashInt(hash, event->GetRecordID());
            HashInt(hash, event->GetDate().GetDayNumber());
            HashText(hash, event->GetNotes());
            HashInt(hash, event->GetCustomValueList().GetCount());
        }
        CCustomValueList* values = issue->GetCustomValueList();
        HashInt(hash, values->GetCount());
        for (ArrayIndexT v = 1; v <= values->GetCount(); ++v) {
            HashInt(hash, values->GetValueAt(v)->GetFieldId());
            HashText(hash, values->GetValueAt(v)->GetValue());
        }
        HashInt(hash, issue->GetReportedByCount());
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            HashText(hash, issue->GetReportedByRecord(r)->GetDescription());
        }
    }
    for (ArrayIndexT i = 1; i <= project.users.GetCount(); ++i) {
        HashInt(hash, project.users.GetUserAt(i)->GetRecordID());
        HashText(hash, project.users.GetUserAt(i)->GetLoginName());
    }
    HashInt(hash, project.groups.GetCount());
    HashInt(hash, project.systems.GetCount());
    return hash;
}

// ---- The SQLite side, in the native load's order

template <class Table>
void ReadWorkflowList(Table& table, CItemWithDBRecordIdList& list, int32_t recordType) {
    using Record = typename Table::Record;
    table.ForEachRowOfParent(recordType, [&](sqlite3_stmt* statement) {
        std::unique_ptr<CItemWithDBRecordId> item(list.CreateItem());
        Table::Read(statement, *static_cast<Record*>(item.get()));
        if (!list.AddItem(item.get())) {
            Fail("a workflow record was refused");
        }
        item.release();
    });
}

// Sorted by record id, as the native list reads leave them.
template <class List>
void SortByRecordId(List& list) {
    list.SetPrimarySortField(kSortByRecordId);
    list.SetSecondarySortField(kSortByRecordId);
    list.SetPrimarySortDirection(kSortAscending);
    list.Sort();
}

void LoadSqlite(CSqliteProject& sql, CLoadedProject& project) {
    CWorkflow& workflow = project.workflow;
    ReadWorkflowList(sql.states, *workflow.GetStateList(),
                     workflow.GetStateList()->GetRecordType());
    ReadWorkflowList(sql.eventDefinitions, *workflow.GetEventList(),
                     workflow.GetEventList()->GetRecordType());
    ReadWorkflowList(sql.transitions, *workflow.GetTransitionList(),
                     workflow.GetTransitionList()->GetRecordType());

    auto readAttachments = [&](const CFileAttachmentList& list, int32_t ownerId,
                               int32_t ownerKind) {
        sql.attachments.ForEachRowOfParent(ownerId, [&](sqlite3_stmt* statement) {
            if (sqlite3_column_int(statement, CFileAttachmentDesc::EntityType) != ownerKind) {
                return;
            }
            auto attachment = std::make_unique<CFileAttachment>();
            CSqlAttachments::Read(statement, *attachment);
            Filled(list)->Append(std::move(attachment));
        });
    };
    CDefectList& defects = project.defects;
    const int64_t count = sql.defects.Count();
    defects.Reserve(static_cast<uint32_t>(count > 0xFFFFF ? count : count + count / 10));
    defects.SetPrimarySortField(kSortByRecordId);
    defects.SetPrimarySortDirection(1);
    defects.SetSecondarySortField(kSortByRecordId);
    defects.SetSecondarySortDirection(1);
    sql.defects.ForEachRow([&](sqlite3_stmt* statement) {
        auto issue = std::make_unique<CDefect>();
        CSqlDefects::Read(statement, *issue);
        const int32_t issueId = issue->GetRecordID();
        sql.events.ReadRowsOfParent(issueId, [&](std::unique_ptr<CDefectEvent> event) {
            event->SetDefectID(issueId);
            issue->AddEvent(std::move(event), false, nullptr);
        });
        for (int32_t i = 1; i <= issue->GetEventCount(); ++i) {
            CDefectEvent* event = issue->GetEvent(i);
            sql.eventValues.ReadRowsOfParent(
                event->GetRecordID(), [&](std::unique_ptr<CCustomValue> value) {
                    event->GetCustomValueList().AddValue(std::move(value));
                });
            readAttachments(event->GetFileAttachments(), event->GetRecordID(),
                            kAttachmentOwnerEvent);
        }
        sql.values.ReadRowsOfParent(issueId, [&](std::unique_ptr<CCustomValue> value) {
            issue->GetCustomValueList()->AddValue(std::move(value));
        });
        sql.reports.ReadRowsOfParent(issueId, [&](std::unique_ptr<CReportedByRecord> record) {
            issue->AddReportedByRecord(std::move(record), false);
        });
        for (int32_t i = 1; i <= issue->GetReportedByCount(); ++i) {
            CReportedByRecord* record = issue->GetReportedByRecord(i);
            readAttachments(record->GetFileAttachments(), record->GetRecordID(),
                            kAttachmentOwnerReportedBy);
        }
        sql.sccFiles.ReadRowsOfParent(issueId, [&](std::unique_ptr<SCCFileRecord> record) {
            issue->AddSCCFile(std::move(record));
        });
        sql.history.ReadRowsOfParent(issueId, [&](std::unique_ptr<CDefectHistoryEvent> entry) {
            issue->AddHistoryEvent(std::move(entry));
        });
        issue->UpdateStateFromEvents(&workflow);
        issue->CopyFirstReportedByFields();
        defects.AddItem(issue.release());
    });
    defects.Sort();

    sql.users.ForEachRow([&](sqlite3_stmt* statement) {
        std::unique_ptr<CUser> user(static_cast<CUser*>(project.users.CreateItem()));
        CSqlUsers::Read(statement, *user);
        project.users.AddItem(user.release());
    });
    SortByRecordId(project.users);
    for (ArrayIndexT i = 1; i <= project.users.GetCount(); ++i) {
        CUser* user = project.users.GetUserAt(i);
        if (!sql.userSettings.ReadById(user->GetRecordID(), user->GetDisplaySettings())) {
            continue;
        }
        sql.spellChk.ReadById(user->GetRecordID(), user->GetLexiconInfo());
        if (CSystem* system = user->GetSystem()) {
            sql.systems.ReadById(system->GetRecordID(), *system);
        }
    }
    sql.groups.ForEachRow([&](sqlite3_stmt* statement) {
        std::unique_ptr<CUserGroup> group(static_cast<CUserGroup*>(project.groups.CreateItem()));
        CSqlGroups::Read(statement, *group);
        project.groups.AddItem(group.release());
    });
    SortByRecordId(project.groups);
    sql.systems.ForEachRow([&](sqlite3_stmt* statement) {
        if (sqlite3_column_int(statement, CSystemConfigurationDesc::ConfType) == kConfigTypeUser) {
            return;
        }
        std::unique_ptr<CSystem> system(static_cast<CSystem*>(project.systems.CreateItem()));
        CSqlSystems::Read(statement, *system);
        project.systems.AddItem(system.release());
    });
    SortByRecordId(project.systems);
}

// ---- One load in a process of its own

struct CLoadRun {
    double seconds = 0;
    double openSeconds = 0;
    uint64_t digest = 0;
    int64_t issues = 0;
    double peakRssMb = 0;
};

// In the child: opens, loads, prints "seconds open digest issues".
int RunChild(const std::string& side, const std::string& root) {
    CLoadedProject project;
    double seconds = 0;
    double openSeconds = 0;
    const auto opening = std::chrono::steady_clock::now();
    if (side == "native") {
        CNimbraDatabase db;
        OpenNative(db, NativeDir(root));
        const auto start = std::chrono::steady_clock::now();
        openSeconds = std::chrono::duration<double>(start - opening).count();
        LoadNative(db, project);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        CloseNative(db);
    } else {
        nb_sqlite_bench::CSqliteConnection connection;
        connection.OpenWal(SqlitePath(root));
        CSqliteProject sql{connection};
        const auto start = std::chrono::steady_clock::now();
        openSeconds = std::chrono::duration<double>(start - opening).count();
        LoadSqlite(sql, project);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%.6f %.6f %llu %lld\n", seconds, openSeconds,
                static_cast<unsigned long long>(Digest(project)),
                static_cast<long long>(project.defects.GetCount()));
    std::fflush(stdout);
    // The lists' teardown is no part of the load.
    std::_Exit(0);
}

CLoadRun RunLoadProcess(const std::string& side) {
    struct rusage usage {};
    const std::string text = RunSelf({"--load-child", side, Fixture()}, usage);
    CLoadRun run;
    unsigned long long digest = 0;
    long long issues = 0;
    if (std::sscanf(text.c_str(), "%lf %lf %llu %lld", &run.seconds, &run.openSeconds, &digest,
                    &issues) != 4) {
        Fail("the " + side + " load printed no result");
    }
    run.digest = digest;
    run.issues = issues;
    run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return run;
}

// Mean seconds and the largest peak RSS of each side and state, and each
// side's digest, for the summary.
struct CSummary {
    std::map<std::string, double> seconds;
    std::map<std::string, double> rssMb;
    std::map<std::string, uint64_t> digests;
};
CSummary& Summary() {
    static CSummary summary;
    return summary;
}

void BM_ProjectLoad(benchmark::State& state, const char* side, bool cold) {
    const std::string& root = Fixture();
    CLoadRun last;
    double total = 0;
    double rss = 0;
    double open = 0;
    for (auto _ : state) {
        if (cold) {
            DropFromPageCache(root);
        }
        last = RunLoadProcess(side);
        state.SetIterationTime(last.seconds);
        total += last.seconds;
        open += last.openSeconds;
        rss = std::max(rss, last.peakRssMb);
    }
    const double runs = static_cast<double>(state.iterations());
    const std::string key = std::string(side) + (cold ? "/cold" : "/warm");
    Summary().seconds[key] = total / runs;
    Summary().rssMb[key] = rss;
    Summary().digests[side] = last.digest;
    state.counters["issues"] = static_cast<double>(last.issues);
    state.counters["peak_rss_MB"] = rss;
    state.counters["open_ms"] = open / runs * 1000.0;
    state.counters["issues/s"] = static_cast<double>(last.issues) / (total / runs);
}

void PrintSummary() {
    CSummary& s = Summary();
    if (s.digests.size() == 2 && s.digests["native"] != s.digests["sqlite"]) {
        Fail("the two sides read different records");
    }
    for (const char* kind : {"warm", "cold"}) {
        const std::string native = std::string("native/") + kind;
        const std::string sqlite = std::string("sqlite/") + kind;
        if (s.seconds.count(native) == 0 || s.seconds.count(sqlite) == 0) {
            continue;
        }
        std::printf(
            "%s: native %.3f s, SQLite %.3f s, native/SQLite %.2f; peak RSS native %.0f MB, "
            "SQLite %.0f MB, native/SQLite %.2f\n",
            kind, s.seconds[native], s.seconds[sqlite], s.seconds[native] / s.seconds[sqlite],
            s.rssMb[native], s.rssMb[sqlite], s.rssMb[native] / s.rssMb[sqlite]);
    }
    if (s.digests.size() == 2) {
        std::printf("both sides read the same records (digest %016llx)\n",
                    static_cast<unsigned long long>(s.digests["native"]));
    }
}

BENCHMARK_CAPTURE(BM_ProjectLoad, native_warm, "native", false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjectLoad, sqlite_warm, "sqlite", false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjectLoad, native_cold, "native", true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjectLoad, sqlite_cold, "sqlite", true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return LoadBenchMain(argc, argv, RunChild, PrintSummary);
}
