// Select Issues to Add over a document whose search answers are prepared:
// the searches each way of narrowing sends, the sort by heading, the Add
// button's enabling and what Add puts into the link and the index.

#include "client/views/links/select_items_for_link_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/commands/dialog_entries.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/views/links/link_item_list_ctrl.h"
#include "client/views/links/select_items_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/filters/defect_filter.h"
#include "model/links/link.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_select_items_for_link_dlg_test {

using Dlg = CSelectItemsForLinkDlg;
using Search = CSelectItemsAnswerBackend::SSearch;

// The server's order; numbers, texts and statuses chosen for the sort:
// "Beta" < "Zed" < "alpha" < "beta" byte by byte, two equal summaries and
// three equal statuses.
const std::vector<SSelectItemsIssue> kIssues = {
    {10, 5, "beta", "Open"},     {11, 2, "Beta", "Open"}, {12, 9, "alpha", "Closed", true},
    {13, 7, "beta", "Assigned"}, {14, 1, "Zed", "Open"},
};

class SelectItemsForLinkDlgTest : public ::testing::Test {
protected:
    SelectItemsForLinkDlgTest() {
        m_backend.SetAnswer(kIssues);
        m_link.SetRecordID(40);
    }
    ~SelectItemsForLinkDlgTest() override { NBGetDialogEntries() = CNBDialogEntries(); }

    std::unique_ptr<Dlg> Open() {
        auto dialog = std::make_unique<Dlg>();
        dialog->SetData(&m_document, &m_link, &m_index);
        nb_widget_input::ShowNow(dialog.get());
        return dialog;
    }
    static std::vector<int32_t> RowIds(const Dlg& dialog) {
        std::vector<int32_t> ids;
        for (int32_t row = 0; row < dialog.Results().GetItemCount(); ++row) {
            ids.push_back(dialog.Results().GetEntryAt(row)->GetItemID());
        }
        return ids;
    }
    static void SelectIds(Dlg& dialog, const std::vector<int32_t>& ids) {
        dialog.Results().clearSelection();
        for (int32_t row = 0; row < dialog.Results().GetItemCount(); ++row) {
            const int32_t id = dialog.Results().GetEntryAt(row)->GetItemID();
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
                dialog.Results().selectionModel()->select(
                    dialog.Results().Model().index(row, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
    }
    static std::vector<int32_t> ChildIds(const CLink& link) {
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; i <= link.GetChildren().GetCount(); ++i) {
            ids.push_back(link.GetChildren().GetLinkedItemAt(i)->GetItemID());
        }
        return ids;
    }
    static std::vector<int32_t> IndexIds(const CLinkedItemInfoList& index) {
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
            ids.push_back(index.GetEntryAt(i)->GetItemID());
        }
        return ids;
    }
    void AddHeld(int32_t id, bool child) {
        if (child) {
            m_link.AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, id));
        } else {
            m_link.SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, id));
        }
        m_index.Append(std::make_unique<CLinkedItemInfo>(kItemKindDefect, id));
    }

    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBLookup m_lookup;
    CSelectItemsAnswerBackend m_backend;
    CSelectItemsDocument m_document{m_lookup, m_backend};
    CLink m_link;
    CLinkedItemInfoList m_index;
};

TEST_F(SelectItemsForLinkDlgTest, OpensOnTheIssueListsFilterAndSearchesAtOnce) {
    std::unique_ptr<Dlg> dialog = Open();
    EXPECT_EQ(m_backend.Searches(), (std::vector<Search>{{0, 0, 0, 0}}));
    EXPECT_EQ(RowIds(*dialog), (std::vector<int32_t>{10, 11, 12, 13, 14}));
    auto* add = qobject_cast<QPushButton*>(NBFindControl(dialog.get(), Dlg::kIdAdd));
    EXPECT_EQ(add->text().toStdString(), "Add");
    EXPECT_FALSE(add->isEnabled());
    // No filter window registered: its button stays hidden.
    EXPECT_TRUE(NBFindControl(dialog.get(), Dlg::kIdAdvancedFind)->isHidden());
    EXPECT_EQ(dialog->minimumSize(), dialog->GetMinimumSize());

    // Enabled exactly while a row is selected, and a new search takes the rows away.
    SelectIds(*dialog, {12});
    EXPECT_TRUE(add->isEnabled());
    dialog->Results().clearSelection();
    EXPECT_FALSE(add->isEnabled());
    SelectIds(*dialog, {12});
    dialog->RunSearch();
    EXPECT_FALSE(add->isEnabled());
}

// Column, clicks in order, the ids top to bottom, the header's mark.
TEST_F(SelectItemsForLinkDlgTest, HeadingClicksSortStablyByteByByteTheFirstNumberClickDescending) {
    struct Case {
        std::vector<int32_t> clicks;
        std::vector<int32_t> ids;
    } const cases[] = {
        {{0}, {12, 13, 10, 11, 14}},
        {{0, 0}, {14, 11, 10, 13, 12}},
        {{1}, {11, 14, 12, 10, 13}},
        // The equal summaries keep their order both ways.
        {{1, 1}, {10, 13, 12, 14, 11}},
        {{2}, {13, 12, 10, 11, 14}},
        // Another heading sorts ascending, equal statuses in the order shown.
        {{0, 0, 2}, {13, 12, 14, 11, 10}},
        {{1, 0}, {14, 11, 10, 13, 12}},
        {{1, 0, 0}, {12, 13, 10, 11, 14}},
        // A column without a rule keeps the order.
        {{3}, {10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Dlg> dialog = Open();
        SelectIds(*dialog, {12});
        for (const int32_t column : c.clicks) {
            dialog->OnColumnClick(column);
        }
        EXPECT_EQ(RowIds(*dialog), c.ids) << ::testing::PrintToString(c.clicks);
        EXPECT_EQ(dialog->Results().Header().m_nSortColumn, c.clicks.back());
        // The selection follows its row.
        ASSERT_EQ(dialog->Results().GetSelectedIndex(),
                  static_cast<int32_t>(std::find(c.ids.begin(), c.ids.end(), 12) - c.ids.begin()));
    }

    // A new search shows the server's order without a mark; the stored
    // direction still decides the next click on the same heading.
    {
        std::unique_ptr<Dlg> dialog = Open();
        dialog->OnColumnClick(2);
        dialog->RunSearch();
        EXPECT_EQ(RowIds(*dialog), (std::vector<int32_t>{10, 11, 12, 13, 14}));
        EXPECT_EQ(dialog->Results().Header().m_nSortColumn, -1);
        dialog->OnColumnClick(2);
        EXPECT_EQ(RowIds(*dialog), (std::vector<int32_t>{10, 11, 14, 12, 13}));
        EXPECT_EQ(dialog->Results().Header().m_nSortColumn, 2);
    }

    // Numbers compare as numbers, not as their text: 100 > 10 > 9 > -1, and
    // the two 10s keep their order both ways.
    m_backend.SetAnswer({{20, 9, "a", "Open"},
                         {21, 100, "b", "Open"},
                         {22, -1, "c", "Open"},
                         {23, 10, "d", "Open"},
                         {24, 10, "e", "Open"}});
    const Case numbers[] = {
        {{0}, {21, 23, 24, 20, 22}},
        {{0, 0}, {22, 20, 23, 24, 21}},
        // Number after another heading: ascending, the 10s as shown.
        {{1, 1, 0}, {22, 20, 24, 23, 21}},
    };
    for (const Case& c : numbers) {
        std::unique_ptr<Dlg> dialog = Open();
        for (const int32_t column : c.clicks) {
            dialog->OnColumnClick(column);
        }
        EXPECT_EQ(RowIds(*dialog), c.ids) << ::testing::PrintToString(c.clicks);
    }
}

TEST_F(SelectItemsForLinkDlgTest, AddAppendsTheMissingItemsInTheListsOrder) {
    AddHeld(1, false);
    AddHeld(11, true);
    // An entry without its child: the child joins, the entry is not doubled.
    m_index.Append(std::make_unique<CLinkedItemInfo>(kItemKindDefect, 13));
    std::unique_ptr<Dlg> dialog = Open();
    dialog->OnColumnClick(0);
    SelectIds(*dialog, {10, 11, 13});
    dialog->OnAdd();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(ChildIds(m_link), (std::vector<int32_t>{11, 13, 10}));
    EXPECT_EQ(IndexIds(m_index), (std::vector<int32_t>{1, 11, 13, 10}));
    for (ArrayIndexT i = 1; i <= m_link.GetChildren().GetCount(); ++i) {
        EXPECT_EQ(m_link.GetChildren().GetLinkedItemAt(i)->GetLinkId(), 40);
        EXPECT_EQ(m_link.GetChildren().GetLinkedItemAt(i)->GetOrder(), static_cast<int32_t>(i));
    }
    // The index's new entry is the row's: number, summary and status.
    const CLinkedItemInfo* added = m_index.FindItem(kItemKindDefect, 10);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetNumber(), 5);
    EXPECT_STREQ(added->GetTitle().GetText(), "beta");
}

TEST_F(SelectItemsForLinkDlgTest, OnlyHeldItemsSelectedClosesWithoutChanges) {
    AddHeld(12, false);
    AddHeld(11, true);
    std::unique_ptr<Dlg> dialog = Open();
    SelectIds(*dialog, {11, 12});
    dialog->OnAdd();
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(ChildIds(m_link), std::vector<int32_t>{11});
    EXPECT_EQ(m_link.GetParent()->GetItemID(), 12);
    EXPECT_EQ(IndexIds(m_index), (std::vector<int32_t>{12, 11}));
}

TEST_F(SelectItemsForLinkDlgTest, GoToSearchesTheNumberAndZeroChangesNothing) {
    int32_t preset = -1;
    int32_t answer = 0;
    NBGetDialogEntries().m_gotoDefectNumberDlg = [&](CDBDoc&, int32_t& number) {
        preset = number;
        number = answer;
        return true;
    };
    std::unique_ptr<Dlg> dialog = Open();
    m_backend.ClearSearches();
    dialog->OnGoTo();
    EXPECT_EQ(preset, 1);
    EXPECT_TRUE(m_backend.Searches().empty());
    EXPECT_EQ(dialog->GetFilterId(), 0);
    EXPECT_EQ(dialog->GetCustomFilter(), nullptr);
    EXPECT_EQ(dialog->Results().GetItemCount(), 5);

    answer = 42;
    dialog->OnGoTo();
    ASSERT_EQ(m_backend.Searches(), (std::vector<Search>{{-1, 1, 1, kRestrictionIntRange}}));
    const auto* number = dynamic_cast<const CIntRangeRestriction*>(
        dialog->GetCustomFilter()->GetRow(1)->m_pRestriction.get());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetMinimum(), 42);
    EXPECT_EQ(number->GetMaximum(), 42);
}

// Find's field choices, "Based on Current Filter" offered only over a custom
// filter, and a saved filter chosen afterwards dropping the custom one.
TEST_F(SelectItemsForLinkDlgTest, FindBuildsOnTheCustomFilterUntilASavedFilterIsChosen) {
    struct Answer {
        int32_t choice;
        bool based;
    };
    std::vector<Answer> answers = {{1, false}, {5, true}, {0, false}};
    std::vector<bool> offered;
    NBGetDialogEntries().m_findDefectDlg = [&](CDBDoc&, NBFindDefectQuery& query) {
        offered.push_back(query.bCanBaseOnFilter);
        const Answer next = answers.front();
        answers.erase(answers.begin());
        query.strText.Assign("crash");
        query.nFieldChoice = next.choice;
        query.bBaseOnFilter = next.based;
        return true;
    };
    std::unique_ptr<Dlg> dialog = Open();
    m_backend.ClearSearches();
    dialog->OnFind();
    dialog->OnFind();
    dialog->OnFind();
    EXPECT_EQ(offered, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(m_backend.Searches(), (std::vector<Search>{{-1, 1, 54, kRestrictionStringContains},
                                                         {-1, 2, 87, kRestrictionStringContains},
                                                         {-1, 1, 2, kRestrictionStringContains}}));

    auto* filters = qobject_cast<QComboBox*>(NBFindControl(dialog.get(), Dlg::kIdFilter));
    ASSERT_GT(filters->count(), 0);
    filters->setCurrentIndex(0);
    emit filters->activated(0);
    EXPECT_EQ(dialog->GetCustomFilter(), nullptr);
    EXPECT_EQ(m_backend.Searches().back(), (Search{0, 0, 0, 0}));
    EXPECT_EQ(dialog->Results().GetItemCount(), 5);
}

// With the filter window registered its button shows; its OK replaces the
// custom filter, its Cancel sends nothing.
TEST_F(SelectItemsForLinkDlgTest, AdvancedFindRunsTheWindowsCriteria) {
    bool ok = false;
    int32_t rowsIn = -1;
    NBGetDialogEntries().m_filterViewDialog = [&](CDBDoc&, std::unique_ptr<CDefectFilter>& f) {
        rowsIn = f != nullptr ? f->GetRowCount() : -1;
        if (ok) {
            auto restriction = std::make_unique<CDefectStringContainsRestriction>();
            restriction->SetFieldKey(6);
            f = std::make_unique<CDefectFilter>();
            f->PrependRestriction(std::move(restriction), false);
        }
        return ok;
    };
    std::unique_ptr<Dlg> dialog = Open();
    EXPECT_FALSE(NBFindControl(dialog.get(), Dlg::kIdAdvancedFind)->isHidden());
    m_backend.ClearSearches();
    dialog->OnAdvancedFind();
    EXPECT_EQ(rowsIn, 0);
    EXPECT_TRUE(m_backend.Searches().empty());
    ok = true;
    dialog->OnAdvancedFind();
    EXPECT_EQ(m_backend.Searches(), (std::vector<Search>{{-1, 1, 6, kRestrictionStringContains}}));
    EXPECT_EQ(dialog->GetFilterId(), kLinkFilterAdHoc);
}

// Run as its callers run it: Tab walks the reading order past the hidden
// and the disabled buttons; Enter adds only with a row selected, Escape
// cancels.
TEST_F(SelectItemsForLinkDlgTest, Keyboard) {
    {
        std::unique_ptr<Dlg> dialog = Open();
        QApplication::setActiveWindow(dialog.get());
        NBFindControl(dialog.get(), Dlg::kIdFind)->setFocus();
        EXPECT_EQ(nb_focus_walk::TabWalk(6),
                  (std::vector<int32_t>{Dlg::kIdFind, Dlg::kIdGoTo, Dlg::kIdFilter, Dlg::kIdResults,
                                        Dlg::kIdCancel, Dlg::kIdFind}));
    }
    struct Case {
        const char* what;
        bool selected;
        int key;
        int32_t result;
        std::vector<int32_t> children;
    } const cases[] = {
        {"Enter adds the selected row", true, Qt::Key_Return, 1, {13}},
        {"Enter without a selection does nothing", false, Qt::Key_Return, 0, {}},
        {"Escape cancels", true, Qt::Key_Escape, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLink link;
        CLinkedItemInfoList index;
        Dlg dialog;
        dialog.SetData(&m_document, &link, &index);
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog&) {
            if (c.selected) {
                SelectIds(dialog, {13});
            }
            dialog.Results().setFocus();
            nb_widget_input::KeyClick(&dialog.Results(), c.key);
            if (c.result == 0) {
                EXPECT_TRUE(dialog.isVisible());
            }
        });
        EXPECT_EQ(NBRunModal(dialog), c.result == 0 ? 2 : c.result);
        EXPECT_EQ(ChildIds(link), c.children);
    }
}

}  // namespace nb_select_items_for_link_dlg_test
