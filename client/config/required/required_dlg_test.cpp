// The required fields dialog offscreen over a list built here, without a
// server: which fields may be required, group changes that keep what was
// chosen, the ways out (OK, Cancel, Esc) and the rows view's scrolling.
// The session against the real servers is in
// tests/client/required_fields_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/required/req_field_row.h"
#include "client/config/required/required_dlg.h"
#include "client/config/required/required_rows_view.h"
#include "client/shell/base/app_base.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/lookup/lookup_test_support.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_required_dlg_test {

using nb_widget_input::KeyClick;

// Beside the test project's fields: an event edit box and an event version
// pop-up (both of Assign, event 1), and enough issue edit boxes that the
// custom fields scroll; Notes2 (305) gets no row.
constexpr int32_t kEventEdit = MakeFieldKey(1, 302);
constexpr int32_t kEventVersion = MakeFieldKey(1, 303);
constexpr int32_t kPlatform = MakeFieldKey(0, 301);
// Has the same id, 302, as kEventEdit; the first argument keeps the issue field and the event
// field apart.
constexpr int32_t kRegression = MakeFieldKey(0, 302);
constexpr int32_t kNotes2 = MakeFieldKey(0, 305);
constexpr int32_t kSeverity = MakeFieldKey(0, 33);
constexpr int32_t kSummary = MakeFieldKey(0, 2);
// Gives the issue fields 306 to 329, enough for the custom group to need more than two pages.
constexpr int16_t kExtraFields = 24;

// Holds a test project whose lookup supplies groups, names and choices, and a recorder that
// collects message boxes and answers them. Dialogs get no document, so the tests run them through
// NBRunModal or just show them, not through DoModal.
class RequiredDlgTest : public ::testing::Test {
protected:
    RequiredDlgTest() {
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        nb_lookup_test::AddTestField(*fields, 9102, 1, 302, "ENOT", "Step", "Assign Step",
                                     kFieldControlEdit, kFieldValueText, 2);
        nb_lookup_test::AddTestField(*fields, 9103, 1, 303, "EVER", "Build", "Assign Build",
                                     kFieldControlVersionPopup, kFieldValueText, 3);
        for (int16_t id = 306; id < 306 + kExtraFields; ++id) {
            const std::string name = "Extra " + std::to_string(id);
            // The last argument continues the order of the fields: id 306 gets 6 and id 329 gets
            // 29.
            nb_lookup_test::AddTestField(*fields, 9000 + id, 0, id, ("X" + name).c_str(),
                                         name.c_str(), name.c_str(), kFieldControlEdit,
                                         kFieldValueText, id - 300);
        }
        // Custom fields may be required and given defaults, as the server
        // hands them out.
        for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
            // Definitions count from 1, hence the loop bounds.
            CNBFieldDefinition* field = fields->GetDefinitionAt(i);
            if (field->IsCustomField()) {
                field->SetEdtReqDflt(true);
                field->SetAllowDeflt(true);
            }
        }
        // Platform is the pop-up without a default that two of the tests below rely on.
        fields->FindFieldByKey(kRecordKindDefect, kPlatform)->SetDefaultVal(kFieldDefaultNone);
        m_project.lookup.SetFieldDefinitions(fields, true);
    }

    // A fresh editable copy of the project's definitions.
    std::unique_ptr<CNBFieldDefinitionListEditObj> Definitions() const {
        auto list = std::make_unique<CNBFieldDefinitionListEditObj>();
        list->CopyAllDefinitions(*m_project.lookup.GetFieldDefinitions());
        // Cleared in the copy only. The lookup still lists Notes2 in its group, so the dialog
        // itself has to leave the row out.
        list->FindFieldByKey(kRecordKindDefect, kNotes2)->SetEdtReqDflt(false);
        return list;
    }

    std::unique_ptr<CRequiredDlg> Dialog() {
        auto dialog = std::make_unique<CRequiredDlg>(nullptr);
        dialog->SetDefinitions(Definitions(), &m_project.lookup);
        return dialog;
    }

    // The row is owned by the view and is replaced when the group changes, so fetch it again after
    // each change. Null when the group on show has no row for the key.
    static CReqFieldRow* Row(CRequiredDlg& dialog, int32_t key) {
        for (const auto& row : dialog.GetRowsView()->GetRows()) {
            if (row->GetFieldKey() == key) {
                return row.get();
            }
        }
        return nullptr;
    }
    static CNBButton* RequiredBox(CReqFieldRow* row) {
        return qobject_cast<CNBButton*>(NBFindControl(row, CReqFieldRow::kIdRequired));
    }
    static CNBDropdownDataMenu* Defaults(CReqFieldRow* row) {
        return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(row, CReqFieldRow::kIdDefault));
    }
    static QAbstractButton* Button(QWidget& dialog, int32_t id) {
        return qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
    }
    static CNBDropdownDataMenu* Groups(QWidget& dialog) {
        return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, CRequiredDlg::kIdGroups));
    }
    // Runs the dialog with the step; its answer.
    int32_t Run(CRequiredDlg& dialog, const std::function<void(CRequiredDlg&)>& step) {
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& shown) { step(static_cast<CRequiredDlg&>(shown)); });
        return NBRunModal(dialog);
    }

    nb_lookup_test::NBTestProject m_project;
    CNBMessageBoxRecorder m_boxes;
};

// Checks the rule both as CanBeRequired answers it and as the row applies it to its check box.
// Each case selects the group that holds its field first, since only that group has rows.
TEST_F(RequiredDlgTest, CheckBoxesEventEditBoxesAndEventVersionsCannotBeRequired) {
    struct Case {
        const char* what;
        int32_t group;
        int32_t key;
        bool canBeRequired;
    };
    auto dialog = Dialog();
    nb_widget_input::ShowNow(dialog.get());
    const int32_t assign = MakeFieldKey(1, 301);
    // The group of the Assign event is found by its place, second from the end of the list, and
    // its id is read from the item's data.
    const int32_t assignGroup = Groups(*dialog)->itemData(Groups(*dialog)->count() - 2).toInt();
    const Case cases[] = {
        {"issue check box", 3, kRegression, false},
        {"issue edit box", 1, kSummary, true},
        {"issue custom pop-up", 3, kPlatform, true},
        {"event edit box", assignGroup, kEventEdit, false},
        {"event version pop-up", assignGroup, kEventVersion, false},
        {"event pop-up", assignGroup, assign, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->SelectGroup(c.group);

        CReqFieldRow* row = Row(*dialog, c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->CanBeRequired(c.key), c.canBeRequired);
        // The box is enabled or disabled in the row's show event, so this holds only because the
        // dialog is visible.
        EXPECT_EQ(RequiredBox(row)->isEnabled(), c.canBeRequired);
    }
    // Without the field's definition nothing forbids it.
    EXPECT_TRUE(Row(*dialog, assign)->CanBeRequired(MakeFieldKey(0, 399)));
    // A field whose definition allows no settings has no row.
    dialog->SelectGroup(3);
    // The lookup still offers Notes2 in group 3; the row is missing because the working list does
    // not allow its settings to be edited.
    EXPECT_EQ(Row(*dialog, kNotes2), nullptr);
    dialog->reject();
}

// Follows the value both ways: -1 in the definition becomes entry 0 in the list, and the untouched
// row turns it back into -1 when it is stored. Without the way back, looking at the group would
// count as a change and Cancel would ask.
TEST_F(RequiredDlgTest, APopupWithoutDefaultStartsOnItsNotSetEntryAndStoresItBackUnchanged) {
    auto dialog = Dialog();
    const int32_t result = Run(*dialog, [&](CRequiredDlg& shown) {
        shown.SelectGroup(3);
        CReqFieldRow* platform = Row(shown, kPlatform);
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(Defaults(platform)->GetSelectedId(), 0);
        EXPECT_EQ(Defaults(platform)->count(), 3);  // not set, Linux, Windows
        EXPECT_EQ(platform->GetDefaultValue(), kFieldDefaultNone);
        // A group change stores the rows; the untouched pop-up keeps -1.
        shown.SelectGroup(1);
        EXPECT_EQ(
            shown.GetDefinitions()->FindFieldByKey(kRecordKindDefect, kPlatform)->GetDefaultVal(),
            kFieldDefaultNone);
        // Cancel is pressed with Platform on show again, so its row is stored once more just
        // before the comparison.
        shown.SelectGroup(3);
        Button(shown, kIdCancel)->click();
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_TRUE(m_boxes.Texts().empty()) << "nothing changed, nothing asked";
}

// The row compares the shown id with the one it opened with. Choosing entry 0 again gives 0 == 0
// and stores the given -1; choosing Windows gives a different id, which is stored as it is.
TEST_F(RequiredDlgTest, ADefaultChosenForAPopupWithoutOneIsStoredAsChosen) {
    // Re-choosing the shown "not set" is no change; Windows is.
    struct Case {
        const char* what;
        int32_t index;
        bool storedAsChosen;
    };
    const Case cases[] = {{"not set again", 0, false}, {"Windows", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = Dialog();
        nb_widget_input::ShowNow(dialog.get());
        dialog->SelectGroup(3);
        CNBDropdownDataMenu* values = Defaults(Row(*dialog, kPlatform));
        // Read before the group changes, because the list goes away with its row.
        const int32_t stored =
            c.storedAsChosen ? values->itemData(c.index).toInt() : kFieldDefaultNone;
        values->setCurrentIndex(c.index);
        // Setting the index alone does not emit activated, and the row listens only to that
        // signal, so the test sends it as a person's choice would.
        emit values->activated(c.index);
        dialog->SelectGroup(1);
        EXPECT_EQ(
            dialog->GetDefinitions()->FindFieldByKey(kRecordKindDefect, kPlatform)->GetDefaultVal(),
            stored);
        // Ends the dialog directly, past reject, so the stored change raises no question.
        dialog->done(kIdCancel);
    }
}

// Changes both settings of Severity, leaves the group and comes back. The second row is a new one
// built from the definition, so what it shows proves that the first row was stored.
TEST_F(RequiredDlgTest, ChoicesSurviveAGroupChangeAndReachTheDefinitions) {
    auto dialog = Dialog();
    const int32_t result = Run(*dialog, [&](CRequiredDlg& shown) {
        CReqFieldRow* severity = Row(shown, kSeverity);
        ASSERT_NE(severity, nullptr);
        RequiredBox(severity)->click();
        CNBDropdownDataMenu* values = Defaults(severity);
        ASSERT_GE(values->count(), 2);
        // The last entry is taken so that the choice differs from the first one; its id is what
        // the definition must hold afterwards.
        const int32_t crash = values->itemData(values->count() - 1).toInt();
        values->setCurrentIndex(values->count() - 1);
        emit values->activated(values->count() - 1);
        Button(shown, CRequiredDlg::kIdNextGroup)->click();
        // The next group has no Severity row, which shows that the rows were really replaced.
        EXPECT_EQ(Row(shown, kSeverity), nullptr);
        Button(shown, CRequiredDlg::kIdPreviousGroup)->click();
        severity = Row(shown, kSeverity);
        ASSERT_NE(severity, nullptr);
        EXPECT_EQ(RequiredBox(severity)->GetCheck(), 1);
        EXPECT_EQ(Defaults(severity)->GetSelectedId(), crash);
        const CNBFieldDefinition* stored =
            shown.GetDefinitions()->FindFieldByKey(kRecordKindDefect, kSeverity);
        // Read from the working list before OK is pressed, so it is the group change that has
        // stored the values.
        EXPECT_TRUE(stored->IsRequired());
        EXPECT_EQ(stored->GetDefaultVal(), crash);
        Button(shown, kIdOk)->click();
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Each case lists the answers to give, the code the dialog must end with and the questions that
// must have been asked. Yes turns a Cancel into kIdOk, so the caller saves.
TEST_F(RequiredDlgTest, OkEndsWithSaveEvenUnchangedAndCancelAsksOnlyAfterAChange) {
    struct Case {
        const char* what;
        bool change;
        std::vector<int32_t> answers;
        int32_t result;
        std::vector<std::string> texts;
    };
    const std::vector<std::string> asked{kConfigChangesQuestion};
    const Case cases[] = {
        {"OK unchanged", false, {}, kIdOk, {}},
        {"Cancel unchanged", false, {}, kIdCancel, {}},
        {"Cancel, Yes", true, {kIdYes}, kIdOk, asked},
        {"Cancel, No", true, {kIdNo}, kIdCancel, asked},
        {"Cancel, Cancel stays, then No",
         true,
         {kIdCancel, kIdNo},
         kIdCancel,
         {asked[0], asked[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recorder for each case keeps its answers and texts apart from those of the other
        // cases.
        CNBMessageBoxRecorder boxes;
        for (const int32_t answer : c.answers) {
            boxes.QueueAnswer(answer);
        }
        auto dialog = Dialog();
        // The Yes case also ends with kIdOk but gets there through Cancel, so the result alone
        // does not tell which button to press.
        const bool ok = c.result == kIdOk && !c.change;
        const int32_t result = Run(*dialog, [&](CRequiredDlg& shown) {
            if (c.change) {
                RequiredBox(Row(shown, kSeverity))->click();
            }
            if (ok) {
                Button(shown, kIdOk)->click();
                return;
            }
            Button(shown, kIdCancel)->click();
            // Two answers mean that the first one kept the dialog open, so Cancel is pressed again
            // to use up the second.
            if (c.answers.size() > 1) {
                EXPECT_TRUE(shown.isVisible()) << "Cancel in the question stays";
                Button(shown, kIdCancel)->click();
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(boxes.Texts(), c.texts);
        if (!boxes.Boxes().empty()) {
            // The third button, Cancel, is the default, so Enter pressed by habit neither saves
            // nor discards.
            EXPECT_EQ(boxes.Boxes()[0].style, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
        }
    }
}

// The keys go to controls inside a row. The row swallows Enter, which would otherwise press the
// default OK button, and lets Esc pass on to the dialog.
TEST_F(RequiredDlgTest, EscInARowIsTheDialogsCancelAndEnterThereDoesNothing) {
    auto dialog = Dialog();
    // Queued before the run, because Esc raises the question about the changed check box and No is
    // what ends the dialog with kIdCancel.
    m_boxes.QueueAnswer(kIdNo);
    const int32_t result = Run(*dialog, [&](CRequiredDlg& shown) {
        CNBButton* box = RequiredBox(Row(shown, kSeverity));
        box->click();
        box->setFocus();
        KeyClick(box, Qt::Key_Return);
        EXPECT_TRUE(shown.isVisible());
        // No question yet: Enter has neither closed the dialog nor started a Cancel.
        EXPECT_TRUE(m_boxes.Texts().empty());
        KeyClick(Defaults(Row(shown, kSeverity)), Qt::Key_Escape);
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
}

// The check box is changed first, so an ordinary Cancel would ask here; only the forced logoff
// keeps the question away.
TEST_F(RequiredDlgTest, AForcedLogoffEndsTheDialogWithoutAsking) {
    auto dialog = Dialog();
    const int32_t result = Run(*dialog, [&](CRequiredDlg& shown) {
        RequiredBox(Row(shown, kSeverity))->click();
        NBSetLogoffForced(true);
        shown.reject();
        // The setting lives outside the dialog, so it is put back before other tests run.
        NBSetLogoffForced(false);
    });
    EXPECT_EQ(result, kIdCancel);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(RequiredDlgTest, GroupArrowsStopAtTheFirstAndLastGroup) {
    auto dialog = Dialog();
    nb_widget_input::ShowNow(dialog.get());
    QAbstractButton* previous = Button(*dialog, CRequiredDlg::kIdPreviousGroup);
    QAbstractButton* next = Button(*dialog, CRequiredDlg::kIdNextGroup);
    CNBDropdownDataMenu* groups = Groups(*dialog);
    ASSERT_GE(groups->count(), 4);
    EXPECT_EQ(groups->currentText().toStdString(), "General Fields");
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    // Starting from index 0, count - 1 clicks reach the last group: with four groups, three clicks
    // end at index 3.
    for (int32_t i = 1; i < groups->count(); ++i) {
        next->click();
    }
    EXPECT_EQ(groups->currentIndex(), groups->count() - 1);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    // One step back from the end must turn Next on again, since the buttons are updated on each
    // move.
    previous->click();
    EXPECT_TRUE(next->isEnabled());
    dialog->done(kIdCancel);
}

// Drives the scroll bar as the mouse would and compares its position with where the rows really
// are in the view.
TEST_F(RequiredDlgTest, RowsScrollByEightPixelsAndPagesNeverPastTheLastRow) {
    auto dialog = Dialog();
    nb_widget_input::ShowNow(dialog.get());
    dialog->SelectGroup(3);
    CRequiredDlgRowsView* view = dialog->GetRowsView();
    ASSERT_EQ(NBFindControl(dialog.get(), CRequiredDlgRowsView::kControlId), view);
    const int32_t page = view->GetPageHeight();
    // The furthest position: the total height less one page, where the last row touches the bottom
    // of the view.
    const int32_t last = view->GetTotalHeight() - page;
    // The steps below go to 8 + page. With last greater than page there is room to page down
    // without being stopped at once.
    ASSERT_GT(last, page) << "the custom fields need more than two pages";
    QScrollBar* bar = view->GetScrollBar();
    const CReqFieldRow* first = view->GetRows().front().get();
    const int32_t top = first->mapTo(view, QPoint(0, 0)).y();

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view->GetScrollPos(), 8);
    // Scrolling down by 8 moves the content up by 8.
    EXPECT_EQ(first->mapTo(view, QPoint(0, 0)).y(), top - 8);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->GetScrollPos(), 8 + page);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // 8 + page less one step of 8 leaves exactly one page.
    EXPECT_EQ(view->GetScrollPos(), page);
    // More pages than the rows fill, so the position has to stop at the end instead of running on.
    for (int32_t i = 0; i < 20; ++i) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    EXPECT_EQ(view->GetScrollPos(), last);
    const CReqFieldRow* bottom = view->GetRows().back().get();
    EXPECT_EQ(bottom->mapTo(view, QPoint(0, bottom->height())).y(), page);
    bar->setSliderPosition(40);
    EXPECT_EQ(view->GetScrollPos(), 40);
    // One page back from 40 would be negative, so it stops at 0.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(view->GetScrollPos(), 0);

    // A taller dialog leaves less to scroll and pulls the rows back.
    for (int32_t i = 0; i < 20; ++i) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    // The extra 100 pixels all go to the view. The furthest position falls by 100, and the view,
    // which stood at the old end, has to follow it.
    dialog->resize(dialog->width(), dialog->height() + 100);
    EXPECT_EQ(view->GetPageHeight(), page + 100);
    EXPECT_EQ(view->GetScrollPos(), view->GetTotalHeight() - view->GetPageHeight());
    // Coming back to the group starts at its top.
    Button(*dialog, CRequiredDlg::kIdPreviousGroup)->click();
    Button(*dialog, CRequiredDlg::kIdNextGroup)->click();
    // Makes sure there is still something to scroll, as otherwise position 0 would prove nothing.
    ASSERT_GT(view->GetTotalHeight(), view->GetPageHeight());
    EXPECT_EQ(view->GetScrollPos(), 0);
    dialog->done(kIdCancel);
}

// Compares distances from the lower right corner before and after the dialog grows by 120 pixels:
// the buttons keep theirs, while the view keeps its top and its gap to the bottom and so takes up
// the whole growth.
TEST_F(RequiredDlgTest, OnlyTheHeightFollowsTheMouseAndTheButtonsKeepTheCorner) {
    auto dialog = Dialog();
    nb_widget_input::ShowNow(dialog.get());
    EXPECT_EQ(dialog->height(), CRequiredDlg::kOpeningHeight);
    // Equal limits are what fix the width.
    EXPECT_EQ(dialog->minimumWidth(), dialog->maximumWidth());
    QWidget* ok = NBFindControl(dialog.get(), kIdOk);
    QWidget* cancel = NBFindControl(dialog.get(), kIdCancel);
    // Measured after the dialog has grown to its opening height, so the first move of the buttons
    // is already included.
    const QPoint okCorner = dialog->rect().bottomRight() - ok->geometry().bottomRight();
    const QPoint cancelCorner = dialog->rect().bottomRight() - cancel->geometry().bottomRight();
    const int32_t viewGap = dialog->height() - dialog->GetRowsView()->geometry().bottom();
    const int32_t viewTop = dialog->GetRowsView()->y();
    dialog->resize(dialog->width(), dialog->height() + 120);
    EXPECT_EQ(dialog->rect().bottomRight() - ok->geometry().bottomRight(), okCorner);
    EXPECT_EQ(dialog->rect().bottomRight() - cancel->geometry().bottomRight(), cancelCorner);
    EXPECT_EQ(dialog->height() - dialog->GetRowsView()->geometry().bottom(), viewGap);
    EXPECT_EQ(dialog->GetRowsView()->y(), viewTop);
    dialog->done(kIdCancel);
}

}  // namespace nb_required_dlg_test
