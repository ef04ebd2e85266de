// The 3.0 table classes on tables written byte by byte from the format, and
// the 3.0 restriction texts of filter rows.
#include "server/legacy/ver30_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/defect_history_event.h"
#include "model/users/display_settings.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_edit.h"
#include "model/workflow/workflow_records.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "tests/fixtures/legacy/test_reader.h"
#include "tests/fixtures/legacy/ver30_project_fixture.h"
#include "tests/support/temp_folder.h"

namespace nb_ver30_tables_test {

using namespace nb_legacy_fixture;

// One old table written from its rows and opened read-only by its class.
template <class Table>
class OneOldTable {
public:
    // Writes the table to disk first, then opens the connection on that folder and gives it to the
    // manager, since the table class reaches its files through the manager. Nothing is asserted
    // here: a step that fails only turns Ok() false, which lets a test expect a refused layout as
    // well as an accepted one.
    explicit OneOldTable(const OldTable& table) {
        m_strDir = m_temp.Root() + "/";
        WriteOldTable(m_strDir, table);
        m_bOk = m_connection.Initialize(m_strDir.c_str(), true);
        m_manager.SetDBConnection(&m_connection, kConnectionTypeNative);
        // The && chain stops at the first failure, so a connection that did not open leaves the
        // table uninitialised, and a layout refused by Initialize is never opened.
        m_bOk = m_bOk && m_table.Initialize(&m_manager) && m_table.OpenTable(false);
    }
    // Goes back in the opposite order to the constructor: table first, connection last. It also
    // runs when Ok() is false, so these calls are made on a table that was never opened.
    ~OneOldTable() {
        m_table.CloseTable();
        m_table.Uninitialize();
        m_connection.Uninitialize();
    }
    bool Ok() const { return m_bOk; }
    Table& Get() { return m_table; }

private:
    // Declared first and therefore destroyed last: the folder outlives the table, manager and
    // connection declared below it, which work on files inside it. Keep this order when adding
    // members.
    NBTempFolder m_temp;
    std::string m_strDir;
    CCbDbConnection m_connection;
    CCurrentDBConnectionMgr m_manager;
    Table m_table;
    bool m_bOk = false;
};

TEST(NBVer30Tables, UserSettingsNeedThe30LayoutAndCopyTheirFlagsAsStored) {
    // A 2.0 USERSET under the 3.0 version text has idNotfFilt, not the three filters.
    OldTable old{"USERSET", Ver20LayoutColumns("USERSET"), {}, {}};
    old.rows.push_back({{"4", "3", "9", "T", "F", "T", "0", "25", "T", "F"}});
    {
        OneOldTable<CCbDb3TblUserSettings> table(old);
        EXPECT_FALSE(table.Ok());
    }
    OldTable current = Ver30OwnTable("USERSET");
    // Values stand in column order, the record id first. 50335745 needs more than 16 bits (the low
    // 16 alone would be 4097), so the check on it shows that the flag word arrives whole. The
    // lower-case "y" has to read as true and the blank as false.
    current.rows.push_back(
        {{"4", "50335745", "11", "12", "13", "F", "y", "N", "1", "40", " ", "T", "2"}});
    OneOldTable<CCbDb3TblUserSettings> table(current);
    ASSERT_TRUE(table.Ok());
    ASSERT_TRUE(table.Get().Top());
    CConversionUserDisplaySettings settings;
    ASSERT_TRUE(table.Get().ReadRecord(settings));
    EXPECT_EQ(settings.GetRecordID(), 4);
    EXPECT_EQ(settings.GetNotificationFlags(), 50335745);
    EXPECT_EQ(settings.GetFilterS(), 11);
    EXPECT_EQ(settings.GetFilterA(), 12);
    EXPECT_EQ(settings.GetFilterC(), 13);
    EXPECT_FALSE(settings.GetPlaySound());
    EXPECT_TRUE(settings.GetShowDialog());
    EXPECT_FALSE(settings.GetDoubleClickEdits());
    EXPECT_EQ(settings.GetNameOrder(), 1);
    EXPECT_EQ(settings.GetRecordsPerPage(), 40);
    EXPECT_FALSE(settings.GetAssignmentInStatus());
    EXPECT_TRUE(settings.GetGreyClosed());
    EXPECT_EQ(settings.GetAfterAdd(), 2);
}

TEST(NBVer30Tables, LogEntriesOfAnIssueAreFoundByItsIdAndKeptWhole) {
    OldTable log = Ver30OwnTable("DEFLOG");
    // 5000 characters lie over the 4000 at which ReadRecord logs its Warning, while the entry
    // still has to receive all of them.
    const std::string longNotes(5000, 'n');
    log.rows.push_back({{"1", "10", "3", "2001020310:11:12", "first"}});
    log.rows.push_back({{"2", "11", "3", "", "other issue"}});
    // This row belongs to issue 10 too, but carries the extra true and must be passed over: only
    // records 1 and 4 are expected from the walk.
    log.rows.push_back({{"3", "10", "4", "", "gone"}, true});
    log.rows.push_back({{"4", "10", "5", "2001020411:00:00", longNotes}});
    OneOldTable<CCbDb3TblDefectLog> table(log);
    ASSERT_TRUE(table.Ok());
    // Starts after the table is open and before the first read, so the line count at the end
    // covers the reads alone.
    nb_log_test::LogCapture capture;
    std::vector<std::unique_ptr<CDefectHistoryEvent>> read;
    bool found = false;
    // The seek selects the tag and lands on the first row of issue 10; SeekToNextRecord then
    // continues from there and needs the same key. Both report through found, so their return
    // value tells only whether the call worked, and the end of the rows is found == false.
    ASSERT_TRUE(table.Get().SeekByKey(table.Get().GetDefRecIdTag(), 10, found));
    while (found) {
        auto entry = std::make_unique<CDefectHistoryEvent>();
        ASSERT_TRUE(table.Get().ReadRecord(entry.get()));
        read.push_back(std::move(entry));
        ASSERT_TRUE(table.Get().SeekToNextRecord(10, found));
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->GetRecordID(), 1);
    EXPECT_EQ(read[0]->GetUserId(), 3);
    EXPECT_EQ(std::string(read[0]->GetText().GetText()), "first");
    EXPECT_EQ(read[0]->GetDate().GetYear(), 2001);
    EXPECT_EQ(read[1]->GetRecordID(), 4);
    EXPECT_EQ(std::string(read[1]->GetText().GetText()), longNotes);
    // The trailing 4 is the record id of the long note, not a count. Together with the check for a
    // single line, this shows that the short note logs nothing.
    const std::string warning =
        "3 Data is being truncated in the output database.  The following record ID in the "
        "Defect Log table had a Notes field with more than 4K of data: 4";
    const std::vector<std::string> lines = capture.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(table.Get().ReadRecord(nullptr));
}

// A driver whose converted workflow has the default states and events at
// their positions, with the ids 101, 102, ... and 201, 202, ... in position
// order.
class NBVer30Driver : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
    // complete workflow.
    void SetUp() override {
        CDefectWorkflowEditObj& workflow = m_driver.GetTargetWorkflow();
        auto* states = dynamic_cast<CStateDefinitionListEditObj*>(workflow.GetStateList());
        auto* events = dynamic_cast<CEventDefinitionListEditObj*>(workflow.GetEventList());
        ASSERT_NE(states, nullptr);
        ASSERT_NE(events, nullptr);
        for (int32_t position = 0; position < kDefStateCount; ++position) {
            const std::string name = "state " + std::to_string(position);
            CStateDefinitionEditObj* state = states->AddStateFromValues(
                name.c_str(), "", true, position, kStateAttributeOpen, false, 0);
            ASSERT_NE(state, nullptr);
            // The id follows from the position, so an expected id can be read back: 104 is the
            // state at position 3. Events work the same way from 201.
            state->SetRecordID(101 + position);
        }
        for (int32_t position = 0; position < kDefEventCount; ++position) {
            const std::string name = "event " + std::to_string(position);
            CEventDefinitionEditObj* event = events->AddEventFromValues(
                name.c_str(), "", true, position, false, true, false, 0, 0, "", false);
            ASSERT_NE(event, nullptr);
            event->SetRecordID(201 + position);
        }
        // Set last, when both lists are filled; an ASSERT that fails above returns before this.
        m_driver.SetWorkflowLoaded(true);
    }

    CTestProDbReader m_driver{3, "3.0e"};
};

class NBVer30RestrictionText : public NBVer30Driver {
protected:
    // Ids in list order; the list counts from 1. A restriction of another kind gives an empty
    // vector, which matches no case below because each expects at least one id.
    static std::vector<int32_t> Items(const CFieldRestriction& restriction) {
        std::vector<int32_t> ids;
        const auto* items = dynamic_cast<const CItemsRestriction*>(&restriction);
        if (items != nullptr) {
            for (ArrayIndexT i = 1; i <= items->GetItemList().GetCount(); ++i) {
                ids.push_back(items->GetItemList().GetValue(i));
            }
        }
        return ids;
    }

    CDefectFilter m_filter;
};

TEST_F(NBVer30RestrictionText, ItemListsTakeTheIdsOfTheirOldFieldCode) {
    struct Case {
        const char* text;
        int32_t fieldId;
        std::vector<int32_t> ids;
    };
    // The same number means different things under different old field codes. Item 1 becomes 101
    // under code 4, 105 under 48, 110 under 52 and 111 under 53; item 0 becomes 104 under 48 but
    // 102 under 52 and 53. Likewise -1 turns into -2 for the user field of code 12 and stays -1
    // for code 3.
    const Case cases[] = {
        {"9,0,4,0,1 2,", 6, {101, 104}},  // status: Open, Fixed
        {"9,0,48,0,0 1 2,", 0, {104, 105, 109}},
        {"9,0,52,0,2 1 0,", 0, {105, 110, 102}},
        {"9,0,53,0,1 0,", 0, {111, 102}},
        {"9,0,12,0,-1 7,", 101, {-2, 7}},  // a user field
        {"9,0,3,0,-1 7,", 3, {-1, 7}},
        // No current value: 0, never another state.
        {"9,0,4,0,91 77,", 6, {0, 0}},
        {"9,0,53,0,2,", 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<CFieldRestriction> restriction =
            ReadVer30RestrictionText(m_filter, c.text, m_driver);
        ASSERT_TRUE(restriction);
        // A fieldId of 0 in the table means that the field key is not checked for that case, not
        // that it should be 0.
        if (c.fieldId != 0) {
            EXPECT_EQ(restriction->GetFieldKey(), c.fieldId);
        }
        EXPECT_EQ(Items(*restriction), c.ids);
    }
}

TEST_F(NBVer30RestrictionText, HeaderValuesAndTheKindsValues) {
    std::unique_ptr<CFieldRestriction> range =
        ReadVer30RestrictionText(m_filter, "7,1,1,1,-5,70000,", m_driver);
    ASSERT_TRUE(range);
    const auto* ints = dynamic_cast<const CIntRangeRestriction*>(range.get());
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(ints->GetMinimum(), -5);
    // 70000 does not fit in 16 bits and wraps: 70000 - 65536 = 4464. The minimum of -5 fits and
    // keeps its sign.
    EXPECT_EQ(ints->GetMaximum(), 4464);  // kept as 16 bits
    EXPECT_TRUE(range->GetNotFlag());
    EXPECT_TRUE(range->GetNegateFlag());
    EXPECT_EQ(range->GetFieldKey(), 1);

    // The text itself holds a\,b: the backslash makes the comma part of the value instead of its
    // end, and is dropped from the result.
    std::unique_ptr<CFieldRestriction> text =
        ReadVer30RestrictionText(m_filter, "4,0,2,0,a\\,b,", m_driver);
    ASSERT_TRUE(text);
    EXPECT_EQ(
        std::string(dynamic_cast<CStringContainsRestriction&>(*text).GetSearchText().GetText()),
        "a,b");

    // After the two dates come four numbers, 0, 3, 2 and 1; the second is the last count and the
    // fourth the mode. Old field code 25 comes out as field 27.
    std::unique_ptr<CFieldRestriction> dates = ReadVer30RestrictionText(
        m_filter, "6,0,25,0,2001010200:00:00,2001123100:00:00,0,3,2,1,", m_driver);
    ASSERT_TRUE(dates);
    const auto& range6 = dynamic_cast<CDateRangeRestriction&>(*dates);
    EXPECT_EQ(range6.GetFromDate().GetDay(), 2);
    EXPECT_EQ(range6.GetThroughDate().GetMonth(), 12);
    EXPECT_EQ(range6.GetLastCount(), 3);
    EXPECT_EQ(range6.GetMode(), 1);
    EXPECT_EQ(dates->GetFieldKey(), 27);

    // An old code outside the map names no field, with one Warning.
    nb_log_test::LogCapture log;
    std::unique_ptr<CFieldRestriction> unknown =
        ReadVer30RestrictionText(m_filter, "10,0,999,0,1,", m_driver);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->GetFieldKey(), 0);
    // The same unmapped code again through the same driver: the log must still hold one line, so
    // the Warning is given once and not per restriction.
    ReadVer30RestrictionText(m_filter, "10,0,999,0,1,", m_driver);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(NBVer30RestrictionText, TextsThatMakeNoRestriction) {
    // Kind 11 is unknown. The range of kind 7 has its minimum, 5, but no maximum. Both kind 10
    // texts stop after the header, with and without the closing comma, and "9,0" stops inside it.
    for (const char* text : {"10,0,16,1", "10,0,16,1,", "11,0,1,0,1,", "7,0,1,0,5,", "", "9,0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadVer30RestrictionText(m_filter, text, m_driver));
    }
}

// The version of a release to testing and of a verification is event field
// 301: without its definition the row fails and adds nothing.
TEST_F(NBVer30Driver, ReleaseAndVerifyRowsNeedTheirVersionField) {
    OldTable releases = Ver30OwnTable("RELTEST");
    releases.rows.push_back({{"1", "10", "5", "2001010600:00:00", "1", "", "1", "3.1"}});
    OldTable verifications = Ver30OwnTable("VERIFY");
    verifications.rows.push_back({{"2", "10", "5", "2001010700:00:00", "2", "", "1", "N", "3.2"}});
    OneOldTable<CCbDb3TblReleaseToTestEvent> release(releases);
    OneOldTable<CCbDb3TblVerifyEvent> verify(verifications);
    ASSERT_TRUE(release.Ok());
    ASSERT_TRUE(verify.Ok());
    ASSERT_TRUE(release.Get().Top());
    ASSERT_TRUE(verify.Get().Top());
    struct Row {
        // A base reference lets one loop drive both tables; the virtual call still reaches the 3.0
        // override of each.
        CCbDb2TblDefectEvent& table;
        int32_t eventId;  // 201 + the default event's position
        int32_t stateId;  // 101 + the default state's position
        const char* version;
    };
    const Row rows[] = {
        {release.Get(), 201 + kDefEventReleaseToTesting, 101 + kDefStateReleasedToTesting, "3.1"},
        {verify.Get(), 201 + kDefEventVerify, 101 + kDefStateOpenVerifyFailed, "3.2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        CDefect issue;
        issue.SetRecordID(10);
        // Definitions stay in the driver between passes. On the second pass the release event
        // already has its field 301, yet the verify row must still fail, so the field is looked up
        // per event and not by 301 alone.
        EXPECT_FALSE(row.table.ReadEventIntoDefect(issue, m_driver));
        EXPECT_EQ(issue.GetEventCount(), 0);

        auto* field = new CNBFieldDefinition();
        // Differs per event, and is the key under which the value is read back below; 301 is only
        // the field id.
        field->SetRecordID(5000 + row.eventId);
        field->SetEntityType(kRecordKindDefect);
        field->SetEntityRID(row.eventId);
        field->SetFieldID(301);
        ASSERT_TRUE(m_driver.GetTargetFieldDefinitions().AddItem(field));
        // Reads the same row again without another Top(), as the failed attempt does not move the
        // table.
        ASSERT_TRUE(row.table.ReadEventIntoDefect(issue, m_driver));
        ASSERT_EQ(issue.GetEventCount(), 1);
        CDefectEvent* event = issue.GetEvent(1);
        EXPECT_EQ(event->GetEventDefinitionID(), row.eventId);
        EXPECT_EQ(event->GetResultingState(), row.stateId);
        EXPECT_STREQ(event->GetCustomValueList().GetValueText(5000 + row.eventId), row.version);
    }
}

}  // namespace nb_ver30_tables_test
