#include "serverbase/codebase/cb_filter_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/fields/column_attribute.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/tracked_item.h"
#include "model/users/display_settings.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace cb_filter_tables_test {

using namespace nb_cbtable_test;
using nb_table_test::GetLe;

constexpr int32_t kProject = 7;
constexpr int32_t kIssueList = NBKindCode("dfct");
constexpr int32_t kTaskList = NBKindCode("task");

// FILTER's member list over a filter class that can be made.
struct FilterColumns {
    using Record = CDefectFilter;
    static constexpr CTableDesc kDesc = CCbDbTblFilter::kDesc;
    template <class Ar>
    static void Columns(Ar& ar, CDefectFilter& r) {
        CCbDbTblFilter::Columns(ar, r);
    }
};

TEST(CbFilterTablesLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFilter>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFilterDisplayLine>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblListWinAttribute>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblListWinColAttribute>();
}

TEST(CbFilterTablesLayoutTest, MemberListsMatchTheirDescriptions) {
    nb_cbtable_test::ExpectColumnsMatchDescription<FilterColumns>("FILTER");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblFilterDisplayLine>("FILTDISP");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblListWinAttribute>("WININFO");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblListWinColAttribute>("COLINFO");
}

// A row at the highest id: the next new id wraps to the lowest free one.
template <class Table, class Row>
void PutRowAtTheLastId(Table& table, Row& row, int32_t parentId) {
    table.SetInsertWithGivenID(true);
    row.SetRecordID(2147483647);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&row, id, parentId));
    table.SetInsertWithGivenID(false);
}

CNBString Text(const char* text) {
    CNBString s;
    s.Assign(text);
    return s;
}

std::unique_ptr<CFilterRow> RowOf(std::unique_ptr<CFieldRestriction> restriction, bool notFlag,
                                  int16_t open, int16_t close, int16_t connector) {
    auto row = std::make_unique<CFilterRow>();
    row->m_bNot = notFlag;
    row->m_nOpenParen = open;
    row->m_nCloseParen = close;
    row->m_nConnector = connector;
    row->m_pRestriction = std::move(restriction);
    return row;
}

std::unique_ptr<CFieldRestriction> Contains(int32_t field, const char* text) {
    auto r = NBCreateDefectRestriction(kRestrictionStringContains);
    r->SetFieldKey(field);
    dynamic_cast<CStringContainsRestriction&>(*r).SetSearchText(Text(text));
    return r;
}

std::unique_ptr<CFieldRestriction> IntRange(int32_t field, int32_t from, int32_t to) {
    auto r = NBCreateDefectRestriction(kRestrictionIntRange);
    r->SetFieldKey(field);
    dynamic_cast<CIntRangeRestriction&>(*r).SetRange(from, to);
    return r;
}

std::string StoredText(const CFieldRestriction& r) {
    CNBString text;
    EXPECT_TRUE(FormatRestrictionText(r, text));
    return text.GetText();
}

// FILTER

TEST(CbFilterTableTest, AFilterIsStoredInTheFileFormAndReadThroughItsInterface) {
    NativeDatabase db;
    CCbDbTblFilter table;
    CreateIn(db, table, kProject);
    CDefectFilter filter;
    filter.SetFilterType(kDefectFilterType);
    filter.SetName("Open issues of the current release, newest first");  // 48 characters
    filter.SetDescription("Everything not closed");
    filter.SetOwnerId(12);
    filter.SetAccessStat(kFilterSharedWithUsers);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&filter, id, 0));
    EXPECT_EQ(id, 1);
    table.Flush();

    ASSERT_TRUE(table.Top());
    EXPECT_EQ(table.GetAccessState(), kFilterSharedWithUsers);
    EXPECT_EQ(table.GetOwnerUserID(), 12);
    ASSERT_TRUE(table.SetOwnerUserID(30));
    CDefectFilter back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetRecordID(), 1);
    EXPECT_EQ(back.GetFilterType(), kDefectFilterType);
    EXPECT_STREQ(back.GetName().GetText(), "Open issues of the current relea");
    EXPECT_STREQ(back.GetDescription().GetText(), "Everything not closed");
    EXPECT_EQ(back.GetOwnerId(), 30);
    EXPECT_EQ(back.GetAccessStat(), kFilterSharedWithUsers);
    table.Flush();
    table.CloseTable();

    const std::vector<std::string> rows = StoredRecords(db.Path("FILTER.NBT"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], " " + Right(kProject, 10) + Right(1, 10) + Right(1, 2) +
                           "Open issues of the current relea" + Pad("Everything not closed", 255) +
                           Right(30, 10) + "4");
}

// FILTDISP

class CbFilterDisplayLineTest : public ::testing::Test {
protected:
    void SetUp() override { CreateIn(m_db, m_table, kProject); }

    // A filter with the record id and the rows.
    static std::unique_ptr<CDefectFilter> FilterOf(int32_t id,
                                                   std::vector<std::unique_ptr<CFilterRow>> rows) {
        auto filter = std::make_unique<CDefectFilter>();
        filter->SetRecordID(id);
        for (auto& row : rows) {
            filter->InsertRow(filter->GetRowCount() + 1, std::move(row));
        }
        return filter;
    }
    static std::vector<std::unique_ptr<CFilterRow>> Rows(std::unique_ptr<CFilterRow> a,
                                                         std::unique_ptr<CFilterRow> b = nullptr,
                                                         std::unique_ptr<CFilterRow> c = nullptr) {
        std::vector<std::unique_ptr<CFilterRow>> rows;
        for (auto* row : {&a, &b, &c}) {
            if (*row) {
                rows.push_back(std::move(*row));
            }
        }
        return rows;
    }
    // A row as it could stand in a file, written past the table's operations.
    void PutLine(int32_t filterId, int16_t order, const char* text) {
        CFilterDisplayLineRow line;
        line.m_nOrder = order;
        line.m_nConnector = kFilterConnectorAnd;
        line.m_strRestriction.Assign(text);
        int32_t id = 0;
        ASSERT_TRUE(m_table.WriteRecordToDatabase(&line, id, filterId));
    }
    // The integer-range minimum of each row, in the filter's order.
    static std::vector<int32_t> Minimums(const CFilter& filter) {
        std::vector<int32_t> values;
        for (int32_t i = 1; i <= filter.GetRowCount(); ++i) {
            values.push_back(
                dynamic_cast<const CIntRangeRestriction&>(*filter.GetRow(i)->m_pRestriction)
                    .GetMinimum());
        }
        return values;
    }

    NativeDatabase m_db;
    CCbDbTblFilterDisplayLine m_table;
};

TEST_F(CbFilterDisplayLineTest, RowsAreStoredWithTheirPositionsAndComeBackWhole) {
    auto decimal = NBCreateDefectRestriction(kRestrictionDoubleRange);
    decimal->SetFieldKey(40);
    dynamic_cast<CDoubleRangeRestriction&>(*decimal).SetRange(0.1234567, 2.5);
    auto items = NBCreateDefectRestriction(kRestrictionItems);
    items->SetFieldKey(6);
    auto filter = FilterOf(5, Rows(RowOf(Contains(12, "a,b\\c"), true, 1, 0, kFilterConnectorOr),
                                   RowOf(std::move(decimal), false, 0, 1, kFilterConnectorAnd),
                                   RowOf(std::move(items), false, 0, 0, kFilterConnectorAnd)));
    ASSERT_TRUE(m_table.WriteDisplayLines(filter.get())) << m_table.GetLastErrorText().GetText();
    m_table.Flush();

    const char* texts[] = {"4,0,12,0,a\\,b\\\\c", "8,0,40,0,0.123457,2.5", "9,0,6,0,"};
    ASSERT_TRUE(m_table.Top());
    for (int32_t i = 0; i < 3; ++i) {
        CNBString stored;
        EXPECT_STREQ(m_table.ColumnMemo(CFilterDisplayLineDesc::Restrictn).GetBytes(stored),
                     texts[i]);
        m_table.Skip(1);
    }
    const std::vector<std::string> rows = StoredRecords(m_db.Path("FILTDISP.NBT"));
    ASSERT_EQ(rows.size(), 3u);
    // Up to the memo's block number.
    EXPECT_EQ(rows[0].substr(0, 41), " " + Right(kProject, 10) + Right(1, 10) + Right(5, 10) +
                                         Right(1, 3) + "Y" + Right(1, 2) + Right(0, 2) +
                                         Right(kFilterConnectorOr, 2));
    EXPECT_EQ(rows[1].substr(31, 10),
              Right(2, 3) + "N" + Right(0, 2) + Right(1, 2) + Right(kFilterConnectorAnd, 2));

    CDefectFilter back;
    back.SetRecordID(5);
    ASSERT_TRUE(m_table.ReadDisplayLines(&back));
    ASSERT_EQ(back.GetRowCount(), 3);
    for (int32_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const CFilterRow& written = *filter->GetRow(i);
        const CFilterRow& read = *back.GetRow(i);
        EXPECT_EQ(read.m_bNot, written.m_bNot);
        EXPECT_EQ(read.m_nOpenParen, written.m_nOpenParen);
        EXPECT_EQ(read.m_nCloseParen, written.m_nCloseParen);
        EXPECT_EQ(read.m_nConnector, written.m_nConnector);
        EXPECT_EQ(StoredText(*read.m_pRestriction), texts[i - 1]);
    }
    EXPECT_STREQ(dynamic_cast<CStringContainsRestriction&>(*back.GetRow(1)->m_pRestriction)
                     .GetSearchText()
                     .GetText(),
                 "a,b\\c");
}

TEST_F(CbFilterDisplayLineTest, RowsComeBackByPositionPastDeletedAndOtherFiltersRows) {
    PutLine(5, 3, "7,0,1,0,30,0");
    PutLine(6, 1, "7,0,1,0,60,0");
    PutLine(5, 1, "7,0,1,0,10,0");
    PutLine(5, 9, "7,0,1,0,90,0");
    ASSERT_TRUE(m_table.DeleteRecordFromDatabase(4));
    PutLine(5, 2, "7,0,1,0,20,0");

    CDefectFilter back;
    back.SetRecordID(5);
    ASSERT_TRUE(m_table.ReadDisplayLines(&back));
    EXPECT_EQ(Minimums(back), (std::vector<int32_t>{10, 20, 30}));
    CDefectFilter other;
    other.SetRecordID(6);
    ASSERT_TRUE(m_table.ReadDisplayLines(&other));
    EXPECT_EQ(Minimums(other), (std::vector<int32_t>{60}));
    CDefectFilter none;
    none.SetRecordID(8);
    EXPECT_TRUE(m_table.ReadDisplayLines(&none));
    EXPECT_EQ(none.GetRowCount(), 0);
    EXPECT_FALSE(m_table.ReadDisplayLines(nullptr));
}

TEST_F(CbFilterDisplayLineTest, ADamagedRowLeavesTheFilterWithoutAnyOfItsRows) {
    struct Damaged {
        int16_t order;
        const char* text;
    };
    const Damaged cases[] = {
        {2, "7,0,12,0,"},     // ends after the header
        {2, "8,0,12,0,1.5"},  // ends before the last value
        {2, "2,0,0,0,"},      // a group has no text form
        {2, "11,0,6,0,3 4"},  // beyond the stored kinds
        {2, "4"},             // no header
        {0, "7,0,1,0,1,2"},   // no position
    };
    int32_t filterId = 100;
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.text);
        ++filterId;
        PutLine(filterId, 1, "7,0,1,0,10,0");
        PutLine(filterId, c.order, c.text);
        PutLine(filterId, 3, "7,0,1,0,30,0");
        CDefectFilter back;
        back.SetRecordID(filterId);
        EXPECT_FALSE(m_table.ReadDisplayLines(&back));
        EXPECT_EQ(back.GetRowCount(), 0);
    }
}

TEST_F(CbFilterDisplayLineTest, WritingReplacesOnlyTheFiltersOwnRows) {
    auto first = FilterOf(
        5, Rows(RowOf(IntRange(1, 1, 0), false, 0, 0, 2), RowOf(IntRange(1, 2, 0), false, 0, 0, 2),
                RowOf(IntRange(1, 3, 0), false, 0, 0, 2)));
    auto other = FilterOf(6, Rows(RowOf(IntRange(1, 60, 0), false, 0, 0, 2)));
    ASSERT_TRUE(m_table.WriteDisplayLines(first.get()));
    ASSERT_TRUE(m_table.WriteDisplayLines(other.get()));
    auto second = FilterOf(5, Rows(RowOf(IntRange(1, 4, 0), false, 0, 0, 2),
                                   RowOf(IntRange(1, 5, 0), false, 0, 0, 2)));
    ASSERT_TRUE(m_table.WriteDisplayLines(second.get()));
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 3);

    CDefectFilter back;
    back.SetRecordID(5);
    ASSERT_TRUE(m_table.ReadDisplayLines(&back));
    EXPECT_EQ(Minimums(back), (std::vector<int32_t>{4, 5}));
    CDefectFilter backOther;
    backOther.SetRecordID(6);
    ASSERT_TRUE(m_table.ReadDisplayLines(&backOther));
    EXPECT_EQ(Minimums(backOther), (std::vector<int32_t>{60}));

    EXPECT_TRUE(m_table.DeleteRecordsByParentID(99));
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 3);
}

// A condition the filter grid could hold that has no text form.
class CGroupKindRestriction : public CFieldRestriction {
public:
    int32_t GetItemType() const override { return kItemKindDefect; }
    int16_t GetRestrictionKind() const override { return kRestrictionAnd; }
    bool Evaluate(const CItemToZaziz&, int32_t, CHVLookup*) const override { return true; }
    std::unique_ptr<CFieldRestriction> Clone() const override { return nullptr; }
};

TEST_F(CbFilterDisplayLineTest, ARowWithoutATextFormStopsTheWriteAtThatRow) {
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no restriction" : "a group's kind");
        ASSERT_TRUE(m_table.DeleteAllRecords());
        std::unique_ptr<CFieldRestriction> bad;
        if (!missing) {
            bad = std::make_unique<CGroupKindRestriction>();
        }
        auto filter = FilterOf(
            5, Rows(RowOf(IntRange(1, 1, 0), false, 0, 0, 2), RowOf(std::move(bad), false, 0, 0, 2),
                    RowOf(IntRange(1, 3, 0), false, 0, 0, 2)));
        EXPECT_FALSE(m_table.WriteDisplayLines(filter.get()));
        EXPECT_FALSE(m_table.GetLastErrorText().IsEmpty());
        // The rows before it are the caller's transaction's to keep or drop.
        EXPECT_EQ(m_table.GetUndeletedRecordCount(), 1);
    }
    EXPECT_FALSE(m_table.WriteDisplayLines(nullptr));
}

// Ids that have wrapped: the operations take a deleted row's id by filling
// its recalled record, never by a second row with that id.
TEST_F(CbFilterDisplayLineTest, RewrittenRowsTakeTheRecalledRecordsOfTheirDeletedIds) {
    auto filter = FilterOf(5, Rows(RowOf(IntRange(1, 1, 0), false, 0, 0, 2),
                                   RowOf(IntRange(1, 2, 0), false, 0, 0, 2)));
    ASSERT_TRUE(m_table.WriteDisplayLines(filter.get()));
    CFilterDisplayLineRow last;
    last.m_strRestriction.Assign("7,0,1,0,60,0");
    PutRowAtTheLastId(m_table, last, 6);

    auto again = FilterOf(5, Rows(RowOf(IntRange(1, 3, 0), false, 0, 0, 2),
                                  RowOf(IntRange(1, 4, 0), false, 0, 0, 2)));
    ASSERT_TRUE(m_table.WriteDisplayLines(again.get())) << m_table.GetLastErrorText().GetText();
    EXPECT_EQ(m_table.RecordCount(), 3);
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 3);
    CDefectFilter back;
    back.SetRecordID(5);
    ASSERT_TRUE(m_table.ReadDisplayLines(&back));
    EXPECT_EQ(Minimums(back), (std::vector<int32_t>{3, 4}));
}

// WININFO

class CbListWinAttributeTest : public ::testing::Test {
protected:
    void SetUp() override { CreateIn(m_db, m_table, kProject); }

    static std::unique_ptr<CListWindowAttribute> Window(int32_t filterId, int16_t sortOrder,
                                                        const char* events) {
        auto window = std::make_unique<CListWindowAttribute>();
        window->SetFilterID(filterId);
        window->SetPrimarySortField(3);
        window->SetSecondarySortField(-1);
        window->SetSortOrder(sortOrder);
        window->SetQuickLinks(4);
        window->GetEventList().ParseCommaList(events);
        return window;
    }
    // Every row of the user into the settings.
    void ReadUser(int32_t userId, CUserDisplaySettings& settings) {
        bool found = false;
        ASSERT_TRUE(m_table.SeekByParentID(userId, found));
        while (found) {
            ASSERT_TRUE(m_table.ReadCurrentRecord(&settings));
            ASSERT_TRUE(m_table.SeekToNextByParentID(userId, found));
        }
    }

    NativeDatabase m_db;
    CCbDbTblListWinAttribute m_table;
};

TEST_F(CbListWinAttributeTest, AWindowIsStoredInTheFileFormAndReadIntoTheUsersSettings) {
    nb_log_test::LogCapture capture;
    ASSERT_TRUE(m_table.InsertListWindowRecord(Window(12, 2, "3,12,7").get(), 4, kIssueList));
    ASSERT_TRUE(m_table.InsertListWindowRecord(Window(-1, 1, "").get(), 5, kIssueList));
    // A sort order the column cannot hold: "*" and a warning, the width kept.
    ASSERT_TRUE(m_table.InsertListWindowRecord(Window(8, -1, "9").get(), 4, kTaskList));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("SortOrder"), std::string::npos);
    m_table.Flush();

    ASSERT_TRUE(m_table.Top());
    EXPECT_EQ(m_table.GetListID(), kIssueList);
    CNBString events;
    EXPECT_STREQ(m_table.ColumnMemo(CListWinAttributeDesc::Events).GetBytes(events), "3 12 7");
    const std::vector<std::string> rows = StoredRecords(m_db.Path("WININFO.NBT"));
    ASSERT_EQ(rows.size(), 3u);
    const std::string head = " " + Right(kProject, 10) + Right(1, 10) + Right(4, 10) +
                             Right(kIssueList, 10) + Right(3, 10) + Right(-1, 10) + "2" +
                             Right(12, 10) + Right(4, 10);
    EXPECT_EQ(rows[0].substr(0, head.size()), head);
    EXPECT_EQ(rows[2].substr(61, 1), "*");

    CUserDisplaySettings settings;
    ReadUser(4, settings);
    const CListWindowAttribute& issues = *settings.GetListWindowAttribute(kIssueList);
    EXPECT_EQ(issues.GetFilterID(), 12);
    EXPECT_EQ(issues.GetPrimarySortField(), 3);
    EXPECT_EQ(issues.GetSecondarySortField(), -1);
    EXPECT_EQ(issues.GetSortOrder(), 2);
    EXPECT_EQ(issues.GetQuickLinks(), 4);
    CNBString ids;
    issues.GetEventList().FormatCommaList(ids);
    EXPECT_STREQ(ids.GetText(), "3,12,7");
    const CListWindowAttribute& tasks = *settings.GetListWindowAttribute(kTaskList);
    EXPECT_EQ(tasks.GetFilterID(), 8);
    EXPECT_EQ(tasks.GetSortOrder(), 0);

    CDefectFilter notSettings;
    EXPECT_FALSE(m_table.ReadCurrentRecord(&notSettings));
}

TEST_F(CbListWinAttributeTest, TheCurrentRowIsRewrittenInPlace) {
    ASSERT_TRUE(m_table.InsertListWindowRecord(Window(12, 2, "3").get(), 4, kIssueList));
    ASSERT_TRUE(m_table.Top());
    ASSERT_TRUE(m_table.WriteCurrentListWindowRecord(Window(20, 1, "5,6").get(), 4, kIssueList));
    EXPECT_EQ(m_table.RecordCount(), 1);
    CUserDisplaySettings settings;
    ReadUser(4, settings);
    EXPECT_EQ(settings.GetFilterID(kIssueList), 20);
    CNBString ids;
    settings.GetEventList(kIssueList)->FormatCommaList(ids);
    EXPECT_STREQ(ids.GetText(), "5,6");
    EXPECT_FALSE(m_table.WriteCurrentListWindowRecord(nullptr, 4, kIssueList));
    EXPECT_FALSE(m_table.InsertListWindowRecord(nullptr, 4, kIssueList));
}

TEST_F(CbListWinAttributeTest, ARowOfAnUnknownListChangesNothing) {
    ASSERT_TRUE(m_table.InsertListWindowRecord(Window(12, 2, "3").get(), 4, NBKindCode("wste")));
    CUserDisplaySettings settings;
    ReadUser(4, settings);
    EXPECT_EQ(settings.GetFilterID(kIssueList), -1);
}

TEST_F(CbListWinAttributeTest, DeletingAUsersRowsLeavesTheOtherUsers) {
    for (int32_t user : {4, 5, 4, 5, 4}) {
        ASSERT_TRUE(m_table.InsertListWindowRecord(Window(user, 1, "").get(), user, kIssueList));
    }
    ASSERT_TRUE(m_table.DeleteRecordsByParentID(4));
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 2);
    ASSERT_TRUE(m_table.DeleteRecordsByParentID(4));  // none left: succeeds, changes nothing
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 2);
    CUserDisplaySettings settings;
    ReadUser(5, settings);
    EXPECT_EQ(settings.GetFilterID(kIssueList), 5);
}

TEST_F(CbListWinAttributeTest, ANewWindowTakesTheRecalledRecordOfADeletedId) {
    ASSERT_TRUE(m_table.InsertListWindowRecord(Window(1, 1, "").get(), 4, kIssueList));
    CListWinAttributeRow last;
    PutRowAtTheLastId(m_table, last, 9);
    ASSERT_TRUE(m_table.DeleteRecordsByParentID(4));

    ASSERT_TRUE(m_table.InsertListWindowRecord(Window(33, 2, "7").get(), 5, kTaskList))
        << m_table.GetLastErrorText().GetText();
    EXPECT_EQ(m_table.RecordCount(), 2);
    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(1, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(m_table.GetListID(), kTaskList);
    CUserDisplaySettings settings;
    ReadUser(5, settings);
    EXPECT_EQ(settings.GetFilterID(kTaskList), 33);
}

// COLINFO

class CbListWinColAttributeTest : public ::testing::Test {
protected:
    void SetUp() override { CreateIn(m_db, m_table, kProject); }

    NativeDatabase m_db;
    CCbDbTblListWinColAttribute m_table;
};

TEST_F(CbListWinColAttributeTest, AColumnIsStoredInTheFileFormAndReadBack) {
    const CColumnAttribute first(6, 120);
    const CColumnAttribute second(9, 80);
    ASSERT_TRUE(m_table.InsertListColumnRecord(&first, 4, kIssueList, 1));
    ASSERT_TRUE(m_table.InsertListColumnRecord(&second, 4, kIssueList, 2));
    m_table.Flush();
    const std::vector<std::string> rows = StoredRecords(m_db.Path("COLINFO.NBT"));
    ASSERT_EQ(rows.size(), 2u);
    // Flags is never written: blank in a new row.
    EXPECT_EQ(rows[0], " " + Right(kProject, 10) + Right(1, 10) + Right(4, 10) +
                           Right(kIssueList, 10) + Right(1, 5) + Right(6, 10) + Right(120, 5) +
                           std::string(5, ' '));

    ASSERT_TRUE(m_table.Top());
    EXPECT_EQ(m_table.Column(CListWinColAttributeDesc::Flags).GetLong(), 0);
    EXPECT_EQ(m_table.GetOrder(), 1);
    EXPECT_EQ(m_table.GetListID(), kIssueList);
    CColumnAttribute back;
    int32_t listId = 0;
    ASSERT_TRUE(m_table.ReadCurrentUserSettingRecord(&back, &listId));
    EXPECT_EQ(back.GetColumnId(), 6);
    EXPECT_EQ(back.GetWidth(), 120);
    EXPECT_EQ(listId, kIssueList);
    EXPECT_TRUE(m_table.ReadCurrentUserSettingRecord(&back, nullptr));
    EXPECT_FALSE(m_table.ReadCurrentUserSettingRecord(nullptr, &listId));

    const CColumnAttribute moved(11, 45);
    ASSERT_TRUE(m_table.WriteCurrentUserSettingRecord(&moved, 4, kTaskList, 3));
    EXPECT_EQ(m_table.RecordCount(), 2);
    ASSERT_TRUE(m_table.ReadCurrentUserSettingRecord(&back, &listId));
    EXPECT_EQ(back.GetColumnId(), 11);
    EXPECT_EQ(back.GetWidth(), 45);
    EXPECT_EQ(listId, kTaskList);
    EXPECT_EQ(m_table.GetOrder(), 3);
    EXPECT_FALSE(m_table.InsertListColumnRecord(nullptr, 4, kIssueList, 3));
}

TEST_F(CbListWinColAttributeTest, ColumnsOfAUserAreDeletedAndTheirIdsReused) {
    const CColumnAttribute column(6, 120);
    for (int32_t user : {4, 5, 4}) {
        ASSERT_TRUE(m_table.InsertListColumnRecord(&column, user, kIssueList, 1));
    }
    CListWinColAttributeRow last;
    PutRowAtTheLastId(m_table, last, 9);
    ASSERT_TRUE(m_table.DeleteRecordsByParentID(4));
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 2);

    const CColumnAttribute added(7, 30);
    ASSERT_TRUE(m_table.InsertListColumnRecord(&added, 6, kTaskList, 2))
        << m_table.GetLastErrorText().GetText();
    EXPECT_EQ(m_table.RecordCount(), 4);  // id 1 again, in its own record
    bool found = false;
    ASSERT_TRUE(m_table.SeekByParentID(6, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(m_table.GetRecordID(), 1);
    EXPECT_EQ(m_table.GetOrder(), 2);
    ASSERT_TRUE(m_table.SeekByParentID(5, found));
    EXPECT_TRUE(found);
    ASSERT_TRUE(m_table.SeekByParentID(4, found));
    EXPECT_FALSE(found);
}

// Managers

TEST(CbFilterTableManagersTest, WithoutATableEachOperationAnswersItsFixedValue) {
    CFilterTblMgr filters;
    EXPECT_EQ(filters.GetAccessState(), kFilterPrivate);
    EXPECT_EQ(filters.GetOwnerUserID(), -1);
    EXPECT_FALSE(filters.SetOwnerUserID(3));
    CFilterDisplayLineTblMgr lines;
    CDefectFilter filter;
    EXPECT_FALSE(lines.WriteDisplayLines(&filter));
    EXPECT_FALSE(lines.ReadDisplayLines(&filter));
    CListWinColAttributeTblMgr columns;
    CColumnAttribute column;
    EXPECT_FALSE(columns.ReadCurrentUserSettingRecord(&column, nullptr));
    EXPECT_EQ(columns.GetOrder(), 0);
}

TEST(CbFilterTableManagersTest, AManagerForwardsToItsTable) {
    NativeDatabase db;
    ASSERT_TRUE(db.Ok());
    CFilterDisplayLineTblMgr lines;
    lines.SetTableObject(std::make_unique<CCbDbTblFilterDisplayLine>(), kProject, false);
    ASSERT_TRUE(lines.Initialize(&db.Manager()));
    ASSERT_TRUE(lines.CreateTable());
    CDefectFilter filter;
    filter.SetRecordID(5);
    filter.InsertRow(1, RowOf(IntRange(1, 1, 9), false, 0, 0, 2));
    ASSERT_TRUE(lines.WriteDisplayLines(&filter));
    CDefectFilter back;
    back.SetRecordID(5);
    ASSERT_TRUE(lines.ReadDisplayLines(&back));
    EXPECT_EQ(back.GetRowCount(), 1);
    EXPECT_TRUE(lines.DeleteRecordsByParentID(5));
    EXPECT_EQ(lines.GetUndeletedRecordCount(), 0);
}

}  // namespace cb_filter_tables_test
