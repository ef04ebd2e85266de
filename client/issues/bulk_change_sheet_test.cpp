// The bulk sheet without a server: what OK asks and collects (only pages
// that were opened), the event kinds' values kept across switches, dates
// left "<not set>", the custom fields' check-box states.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

#include "client/issues/bulk_change_sheet.h"
#include "client/issues/bulk_change_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/items/custom_field_tab.h"
#include "model/bulk/bulk_change.h"
#include "model/bulk/bulk_field_change.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_bulk_change_sheet_test {

using nb_defect_fields_test::NBDefectFieldsDocument;
using nb_widget_input::KeyClicks;
using Sheet = BulkChangeSheet;
using Events = BulkChangeDefectActionsPage;
using Customs = BulkChangeCustomFieldPage;

// Drives the bulk change sheet modally with simulated clicks and keys, then reads the change
// object that the sheet filled. A test that means to finish with OK first queues the answer to the
// confirmation box, then hands Run a step that works on the shown sheet and ends with Ok. The
// signature request and the message boxes are answered by the base fixture, so no user is needed.
// After Run returns, Changed turns a change into a list of field numbers to compare. The tab
// indices must match the sheet's page order, because a page's controls exist only once its tab has
// been shown.
constexpr int kGeneralTab = 0;
constexpr int kReportedTab = 1;
constexpr int kEventsTab = 4;
constexpr int kCustomTab = 5;

// The result is null when the control found under the id has another class, so T must be the class
// that the page builds for that id. Callers such as Type use the pointer at once.
template <class T>
T* Control(QWidget* sheet, int32_t id) {
    return qobject_cast<T*>(NBFindControl(sheet, id));
}

// Selects the old text before typing, so that the keys replace it instead of adding to it. Sending
// keys rather than setting the text lets the edit react as it does for a user.
void Type(QWidget* sheet, int32_t id, const char* text) {
    auto* edit = Control<CNBEdit>(sheet, id);
    edit->setFocus();
    edit->selectAll();
    KeyClicks(edit, QString::fromLatin1(text));
}

// Picks by item id and not by row, since ids need not follow the rows. An id the list does not
// have is reported with both numbers, and the step goes on, because EXPECT does not end it.
void Choose(QWidget* sheet, int32_t id, int32_t itemId) {
    EXPECT_TRUE(Control<CNBDropdownDataMenu>(sheet, id)->SelectId(itemId)) << id << " " << itemId;
}

void Ok(QDialog& sheet) {
    Control<QPushButton>(&sheet, Sheet::kIdOk)->click();
}

// The events page, built as its tab shows.
Events* ShowEventsPage(QDialog& shown) {
    auto& bulk = static_cast<Sheet&>(shown);
    bulk.GetTabs()->setCurrentIndex(kEventsTab);
    // The cast is unchecked, so kEventsTab has to be the index of the events page; moving a tab
    // means changing the constants at the top too.
    return static_cast<Events*>(bulk.GetPage(kEventsTab));
}

// Computes first and then reads, so the list reflects the values the change holds at this moment.
// An empty result means that the change would alter no field.
std::vector<int32_t> Changed(CBulkChange* change) {
    std::vector<int32_t> fields;
    change->ComputeChangedFields();
    CAdvDynamicArray list(4);
    change->GetChangedFields(list);
    // The array counts from 1, so the loop includes GetCount() itself: with two changed fields it
    // reads entries 1 and 2.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        fields.push_back(static_cast<int32_t>(list.GetValue(i)));
    }
    return fields;
}

class BulkChangeSheetTest : public nb_bulk_dialogs_test::NBBulkDialogsTest {
protected:
    // Runs the sheet with the step; true when it ended with OK.
    bool Run(Sheet& sheet, std::function<void(QDialog&)> step) {
        sheet.SetDocument(&m_doc.Doc());
        // DoModal does not return while the sheet is open, so the step is queued beforehand and
        // runs inside it. If the step leaves the sheet visible, because OK was refused or not
        // pressed, rejecting it here ends the modal run, and Run returns false.
        m_runner.Queue([step = std::move(step)](QDialog& shown) {
            step(shown);
            if (shown.isVisible()) {
                shown.reject();
            }
        });
        return sheet.DoModal() == kIdOk;
    }

    // As a member of the derived class it is built after the base fixture's application and
    // destroyed before it, so the document never outlives the application.
    NBDefectFieldsDocument m_doc;
};

TEST_F(BulkChangeSheetTest, OkSignsAsksAndCollectsOnlyThePagesThatWereOpened) {
    Sheet sheet(nullptr);
    // Must be queued before Run: the question appears during the click on OK, inside the modal
    // run.
    m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(Run(sheet, [](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "Bulk Field Changes");
        auto* tabs = static_cast<Sheet&>(shown).GetTabs();
        std::vector<std::string> titles;
        for (int i = 0; i < tabs->count(); ++i) {
            titles.push_back(tabs->tabText(i).toStdString());
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"General", "Reported By", "Steps to Reproduce",
                                                    "Computer Config", "Events", "Custom Fields"}));
        // The only edit of this test. Priority on General should come back as the single changed
        // field, while the other five pages stay unbuilt.
        Choose(&shown, BulkChangeGeneralPage::kIdPriority, 2);
        Ok(shown);
    }));
    // One OK asks for exactly one signature, and the sheet keeps it so that the caller can read it
    // after the sheet has closed.
    EXPECT_EQ(m_signing.asked.size(), 1u);
    EXPECT_EQ(sheet.GetSignature().GetReservedB(), kSignedOperationBulkChange);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, Sheet::kConfirmText);
    // The second button is the default, which is Cancel in an OK and Cancel box, so pressing Enter
    // by reflex does not start a bulk change.
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOkCancel | kMbIconExclamation | kMbDefButton2);
    // One flag per tab, in the order of the titles above. Only General is true, since the step
    // never switched tabs.
    const std::vector<bool> created = {true, false, false, false, false, false};
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        EXPECT_EQ(sheet.GetPage(i)->IsCreated(), created[i]) << i;
    }
    CBulkFieldChange& change = sheet.GetBulkFieldChange();
    EXPECT_EQ(Changed(change.GetGeneralChange()), (std::vector<int32_t>{kBulkFieldPriority}));
    EXPECT_TRUE(Changed(change.GetReportedByChange()).empty());
    // An events page that was never opened leaves no entry at all. That differs from an opened but
    // untouched one, which leaves an entry without changed fields, as the next test shows.
    EXPECT_EQ(change.GetEventChanges().GetEntryCount(), 0);
    EXPECT_EQ(change.GetCustomFieldChanges().GetEntryCount(), 0);
}

// Separates being read from having changed: opening all six tabs makes the sheet collect from each
// page, yet none of the collected changes may name a field.
TEST_F(BulkChangeSheetTest, AnUntouchedPageChangesNothingYetEveryOpenedPageIsRead) {
    Sheet sheet(nullptr);
    m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(Run(sheet, [](QDialog& shown) {
        auto* tabs = static_cast<Sheet&>(shown).GetTabs();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
        }
        Ok(shown);
    }));
    CBulkFieldChange& change = sheet.GetBulkFieldChange();
    EXPECT_TRUE(Changed(change.GetGeneralChange()).empty());
    EXPECT_TRUE(Changed(change.GetReportedByChange()).empty());
    EXPECT_TRUE(Changed(change.GetStepsChange()).empty());
    EXPECT_TRUE(Changed(change.GetTestConfigChange()).empty());
    // The first event kind was shown, with nothing set on it.
    ASSERT_EQ(change.GetEventChanges().GetEntryCount(), 1);
    EXPECT_TRUE(Changed(change.GetEventChanges().GetAt(1)).empty());
    // A change per issue custom field, none of them with a value.
    ASSERT_EQ(change.GetCustomFieldChanges().GetEntryCount(), 5);
    for (int32_t i = 1; i <= change.GetCustomFieldChanges().GetEntryCount(); ++i) {
        const CCustomFieldBulkChange* custom = change.GetCustomFieldChanges().GetAt(i);
        EXPECT_EQ(custom->GetPopupValue(), -1);
        EXPECT_TRUE(custom->GetTextValue().IsEmpty());
        // Both 0 and 1 are real check-box states, so an untouched number must be neither;
        // otherwise opening the tab alone would clear or tick the field in the selected defects.
        EXPECT_FALSE(custom->GetNumberValue() == 0 || custom->GetNumberValue() == 1);
        EXPECT_FALSE(custom->GetDateValue().IsSet() || custom->GetDateTimeValue().IsSet());
    }
}

// Covers three ways for OK to fail. A refused signature skips the question and leaves the sheet
// open; a cancelled question leaves it open too; running out of attempts skips the question,
// closes the sheet and logs off, even though the request itself answered true. Run returns false
// in all three.
TEST_F(BulkChangeSheetTest, RefusedSignatureOrCancelledQuestionKeepsTheSheetOpen) {
    const struct {
        bool sign;
        bool runOut;
        int32_t answer;
        bool asked;
        bool staysOpen;
        bool loggedOff;
    } cases[] = {
        {false, false, kIdOk, false, true, false},
        {true, false, kIdCancel, true, true, false},
        {true, true, kIdOk, false, false, true},
    };
    for (const auto& c : cases) {
        // Assigned in place, because the signing window manager holds a reference to this same
        // object. The empty braces also drop the requests recorded for the case before.
        m_signing = {c.sign, c.runOut, {}};
        m_boxes.Clear();
        // One fixture serves all the cases, and TearDown resets the logoff flag only after the
        // last of them. Without this the events and flag of one case could decide the next.
        m_app.m_events.clear();
        NBSetLogoffForced(false);
        if (c.asked) {
            m_boxes.QueueAnswer(c.answer);
        }
        Sheet sheet(nullptr);
        bool open = false;
        const bool ok = Run(sheet, [&](QDialog& shown) {
            Type(&shown, BulkChangeGeneralPage::kIdSummary, "x");
            Ok(shown);
            // Visibility has to be read inside the step, since Run rejects a sheet that is still
            // open as soon as the step returns.
            open = shown.isVisible();
            if (open) {
                // What was typed is still there.
                EXPECT_EQ(Control<CNBEdit>(&shown, BulkChangeGeneralPage::kIdSummary)
                              ->text()
                              .toStdString(),
                          "x");
            }
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(open, c.staysOpen);
        EXPECT_EQ(m_boxes.Boxes().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(LoggedOff(), c.loggedOff);
        // The typed summary must not reach the change: the pages are collected only after both the
        // signature and the question have been passed.
        EXPECT_TRUE(Changed(sheet.GetBulkFieldChange().GetGeneralChange()).empty());
    }
}

// A date counts as changed only while its check box is ticked. One click on the entered date sets
// it and sends kBulkFieldDateEntered; two clicks on the found date bring it back to not set, so
// Reported By has no changed field.
TEST_F(BulkChangeSheetTest, DatesLeftNotSetChangeNothingATickedOneIsSent) {
    Sheet sheet(nullptr);
    m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(Run(sheet, [](QDialog& shown) {
        auto* entered = Control<CHVDateTimeCtrl>(&shown, BulkChangeGeneralPage::kIdDateEntered);
        EXPECT_EQ(entered->GetDisplayText().toStdString(), "<not set>");
        entered->GetCheckBox()->click();
        EXPECT_NE(entered->GetDisplayText().toStdString(), "<not set>");
        static_cast<Sheet&>(shown).GetTabs()->setCurrentIndex(kReportedTab);
        auto* found = Control<CHVDateTimeCtrl>(&shown, BulkChangeReportedByPage::kIdDateFound);
        EXPECT_EQ(found->GetDisplayText().toStdString(), "<not set>");
        // Ticked and cleared again: back to "<not set>", nothing sent.
        found->GetCheckBox()->click();
        found->GetCheckBox()->click();
        EXPECT_EQ(found->GetDisplayText().toStdString(), "<not set>");
        Ok(shown);
    }));
    CBulkFieldChange& change = sheet.GetBulkFieldChange();
    EXPECT_EQ(Changed(change.GetGeneralChange()), (std::vector<int32_t>{kBulkFieldDateEntered}));
    EXPECT_TRUE(change.GetGeneralChange()->GetDateEntered().IsSet());
    EXPECT_TRUE(Changed(change.GetReportedByChange()).empty());
}

// Follows each control of the page to its getter on the change. Prepend and the page's record
// choice start at their defaults, so the step changes both to prove that the clicks are what is
// stored.
TEST_F(BulkChangeSheetTest, ReportedByPageFillsItsRecordChange) {
    Sheet sheet(nullptr);
    m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(Run(sheet, [](QDialog& shown) {
        static_cast<Sheet&>(shown).GetTabs()->setCurrentIndex(kReportedTab);
        EXPECT_TRUE(
            Control<QRadioButton>(&shown, BulkChangeReportedByPage::kIdPrepend)->isChecked());
        auto* versions = Control<CNBDropdownDataMenu>(&shown, BulkChangeReportedByPage::kIdVersion);
        // "<Do not change>", the empty not-set entry, then the versions.
        EXPECT_EQ(versions->itemText(0).toStdString(), "<Do not change>");
        EXPECT_EQ(versions->itemText(1).toStdString(), "");
        Control<CNBButton>(&shown, BulkChangeReportedByPage::kIdApplyAll)->click();
        Choose(&shown, BulkChangeReportedByPage::kIdFoundBy, 2);
        Choose(&shown, BulkChangeReportedByPage::kIdVersion, 3);
        Control<QRadioButton>(&shown, BulkChangeReportedByPage::kIdAppend)->click();
        // The leading space is part of the check: the text must arrive exactly as typed, not
        // trimmed.
        Type(&shown, BulkChangeReportedByPage::kIdDescription, " seen again");
        Type(&shown, BulkChangeReportedByPage::kIdReplace, "old");
        Type(&shown, BulkChangeReportedByPage::kIdWith, "new");
        Ok(shown);
    }));
    CReportedByBulkChange* reported = sheet.GetBulkFieldChange().GetReportedByChange();
    EXPECT_TRUE(reported->IsAllRecords());
    EXPECT_TRUE(reported->IsAppend());
    EXPECT_STREQ(reported->GetTextToAdd().GetText(), " seen again");
    EXPECT_STREQ(reported->GetTextToFind().GetText(), "old");
    EXPECT_STREQ(reported->GetReplacementText().GetText(), "new");
    // The found-by user is field 9 and the version field 12.
    EXPECT_EQ(Changed(reported), (std::vector<int32_t>{kBulkFieldFoundBy, kBulkFieldDescription,
                                                       kBulkFieldVersionFound}));
    // The change stores the ids chosen in the lists, 2 and 3, and not the row numbers.
    EXPECT_EQ(reported->GetFoundBy(), 2);
    EXPECT_EQ(reported->GetVersionFound(), 3);
}

// Fills Assign (kind 1), switches to Close (kind 2) and back. Each switch has to store the
// controls into the kind being left and load them from the kind being entered; if either half
// failed, notes would leak between the kinds or be lost.
TEST_F(BulkChangeSheetTest, EachEventKindKeepsItsValuesAcrossSwitches) {
    Sheet sheet(nullptr);
    m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(Run(sheet, [](QDialog& shown) {
        Events* page = ShowEventsPage(shown);
        EXPECT_EQ(page->GetCurrentEvent(), 1);
        // Built as its tab showed, and shown with it.
        for (const int32_t id : {Events::kIdEvent, Events::kIdNotes, Events::kIdEventBy,
                                 Events::kIdDate, Events::kIdAssignedUsers}) {
            // Checks isVisible, which is true only if the control and all its parents are shown.
            // The group checks further down use isHidden, which tells whether the widget itself
            // was hidden.
            EXPECT_TRUE(Control<QWidget>(&shown, id)->isVisible()) << id;
        }
        EXPECT_EQ(Control<CNBButton>(&shown, Events::kIdApplyAll)->text().toStdString(),
                  "Apply to all Assign events");
        // Assign assigns and has a custom field; Close neither.
        EXPECT_FALSE(Control<QGroupBox>(&shown, Events::kIdAssignedGroup)->isHidden());
        EXPECT_FALSE(page->GetCustomSheet()->isHidden());
        // Remembered for the return to Assign: if the switch added the fields again without
        // removing the old ones, the count would then be larger.
        const int32_t assignFields = page->GetCustomSheet()->GetPage()->GetControlCount();
        EXPECT_GT(assignFields, 0);
        Type(&shown, Events::kIdNotes, "for assign");
        Choose(&shown, Events::kIdEventBy, 1);
        Control<CHVDateTimeCtrl>(&shown, Events::kIdDate)->GetCheckBox()->click();
        Control<QRadioButton>(&shown, Events::kIdFollowingUsers)->click();
        // The assignment's radios and the notes' pair do not clear each other.
        EXPECT_TRUE(Control<QRadioButton>(&shown, Events::kIdPrepend)->isChecked());

        // Leaving Assign is what stores its values, so everything set above has to be done before
        // this choice.
        Choose(&shown, Events::kIdEvent, 2);
        EXPECT_EQ(page->GetCurrentEvent(), 2);
        EXPECT_TRUE(Control<QGroupBox>(&shown, Events::kIdAssignedGroup)->isHidden());
        EXPECT_TRUE(page->GetCustomSheet()->isHidden());
        // A fresh kind: nothing of the other one, the date "<not set>".
        EXPECT_EQ(Control<CNBEdit>(&shown, Events::kIdNotes)->text().toStdString(), "");
        EXPECT_EQ(Control<CHVDateTimeCtrl>(&shown, Events::kIdDate)->GetDisplayText().toStdString(),
                  "<not set>");
        Type(&shown, Events::kIdNotes, "for close");

        Choose(&shown, Events::kIdEvent, 1);
        EXPECT_EQ(Control<CNBEdit>(&shown, Events::kIdNotes)->text().toStdString(), "for assign");
        // The list, the date and the radio button are each read back, since every kind of control
        // has its own way of being stored and loaded.
        EXPECT_EQ(Control<CNBDropdownDataMenu>(&shown, Events::kIdEventBy)->GetSelectedId(), 1);
        EXPECT_NE(Control<CHVDateTimeCtrl>(&shown, Events::kIdDate)->GetDisplayText().toStdString(),
                  "<not set>");
        EXPECT_TRUE(Control<QRadioButton>(&shown, Events::kIdFollowingUsers)->isChecked());
        EXPECT_TRUE(Control<QWidget>(&shown, Events::kIdAssignedUsers)->isEnabled());
        // Only this kind's own fields, not another copy of them.
        EXPECT_EQ(page->GetCustomSheet()->GetPage()->GetControlCount(), assignFields);
        Ok(shown);
    }));
    const CBulkEventChangesList& events = sheet.GetBulkFieldChange().GetEventChanges();
    // There is one entry for each kind that was shown. They are looked up by event id below, so
    // the test does not depend on their order.
    ASSERT_EQ(events.GetEntryCount(), 2);
    CDefectEventBulkChange* assign = events.FindEventChange(1);
    CDefectEventBulkChange* close = events.FindEventChange(2);
    ASSERT_NE(assign, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_STREQ(assign->GetTextToAdd().GetText(), "for assign");
    EXPECT_EQ(assign->GetEventBy(), 1);
    EXPECT_TRUE(assign->GetEventDate().IsSet());
    // Choosing the users radio button means that the assignment is to be replaced, so the keep
    // flag has to be off.
    EXPECT_FALSE(assign->IsKeepAssignment());
    EXPECT_STREQ(close->GetTextToAdd().GetText(), "for close");
    // Only notes were typed for Close. The user and date set for Assign must not appear here.
    EXPECT_EQ(Changed(close), (std::vector<int32_t>{kBulkEventFieldNotes}));
}

// The events page names a custom field by its number in the event
// definition (Assign's Cause is field 301, record 9006), the key the
// change's changed fields and their field security use.
TEST_F(BulkChangeSheetTest, AnEventCustomFieldIsCollectedUnderItsNumber) {
    // The definitions are replaced before the sheet is made, so that the events page builds its
    // custom controls from the new ones.
    m_doc.Doc().GetLookup()->SetFieldDefinitions(
        nb_lookup_test::MakeTestProjectFieldsWithCauseItem(), true);
    Sheet sheet(nullptr);
    m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(Run(sheet, [](QDialog& shown) {
        Events* page = ShowEventsPage(shown);
        // A failed ASSERT leaves only this lambda. OK is then never pressed, Run rejects the sheet
        // and returns false, and the outer ASSERT_TRUE ends the test.
        ASSERT_EQ(page->GetCurrentEvent(), 1);
        // The search starts at the custom fields' own page, not at the whole sheet, so the id is
        // matched only among the controls below it.
        auto* pop = qobject_cast<QComboBox*>(NBFindControl(
            page->GetCustomSheet()->GetPage(), CCustomFieldEditViewTab::kFirstControlId));
        ASSERT_NE(pop, nullptr);
        pop->setCurrentIndex(pop->findText(QStringLiteral("Typo")));
        Ok(shown);
    }));
    CDefectEventBulkChange* assign =
        sheet.GetBulkFieldChange().GetEventChanges().FindEventChange(1);
    ASSERT_NE(assign, nullptr);
    // The stored text is "4", the value that stands for the item Typo, and not the item's name.
    // The next two lines make sure that nothing was filed under the combined key or the record
    // number.
    EXPECT_STREQ(assign->GetCustomValues().GetValueText(301), "4");
    EXPECT_EQ(assign->GetCustomValues().FindValue(MakeFieldKey(1, 301)), nullptr);
    EXPECT_EQ(assign->GetCustomValues().FindValue(9006), nullptr);
    EXPECT_EQ(Changed(assign), (std::vector<int32_t>{301}));
}

TEST_F(BulkChangeSheetTest, CheckBoxFieldStoresOneZeroOrMinusOne) {
    // Each row pairs the id chosen in the list with the number that must be stored: 1 for checked,
    // 0 for unchecked, -1 for no change. A value of its own for no change keeps it apart from
    // unchecked.
    const struct {
        int32_t choice;
        int32_t stored;
    } cases[] = {{1, 1}, {0, 0}, {-1, -1}};
    for (const auto& c : cases) {
        m_boxes.QueueAnswer(kIdOk);
        Sheet sheet(nullptr);
        ASSERT_TRUE(Run(sheet, [&](QDialog& shown) {
            static_cast<Sheet&>(shown).GetTabs()->setCurrentIndex(kCustomTab);
            Choose(&shown, Customs::kIdField, 302);
            EXPECT_EQ(Control<QLabel>(&shown, Customs::kIdValueLabel)->text().toStdString(),
                      "Regression");
            auto* states = Control<CNBDropdownDataMenu>(&shown, Customs::kIdList);
            // A check-box field has no control of its own; it uses the same list as the popup
            // fields, filled with three states.
            EXPECT_FALSE(states->isHidden());
            EXPECT_TRUE(Control<CNBEdit>(&shown, Customs::kIdEdit)->isHidden());
            EXPECT_EQ(states->itemText(0).toStdString(), "<Do not change>");
            EXPECT_EQ(states->itemText(1).toStdString(), "Set checked");
            EXPECT_EQ(states->itemText(2).toStdString(), "Set unchecked");
            Choose(&shown, Customs::kIdList, c.choice);
            // Stored when another field is chosen, and shown again.
            Choose(&shown, Customs::kIdField, 305);
            // Returning to 302 reloads the list from the stored change, so this proves loading as
            // well as storing.
            Choose(&shown, Customs::kIdField, 302);
            EXPECT_EQ(states->GetSelectedId(), c.choice);
            Ok(shown);
        }));
        const CCustomFieldBulkChange* regression =
            sheet.GetBulkFieldChange().FindCustomFieldChange(302);
        ASSERT_NE(regression, nullptr);
        EXPECT_EQ(regression->GetFieldType(), kBulkCustomNumber);
        EXPECT_EQ(regression->GetNumberValue(), c.stored);
    }
}

TEST_F(BulkChangeSheetTest, CustomFieldValueControlsFollowTheFieldKind) {
    Sheet sheet(nullptr);
    m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(Run(sheet, [](QDialog& shown) {
        static_cast<Sheet&>(shown).GetTabs()->setCurrentIndex(kCustomTab);
        const struct {
            int32_t field;
            int32_t shown;
        } kinds[] = {{301, Customs::kIdList},
                     {303, Customs::kIdDate},
                     {304, Customs::kIdDateTime},
                     {305, Customs::kIdEdit}};
        for (const auto& k : kinds) {
            Choose(&shown, Customs::kIdField, k.field);
            for (const int32_t id :
                 {Customs::kIdList, Customs::kIdDate, Customs::kIdDateTime, Customs::kIdEdit}) {
                // Exactly one of the four value controls may show. For field 303 the date is
                // visible while the list, the date with time and the edit are hidden.
                EXPECT_EQ(Control<QWidget>(&shown, id)->isHidden(), id != k.shown)
                    << k.field << " " << id;
            }
        }
        Choose(&shown, Customs::kIdField, 301);
        Choose(&shown, Customs::kIdList, 2);
        // Moving to 305 stores the choice made for 301. The text typed for 305 has no later switch
        // to store it, so OK itself must collect the field that is still current.
        Choose(&shown, Customs::kIdField, 305);
        Type(&shown, Customs::kIdEdit, "bulk text");
        Ok(shown);
    }));
    CBulkFieldChange& change = sheet.GetBulkFieldChange();
    EXPECT_EQ(change.FindCustomFieldChange(301)->GetPopupValue(), 2);
    EXPECT_STREQ(change.FindCustomFieldChange(305)->GetTextValue().GetText(), "bulk text");
    // Fields 303 and 304 were visited in the loop but never given a date; showing a field must not
    // set it.
    EXPECT_FALSE(change.FindCustomFieldChange(303)->GetDateValue().IsSet());
    EXPECT_FALSE(change.FindCustomFieldChange(304)->GetDateTimeValue().IsSet());
}

TEST_F(BulkChangeSheetTest, WithoutCustomFieldsThePageSaysSoAndCollectsNothing) {
    auto* fixed = new CNBFieldDefinitionList;
    AddFixedIssueFieldDefinitions(*fixed);
    // Leaves the project with the fixed fields only. This has to happen before the custom page is
    // built, because the page decides then what to show.
    m_doc.Lookup().SetFieldDefinitions(fixed, true);
    Sheet sheet(nullptr);
    m_boxes.QueueAnswer(kIdOk);
    ASSERT_TRUE(Run(sheet, [](QDialog& shown) {
        static_cast<Sheet&>(shown).GetTabs()->setCurrentIndex(kCustomTab);
        EXPECT_EQ(Control<QLabel>(&shown, Customs::kIdValueLabel)->text().toStdString(),
                  "No Custom Fields defined.");
        for (const int32_t id :
             {Customs::kIdList, Customs::kIdDate, Customs::kIdDateTime, Customs::kIdEdit}) {
            EXPECT_FALSE(Control<QWidget>(&shown, id)->isVisible()) << id;
        }
        Ok(shown);
    }));
    // The page was opened, so it is read, but there is no field to make an entry for; with the
    // usual test project the same step gives five.
    EXPECT_EQ(sheet.GetBulkFieldChange().GetCustomFieldChanges().GetEntryCount(), 0);
}

TEST_F(BulkChangeSheetTest, F1OnAPageOpensThePagesHelp) {
    Sheet sheet(nullptr);
    std::vector<std::string> pages;
    // The result of Run is not needed: the step never presses OK, so Run rejects the sheet and
    // nothing is signed or asked.
    Run(sheet, [&](QDialog& shown) {
        auto& bulk = static_cast<Sheet&>(shown);
        for (int i = 0; i < bulk.GetPageCount(); ++i) {
            bulk.GetTabs()->setCurrentIndex(i);
            BulkChangePageBase* page = bulk.GetPage(i);
            page->setFocus();
            // F1 is pressed in the page's focused control when it has one, as for a user, so the
            // key must lead to the page's help from inside a control too.
            QWidget* inside = page->focusWidget() != nullptr ? page->focusWidget() : page;
            nb_widget_input::KeyClick(inside, Qt::Key_F1);
        }
    });
    // The list is compared in order, one help page per tab, so a page that opened its neighbour's
    // help would fail the test.
    EXPECT_EQ(m_app.m_helpPages, (std::vector<std::string>{
                                     "Bulk_general.html", "Bulk_reported.html", "Bulk_repro.html",
                                     "Bulk_config.html", "Bulk_actions.html", "Bulk_custom.html"}));
}

}  // namespace nb_bulk_change_sheet_test
