// The issue window where field security takes Detail sub-pages away, the
// version button without its right, and the sorted notify list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QString>
#include <QTableView>

#include "client/issues/defect_detail_wnd.h"
#include "client/issues/defect_fields_test_fixture.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_view.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "common/adv_dynamic_array.h"
#include "common/compare.h"
#include "model/defects/defect_test_support.h"
#include "model/items/scc_file_record.h"

namespace nb_defect_view_mend_test {

using nb_defect_fields_test::NBDefectFieldsDocument;
using nb_defect_fields_test::NBDefectFieldsProject;
using nb_defect_fields_test::NBDefectFieldsTest;

// The result is null both without a Detail page and when the control under that id is not a tab
// control, so callers must assert on it before use.
CFTTabCtrl* InnerTabs(const CDefectView& view) {
    return view.GetDetailPage() != nullptr
               ? qobject_cast<CFTTabCtrl*>(NBFindControl(view.GetDetailPage(), kIdDefectDetailTabs))
               : nullptr;
}

// Each of the four cases is opened in all four modes, 16 windows in total, and every window goes
// through display, collect, compare, page turning and clearing; only view mode skips the save.
TEST_F(NBDefectFieldsTest, RemovedDetailSubPagesLeaveNoControlBehindInAnyMode) {
    const struct Case {
        const char* name;
        // Field keys hidden together. Each of the first three rows costs one of the four sub-pages
        // (4 - 1 = 3); the last row is the union of those three, which leaves 4 - 3 = 1.
        std::vector<int32_t> hidden;
        int32_t pagesLeft;
        bool foundBy, steps, config;
    } cases[] = {
        {"test configuration", {13, 64}, 3, true, true, false},
        {"reproduced", {11, 58}, 3, true, false, true},
        {"found by", {9, 8, 12, 54}, 3, false, true, true},
        {"all three", {13, 64, 11, 58, 9, 8, 12, 54}, 1, false, false, false},
    };
    for (const Case& c : cases) {
        for (const int16_t mode : {kItemModeAdd, kItemModeEdit, kItemModeView, kItemModeAddOnce}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            // Field security is given per kind, so the hidden rule has to match the mode: both add
            // modes use the add kind, while edit and view use the edit kind.
            const int16_t kind = mode == kItemModeAdd || mode == kItemModeAddOnce
                                     ? kFieldSecurityAdd
                                     : kFieldSecurityEdit;
            NBDefectFieldsProject project;
            for (const int32_t field : c.hidden) {
                project.security.emplace_back(field, kind, kFieldAccessHidden);
            }
            NBDefectFieldsDocument doc(project);
            std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
            // The add modes start without a record and get null. The test keeps ownership of the
            // issue it passes in the other two.
            CDefect* given = mode == kItemModeEdit || mode == kItemModeView ? issue.get() : nullptr;
            CDefectViewWindow& window = doc.Open(mode, given);
            CDefectView& view = window.View();
            CFTTabCtrl* tabs = InnerTabs(view);
            // A failed assertion leaves the whole test, so the remaining cases and modes are not
            // run either; the lines below dereference tabs.
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->GetPageCount(), c.pagesLeft);
            // A negative index stands for a sub-page that is not there, so comparing the sign with
            // the flag tests both presence and absence.
            EXPECT_EQ(view.GetInnerFoundByIndex() >= 0, c.foundBy);
            EXPECT_EQ(view.GetInnerStepsIndex() >= 0, c.steps);
            EXPECT_EQ(view.GetInnerConfigIndex() >= 0, c.config);
            // The removed controls are gone from the Detail page (the
            // workflow page has its own 1085).
            const struct {
                int32_t id;
                bool kept;
            } controls[] = {
                {kIdDefectFoundBy, c.foundBy},          {kIdDefectDescription, c.foundBy},
                {kIdDefectConfigureVersion, c.foundBy}, {kIdDefectSteps, c.steps},
                {kIdDefectReproduced, c.steps},         {kIdDefectTestConfig, c.config},
                {kIdDefectHardware, c.config}};
            for (const auto& control : controls) {
                // Comparing presence with the flag works both ways: it also catches a control lost
                // from a sub-page that should have stayed.
                EXPECT_EQ(NBFindControl(view.GetDetailPage(), control.id) != nullptr, control.kept)
                    << control.id;
            }
            // Show, collect, compare, every remaining sub-page turned to, and
            // the save's own path: sanitizers stop a touch of a freed control.
            view.DisplayRecord();
            view.CollectRecord(nullptr);
            // Nothing was entered between display and collect, so a reported change would mean
            // that collecting altered a value by itself, for instance one whose control was
            // removed.
            EXPECT_FALSE(view.IsRecordChanged());
            for (int32_t page = 0; page < tabs->GetPageCount(); ++page) {
                tabs->SetCurrentPage(page);
            }
            view.UpdateControlStates();
            // The result of the save is not tested; what counts is that its path runs with the
            // controls gone.
            if (mode != kItemModeView) {
                view.SaveRecord();
            }
            view.ClearControls();
        }
    }
}

// The window opens once with right 93 denied and once with it granted, so the second round proves
// that the button is hidden by the right and not by the page turning.
TEST_F(NBDefectFieldsTest, ConfigureVersionStaysHiddenWithoutItsRightAsTheSubPagesTurn) {
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        NBDefectFieldsProject project;
        if (!right) {
            project.denied = {93};
        }
        NBDefectFieldsDocument doc(project);
        std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        CFTTabCtrl* tabs = InnerTabs(view);
        ASSERT_NE(tabs, nullptr);
        QWidget* button = NBFindControl(&view, kIdDefectConfigureVersion);
        ASSERT_NE(button, nullptr);
        // Turning away and back makes the tab control show its first sub-page again, the moment at
        // which a hidden button could reappear.
        tabs->SetCurrentPage(1);
        tabs->SetCurrentPage(0);
        // isHidden() reports the button's own hidden state. isVisible() would also be false
        // whenever a parent is not on screen, and so could not tell the two rounds apart.
        EXPECT_EQ(!button->isHidden(), right);
    }
}

TEST_F(NBDefectFieldsTest, NotifyListIsSortedByNameAfterFillingAndRemoveStillTakesTheRowsId) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    // Every person the lookup knows, in reverse id order.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    // The id array is moved into the issue below, so this copy supplies the expected row count
    // afterwards.
    std::vector<int32_t> known;
    for (int32_t id = 40; id >= 1; --id) {
        CNBString name;
        if (doc.Lookup().GetUserName(name, id) && !name.IsEmpty()) {
            ids->AppendItem(static_cast<ListValue>(id));
            known.push_back(id);
        }
    }
    // With three names, two rows remain after the removal, which still gives the last order check
    // one pair to compare.
    ASSERT_GE(known.size(), 3U);
    issue->SetNotifyList(std::move(ids));
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* list = qobject_cast<CNBDropdownDataListBox*>(
        NBFindControl(view.GetNotifyPage(), kIdDefectNotifyList));
    ASSERT_NE(list, nullptr);
    // The first loop compares neighbours without regard to case and accepts equal names. The
    // second looks up each row's id and expects the name shown there, which catches a sort that
    // moves the texts but not their ids.
    const auto expectSorted = [&]() {
        for (int32_t row = 1; row < list->GetCount(); ++row) {
            EXPECT_LE(CompareTextsNoCase(list->GetItemText(row - 1).GetText(),
                                         list->GetItemText(row).GetText()),
                      0)
                << row;
        }
        for (int32_t row = 0; row < list->GetCount(); ++row) {
            CNBString name;
            doc.Lookup().GetUserName(name, list->GetItemId(row));
            EXPECT_STREQ(list->GetItemText(row).GetText(), name.GetText()) << row;
        }
    };
    ASSERT_EQ(list->GetCount(), static_cast<int32_t>(known.size()));
    expectSorted();
    // Filling the list a second time must sort it again, not just the fill done on opening.
    view.ShowNotifyList();
    expectSorted();

    // The first row goes by its own id; the rest stay sorted.
    const int32_t first = list->GetItemId(0);
    // The removal works on the selection, so row 0 is selected through the model. Taking position
    // 0 of the issue's own array instead would remove known[0], the highest id, who need not be
    // the person shown first.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    view.OnPageNotify(kDefectNotifyRemoveRecipients, nullptr);
    ASSERT_EQ(list->GetCount(), static_cast<int32_t>(known.size()) - 1);
    const int32_t key = first;
    // An index of 0 means that the id is no longer in the array.
    EXPECT_EQ(view.GetDefect()->GetNotifyList()->IndexOf(&key, sizeof(key)), 0U);
    expectSorted();
}

// Reads every cell, as a repaint would.
void ReadEveryCell(QWidget* parent, int32_t id) {
    // An assertion in a helper returns only from the helper, so the calling test goes on to its
    // next table.
    auto* table = qobject_cast<QTableView*>(NBFindControl(parent, id));
    ASSERT_NE(table, nullptr) << id;
    const QAbstractItemModel* model = table->model();
    ASSERT_NE(model, nullptr);
    // The values are dropped because only the access matters: a model still pointing at replaced
    // records would be caught reading them.
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            (void)model->data(model->index(row, column));
        }
    }
}

// Cancelling an edit after a source file was attached keeps the file
// states through a save; here the save fails (no server), so the lock is
// given back plainly, and the tables never show the records the save
// replaced.
TEST_F(NBDefectFieldsTest, AbandonedEditWithNewSourceFilesRefillsTablesAndUnlocksWhenTheSaveFails) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    ASSERT_NE(issue->GetRecordID(), -1);
    // An issue without events would give the event table nothing to read, and the check at the end
    // would prove little.
    ASSERT_GT(issue->GetEventCount(), 0);
    // The clone is taken before the file is attached, so the cache holds the file list as it was
    // before the edit.
    std::unique_ptr<CItemToZaziz> cached = issue->Clone();
    doc.Doc().StoreCachedItem(kItemKindDefect, std::move(cached));
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    ASSERT_TRUE(view.IsHoldingLock());
    auto file = std::make_unique<SCCFileRecord>();
    file->SetFileName("src/main.cpp");
    view.GetDefect()->GetSCCFileList().AddFile(std::move(file));
    // The changed file list is what sends the unlock through a save, so it is confirmed first.
    ASSERT_TRUE(view.HaveSourceFilesChanged());

    // The unlock has to report success and drop the lock even though the save inside it fails.
    EXPECT_TRUE(view.UnlockRecord());
    EXPECT_FALSE(view.IsHoldingLock());
    // The files the cache knows stay; the new one goes with the edit.
    EXPECT_EQ(view.GetDefect()->GetSCCFileList().GetCount(), issue->GetSCCFileList().GetCount());
    ReadEveryCell(view.GetWorkflowPage(), kIdDefectEventTable);
    ReadEveryCell(view.GetHistoryPage(), kIdDefectLogTable);
    ReadEveryCell(view.GetDetailPage(), kIdDefectAttachmentTable);
}

}  // namespace nb_defect_view_mend_test
