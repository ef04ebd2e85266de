// The issue list window against both servers as make run starts them: its
// title, the filter choice saved before the rows are read again with the
// selection kept, a second client's add and save reaching the rows and
// re-reading only the issues named, delete (the broken-link question for a
// link parent, Cancel sends nothing, OK takes the row with the change list),
// a find that matches nothing, and a merge of one issue refused before
// anything goes.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "client/issues/bulk_change_sheet.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/find_defect_dlg.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/lists/record_list_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/server/session_suite.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_issue_list_test {

using nb_record_road_client::CClient;

// Gives the tests below one client under test, A, whose window code runs here, and a second
// client, m_b, that changes issues through the server. A test adds issues with AddIssue, opens the
// list through Window(), then acts on it by commands, selections or signals. Changes made by B
// reach A's rows only when TakeChanges() asks for them, so a check on those rows has to follow
// that call. WatchRequests() records in m_sent the types of A's requests, which lets a test check
// what was sent and in which order. TearDown() puts back the shared state, since the applied
// filter and the dialog entries would otherwise carry over into later tests.
class IssueListTest : public NBTwoClientWindowSuite {
protected:
    IssueListTest() : NBTwoClientWindowSuite("issuelist", false) {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }
    // Creates the issue list, looks it up again through the manager and refreshes it, so issues
    // added before this call are in the rows. The result is null when the manager holds no window
    // of this type, so callers assert on it before use.
    CDefectListWindow* Window() {
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        auto* window = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
        if (window != nullptr) {
            // The list the logon left in the cache predates B's issues.
            window->Refresh();
        }
        QApplication::processEvents();
        return window;
    }
    // Counts the rows carrying this id instead of stopping at the first match, so an expected 1
    // catches a doubled row as well as a lost one. Row numbers start at 1, and a window without a
    // record list gives 0.
    static int32_t CountRows(CDefectListWindow& window, int32_t id) {
        const CNBRecordList* rows = window.m_view.m_list.GetRecordList();
        int32_t count = 0;
        for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
            int32_t rowId = 0;
            rows->GetRowInfo(row, &rowId, nullptr, nullptr, nullptr, nullptr);
            count += rowId == id ? 1 : 0;
        }
        return count;
    }
    static int32_t RowCount(CDefectListWindow& window) {
        const CNBRecordList* rows = window.m_view.m_list.GetRecordList();
        return rows != nullptr ? rows->GetRowCount() : 0;
    }
    // Selects by issue id rather than row number, so a test needs no knowledge of the sort order.
    // Events are processed before returning so that queued selection updates have run when the
    // caller checks the title or sends a command.
    static void Select(CDefectListWindow& window, std::initializer_list<int32_t> ids) {
        CAdvDynamicArray array(4);
        for (const int32_t id : ids) {
            // The step through uint32_t keeps a negative id from being sign-extended should
            // ListValue be the wider type.
            array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window.m_view.m_list.SelectRecordIds(&array, false);
        QApplication::processEvents();
    }
    static std::vector<int32_t> Selected(CDefectListWindow& window) {
        CAdvDynamicArray ids(4);
        window.GetSelectedIds(ids);
        std::vector<int32_t> out;
        // CAdvDynamicArray counts from 1, unlike the vector it is copied into, so the loop runs up
        // to and including GetCount().
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            out.push_back(ids.GetValue(i));
        }
        return out;
    }
    // Makes A ask for changes now instead of waiting for its own schedule, then lets the window
    // handle the events that follow.
    void TakeChanges() {
        Doc().CheckForChanges();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The watcher's lambda holds this and writes to m_sent, so it is removed before the steps
        // below can send requests and before the fixture goes away.
        Doc().SetRequestWatcher({});
        // The administrator's list goes back to every issue for the tests after.
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        // A test that opened no list, or left filter 0 applied, needs no reset and sends nothing
        // extra here.
        if (auto* window = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
            window != nullptr && window->GetAppliedFilter() != 0) {
            window->ShowSearchResult(0);
        }
        // Takes back the entries that the find test registers. The base TearDown comes last
        // because the steps above still use Doc().
        NBGetDialogEntries() = CNBDialogEntries();
        NBTwoClientWindowSuite::TearDown();
    }
    // The requests A sends from now on, by type.
    void WatchRequests() {
        // Clearing first makes each call a fresh start: a test may call this once per case and see
        // only the requests of that case.
        m_sent.clear();
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }
    // The summary cell of the issue's row; "<none>" without one.
    static std::string SummaryCell(CDefectListWindow& window, int32_t id) {
        const CNBRecordList* rows = window.m_view.m_list.GetRecordList();
        for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
            int32_t rowId = 0;
            rows->GetRowInfo(row, &rowId, nullptr, nullptr, nullptr, nullptr);
            for (int32_t column = 1; rowId == id && column <= rows->GetColumnCount(); ++column) {
                const CNBRecordListCell* cell = nullptr;
                if (rows->GetColumnKey(column) == nb_record_road_client::kSummaryField &&
                    rows->GetCell(row, column, &cell, nullptr) && cell != nullptr &&
                    cell->GetObject<CNBString>() != nullptr) {
                    return cell->GetObject<CNBString>()->GetText();
                }
            }
        }
        return "<none>";
    }

    // Request types in the order A sent them since the last WatchRequests(); empty until a test
    // calls it.
    std::vector<int32_t> m_sent;
};

TEST_F(IssueListTest, TitleFilterChoiceAndAnotherClientsChanges) {
    const int32_t first = AddIssue("Listed first");
    const int32_t second = AddIssue("Listed second");
    ASSERT_NE(first, 0) << m_b.Failure();
    ASSERT_NE(second, 0) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const int32_t rows = RowCount(*window);
    // Only a lower bound is certain, since issues from other tests may be listed too. The later
    // checks therefore work from this count rather than a fixed number.
    ASSERT_GE(rows, 2);
    Select(*window, {second});
    EXPECT_EQ(window->windowTitle().toStdString(),
              "Defects - (" + std::to_string(rows) + " items, 1 selected)");

    // The choice goes to the server before the rows are read again.
    window->ApplyFilter(0);
    EXPECT_EQ(window->GetAppliedFilter(), 0);
    EXPECT_EQ(Selected(*window), std::vector<int32_t>{second});
    // Reads the settings back through the document, so the check covers the stored choice and not
    // just the window's own idea of it.
    std::unique_ptr<CUserDisplaySettings> saved =
        Doc().GetDisplaySettings(Doc().GetUserID(), nullptr);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetFilterID(kItemKindDefect), 0);

    // B's add and save arrive with A's next change list, one row each.
    const int32_t added = AddIssue("Added elsewhere");
    ASSERT_NE(added, 0) << m_b.Failure();
    ASSERT_TRUE(m_b.SaveIssueSummary(first, "Saved elsewhere")) << m_b.Failure();
    TakeChanges();
    EXPECT_EQ(CountRows(*window, added), 1);
    EXPECT_EQ(CountRows(*window, first), 1);
    // The add brings one row and the save brings none: starting from 2 rows, the list must now
    // hold 3. A save that appended its row instead of replacing it would give 4.
    EXPECT_EQ(RowCount(*window), rows + 1);
    EXPECT_EQ(Selected(*window), std::vector<int32_t>{second});
}

// Enough issues for numbers of two digits: a header click on Number puts 9
// before 10, one on Summary puts texts in text order.
TEST_F(IssueListTest, AHeaderClickSortsNumbersAsNumbersAndSummariesAsTexts) {
    std::vector<int32_t> ids;
    ASSERT_TRUE(m_b.ListIssues(ids)) << m_b.Failure();
    // Tops up to 12 issues and no further: with 5 present it adds "Sorted 5" to "Sorted 11", and
    // with 12 or more it adds nothing.
    for (size_t added = ids.size(); added < 12; ++added) {
        ASSERT_TRUE(m_b.AddIssue("Sorted " + std::to_string(added))) << m_b.Failure();
    }
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    CRecordListView& list = window->m_view.m_list;
    const std::vector<int32_t> columns = list.GetColumnSet();
    // Gives the zero-based position of a field in the shown columns. A field not shown gives
    // columns.size(), which the assertions below turn into a failure before it is used as an
    // index.
    const auto columnOf = [&](int32_t field) {
        return static_cast<int32_t>(std::find(columns.begin(), columns.end(), field) -
                                    columns.begin());
    };
    const int32_t number = columnOf(1);
    const int32_t summary = columnOf(nb_record_road_client::kSummaryField);
    ASSERT_LT(number, static_cast<int32_t>(columns.size()));
    ASSERT_LT(summary, static_cast<int32_t>(columns.size()));
    const auto cells = [&](int32_t column) {
        std::vector<std::string> texts;
        for (int32_t row = 1; row <= RowCount(*window); ++row) {
            // Rows count from 1 here while the column is the zero-based index from columnOf.
            texts.push_back(list.GetCellText(row, column));
        }
        return texts;
    };
    const auto numbers = [&] {
        std::vector<int> values;
        for (const std::string& text : cells(number)) {
            // std::stoi throws on a cell without a leading number, so an empty or non-numeric cell
            // fails the test rather than being skipped.
            values.push_back(std::stoi(text));
        }
        return values;
    };
    // Ascending or descending, as the click left it.
    const auto ordered = [](auto values) {
        // The reverse iterators cover the descending case. 9, 10, 11 passes forwards and 11, 10, 9
        // backwards, while the text order 1, 10, 11, 2 passes neither way, so numbers sorted as
        // texts are caught. Equal neighbours are accepted.
        return std::is_sorted(values.begin(), values.end()) ||
               std::is_sorted(values.rbegin(), values.rend());
    };
    ASSERT_GE(RowCount(*window), 12);
    // Field and direction are noted before the first click, because the sort is put back from them
    // at the end.
    const int32_t primary = list.GetPrimarySortField();
    const int32_t direction = list.GetSortDirection();
    // The order is checked after each of two clicks on the same column, so a click that changes
    // the direction must leave a numeric order too.
    for (int click = 0; click < 2; ++click) {
        list.SortByColumn(number, false);
        QApplication::processEvents();
        EXPECT_TRUE(ordered(numbers())) << ::testing::PrintToString(numbers());
    }
    list.SortByColumn(summary, false);
    QApplication::processEvents();
    std::vector<std::string> summaries = cells(summary);
    // Lower case on both sides makes the comparison ignore case; a plain byte comparison would put
    // "Zebra" before "apple". The unsigned char parameter matters because std::tolower is
    // undefined for negative values other than EOF.
    for (std::string& text : summaries) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    EXPECT_TRUE(ordered(summaries)) << ::testing::PrintToString(summaries);
    // The administrator's sort goes back as it was for the tests after.
    const int32_t first = columnOf(primary);
    ASSERT_LT(first, static_cast<int32_t>(columns.size()));
    // Clicks the earlier sort column until both field and direction match, since one click may
    // restore the field but leave the wrong direction. The limit of three ends the loop if the
    // state is never reached, and the two expectations after it then report that.
    for (int click = 0; click < 3 && (list.GetPrimarySortField() != primary ||
                                      list.GetSortDirection() != direction);
         ++click) {
        list.SortByColumn(first, false);
    }
    EXPECT_EQ(list.GetPrimarySortField(), primary);
    EXPECT_EQ(list.GetSortDirection(), direction);
}

TEST_F(IssueListTest, DeleteAsksFirstAndTheRowGoesWithTheChangeList) {
    const int32_t id = AddIssue("To be deleted");
    ASSERT_NE(id, 0) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    Select(*window, {id});
    CNBMessageBoxRecorder boxes;
    // The answer is queued before the command, because the question is asked while OnCommand runs.
    boxes.QueueAnswer(kIdCancel);
    window->OnCommand(CRecordToZazizBaseWindow::kCmdDeleteItem);
    // Fetching changes after Cancel gives a wrongly sent delete the chance to show up in A's rows;
    // the check through B looks at the server's side as well.
    TakeChanges();
    std::vector<int32_t> ids;
    ASSERT_TRUE(m_b.ListIssues(ids)) << m_b.Failure();
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end());
    EXPECT_EQ(CountRows(*window, id), 1);

    boxes.QueueAnswer(kIdOk);
    window->OnCommand(CRecordToZazizBaseWindow::kCmdDeleteItem);
    // The selection must be empty as soon as the command returns, before the change list is
    // fetched. The row itself is checked only after TakeChanges().
    EXPECT_EQ(window->GetSelectedCount(), 0);
    TakeChanges();
    EXPECT_EQ(CountRows(*window, id), 0);
    ASSERT_TRUE(m_b.ListIssues(ids)) << m_b.Failure();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end());
    // One question for each of the two commands: neither the cancelled nor the confirmed delete
    // may raise a second box.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(IssueListTest, MergingOneIssueIsRefusedBeforeAnythingGoes) {
    const int32_t id = AddIssue("Alone");
    ASSERT_NE(id, 0) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    Select(*window, {id});
    CNBMessageBoxRecorder boxes;
    window->OnCommand(CDefectListWindow::kCmdMerge);
    // Comparing the whole list of texts also rules out a further box, such as a confirmation after
    // the refusal.
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"You must select two or more defects to merge."});
    TakeChanges();
    EXPECT_EQ(CountRows(*window, id), 1);
}

TEST_F(IssueListTest, AFilterChoiceIsSavedBeforeTheRowsAreReadAndTheSelectionStays) {
    using nb_record_road_client::NBSessionSuite;
    // The unique tag keeps issues of other tests from passing the filter. Both summaries start
    // with "Passes ", so the tag alone separates chosen from left.
    const std::string tag = NBSessionSuite::Unique("chosen ");
    const int32_t chosen = AddIssue("Passes " + tag);
    const int32_t left = AddIssue("Passes nothing");
    ASSERT_NE(chosen, 0) << m_b.Failure();
    ASSERT_NE(left, 0) << m_b.Failure();
    const int32_t filter = NBSessionSuite::AddStoredFilter(
        m_b, NBSessionSuite::ContainsFilter(nb_record_road_client::kSummaryField, tag.c_str()));
    ASSERT_NE(filter, 0) << m_b.Failure();
    // The shared filter reaches A's lookup with the change list.
    TakeChanges();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    Select(*window, {chosen});
    CNBDropdownDataMenu* filters = window->m_view.GetFilterList();
    ASSERT_NE(filters, nullptr);
    // Sets the menu's current entry and fails if the filter has not reached the menu. This happens
    // before the watcher starts, so m_sent holds only what the signal below sets off.
    ASSERT_TRUE(filters->SelectId(filter));

    // The person's choice in the filter list.
    WatchRequests();
    emit filters->activated(filters->currentIndex());
    QApplication::processEvents();
    // The exact list checks order and number at once: a read sent before the save, or a second
    // read, fails here.
    EXPECT_EQ(m_sent, (std::vector<int32_t>{kMsgTypeSaveDisplaySettings, kMsgTypeGetRecordList}));
    EXPECT_EQ(window->GetAppliedFilter(), filter);
    EXPECT_EQ(CountRows(*window, chosen), 1);
    EXPECT_EQ(CountRows(*window, left), 0);
    // The chosen issue passes the filter, so its row is still there after the read and can keep
    // the selection.
    EXPECT_EQ(Selected(*window), std::vector<int32_t>{chosen});
    EXPECT_EQ(filters->GetSelectedId(), filter);
    std::unique_ptr<CUserDisplaySettings> saved =
        Doc().GetDisplaySettings(Doc().GetUserID(), nullptr);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetFilterID(kItemKindDefect), filter);
}

TEST_F(IssueListTest, AnotherClientsSaveReReadsOnlyTheIssuesItNames) {
    const int32_t saved = AddIssue("Saved by B");
    const int32_t kept = AddIssue("Untouched");
    ASSERT_NE(saved, 0) << m_b.Failure();
    ASSERT_NE(kept, 0) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // A mark on the row no notice names: a re-read of every row would
    // take it away.
    CNBRecordList* rows = window->m_view.m_list.GetRecordList();
    ASSERT_NE(rows, nullptr);
    for (int32_t row = 1; row <= rows->GetRowCount(); ++row) {
        int32_t id = 0;
        int32_t flags = 0;
        int32_t value1 = 0;
        int32_t value2 = 0;
        const CNBRecordListCells* cells = nullptr;
        // Flags and both values are fetched along with the cells so that ReplaceRow can hand them
        // back unchanged; only the summary is meant to differ.
        rows->GetRowInfo(row, &id, &flags, &cells, &value1, &value2);
        if (id != kept || cells == nullptr) {
            continue;
        }
        // The row's cells are reachable only through a const pointer, so a full new set is built:
        // clones for the other columns and an own string for the summary. The set is then moved
        // into ReplaceRow.
        auto marked = std::make_unique<CNBRecordListCells>();
        for (int32_t column = 1; column <= static_cast<int32_t>(cells->size()); ++column) {
            marked->push_back(rows->GetColumnKey(column) == nb_record_road_client::kSummaryField
                                  ? CNBRecordListCell::Own(std::make_unique<CNBString>("mark"))
                                  : (*cells)[static_cast<size_t>(column - 1)].Clone());
        }
        ASSERT_TRUE(rows->ReplaceRow(row, id, flags, std::move(marked), true, value1, value2));
    }
    // Confirms that the mark is in place; without this, the check after the change list could fail
    // for a reason unrelated to the re-read.
    ASSERT_EQ(SummaryCell(*window, kept), "mark");

    ASSERT_TRUE(m_b.SaveIssueSummary(saved, "Saved again by B")) << m_b.Failure();
    WatchRequests();
    TakeChanges();
    // A single record list request is expected for one saved issue. The row contents below show
    // its reach: the saved issue has B's new text, while "mark", which exists only in A's memory,
    // is still there.
    EXPECT_EQ(m_sent, std::vector<int32_t>{kMsgTypeGetRecordList});
    EXPECT_EQ(SummaryCell(*window, saved), "Saved again by B");
    EXPECT_EQ(SummaryCell(*window, kept), "mark");
    EXPECT_EQ(CountRows(*window, saved), 1);
}

TEST_F(IssueListTest, DeleteAsksTheBrokenLinkQuestionForALinkParentAndCancelSendsNothing) {
    const int32_t parent = AddIssue("Parent of a link");
    const int32_t child = AddIssue("Child of a link");
    ASSERT_NE(parent, 0) << m_b.Failure();
    ASSERT_NE(child, 0) << m_b.Failure();
    ASSERT_TRUE(m_b.AddLink({parent, child}, "Parent/Child", parent)) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // The question depends on whether the selection contains the link's parent. Parent and child
    // together still get the broken-link text, with the parent listed second so that looking at
    // the first id alone would not do; the child alone gets the ordinary question.
    const struct {
        std::initializer_list<int32_t> selected;
        const char* question;
    } cases[] = {
        {{parent},
         "Deleting the selected item(s) will result in a broken link which has no parent.\n"
         "Do you want to continue with the delete?"},
        {{child, parent},
         "Deleting the selected item(s) will result in a broken link which has no parent.\n"
         "Do you want to continue with the delete?"},
        {{child},
         "Are you sure you want to delete the selected item(s)? There is no undo available."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        Select(*window, c.selected);
        // A new recorder for each case keeps its boxes apart, so exactly one is expected every
        // time.
        CNBMessageBoxRecorder boxes;
        boxes.QueueAnswer(kIdCancel);
        WatchRequests();
        window->OnCommand(CRecordToZazizBaseWindow::kCmdDeleteItem);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.question});
        // This has to be an ASSERT: the next check reads Boxes()[0], which needs an element.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // OK and Cancel, the warning icon, Cancel the default.
        EXPECT_EQ(boxes.Boxes()[0].style,
                  static_cast<uint32_t>(kMbOkCancel | kMbIconExclamation | kMbDefButton2));
        EXPECT_TRUE(m_sent.empty()) << testing::PrintToString(m_sent);
    }
    TakeChanges();
    EXPECT_EQ(CountRows(*window, parent), 1);
    EXPECT_EQ(CountRows(*window, child), 1);
}

TEST_F(IssueListTest, AFindThatMatchesNothingSaysSoUnderFindResults) {
    // Puts at least one issue on the server, so zero rows at the end come from the search and not
    // from an empty project.
    ASSERT_NE(AddIssue("Hay"), 0) << m_b.Failure();
    CDefectListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    NBRegisterBulkDialogEntries();
    const std::string nothing = nb_record_road_client::NBSessionSuite::Unique("no issue says ");
    CNBScriptedModalRunner runner;
    // The script is queued before QuickFind() because it has to act while the modal dialog is
    // open. An ASSERT inside the lambda leaves only the lambda, not the test.
    runner.Queue([&](QDialog& find) {
        auto* text = qobject_cast<CNBEdit*>(NBFindControl(&find, CFindDefectDlg::kIdSearchText));
        ASSERT_NE(text, nullptr);
        text->setFocus();
        nb_widget_input::KeyClicks(text, QString::fromStdString(nothing));
        // Return submits the search from the text field, so the test presses no button of the
        // dialog.
        nb_widget_input::KeyClick(text, Qt::Key_Return);
    });
    CNBMessageBoxRecorder boxes;
    Doc().QuickFind();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Find Defects"});
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No defects pass the current search"});
    // A find is applied as a filter value of its own, even without matches. As it differs from 0,
    // TearDown() brings the full list back.
    EXPECT_EQ(window->GetAppliedFilter(), CDefectListWindow::kFindResults);
    EXPECT_EQ(window->m_view.GetFilterList()->currentText().toStdString(), "Find Results");
    EXPECT_EQ(RowCount(*window), 0);
}

}  // namespace nb_issue_list_test
