/*
 * Builds the test project in one pass: SeedProject opens the database in the folder, runs the seed
 * steps inside a single transaction, commits or rolls back, and closes everything again. The steps
 * share an NBSeedCounts, in which the early ones record the ids that the database gave out and
 * from which the later ones take owners and link ends. Users and issues therefore have to be
 * seeded before links, filters, reports, audit entries and hyperlinks. Plain files are written
 * straight to disk beside the records, so a rollback does not remove them.
 */
#pragma once
// A full native project for the conversion's tests: on top of a project
// built with the defaults, users with display settings and lexicon words,
// issues with events, reported-by records, attachments (with their archive
// files), source files and history, a link between issues, filters,
// reports of the four kinds (and an RPIDS row without a report), notification and auto-assignment
// rules, audit log entries, hyperlinks, and files in the project's folders.
//
//     nb_conv_lib_seed::NBSeedCounts counts;
//     ASSERT_TRUE(nb_conv_lib_seed::SeedProject(dir, 1000, counts));

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/defect_records_test_support.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/tables/connection_types.h"

namespace nb_conv_lib_seed {

// Filled as the seeding goes and never reset here: ids are appended and the archive counter runs
// on, so start each project with a fresh object.
struct NBSeedCounts {
    // In the order saved, so users[0] is "ann", the owner of the seeded filters, reports and
    // hyperlinks.
    std::vector<int32_t> users;
    // Record ids by position: issue number n sits at index n - 1.
    std::vector<int32_t> issues;
    // Also the number in the last archive name handed out, which keeps the names distinct across
    // all issues.
    int32_t archives = 0;
    // An RPIDS row of a trend report that has no row of its own.
    int32_t orphanReportId = -1;
};

// Creates missing parent folders first, since opening a stream does not. An existing file is
// replaced, and the temporary stream closes at the end of its statement, so the bytes can be read
// as soon as this returns.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The login doubles as last name, source control name and second lexicon word, so each user's
// copied data can be told apart, while "Nimbra" is a word both share.
inline bool SeedUsers(CNimbraDatabase& db, NBSeedCounts& counts) {
    for (const char* login : {"ann", "bob"}) {
        CUser user;
        user.SetLoginName(login);
        user.SetFirstName("Seeded");
        user.SetLastName(login);
        user.GetDisplaySettings().SetSccUserName(login);
        user.GetLexiconInfo().GetWords().AddWord("Nimbra");
        user.GetLexiconInfo().GetWords().AddWord(login);
        const int32_t id = db.SaveUserRecord(&user, true);
        // Only a positive id counts as saved here; the issue, link, filter and report steps test
        // for -1 instead.
        if (id <= 0) {
            return false;
        }
        counts.users.push_back(id);
    }
    return true;
}

// The test fixture's full issue, count times, each with its own texts and
// archive names; the archives are written into the attachment folder.
inline bool SeedIssues(CNimbraDatabase& db, const std::string& dir, int32_t count,
                       NBSeedCounts& counts) {
    for (int32_t n = 1; n <= count; ++n) {
        std::unique_ptr<CDefect> issue = nb_defect_records_test_support::MakeNewIssue();
        const std::string summary = "Issue " + std::to_string(n);
        issue->SetSummary(summary.c_str());
        issue->SetDefectNum(n);
        // Reported-by records and their attachments are both numbered from 1, hence the inclusive
        // upper bounds.
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            CReportedByRecord* record = issue->GetReportedByRecord(r);
            for (int32_t a = 1; a <= record->GetFileAttachmentCount(); ++a) {
                char name[32];
                // The counter is raised before use, so the first archive is "00000001.dat", the
                // next "00000002.dat", whichever issue they belong to.
                std::snprintf(name, sizeof name, "%08d.dat", ++counts.archives);
                const std::string bytes = "archive " + std::string(name);
                record->GetFileAttachment(a)->SetArchiveFile(name);
                // The recorded size has to match the file on disk: "archive 00000001.dat" is 8 +
                // 12 = 20 bytes.
                record->GetFileAttachment(a)->SetFileSize(static_cast<uint32_t>(bytes.size()));
                WriteFile(dir + "Attach/" + name, bytes);
            }
        }
        const int32_t id = db.SaveDefectRecord(issue.get(), false, nullptr, 25);
        if (id == -1) {
            return false;
        }
        counts.issues.push_back(id);
    }
    return true;
}

inline bool SeedLinks(CNimbraDatabase& db, const NBSeedCounts& counts) {
    CLinkDefinitionList definitions;
    auto definition = std::make_unique<CLinkDefinition>();
    definition->SetName(CNBString("Duplicate of"));
    definitions.AddItem(definition.release());
    // Saved before any link is built, because each link below reads the definition's record id
    // from this list.
    if (!db.SaveLinkDefinitionList(&definitions)) {
        return false;
    }
    // Pairs neighbouring issues, at most ten pairs: 1000 issues give (0,1), (2,3) up to (18,19),
    // and five issues give two links with the last issue left out. Writing i + 1 < size avoids the
    // unsigned wrap of size - 1 on an empty list.
    for (size_t i = 0; i + 1 < counts.issues.size() && i < 20; i += 2) {
        CLink link;
        link.SetDefinitionID(definitions.GetDefinitionAt(1)->GetRecordID());
        link.SetParentChild(true);
        link.SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, counts.issues[i]));
        link.AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, counts.issues[i + 1]));
        if (db.SaveLinkRecord(&link) == -1) {
            return false;
        }
    }
    return true;
}

// Builds an unsaved filter with a single row, whose search text is the filter's own name, so
// filters differ in content as well as in name.
inline std::unique_ptr<CDefectFilter> MakeFilter(const char* name, int32_t owner) {
    auto filter = std::make_unique<CDefectFilter>();
    filter->SetName(name);
    filter->SetOwnerId(owner);
    filter->SetAccessStat(kFilterSharedWithEveryone);
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = NBCreateDefectRestriction(kRestrictionStringContains);
    row->m_pRestriction->SetFieldKey(2);
    CNBString text(name);
    // The cast to a reference throws std::bad_cast if the factory's restriction is of another
    // class, so a mismatch cannot pass unnoticed.
    dynamic_cast<CStringContainsRestriction&>(*row->m_pRestriction).SetSearchText(text);
    filter->InsertRow(1, std::move(row));
    return filter;
}

inline bool SeedFiltersAndReports(CNimbraDatabase& db, const NBSeedCounts& counts) {
    for (const char* name : {"A", "B", "C"}) {
        // The temporary filter lives until the whole condition has been evaluated, so the raw
        // pointer stays valid during the save.
        if (db.SaveFilterRecord(MakeFilter(name, counts.users[0]).get()) == -1) {
            return false;
        }
    }
    // Counts through the kind constants, so it relies on detail being the lowest and trend the
    // highest of a gapless range.
    for (int16_t kind = kReportKindDetail; kind <= kReportKindTrend; ++kind) {
        std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
        report->SetName(("kind " + std::to_string(kind)).c_str());
        report->SetOwnerId(counts.users[0]);
        // The casts below are unchecked; this test on the kind is what makes them match the object
        // CreateReport returned.
        if (kind == kReportKindDistrib || kind == kReportKindTrend) {
            auto chart = std::make_unique<CReportChart>();
            chart->SetPosition(1);
            chart->SetTitle("By state");
            static_cast<CGraphingReport&>(*report).GetChartList().AddChart(std::move(chart));
        } else if (kind == kReportKindList) {
            static_cast<CListReport&>(*report).AddColumn(2);
        }
        if (db.SaveReportRecord(report.get()) == -1) {
            return false;
        }
    }
    return true;
}

// An id handed out whose report was never written, as a save that failed
// half-way left it.
inline bool SeedOrphanReportId(nb_nimbra_test::NBTestNimbraDatabase& db, NBSeedCounts& counts) {
    // Only the id table is written, through the test database's own member, and the report itself
    // is dropped on return. This gives the conversion's TransferReportIdRows step a row to carry
    // over.
    std::unique_ptr<CReport> report = CReportList::CreateReport(kReportKindTrend);
    return db.m_ReportIdTblMgr.WriteRecordToDatabase(report.get(), counts.orphanReportId, 0);
}

// Needs no ids from the earlier steps, as the actions name their targets by role. Each manager is
// saved as a whole after its rule has been added.
inline bool SeedRules(CNimbraDatabase& db) {
    CNotifyRulesManager notify;
    auto mail = std::make_unique<CNotifyRule>();
    mail->SetName("Mail on change");
    mail->SetRuleType(kRuleTypeChanged);
    mail->GetOrAddAction(1, kRuleTargetEnteredBy, 0);
    notify.AddRule(std::move(mail));
    if (!db.SaveSystemNotifyRulesManager(&notify)) {
        return false;
    }
    CAutoAssignRulesManager assign;
    auto rule = std::make_unique<CAutoAssignRule>();
    rule->SetName("To the finder");
    rule->SetTypeOption(1);
    rule->SetOrder(1);
    rule->GetOrAddAction(kAssignActionType, kRuleTargetFoundBy, 1);
    assign.AddRule(std::move(rule));
    return db.SaveSystemAutoAssignRulesManager(&assign);
}

inline bool SeedAuditAndHyperlinks(CNimbraDatabase& db, const NBSeedCounts& counts) {
    for (int32_t n = 1; n <= 5; ++n) {
        CAuditEvent event;
        event.SetLoginName("ann");
        event.SetFullName("Seeded ann");
        event.SetEntityType(kItemKindDefect);
        // Wraps round when there are fewer than five issues: with two, the events go to indexes 0,
        // 1, 0, 1, 0. The remainder needs at least one seeded issue.
        event.SetEntityId(counts.issues[static_cast<size_t>(n - 1) % counts.issues.size()]);
        event.SetModType("Changed");
        event.SetManualReason(("reason " + std::to_string(n)).c_str());
        int32_t recordId = -1;
        if (!db.SaveAuditLogEvent(&event, recordId)) {
            return false;
        }
    }
    CDefectHyperlinkList links;
    for (int32_t n = 0; n < 3; ++n) {
        auto link = std::make_unique<CDefectHyperlink>();
        link->SetUserId(counts.users[0]);
        link->SetDefectId(counts.issues[static_cast<size_t>(n) % counts.issues.size()]);
        CNBString key;
        // Each hyperlink is added as a record of its own first; the list collecting them is saved
        // once at the end. The key handed back is not used.
        if (!db.AddHyperlinkRecord(link.get(), 1, key)) {
            return false;
        }
        links.AddItem(link.release());
    }
    return db.SaveDefectHyperlinks(&links);
}

// The attachment folder is absent here because SeedIssues fills it. The folder name must end in a
// separator, as paths are made by plain concatenation.
inline void SeedFolders(const std::string& dir) {
    WriteFile(dir + "Fenlark_In/incoming.bug", "incoming");
    WriteFile(dir + "Fenlark_Out/done.bug", "done");
    WriteFile(dir + "Archive/audit.old", "archived audit");
    WriteFile(dir + "StyleSheets/Detail/detail.xsl", "<detail/>");
    WriteFile(dir + "StyleSheets/List/list.xsl", "<list/>");
}

// Seeds the closed native project in the folder.
inline bool SeedProject(const std::string& dir, int32_t issueCount, NBSeedCounts& counts,
                        const char* projectUUID) {
    // Expects issueCount to be at least 1, since the audit and hyperlink steps pick issues by
    // remainder.
    nb_nimbra_test::NBTestNimbraDatabase db;
    int32_t lockStatus = 0;
    if (!db.Initialize(kConnectionTypeNative, -1, dir.c_str(), &lockStatus, false, projectUUID,
                       0) ||
        !db.OpenDatabaseTables()) {
        return false;
    }
    bool ok = false;
    {
        // One transaction, as a conversion writes: a thousand issues would
        // otherwise commit one by one.
        CDBConnectionSmartPtr holder;
        // The chain stops at the first step that fails, and its order matters: users and issues
        // come first because later steps index into their ids.
        ok = db.GetDBConnection(holder) && holder.StartTransaction() && SeedUsers(db, counts) &&
             SeedIssues(db, dir, issueCount, counts) && SeedLinks(db, counts) &&
             SeedFiltersAndReports(db, counts) && SeedOrphanReportId(db, counts) && SeedRules(db) &&
             SeedAuditAndHyperlinks(db, counts);
        // The comma expression rolls back and then yields false; on the other branch the result is
        // that of the commit, so a failed commit is reported too.
        ok = ok ? db.CommitTransactionWithFileFlushing(holder)
                : (holder.RollbackTransaction(), false);
    }
    // Reached after success and failure alike, and only once the connection holder has gone out of
    // scope with the block above.
    db.CloseAllTables();
    db.Uninitialize(false);
    SeedFolders(dir);
    return ok;
}

}  // namespace nb_conv_lib_seed
