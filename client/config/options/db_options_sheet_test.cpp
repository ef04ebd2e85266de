// The project options sheet and its project pages offscreen, over options
// built here without a server: tab captions and topics, write-back when a
// page is left, the Cancel question, the pages' checks, the compliance
// enabling, the stored positions, and view mode. The edit session against
// the real servers is in tests/client/project_options_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/options/db_options_sheet.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/fields/field_definition.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/workflow/workflow_test_fixture.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_db_options_sheet_test {

using Sheet = CDBOptionsSheet;
using General = CDBOptionsProjInfoPage;
using Issues = CDBOptionsDefectsPage;
using Reports = CDBOptionsReportsPage;
using Compliance = CDBOptionsCompliancePage;

// Only the start of the message, since the problems found follow it; the test compares it as a
// prefix.
constexpr char kProblemsHeader[] =
    "The following problems were found with the configured project options:";
constexpr char kSizeLimitText[] = "The attachment file size limit must be between 1 and 25.";

// The same bytes the sheet takes its snapshot from, so equality here means what IsChanged means by
// no change. The length is passed along so that zero bytes do not cut the string short.
std::string Bytes(const CNBDbOptions& options) {
    CNBReqBuffer buffer;
    options.WriteMembersToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Fails the test, naming the id, when the control is missing or is not a T. The failure does not
// stop the test, and the caller gets null.
template <class T = QWidget>
T* Control(QWidget* page, int32_t id) {
    auto* control = qobject_cast<T*>(NBFindControl(page, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Holds the options and the document that the sheets only point to. Each test keeps its sheet in a
// local variable, so the sheet is gone before the fixture's members are.
class DbOptionsSheetTest : public ::testing::Test {
protected:
    DbOptionsSheetTest() {
        m_options.SetText(kOptProjectName, "Brakes");
        m_options.SetNumber(kOptNextDefectNumber, 120);
        m_options.SetNumber(kOptNextSequenceNumber, 7);
        // This and the audit rows are drop-down positions: 2 is "5 minutes" on the Reports page
        // and 2 is "5,000" on the Compliance page.
        m_options.SetNumber(kOptStyleSheetInterval, 2);
        m_options.SetNumber(kOptMaxAuditRows, 2);
        m_options.SetFlag(kOptAuditTrailEnabled, true);
        m_options.SetFlag(kOptSignaturesRequired, true);
        m_options.SetNumber(kOptMaxSignatureAttempts, 3);
    }

    // The sheet shown without running it, on its first page.
    std::unique_ptr<Sheet> Open(int32_t mode = kConfigModeEdit, bool relational = false) {
        // Taken at opening, so a test sets up m_options first and m_original then holds the state
        // the sheet started from.
        m_original = Bytes(m_options);
        auto sheet = std::make_unique<Sheet>(m_document.get());
        sheet->SetOptions(&m_options, relational, mode);
        sheet->Prepare();
        nb_widget_input::ShowNow(sheet.get());
        return sheet;
    }
    // The page at the tab, shown.
    static QWidget* Show(Sheet& sheet, int32_t tab) {
        // SetActivePage answers false when the current page refuses to be left, so a test that
        // expects a refusal calls it directly instead of going through here.
        EXPECT_TRUE(sheet.SetActivePage(tab)) << tab;
        return sheet.GetPage(tab);
    }
    // Empties the field and types the text key by key, so the edit handles it as a person's input.
    // An empty text leaves the field empty.
    static void SetNumber(QWidget* page, int32_t id, const char* text) {
        auto* edit = Control<CNBEdit>(page, id);
        edit->selectAll();
        edit->del();
        nb_widget_input::KeyClicks(edit, QString::fromLatin1(text));
    }

    // The order of these members matters: m_app is built from the folder's root, and it comes
    // before the document so that it is also destroyed after it.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CNBDbOptions m_options;
    std::string m_original;
};

TEST_F(DbOptionsSheetTest, TabsShowTheProjectsLabelsAndEachPageOpensItsTopic) {
    auto sheet = Open();
    EXPECT_EQ(sheet->windowTitle(), "Project Options");
    std::vector<std::string> captions;
    QTabBar* bar = sheet->GetTabControl()->GetTabBar();
    for (int i = 0; i < bar->count(); ++i) {
        captions.push_back(bar->tabText(i).toStdString());
    }
    // "Defects" is the issue label of this project, put in place by OnInitDialog; the dictionary
    // page follows the nine pages of PagesInTabOrder.
    EXPECT_EQ(captions, (std::vector<std::string>{"General", "Defects", "Send Mail",
                                                  "Relationships", "Import Mail", "Fenlark",
                                                  "Postrill", "Reports", "Compliance",
                                                  "Dictionary"}));
    EXPECT_FALSE(sheet->GetHelpButton()->isHidden());

    QWidget* issues = Show(*sheet, 1);
    EXPECT_EQ(Control<QCheckBox>(issues, Issues::kIdNumberFenlark)->text(),
              "Defects are imported from Fenlark");
    EXPECT_EQ(Control<QRadioButton>(issues, Issues::kIdVersionPopup)->text(),
              "Restrict version fields to pop-up menu options");
    QWidget* compliance = Show(*sheet, 8);
    EXPECT_EQ(Control<QCheckBox>(compliance, Compliance::kIdSignaturesRequired)->text(),
              "Electronic signatures are required when changing defects");

    // The headless client records each topic asked for, so the list compared below has to follow
    // the order of these tabs.
    for (int tab : {0, 1, 3, 7, 8}) {
        Show(*sheet, tab);
        sheet->GetHelpButton()->click();
    }
    EXPECT_EQ(m_app.m_helpPages,
              (std::vector<std::string>{General::kHelpTopic, Issues::kHelpTopic,
                                        CDBOptionsWorkflowPage::kHelpTopic, Reports::kHelpTopic,
                                        Compliance::kHelpTopic}));
}

// Leaving a page writes it into the options at once. "Pads" therefore really reaches them and is
// then overwritten by "Brakes", and the comparison of bytes, not a flag set on editing, makes the
// sheet count as unchanged.
TEST_F(DbOptionsSheetTest, ALeftPageHasWrittenBackSoCancelAsksAndAChangeUndoneIsNone) {
    auto sheet = Open();
    QWidget* general = sheet->GetPage(0);
    auto* name = Control<CNBEdit>(general, General::kIdName);
    EXPECT_EQ(name->text(), "Brakes");

    // Changed and changed back: no question.
    name->setText("Pads");
    Show(*sheet, 7);
    Show(*sheet, 0);
    name->setText("Brakes");
    Show(*sheet, 7);
    EXPECT_FALSE(sheet->IsChanged());
    EXPECT_EQ(Bytes(m_options), m_original);

    // Changed on a page that is no longer the active one.
    Show(*sheet, 0);
    name->setText("Pads");
    Show(*sheet, 7);
    EXPECT_EQ(m_options.GetText(kOptProjectName), "Pads");
    // Queued before the click, because the question is asked and answered while click() is still
    // running.
    m_boxes.QueueAnswer(kIdCancel);
    sheet->GetCancelButton()->click();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
    // The style also carries other bits, so only the default-button part is compared: the third
    // button is the default.
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbDefButtonMask, static_cast<uint32_t>(kMbDefButton3));
    EXPECT_TRUE(sheet->isVisible());
    // No closes the sheet but does not put "Brakes" back into m_options. In a full run the change
    // is dropped because DoModal saves only after OK.
    m_boxes.QueueAnswer(kIdNo);
    sheet->GetCancelButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), kIdCancel);
}

// The checkbox is on the active page, which is never left, so only the DoDataExchange in OnCancel
// can bring the change to light. Yes then goes through PressOk and meets the same checks as the OK
// button.
TEST_F(DbOptionsSheetTest, TheActivePagesChangeCountsAtCancelAndYesRunsTheChecks) {
    // Wait times the options' check refuses.
    m_options.SetNumber(kOptMailImportWaitInitial, 0);
    auto sheet = Open();
    QWidget* relationships = Show(*sheet, 3);
    Control<QCheckBox>(relationships, CDBOptionsWorkflowPage::kIdAddForceNotSet)->click();
    m_boxes.QueueAnswer(kIdYes);
    sheet->GetCancelButton()->click();
    // First the question, then the problems found by Validate. The second box shows that Yes did
    // not get round the check.
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    EXPECT_EQ(m_boxes.Texts()[0], kConfigChangesQuestion);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(m_boxes.Texts()[1].rfind(kProblemsHeader, 0), 0u) << m_boxes.Texts()[1];
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(m_options.GetFlag(kOptAddForceRelNotSet));

    // OK refuses the same way; once the options pass, OK ends the sheet.
    sheet->GetOkButton()->click();
    // One more box only: OK goes straight to the check and asks no question.
    EXPECT_EQ(m_boxes.Texts().size(), 3u);
    EXPECT_TRUE(sheet->isVisible());
    // Written to the options behind the sheet. The active page is Relationships, so the Import
    // Mail page does not write its old value over this one.
    m_options.SetNumber(kOptMailImportWaitInitial, 1);
    sheet->GetOkButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), kIdOk);
}

TEST_F(DbOptionsSheetTest, NextNumbersMustBeWholeNumbersFromOneUp) {
    struct Case {
        int32_t id;
        const char* text;
        const char* refusal;  // null: the page may be left
        int32_t stored;
    };
    // The largest int32_t, 2147483647, is still accepted, and one more is refused as out of range,
    // not as a non-number. An empty field is refused as no whole number. For a refused text,
    // stored is the value from before, 7 or 120.
    const Case cases[] = {
        {Issues::kIdNextSequenceNumber, "0", Issues::kRangeText, 7},
        {Issues::kIdNextSequenceNumber, "", Issues::kIntegerText, 7},
        {Issues::kIdNextDefectNumber, "2147483648", Issues::kRangeText, 120},
        {Issues::kIdNextDefectNumber, "2147483647", nullptr, 2147483647},
        {Issues::kIdNextSequenceNumber, "1", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An accepted case leaves its number in the shared options, so each round starts again
        // from 120 and 7.
        m_options.SetNumber(kOptNextDefectNumber, 120);
        m_options.SetNumber(kOptNextSequenceNumber, 7);
        auto sheet = Open();
        QWidget* issues = Show(*sheet, 1);
        SetNumber(issues, c.id, c.text);
        // The recorder keeps the boxes of all rounds, so the refusal is found by the growth of the
        // count.
        const size_t before = m_boxes.Texts().size();
        const bool left = sheet->SetActivePage(0);
        EXPECT_EQ(left, c.refusal == nullptr);
        if (c.refusal != nullptr) {
            ASSERT_EQ(m_boxes.Texts().size(), before + 1);
            EXPECT_EQ(m_boxes.Texts().back(), c.refusal);
            EXPECT_EQ(sheet->GetActiveIndex(), 1);
            // OK does not pass the page either.
            sheet->GetOkButton()->click();
            EXPECT_TRUE(sheet->isVisible());
        }
        const NBDbOptionMember member =
            c.id == Issues::kIdNextDefectNumber ? kOptNextDefectNumber : kOptNextSequenceNumber;
        EXPECT_EQ(m_options.GetNumber(member), c.stored);
    }
}

TEST_F(DbOptionsSheetTest, AttachmentOptionsExistOnlyInRelationalProjects) {
    // Above the limit of 25, so it would be refused if a native project checked it. That the page
    // can be left below shows that the hidden setting is neither checked nor written.
    m_options.SetNumber(kOptAttachmentSizeLimit, 26);
    m_options.SetFlag(kOptConvertAttachments, true);
    {
        // Native: no group, and the stored values stay as they are.
        auto sheet = Open(kConfigModeEdit, false);
        QWidget* general = sheet->GetPage(0);
        for (int32_t id : {General::kIdAttachmentGroup, General::kIdStoreInDatabase,
                           General::kIdSizeLimit, General::kIdConvertAttachments}) {
            EXPECT_TRUE(Control(general, id)->isHidden()) << id;
        }
        Control<CNBEdit>(general, General::kIdName)->setText("Pads");
        EXPECT_TRUE(sheet->SetActivePage(1));
        EXPECT_EQ(m_options.GetText(kOptProjectName), "Pads");
        EXPECT_EQ(m_options.GetNumber(kOptAttachmentSizeLimit), 26);
        EXPECT_TRUE(m_options.GetFlag(kOptConvertAttachments));
        EXPECT_TRUE(m_boxes.Texts().empty());
    }
    struct Case {
        bool inDatabase;
        const char* size;
        bool leaves;
    };
    // With attachments in the database, 0 and 26 lie just outside the range, and 25 and 1 are its
    // ends. With attachments stored as files the size is not checked, so 0 passes.
    for (const Case& c : {Case{true, "0", false}, Case{true, "26", false}, Case{true, "25", true},
                          Case{true, "1", true}, Case{false, "0", true}}) {
        SCOPED_TRACE(c.size);
        // The round before may have left 26 or 0 here; 10 is a valid start that the field must
        // show.
        m_options.SetNumber(kOptAttachmentSizeLimit, 10);
        auto sheet = Open(kConfigModeEdit, true);
        QWidget* general = sheet->GetPage(0);
        EXPECT_FALSE(Control(general, General::kIdAttachmentGroup)->isHidden());
        EXPECT_EQ(Control<CNBEdit>(general, General::kIdSizeLimit)->text(), "10");
        Control<QRadioButton>(general,
                              c.inDatabase ? General::kIdStoreInDatabase : General::kIdStoreAsFiles)
            ->click();
        SetNumber(general, General::kIdSizeLimit, c.size);
        EXPECT_EQ(sheet->SetActivePage(1), c.leaves);
        if (!c.leaves) {
            EXPECT_EQ(m_boxes.Texts().back(), kSizeLimitText);
        }
        // Holds for the refused cases too: this page writes its values before the size is checked,
        // so "26" is in the options although the page stays. The next numbers on the Issues page
        // behave the other way and keep the old value.
        EXPECT_EQ(m_options.GetFlag(kOptAttachmentsInDatabase), c.inDatabase);
        EXPECT_EQ(m_options.GetNumber(kOptAttachmentSizeLimit), std::atoi(c.size));
    }
}

TEST_F(DbOptionsSheetTest, TurningTheAuditTrailOffClearsTheSignatureRequirement) {
    auto sheet = Open(kConfigModeEdit, false);
    QWidget* page = Show(*sheet, 8);
    auto* audit = Control<QCheckBox>(page, Compliance::kIdAuditTrail);
    auto* signatures = Control<QCheckBox>(page, Compliance::kIdSignaturesRequired);
    // Gives the enabled states in the order of the ids, so a failed comparison shows by position
    // which control is wrong.
    const auto enabled = [&](const std::vector<int32_t>& ids) {
        std::vector<bool> states;
        for (int32_t id : ids) {
            states.push_back(Control(page, id)->isEnabled());
        }
        return states;
    };
    // The first three depend on the audit trail alone, the last three also on the signature
    // requirement.
    const std::vector<int32_t> dependants = {
        Compliance::kIdArchiveRows,        Compliance::kIdLogAllData,
        Compliance::kIdSignaturesRequired, Compliance::kIdOneComponent,
        Compliance::kIdMeaningRequired,    Compliance::kIdMaxAttempts};
    EXPECT_TRUE(signatures->isChecked());
    EXPECT_EQ(enabled(dependants), std::vector<bool>(6, true));

    audit->click();
    EXPECT_FALSE(signatures->isChecked());
    EXPECT_EQ(enabled(dependants), std::vector<bool>(6, false));
    // Turning the audit trail on again does not bring the signature requirement back. Its checkbox
    // is enabled but stays cleared, and so the three settings below it remain disabled until it is
    // checked again.
    audit->click();
    EXPECT_EQ(enabled(dependants), (std::vector<bool>{true, true, true, false, false, false}));
    signatures->click();
    EXPECT_EQ(enabled(dependants), std::vector<bool>(6, true));
    // Both flags were on in the fixture, so finding them off after OK shows that the page wrote
    // the cleared requirement and did not merely show it.
    audit->click();
    sheet->GetOkButton()->click();
    EXPECT_EQ(sheet->result(), kIdOk);
    EXPECT_FALSE(m_options.GetFlag(kOptAuditTrailEnabled));
    EXPECT_FALSE(m_options.GetFlag(kOptSignaturesRequired));
}

TEST_F(DbOptionsSheetTest, DropDownsAndRadiosStoreTheirPositions) {
    auto sheet = Open(kConfigModeEdit, false);
    QWidget* compliance = Show(*sheet, 8);
    // The stored 2 is the position of "5,000"; the attempts are stored as the number itself.
    EXPECT_EQ(Control<QComboBox>(compliance, Compliance::kIdArchiveRows)->currentText(), "5,000");
    EXPECT_EQ(Control<QComboBox>(compliance, Compliance::kIdMaxAttempts)->currentText(), "3");
    EXPECT_TRUE(Control<QRadioButton>(compliance, Compliance::kIdOneComponent)->isChecked());
    struct Case {
        const char* archive;
        const char* attempts;
        int32_t component;
        int32_t rows, maxAttempts;
        bool componentOnly;
    };
    // Archive rows are stored as positions, "10,000" as 3 and "1,000" as 1. Attempts keep their
    // number, so "10" is 10, and "<unlimited>" is 0.
    for (const Case& c : {Case{"10,000", "<unlimited>", Compliance::kIdTwoComponents, 3, 0, false},
                          Case{"1,000", "10", Compliance::kIdOneComponent, 1, 10, true}}) {
        Control<QComboBox>(compliance, Compliance::kIdArchiveRows)->setCurrentText(c.archive);
        Control<QComboBox>(compliance, Compliance::kIdMaxAttempts)->setCurrentText(c.attempts);
        Control<QRadioButton>(compliance, c.component)->click();
        // Leaving for the Reports page is what writes the choices; the return at the end of the
        // round makes Compliance the active page again, so that the next round is written as well.
        Show(*sheet, 7);
        EXPECT_EQ(m_options.GetNumber(kOptMaxAuditRows), c.rows);
        EXPECT_EQ(m_options.GetNumber(kOptMaxSignatureAttempts), c.maxAttempts);
        EXPECT_EQ(m_options.GetFlag(kOptSignatureComponentOnly), c.componentOnly);
        Show(*sheet, 8);
    }

    QWidget* reports = Show(*sheet, 7);
    auto* interval = Control<QComboBox>(reports, Reports::kIdStyleSheetInterval);
    EXPECT_EQ(interval->currentText(), "5 minutes");
    EXPECT_TRUE(Control<QRadioButton>(reports, Reports::kIdServerTimeZone)->isChecked());
    // "1 hour" is stored as its position, 5, not as a number of minutes.
    interval->setCurrentText("1 hour");
    Control<QRadioButton>(reports, Reports::kIdGmtTimeZone)->click();
    Show(*sheet, 0);
    EXPECT_EQ(m_options.GetNumber(kOptStyleSheetInterval), 5);
    EXPECT_EQ(m_options.GetNumber(kOptReportTimeZone), 1);
}

TEST_F(DbOptionsSheetTest, HoursMenusOfferTheTimeTrackingFieldsAndStoreTheCheckedKeys) {
    // 11 tracks time, 12 has an hours field but does not.
    CWorkflowBuilder workflow;
    // The builder is local while the document belongs to the fixture, so the lookup may hold this
    // workflow only until the test puts the old one back.
    workflow.State(1, "Open");
    workflow.Event(11, "Fix", {})->SetTimeTracking(true);
    workflow.Event(12, "Comment", {});
    CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
    // Both events get an hours field, so the menus can tell them apart only by whether the event
    // tracks time.
    for (const auto& [owner, name] :
         {std::pair<int32_t, const char*>{11, "Fix Hours"}, {12, "Comment Hours"}}) {
        auto field = std::make_unique<CNBFieldDefinition>();
        field->SetEntityType(kWorkflowRecordTypeDefect);
        field->SetEntityRID(owner);
        field->SetFieldID(kEventFieldHours);
        field->GetShortName() = name;
        fields->AddItem(field.release());
    }
    CNBLookup* lookup = m_document->GetLookup();
    CWorkflow* held = lookup->GetWorkflow();
    lookup->SetWorkflow(&workflow.Workflow());
    lookup->SetFieldDefinitions(fields, true);
    // The key has the event's id in the upper 16 bits. The shift binds before the or: 11 * 65536 +
    // 4 = 720900.
    constexpr int32_t kFixHours = 11 << 16 | 4;
    auto actual = std::make_unique<CAdvDynamicArray>(4u);
    actual->AddUnique(kFixHours);
    m_options.SetActualHoursFieldsList(actual.release());

    auto sheet = Open();
    QWidget* reports = Show(*sheet, 7);
    auto* actualMenu = Control<CNBMultiSelectDropdownDataMenu>(reports, Reports::kIdActualHours);
    auto* estimatedMenu =
        Control<CNBMultiSelectDropdownDataMenu>(reports, Reports::kIdEstimatedHours);
    // Only "Fix Hours" is offered; the field of event 12 is left out because that event does not
    // track time.
    ASSERT_EQ(actualMenu->count(), 1);
    EXPECT_EQ(actualMenu->GetWindowText(), "Fix Hours");
    EXPECT_TRUE(actualMenu->IsChecked(0));
    ASSERT_EQ(estimatedMenu->count(), 1);
    EXPECT_FALSE(estimatedMenu->IsChecked(0));

    // Swaps the two choices, so the check below covers both a list that is emptied and one that is
    // filled.
    actualMenu->SetCheck(0, false);
    estimatedMenu->SetCheck(0, true);
    Show(*sheet, 8);
    EXPECT_EQ(m_options.GetActualHoursFieldsList()->GetCount(), 0);
    ASSERT_EQ(m_options.GetEstimatedHoursFieldsList()->GetCount(), 1);
    // The list counts its values from 1, while the menu entries above count from 0.
    EXPECT_EQ(m_options.GetEstimatedHoursFieldsList()->GetValue(1), kFixHours);
    // The sheet goes first, since its pages were given this lookup, and then the old workflow
    // returns before the local one is destroyed.
    sheet.reset();
    lookup->SetWorkflow(held);
}

TEST_F(DbOptionsSheetTest, ARelationalProjectHasNoArchiveLimit) {
    auto sheet = Open(kConfigModeEdit, true);
    QWidget* compliance = Show(*sheet, 8);
    for (int32_t id :
         {Compliance::kIdArchiveLabel, Compliance::kIdArchiveRows, Compliance::kIdArchiveUnit}) {
        EXPECT_TRUE(Control(compliance, id)->isHidden()) << id;
    }
    // Its neighbour on the same page stays, so the project's kind hides the archive limit and not
    // the whole group of audit settings.
    EXPECT_FALSE(Control(compliance, Compliance::kIdLogAllData)->isHidden());
}

TEST_F(DbOptionsSheetTest, ViewModeDisablesEveryInputAndChangesNothing) {
    // Relational, so that the attachment settings are shown and are covered as well.
    auto sheet = Open(kConfigModeView, true);
    EXPECT_TRUE(sheet->GetOkButton()->isHidden());
    EXPECT_EQ(sheet->GetCancelButton()->text(), "OK");
    for (int tab = 0; tab < sheet->GetPageCount(); ++tab) {
        QWidget* page = Show(*sheet, tab);
        int inputs = 0;
        // Direct children only, so the inner parts of a compound control, such as the line edit of
        // an editable combo box, are not counted as inputs of their own.
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                qobject_cast<QComboBox*>(control)) {
                ++inputs;
                EXPECT_FALSE(control->isEnabled())
                    << tab << " " << control->objectName().toStdString();
            }
        }
        // Guards the loop above: a page on which no input was found would otherwise pass without a
        // single check.
        EXPECT_GT(inputs, 0) << tab;
        // Set behind the person's back: still nothing goes into the options.
        for (QCheckBox* check : page->findChildren<QCheckBox*>()) {
            check->setChecked(!check->isChecked());
        }
    }
    // In edit mode this page refuses "0" with a message. Here no box may appear and the stored 7
    // must remain.
    Control<CNBEdit>(sheet->GetPage(1), Issues::kIdNextSequenceNumber)->setText("0");
    Show(*sheet, 0);
    // In view mode OnCancel closes at once, without collecting the active page's input or asking
    // about changes.
    sheet->GetCancelButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(Bytes(m_options), m_original);
}

}  // namespace nb_db_options_sheet_test
