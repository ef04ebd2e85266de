// The user options sheet offscreen over a user and a project built here,
// without a server: the General page against the state field's security
// and right 111, the Email page's trigger selection made through the rules
// library's entry (view without right 81), Cancel's question, and view mode.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/options/user_options_sheet.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_user_options_sheet_test {

using Sheet = CUserOptionsSheet;
using General = CGeneralUserOptionsPage;

// A project whose logon denies the rights and, with hideState, hides the
// state field's assignment from the user.
std::unique_ptr<CDBDoc> UserProject(const std::set<int32_t>& denied, bool hideState) {
    // The project is opened from a logon response filled in by hand, so a test decides which
    // rights and which field security the user has. The result is null when the document does not
    // open from that response.
    auto document = std::make_unique<CDBDoc>();
    CNBRequestLogonResp logon;
    logon.m_nUserId = 1;
    CNBLookup& lookup = logon.m_lookup.Make();
    // release() ends the ownership on this side, so from here on the lookup alone holds the label
    // list.
    lookup.SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
    lookup.SetFieldDefinitions(nb_lookup_test::MakeTestProjectFields(), true);
    logon.m_options.Make();
    logon.m_displaySettings.Make();
    CAdvDynamicArray& rights = logon.m_deniedCommands.Make(4);
    // The rights are listed as denied ones: an empty set denies nothing, and the set {111, 81}
    // switches off both rights the pages ask for.
    for (const int32_t right : denied) {
        rights.AddUnique(right);
    }
    logon.m_deniedEvents.Make(4);
    logon.m_deniedGlobalRights.Make(4);
    CFieldSecurityList& security = logon.m_fieldSecurity.Make();
    if (hideState) {
        security.SetAccessLevel(General::kStateFieldId, kFieldSecurityEdit, kFieldAccessHidden);
    }
    if (!document->OpenDocument(1, logon, nullptr)) {
        return nullptr;
    }
    return document;
}

// Null when the page has no such control or when the control is not a radio button, because
// qobject_cast checks the type.
QRadioButton* Radio(QWidget* page, int32_t id) {
    return qobject_cast<QRadioButton*>(NBFindControl(page, id));
}

// The fixture owns the user, the project and the record of selector calls; the sheets only borrow
// them. A test therefore lets go of its sheet before the fixture goes.
class UserOptionsSheetTest : public ::testing::Test {
protected:
    UserOptionsSheetTest() {
        m_user.SetRecordID(1);
        m_user.SetLoginName("ada");
        m_user.GetDisplaySettings().SetAssignmentInStatus(true);
        m_user.GetDisplaySettings().SetAfterAdd(2);
        // The entries are shared by the whole process, so they are copied before the selector is
        // replaced. The order matters: a later copy would save the replacement, and the destructor
        // would put back a lambda that still points at a dead fixture.
        m_entries = NBGetDialogEntries();
        NBGetDialogEntries().m_ruleEventSelector = [this](CDBDoc&, QWidget* placeholder,
                                                          CNotifyRulesManager& rules, int32_t id,
                                                          int32_t, int16_t mode) -> QWidget* {
            // The rules are compared by address, which tells the user's own rules from an equal
            // copy of them. The widget returned has the placeholder as its parent, so Qt deletes
            // it together with the page.
            m_selectorCalls.push_back({&rules == &m_user.GetNotifyRules(), id, mode});
            return new QWidget(placeholder);
        };
    }
    ~UserOptionsSheetTest() override { NBGetDialogEntries() = m_entries; }

    std::unique_ptr<Sheet> Open(const std::set<int32_t>& denied, bool hideState,
                                int32_t mode = kConfigModeEdit) {
        m_document = UserProject(denied, hideState);
        auto sheet = std::make_unique<Sheet>(m_document.get());
        // In edit mode SetUser takes the snapshot that IsChanged compares with, so a test sets up
        // m_user before calling Open. Prepare comes after it, when the pages have a user to show.
        sheet->SetUser(&m_user, mode);
        sheet->Prepare();
        return sheet;
    }

    struct SelectorCall {
        bool ownRules;
        int32_t id;
        int16_t mode;
    };

    // The order of these members counts: the client is built from the folder's path, so the folder
    // has to exist first and goes last.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBDialogEntries m_entries;
    std::unique_ptr<CDBDoc> m_document;
    CUser m_user;
    std::vector<SelectorCall> m_selectorCalls;
};

TEST_F(UserOptionsSheetTest, AHiddenStateFieldShowsAndStoresTheStateOnly) {
    for (const bool hidden : {false, true}) {
        // Both passes start from a stored "state and assignment", set before Open takes its
        // snapshot. The hidden pass ends with the setting turned off in the same user.
        m_user.GetDisplaySettings().SetAssignmentInStatus(true);
        auto sheet = Open({}, hidden);
        CNBPropertyPage* page = sheet->GetActivePage();
        EXPECT_EQ(Radio(page, General::kIdStateAndAssignment)->isEnabled(), !hidden);
        EXPECT_EQ(Radio(page, General::kIdStateAndAssignment)->isChecked(), !hidden);
        EXPECT_EQ(Radio(page, General::kIdStateOnly)->isChecked(), hidden);
        // The label's "%STAT_LL%" is the state field's label in lower case.
        EXPECT_EQ(Radio(page, General::kIdStateOnly)->text(), "Display status only (Open)");
        // Storing copies the radio buttons into the user. In the hidden pass that writes false
        // over the true in the snapshot, so the sheet counts as changed although nobody clicked
        // anything.
        page->DoDataExchange(true);
        EXPECT_EQ(m_user.GetDisplaySettings().GetAssignmentInStatus(), !hidden);
        EXPECT_EQ(sheet->IsChanged(), hidden);
    }
}

TEST_F(UserOptionsSheetTest, WithoutTheRightsTheGeneralPageIsOffAndTheRulesViewOnly) {
    auto sheet = Open({kUserOptionsGeneralRight, kUserOptionsNotifyRight}, false);
    CNBPropertyPage* general = sheet->GetActivePage();
    // findChildren goes through all levels of the page, and QAbstractButton covers check boxes as
    // well as radio buttons.
    for (QAbstractButton* button : general->findChildren<QAbstractButton*>()) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    }
    ASSERT_TRUE(sheet->SetActivePage(1));
    // The selector is asked for once, by the time the Email page has been activated; a second call
    // would mean a second selector over the same placeholder.
    ASSERT_EQ(m_selectorCalls.size(), 1u);
    EXPECT_TRUE(m_selectorCalls[0].ownRules);
    EXPECT_EQ(m_selectorCalls[0].id, 1);
    EXPECT_EQ(m_selectorCalls[0].mode, kConfigModeView);
    EXPECT_STREQ(sheet->GetActivePage()->GetHelpTopic(), CUserOptionsEmailPage::kHelpTopic);
    ASSERT_TRUE(sheet->SetActivePage(3));
    // Denying the general right turns off the General page but leaves the spelling options usable.
    EXPECT_TRUE(NBFindControl(sheet->GetActivePage(), CSpellCheckUserOptionsPage::kIdFirstOption)
                    ->isEnabled());
    // Visiting the pages must leave the user equal to the snapshot, or closing the sheet would ask
    // about changes nobody made.
    EXPECT_FALSE(sheet->IsChanged());

    // Cleared so that the count of one below belongs to the second sheet.
    m_selectorCalls.clear();
    auto granted = Open({}, false);
    ASSERT_TRUE(granted->SetActivePage(1));
    ASSERT_EQ(m_selectorCalls.size(), 1u);
    EXPECT_EQ(m_selectorCalls[0].mode, kConfigModeEdit);
    EXPECT_STREQ(granted->GetPage(0)->GetHelpTopic(), "set_general.html#wp130685");
}

TEST_F(UserOptionsSheetTest, CancelAsksOnlyAfterAChange) {
    struct Case {
        bool change;
        int32_t answer;
        int32_t result;
    };
    // Four ways out: unchanged closes without a question, Yes ends as OK, No ends as Cancel, and
    // Cancel of the question keeps the sheet open. In the last case finished is not emitted, so
    // result keeps its -1.
    for (const Case& c : {Case{false, 0, kIdCancel}, Case{true, kIdYes, kIdOk},
                          Case{true, kIdNo, kIdCancel}, Case{true, kIdCancel, -1}}) {
        m_boxes.Clear();
        // A new sheet for each case takes a new snapshot, so a change that an earlier case left in
        // m_user does not count as one here.
        auto sheet = Open({}, false);
        int32_t result = -1;
        QObject::connect(sheet.get(), &QDialog::finished, [&](int code) { result = code; });
        if (c.change) {
            auto* grey = qobject_cast<QCheckBox*>(
                NBFindControl(sheet->GetActivePage(), General::kIdGreyClosed));
            // Toggled rather than set, so it is a change whichever way the box started.
            grey->setChecked(!grey->isChecked());
            m_boxes.QueueAnswer(c.answer);
        }
        sheet->GetCancelButton()->click();
        EXPECT_EQ(m_boxes.Texts().size(), c.change ? 1u : 0u);
        EXPECT_EQ(result, c.result) << c.change << " " << c.answer;
    }
}

TEST_F(UserOptionsSheetTest, ViewModeOffersOnlyItsOk) {
    auto sheet = Open({}, false, kConfigModeView);
    // In view mode the real OK is hidden and the Cancel button carries its text, so the click
    // below goes through Cancel and must still ask nothing.
    EXPECT_TRUE(sheet->GetOkButton()->isHidden());
    EXPECT_EQ(sheet->GetCancelButton()->text(), "OK");
    EXPECT_FALSE(NBFindControl(sheet->GetActivePage(), General::kIdGreyClosed)->isEnabled());
    sheet->GetCancelButton()->click();
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(UserOptionsSheetTest, NoUserFetchedShowsWhyAndNoSheet) {
    // Without a document the sheet gives up silently; with a document but no user it says why.
    Sheet missing(nullptr);
    EXPECT_EQ(missing.DoModal(), kConfigNotShown);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // A project without a server hands no user back.
    m_document = UserProject({}, false);
    Sheet sheet(m_document.get());
    EXPECT_EQ(sheet.DoModal(), kConfigNotShown);
    ASSERT_FALSE(m_boxes.Texts().empty());
    EXPECT_EQ(m_boxes.Texts().back(), Sheet::kNoUserText);
    // The mask leaves just the icon bits, so the check does not depend on which buttons the box
    // has.
    EXPECT_EQ(m_boxes.Boxes().back().style & kMbIconMask, kMbIconExclamation);
}

}  // namespace nb_user_options_sheet_test
