// The workbook's list control over a cached list without a server: issue
// rows carry negated ids and every operation by kind turns them back (issue
// 1's row id -1 included), the lookup changes it follows, and the rows it
// greys and the type it reads.

#include "client/views/tasks/task_list_window.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

#include "client/windows/lists/record_list_model.h"
#include "client/windows/lists/record_list_test_fixture.h"
#include "common/adv_dynamic_array.h"
#include "model/items/record_identifier.h"
#include "model/items/tracked_item.h"

namespace nb_task_list_window_test {

using nb_list_window_test::ListProject;
using nb_list_window_test::NBListTestDocument;

// Builds a four-row cached list in a fixture and checks what CTaskListView answers against tables
// of cases. The fixture stores the rows in the test document before it attaches the control;
// Select then sets the selection by row id, and Ids turns the 1-based arrays the control fills
// into vectors gtest can compare. The same array or record list is passed to several calls in a
// row, so the checks also rely on a call replacing what its out-parameter held.
std::vector<int32_t> Ids(const CAdvDynamicArray& array) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= array.GetCount(); ++i) {
        ids.push_back(array.GetValue(i));
    }
    return ids;
}

class TaskListViewTest : public ::testing::Test {
protected:
    // Column 1 is shown although the stored rows have cells for columns 4 and 2 alone: the lookup
    // test needs it on screen for mask 0x1000 to have something to repaint.
    TaskListViewTest()
        : m_doc(ListProject().Columns({{4, 150}, {2, 40}, {1, 60}}).Primary(4), kItemKindTask) {
        // Summary (text) and type (value), in this row order.
        m_doc.PutList(kItemKindTask,
                      {{-1, {"#1 - crash on start", "1"}},
                       {-7, {"#7 - leak", "1"}, CTaskListView::kTaskRowClosed},
                       {5, {"call the printer man", "2"}},
                       {8, {"done already", "2"}, CTaskListView::kTaskRowClosed}},
                      {{4, 2}, {2, 0}});
        m_doc.Attach(m_list, kItemKindTask);
    }
    // Clears first, so one case's selection cannot leak into the next. The ids pass through
    // uint32_t, so row id -1 goes in as 0xFFFFFFFF whatever the width of ListValue.
    void Select(const std::vector<int32_t>& rowIds) {
        CAdvDynamicArray ids(4);
        for (const int32_t id : rowIds) {
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        m_list.ClearSelection(false);
        m_list.SelectRecordIds(&ids, false);
    }

    // Declared before the list so that it is destroyed after it: the control never outlives the
    // document it is attached to.
    NBListTestDocument m_doc;
    CTaskListView m_list;
};

// Results come in row order, not in the order of selection: selecting -7, 5, -1 gives issues 1, 7
// and task 5.
TEST_F(TaskListViewTest, OperationsByKindTurnIssueRowsBack) {
    struct Case {
        std::vector<int32_t> selected;
        std::vector<int32_t> issues;
        std::vector<int32_t> tasks;
    } const cases[] = {
        {{-1}, {1}, {}},
        {{5}, {}, {5}},
        {{-7, 5, -1}, {1, 7}, {5}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size());
        Select(c.selected);
        CAdvDynamicArray ids(4);
        m_list.GetSelectedIdsOfKind(ids, kItemKindDefect);
        EXPECT_EQ(Ids(ids), c.issues);
        m_list.GetSelectedIdsOfKind(ids, kItemKindTask);
        EXPECT_EQ(Ids(ids), c.tasks);
        m_list.GetSelectedIdsOfKind(ids, kItemKindUser);
        EXPECT_EQ(ids.GetCount(), 0u);
        CHalvornRecordIdentifierList records;
        m_list.GetSelectedRecords(records);
        // Asserted rather than expected, because the loop below reads that many entries by index.
        ASSERT_EQ(records.GetCount(), c.issues.size());
        for (size_t i = 0; i < c.issues.size(); ++i) {
            EXPECT_EQ(records.GetAt(static_cast<ArrayIndexT>(i + 1))->GetItemKind(),
                      kItemKindDefect);
            EXPECT_EQ(records.GetAt(static_cast<ArrayIndexT>(i + 1))->GetRecordID(), c.issues[i]);
        }
        // The list still holds the issues from the call above, so a count of 0 shows that tasks
        // give no records and that the old entries are gone.
        m_list.GetSelectedRecordsOfKind(records, kItemKindTask);
        EXPECT_EQ(records.GetCount(), 0u);
    }

    // Every row of a kind, and where a row id is among them.
    struct Position {
        // The row id is matched as the row carries it: -7 is the second issue, while 7 is no row
        // and gives position 0 with the ids still listed. Row -1 is an issue, so among the tasks
        // it gives 0 too.
        int32_t kind;
        int32_t rowId;
        std::vector<int32_t> ids;
        int32_t position;
    } const positions[] = {
        {kItemKindDefect, -1, {1, 7}, 1}, {kItemKindDefect, -7, {1, 7}, 2},
        {kItemKindDefect, 7, {1, 7}, 0},  {kItemKindTask, 8, {5, 8}, 2},
        {kItemKindTask, -1, {5, 8}, 0},
    };
    for (const Position& p : positions) {
        SCOPED_TRACE(p.rowId);
        CAdvDynamicArray ids(4);
        // A start value that is no valid answer, so an expected 0 proves the call wrote it.
        int32_t position = -5;
        m_list.GetAllIdsOfKind(ids, p.kind, p.rowId, &position);
        EXPECT_EQ(Ids(ids), p.ids);
        EXPECT_EQ(position, p.position);
        CHalvornRecordIdentifierList records;
        position = -5;
        m_list.GetNavigationListOfKind(records, p.kind, p.rowId, &position);
        ASSERT_EQ(records.GetCount(), p.ids.size());
        EXPECT_EQ(records.GetAt(1)->GetItemKind(), p.kind);
        EXPECT_EQ(records.GetAt(1)->GetRecordID(), p.ids.front());
        EXPECT_EQ(position, p.position);
    }
}

TEST_F(TaskListViewTest, LookupChangesRefillOrRepaintTheColumnsShown) {
    // Shown: summary (4), type (2), status (1); not priority (3) nor
    // assigned to (8).
    struct Case {
        int32_t mask;
        int resets;
        bool repainted;
    } const cases[] = {
        {0x80000, 1, false}, {0x1000, 0, true}, {0x40, 0, false}, {0x4, 0, false}, {0x10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // New spies for each mask, so the counts start at zero.
        QSignalSpy resets(m_list.GetModel(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(m_list.GetModel(), &QAbstractItemModel::dataChanged);
        m_list.RefreshDisplay(c.mask);
        EXPECT_EQ(resets.count(), c.resets);
        EXPECT_EQ(changes.count() > 0, c.repainted);
    }
}

TEST_F(TaskListViewTest, FlaggedRowsAreGreyUnlessSelectedAndTheTypeIsRead) {
    // Rows in order: issue 1, issue 7 (flagged), task 5, task 8 (flagged).
    auto* settings = const_cast<CUserDisplaySettings*>(m_doc.Doc().GetUserDisplaySettings());
    // The settings are changed in place behind the const pointer, so the control must read them at
    // each call and not keep the value from when it was attached.
    for (const bool grey : {false, true}) {
        settings->SetGreyClosed(grey);
        EXPECT_EQ(m_list.IsRowGreyed(2, false), grey);
        EXPECT_EQ(m_list.IsRowGreyed(4, false), grey);
        EXPECT_FALSE(m_list.IsRowGreyed(2, true));
        EXPECT_FALSE(m_list.IsRowGreyed(1, false));
    }
    EXPECT_EQ(m_list.RowType(1), 1);
    EXPECT_EQ(m_list.RowType(3), 2);
    // Row 9 lies past the four rows and reads as no type.
    EXPECT_EQ(m_list.RowType(9), 0);
}

}  // namespace nb_task_list_window_test
