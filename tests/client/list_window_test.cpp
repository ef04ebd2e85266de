// The issue list window against both servers as make run starts them, with
// the client's window manager offscreen and a second client in the process:
// the second client's edit, add and delete reach the rows with the
// selection and scroll position kept, one id twice makes one row, F5 after
// a column change saves the settings before it fetches, and list data the
// document replaces behind the window is never painted after it went.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <string>
#include <vector>

#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/shell/record_list_sort.h"
#include "client/windows/lists/record_list_model.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/test_list_windows.h"
#include "messages/lists/record_maintenance_messages.h"
#include "model/fields/column_attribute.h"
#include "model/items/change_notification.h"
#include "model/reports/record_list.h"
#include "model/reports/record_list_test_support.h"
#include "model/users/display_settings.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_list_window_test_servers {

using nb_list_window_test::CTestListWindow;
using nb_record_road_client::CClient;

// Checks what happens to an issue list window's rows, selection and scroll position when records,
// columns or the list data change under it. Client B, m_b, changes issues on the server, and A
// learns of it when TakeChanges polls; two tests also hand a change list straight to
// ApplyChangeList. The tests note the state before a change and compare it after, asking Window()
// again where the handling may have touched the window. Rows and the record list's columns count
// from 1, while the view's GetColumns is indexed from 0.
constexpr int32_t kSummaryField = 2;

class ListWindowTest : public NBTwoClientWindowSuite {
protected:
    ListWindowTest() : NBTwoClientWindowSuite("lists", false) {}
    void RegisterWindows() override { nb_list_window_test::NBRegisterTestListWindows(); }
    CTestListWindow* Window() {
        // Throws if the manager is of another class; the cast of the window below gives null
        // instead, which the tests check.
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        return dynamic_cast<CTestListWindow*>(manager.GetListWindow(kItemKindDefect));
    }
    static CRecordListView& List(CTestListWindow& window) { return window.m_view.m_list; }

    // Tells whether the server answered the delete. A's window keeps showing the row until
    // TakeChanges.
    bool DeleteIssue(int32_t id) {
        CNBRequestDeleteRecords request;
        request.SetKind(kItemKindDefect);
        request.GetIds().AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        std::unique_ptr<CNBRequest> answer;
        return m_b.Ask(request, answer, "delete");
    }
    // The row (from 1) showing the id, 0 when none does.
    static int32_t RowOf(CTestListWindow& window, int32_t id) {
        const CNBRecordList* rows = List(window).GetRecordList();
        // Without a record list the loop does not run and the answer is 0, which is no valid row.
        for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
            int32_t rowId = 0;
            rows->GetRowInfo(row, &rowId, nullptr, nullptr, nullptr, nullptr);
            if (rowId == id) {
                return row;
            }
        }
        return 0;
    }
    // Goes on to the last row where RowOf stops at the first match, so a record shown twice counts
    // as 2.
    static int32_t CountRows(CTestListWindow& window, int32_t id) {
        int32_t count = 0;
        const CNBRecordList* rows = List(window).GetRecordList();
        for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
            int32_t rowId = 0;
            rows->GetRowInfo(row, &rowId, nullptr, nullptr, nullptr, nullptr);
            count += rowId == id ? 1 : 0;
        }
        return count;
    }
    // The index is from 0, with -1 when the column is not shown. GetCellText and SortByColumn take
    // it as it is; ApplyColumnCommand wants one more.
    static int32_t SummaryColumn(CTestListWindow& window) {
        const std::vector<CRecordListColumn>& columns = List(window).GetColumns();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].m_nFieldKey == kSummaryField) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    static std::vector<int32_t> Selected(CTestListWindow& window) {
        CAdvDynamicArray ids(4);
        window.GetSelectedIds(ids);
        std::vector<int32_t> out;
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            out.push_back(static_cast<int32_t>(ids.GetValue(i)));
        }
        // Sorted by id so that a comparison survives rows that move: 9, 7 and 7, 9 count as the
        // same selection.
        std::sort(out.begin(), out.end());
        return out;
    }
    // B adds count issues "prefix i"; their ids.
    std::vector<int32_t> AddIssues(const std::string& prefix, int32_t count) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = AddIssue(prefix + std::to_string(i));
            EXPECT_NE(id, 0) << m_b.Failure();
            // A failed add still puts its 0 in the list, so ids[i] stays the issue named prefix
            // and i, counted from 0.
            ids.push_back(id);
        }
        return ids;
    }
    // The window fetched and sized so that its rows scroll.
    CTestListWindow* ScrollingWindow() {
        CTestListWindow* window = Window();
        if (window != nullptr) {
            window->Refresh();
            window->resize(700, 260);
            // Lets the layout settle after the resize; before that the scroll bar may still have
            // the range of the old size.
            QApplication::processEvents();
        }
        return window;
    }
    // Two rows selected and the list scrolled half-way: the scroll value.
    static int32_t SelectAndScroll(CTestListWindow& window, int32_t first, int32_t second) {
        CRecordListView& list = List(window);
        CAdvDynamicArray chosen(4);
        chosen.AppendItem(static_cast<ListValue>(first));
        chosen.AppendItem(static_cast<ListValue>(second));
        list.SelectRecordIds(&chosen, false);
        // Scrolled after the selection is made, so that a move caused by selecting cannot spoil
        // the position. The value is read back because the bar decides what it accepts; a maximum
        // of 31 gives 15.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        return list.verticalScrollBar()->value();
    }
    // What the server holds for A comes with the change notices.
    void TakeChanges() {
        // The poll fetches the notices, and the event loop then runs whatever handling them has
        // queued, so checks after this call see the finished window.
        Doc().CheckForChanges();
        QApplication::processEvents();
    }
};

TEST_F(ListWindowTest, TheSecondClientsEditAddAndDeleteReachTheRows) {
    const std::vector<int32_t> ids = AddIssues("Listed issue ", 40);
    ASSERT_FALSE(HasFailure());
    // Takes the notices of the forty adds before the window fetches, so the later calls are left
    // with the one change made before each.
    TakeChanges();
    CTestListWindow* window = ScrollingWindow();
    ASSERT_NE(window, nullptr);
    CRecordListView& list = List(*window);
    const int32_t summary = SummaryColumn(*window);
    ASSERT_GE(summary, 0) << "the administrator's issue list shows the summary";
    // Without a range to scroll in, the position would be 0 before and after and the check below
    // would prove nothing.
    ASSERT_GT(list.verticalScrollBar()->maximum(), 0);

    // ids[20] is selected and gets edited; ids[5], deleted later, is not selected. The selection
    // therefore has to come out the same after all three changes.
    const int32_t scroll = SelectAndScroll(*window, ids[3], ids[20]);
    const std::vector<int32_t> selected = Selected(*window);
    ASSERT_EQ(selected.size(), 2u);

    ASSERT_TRUE(m_b.SaveIssueSummary(ids[20], "Changed by the second client")) << m_b.Failure();
    TakeChanges();
    window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(List(*window).GetCellText(RowOf(*window, ids[20]), summary),
              "Changed by the second client");
    EXPECT_EQ(Selected(*window), selected);
    // Checked after the edit alone, since adding or deleting rows changes the range of the bar.
    EXPECT_EQ(List(*window).verticalScrollBar()->value(), scroll);
    // The changed record must replace its row, not come in as a second one.
    EXPECT_EQ(CountRows(*window, ids[20]), 1);

    const int32_t added = AddIssue("Added by the second client");
    ASSERT_NE(added, 0) << m_b.Failure();
    TakeChanges();
    EXPECT_EQ(CountRows(*window, added), 1);
    ASSERT_TRUE(DeleteIssue(ids[5])) << m_b.Failure();
    TakeChanges();
    EXPECT_EQ(CountRows(*window, ids[5]), 0);
    EXPECT_EQ(Selected(*window), selected);
}

TEST_F(ListWindowTest, OneIdTwiceInAChangeListMakesOneRow) {
    const int32_t id = AddIssue("Named twice");
    ASSERT_NE(id, 0) << m_b.Failure();
    CTestListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    window->Refresh();
    ASSERT_EQ(CountRows(*window, id), 1);
    // The total is compared too, since CountRows would miss an extra row that shows another id.
    const int32_t rows = List(*window).GetRowCount();
    CChangeNotificationList changes;
    changes.Append(std::make_unique<CChangeNotification>(id, kItemKindDefect, kChangeChanged));
    changes.Append(std::make_unique<CChangeNotification>(id, kItemKindDefect, kChangeChanged));
    // Goes straight to the window, as the test needs a list that names one record twice.
    window->ApplyChangeList(changes);
    EXPECT_EQ(CountRows(*window, id), 1);
    EXPECT_EQ(List(*window).GetRowCount(), rows);
}

// The second client's changes on a list sorted by the summary, ascending
// and then descending, with equal summaries among the rows: after each
// change list the rows stand as a sort of all of them puts them, the
// selection is on the same records but the deleted one, and the title
// counts them.
TEST_F(ListWindowTest, ChangedAndAddedRowsLandWhereASortOfAllRowsPutsThem) {
    std::vector<int32_t> ids;
    // The equal summaries are there on purpose: "Same" at 0, 4, 7 and 11, "same" at 2, "Beta" at 1
    // and 8. A changed row must also find its right place among its equals.
    for (const char* summary : {"Same", "Beta", "same", "Alpha", "Same", "Gamma", "Delta", "Same",
                                "Beta", "Omega", "Kappa", "Same"}) {
        ids.push_back(AddIssue(summary));
        ASSERT_NE(ids.back(), 0) << m_b.Failure();
    }
    CTestListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    window->Refresh();
    const int32_t summary = SummaryColumn(*window);
    ASSERT_GE(summary, 0);
    struct Case {
        const char* name;
        // Position in ids and the summary that B saves there.
        std::vector<std::pair<size_t, const char*>> edits;
        const char* added;
        size_t deleted;
    };
    // In the first case Beta at 1 becomes Aardvark and goes up, Alpha at 3 becomes Zebra and goes
    // down, Gamma at 5 stays in place as Gamma 2, and Delta at 6 joins the equal ones as "same".
    // The Beta at 8 is deleted while Middle is added.
    const std::vector<Case> cases = {
        {"ascending: up, down, in place, to an equal summary",
         {{1, "Aardvark"}, {3, "Zebra"}, {5, "Gamma 2"}, {6, "same"}},
         "Middle",
         8},
        {"descending: up, down, in place", {{2, "Zulu"}, {9, "Able"}, {10, "Kappa 2"}}, "Same", 0},
    };
    CRecordListView& list = List(*window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A click on the summary's header: ascending first, then turned.
        list.SortByColumn(summary, false);
        // The record to be deleted is among the four chosen, so three must stay selected. In the
        // second case ids[2] is also edited, so a selected row moves.
        const std::vector<int32_t> chosen{ids[2], ids[c.deleted], ids[7], ids[11]};
        CAdvDynamicArray select(4);
        for (const int32_t id : chosen) {
            select.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        list.SelectRecordIds(&select, false);
        for (const auto& [at, text] : c.edits) {
            ASSERT_TRUE(m_b.SaveIssueSummary(ids[at], text)) << m_b.Failure();
        }
        const int32_t added = AddIssue(c.added);
        ASSERT_NE(added, 0) << m_b.Failure();
        ASSERT_TRUE(DeleteIssue(ids[c.deleted])) << m_b.Failure();
        // The edits, the add and the delete are taken in one go, so the window has to work through
        // them as one mixed list.
        TakeChanges();
        window = Window();
        ASSERT_NE(window, nullptr);

        CNBRecordList* rows = List(*window).GetRecordList();
        ASSERT_NE(rows, nullptr);
        // Copied before the sort below, which reorders the window's own record list.
        const std::vector<int32_t> shown = NBRecordListRowIds(*rows);
        // The list would otherwise count as sorted already, and the sort could leave a misplaced
        // row where it is.
        rows->ForgetSortedOrder();
        SortRecordList(rows, Doc().GetLookup());
        EXPECT_EQ(shown, NBRecordListRowIds(*rows));
        EXPECT_EQ(CountRows(*window, added), 1);
        EXPECT_EQ(CountRows(*window, ids[c.deleted]), 0);
        for (const auto& [at, text] : c.edits) {
            EXPECT_EQ(List(*window).GetCellText(RowOf(*window, ids[at]), summary), text);
        }
        std::vector<int32_t> kept;
        for (const int32_t id : chosen) {
            if (id != ids[c.deleted]) {
                kept.push_back(id);
            }
        }
        // Selected gives its ids sorted, so the expected ones must be too.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(Selected(*window), kept);
        // A title update that is still queued gets its turn before the title is read.
        QApplication::processEvents();
        // With just the twelve issues listed, one added and one deleted leaves "Issues - (12
        // items, 3 selected)".
        EXPECT_EQ(window->windowTitle().toStdString(),
                  "Issues - (" + std::to_string(rows->GetRowCount()) + " items, " +
                      std::to_string(kept.size()) + " selected)");
        // The new issue takes the deleted one's place, so ids holds twelve existing records again
        // when the next case picks from it.
        ids[c.deleted] = added;
    }
    // Named twice, and a record the list never had: the one row stays where
    // it was, nothing is added.
    const std::vector<int32_t> before = NBRecordListRowIds(*List(*window).GetRecordList());
    CChangeNotificationList changes;
    changes.Append(std::make_unique<CChangeNotification>(ids[4], kItemKindDefect, kChangeChanged));
    changes.Append(std::make_unique<CChangeNotification>(ids[4], kItemKindDefect, kChangeChanged));
    changes.Append(std::make_unique<CChangeNotification>(999999, kItemKindDefect, kChangeChanged));
    window->ApplyChangeList(changes);
    EXPECT_EQ(NBRecordListRowIds(*List(*window).GetRecordList()), before);
}

// F5 with changed display settings: the new column is in the list the
// server sends, so the settings went first.
TEST_F(ListWindowTest, RefreshAfterAColumnChangeSavesTheSettingsBeforeItFetches) {
    CTestListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    window->Refresh();
    CRecordListView& list = List(*window);
    CListWindowAttribute* settings = list.GetDisplaySettings();
    ASSERT_NE(settings, nullptr);
    constexpr int32_t kDateEntered = 25;
    // Looks at the columns of the data the server sent, not at the settings, so it turns true only
    // after a fetch with the new column. The record list is asked for on each call because a
    // refresh replaces it.
    const auto hasColumn = [&] {
        const CNBRecordList* rows = list.GetRecordList();
        for (int32_t c = 1; rows != nullptr && c <= rows->GetColumnCount(); ++c) {
            if (rows->GetColumnKey(c) == kDateEntered) {
                return true;
            }
        }
        return false;
    };
    // If the column were there from the start, the check after the refresh would pass without any
    // save.
    ASSERT_FALSE(hasColumn());
    settings->GetColumnAttributeList().Append(std::make_unique<CColumnAttribute>(kDateEntered, 80));
    // The column was appended to the settings directly, so the changed flag is set by hand here.
    // The refresh has to clear it once the settings are saved.
    list.SetDisplaySettingsChanged(true);
    ASSERT_TRUE(window->OnCommand(CRecordToZazizBaseWindow::kCmdRefresh));
    EXPECT_FALSE(list.IsDisplaySettingsChanged());
    EXPECT_TRUE(hasColumn());
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
}

// A field chosen for a column: the settings go, the list comes again and
// is filled once, with the rows, the scroll position and the selection kept.
TEST_F(ListWindowTest, AColumnsNewFieldReloadsOnceKeepingScrollAndSelection) {
    const std::vector<int32_t> ids = AddIssues("Reloaded issue ", 30);
    ASSERT_FALSE(HasFailure());
    CTestListWindow* window = ScrollingWindow();
    ASSERT_NE(window, nullptr);
    CRecordListView& list = List(*window);
    const int32_t summary = SummaryColumn(*window);
    ASSERT_GE(summary, 0);
    ASSERT_GT(list.verticalScrollBar()->maximum(), 0);
    const int32_t scroll = SelectAndScroll(*window, ids[4], ids[17]);
    const std::vector<int32_t> selected = Selected(*window);
    ASSERT_EQ(selected.size(), 2u);
    const int32_t rows = list.GetRowCount();
    // Counting starts after the window's first fetch and fill, so the resets seen belong to the
    // reload alone.
    int resets = 0;
    QObject::connect(list.GetModel(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    constexpr int32_t kDateEntered = 25;
    // Columns count from 1 here, so the index 0 from SummaryColumn is passed as 1. The new field
    // takes the summary's place, as the check of GetColumns below shows.
    list.ApplyColumnCommand(summary + 1, kDateEntered);
    QApplication::processEvents();
    window = Window();
    ASSERT_NE(window, nullptr);
    // The replaced list data's reset and one fill.
    EXPECT_EQ(resets, 2);
    EXPECT_FALSE(list.IsDisplaySettingsChanged());
    EXPECT_EQ(list.GetColumns()[static_cast<size_t>(summary)].m_nFieldKey, kDateEntered);
    const CNBRecordList* records = list.GetRecordList();
    ASSERT_NE(records, nullptr);
    // Searches the fetched data: the view's columns alone would show the new field even if the
    // server had not sent it.
    bool fetched = false;
    for (int32_t c = 1; c <= records->GetColumnCount(); ++c) {
        fetched = fetched || records->GetColumnKey(c) == kDateEntered;
    }
    EXPECT_TRUE(fetched) << "the settings went before the list was fetched";
    // The same number of rows is what makes the old scroll value and selection fair to expect
    // after the reload.
    EXPECT_EQ(list.GetRowCount(), rows);
    EXPECT_EQ(list.verticalScrollBar()->value(), scroll);
    EXPECT_EQ(Selected(*window), selected);
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
}

// Replaced through the document, not through the window, then painted.
TEST_F(ListWindowTest, ListDataTheDocumentReplacesIsNotPaintedAfterItWent) {
    ASSERT_NE(AddIssue("Painted after a refresh"), 0) << m_b.Failure();
    CTestListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // Fills the view first, so that it holds list data for the document to replace.
    window->Refresh();
    const CNBRecordListData* old = Doc().GetCache()->GetListData(kItemKindDefect);
    // Asked of the document itself, so the window takes no part in the replacement and has to
    // notice it.
    ASSERT_NE(Doc().RefreshRecordList(kItemKindDefect, nullptr, true, false), nullptr);
    ASSERT_NE(Doc().GetCache()->GetListData(kItemKindDefect), nullptr);
    (void)old;
    // Grabbing paints at once instead of waiting for the event loop, so a view still holding the
    // replaced data would read it here.
    List(*window).viewport()->grab();
    // Compares the pointers: the view must be on the data the cache holds now, and the row count
    // below shows that it did not just let go of the old.
    EXPECT_EQ(List(*window).GetListData(), Doc().GetCache()->GetListData(kItemKindDefect));
    EXPECT_GT(List(*window).GetRowCount(), 0);
}

}  // namespace nb_list_window_test_servers
