// The field label dialogs offscreen over label lists built here, without a
// server: the rows and their descriptions, the label's checks, edit and back,
// Restore, and the Cancel question that puts the labels back. The session
// against the real servers is in tests/client/field_labels_test.cpp.

#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/labels/edit_field_label_value_dlg.h"
#include "client/config/labels/edit_field_labels_dlg.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/fields/field_display_name.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_field_labels_dlgs_test {

using Labels = CEditFieldLabelsDlg;
using Value = CEditFieldLabelValueDlg;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;

// ASSERT_NE returns from this function only. When the control is missing, the failure names its id
// and the calling test carries on.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

CCustomListCtrl* List(QWidget* dialog) {
    return qobject_cast<CCustomListCtrl*>(NBFindControl(dialog, Labels::kIdList));
}

CNBEdit* LabelBox(QWidget* dialog) {
    return qobject_cast<CNBEdit*>(NBFindControl(dialog, Value::kIdLabel));
}

// The row whose description starts with the text, -1 when none.
int32_t RowOf(QWidget* dialog, const std::string& description) {
    // Matching the start lets "Date Found" find the row "Date Found*" without the asterisk. The
    // first match wins, so "Defect" gives the row of "Defect" although "Defects" begins the same
    // way.
    CCustomListCtrl* list = List(dialog);
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
        if (std::string(list->GetItemText(row, 0).GetText()).rfind(description, 0) == 0) {
            return row;
        }
    }
    return -1;
}

void SelectRow(QWidget* dialog, int32_t row) {
    // Clearing first leaves exactly the wanted row selected, whatever the dialog had selected when
    // it opened.
    List(dialog)->clearSelection();
    List(dialog)->SelectItem(row);
}

// Turns the whole list into one string, so a single comparison shows whether anything in the
// written form differs. The length is passed on because the data may contain zero bytes, at which
// a plain C string would end.
std::string Bytes(const CFieldDisplayNameList& labels) {
    CNBReqBuffer buffer;
    labels.WriteToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

class FieldLabelsDlgsTest : public ::testing::Test {
protected:
    FieldLabelsDlgsTest() {
        // Two renamed labels, an empty one, and one without a built-in text.
        m_labels.AddLabel(26001, "Bug");
        m_labels.AddLabel(26003, "Bugs");
        m_labels.AddLabel(26019, "Date Found");
        m_labels.AddLabel(26022, "");
        m_labels.AddLabel(26029, "Linked");
        // Taken after the last AddLabel, so it is the full starting state that the tests compare
        // with after a Cancel.
        m_original = Bytes(m_labels);
    }

    int32_t Run(CNBScriptedModalRunner::Step step) {
        // The step is queued before the dialog opens because EditLabels does not return until the
        // dialog has ended. The steps passed here close the dialog themselves, by a button or by
        // Escape.
        m_runner.Queue(std::move(step));
        Labels dialog;
        return dialog.EditLabels(m_labels);
    }
    // The value dialog over the description and label, driven by the step.
    int32_t RunValue(const char* description, const char* label, CNBScriptedModalRunner::Step step,
                     std::string* result = nullptr) {
        m_runner.Queue(std::move(step));
        Value dialog;
        dialog.SetDescription(description);
        dialog.SetLabel(label);
        const int32_t answer = dialog.DoModal();
        if (result != nullptr) {
            *result = dialog.GetLabel().GetText();
        }
        return answer;
    }

    NBTempFolder m_prefs;
    // Built from the folder's path, so m_prefs has to be declared before it; members are destroyed
    // in reverse order, and the folder therefore outlives the client.
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    CFieldDisplayNameList m_labels;
    std::string m_original;
};

TEST_F(FieldLabelsDlgsTest, RowsShowTheBuiltInTextsWithTheirAsterisksAndTheLabels) {
    std::vector<std::pair<std::string, std::string>> rows;
    bool editEnabled = false;
    int32_t selected = -1;
    int32_t descriptionWidth = 0;
    // Everything about the widgets is read or checked inside the step, since the dialog is local
    // to Run and is gone when Run returns. The collected values are compared afterwards.
    EXPECT_EQ(Run([&](QDialog& dialog) {
                  EXPECT_EQ(dialog.windowTitle().toStdString(), Labels::kCaption);
                  CCustomListCtrl* list = List(&dialog);
                  for (int32_t row = 0; row < list->GetItemCount(); ++row) {
                      rows.emplace_back(list->GetItemText(row, 0).GetText(),
                                        list->GetItemText(row, 1).GetText());
                  }
                  selected = list->GetSelectedIndex();
                  editEnabled = NBFindControl(&dialog, Labels::kIdEdit)->isEnabled();
                  EXPECT_EQ(QApplication::focusWidget(), list);
                  descriptionWidth = list->GetColumnWidth(0);
                  // Dropping the selection has to reach the Edit button through the selection
                  // signal alone, as nothing else calls UpdateEditButton here.
                  list->clearSelection();
                  EXPECT_FALSE(NBFindControl(&dialog, Labels::kIdEdit)->isEnabled());
                  Click(&dialog, kIdOk);
              }),
              kIdOk);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"Defect", "Bug"},
                                                                      {"Defects", "Bugs"},
                                                                      {"Date Found*", "Date Found"},
                                                                      {"Version*", ""},
                                                                      {"", "Linked"}}));
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(editEnabled);
    // As wide as the widest built-in text ("Date Found"), the asterisk left out.
    Labels measure;
    EXPECT_EQ(descriptionWidth, QFontMetrics(measure.font()).horizontalAdvance("Date Found"));
    for (const int32_t id : {26019, 26020, 26021, 26022, 26028}) {
        EXPECT_TRUE(Labels::IsAsteriskField(id)) << id;
    }
    // These ids include the direct neighbours of the marked ones: 26018 and 26023 around the run
    // from 26019 to 26022, and 26027 and 26029 around 26028.
    for (const int32_t id : {26001, 26018, 26023, 26027, 26029}) {
        EXPECT_FALSE(Labels::IsAsteriskField(id)) << id;
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(FieldLabelsDlgsTest, ALabelIsRefusedWhenBlankOrWithAMarkupCharacter) {
    struct Case {
        const char* typed;
        // The refusal, empty when OK is taken.
        std::string refusal;
        const char* kept;
    };
    const std::string blank = "Please enter a field label value for \"Version Found\".";
    const std::string characters =
        "Field labels may not contain the '<', '>', '%', or '&' characters.";
    const Case cases[] = {
        {"", blank, nullptr},
        {"   ", blank, nullptr},
        {"R&D", characters, nullptr},
        {"<b>", characters, nullptr},
        {"x > y", characters, nullptr},
        {"50%", characters, nullptr},
        {"  Found In  ", "", "Found In"},
        {"Found-In (1.0)", "", "Found-In (1.0)"},
    };
    // Each case types into a fresh value dialog that starts with a valid label, and the recorded
    // boxes are cleared first so that a refusal can be counted per case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.Clear();
        bool stayed = false;
        bool focused = false;
        std::string result;
        const int32_t answer = RunValue(
            "Version Found", "Version Found",
            [&](QDialog& dialog) {
                CNBEdit* box = LabelBox(&dialog);
                box->selectAll();
                // The old text is deleted explicitly. For the empty case nothing is typed, so a
                // mere selection would leave "Version Found" in the box and OK would accept it.
                KeyClick(box, Qt::Key_Delete);
                KeyClicks(box, QString::fromLatin1(c.typed));
                Click(&dialog, kIdOk);
                stayed = dialog.isVisible();
                focused = QApplication::focusWidget() == box;
                // A refused label leaves the dialog open, and Cancel then ends it so that RunValue
                // can return. An accepted label has closed it already, and the answer stays OK.
                if (stayed) {
                    Click(&dialog, kIdCancel);
                }
            },
            &result);
        if (c.refusal.empty()) {
            EXPECT_EQ(answer, kIdOk);
            // Surrounding blanks are gone from the result: "  Found In  " comes back as "Found
            // In". The null entries of the refused cases never get here.
            EXPECT_EQ(result, c.kept);
            EXPECT_TRUE(m_boxes.Boxes().empty());
        } else {
            EXPECT_EQ(answer, kIdCancel);
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focused);
            // The count is asserted before the box is indexed, so a missing message fails the test
            // instead of reading past the end.
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(m_boxes.Boxes()[0].text, c.refusal);
            EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
        }
    }
}

TEST_F(FieldLabelsDlgsTest, TheLabelBoxOpensSelectedAndTakesThirtyTwoBytes) {
    std::string result;
    EXPECT_EQ(
        RunValue(
            "Defects", "Bugs",
            [&](QDialog& dialog) {
                CNBEdit* box = LabelBox(&dialog);
                EXPECT_EQ(QApplication::focusWidget(), box);
                EXPECT_EQ(box->selectedText(), QStringLiteral("Bugs"));
                EXPECT_EQ(
                    qobject_cast<QLabel*>(NBFindControl(&dialog, Value::kIdDescription))->text(),
                    QStringLiteral("Defects"));
                // The box opens with "Bugs" selected, so the first key replaces it. Of the 33
                // letters typed, the last one no longer fits.
                KeyClicks(box, QString(33, QLatin1Char('x')));
                EXPECT_EQ(box->text(), QString(32, QLatin1Char('x')));
                // "é" is one byte, "€" too in Windows-1252.
                box->selectAll();
                // 30 letters and three more characters make 33. The first two of those fill bytes
                // 31 and 32, and "ü" is left out, so the result ends in the single bytes E9 and
                // 80.
                KeyClicks(box, QString(30, QLatin1Char('y')) + QString::fromUtf8("é€ü"));
                KeyClick(box, Qt::Key_Return);
            },
            &result),
        kIdOk);
    EXPECT_EQ(result, std::string(30, 'y') + "\xE9\x80");

    // Nothing to show: neither an empty description nor an empty label opens.
    EXPECT_EQ(RunValue("", "Linked", {}), kConfigNotShown);
    EXPECT_EQ(RunValue("Version", "", {}), kConfigNotShown);
    // One title for three calls shows that the last two never reached the modal runner; their
    // steps could be empty for that reason.
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{Value::kCaption});
}

TEST_F(FieldLabelsDlgsTest, EditingShowsTheNewTextAndEditingBackIsNoChange) {
    std::string description;
    Labels* seen = nullptr;
    EXPECT_EQ(Run([&](QDialog& dialog) {
                  seen = qobject_cast<Labels*>(&dialog);
                  SelectRow(&dialog, RowOf(&dialog, "Date Found"));
                  // The inner step is queued just before the click that needs it. The click
                  // returns only when the value dialog has closed, so the lines after it already
                  // see the new text.
                  m_runner.Queue([&](QDialog& value) {
                      description =
                          qobject_cast<QLabel*>(NBFindControl(&value, Value::kIdDescription))
                              ->text()
                              .toStdString();
                      LabelBox(&value)->selectAll();
                      KeyClicks(LabelBox(&value), "Found On");
                      Click(&value, kIdOk);
                  });
                  Click(&dialog, Labels::kIdEdit);
                  // Row 2 is label 26019, the third one added by the fixture.
                  EXPECT_EQ(List(&dialog)->GetItemText(2, 1).GetText(), std::string("Found On"));
                  EXPECT_TRUE(seen->IsChanged());
                  // Back by a double click on the row.
                  m_runner.Queue([&](QDialog& value) {
                      LabelBox(&value)->selectAll();
                      KeyClicks(LabelBox(&value), "Date Found");
                      Click(&value, kIdOk);
                  });
                  CCustomListCtrl* list = List(&dialog);
                  // The double click lands in the label column and must lead to the same edit as
                  // the button. The next check then finds the labels equal to the snapshot again,
                  // although two edits took place.
                  nb_widget_input::DoubleClick(
                      list->viewport(), list->visualRect(list->Model().index(2, 1)).center());
                  EXPECT_FALSE(seen->IsChanged());
                  // Nothing changed: Cancel closes without asking.
                  Click(&dialog, kIdCancel);
              }),
              kIdCancel);
    EXPECT_EQ(description, "Date Found");
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{Labels::kCaption, Value::kCaption, Value::kCaption}));
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(Bytes(m_labels), m_original);
}

TEST_F(FieldLabelsDlgsTest, LabelsWithoutABuiltInTextOrWithoutTextCannotBeEdited) {
    EXPECT_EQ(Run([&](QDialog& dialog) {
                  // This row has a built-in text but an empty label, while row 4 has the label
                  // "Linked" and no built-in text. Edit is clicked on both and must open nothing,
                  // which the list of titles confirms.
                  SelectRow(&dialog, RowOf(&dialog, "Version"));
                  Click(&dialog, Labels::kIdEdit);
                  SelectRow(&dialog, 4);
                  ASSERT_EQ(List(&dialog)->GetItemText(4, 1).GetText(), std::string("Linked"));
                  Click(&dialog, Labels::kIdEdit);
                  Click(&dialog, kIdCancel);
              }),
              kIdCancel);
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{Labels::kCaption});
}

TEST_F(FieldLabelsDlgsTest, RestoreAsksThenCancelAsksAndNoPutsTheLabelsBack) {
    std::vector<std::string> restored;
    EXPECT_EQ(Run([&](QDialog& dialog) {
                  // No: nothing restored.
                  m_boxes.QueueAnswer(kIdNo);
                  Click(&dialog, Labels::kIdRestore);
                  EXPECT_EQ(List(&dialog)->GetItemText(0, 1).GetText(), std::string("Bug"));
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, Labels::kIdRestore);
                  // Collected after the Yes. The empty "Version" row is filled from the built-in
                  // text, and "Linked" stays because 26029 has none to go back to.
                  for (int32_t row = 0; row < List(&dialog)->GetItemCount(); ++row) {
                      restored.push_back(List(&dialog)->GetItemText(row, 1).GetText());
                  }
                  // Cancel: the dialog stays; No: closed, nothing kept.
                  m_boxes.QueueAnswer(kIdCancel);
                  Click(&dialog, kIdCancel);
                  EXPECT_TRUE(dialog.isVisible());
                  m_boxes.QueueAnswer(kIdNo);
                  // Escape has to take the same way through reject as the Cancel button, including
                  // the question.
                  KeyClick(List(&dialog), Qt::Key_Escape);
                  EXPECT_FALSE(dialog.isVisible());
              }),
              kIdCancel);
    EXPECT_EQ(restored,
              (std::vector<std::string>{"Defect", "Defects", "Date Found", "Version", "Linked"}));
    // The four boxes in order are the restore question answered No, the same answered Yes, and the
    // save question answered Cancel and then No. Indexes 2 and 3 below are therefore the save
    // questions.
    ASSERT_EQ(m_boxes.Boxes().size(), 4u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, Labels::kRestoreQuestion);
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNo | kMbIconExclamation | kMbDefButton2);
    for (const size_t asked : {2u, 3u}) {
        EXPECT_EQ(m_boxes.Boxes()[asked].text, kConfigChangesQuestion);
        EXPECT_EQ(m_boxes.Boxes()[asked].style, kMbYesNoCancel | kMbIconQuestion | kMbDefButton3);
    }
    EXPECT_EQ(Bytes(m_labels), m_original);

    // Yes ends as OK with the restored labels.
    EXPECT_EQ(Run([&](QDialog& dialog) {
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, Labels::kIdRestore);
                  m_boxes.QueueAnswer(kIdYes);
                  Click(&dialog, kIdCancel);
              }),
              kIdOk);
    EXPECT_STREQ(m_labels.GetDisplayName(26003)->GetText(), "Defects");
    EXPECT_STREQ(m_labels.GetDisplayName(26029)->GetText(), "Linked");
}

TEST_F(FieldLabelsDlgsTest, KeyboardEnterEditsAndF1OpensTheTopicInBothDialogs) {
    EXPECT_EQ(Run([&](QDialog& dialog) {
                  // F1 is sent to whichever widget has the focus, as a key press by the user would
                  // be. The help pages are checked in the order the dialogs were opened.
                  KeyClick(QApplication::focusWidget(), Qt::Key_F1);
                  m_runner.Queue([&](QDialog& value) {
                      KeyClick(QApplication::focusWidget(), Qt::Key_F1);
                      KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
                      EXPECT_FALSE(value.isVisible());
                  });
                  // Enter on the list is the default button, Edit.
                  KeyClick(List(&dialog), Qt::Key_Return);
                  EXPECT_TRUE(dialog.isVisible());
                  Click(&dialog, kIdOk);
              }),
              kIdOk);
    EXPECT_EQ(m_runner.Titles(), (std::vector<std::string>{Labels::kCaption, Value::kCaption}));
    EXPECT_EQ(m_app.m_helpPages, (std::vector<std::string>{Labels::kHelpTopic, Value::kHelpTopic}));
    EXPECT_EQ(Bytes(m_labels), m_original);
}

TEST_F(FieldLabelsDlgsTest, WithoutADocumentNothingIsShown) {
    Labels dialog;
    // No document was set, so DoModal returns before it asks for labels or starts a modal loop.
    EXPECT_EQ(dialog.DoModal(), kConfigNotShown);
    EXPECT_TRUE(m_runner.Titles().empty());
}

}  // namespace nb_field_labels_dlgs_test
