// The link-definition dialogs offscreen over a project document without a
// server: the button table by mode and definition, deleting, the Cancel
// question that puts the list back byte for byte, OK without a change, the
// definition's checks and its rule boxes. The dialogs against the real
// servers are in tests/client/link_definitions_test.cpp.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_links_test_support.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/views/links/config_link_definition_dlg.h"
#include "client/views/links/edit_link_definition_dlg.h"
#include "client/views/links/link_definition_list_ctrl.h"
#include "client/views/links/link_windows.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/links/link_definition.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_link_definition_dlgs_test {

using Config = CConfigLinkDefinitionDlg;
using Edit = CEditLinkDefinitionDlg;
using nb_focus_walk::FocusId;
using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;

// Finds a push button by its control id. The result is null when the id is missing or belongs to
// another kind of control, such as a radio button, and the tests use it unchecked, so pass push
// button ids.
QPushButton* Button(QWidget* dialog, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(dialog, id));
}

// Casts to the common button base, so radios work here as well as push buttons. The click is
// synchronous: a dialog it opens runs its own queued step and closes before this returns. On a
// disabled button click() does nothing and reports nothing.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    // In a helper, a failed ASSERT leaves just the helper; the calling step carries on after it.
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Takes radios and rule boxes alike. There is no null check, so a wrong id crashes the test
// instead of failing it.
bool Checked(QWidget* dialog, int32_t id) {
    return qobject_cast<QAbstractButton*>(NBFindControl(dialog, id))->isChecked();
}

// Qt counts a widget as disabled when one of its ancestors is, so this tells what the user can
// reach, not just the control's own flag.
bool Enabled(QWidget* dialog, int32_t id) {
    return NBFindControl(dialog, id)->isEnabled();
}

// Replaces the text by real key events, so the dialog sees the same input as from a user. The
// selection makes the first key overwrite what was there.
void Type(QWidget* dialog, int32_t id, const char* text) {
    auto* edit = qobject_cast<CNBEdit*>(NBFindControl(dialog, id));
    edit->setFocus();
    edit->selectAll();
    // An empty string would send no key at all and leave the old text, so emptying the field takes
    // a Delete on the selection.
    if (*text == '\0') {
        KeyClick(edit, Qt::Key_Delete);
    } else {
        KeyClicks(edit, QString::fromLatin1(text));
    }
}

CLinkDefinitionListCtrl* List(QWidget* dialog) {
    return qobject_cast<CLinkDefinitionListCtrl*>(NBFindControl(dialog, Config::kIdList));
}

// Rows count from 0, while definitions in the list count from 1. The old selection goes first, so
// that the button states checked afterwards depend on this row alone.
void SelectRow(QWidget* dialog, int32_t row) {
    CLinkDefinitionListCtrl* list = List(dialog);
    list->clearSelection();
    list->SelectItem(row);
}

// Reads the visible rows, not the list behind them. A stored definition marked deleted stays in
// the list but has no row, so this can be shorter than the list's count.
std::vector<std::string> Names(QWidget* dialog) {
    std::vector<std::string> names;
    CLinkDefinitionListCtrl* list = List(dialog);
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
        names.push_back(list->GetItemText(row, 0).GetText());
    }
    return names;
}

// The serialised list serves as its fingerprint: two equal strings mean that whatever is written
// for the list is unchanged. The length is passed explicitly because the bytes may contain zeros.
std::string Bytes(const CLinkDefinitionList& list) {
    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// The same fingerprint for a single definition, taken from its members, so a test can show that
// one entry was left alone.
std::string Bytes(const CLinkDefinition& definition) {
    CNBReqBuffer buffer;
    definition.WriteMembersToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Appends a definition at order count + 1, so the fixture's three calls give orders 1, 2 and 3. An
// id of -1 makes it a new one; a positive id makes it count as stored, which decides whether
// deleting removes it or just marks it.
CLinkDefinition* AddDefinition(CLinkDefinitionList& list, int32_t id, const char* name,
                               bool active = true, bool inUse = false) {
    auto* definition = new CLinkDefinition;
    definition->SetRecordID(id);
    definition->SetName(name);
    definition->SetDescription((std::string(name) + " items").c_str());
    definition->SetActive(active);
    definition->SetInUse(inUse);
    list.InsertAtOrder(definition, static_cast<int32_t>(list.GetCount()) + 1, true);
    return definition;
}

class LinkDefinitionDlgsTest : public ::testing::Test {
protected:
    LinkDefinitionDlgsTest() {
        // Stored "Duplicate", stored inactive "Parts" in use, new "Spare".
        AddDefinition(m_list, 2001, "Duplicate");
        AddDefinition(m_list, 2002, "Parts", false, true);
        AddDefinition(m_list, -1, "Spare");
        // Taken after the last insert, so it covers all three definitions. Tests compare against
        // it to prove that the list was put back or never touched.
        m_original = Bytes(m_list);
    }

    // The configuration dialog run modally, driven by the step given.
    int32_t RunConfig(int32_t mode, CNBScriptedModalRunner::Step step) {
        // The step has to be queued before DoModal, which returns only after the dialog has ended.
        // Steps for dialogs opened from inside this one must be queued too, in the order in which
        // they open.
        m_runner.Queue(std::move(step));
        Config dialog;
        // The dialog works on m_list itself, so changes show there while it is still open, and a
        // second run in the same test starts from what the first one left.
        dialog.SetData(m_document.get(), mode, &m_list);
        return dialog.DoModal();
    }

    // Declaration order matters: the application takes its folder from m_prefs, and members are
    // destroyed in reverse, so the list and the document go before the application and the folder
    // goes last.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CLinkDefinitionList m_list;
    std::string m_original;
};

// Runs the configuration dialog once per table line, selects a row, compares the buttons, then
// opens the definition and cancels both dialogs. Nothing may have changed at the end, so no
// question may appear either.
TEST_F(LinkDefinitionDlgsTest, ButtonsAndCaptionsByModeNewOrStoredAndInUse) {
    struct Case {
        int32_t mode;
        int32_t row;
        const char* edit;
        bool deletes, activates;
        const char* activate;
        bool up, down;
        // The caption the edit dialog opens with.
        const char* opens;
    };
    // Row 0 is stored and active, row 1 stored, inactive and in use, row 2 new. Restricted mode
    // lets stored rows be moved but not edited, deleted or activated, while the new row is fully
    // open. In full mode row 1 still cannot be deleted because it is in use. The activate button
    // names the action, not the state, so inactive "Parts" shows "Activate".
    const Case cases[] = {
        {Config::kModeRestricted, 0, "View", false, false, "Inactivate", false, true,
         Edit::kCaptionView},
        {Config::kModeRestricted, 1, "View", false, false, "Activate", true, true,
         Edit::kCaptionView},
        {Config::kModeRestricted, 2, "Edit", true, true, "Inactivate", true, false,
         Edit::kCaptionEdit},
        {Config::kModeFull, 0, "Edit", true, true, "Inactivate", false, true, Edit::kCaptionEdit},
        {Config::kModeFull, 1, "Edit", false, true, "Activate", true, true, Edit::kCaptionEdit},
        {Config::kModeView, 0, "View", false, false, "Inactivate", false, false,
         Edit::kCaptionView},
        {Config::kModeView, 2, "View", false, false, "Inactivate", false, false,
         Edit::kCaptionView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.row));
        // A runner for each case keeps Titles() down to this case's two dialogs; the fixture's
        // runner would add them up over the loop.
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), Config::kCaption);
            EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Duplicate", "Parts", "Spare"}));
            // The dialog opens without a selection, which is why Edit is disabled until a row is
            // chosen.
            EXPECT_TRUE(List(&dialog)->GetSelectedIndex() < 0);
            EXPECT_FALSE(Enabled(&dialog, Config::kIdEdit));
            EXPECT_EQ(Enabled(&dialog, Config::kIdAdd), c.mode != Config::kModeView);
            EXPECT_EQ(Button(&dialog, kIdOk)->isVisible(), c.mode != Config::kModeView);
            // In view mode OK is hidden and the Cancel button carries the text "OK". Its id stays
            // kIdCancel, so closing still gives kIdCancel.
            EXPECT_EQ(Button(&dialog, kIdCancel)->text().toStdString(),
                      c.mode == Config::kModeView ? "OK" : "Cancel");
            SelectRow(&dialog, c.row);
            EXPECT_EQ(Button(&dialog, Config::kIdEdit)->text().toStdString(), c.edit);
            EXPECT_TRUE(Enabled(&dialog, Config::kIdEdit));
            EXPECT_EQ(Enabled(&dialog, Config::kIdDelete), c.deletes);
            EXPECT_EQ(Enabled(&dialog, Config::kIdActivate), c.activates);
            EXPECT_EQ(Button(&dialog, Config::kIdActivate)->text().toStdString(), c.activate);
            EXPECT_EQ(Enabled(&dialog, Config::kIdMoveUp), c.up);
            EXPECT_EQ(Enabled(&dialog, Config::kIdMoveDown), c.down);
            // The definition dialog opens and ends inside this click, run by the second queued
            // step; the next line already acts on the configuration dialog again.
            Click(&dialog, Config::kIdEdit);
            Click(&dialog, kIdCancel);
        });
        runner.Queue([](QDialog& edit) { Click(&edit, kIdCancel); });
        Config dialog;
        dialog.SetData(m_document.get(), c.mode, &m_list);
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        EXPECT_EQ(runner.Titles(), (std::vector<std::string>{Config::kCaption, c.opens}));
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_TRUE(m_boxes.Texts().empty());
        EXPECT_EQ(Bytes(m_list), m_original);
    }
}

// Both passes share m_list, so the second starts from the first one's order. Without edit rights
// "Duplicate" moves from place 1 to 2. With them row 0 is "Parts", and moving that down brings
// "Duplicate" back to 1.
TEST_F(LinkDefinitionDlgsTest, TheRegisteredEntryOpensRestrictedWithoutEditAndFullWithIt) {
    NBRegisterLinkWindows();
    const CNBDialogEntries& entries = NBGetDialogEntries();
    // Stops the test here if nothing was registered, before the loop calls the entry.
    ASSERT_TRUE(entries.m_configLinkDefinitionDlg);
    for (const bool canEdit : {false, true}) {
        m_runner.Queue([&](QDialog& dialog) {
            SelectRow(&dialog, 0);
            // Row 0 is a stored definition in both passes, so its activate button tells restricted
            // mode from full mode. Moving works in both.
            EXPECT_EQ(Enabled(&dialog, Config::kIdActivate), canEdit);
            Click(&dialog, Config::kIdMoveDown);
            Click(&dialog, kIdOk);
        });
        EXPECT_TRUE(entries.m_configLinkDefinitionDlg(*m_document, canEdit, m_list));
        EXPECT_EQ(m_list.GetDefinitionAt(canEdit ? 1 : 2)->GetName().GetText(),
                  std::string("Duplicate"));
    }
    // The entries outlive this test, so the registration is taken back to keep it from reaching
    // later tests in the same process.
    NBGetDialogEntries().m_configLinkDefinitionDlg = nullptr;
}

TEST_F(LinkDefinitionDlgsTest, DeletingRemovesNewHidesStoredAndSelectsTheNewLastRow) {
    const int32_t result = RunConfig(Config::kModeFull, [&](QDialog& dialog) {
        // The last row is the new one: it goes from the list, and the new
        // last row is selected.
        SelectRow(&dialog, 2);
        // The answer must be waiting before the click, because the question is asked and answered
        // within it.
        m_boxes.QueueAnswer(kIdYes);
        Click(&dialog, Config::kIdDelete);
        EXPECT_EQ(m_list.GetCount(), 2u);
        EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Duplicate", "Parts"}));
        EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 1);
        // No keeps it.
        SelectRow(&dialog, 0);
        m_boxes.QueueAnswer(kIdNo);
        Click(&dialog, Config::kIdDelete);
        EXPECT_EQ(Names(&dialog).size(), 2u);
        // A stored one is only marked, its row hidden; the rows' data still
        // finds the right definitions.
        m_boxes.QueueAnswer(kIdYes);
        Click(&dialog, Config::kIdDelete);
        // The count stays at 2 although one row is left: "Duplicate" has been on the server, so it
        // is kept with a mark for the save to act on.
        EXPECT_EQ(m_list.GetCount(), 2u);
        EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Parts"}));
        EXPECT_EQ(List(&dialog)->GetSelectedDefinition()->GetName().GetText(),
                  std::string("Parts"));
        // The row's data is the 1-based place in the list. "Parts" now sits in row 0 but is still
        // definition 2, so code must go by the data and not by the row number.
        EXPECT_EQ(List(&dialog)->GetItemData(0), 2u);
        Click(&dialog, kIdOk);
    });
    EXPECT_EQ(result, kIdOk);
    // Three deletes were tried, Yes, No and Yes, and each asked once.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(3, Config::kDeleteQuestion));
    const CLinkDefinition* duplicate = m_list.FindDefinition(2001);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_TRUE(duplicate->IsDeleted());
}

// Makes one change of each sort, active state, order, edit and add, and then cancels twice. The
// first question is answered with Cancel and the dialog stays; the second with No, and the list
// must equal the original bytes.
TEST_F(LinkDefinitionDlgsTest, CancelNoPutsTheListBackByteForByteAndCancelStaysOpen) {
    m_runner.Queue([&](QDialog& dialog) {
        SelectRow(&dialog, 0);
        Click(&dialog, Config::kIdActivate);
        Click(&dialog, Config::kIdMoveDown);
        // The selection follows the moved definition from row 0 to row 1, so pressing the button
        // again would move the same one.
        EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 1);
        SelectRow(&dialog, 2);
        // Row 2 is still "Spare", as the move swapped the first two rows only. This click uses the
        // second queued step and the next one the third.
        Click(&dialog, Config::kIdEdit);
        Click(&dialog, Config::kIdAdd);
        EXPECT_EQ(Names(&dialog),
                  (std::vector<std::string>{"Parts", "Duplicate", "Spare parts", "Brace"}));
        EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 3);
        m_boxes.QueueAnswer(kIdCancel);
        Click(&dialog, kIdCancel);
        EXPECT_TRUE(dialog.isVisible());
        m_boxes.QueueAnswer(kIdNo);
        Click(&dialog, kIdCancel);
        EXPECT_FALSE(dialog.isVisible());
    });
    m_runner.Queue([](QDialog& edit) {
        Type(&edit, Edit::kIdName, "Spare parts");
        Click(&edit, kIdOk);
    });
    m_runner.Queue([](QDialog& add) {
        // The spaces around the name are there to be trimmed: the list shows "Brace".
        Type(&add, Edit::kIdName, "  Brace ");
        Click(&add, Edit::kIdClosedInOrder);
        Click(&add, kIdOk);
    });
    Config dialog;
    dialog.SetData(m_document.get(), Config::kModeFull, &m_list);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(2, Config::kChangesQuestion));
    // The third button, Cancel, is the default, so pressing Enter by reflex on the question loses
    // nothing and keeps the dialog open.
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
    EXPECT_EQ(Bytes(m_list), m_original);
}

// A change is judged by comparing bytes, not by noting that a button was pressed. OK on an
// unchanged list therefore returns kIdCancel, which tells the caller that there is nothing to
// save.
TEST_F(LinkDefinitionDlgsTest, OkOrCancelWithoutAChangeEndsWithCancelAndAskNothing) {
    for (const int32_t button : {kIdOk, kIdCancel}) {
        EXPECT_EQ(RunConfig(Config::kModeFull,
                            [&](QDialog& dialog) {
                                // Moved down and back up: the same bytes.
                                SelectRow(&dialog, 0);
                                Click(&dialog, Config::kIdMoveDown);
                                Click(&dialog, Config::kIdMoveUp);
                                Click(&dialog, button);
                            }),
                  kIdCancel);
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
    // A document without a project's lookup shows nothing.
    CDBDoc closed;
    Config none;
    none.SetData(&closed, Config::kModeFull, &m_list);
    EXPECT_EQ(none.DoModal(), kIdCancel);
    // Still the two titles from the loop above: the run with the closed document ended before a
    // dialog was shown.
    EXPECT_EQ(m_runner.Titles().size(), 2u);
    // Yes to the question runs OK, which saves the change.
    m_boxes.QueueAnswer(kIdYes);
    EXPECT_EQ(RunConfig(Config::kModeRestricted,
                        [](QDialog& dialog) {
                            // Row 2 is the new definition, the one that restricted mode allows to
                            // be activated or inactivated. It is definition 3 in the check below
                            // and starts active, so one click makes it inactive.
                            SelectRow(&dialog, 2);
                            Click(&dialog, Config::kIdActivate);
                            Click(&dialog, kIdCancel);
                        }),
              kIdOk);
    EXPECT_FALSE(m_list.GetDefinitionAt(3)->IsActive());
}

// Each refused OK must show its own error, leave the dialog open and leave the list alone. The new
// definition belongs to the dialog until an OK succeeds, so the list's bytes stay the original
// ones even after a refusal.
TEST_F(LinkDefinitionDlgsTest, TheDefinitionsChecksKeepTheDialogOpen) {
    struct Case {
        const char* name;
        // Radio to choose after "Has Parent", 0 for none.
        int32_t radio;
        const char* text;
    };
    // "DUPLICATE" clashes with the stored "Duplicate", so names are compared without regard to
    // case. Three spaces trim to nothing and count as no name. The last two pick a restricting
    // side but tick none of its rules.
    const Case cases[] = {
        {"DUPLICATE", 0, Edit::kNameNotUnique},
        {"   ", 0, Edit::kNameMissing},
        {"Brace", Edit::kIdParentRestricts, Edit::kParentRuleMissing},
        {"Brace", Edit::kIdChildRestricts, Edit::kChildRuleMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorder keeps its boxes across the loop; clearing it lets the count of 1 below
        // stand for this case alone.
        m_boxes.Clear();
        m_runner.Queue([&](QDialog& add) {
            Type(&add, Edit::kIdName, c.name);
            if (c.radio != 0) {
                // Has Parent comes first because the radios are disabled without it, and a click
                // on a disabled radio would do nothing.
                Click(&add, Edit::kIdHasParent);
                Click(&add, c.radio);
            }
            Click(&add, kIdOk);
            EXPECT_TRUE(add.isVisible());
            // Back to the empty definition: Cancel finds nothing changed.
            Type(&add, Edit::kIdName, "");
            if (c.radio != 0) {
                // Clearing Has Parent also undoes the radio, so the definition equals its starting
                // state. Otherwise Cancel would ask, and a second box would break the count below.
                Click(&add, Edit::kIdHasParent);
            }
            Click(&add, kIdCancel);
        });
        Edit dialog;
        dialog.SetData(Edit::kModeAdd, &m_list, 0, m_document.get());
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconStop);
        EXPECT_EQ(Bytes(m_list), m_original);
    }
    // A different name with one parent rule goes in at the end.
    m_runner.Queue([](QDialog& add) {
        Type(&add, Edit::kIdName, "Brace");
        Click(&add, Edit::kIdHasParent);
        Click(&add, Edit::kIdParentRestricts);
        Click(&add, Edit::kIdChildNotReopenedWhileParentClosed);
        Click(&add, kIdOk);
    });
    Edit dialog;
    dialog.SetData(Edit::kModeAdd, &m_list, 0, m_document.get());
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    // Places count from 1 and the fixture has three definitions, so the added one is number 4,
    // with order 4 to match.
    const CLinkDefinition* added = m_list.GetDefinitionAt(4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetOrder(), 4);
    EXPECT_TRUE(added->HasParent());
    // Shows which rule the ticked box stands for: it is filed under the relation of the chosen
    // radio, here the parent restricting the child.
    EXPECT_NE(
        added->GetBehaviors().FindBehavior(kLinkBehaviorClassWorkflow, kLinkRelationParentRestricts,
                                           kLinkChildrenStayClosedWithParent),
        nullptr);
}

// Covers the state between a refused OK and Cancel. The refused OK has already written the boxes
// into the definition, so undoing them in the dialog must undo them there as well, or the
// comparison with the snapshot would see a change that is not there.
TEST_F(LinkDefinitionDlgsTest, AnUnsavedRuleClearedAgainIsRemovedSoCancelComparesEqual) {
    CLinkDefinition* duplicate = m_list.GetDefinitionAt(1);
    duplicate->GetBehaviors().AddBehavior(std::make_unique<CLinkWorkflowBehavior>(
        kLinkRelationChildOrder, kLinkChildrenReopenedInReverse));
    // The record id makes the rule a stored one. Unticking a stored rule marks it deleted, whereas
    // a rule without an id is taken out of the set.
    duplicate->GetBehaviors().GetList(kLinkRelationChildOrder)->GetAt(1)->SetRecordID(71);
    const std::string before = Bytes(*duplicate);
    m_runner.Queue([](QDialog& edit) {
        EXPECT_TRUE(Checked(&edit, Edit::kIdReopenedInInverseOrder));
        // OK refused after the boxes were stored: a new rule 5 is in the
        // set, the stored rule 6 marked deleted.
        Type(&edit, Edit::kIdName, "");
        Click(&edit, Edit::kIdClosedInOrder);
        Click(&edit, Edit::kIdReopenedInInverseOrder);
        Click(&edit, kIdOk);
        EXPECT_TRUE(edit.isVisible());
        Type(&edit, Edit::kIdName, "Duplicate");
        // The same two clicks again restore the boxes: the new rule goes and the stored one loses
        // its mark, so Cancel has nothing to ask.
        Click(&edit, Edit::kIdClosedInOrder);
        Click(&edit, Edit::kIdReopenedInInverseOrder);
        Click(&edit, kIdCancel);
    });
    Edit dialog;
    dialog.SetData(Edit::kModeEdit, &m_list, 1, m_document.get());
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Edit::kNameMissing});
    EXPECT_EQ(Bytes(*duplicate), before);
    // One entry, not two: a new rule left behind with a deleted mark would still be counted here.
    EXPECT_EQ(duplicate->GetBehaviors().GetList(kLinkRelationChildOrder)->GetEntryCount(), 1);

    // A real change: No to the question puts the stored definition back.
    m_runner.Queue([this](QDialog& edit) {
        Type(&edit, Edit::kIdDescription, "Reported twice");
        Click(&edit, Edit::kIdHasParent);
        Click(&edit, Edit::kIdChildRestricts);
        Click(&edit, Edit::kIdChildNotClosedWhileParentOpen);
        // Queued inside the step, right before the click that raises the question.
        m_boxes.QueueAnswer(kIdNo);
        Click(&edit, kIdCancel);
    });
    Edit again;
    again.SetData(Edit::kModeEdit, &m_list, 1, m_document.get());
    EXPECT_EQ(again.DoModal(), kIdCancel);
    EXPECT_EQ(m_boxes.Texts().back(), Edit::kChangesQuestion);
    EXPECT_EQ(Bytes(*duplicate), before);
}

// Queues two steps, for "Parts" and then "Duplicate", so the loop below must open index 2 before
// index 1. "Parts" starts with a stored rule on the child's side, "Duplicate" without a parent.
TEST_F(LinkDefinitionDlgsTest, RuleBoxesFollowHasParentAndTheRadios) {
    CLinkDefinition* parts = m_list.GetDefinitionAt(2);
    parts->GetBehaviors().AddBehavior(std::make_unique<CLinkWorkflowBehavior>(
        kLinkRelationChildrenRestrict, kLinkParentStaysClosedWithChild));
    parts->GetBehaviors().GetList(kLinkRelationChildrenRestrict)->GetAt(1)->SetRecordID(72);
    m_runner.Queue([](QDialog& edit) {
        EXPECT_EQ(edit.windowTitle().toStdString(), Edit::kCaptionEdit);
        // In use: "Has Parent" may not change.
        EXPECT_FALSE(Enabled(&edit, Edit::kIdHasParent));
        EXPECT_TRUE(Checked(&edit, Edit::kIdChildRestricts));
        EXPECT_TRUE(Checked(&edit, Edit::kIdParentNotReopenedWhileChildClosed));
        EXPECT_TRUE(Enabled(&edit, Edit::kIdChildNotClosedWhileParentOpen));
        EXPECT_FALSE(Enabled(&edit, Edit::kIdParentNotClosedWhileChildOpen));
        EXPECT_EQ(Button(&edit, Edit::kIdClosedInOrder)->text().toStdString(),
                  "Children must be closed in the specified order");
        // Choosing the other side clears and disables the rules of the first, so rules of both
        // sides can never be ticked together through the radios.
        Click(&edit, Edit::kIdParentRestricts);
        EXPECT_FALSE(Checked(&edit, Edit::kIdParentNotReopenedWhileChildClosed));
        EXPECT_FALSE(Enabled(&edit, Edit::kIdParentNotReopenedWhileChildClosed));
        EXPECT_TRUE(Enabled(&edit, Edit::kIdParentNotClosedWhileChildOpen));
        Click(&edit, Edit::kIdNoRestriction);
        for (const int32_t id :
             {Edit::kIdParentNotClosedWhileChildOpen, Edit::kIdChildNotReopenedWhileParentClosed,
              Edit::kIdChildNotClosedWhileParentOpen, Edit::kIdParentNotReopenedWhileChildClosed}) {
            EXPECT_FALSE(Enabled(&edit, id)) << id;
        }
        Click(&edit, kIdOk);
    });
    m_runner.Queue([](QDialog& edit) {
        // Stored without a parent: peers, no radio, no parent rules.
        EXPECT_FALSE(Checked(&edit, Edit::kIdHasParent));
        EXPECT_TRUE(Enabled(&edit, Edit::kIdHasParent));
        EXPECT_FALSE(Enabled(&edit, Edit::kIdNoRestriction));
        EXPECT_FALSE(Checked(&edit, Edit::kIdNoRestriction));
        EXPECT_EQ(Button(&edit, Edit::kIdReopenedInInverseOrder)->text().toStdString(),
                  "Peers must be re-opened in inverse order");
        Click(&edit, Edit::kIdHasParent);
        // Ticking Has Parent chooses "no restriction" by itself, so a definition with a parent
        // starts with a valid choice that OK accepts.
        EXPECT_TRUE(Checked(&edit, Edit::kIdNoRestriction));
        Click(&edit, Edit::kIdParentRestricts);
        Click(&edit, Edit::kIdParentNotClosedWhileChildOpen);
        // Clearing "Has Parent" again drops the rule; the disabled radio
        // no longer refuses OK.
        Click(&edit, Edit::kIdHasParent);
        EXPECT_FALSE(Checked(&edit, Edit::kIdParentNotClosedWhileChildOpen));
        Click(&edit, kIdOk);
        EXPECT_FALSE(edit.isVisible());
    });
    for (const ArrayIndexT index : {2u, 1u}) {
        Edit dialog;
        dialog.SetData(Edit::kModeEdit, &m_list, index, m_document.get());
        // This dialog returns kIdOk for an accepted OK even if nothing differs, as for "Duplicate"
        // here. The configuration dialog returns kIdCancel in that case.
        EXPECT_EQ(dialog.DoModal(), kIdOk);
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
    // The stored rule is only marked deleted; "Duplicate" gained nothing.
    const CLinkBehavior* rule = parts->GetBehaviors().FindBehavior(
        kLinkBehaviorClassWorkflow, kLinkRelationChildrenRestrict, kLinkParentStaysClosedWithChild);
    ASSERT_NE(rule, nullptr);
    // FindBehavior also returns rules marked deleted, so a non-null result alone does not mean
    // that the rule is in force.
    EXPECT_TRUE(rule->IsDeleted());
    EXPECT_TRUE(parts->HasParent());
    const CLinkDefinition* duplicate = m_list.GetDefinitionAt(1);
    EXPECT_FALSE(duplicate->HasParent());
    // Zero entries, not one marked deleted: the rule was ticked and cleared before OK, so nothing
    // was ever stored for it.
    EXPECT_EQ(duplicate->GetBehaviors().GetList(kLinkRelationParentRestricts)->GetEntryCount(), 0);
}

TEST_F(LinkDefinitionDlgsTest, ViewDataShowsWithoutListOrSnapshotAndChangesNothing) {
    CLinkDefinition* parts = m_list.GetDefinitionAt(2);
    // With a parent and no rules the "no restriction" radio is checked, which gives the view a
    // checked radio to show. Without a parent no radio would be.
    parts->GetBehaviors().SetHasParent(true);
    const std::string before = Bytes(*parts);
    m_runner.Queue([](QDialog& view) {
        EXPECT_EQ(view.windowTitle().toStdString(), Edit::kCaptionView);
        EXPECT_FALSE(Button(&view, kIdOk)->isVisible());
        EXPECT_EQ(Button(&view, kIdCancel)->text().toStdString(), "OK");
        for (const int32_t id : {Edit::kIdName, Edit::kIdDescription, Edit::kIdHasParent,
                                 Edit::kIdNoRestriction, Edit::kIdClosedInOrder}) {
            EXPECT_FALSE(Enabled(&view, id)) << id;
        }
        EXPECT_TRUE(Checked(&view, Edit::kIdNoRestriction));
        Click(&view, kIdCancel);
    });
    Edit dialog;
    dialog.SetViewData(Edit::kModeView, parts, m_document.get());
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(Bytes(*parts), before);
    // Without a definition: the error box and Cancel, nothing shown.
    Edit missing;
    missing.SetViewData(Edit::kModeView, nullptr, m_document.get());
    EXPECT_EQ(missing.DoModal(), kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Edit::kNoDefinition});
    // The one title is from the first view; the dialog without a definition never ran, it showed
    // just the error box.
    EXPECT_EQ(m_runner.Titles().size(), 1u);
}

TEST_F(LinkDefinitionDlgsTest, Keyboard) {
    // The definition: the name has the focus, Tab leaves the disabled
    // workflow choices out, F1 opens the mode's page, Enter is OK.
    m_runner.Queue([&](QDialog& add) {
        EXPECT_EQ(FocusId(), Edit::kIdName);
        // Seven stops, and the eighth entry is the name again, which proves that the walk wraps
        // round. The three radios and the four parent and child rules are skipped because a new
        // definition has no parent.
        EXPECT_EQ(TabWalk(8),
                  (std::vector<int32_t>{Edit::kIdName, Edit::kIdDescription, Edit::kIdHasParent,
                                        Edit::kIdClosedInOrder, Edit::kIdReopenedInInverseOrder,
                                        kIdOk, kIdCancel, Edit::kIdName}));
        KeyClick(QApplication::focusWidget(), Qt::Key_F1);
        NBFindControl(&add, Edit::kIdName)->setFocus();
        KeyClicks(QApplication::focusWidget(), "Brace");
        KeyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(add.isVisible());
    });
    Edit add;
    add.SetData(Edit::kModeAdd, &m_list, 0, m_document.get());
    EXPECT_EQ(add.DoModal(), kIdOk);
    EXPECT_EQ(m_list.GetDefinitionAt(4)->GetName().GetText(), std::string("Brace"));
    // Viewing: Enter closes through the one button left.
    m_runner.Queue([](QDialog& view) {
        // The key goes to the dialog itself, not to a field, since the fields are disabled in view
        // mode.
        KeyClick(&view, Qt::Key_Return);
        EXPECT_FALSE(view.isVisible());
    });
    Edit view;
    view.SetData(Edit::kModeView, &m_list, 1, m_document.get());
    EXPECT_EQ(view.DoModal(), kIdCancel);

    // The list: Escape after a change asks, Enter without one is Cancel.
    const std::string added = Bytes(m_list);
    EXPECT_EQ(RunConfig(Config::kModeFull,
                        [&](QDialog& dialog) {
                            List(&dialog)->setFocus();
                            KeyClick(QApplication::focusWidget(), Qt::Key_F1);
                            SelectRow(&dialog, 1);
                            Click(&dialog, Config::kIdActivate);
                            m_boxes.QueueAnswer(kIdNo);
                            KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
                        }),
              kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Config::kChangesQuestion});
    EXPECT_EQ(Bytes(m_list), added);
    EXPECT_EQ(RunConfig(Config::kModeFull,
                        [](QDialog& dialog) {
                            List(&dialog)->setFocus();
                            KeyClick(QApplication::focusWidget(), Qt::Key_Return);
                            EXPECT_FALSE(dialog.isVisible());
                        }),
              kIdCancel);
    // F1 was pressed twice, once in the add dialog and once in the configuration dialog, and the
    // pages are recorded in that order.
    EXPECT_EQ(m_app.m_helpPages, (std::vector<std::string>{Edit::kHelpAdd, Config::kHelpTopic}));
}

}  // namespace nb_link_definition_dlgs_test
