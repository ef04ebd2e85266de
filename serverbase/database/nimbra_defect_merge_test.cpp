/*
 * Checks the in-memory lists that choose a merge target and hold renumberings, then the database
 * operations that act on them. The two list tests need no project. The parameterised tests open a
 * fresh project per back end, save issues built by one helper, run the renumbering or merge, and
 * read the whole project back to compare what was stored. Because that helper gives every issue
 * one record of each dependent kind, the counts read back show which rows were moved, added or
 * dropped. The failure tests also capture the log and check that the stored issues are as they
 * were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/defect_history_event.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/lookup/nb_lookup.h"
#include "serverbase/database/defect_merge_lists.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"

namespace nb_defect_merge_test {
namespace {

using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestProject;

// The using declarations make these table managers public, so a test can set the number counter
// before a save and count rows that reading an issue would not show.
class TestDatabase : public CNimbraDatabase {
public:
    using CNimbraDatabase::m_CustomFieldValueTblMgr;
    using CNimbraDatabase::m_DefectLogTblMgr;
    using CNimbraDatabase::m_DefectTblMgr;
};

// The two labels the renumbering texts name.
class LabelLookup : public CNBLookup {
public:
    void ReplaceLabelMacros(CNBString& text) const override {
        std::string s(text.GetText());
        for (const auto& [macro, label] :
             {std::pair<std::string, std::string>{"%DFUS_L%", "Bug"}, {"%DFLS_L%", "bug"}}) {
            // The search starts again from the front after each replacement. It ends because
            // neither label contains its own macro; a label that did would keep this loop running.
            for (size_t at = s.find(macro); at != std::string::npos; at = s.find(macro)) {
                s.replace(at, macro.size(), label);
            }
        }
        text.Assign(s.c_str());
    }
};

// A new issue with one of each dependent record, all named after it.
std::unique_ptr<CDefect> MakeIssue(const char* name) {
    auto issue = std::make_unique<CDefect>();
    issue->SetRecordID(-1);
    issue->SetSummary(name);
    auto event = std::make_unique<CDefectEvent>();
    event->SetNotes(name);
    event->SetDate(CHVDate(2026, 3, 1));
    issue->AddEvent(std::move(event), true, nullptr);
    auto report = std::make_unique<CReportedByRecord>();
    report->SetDescription(name);
    issue->AddReportedByRecord(std::move(report), true);
    auto file = std::make_unique<SCCFileRecord>();
    file->SetFileName(name);
    issue->AddSCCFile(std::move(file));
    // The merge test reads field 301 back to tell whose value survived, so the number has to match
    // there.
    issue->GetCustomValueList()->SetValue(301, name);
    auto entry = std::make_unique<CDefectHistoryEvent>();
    entry->SetText(name);
    issue->AddHistoryEvent(std::move(entry));
    return issue;
}

// The destructor body runs before the members are destroyed, so the tables are closed while the
// project still exists. The member order matters too: db is declared last and therefore goes
// first.
struct OpenProject {
    std::unique_ptr<NBTestProject> project;
    TestDatabase db;
    explicit OpenProject(NBBackEnd backEnd) : project(nb_nimbra_test::MakeProject(backEnd)) {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // to open is recorded here and the test body still runs.
        EXPECT_TRUE(project->Ok() && project->Open(db));
    }
    ~OpenProject() {
        db.CloseAllTables();
        db.Uninitialize(false);
    }
    std::unique_ptr<CDefectList> ReadAll() {
        auto list = std::make_unique<CDefectList>();
        EXPECT_TRUE(db.ReadAllDefectsIntoDefectList(list.get(), nullptr));
        return list;
    }
    // A table's rows: the manager's count on native tables, the stored rows
    // themselves on PostgreSQL.
    int32_t StoredRowCount(CTblMgr& manager, const char* table) {
        if (project->IsNative()) {
            return manager.GetUndeletedRecordCount();
        }
        // The cast relies on a project that is not native being a PostgreSQL one. An empty answer
        // becomes -1, which no expected count equals, so a failed query cannot pass for an empty
        // table.
        const std::string count = static_cast<const NBPgProject&>(*project).Pg().Query(
            std::string("SELECT count(*) FROM ") + table);
        return count.empty() ? -1 : std::stoi(count);
    }
};

class DefectRenumberTest : public ::testing::TestWithParam<NBBackEnd> {};
class DefectMergeTest : public ::testing::TestWithParam<NBBackEnd> {};

// In the first case 0 counts as no number, so 9 beats 15 and record 3 is held. With 12 twice the
// record ids decide and 5 beats 8. With no numbers at all, only the record ids are left and 4
// wins.
TEST(DefectMergeListTest, TheLowestNonZeroNumberIsHeldAndTiesGoToTheLowerRecordId) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> issues;  // number, record id
        int32_t targetRecordId;
    };
    const Case cases[] = {
        {"numbers 0, 15, 9", {{0, 1}, {15, 2}, {9, 3}}, 3},
        {"numbers 12 and 12", {{12, 8}, {12, 5}}, 5},
        {"all without numbers", {{0, 7}, {0, 4}, {0, 6}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CDefect>> issues;
        CMergeList list;
        ASSERT_TRUE(list.Allocate(static_cast<int32_t>(c.issues.size())));
        for (const auto& [number, recordId] : c.issues) {
            issues.push_back(std::make_unique<CDefect>());
            issues.back()->SetDefectNum(number);
            issues.back()->SetRecordID(recordId);
            // The list is given plain pointers. The vector may grow while they are added, but that
            // moves only the unique_ptrs and leaves the issues where they are.
            ASSERT_TRUE(list.AddDefect(issues.back().get(), 0));
        }
        ASSERT_NE(list.GetMergeTarget(), nullptr);
        EXPECT_EQ(list.GetMergeTarget()->m_nRecordId, c.targetRecordId);
        // The target is held apart from the entries, so three added issues leave a count of two
        // and the target's id must not turn up among them.
        ASSERT_EQ(list.GetCount(), static_cast<int32_t>(c.issues.size()) - 1);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            EXPECT_NE(list.GetEntry(i)->m_nRecordId, c.targetRecordId);
        }
        EXPECT_EQ(list.GetEntry(list.GetCount()), nullptr);
    }

    CMergeList small;
    // Room for one entry takes two issues, the target and one other. The third is refused, as are
    // a second Allocate and a null issue.
    ASSERT_TRUE(small.Allocate(1));
    EXPECT_FALSE(small.Allocate(1));
    CDefect a, b, c;
    EXPECT_FALSE(small.AddDefect(nullptr, 0));
    EXPECT_TRUE(small.AddDefect(&a, 0));
    EXPECT_TRUE(small.AddDefect(&b, 0));
    EXPECT_FALSE(small.AddDefect(&c, 0));
}

TEST(DefectMergeListTest, ARenumberListOnlyShrinksAndFindsByRecordId) {
    CRenumberList list;
    ASSERT_TRUE(list.Allocate(3));
    EXPECT_FALSE(list.Allocate(2));
    EXPECT_EQ(list.GetEntry(0)->m_nRecordId, -1);
    list.GetEntry(1)->m_nRecordId = 44;
    EXPECT_EQ(list.FindEntry(44), list.GetEntry(1));
    EXPECT_FALSE(list.SetCount(4));
    EXPECT_TRUE(list.SetCount(1));
    // Cutting the count to 1 puts entry 1 out of reach by index and by record id alike, although
    // its id 44 was set before.
    EXPECT_EQ(list.GetEntry(1), nullptr);
    EXPECT_EQ(list.FindEntry(44), nullptr);
}

// The counter starts at 3 and the save takes that number, leaving 4. Renumbering to 7 lifts the
// counter to 8, while renumbering to 1 must leave it at 4, or number 3 could be handed out again.
TEST_P(DefectRenumberTest, RenumberingWritesTheNumberAndItsHistoryAndOnlyRaisesTheCounter) {
    struct Case {
        const char* name;
        bool hadNumbers;
        int32_t newNumber;
        const char* history;
        int32_t counterAfter;
    };
    const Case cases[] = {
        {"had numbers", true, 7, "Bug was renumbered from #3 to #7", 8},
        {"had none", false, 7, "Bug was assigned a bug number of #7", 8},
        {"below the counter", true, 1, "Bug was renumbered from #3 to #1", 4},
    };
    const LabelLookup lookup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenProject open(GetParam());
        ASSERT_TRUE(open.db.m_DefectTblMgr.SetNextDefectNum(3, false));
        std::unique_ptr<CDefect> issue = MakeIssue("one");
        ASSERT_NE(open.db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
        ASSERT_EQ(issue->GetDefectNum(), 3);

        CRenumberList list;
        ASSERT_TRUE(list.Allocate(1));
        *list.GetEntry(0) = {issue->GetRecordID(), 3, c.newNumber, issue.get()};
        // The 5 is the user id expected in the new history entry, and hadNumbers picks between the
        // two history texts.
        ASSERT_TRUE(open.db.RenumberDefectRecord(&list, 5, &lookup, true, c.hadNumbers));
        EXPECT_EQ(open.db.m_DefectTblMgr.GetNextDefectNum(), c.counterAfter);
        // One entry came with the issue and the renumbering adds the second to the issue in memory
        // as well. That entry must no longer be new, or the next save would write it again.
        ASSERT_EQ(issue->GetHistoryEventCount(), 2);
        EXPECT_FALSE(issue->GetHistoryEvent(2)->IsNew());

        std::unique_ptr<CDefectList> read = open.ReadAll();
        ASSERT_EQ(read->GetCount(), 1u);
        const CDefect& stored = *read->GetDefectAt(1);
        EXPECT_EQ(stored.GetDefectNum(), c.newNumber);
        ASSERT_EQ(stored.GetHistoryEventCount(), 2);
        EXPECT_STREQ(stored.GetHistoryEvent(2)->GetText().GetText(), c.history);
        EXPECT_EQ(stored.GetHistoryEvent(2)->GetUserId(), 5);
    }
}

// The first entry names a stored record and the second one that does not exist. The valid half
// must not survive: the number, the history and the counter are all checked after the failure.
TEST_P(DefectRenumberTest, AnUnknownRecordRollsTheWholeRenumberingBack) {
    OpenProject open(GetParam());
    std::unique_ptr<CDefect> issue = MakeIssue("one");
    ASSERT_NE(open.db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
    CRenumberList list;
    ASSERT_TRUE(list.Allocate(2));
    *list.GetEntry(0) = {issue->GetRecordID(), issue->GetDefectNum(), 40, issue.get()};
    *list.GetEntry(1) = {9999, 0, 41, nullptr};
    nb_log_test::LogCapture log;
    EXPECT_FALSE(open.db.RenumberDefectRecord(&list, 5, nullptr, true, true));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 Unable to renumber defect records because an inability to find "
                               "one of the records in the project"}));
    std::unique_ptr<CDefectList> read = open.ReadAll();
    ASSERT_EQ(read->GetCount(), 1u);
    EXPECT_EQ(read->GetDefectAt(1)->GetDefectNum(), issue->GetDefectNum());
    EXPECT_EQ(read->GetDefectAt(1)->GetHistoryEventCount(), 1);
    // Had the change to 40 been kept, the counter would have gone to 41.
    EXPECT_LT(open.db.m_DefectTblMgr.GetNextDefectNum(), 40);
}

// The cache's way: the target is a copy of the held issue into which the
// others were merged in memory; the merge moves their rows under it.
TEST_P(DefectMergeTest, MergedIssuesLeaveTheirRowsUnderTheTargetAndTheirOwnRowsGo) {
    OpenProject open(GetParam());
    std::unique_ptr<CDefect> first = MakeIssue("first");
    std::unique_ptr<CDefect> second = MakeIssue("second");
    ASSERT_NE(open.db.SaveDefectRecord(first.get(), true, nullptr, 25), -1);
    ASSERT_NE(open.db.SaveDefectRecord(second.get(), true, nullptr, 25), -1);

    std::unique_ptr<CDefectList> stored = open.ReadAll();
    ASSERT_EQ(stored->GetCount(), 2u);
    CMergeList list;
    ASSERT_TRUE(list.Allocate(1));
    // The issue with the higher number is added first, so the target has to be chosen by number
    // and not by the order of adding.
    ASSERT_TRUE(list.AddDefect(stored->GetDefectAt(2), 0));
    ASSERT_TRUE(list.AddDefect(stored->GetDefectAt(1), 0));
    ASSERT_EQ(list.GetMergeTarget()->m_nRecordId, first->GetRecordID());
    // Merging into a copy leaves the issues the list points to as they were read.
    std::unique_ptr<CDefect> target = list.GetMergeTarget()->m_pDefect->CreateCopy();
    target->MergeFrom(*list.GetEntry(0)->m_pDefect, nullptr, nullptr, CHVDate(2026, 4, 1));
    auto entry = std::make_unique<CDefectHistoryEvent>();
    entry->SetText("merged");
    target->AddHistoryEvent(std::move(entry));

    ASSERT_TRUE(open.db.MergeDefectRecords(target.get(), &list, nullptr));
    std::unique_ptr<CDefectList> read = open.ReadAll();
    ASSERT_EQ(read->GetCount(), 1u);
    const CDefect& merged = *read->GetDefectAt(1);
    EXPECT_EQ(merged.GetRecordID(), first->GetRecordID());
    EXPECT_EQ(merged.GetEventCount(), 2);
    ASSERT_EQ(merged.GetReportedByCount(), 2);
    EXPECT_EQ(merged.GetSCCFileCount(), 2);
    // The merged issue's history and custom values go with it.
    ASSERT_EQ(merged.GetHistoryEventCount(), 2);
    EXPECT_STREQ(merged.GetHistoryEvent(2)->GetText().GetText(), "merged");
    EXPECT_STREQ(merged.GetCustomValues().GetValueText(301), "first");
    // Counting stored rows shows that the second issue's value was deleted. Reading the merged
    // issue alone would not reveal a row left behind under a parent that is gone.
    EXPECT_EQ(open.StoredRowCount(open.db.m_CustomFieldValueTblMgr, "CUSTMVAL"), 1);
    // The two rows are the target's own entry and the one that records the merge.
    EXPECT_EQ(open.StoredRowCount(open.db.m_DefectLogTblMgr, "DEFLOG"), 2);
    // The moved report keeps the description the target gave it.
    EXPECT_TRUE(std::string(merged.GetReportedByRecord(2)->GetDescription().GetText())
                    .starts_with("second"));
}

TEST_P(DefectMergeTest, AMergeWithAMissingRowChangesNothing) {
    OpenProject open(GetParam());
    std::unique_ptr<CDefect> first = MakeIssue("first");
    std::unique_ptr<CDefect> second = MakeIssue("second");
    ASSERT_NE(open.db.SaveDefectRecord(first.get(), true, nullptr, 25), -1);
    ASSERT_NE(open.db.SaveDefectRecord(second.get(), true, nullptr, 25), -1);
    CMergeList list;
    ASSERT_TRUE(list.Allocate(1));
    ASSERT_TRUE(list.AddDefect(first.get(), 0));
    ASSERT_TRUE(list.AddDefect(second.get(), 0));
    // A source file the project never stored.
    auto file = std::make_unique<SCCFileRecord>();
    // With a record id set, the file counts as stored, so the merge looks for a row that is not
    // there.
    file->SetRecordID(9999);
    first->AddSCCFile(std::move(file));

    nb_log_test::LogCapture log;
    EXPECT_FALSE(open.db.MergeDefectRecords(first.get(), &list, nullptr));
    // A null target must fail as well, and it adds the second of the two log lines checked below.
    EXPECT_FALSE(open.db.MergeDefectRecords(nullptr, &list, nullptr));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "2 Unable to merge defect records because an inability to find one of the SCC file "
              "records in the project");
    EXPECT_TRUE(lines[1].find("CNimbraDatabase::MergeDefectRecords") != std::string::npos)
        << lines[1];
    EXPECT_EQ(open.ReadAll()->GetCount(), 2u);
}

// A TEST_P suite runs nothing until it is instantiated, so a new parameterised suite needs its own
// line here.
NB_BOTH_BACK_ENDS(DefectRenumberTest);
NB_BOTH_BACK_ENDS(DefectMergeTest);

}  // namespace
}  // namespace nb_defect_merge_test
