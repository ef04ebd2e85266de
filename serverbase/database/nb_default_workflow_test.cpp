// The default workflow on a real project of either back end, read back
// through the project database's readers and compared with the hand-typed
// listing of a new project.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/workflow/workflow_records.h"
#include "serverbase/codebase/cb_field_tables.h"
#include "serverbase/codebase/cb_workflow_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/rdbms/qt_field_tables.h"
#include "serverbase/rdbms/qt_workflow_tables.h"

// Named, not anonymous: the unity build puts this file beside other tests.
namespace nb_default_workflow_test {

using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBTestNimbraDatabase;
using nb_nimbra_test::NBTestProject;
using Rows = std::vector<std::string>;

// The issue fields a new project has before its workflow: the event fields'
// record ids follow theirs.
constexpr int32_t kIssueFieldCount = 48;

// A states table whose fifth insert fails.
template <class Table>
class NBFifthWriteFails : public Table {
public:
    using Table::WriteRecordToDatabase;
    // Calls one to four reach the real table, so a failing build leaves genuine rows behind. The
    // fifth touches nothing and answers as a failed insert does, with false and id -1.
    bool WriteRecordToDatabase(CItemWithDBRecordId* record, int32_t& recordId,
                               int32_t context) override {
        if (++m_nWrites == 5) {
            recordId = -1;
            return false;
        }
        return Table::WriteRecordToDatabase(record, recordId, context);
    }

private:
    // Counts per table object; a new builder starts again from zero.
    int32_t m_nWrites = 0;
};

// The workflow's five table classes of one back end.
template <class States, class Events, class Transitions, class Fields, class Items>
struct NBWorkflowTables {
    using StateTable = States;
    using EventTable = Events;
    using TransitionTable = Transitions;
    using FieldTable = Fields;
    using ItemTable = Items;
};
using NBNativeWorkflowTables =
    NBWorkflowTables<CbDbTblStateDefinitions, CbDbTblEventDefinitions, CbDbTblTransitions,
                     CCbDbTblFieldDefinitions, CCbDbTblCustomFieldItem>;
using NBRdbmsWorkflowTables =
    NBWorkflowTables<QtDbTblStateDefinitions, QtDbTblEventDefinitions, QtDbTblTransitions,
                     CQtDbTblFieldDefinitions, CQtDbTblCustomFieldItem>;

// A builder whose workflow tables are the project's, on its connection.
class NBWorkflowBuilder : public CNBDbBuilder {
public:
    // Ready for InsertDefaultWorkflow just when Ok() is true afterwards. The order matters: tables
    // get their objects and connection first, then the two field tables are opened, then the
    // placeholders are written.
    NBWorkflowBuilder(CCurrentDBConnectionMgr& connection, bool native, int32_t projectId,
                      bool failFifthState) {
        if (native) {
            GiveTables<NBNativeWorkflowTables>(connection, projectId, failFifthState);
        } else {
            GiveTables<NBRdbmsWorkflowTables>(connection, projectId, failFifthState);
        }
        // The caller opens these two; the workflow opens its own three.
        m_bOk = m_bOk && m_FieldDefinitionsTblMgr.OpenTable(false) &&
                m_CustomFieldItemTblMgr.OpenTable(false) && WriteIssueFieldPlaceholders();
    }
    // Releases the tables while the connection still exists, which is why Build declares the
    // builder after its connection holder. The list includes the tables the workflow opened
    // itself.
    ~NBWorkflowBuilder() override {
        for (CTblMgr* manager :
             std::initializer_list<CTblMgr*>{&m_StateTblMgr, &m_EventTblMgr, &m_TransitionTblMgr,
                                             &m_FieldDefinitionsTblMgr, &m_CustomFieldItemTblMgr}) {
            manager->CloseTable();
            manager->Uninitialize();
        }
    }

    bool Ok() const { return m_bOk; }
    // Makes the builder's inherited members readable for the test, which checks that the ids of
    // the right two events are reported.
    int32_t EstimateEventId() const { return m_nEstimateEventId; }
    int32_t FixEventId() const { return m_nFixEventId; }

private:
    // The back ends differ just in the table classes, so one body serves both and the class list
    // comes in as a type.
    template <class Tables>
    void GiveTables(CCurrentDBConnectionMgr& connection, int32_t projectId, bool failFifthState) {
        // After the first failure m_bOk stays false and the && skips further Initialize calls,
        // though the remaining managers still receive their table object.
        auto give = [&](CTblMgr& manager, std::unique_ptr<CTblGeneric> table) {
            manager.SetTableObject(std::move(table), projectId, false);
            m_bOk = m_bOk && manager.Initialize(&connection);
        };
        using States = typename Tables::StateTable;
        // Both branches have to agree on one type; the failing table derives from States, so its
        // pointer converts to the plain one.
        give(m_StateTblMgr, failFifthState ? std::make_unique<NBFifthWriteFails<States>>()
                                           : std::make_unique<States>());
        give(m_EventTblMgr, std::make_unique<typename Tables::EventTable>());
        give(m_TransitionTblMgr, std::make_unique<typename Tables::TransitionTable>());
        give(m_FieldDefinitionsTblMgr, std::make_unique<typename Tables::FieldTable>());
        give(m_CustomFieldItemTblMgr, std::make_unique<typename Tables::ItemTable>());
    }

    // Occupies the first 48 record ids of the field table, so that the first event field gets 49
    // as in the listing. The read-back recognises these rows by their entity id 0 and skips them.
    bool WriteIssueFieldPlaceholders() {
        for (int16_t field = 1; field <= kIssueFieldCount; ++field) {
            CNBFieldDefinition definition;
            definition.Set(kWorkflowRecordTypeDefect, 0, field, "", 0, "x", "x", "", 0, 0, false,
                           false, true, -1, -1, -1, true);
            // Wanted by the call but not used further; the position in the loop is enough for a
            // placeholder.
            int32_t recordId = -1;
            if (!m_FieldDefinitionsTblMgr.WriteRecordToDatabase(&definition, recordId, 3)) {
                return false;
            }
        }
        return true;
    }

    bool m_bOk = true;
};

// The members stand in the order of InsertDefaultWorkflow's parameters, and the case table fills
// them by position. An empty initializer means a new project with every option off.
struct NBWorkflowSettings {
    bool releaseToTesting = false;
    bool releaseToCustomerTesting = false;
    bool customerVerification = false;
    bool versionTwoSource = false;
    bool conversion = false;
};

// Puts a backslash before the column separator and before the backslash itself, so a text cannot
// be taken for two columns: a|b becomes a\|b.
std::string Escaped(const CNBString& text) {
    std::string out;
    for (const char* c = text.GetText(); *c; ++c) {
        if (*c == '|' || *c == '\\') {
            out += '\\';
        }
        out += *c;
    }
    return out;
}

std::string Join(std::initializer_list<std::string> values) {
    std::string line;
    // Empty before the first value and "|" from then on. Empty values keep their column: "1", ""
    // and "2" give 1||2.
    const char* separator = "";
    for (const std::string& value : values) {
        line += separator + value;
        separator = "|";
    }
    return line;
}

// Lists count from 1 here. Ids 4, 5 and 9 give "4 5 9"; an empty list gives an empty text and so
// stays distinct from the stored "no change", which reads "0".
std::string Ids(const CAdvDynamicArray& ids) {
    std::string text;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        int32_t id = 0;
        ids.GetItem(i, &id);
        text += (i > 1 ? " " : "") + std::to_string(id);
    }
    return text;
}

// One parameter type takes the ids, sizes and flags alike; a bool comes out as 1 or 0, as the
// listing has it.
std::string N(int64_t value) {
    return std::to_string(value);
}

// The rows of one table as the listing writes them, read through the
// project database: the workflow tables by record type, the field
// definitions (with their pop-up items) by the field reader.
class NBWorkflowReadBack {
public:
    // Reads the five tables at once and keeps text lines, so a test compares strings without
    // touching the database again. Ok() must be checked first, since a failed read leaves the rows
    // incomplete.
    explicit NBWorkflowReadBack(NBTestNimbraDatabase& db) {
        // Stays in scope for the whole constructor, so the connection is held while the readers
        // run.
        CDBConnectionSmartPtr holder;
        m_bOk = db.GetDBConnection(holder);
        ReadRows<CStateDefinition>(
            db.m_StateTblMgr, m_tables["STATES"], [](const CStateDefinition& s) {
                // The values must follow the column order of the listing file; a column moved in
                // one place alone makes each row differ.
                return Join({N(s.GetRecordID()), N(s.GetRecordType()), Escaped(s.GetName()),
                             Escaped(s.GetDescription()), N(s.IsActive()), N(s.GetOrder()),
                             N(s.GetStateAttribute()), N(s.IsOnlyAssignedUsers()),
                             N(s.GetMultiAssignRule())});
            });
        ReadRows<CEventDefinition>(
            db.m_EventTblMgr, m_tables["EVENTS"], [](const CEventDefinition& e) {
                // The icon is compared by size and name, not by content. The size still proves
                // that the file was found, because an event whose icon did not load would not
                // report the same number of bytes.
                return Join({N(e.GetRecordID()), N(e.GetRecordType()), Escaped(e.GetName()),
                             Escaped(e.GetDescription()), N(e.IsActive()), N(e.GetOrder()),
                             N(e.IsInformational()), N(e.IsAllowAttachments()),
                             N(e.IsTimeTracking()), N(e.GetTimeTrackingOption()),
                             N(e.GetAssignmentEffect()), Ids(e.GetResultingStates()),
                             Escaped(e.GetQuickLinkIconPath()), "bytes:" + N(e.GetIcon().GetSize()),
                             N(e.IsIncludeEventIcon()), Escaped(e.GetIcon().GetName()),
                             N(e.IsIncludeInReleaseNotes())});
            });
        ReadRows<CTransition>(
            db.m_TransitionTblMgr, m_tables["TRANSITION"], [](const CTransition& t) {
                // The last two columns keep the stored order of the events and priorities, so a
                // test also notices a swapped entry.
                return Join({N(t.GetRecordID()), N(t.GetRecordType()), N(t.GetStateId()),
                             N(t.IsDefault()), Ids(t.GetAllowedEvents()), Ids(t.GetPriorities())});
            });
        // Skipped after an earlier failure; the list then stays empty and the loops below do
        // nothing.
        CNBFieldDefinitionList fields;
        m_bOk = m_bOk && db.ReadFieldDefinitionList(&fields, false);
        // The id is kept apart from the text so that sorting is numeric; as plain text, item 10
        // would come before item 2.
        std::vector<std::pair<int32_t, std::string>> items;
        for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
            const CNBFieldDefinition& f = *fields.GetDefinitionAt(i);
            if (f.GetEntityRID() == 0) {
                continue;  // the issue fields written before the workflow
            }
            m_tables["FLDDFNTN"].push_back(
                Join({N(f.GetRecordID()), N(f.GetEntityType()), N(f.GetEntityRID()),
                      N(f.GetFieldID()), N(f.GetPosition()), Escaped(f.GetFieldCode()),
                      N(f.GetFieldType()), N(f.GetFieldOpts()), N(f.GetAttFlag()),
                      Escaped(f.GetShortName()), Escaped(f.GetLongName()), Escaped(f.GetWebCode()),
                      N(f.GetMaxSize()), N(f.IsActive()), N(f.GetEdtReqDflt()),
                      N(f.GetDefaultVal()), N(f.GetAllowDeflt()), N(f.IsRequired())}));
            // Fields without pop-up items may have no list at all, hence the null test in the loop
            // condition.
            const CFieldItemNameList* list = f.GetItemList();
            for (ArrayIndexT k = 1; list && k <= list->GetCount(); ++k) {
                const CFieldItemName* item = list->GetItemNameAt(k);
                // The second column is the record id of the owning field, which ties the item to
                // its row in FLDDFNTN.
                items.emplace_back(item->GetRecordID(),
                                   Join({N(item->GetRecordID()), N(f.GetRecordID()),
                                         N(item->GetOrder()), Escaped(item->GetName())}));
            }
        }
        // The reader may return the fields in an order of its own, while the listing goes by
        // record id.
        SortByRecordId(m_tables["FLDDFNTN"]);
        std::sort(items.begin(), items.end());
        for (const auto& item : items) {
            m_tables["FLDCUSTM"].push_back(item.second);
        }
    }

    bool Ok() const { return m_bOk; }
    // Not const because operator[] adds an empty entry for a name it does not know; a mistyped
    // table name therefore looks like an empty table.
    const Rows& Table(const std::string& name) { return m_tables[name]; }

private:
    // Walks one table through its parent id, which for the three workflow tables is the defect
    // record type. The caller's function turns a record into its line.
    template <class Record>
    void ReadRows(CTblMgr& table, Rows& rows,
                  const std::function<std::string(const Record&)>& line) {
        bool found = false;
        m_bOk = m_bOk && table.SeekByParentID(kWorkflowRecordTypeDefect, found);
        // Ends at the last row or at the first failure; m_bOk tells the two apart.
        while (m_bOk && found) {
            // Created anew for each row, so values of the previous record cannot carry over.
            Record record;
            m_bOk = table.ReadCurrentRecord(&record) &&
                    table.SeekToNextByParentID(kWorkflowRecordTypeDefect, found);
            rows.push_back(line(record));
        }
        SortByRecordId(rows);
    }

    // std::stol reads the digits up to the first separator, which puts 9|... before 10|... where a
    // text comparison would not. It throws on a line that does not begin with a number.
    static void SortByRecordId(Rows& rows) {
        std::sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
            return std::stol(a) < std::stol(b);
        });
    }

    bool m_bOk = true;
    std::map<std::string, Rows> m_tables;
};

// The listing's rows of one of its files, without header and comments.
Rows ListedRows(const std::string& file) {
    // Found relative to this source file as the compiler was given its path, so the source tree
    // must be reachable when the test runs.
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path() / "testdata" / "default_project" / file;
    std::ifstream in(path);
    Rows rows;
    std::string line;
    // The header is the first line that is neither blank nor a comment, so comments may stand
    // above it.
    bool header = true;
    // A file that cannot be opened gives no lines and thus no rows, without an error;
    // NewProjectReadsBackAsListed checks for that.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (!header) {
            rows.push_back(line);
        }
        header = false;
    }
    return rows;
}

// Reads the files each time one is constructed, so a test may alter its own copy without affecting
// the next case.
struct NBListedWorkflow {
    std::map<std::string, Rows> tables{{"STATES", ListedRows("STATES.txt")},
                                       {"EVENTS", ListedRows("EVENTS.txt")},
                                       {"TRANSITION", ListedRows("TRANSITION.txt")},
                                       {"FLDDFNTN", ListedRows("FLDDFNTN.workflow.txt")},
                                       {"FLDCUSTM", ListedRows("FLDCUSTM.txt")}};
};

// The parameter is the back end; the same tests run against the native tables and the relational
// ones.
class DefaultWorkflowTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override { StartProject(); }
    void TearDown() override { StopProject(); }

    // A fresh empty project with its database initialized, tables closed.
    void StartProject() {
        // Allows a test to call StartProject again in a loop. On the first call both pointers are
        // null and nothing happens.
        StopProject();
        m_project = nb_nimbra_test::MakeProject(GetParam());
        ASSERT_TRUE(m_project->Ok());
        m_db = std::make_unique<NBTestNimbraDatabase>();
        int32_t lockStatus = 0;
        ASSERT_TRUE(m_db->Initialize(m_project->ConnectionType(), m_project->ConnectionId(),
                                     m_project->Dir().c_str(), &lockStatus, true,
                                     nb_nimbra_test::kTestProjectUUID, 0));
    }
    // The database is closed and destroyed before the project, because it works on that project's
    // connection and directory.
    void StopProject() {
        if (m_db) {
            NBTestProject::Close(*m_db);
        }
        m_db.reset();
        m_project.reset();
    }

    // Builds the workflow in one transaction, as a build does, then opens
    // the project's tables for the readers.
    uint8_t Build(const NBWorkflowSettings& settings, bool failFifthState = false) {
        // Neither 0 nor the failure status 12, so a status that was not assigned cannot pass for a
        // result.
        uint8_t status = 255;
        {
            // The inner scope ends the builder first and the holder second. Both are gone before
            // the project opens its own tables for reading.
            CDBConnectionSmartPtr holder;
            EXPECT_TRUE(m_db->GetDBConnection(holder) && holder.StartTransaction());
            NBWorkflowBuilder builder(
                m_db->GetConnectionManager(), m_project->IsNative(),
                m_project->IsNative() ? 1 : nb_nimbra_test::NBPgProject::kProjectId,
                failFifthState);
            EXPECT_TRUE(builder.Ok());
            status = builder.InsertDefaultWorkflow(
                settings.releaseToTesting, settings.releaseToCustomerTesting,
                settings.customerVerification, settings.versionTwoSource, settings.conversion);
            // Copied out here because the builder does not outlive the scope.
            m_nEstimateEventId = builder.EstimateEventId();
            m_nFixEventId = builder.FixEventId();
            // Commits after a failed build as well; that is how the failure test can see the four
            // states that were written.
            EXPECT_TRUE(holder.CommitTransaction());
        }
        EXPECT_TRUE(m_db->OpenDatabaseTables());
        return status;
    }

    std::unique_ptr<NBTestProject> m_project;
    std::unique_ptr<NBTestNimbraDatabase> m_db;
    int32_t m_nEstimateEventId = 0;
    int32_t m_nFixEventId = 0;
};

// Runs with each option off, the case the listing files describe without changes.
TEST_P(DefaultWorkflowTest, NewProjectReadsBackAsListed) {
    ASSERT_EQ(Build({}), 0);
    NBWorkflowReadBack stored(*m_db);
    ASSERT_TRUE(stored.Ok());
    NBListedWorkflow listed;
    for (const auto& [table, rows] : listed.tables) {
        // Without this, a missing listing file and an empty table would compare as equal.
        ASSERT_FALSE(rows.empty()) << table;
        EXPECT_EQ(stored.Table(table), rows) << table;
    }
    // Estimate and Fix are the second and third event inserted into an empty table, hence 2 and 3.
    EXPECT_EQ(m_nEstimateEventId, 2);
    EXPECT_EQ(m_nFixEventId, 3);
}

// Each case: the settings and the rows (by table and record id) that differ
// from a new project's.
struct NBSettingsCase {
    const char* name;
    NBWorkflowSettings settings;
    // Table name and complete expected line. The number at the start of the line is the record id,
    // and it selects the listed row to replace.
    std::vector<std::pair<std::string, std::string>> changedRows;
    bool withoutResolutionItems;
};

// The five flags stand in the order of NBWorkflowSettings. Customer testing without customer
// verification expects no difference at all, since the builder drops that flag. With the first
// three on, four states, five events and seven transitions change, while the number of rows stays
// the same.
const NBSettingsCase kSettingsCases[] = {
    {"CustomerTestingNeedsCustomerVerification", {false, true, false, false, false}, {}, false},
    {"ConversionWritesNoResolutionItems", {false, false, false, false, true}, {}, true},
    {"VersionTwoReleasesKeepTheAssignment",
     {false, false, false, true, false},
     {{"EVENTS",
       "4|1684431732|Release to Testing|Move a %DFLS_L% into the Released To Testing "
       "state.|0|4|0|0|"
       "0|2|2|0|btn_ql_releasetotest.gif|bytes:822|1|ReleaseToTestICON.bmp|0"},
      {"EVENTS",
       "6|1684431732|Release to Customer Testing|Move a %DFLS_L% into the Released To Customer "
       "Testing state.|0|6|0|0|0|2|2|0|btn_ql_releasetocusttest.gif|bytes:822|1|"
       "RelToCustTestICON.bmp|0"}},
     false},
    {"EverySettingOn",
     {true, true, true, false, false},
     {{"STATES",
       "5|1684431732|Needs Customer Verification|Represents the open state for a %DFLS_L% that has "
       "been fixed and needs to be verified by a customer.|1|5|1|0|1"},
      {"STATES",
       "6|1684431732|Released to Testing|Represents the open state for a %DFLS_L% that has been "
       "fixed and released to testing for verification.|1|6|1|0|1"},
      {"STATES",
       "7|1684431732|Released to Customer Testing|Represents the open state for a %DFLS_L% that "
       "has been fixed and released to a customer for verification.|1|7|1|0|1"},
      {"STATES",
       "11|1684431732|Closed (Customer Verified)|Represents the closed state for a %DFLS_L% that "
       "has been fixed, verified by a customer, and closed.|1|11|2|0|1"},
      {"EVENTS",
       "3|1684431732|Fix|Move a %DFLS_L% into the Fixed state.|1|3|0|0|1|1|3|4 5 9|"
       "btn_ql_fixdef.gif|bytes:822|1|FixIcon.bmp|0"},
      {"EVENTS",
       "4|1684431732|Release to Testing|Move a %DFLS_L% into the Released To Testing "
       "state.|1|4|0|0|"
       "0|2|3|6|btn_ql_releasetotest.gif|bytes:822|1|ReleaseToTestICON.bmp|0"},
      {"EVENTS",
       "5|1684431732|Verify|Enter the results of a fix verification.|1|5|0|0|0|2|3|2 5 10|"
       "btn_ql_verifydef.gif|bytes:822|1|VerifyICON.bmp|0"},
      {"EVENTS",
       "6|1684431732|Release to Customer Testing|Move a %DFLS_L% into the Released To Customer "
       "Testing state.|1|6|0|0|0|2|3|7|btn_ql_releasetocusttest.gif|bytes:822|1|"
       "RelToCustTestICON.bmp|0"},
      {"EVENTS",
       "7|1684431732|Customer Verify|Enter the results of a fix verification by a customer.|1|7|0|"
       "0|0|2|3|2 11|btn_ql_verifybycust.gif|bytes:822|1|CustVerifyICON.bmp|0"},
      {"TRANSITION", "1|1684431732|1|1|1 2 3 8|4 5 9 8 1"},
      {"TRANSITION", "2|1684431732|2|0|1 2 3 8|4 5 9 8 2"},
      {"TRANSITION", "3|1684431732|3|0|1 2 3 8|4 5 9 8 3"},
      {"TRANSITION", "4|1684431732|4|0|1 4 8|6 8 4"},
      {"TRANSITION", "5|1684431732|5|0|1 6 8|7 8"},
      {"TRANSITION", "6|1684431732|6|0|1 5 8|2 5 10 8"},
      {"TRANSITION", "7|1684431732|7|0|1 7|8 2 10 8"}},
     false},
};

TEST_P(DefaultWorkflowTest, SettingsChangeOnlyTheirRows) {
    for (const NBSettingsCase& c : kSettingsCases) {
        SCOPED_TRACE(c.name);
        // A fresh project per case lets the record ids start from 1 again; a second workflow in
        // the same tables would match no listed row.
        StartProject();
        ASSERT_EQ(Build(c.settings), 0);
        NBListedWorkflow listed;
        for (const auto& [table, line] : c.changedRows) {
            // Takes the id from the line and uses it as a position: "11|..." replaces element 10.
            // This relies on the listed rows of a table being numbered from 1 without gaps.
            listed.tables[table][std::stoi(line) - 1] = line;
        }
        if (c.withoutResolutionItems) {
            // The cleared table is still compared, so the case proves that no items were written.
            // The rows of FLDDFNTN stay as listed, as the pop-up fields themselves are still
            // expected.
            listed.tables["FLDCUSTM"].clear();
        }
        NBWorkflowReadBack stored(*m_db);
        ASSERT_TRUE(stored.Ok());
        for (const auto& [table, rows] : listed.tables) {
            EXPECT_EQ(stored.Table(table), rows) << table;
        }
    }
}

// The fifth state insert fails, so the build must stop there, report the database error and leave
// the first four states as they were written.
TEST_P(DefaultWorkflowTest, FailedStateEndsTheBuildWithFourStates) {
    nb_log_test::LogCapture log;
    ASSERT_EQ(Build({}, true), 12);
    NBWorkflowReadBack stored(*m_db);
    ASSERT_TRUE(stored.Ok());
    const Rows listedStates = ListedRows("STATES.txt");
    // Compares contents and not just the count, which shows that the rows before the failure are
    // complete.
    EXPECT_EQ(stored.Table("STATES"), Rows(listedStates.begin(), listedStates.begin() + 4));
    // Events, transitions and event fields come after the states, so none of them may have been
    // started. The field check ignores the issue placeholders, which the read-back leaves out.
    EXPECT_TRUE(stored.Table("EVENTS").empty());
    EXPECT_TRUE(stored.Table("TRANSITION").empty());
    EXPECT_TRUE(stored.Table("FLDDFNTN").empty());
    const std::vector<std::string> lines = log.Lines();
    // Compares just the beginning of a line, so the table's own error text at the end may differ
    // between the back ends.
    auto logged = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    // The leading number is the log level: 2 for the error from the failed insert and 3 for the
    // warning from InsertDefaultWorkflow. Both lines are expected, one from each level of the
    // call.
    EXPECT_TRUE(logged("2 Unable to create a state record in a new database."));
    EXPECT_TRUE(logged("3 CNBDbBuilder::InsertDefaultWorkflow Error"));
}

NB_BOTH_BACK_ENDS(DefaultWorkflowTest);

}  // namespace nb_default_workflow_test
