// The custom pop-up menu items dialog offscreen over a list built here, with
// a project document but no server: the button table by session and item,
// captions and view mode, the names it takes, deleting with a replacement
// and the renumbering, and the Cancel question. The sessions against the
// real servers are in tests/client/custom_field_items_test.cpp.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/config/fields/add_edit_name_dialog.h"
#include "client/config/fields/reassign_item_dialog.h"
#include "client/config/fields/setup_custom_drop_down_items.h"
#include "client/config/fields/setup_values_template.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/lists/sort_dialog.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/nb_lookup.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_setup_custom_items_test {

using Items = CSetupCustomDropDownItems;
using Setup = CSetupValuesTemplate;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;

// The id must exist in the dialog, as the result of the lookup is used without a null check.
bool Enabled(QWidget* dialog, int32_t id) {
    return NBFindControl(dialog, id)->isEnabled();
}

// Goes through QAbstractButton::click, which does nothing on a disabled button. Tests rely on that
// to show that a refused action changes nothing. A failed assertion leaves this helper, not the
// test that called it.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

CCustomListCtrl* List(QWidget* dialog) {
    return qobject_cast<CCustomListCtrl*>(NBFindControl(dialog, Setup::kIdList));
}

// Clears first so that the row ends up as the sole selection. The change of selection also makes
// the dialog update its buttons.
void SelectRow(QWidget* dialog, int32_t row) {
    CCustomListCtrl* list = List(dialog);
    list->clearSelection();
    list->SelectItem(row);
}

// Reads the names from the list box, not from the value list, so the result shows the display
// order and leaves out deleted values.
std::vector<std::string> Names(QWidget* dialog) {
    std::vector<std::string> names;
    CCustomListCtrl* list = List(dialog);
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
        names.push_back(list->GetItemText(row, 0).GetText());
    }
    return names;
}

// The name dialog's answer: the text typed, then OK.
CNBScriptedModalRunner::Step Answer(const char* text) {
    // The step keeps the bare pointer, so the text must outlive the modal run; string literals do.
    return [text](QDialog& ask) {
        auto* edit = qobject_cast<CNBEdit*>(NBFindControl(&ask, CAddEditNameDialog::kIdName));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // The edit may already hold a name, as it does when an item is edited, so the old text is
        // removed before typing.
        edit->selectAll();
        KeyClick(edit, Qt::Key_Delete);
        KeyClicks(edit, QString::fromLatin1(text));
        Click(&ask, kIdOk);
    };
}

// Serialises the list as it would go into a request, so that two states can be compared as a whole
// without checking field by field.
std::string Bytes(const CFieldItemNameEditObjList& list) {
    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Builds a value and hands it to the list. A recordId of -1 makes it a new item, while the
// positive ids here stand for stored ones. The returned pointer is for later checks and is not to
// be deleted by the test.
CFieldItemNameEditObj* AddItem(CFieldItemNameEditObjList& list, const char* name, int32_t order,
                               int32_t recordId, bool inUse = false) {
    auto* item = new CFieldItemNameEditObj;
    item->SetName(name);
    item->SetOrder(order);
    item->SetRecordID(recordId);
    item->SetInUse(inUse);
    list.AddSorted(item);
    return item;
}

// Holds a three-value list, a project document and the recorders that stand in for message boxes
// and modal runs. The dialog edits m_list in place, so a test that runs it several times sees the
// changes of earlier runs.
class SetupCustomItemsTest : public ::testing::Test {
protected:
    SetupCustomItemsTest() {
        // Stored "Low" (in use) and "Medium", new "Urgent"; orders out of
        // list order so the fill has to sort them.
        AddItem(m_list, "Medium", 2, 501);
        AddItem(m_list, "Low", 1, 500, true);
        AddItem(m_list, "Urgent", 3, -1);
        // Taken after the last insertion, as the reference for tests that expect no change at all.
        m_original = Bytes(m_list);
    }

    // The dialog in edit mode for an issue custom field, driven by the
    // first step; the others drive the dialogs it opens, in turn.
    int32_t Run(std::vector<CNBScriptedModalRunner::Step> steps, bool mayRestructure = true,
                int32_t windowsOpen = 0) {
        // Steps are used up in the order in which dialogs open, so the one for the items dialog
        // must come first and those for nested dialogs after it.
        for (auto& step : steps) {
            m_runner.Queue(std::move(step));
        }
        Items dialog;
        dialog.Init(kConfigModeEdit, NBKindCode("zddc"), "Platform");
        dialog.m_pList = &m_list;
        dialog.m_bMayRestructure = mayRestructure;
        dialog.m_nWindowsOpen = windowsOpen;
        // The field key stays 0, so these runs have no relationship to show and the document
        // serves for labels and the lookup.
        dialog.m_pDocument = m_document.get();
        return dialog.DoModal();
    }

    // Declaration order matters: the client is built from the folder's path, so the folder must
    // exist first, and it is destroyed after the client.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CFieldItemNameEditObjList m_list{0, 0};
    std::string m_original;
};

// Walks through session, window count and row, and checks the four item buttons for each
// combination. The row limits Up and Down, while the session, the windows and the item's own state
// decide Delete.
TEST_F(SetupCustomItemsTest, ButtonsFollowTheSessionTheWindowsAndWhetherTheItemIsStored) {
    ASSERT_NE(m_document, nullptr);
    struct Case {
        bool mayRestructure;
        int32_t windowsOpen;
        int32_t row;
        bool up, down, deletes;
    };
    // Rows: Low (stored), Medium (stored), Urgent (new).
    const Case cases[] = {
        {true, 0, 0, false, true, true},  {true, 0, 1, true, true, true},
        {true, 0, 2, true, false, true},  {false, 0, 0, false, true, false},
        {false, 0, 2, true, false, true}, {true, 2, 1, true, true, false},
        {true, 2, 2, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mayRestructure) + "/" + std::to_string(c.windowsOpen) + "/" +
                     std::to_string(c.row));
        Run({[&](QDialog& dialog) {
                EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Low", "Medium", "Urgent"}));
                EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
                // With nothing selected there is no chosen item, so the four buttons that act on
                // one must go off.
                List(&dialog)->clearSelection();
                for (const int32_t id :
                     {Setup::kIdUp, Setup::kIdDown, Setup::kIdEdit, Setup::kIdDelete}) {
                    EXPECT_FALSE(Enabled(&dialog, id)) << id;
                }
                // Sort needs two entries, not a selection.
                EXPECT_TRUE(Enabled(&dialog, Setup::kIdSort));
                SelectRow(&dialog, c.row);
                EXPECT_EQ(Enabled(&dialog, Setup::kIdUp), c.up);
                EXPECT_EQ(Enabled(&dialog, Setup::kIdDown), c.down);
                EXPECT_TRUE(Enabled(&dialog, Setup::kIdEdit));
                EXPECT_EQ(Enabled(&dialog, Setup::kIdDelete), c.deletes);
                Click(&dialog, kIdCancel);
            }},
            c.mayRestructure, c.windowsOpen);
        // Cases with a shared session or open windows put up a notice; it is dropped so that the
        // recorder starts empty for the next case.
        m_boxes.Clear();
    }
    // Opening, selecting and cancelling must leave the list byte for byte as it was, over all the
    // cases together.
    EXPECT_EQ(Bytes(m_list), m_original);
}

// Runs two kinds that name the field or not, in view and other modes. View mode must leave one
// visible button, which reads "OK" yet is the Cancel button and ends the dialog with kIdCancel.
TEST_F(SetupCustomItemsTest, CaptionsByKindAndModeAndTheViewModeTouchesNothing) {
    struct Case {
        int32_t kind;
        int32_t mode;
        const char* caption;
    };
    const Case cases[] = {
        {NBKindCode("zddc"), kConfigModeEdit, "Setup Platform Pop-up Menu"},
        {NBKindCode("eddi"), kConfigModeView, "View Platform Pop-up Menu"},
        {NBKindCode("dfct"), kConfigModeAdd, "Setup Custom Pop-up Menu"},
        {NBKindCode("dfct"), kConfigModeView, "View Custom Pop-up Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const bool view = c.mode == kConfigModeView;
        // Queued before the name dialog's answer below, since this dialog opens first.
        m_runner.Queue([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
            // The first entry is selected, so only Up is off outside view mode.
            EXPECT_FALSE(Enabled(&dialog, Setup::kIdUp));
            for (const int32_t id : {Setup::kIdSort, Setup::kIdEdit, Setup::kIdDown,
                                     Setup::kIdDelete, Setup::kIdAdd}) {
                EXPECT_EQ(Enabled(&dialog, id), !view) << id;
            }
            EXPECT_EQ(NBFindControl(&dialog, kIdOk)->isVisible(), !view);
            auto* cancel = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, kIdCancel));
            EXPECT_EQ(cancel->text().toStdString(), view ? "OK" : "Cancel");
            // A double click edits nothing in view mode.
            emit List(&dialog)->doubleClicked(List(&dialog)->Model().index(1, 0));
            if (!view) {
                EXPECT_EQ(m_runner.Titles().back(), "Edit Pop-up Menu Item");
            }
            cancel->click();
        });
        // Outside view mode the double click needs a name, and the rename marks the list as
        // modified, so Cancel needs a Yes as well. In view mode neither is queued because neither
        // dialog may appear.
        if (!view) {
            m_runner.Queue(Answer("Middle"));
            m_boxes.QueueAnswer(kIdYes);
        }
        Items dialog;
        dialog.Init(c.mode, c.kind, "Platform");
        dialog.m_pList = &m_list;
        dialog.m_bMayRestructure = true;
        // The document is left null, which DoModal accepts as long as the field key is 0.
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        // Without a document or field key nothing is told about deleting.
        EXPECT_EQ(m_boxes.Texts(), view ? std::vector<std::string>{}
                                        : std::vector<std::string>{Items::kCancelQuestion});
        m_boxes.Clear();
    }
}

// Checks that "high" is accepted beside "High", so uniqueness is judged with case, and that a name
// of spaces is refused with a message while the dialog asks again.
TEST_F(SetupCustomItemsTest, NamesDifferingInCaseAreTakenAndBlankNamesRefused) {
    AddItem(m_list, "High", 4, 502);
    EXPECT_EQ(Run({[&](QDialog& dialog) {
                       Click(&dialog, Setup::kIdAdd);
                       // The new item is selected.
                       EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 4);
                       // Uses up two queued steps: the first enters spaces and is refused, the
                       // second finds the spaces still there and cancels, so no sixth item
                       // appears.
                       Click(&dialog, Setup::kIdAdd);
                       EXPECT_EQ(Names(&dialog), (std::vector<std::string>{
                                                     "Low", "Medium", "Urgent", "High", "high"}));
                       Click(&dialog, kIdOk);
                   },
                   Answer("high"), Answer("   "),
                   [](QDialog& ask) {
                       // Asked again after the refusal, with the text kept.
                       auto* edit =
                           qobject_cast<CNBEdit*>(NBFindControl(&ask, CAddEditNameDialog::kIdName));
                       EXPECT_EQ(edit->text().toStdString(), "   ");
                       Click(&ask, kIdCancel);
                   }}),
              kIdOk);
    // Four titles for three clicks on the items dialog: the refused blank name makes the name
    // dialog run twice for one Add.
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Setup Platform Pop-up Menu", "Add Pop-up Menu Item",
                                        "Add Pop-up Menu Item", "Add Pop-up Menu Item"}));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CAddEditNameDialog::kBlankText});
    const CFieldItemNameEditObj* added = m_list.GetEditObjAt(m_list.GetCount());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(std::string(added->GetName().GetText()), "high");
    // Four rows were shown before the item was added, so it takes order 5.
    EXPECT_EQ(added->GetOrder(), 5);
    EXPECT_TRUE(added->IsNew());
}

// Deletes in a session that is not exclusive: the stored row must survive the click, the new one
// must go.
TEST_F(SetupCustomItemsTest, WithAnotherUserLoggedInOnlyANewItemCanBeDeleted) {
    EXPECT_EQ(
        Run({[&](QDialog& dialog) {
                SelectRow(&dialog, 1);
                // Delete is disabled for the stored Medium, so this click has no effect and the
                // three names stay.
                Click(&dialog, Setup::kIdDelete);
                EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Low", "Medium", "Urgent"}));
                SelectRow(&dialog, 2);
                // Urgent is row 2 of 3. Afterwards two rows are left and row 2 no longer exists,
                // so the selection falls back to row 1.
                Click(&dialog, Setup::kIdDelete);
                EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Low", "Medium"}));
                // The last entry went: the one before it is selected.
                EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 1);
                Click(&dialog, kIdOk);
            }},
            false),
        kIdOk);
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Someone else is currently using the project.\r\nYou will "
                                       "not be able to delete any existing items."});
    // The new item never reaches the server; the stored ones are untouched.
    ASSERT_EQ(m_list.GetCount(), 2u);
    for (ArrayIndexT i = 1; i <= m_list.GetCount(); ++i) {
        EXPECT_FALSE(m_list.GetEditObjAt(i)->IsDeleted());
    }
}

// The expected text has "defect" where the dialog's constant has a placeholder, which shows that
// the label comes from the project document.
TEST_F(SetupCustomItemsTest, OpenIssueWindowsAreToldWithTheProjectsLabel) {
    Run({[&](QDialog& dialog) { Click(&dialog, kIdCancel); }}, true, 2);
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"You currently have defect view/edit windows open. "
                                       "\r\nYou will not be able to delete any existing items."});
}

// Deletes Low, which is in use, once with "<not set>" and once with Urgent. Low stays in the list
// marked as deleted and records the order of its replacement, or 0 for none.
TEST_F(SetupCustomItemsTest, DeletingAnItemInUseStoresTheChosenReplacement) {
    struct Case {
        int32_t entry;  // in "New item:"
        int32_t replacement;
        bool replacementInUse;
    };
    // "New item:" offers <not set>, Medium, Urgent; Urgent is order 2
    // once Low has gone.
    const Case cases[] = {{0, 0, false}, {2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case needs its own list, because a delete cannot be undone in place.
        CFieldItemNameEditObjList list(0, 0);
        CFieldItemNameEditObj* low = AddItem(list, "Low", 1, 500, true);
        AddItem(list, "Medium", 2, 501);
        CFieldItemNameEditObj* urgent = AddItem(list, "Urgent", 3, -1);
        m_runner.Queue([&](QDialog& dialog) {
            SelectRow(&dialog, 0);
            // This click opens the replacement dialog, which the second queued step answers before
            // the names are read below.
            Click(&dialog, Setup::kIdDelete);
            EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Medium", "Urgent"}));
            EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
            Click(&dialog, kIdOk);
        });
        m_runner.Queue([&](QDialog& ask) {
            auto* items =
                qobject_cast<QComboBox*>(NBFindControl(&ask, CReassignItemDialog::kIdNewItem));
            // Three entries: "<not set>" and the two other values. Low itself is left out, and
            // "<Leave as is>" is not offered for custom fields.
            ASSERT_EQ(items->count(), 3);
            EXPECT_EQ(items->itemText(0).toStdString(), CReassignItemDialog::kNotSet);
            items->setCurrentIndex(c.entry);
            Click(&ask, kIdOk);
        });
        Items dialog;
        dialog.Init(kConfigModeEdit, NBKindCode("zddc"), "Platform");
        dialog.m_pList = &list;
        dialog.m_bMayRestructure = true;
        dialog.m_pDocument = m_document.get();
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        EXPECT_EQ(m_runner.Titles().back(), CReassignItemDialog::kCaption);
        // Reading low here is possible because a stored value is flagged and kept, so the pointer
        // is still good.
        EXPECT_TRUE(low->IsDeleted());
        EXPECT_EQ(low->GetReassignTo(), c.replacement);
        EXPECT_EQ(urgent->GetOrder(), 2);
        // Urgent inherits the records of Low and with them the in-use mark; with "<not set>" it
        // stays unused.
        EXPECT_EQ(urgent->IsInUse(), c.replacementInUse);
    }
}

// Checks what a delete does to replacements recorded earlier. Those are stored as orders, so they
// must move when the orders do.
TEST_F(SetupCustomItemsTest, RenumberingAfterADeleteMakesNoExceptionForLeaveAsIs) {
    // Stored deleted values: one whose records stay, one that moves to
    // Urgent (order 3 → 2 once Medium goes), one that moved to Medium.
    CFieldItemNameEditObj* kept = AddItem(m_list, "Kept", 4, 600);
    kept->SetDeleted(true);
    kept->SetReassignTo(-3);
    CFieldItemNameEditObj* moved = AddItem(m_list, "Moved", 4, 601);
    moved->SetDeleted(true);
    moved->SetReassignTo(3);
    CFieldItemNameEditObj* toMedium = AddItem(m_list, "ToMedium", 4, 602);
    toMedium->SetDeleted(true);
    toMedium->SetReassignTo(2);
    EXPECT_EQ(Run({[&](QDialog& dialog) {
                  // Row 1 is Medium, since the three values already deleted have no rows. It is
                  // not in use, so no replacement dialog opens and no second step is queued.
                  SelectRow(&dialog, 1);
                  Click(&dialog, Setup::kIdDelete);
                  Click(&dialog, kIdOk);
              }}),
              kIdOk);
    // -3 gets no special treatment here because OnDelete passes false as the last argument, so it
    // becomes 0.
    EXPECT_EQ(kept->GetReassignTo(), 0);
    // Urgent moved from order 3 to 2, and the reference to it moved along.
    EXPECT_EQ(moved->GetReassignTo(), 2);
    // Medium had no replacement of its own.
    EXPECT_EQ(toMedium->GetReassignTo(), 0);
}

// A move alone must count as a change. The first Cancel is answered No and keeps the dialog open;
// the second is answered Yes and ends it.
TEST_F(SetupCustomItemsTest, CancelAfterOnlyReorderingAsksAndNoStays) {
    EXPECT_EQ(Run({[&](QDialog& dialog) {
                  SelectRow(&dialog, 1);
                  Click(&dialog, Setup::kIdUp);
                  // Medium and Low have swapped orders, and the selection went up with Medium to
                  // row 0.
                  EXPECT_EQ(Names(&dialog), (std::vector<std::string>{"Medium", "Low", "Urgent"}));
                  EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
                  // The answer must be queued before the click, because the question is asked and
                  // answered inside it.
                  m_boxes.QueueAnswer(kIdNo);
                  Click(&dialog, kIdCancel);
                  EXPECT_TRUE(dialog.isVisible());
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, kIdCancel);
              }}),
              kIdCancel);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{Items::kCancelQuestion, Items::kCancelQuestion}));
    // The style puts the default on the second button, so Enter means No.
    EXPECT_EQ(m_boxes.Boxes().front().style, kMbYesNo | kMbIconExclamation | kMbDefButton2);
}

// A change is made first, so that the forced logoff is the sole reason for the question not to
// appear.
TEST_F(SetupCustomItemsTest, AForcedLogoffEndsTheDialogWithoutAsking) {
    EXPECT_EQ(Run({[&](QDialog& dialog) {
                  SelectRow(&dialog, 1);
                  Click(&dialog, Setup::kIdUp);
                  // The flag outlives this dialog, so it is set just around the reject and cleared
                  // at once to keep it from affecting other tests.
                  NBSetLogoffForced(true);
                  dialog.reject();
                  NBSetLogoffForced(false);
              }}),
              kIdCancel);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Sorts up, then down, and stores the result. A second run on the same list shows that the
// modified mark belongs to the dialog object and not to the list.
TEST_F(SetupCustomItemsTest, SortingByNameIgnoresCaseAndAnUnchangedCancelAsksNothing) {
    // The lower-case name would come after the others in a plain byte comparison, so its place at
    // the top proves that case is ignored.
    AddItem(m_list, "apple", 4, 503);
    EXPECT_EQ(Run({[&](QDialog& dialog) {
                       Click(&dialog, Setup::kIdSort);
                       EXPECT_EQ(Names(&dialog),
                                 (std::vector<std::string>{"apple", "Low", "Medium", "Urgent"}));
                       // The second sort dialog is answered with descending, so the names on OK
                       // are the reverse of those just checked.
                       Click(&dialog, Setup::kIdSort);
                       Click(&dialog, kIdOk);
                   },
                   [](QDialog& sort) { Click(&sort, kIdOk); },
                   [](QDialog& sort) {
                       Click(&sort, CSortDialog::kDescendingId);
                       Click(&sort, kIdOk);
                   }}),
              kIdOk);
    // Puts the names in place by their stored order, not by list position. An order outside 1 to 4
    // makes at() throw, and a duplicate leaves an empty string that fails the comparison.
    std::vector<std::string> byOrder(4);
    for (ArrayIndexT i = 1; i <= m_list.GetCount(); ++i) {
        const CFieldItemNameEditObj* item = m_list.GetEditObjAt(i);
        byOrder.at(item->GetOrder() - 1) = item->GetName().GetText();
    }
    EXPECT_EQ(byOrder, (std::vector<std::string>{"Urgent", "Medium", "Low", "apple"}));

    m_boxes.Clear();
    // No step makes a change this time, so Cancel closes without a question although the list was
    // sorted earlier.
    EXPECT_EQ(Run({[&](QDialog& dialog) { Click(&dialog, kIdCancel); }}), kIdCancel);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Checks both refusals in turn: first no list, then a list and a field key without a document. The
// null name must read as empty.
TEST_F(SetupCustomItemsTest, WithoutAListOrWithAFieldKeyButNoDocumentNothingShows) {
    Items dialog;
    dialog.Init(kConfigModeEdit, NBKindCode("zddc"), nullptr);
    EXPECT_EQ(dialog.GetFieldName(), CNBString(""));
    EXPECT_EQ(dialog.DoModal(), kConfigNotShown);
    dialog.m_pList = &m_list;
    dialog.m_nFieldKey = 301;
    EXPECT_EQ(dialog.DoModal(), kConfigNotShown);
    // No title recorded means that the modal runner was never reached.
    EXPECT_TRUE(m_runner.Titles().empty());
}

// Runs a field as child, as both, as parent with and without the right, and without a key. It
// checks which controls show, that the choice is stored on OK, and how the dialog's height follows
// the form.
TEST_F(SetupCustomItemsTest, TheRelationshipGroupFollowsTheFieldsRoleAndOkStoresTheChoice) {
    constexpr int32_t kPlatform = MakeFieldKey(0, 301);
    constexpr int32_t kPriority = MakeFieldKey(0, 5);
    constexpr int32_t kComponent = MakeFieldKey(0, 24);
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> relations;
        int32_t fieldKey;
        bool mayConfigure;
        const char* childNote;  // null: hidden
        bool parentNote;
    };
    // In the last case the document does hold a relation for the field, but key 0 keeps the dialog
    // from looking it up, so the group stays hidden.
    const Case cases[] = {
        {"child",
         {{kPriority, kPlatform}},
         kPlatform,
         true,
         CValueRelationshipGroup::kChildNote,
         false},
        {"both",
         {{kPriority, kPlatform}, {kPlatform, kComponent}},
         kPlatform,
         true,
         Items::kBothNote,
         false},
        {"parent", {{kPlatform, kComponent}}, kPlatform, true, nullptr, true},
        {"parent without the right", {{kPlatform, kComponent}}, kPlatform, false, nullptr, false},
        {"no field key", {{kPriority, kPlatform}}, 0, true, nullptr, false},
    };
    std::map<std::string, int> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set lists the rights to withhold: it is empty when configuring is allowed, and holds
        // 105, the number the dialog asks about, when it is not.
        std::unique_ptr<CDBDoc> document = nb_defect_links_test::LinkProject(
            c.mayConfigure ? std::set<int32_t>{} : std::set<int32_t>{105});
        auto* relations = new CRelationalFieldRecordList;
        for (const auto& [parent, child] : c.relations) {
            relations->Append(std::make_unique<CRelationalFieldRecord>(parent, child));
        }
        document->GetLookup()->SetRelationalFieldRecords(relations, true);
        CFieldItemNameEditObjList list(0, 0);
        AddItem(list, "Linux", 1, 700);
        // Starts at 1, "all parents", so that choosing "no parents" makes a visible difference and
        // a hidden group can be seen to leave it alone.
        list.SetOption(1);
        m_runner.Queue([&](QDialog& dialog) {
            auto shown = [&](int32_t id) { return NBFindControl(&dialog, id)->isVisible(); };
            EXPECT_EQ(shown(Setup::kIdChildNote), c.childNote != nullptr);
            EXPECT_EQ(shown(Setup::kIdAllParents), c.childNote != nullptr);
            EXPECT_EQ(shown(Setup::kIdNoParents), c.childNote != nullptr);
            EXPECT_EQ(shown(Setup::kIdParentNote), c.parentNote);
            EXPECT_EQ(shown(Setup::kIdGroup), c.childNote != nullptr || c.parentNote);
            if (c.childNote != nullptr) {
                auto* note = qobject_cast<QLabel*>(NBFindControl(&dialog, Setup::kIdChildNote));
                // The label shows plain line feeds, so the carriage returns in the constant are
                // removed before comparing.
                EXPECT_EQ(note->text().toStdString(),
                          QString::fromLatin1(c.childNote)
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                              .toStdString());
                auto* all =
                    qobject_cast<QRadioButton*>(NBFindControl(&dialog, Setup::kIdAllParents));
                EXPECT_TRUE(all->isChecked());
                // Turns the option from 1 to 0 on OK. The two parent-only cases and the one
                // without a key skip this and must keep 1.
                Click(&dialog, Setup::kIdNoParents);
            }
            // Heights are collected by case name and compared after the loop, since what matters
            // is their relation and not a size in pixels.
            heights[c.name] = dialog.height();
            Click(&dialog, kIdOk);
        });
        Items dialog;
        dialog.Init(kConfigModeEdit, NBKindCode("zddc"), "Platform");
        dialog.m_pList = &list;
        dialog.m_bMayRestructure = true;
        dialog.m_pDocument = document.get();
        dialog.m_nFieldKey = c.fieldKey;
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        // Only the radio buttons change the flag.
        EXPECT_EQ(list.GetOption(), c.childNote != nullptr ? 0 : 1);
    }
    // A parent and child field keeps the child form's size; the parent note
    // alone and the hidden group shrink the dialog.
    EXPECT_EQ(heights["both"], heights["child"]);
    EXPECT_LT(heights["parent"], heights["child"]);
    EXPECT_LT(heights["no field key"], heights["parent"]);
    EXPECT_EQ(heights["parent without the right"], heights["no field key"]);
}

}  // namespace nb_setup_custom_items_test
