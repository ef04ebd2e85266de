// The custom fields dialog and the field properties dialog offscreen over a
// list built here, without a server: the button table by session state,
// the format texts, deleting and moving, OK and Cancel with and without
// changes, the limit, the property controls by kind, the properties'
// checks, and a cancelled edit put back with its pop-up items. The
// sessions against the real servers are in
// tests/client/custom_fields_dialog_test.cpp.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_entries.h"
#include "client/config/fields/add_edit_custom_field.h"
#include "client/config/fields/custom_fields_dialog.h"
#include "client/config/fields/custom_fields_list_ctrl.h"
#include "client/config/fields/setup_custom_drop_down_items.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/nb_lookup.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_custom_fields_dialogs_test {

using Fields = CCustomFieldsDialog;
using Props = CAddEditCustomField;
using nb_focus_walk::FocusId;
using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;

// A missing control fails the test here with its id, and the caller gets null.
QWidget* Control(QWidget* dialog, int32_t id) {
    QWidget* found = NBFindControl(dialog, id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

// click() does nothing on a disabled button, so a step that relies on the effect also proves the
// button was enabled. The function returns void because ASSERT_NE needs that.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(Control(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

bool Enabled(QWidget* dialog, int32_t id) {
    return Control(dialog, id)->isEnabled();
}

// isVisible is true only while the dialog itself is on screen, so this belongs inside a step and
// not after DoModal.
bool Shown(QWidget* dialog, int32_t id) {
    return Control(dialog, id)->isVisible();
}

// Reads the text by the kind of control. A group box has a title and is no button, so it needs its
// own branch before the last one, which takes the control for a button.
std::string Text(QWidget* dialog, int32_t id) {
    QWidget* control = Control(dialog, id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text().toStdString();
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return combo->currentText().toStdString();
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        return group->title().toStdString();
    }
    return qobject_cast<QAbstractButton*>(control)->text().toStdString();
}

// Sends real key events, so length limits and input filters act as they do for a user; typing 12a
// into the size box leaves 12. The old content is deleted first, so an empty text clears the box.
void Type(QWidget* dialog, int32_t id, const std::string& text) {
    auto* edit = qobject_cast<CNBEdit*>(Control(dialog, id));
    edit->setFocus();
    edit->selectAll();
    KeyClick(edit, Qt::Key_Delete);
    KeyClicks(edit, QString::fromStdString(text));
}

// setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the signal
// is sent by hand to make the dialog react.
void ChooseType(QWidget* dialog, const char* text) {
    auto* type = qobject_cast<QComboBox*>(Control(dialog, Props::kIdType));
    const int row = type->findText(QString::fromLatin1(text));
    ASSERT_GE(row, 0) << text;
    type->setCurrentIndex(row);
    emit type->activated(row);
}

CCustomFieldsListCtrl* List(QWidget* dialog) {
    return qobject_cast<CCustomFieldsListCtrl*>(Control(dialog, Fields::kIdList));
}

// Clearing first matters for row -1, which then leaves nothing selected.
void SelectRow(QWidget* dialog, int32_t row) {
    List(dialog)->clearSelection();
    List(dialog)->SelectItem(row);
}

// Joins the three columns of a row as name|format|code, so one comparison covers content and
// order.
std::vector<std::string> Rows(QWidget* dialog) {
    std::vector<std::string> rows;
    CCustomFieldsListCtrl* list = List(dialog);
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
        rows.push_back(std::string(list->GetItemText(row, 0).GetText()) + "|" +
                       list->GetItemText(row, 1).GetText() + "|" +
                       list->GetItemText(row, 2).GetText());
    }
    return rows;
}

// The serialised list, for comparing the whole state before and after a run in one step.
std::string Bytes(const CNBFieldDefinitionListEditObj& list) {
    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// The same for the members of one definition.
std::string Bytes(const CNBFieldDefinitionEditObj& definition) {
    CNBReqBuffer buffer;
    definition.WriteMembersToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Creates a definition of owner 0 in the list and returns it for further changes; the list keeps
// it. The code and the long label derive from the name: Build gets Z_Build and "Build label". Edit
// boxes get size 40 and other kinds 0.
CNBFieldDefinitionEditObj* AddField(CNBFieldDefinitionListEditObj& list, int32_t recordId,
                                    int16_t fieldId, const char* name, int16_t kind, int32_t opts,
                                    int32_t position, bool active = true) {
    const std::string code = std::string("Z_") + name;
    auto* field = static_cast<CNBFieldDefinitionEditObj*>(
        list.CreateDefinition(kRecordKindDefect, 0, fieldId, code.c_str(), 15, name,
                              (std::string(name) + " label").c_str(), "", kind, opts, true, false,
                              true, -1, kind == kFieldControlEdit ? 40 : 0, position, active));
    field->SetRecordID(recordId);
    return field;
}

// Makes a pop-up item with a raw new; the tests pass it straight to AddSorted and keep no pointer
// to it.
CFieldItemNameEditObj* EditItem(const char* name, int32_t order, int32_t recordId) {
    auto* item = new CFieldItemNameEditObj;
    item->SetName(name);
    item->SetOrder(order);
    item->SetRecordID(recordId);
    return item;
}

// Gives each test a list with three rows to show, Platform, Build and Seen at positions 1 to 3,
// among entries that must stay hidden. Message boxes are recorded and answered from a queue, and
// modal dialogs are driven by queued steps.
class CustomFieldsDialogsTest : public ::testing::Test {
protected:
    CustomFieldsDialogsTest() {
        // The fixed fields (no position) stay out of the rows; an event's
        // field and a deleted one too.
        AddFixedIssueFieldDefinitions(m_list);
        AddField(m_list, 11, 301, "Platform", kFieldControlPopup, 0, 1)->CreateItemList();
        // Build is inactive, which must grey its row but not remove it.
        AddField(m_list, 12, 302, "Build", kFieldControlEdit, kFieldValueInteger, 2, false);
        AddField(m_list, 13, 303, "Seen", kFieldControlDate, kFieldValueDateTime, 3);
        // Gone shares position 2 with Build, so a search by position that forgot the deleted mark
        // could return the wrong field.
        AddField(m_list, 14, 304, "Gone", kFieldControlCheckBox, 0, 2)->SetDeleted(true);
        // Cause repeats both the field ID 301 and the position 1 of Platform and differs by its
        // owner, so the owner has to take part in each match.
        AddField(m_list, 15, 301, "Cause", kFieldControlPopup, 0, 1)->SetEntityRID(1);
        // Taken last, so that it covers all the entries above.
        m_original = Bytes(m_list);
    }

    // Runs a fresh dialog over the shared m_list with a limit of 100. Changes accepted in one run
    // are still there in the next one of the same test.
    int32_t RunFields(CNBScriptedModalRunner::Step step, bool exclusive = true,
                      bool windows = false, int32_t mode = kConfigModeEdit,
                      int16_t display = Fields::kDisplayFirst) {
        // The step must be queued before DoModal, which blocks until the step has closed the
        // dialog.
        m_runner.Queue(std::move(step));
        Fields dialog;
        dialog.Init(kRecordKindDefect, 0, m_document.get(), &m_list, mode, exclusive, windows, 100,
                    display);
        const int32_t result = dialog.DoModal();
        // Copied out because the dialog is gone when the function returns.
        m_display = dialog.GetDisplayOption();
        return result;
    }

    NBTempFolder m_prefs;
    // Built from the folder's root, so m_prefs must be declared before it and is destroyed after
    // it.
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CNBFieldDefinitionListEditObj m_list;
    std::string m_original;
    // -2 is none of the display options, so a value that was never copied back shows up.
    int16_t m_display = -2;
};

// Runs the dialog once per session state and compares the buttons with the table. Each run also
// checks the opening state, and none may change the list.
TEST_F(CustomFieldsDialogsTest, ButtonsFollowTheSessionTheSelectionAndTheMode) {
    struct Case {
        const char* what;
        bool exclusive, windows;
        int32_t mode;
        int32_t row;
        bool add, edit, remove, up, down, radios;
    };
    // Rows 0, 1 and 2 are the pop-up, the inactive edit box and the date field. Without an
    // exclusive session, or with windows open, Edit depends on the kind, which is why both the
    // pop-up and another kind appear for each. In view mode Edit is on, and the radios still
    // follow the session alone.
    const Case cases[] = {
        {"first", true, false, kConfigModeEdit, 0, true, true, true, false, true, true},
        {"middle", true, false, kConfigModeEdit, 1, true, true, true, true, true, true},
        {"last", true, false, kConfigModeEdit, 2, true, true, true, true, false, true},
        {"none", true, false, kConfigModeEdit, -1, true, false, false, false, false, true},
        {"others, pop-up", false, false, kConfigModeEdit, 0, false, true, false, false, false,
         false},
        {"others, edit box", false, false, kConfigModeEdit, 1, false, false, false, false, false,
         false},
        {"windows, pop-up", true, true, kConfigModeEdit, 0, false, true, false, false, false,
         false},
        {"windows, date", true, true, kConfigModeEdit, 2, false, false, false, false, false, false},
        {"view", true, false, kConfigModeView, 1, false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cancel closes at once in each case, because selecting a row is no change.
        EXPECT_EQ(RunFields(
                      [&](QDialog& dialog) {
                          EXPECT_EQ(dialog.windowTitle().toStdString(), Fields::kCaption);
                          EXPECT_EQ(Rows(&dialog),
                                    (std::vector<std::string>{"Platform|Pop-up Menu|%Z_Platform%",
                                                              "Build|Integer|%Z_Build%",
                                                              "Seen|Date/Time|%Z_Seen%"}));
                          // The dialog opens with the first row selected; the row of the case is
                          // chosen further down.
                          EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
                          EXPECT_EQ(List(&dialog)->RowLook(1), EListRowLook::kDisabled);
                          EXPECT_FALSE(Shown(&dialog, Fields::kIdInactivate));
                          EXPECT_TRUE(
                              qobject_cast<QRadioButton*>(Control(&dialog, Fields::kIdDisplayFirst))
                                  ->isChecked());
                          // From here on the buttons must follow the new selection with no other
                          // call.
                          SelectRow(&dialog, c.row);
                          EXPECT_EQ(Enabled(&dialog, Fields::kIdAdd), c.add);
                          EXPECT_EQ(Enabled(&dialog, Fields::kIdEdit), c.edit);
                          EXPECT_EQ(Enabled(&dialog, Fields::kIdDelete), c.remove);
                          EXPECT_EQ(Enabled(&dialog, Fields::kIdUp), c.up);
                          EXPECT_EQ(Enabled(&dialog, Fields::kIdDown), c.down);
                          EXPECT_EQ(Enabled(&dialog, Fields::kIdDisplayAll), c.radios);
                          EXPECT_EQ(Text(&dialog, Fields::kIdEdit),
                                    c.mode == kConfigModeView ? "View" : "Edit");
                          // View mode has no OK button, so Cancel is the way out for all cases.
                          EXPECT_EQ(Shown(&dialog, kIdOk), c.mode != kConfigModeView);
                          Click(&dialog, kIdCancel);
                      },
                      c.exclusive, c.windows, c.mode),
                  kIdCancel);
        EXPECT_EQ(Bytes(m_list), m_original);
    }
    // A question in any of the runs would have left a text here.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The text depends on the kind and, for some kinds, on the value options as well, so the table
// pairs both.
TEST_F(CustomFieldsDialogsTest, TheFormatTextOfEachKindAndDataType) {
    struct Case {
        int16_t kind;
        int32_t opts;
        const char* text;
    };
    // Combinations without a name give an empty text: an edit box holding a date and time, and the
    // kinds 0 and 9. A date field reads Date/Time or Date depending on its option.
    const Case cases[] = {
        {kFieldControlPopup, 0, "Pop-up Menu"},
        {kFieldControlEdit, kFieldValueText, "String"},
        {kFieldControlEdit, kFieldValueInteger, "Integer"},
        {kFieldControlEdit, kFieldValueDecimal, "Decimal Number"},
        {kFieldControlEdit, kFieldValueHyperlink, "Hyperlink"},
        {kFieldControlEdit, kFieldValueDateTime, ""},
        {kFieldControlEdit, kFieldValueMultiLine, "Edit Box"},
        {kFieldControlCheckBox, 0, "Check Box"},
        {kFieldControlDate, kFieldValueDateTime, "Date/Time"},
        {kFieldControlDate, 0, "Date"},
        {kFieldControlVersionPopup, 0, "Version Pop-up Menu"},
        {0, 0, ""},
        {9, 0, ""},
    };
    for (const Case& c : cases) {
        CNBFieldDefinitionEditObj field;
        field.SetFieldType(c.kind);
        field.SetFieldOpts(c.opts);
        EXPECT_EQ(std::string(Fields::GetFormatText(&field).GetText()), c.text)
            << c.kind << "/" << c.opts;
    }
    // The null branch returns before anything is read from the definition.
    EXPECT_TRUE(Fields::GetFormatText(nullptr).IsEmpty());
}

// Follows four deletions through one run: a refused one and three confirmed ones for stored fields
// and a new one, checking the selection and the positions after them.
TEST_F(CustomFieldsDialogsTest, DeletingClosesThePositionsAndAnAddedFieldGoesWhole) {
    EXPECT_EQ(RunFields([&](QDialog& dialog) {
                  // A new field at the end, then deleted: removed, not marked.
                  m_runner.Queue([](QDialog& add) {
                      // This inner step was queued before the click on Add, because that click
                      // runs the properties dialog and returns only when it has closed.
                      EXPECT_EQ(add.windowTitle().toStdString(), Props::kCaptionAdd);
                      Type(&add, Props::kIdName, "Spare");
                      Type(&add, Props::kIdLongLabel, "Spare label");
                      Type(&add, Props::kIdCode, "SPARE");
                      Click(&add, kIdOk);
                  });
                  Click(&dialog, Fields::kIdAdd);
                  ASSERT_EQ(Rows(&dialog).size(), 4u);
                  // Three fields became four, so the new one is at row 3.
                  EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 3);
                  // Counts the whole list, including the fixed and hidden entries, to tell a
                  // removal from a mark.
                  const ArrayIndexT count = m_list.GetCount();
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, Fields::kIdDelete);
                  // The server never stored this field, so there is nothing to mark and the entry
                  // itself goes.
                  EXPECT_EQ(m_list.GetCount(), count - 1);
                  // The last row was deleted, so the selection falls back to the new last row.
                  EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 2);
                  // The middle one: marked, and the one after it moves up.
                  SelectRow(&dialog, 1);
                  // No must keep the field and its selection, because the next click deletes the
                  // same row.
                  m_boxes.QueueAnswer(kIdNo);
                  Click(&dialog, Fields::kIdDelete);
                  EXPECT_EQ(Rows(&dialog).size(), 3u);
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, Fields::kIdDelete);
                  // Row 1 stays selected and now holds Seen, which moved up from position 3 to 2.
                  EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 1);
                  // The last one: the new last row is selected.
                  m_boxes.QueueAnswer(kIdYes);
                  // Seen is now the last row, so this deletion takes the branch that moves no
                  // positions.
                  Click(&dialog, Fields::kIdDelete);
                  EXPECT_EQ(Rows(&dialog),
                            (std::vector<std::string>{"Platform|Pop-up Menu|%Z_Platform%"}));
                  EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 0);
                  Click(&dialog, kIdOk);
              }),
              kIdOk);
    const std::string question = NBConfigText(m_document.get(), Fields::kDeleteQuestion).GetText();
    // One question for the new field, two for Build, refused and then accepted, and one for Seen.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(4, question));
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNo | kMbDefButton2);
    EXPECT_EQ(m_list.FindByShortLabel(kRecordKindDefect, "Spare"), nullptr);
    // A search by record ID still finds fields that are marked deleted.
    const CNBFieldDefinition* build = m_list.FindByRecordId(kRecordKindDefect, 12);
    const CNBFieldDefinition* seen = m_list.FindByRecordId(kRecordKindDefect, 13);
    EXPECT_TRUE(build->IsDeleted());
    EXPECT_TRUE(seen->IsDeleted());
    EXPECT_EQ(seen->GetPosition(), 2) << "moved up before it went";
    // Platform alone is left; Gone and the event's field do not count.
    EXPECT_EQ(m_list.CountLiveCustomFieldsOfOwner(kRecordKindDefect, 0), 1);
}

// Checks that the relationship question comes before the delete question, and just for a field
// that is a parent.
TEST_F(CustomFieldsDialogsTest, DeletingAParentFieldAsksAboutItsRelationshipsFirst) {
    auto relations = std::make_unique<CRelationalFieldRecordList>();
    // The key combines owner 0 with field ID 301, which is Platform, the row selected when the
    // dialog opens.
    relations->Append(std::make_unique<CRelationalFieldRecord>(MakeFieldKey(0, 301), 5));
    // release() gives up the pointer, so this test no longer deletes the records.
    m_document->GetLookup()->SetRelationalFieldRecords(relations.release(), true);
    const std::string relationQuestion =
        NBConfigText(m_document.get(), Fields::kRelationshipQuestion).GetText();
    const std::string deleteQuestion =
        NBConfigText(m_document.get(), Fields::kDeleteQuestion).GetText();
    RunFields([&](QDialog& dialog) {
        // No to the first question keeps the field and asks nothing more.
        m_boxes.QueueAnswer(kIdNo);
        Click(&dialog, Fields::kIdDelete);
        EXPECT_EQ(Rows(&dialog).size(), 3u);
        // A field that is no parent gets only the second question.
        SelectRow(&dialog, 1);
        // Build is no parent, so this single answer goes to the delete question.
        m_boxes.QueueAnswer(kIdNo);
        Click(&dialog, Fields::kIdDelete);
        SelectRow(&dialog, 0);
        // Two answers for two questions; the queue is used in the order it was filled.
        m_boxes.QueueAnswer(kIdYes);
        m_boxes.QueueAnswer(kIdYes);
        Click(&dialog, Fields::kIdDelete);
        EXPECT_EQ(Rows(&dialog).size(), 2u);
        Click(&dialog, kIdOk);
    });
    // The four texts in order show which question each answer met: relationship alone, delete
    // alone, then both.
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{relationQuestion, deleteQuestion,
                                                         relationQuestion, deleteQuestion}));
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNo | kMbIconExclamation | kMbDefButton2);
    EXPECT_EQ(m_boxes.Boxes()[1].style, kMbYesNo | kMbDefButton2);
    // The placeholder must have been replaced by the document's own term.
    EXPECT_EQ(relationQuestion.find("%DFLP_L%"), std::string::npos);
    // Platform was a stored field, so it is marked and stays in the list.
    EXPECT_TRUE(m_list.FindByRecordId(kRecordKindDefect, 11)->IsDeleted());
}

// Adds one field of each listed kind in separate runs over the same list, so the positions
// continue at 4, 5 and 6.
TEST_F(CustomFieldsDialogsTest, AnAddedFieldTakesTheNextPositionAndItsKindsDefault) {
    struct Case {
        const char* type;
        int32_t defaultValue;
    };
    // The pop-up menu and the edit box get their default from OnAdd after the properties dialog
    // has closed; the check box is left as created.
    const Case cases[] = {{"Pop-Up Menu", -1}, {"Edit Box", -4}, {"Check Box", -4}};
    int32_t position = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(RunFields([&](QDialog& dialog) {
                      m_runner.Queue([&](QDialog& add) {
                          ChooseType(&add, c.type);
                          Type(&add, Props::kIdName, c.type);
                          Type(&add, Props::kIdLongLabel, std::string(c.type) + " long");
                          // The position doubles as the code, which keeps the codes of the three
                          // fields distinct.
                          Type(&add, Props::kIdCode, std::to_string(position));
                          Click(&add, kIdOk);
                      });
                      Click(&dialog, Fields::kIdAdd);
                      Click(&dialog, kIdOk);
                  }),
                  kIdOk);
        const CNBFieldDefinition* added = m_list.FindByShortLabel(kRecordKindDefect, c.type);
        ASSERT_NE(added, nullptr);
        // The increment prepares the expected position, and the code, of the next run.
        EXPECT_EQ(added->GetPosition(), position++);
        // The field stays new until a server stores it, yet its provisional ID must already place
        // it among the custom fields.
        EXPECT_TRUE(added->IsNew());
        EXPECT_TRUE(added->IsCustomField());
        // A check box keeps what a new definition starts with.
        EXPECT_EQ(added->GetDefaultVal(), c.defaultValue);
    }
}

// Covers both ways out of the dialog, without changes, with the option alone changed, and with
// changes that are thrown away.
TEST_F(CustomFieldsDialogsTest, OkWithoutAChangeCancelsAndCancelNoPutsEverythingBack) {
    // Down and up again, the same option clicked: nothing changed.
    for (const int32_t button : {kIdOk, kIdCancel}) {
        EXPECT_EQ(RunFields([&](QDialog& dialog) {
                      // The selection moves along with the field, so the click on Up below takes
                      // the same field back to its place.
                      Click(&dialog, Fields::kIdDown);
                      EXPECT_EQ(Rows(&dialog)[1], "Platform|Pop-up Menu|%Z_Platform%");
                      EXPECT_EQ(List(&dialog)->GetSelectedIndex(), 1);
                      Click(&dialog, Fields::kIdUp);
                      Click(&dialog, Fields::kIdDisplayFirst);
                      Click(&dialog, button);
                  }),
                  kIdCancel);
    }
    // With the bytes equal to the snapshot, neither button may ask.
    EXPECT_TRUE(m_boxes.Texts().empty());
    // Only the option changed: that is a change the opener saves.
    EXPECT_EQ(RunFields([](QDialog& dialog) {
                  Click(&dialog, Fields::kIdDisplayFirstTwo);
                  Click(&dialog, kIdOk);
              }),
              kIdOk);
    // The opener reads the choice from GetDisplayOption after OK.
    EXPECT_EQ(m_display, Fields::kDisplayFirstTwo);
    // Cancel asks; Cancel stays, No restores the list and the option.
    EXPECT_EQ(RunFields(
                  [&](QDialog& dialog) {
                      // Platform moves to row 1 and stays selected, so the deletion below hits it.
                      // A move, a new option and a deletion are then all pending when Cancel is
                      // clicked.
                      Click(&dialog, Fields::kIdDown);
                      Click(&dialog, Fields::kIdDisplayAll);
                      // Answers the delete question.
                      m_boxes.QueueAnswer(kIdYes);
                      Click(&dialog, Fields::kIdDelete);
                      // The next two answers are for the two clicks on Cancel: the first keeps the
                      // dialog open, the second discards the changes.
                      m_boxes.QueueAnswer(kIdCancel);
                      m_boxes.QueueAnswer(kIdNo);
                      Click(&dialog, kIdCancel);
                      EXPECT_TRUE(dialog.isVisible());
                      Click(&dialog, kIdCancel);
                      EXPECT_FALSE(dialog.isVisible());
                  },
                  true, false, kConfigModeEdit, Fields::kDisplayFirst),
              kIdCancel);
    // The order, the positions and the deleted mark must all come back, down to the same bytes.
    EXPECT_EQ(Bytes(m_list), m_original);
    // The option went to 0 during the run and is restored to 1 from the end of the snapshot.
    EXPECT_EQ(m_display, Fields::kDisplayFirst);
    EXPECT_EQ(m_boxes.Texts().back(), kConfigChangesQuestion);
    // The third button, Cancel, is the default, so Enter on the question loses nothing.
    EXPECT_EQ(m_boxes.Boxes().back().style, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
    // Without a document nothing shows.
    Fields none;
    none.Init(kRecordKindDefect, 0, nullptr, &m_list, kConfigModeEdit, true, false, 100, 0);
    // The run ends before any window is made visible, so no step is queued.
    EXPECT_EQ(none.DoModal(), kConfigNotShown);
}

// Fills the list up to the limit, then frees one place by marking a field deleted.
TEST_F(CustomFieldsDialogsTest, AtTheLimitAddSaysSoAndOpensNothingDeletedOnesDoNotCount) {
    // Adds 97 fields at positions 4 to 100, which with the three of the fixture makes 100.
    for (int16_t n = 4; n <= 100; ++n) {
        AddField(m_list, 100 + n, static_cast<int16_t>(300 + n), ("F" + std::to_string(n)).c_str(),
                 kFieldControlCheckBox, 0, n);
    }
    ASSERT_EQ(m_list.CountLiveCustomFieldsOfOwner(kRecordKindDefect, 0), 100);
    RunFields([](QDialog& dialog) {
        Click(&dialog, Fields::kIdAdd);
        Click(&dialog, kIdCancel);
    });
    // The runner recorded one title, so Add opened no second dialog.
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{Fields::kCaption});
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{
                  "The limit of 100 custom fields has been reached.  No additional custom\nfields "
                  "can be added until a custom field is first deleted."});
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
    // One marked deleted: room for one more.
    m_list.FindByRecordId(kRecordKindDefect, 150)->SetDeleted(true);
    RunFields([](QDialog& dialog) {
        Click(&dialog, Fields::kIdAdd);
        Click(&dialog, kIdCancel);
    });
    // This time the last dialog to open was the one for a new field.
    EXPECT_EQ(m_runner.Titles().back(), Props::kCaptionAdd);
    // Still the one message of the first run; the second asked and reported nothing.
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
}

// Goes through the registered function instead of the class, and checks that the option travels in
// as a preselection and back out as the result.
TEST_F(CustomFieldsDialogsTest, TheRegisteredEntryCarriesTheDisplayOptionBothWays) {
    // The entries are shared by the whole process, so a copy is kept and put back at the end for
    // the other tests.
    const CNBDialogEntries saved = NBGetDialogEntries();
    NBRegisterConfigDialogEntries();
    const CNBDialogEntries& entries = NBGetDialogEntries();
    ASSERT_TRUE(entries.m_customFieldsDialog);
    // Passed to the entry as both input and output; it starts at the third radio.
    int16_t display = Fields::kDisplayFirstTwo;
    m_runner.Queue([](QDialog& dialog) {
        EXPECT_TRUE(
            qobject_cast<QRadioButton*>(Control(&dialog, Fields::kIdDisplayFirstTwo))->isChecked());
        EXPECT_FALSE(Enabled(&dialog, Fields::kIdAdd)) << "issue windows are open";
        // Hiding the display options lifts the ending buttons by what the
        // dialog loses.
        QWidget* ok = Control(&dialog, kIdOk);
        // Both measures are taken before the group is hidden, to compare the two movements below.
        const int okTop = ok->y();
        const int height = dialog.height();
        static_cast<Fields&>(dialog).HideDisplayOptions();
        EXPECT_FALSE(Shown(&dialog, Fields::kIdDisplayGroup));
        EXPECT_FALSE(Shown(&dialog, Fields::kIdDisplayFirstTwo));
        EXPECT_GT(height, dialog.height());
        // The button and the lower edge must move by the same amount, or the margin beneath the
        // buttons would change.
        EXPECT_EQ(okTop - ok->y(), height - dialog.height());
        EXPECT_EQ(Control(&dialog, kIdCancel)->y(), ok->y());
        Click(&dialog, kIdOk);
    });
    // The windows count as open here, and OK without a change makes the entry answer false.
    EXPECT_FALSE(entries.m_customFieldsDialog(*m_document, kRecordKindDefect, m_list, true, true,
                                              100, display));
    m_runner.Queue([](QDialog& dialog) {
        Click(&dialog, Fields::kIdDisplayAll);
        Click(&dialog, kIdOk);
    });
    // No windows are open now, so the radio is enabled and the click changes the option; that
    // alone makes the entry answer true.
    EXPECT_TRUE(entries.m_customFieldsDialog(*m_document, kRecordKindDefect, m_list, true, false,
                                             100, display));
    EXPECT_EQ(display, Fields::kDisplayOnTab);
    NBGetDialogEntries() = saved;
}

// ---- the field properties

class CustomFieldPropertiesTest : public CustomFieldsDialogsTest {
protected:
    // m_fields is set up but not run. It serves as the opener that the properties dialog is given,
    // as in OnAdd and OnEdit.
    CustomFieldPropertiesTest() {
        m_fields.Init(kRecordKindDefect, 0, m_document.get(), &m_list, kConfigModeEdit, true, false,
                      100, 0);
    }

    // The properties of a stored field (null: a new one), run by the step.
    int32_t RunProps(CNBFieldDefinitionEditObj* field, CNBScriptedModalRunner::Step step,
                     bool exclusive = true, int32_t mode = -1, uint8_t versions = 0) {
        // Sets up the properties dialog the way the fields dialog does, with the remaining inputs
        // assigned directly after Init.
        m_runner.Queue(std::move(step));
        // Kept in a member, so that steps can set its fields while it runs and tests can take the
        // definition after it has closed. A new run replaces the previous dialog.
        m_props = std::make_unique<Props>();
        m_props->Init(kRecordKindDefect, 0,
                      mode >= 0          ? mode
                      : field == nullptr ? kConfigModeAdd
                                         : kConfigModeEdit,
                      field, &m_fields, versions);
        // Without the list and, for an edit, the document, DoModal would show nothing.
        m_props->m_pList = &m_list;
        m_props->m_bMayRestructure = exclusive;
        m_props->m_pDocument = m_document.get();
        return m_props->DoModal();
    }

    // Looks a field up by its record ID; 11 is Platform, the pop-up that has an item list.
    CNBFieldDefinitionEditObj* Stored(int32_t recordId) {
        return static_cast<CNBFieldDefinitionEditObj*>(
            m_list.FindByRecordId(kRecordKindDefect, recordId));
    }

    Fields m_fields;
    std::unique_ptr<Props> m_props;
};

// Walks through the kinds for a new field, then opens a stored field for editing and for viewing.
TEST_F(CustomFieldPropertiesTest, ThePropertyControlsFollowTheKindAndTheSession) {
    struct Case {
        const char* type;
        bool exclusive;
        const char* group;  // null: hidden
        bool items, format, formatOn, time, timeOn, nameOn;
    };
    // The kind decides which controls are shown, the session which of them are enabled. The items
    // button works in either session, and the check box and the version pop-up have no properties
    // group.
    const Case cases[] = {
        {"Pop-Up Menu", true, "Pop-Up Menu properties", true, false, false, false, false, true},
        {"Pop-Up Menu", false, "Pop-Up Menu properties", true, false, false, false, false, false},
        {"Edit Box", true, "Edit Box properties", false, true, true, false, false, true},
        {"Edit Box", false, "Edit Box properties", false, true, false, false, false, false},
        {"Date/Time", true, "Date/Time properties", false, false, false, true, true, true},
        {"Date/Time", false, "Date/Time properties", false, false, false, true, false, false},
        {"Check Box", true, nullptr, false, false, false, false, false, true},
        {"Version Pop-Up Menu", true, nullptr, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.exclusive ? " alone" : " with others"));
        // A null field means a new one, which starts as an Edit Box holding a String of size 255
        // whichever kind the case picks next.
        RunProps(
            nullptr,
            [&](QDialog& dialog) {
                EXPECT_EQ(Text(&dialog, Props::kIdType), "Edit Box");
                EXPECT_EQ(Text(&dialog, Props::kIdFormat), "String");
                EXPECT_EQ(Text(&dialog, Props::kIdSize), "255");
                EXPECT_EQ(Enabled(&dialog, Props::kIdType), c.exclusive);
                // The choice is made in code and so works even where the box is disabled for the
                // user. That lets the cases without an exclusive session reach each kind.
                ChooseType(&dialog, c.type);
                EXPECT_EQ(Shown(&dialog, Props::kIdProperties), c.group != nullptr);
                if (c.group != nullptr) {
                    EXPECT_EQ(Text(&dialog, Props::kIdProperties), c.group);
                }
                EXPECT_EQ(Shown(&dialog, Props::kIdSetupItems), c.items);
                // Checked for all kinds, because isEnabled does not depend on the button being
                // shown.
                EXPECT_TRUE(Enabled(&dialog, Props::kIdSetupItems));
                for (const int32_t id : {Props::kIdFormatLabel, Props::kIdFormat,
                                         Props::kIdSizeLabel, Props::kIdSize}) {
                    EXPECT_EQ(Shown(&dialog, id), c.format) << id;
                }
                EXPECT_EQ(Enabled(&dialog, Props::kIdFormat), c.formatOn);
                EXPECT_EQ(Enabled(&dialog, Props::kIdSize), c.formatOn);
                EXPECT_EQ(Shown(&dialog, Props::kIdIncludeTime), c.time);
                EXPECT_EQ(Enabled(&dialog, Props::kIdIncludeTime), c.timeOn);
                for (const int32_t id : {Props::kIdName, Props::kIdLongLabel, Props::kIdCode}) {
                    EXPECT_EQ(Enabled(&dialog, id), c.nameOn) << id;
                }
                // Cancelling a new field asks nothing, even after its type was changed.
                Click(&dialog, kIdCancel);
            },
            c.exclusive, -1, 1);
    }
    // The version kind is offered only where it is allowed; a stored
    // field's type never changes.
    RunProps(Stored(11), [](QDialog& dialog) {
        auto* type = qobject_cast<QComboBox*>(Control(&dialog, Props::kIdType));
        // Without the version kind four types are left, against the five that the runs above could
        // choose from.
        EXPECT_EQ(type->count(), 4);
        EXPECT_EQ(Text(&dialog, Props::kIdType), "Pop-Up Menu");
        EXPECT_FALSE(Enabled(&dialog, Props::kIdType));
        EXPECT_EQ(dialog.windowTitle().toStdString(), Props::kCaptionEdit);
        Click(&dialog, kIdCancel);
    });
    // View: everything off but the items, which read "View ...".
    RunProps(
        Stored(11),
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), Props::kCaptionView);
            EXPECT_FALSE(Enabled(&dialog, Props::kIdName));
            EXPECT_EQ(Text(&dialog, Props::kIdSetupItems), "View Pop-up Menu Items");
            EXPECT_TRUE(Enabled(&dialog, Props::kIdSetupItems));
            EXPECT_FALSE(Shown(&dialog, kIdOk));
            // With OK hidden, the remaining button takes over its label while keeping the id of
            // Cancel.
            EXPECT_EQ(Text(&dialog, kIdCancel), "OK");
            Click(&dialog, kIdCancel);
        },
        true, kConfigModeView);
    // Covers all the runs above, in the three modes.
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(Bytes(m_list), m_original);
}

// Each case spoils one input and expects one message; the last spoils none and must be accepted.
TEST_F(CustomFieldPropertiesTest, TheChecksOfOkKeepTheDialogOpenWithTheirText) {
    struct Case {
        const char* size;
        const char* name;
        const char* label;
        const char* problem;  // null: accepted
    };
    const std::string unique =
        "Long labels must be unique across all custom fields, including "
        "event custom fields.";
    // The size must lie between 1 and 255, so 0, 256 and a blank are refused while 255 passes. A
    // name of blanks counts as empty, and platform clashes with Platform because case is ignored.
    const Case cases[] = {
        {"0", "Spare", "Spare label", Props::kSizeRefused},
        {"256", "Spare", "Spare label", Props::kSizeRefused},
        {"", "Spare", "Spare label", Props::kSizeRefused},
        {"255", "   ", "Spare label", "The field name must be between 1 and 32"},
        {"255", "platform", "Spare label", "There is a field with that name already"},
        {"255", "Spare", "Assign Cause", "including event custom fields"},
        {"255", "Spare", "Spare label", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + "/" + c.name + "/" + c.label);
        // The recorder lives as long as the test, so each case starts with an empty one.
        m_boxes.Clear();
        const int32_t result = RunProps(nullptr, [&](QDialog& dialog) {
            Type(&dialog, Props::kIdName, c.name);
            Type(&dialog, Props::kIdLongLabel, c.label);
            Type(&dialog, Props::kIdCode, "PRIORITY2");
            Type(&dialog, Props::kIdSize, c.size);
            Click(&dialog, kIdOk);
            EXPECT_EQ(dialog.isVisible(), c.problem != nullptr);
            // Compares pointers, not texts; it works because the table stores the address of this
            // very constant.
            if (c.problem == Props::kSizeRefused) {
                auto* size = qobject_cast<QLineEdit*>(Control(&dialog, Props::kIdSize));
                // The refused box gets the focus with its text selected, so the next key replaces
                // the wrong size.
                EXPECT_TRUE(size->hasFocus());
                EXPECT_EQ(size->selectedText(), size->text());
            }
            // A refused OK leaves the dialog open, and DoModal returns only once it is closed.
            if (dialog.isVisible()) {
                Click(&dialog, kIdCancel);
            }
        });
        if (c.problem == nullptr) {
            EXPECT_EQ(result, kIdOk);
            EXPECT_TRUE(m_boxes.Texts().empty());
            // The accepted definition passes to the test, which deletes it; nothing here puts it
            // into m_list.
            std::unique_ptr<CNBFieldDefinitionEditObj> added = m_props->TakeDefinition();
            ASSERT_NE(added, nullptr);
            // The code was typed without a prefix and comes back with Z_ in front.
            EXPECT_EQ(std::string(added->GetFieldCode().GetText()), "Z_PRIORITY2");
            EXPECT_EQ(added->GetMaxSize(), 255);
        } else {
            EXPECT_EQ(result, kIdCancel);
            // One box for the refusal and none for the cancel that followed.
            ASSERT_EQ(m_boxes.Texts().size(), 1u);
            EXPECT_NE(m_boxes.Texts()[0].find(c.problem), std::string::npos) << m_boxes.Texts()[0];
            EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
            EXPECT_EQ(m_props->TakeDefinition(), nullptr) << "a cancelled new field is gone";
        }
    }
}

// Checks the input limits of the boxes first, then what a change of type does to the format and
// the size.
TEST_F(CustomFieldPropertiesTest, TheCodeBoxTakesThirtyAndTheTypeSwitchResetsTheFormat) {
    RunProps(nullptr, [&](QDialog& dialog) {
        Type(&dialog, Props::kIdCode, std::string(35, 'C'));
        EXPECT_EQ(Text(&dialog, Props::kIdCode), std::string(30, 'C'));
        // The size box holds three characters, so the fourth digit is dropped; below, a letter is
        // refused at once.
        Type(&dialog, Props::kIdSize, "1234");
        EXPECT_EQ(Text(&dialog, Props::kIdSize), "123");
        Type(&dialog, Props::kIdSize, "12a");
        EXPECT_EQ(Text(&dialog, Props::kIdSize), "12");
        // A refused OK leaves what it gathered in the definition: an edit
        // box of integers up to 100 comes back as such after a switch away.
        auto* format = qobject_cast<QComboBox*>(Control(&dialog, Props::kIdFormat));
        // The name is still blank at this point, which is what makes the following OK fail after
        // it has gathered the format and the size.
        format->setCurrentIndex(format->findText("Integer"));
        Type(&dialog, Props::kIdSize, "100");
        Click(&dialog, kIdOk);
        Type(&dialog, Props::kIdName, "Kept");
        // The type goes away and back without an OK in between, so the gathered Integer and 100
        // are still in the definition.
        ChooseType(&dialog, "Check Box");
        ChooseType(&dialog, "Edit Box");
        EXPECT_EQ(Text(&dialog, Props::kIdFormat), "Integer");
        EXPECT_EQ(Text(&dialog, Props::kIdSize), "100");
        // Once it was gathered as a check box, an edit box starts afresh.
        ChooseType(&dialog, "Check Box");
        // Blanking the name makes OK fail again, this time with the check box gathered, which
        // overwrites the edit box's format and size.
        Type(&dialog, Props::kIdName, "");
        Click(&dialog, kIdOk);
        Type(&dialog, Props::kIdName, "Kept");
        ChooseType(&dialog, "Edit Box");
        EXPECT_EQ(Text(&dialog, Props::kIdFormat), "String");
        EXPECT_EQ(Text(&dialog, Props::kIdSize), "255");
        // Only the properties of the kind start afresh; the name typed before the switch stays.
        EXPECT_EQ(Text(&dialog, Props::kIdName), "Kept");
        EXPECT_EQ(m_boxes.Texts().size(), 2u) << "the two refusals of the blank name";
        Click(&dialog, kIdCancel);
    });
}

// Checks that an edit including its nested item dialog is undone as a whole on cancel and kept as
// a whole on OK.
TEST_F(CustomFieldPropertiesTest, AnEditIsPutBackWithItsItemsOrKeptWhenOkChangedIt) {
    CNBFieldDefinitionEditObj* platform = Stored(11);
    // One stored item is added before the state is recorded, so there is something to restore
    // besides an empty list.
    GetFieldItemNameEditObjList(*platform)->AddSorted(EditItem("Linux", 1, 21));
    const std::string before = Bytes(*platform);
    // Runs as the step of the item dialog, once for the edit that is cancelled and once for the
    // one that is kept.
    auto addItems = [](QDialog& items) {
        auto& dialog = static_cast<CSetupCustomDropDownItems&>(items);
        EXPECT_EQ(dialog.GetMode(), kConfigModeEdit);
        EXPECT_EQ(dialog.m_nFieldKey, MakeFieldKey(0, 301));
        ASSERT_NE(dialog.m_pList, nullptr);
        // Expecting one item both times also proves that the cancelled edit took its added item
        // out again.
        EXPECT_EQ(dialog.m_pList->GetCount(), 1u);
        dialog.m_pList->AddSorted(EditItem("BSD", 2, -1));
        dialog.accept();
    };
    // OK without a change: Cancel's code, nothing asked.
    EXPECT_EQ(RunProps(platform, [](QDialog& dialog) { Click(&dialog, kIdOk); }), kIdCancel);
    // A new item and a new name; Cancel asks, No stays, Yes puts it all back.
    m_boxes.QueueAnswer(kIdNo);
    // The question here is whether to cancel, so Yes discards the changes, whereas in the fields
    // dialog No does.
    m_boxes.QueueAnswer(kIdYes);
    const int32_t cancelled = RunProps(platform, [&](QDialog& dialog) {
        // Queued inside the step, because the item dialog opens from the click on its button
        // below.
        m_runner.Queue(addItems);
        // Set here as OnEdit does it; the item dialog receives the key and checks it against the
        // same value.
        m_props->m_nFieldKey = MakeFieldKey(0, 301);
        Click(&dialog, Props::kIdSetupItems);
        Type(&dialog, Props::kIdName, "Platforms");
        Click(&dialog, kIdCancel);
        EXPECT_TRUE(dialog.isVisible());
        Click(&dialog, kIdCancel);
    });
    EXPECT_EQ(cancelled, kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(2, Props::kCancelQuestion));
    // The definition is restored in place, so the pointer taken at the start is still good.
    EXPECT_EQ(Bytes(*platform), before);
    // OK keeps the item.
    EXPECT_EQ(RunProps(platform,
                       [&](QDialog& dialog) {
                           m_runner.Queue(addItems);
                           m_props->m_nFieldKey = MakeFieldKey(0, 301);
                           Click(&dialog, Props::kIdSetupItems);
                           // The name is untouched in this run; the new item alone makes OK count
                           // as a change.
                           Click(&dialog, kIdOk);
                       }),
              kIdOk);
    EXPECT_EQ(platform->GetItemList()->GetCount(), 2u);
    // Missing inputs show nothing.
    Props bare;
    // Neither the list nor the document is assigned, and the second DoModal lacks just the
    // document.
    bare.Init(kRecordKindDefect, 0, kConfigModeEdit, platform, &m_fields, 0);
    EXPECT_EQ(bare.DoModal(), kConfigNotShown);
    bare.m_pList = &m_list;
    EXPECT_EQ(bare.DoModal(), kConfigNotShown) << "no document";
}

// A forced logoff must not wait for an answer, so the edit is undone without the usual question.
TEST_F(CustomFieldPropertiesTest, AForcedLogoffPutsAnEditBackWithoutAsking) {
    CNBFieldDefinitionEditObj* platform = Stored(11);
    const std::string before = Bytes(*platform);
    EXPECT_EQ(RunProps(platform,
                       [&](QDialog& dialog) {
                           // A real change is needed, since without one the dialog would close
                           // quietly anyway.
                           Type(&dialog, Props::kIdName, "Platforms");
                           NBSetLogoffForced(true);
                           dialog.reject();
                           // The flag is global, so it is cleared right after the call and does
                           // not reach other dialogs or tests.
                           NBSetLogoffForced(false);
                       }),
              kIdCancel);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(Bytes(*platform), before);
}

// Drives both dialogs by keys alone where possible: focus order, help, Enter and Escape.
TEST_F(CustomFieldPropertiesTest, Keyboard) {
    // The properties: the name first, Tab over the shown controls only, F1
    // the caller's page, Enter is OK.
    m_runner.Queue([&](QDialog& add) {
        EXPECT_EQ(FocusId(), Props::kIdName);
        // The eight stops are those of an edit box; the items button and the time check box are
        // hidden for this kind and must be skipped.
        EXPECT_EQ(TabWalk(8),
                  (std::vector<int32_t>{Props::kIdName, Props::kIdLongLabel, Props::kIdCode,
                                        Props::kIdType, Props::kIdFormat, Props::kIdSize, kIdOk,
                                        kIdCancel}));
        KeyClick(QApplication::focusWidget(), Qt::Key_F1);
        Type(&add, Props::kIdName, "Spare");
        Type(&add, Props::kIdLongLabel, "Spare label");
        Type(&add, Props::kIdCode, "SPARE");
        // The focus is in the code box, so Enter has to reach OK as the default button.
        KeyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(add.isVisible());
    });
    // Built by hand because RunProps sets no help topic. No document is given, which an add does
    // not need.
    Props add;
    add.Init(kRecordKindDefect, 0, kConfigModeAdd, nullptr, &m_fields, 0);
    add.m_pList = &m_list;
    add.m_bMayRestructure = true;
    add.m_pHelpTopic = Fields::kAddHelpTopic;
    // The accepted definition is not taken from the dialog, so m_list stays as it was for the runs
    // below.
    EXPECT_EQ(add.DoModal(), kIdOk);

    // The list: Escape after a change asks, Enter without one is Cancel.
    EXPECT_EQ(RunFields([&](QDialog& dialog) {
                  List(&dialog)->setFocus();
                  KeyClick(QApplication::focusWidget(), Qt::Key_F1);
                  Click(&dialog, Fields::kIdDown);
                  // Answers the question that Escape raises because of the move; No drops the
                  // change and closes.
                  m_boxes.QueueAnswer(kIdNo);
                  KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
                  EXPECT_FALSE(dialog.isVisible());
              }),
              kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
    // The move down was undone from the snapshot.
    EXPECT_EQ(Bytes(m_list), m_original);
    EXPECT_EQ(RunFields([](QDialog& dialog) {
                  List(&dialog)->setFocus();
                  // Enter on the list reaches OK, and with nothing changed that ends as Cancel.
                  KeyClick(QApplication::focusWidget(), Qt::Key_Return);
                  EXPECT_FALSE(dialog.isVisible());
              }),
              kIdCancel);
    // One page for each F1, in order: the one assigned to the add dialog, then the fields dialog's
    // own.
    EXPECT_EQ(m_app.m_helpPages,
              (std::vector<std::string>{Fields::kAddHelpTopic, Fields::kHelpTopic}));
}

}  // namespace nb_custom_fields_dialogs_test
