// The Send Mail, Import Mail, Fenlark and Postrill pages offscreen in a
// sheet of their own over options built here, without a server: what each
// page shows, what it writes back when left (and never in view mode), the
// enabling rules, the checks that keep a page, and "Test URL".

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/config_sheet.h"
#include "client/config/options/db_options_mail_pages.h"
#include "client/config/options/mail_options_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/options/db_options.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_mail_options_pages_test {

using Mail = CDBOptionsEmailPage;
using Import = CDBOptionsImportMailPage;
using Fenlark = CDBOptionsFenlarkPage;
using Postrill = CDBOptionsReportBugPage;
using nb_mail_options_test::kClosedTemplate;
using nb_mail_options_test::kNoticeTemplate;
using nb_mail_options_test::kTestersTemplate;

// Puts four option pages into one CNBConfigSheet over a single CNBDbOptions and works them through
// controls found by id. Open hands the pages their options, lookup, document and mode, then
// prepares and shows the sheet. Turning to another page with Leave makes the active one check its
// input, and it either writes to m_options or shows a message and stays. So a test sets the
// starting options before Open and reads the results after Leave has succeeded. Messages, opened
// addresses and help topics end up in recorders that the tests read.
template <class T>
T* Control(QWidget* page, int32_t id) {
    // The cast gives null both for an unknown id and for a control of another class, so one
    // expectation covers both. It records the failure with the id but does not end the test.
    auto* control = qobject_cast<T*>(NBFindControl(page, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

QCheckBox* Check(QWidget* page, int32_t id) {
    return Control<QCheckBox>(page, id);
}
CNBEdit* Edit(QWidget* page, int32_t id) {
    return Control<CNBEdit>(page, id);
}
CNBDropdownDataMenu* Menu(QWidget* page, int32_t id) {
    return Control<CNBDropdownDataMenu>(page, id);
}

// The texts of a menu's entries, in order.
std::vector<std::string> Entries(CNBDropdownDataMenu* menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < menu->count(); ++i) {
        texts.push_back(menu->itemText(i).toStdString());
    }
    return texts;
}

// Goes through key events, so the edit's own input limits apply as they do for a user, which
// setText would bypass in part. An empty text just leaves the field cleared.
void Retype(CNBEdit* edit, const char* text) {
    edit->selectAll();
    edit->del();
    nb_widget_input::KeyClicks(edit, QString::fromLatin1(text));
}

// GoogleTest builds a new fixture for each test, so option changes and recorded boxes do not carry
// over from one test to the next.
class MailOptionsPagesTest : public ::testing::Test {
protected:
    // Fills in a full set of valid options. The values tests expect without setting them, such as
    // the period of 12 days, come from here.
    MailOptionsPagesTest() { nb_mail_options_test::FillMailOptions(m_options); }

    // The sheet over the four pages, opened on the one given.
    void Open(int32_t mode = kConfigModeEdit, int32_t page = 0) {
        for (CDBOptionsPage* each : Pages()) {
            // The pages share one options object, so what one writes when left is there for the
            // others and for the test. SetOptions comes before Prepare so that the pages have
            // their data when the sheet is set up.
            each->SetOptions(&m_options, m_document->GetLookup(), m_document.get(), mode);
            m_sheet.AddPage(each);
        }
        m_sheet.Prepare();
        nb_widget_input::ShowNow(&m_sheet);
        // Page 0 is already active after Prepare. Going to another page leaves Send Mail, so its
        // checks run and its values are written back; the options must pass those checks even in
        // tests about a later page.
        if (page != 0) {
            ASSERT_TRUE(m_sheet.SetActivePage(page));
        }
    }
    // This order gives the page numbers used with Open and Leave: 0 Send Mail, 1 Import Mail, 2
    // Fenlark, 3 Postrill.
    std::vector<CDBOptionsPage*> Pages() { return {&m_mail, &m_import, &m_fenlark, &m_postrill}; }
    // Leaving the active page for the one given; false when it refused.
    bool Leave(int32_t to) { return m_sheet.SetActivePage(to); }

    // The members are built from top to bottom: the application needs the folder, and the pages
    // and the sheet are widgets that need the application. m_sheet comes last and so is destroyed
    // first, while the pages it was given still exist.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    std::unique_ptr<CDBDoc> m_document = nb_mail_options_test::MailProject({});
    CNBDbOptions m_options;
    Mail m_mail;
    Import m_import;
    Fenlark m_fenlark;
    Postrill m_postrill;
    CNBConfigSheet m_sheet{"Project Options"};
};

TEST_F(MailOptionsPagesTest, SendMailShowsTheOptionsAndWritesThemBackWhenLeft) {
    Open();
    EXPECT_TRUE(Check(&m_mail, Mail::kIdMailEnabled)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(&m_mail, Mail::kIdReturnNoUser)->isChecked());
    EXPECT_EQ(Edit(&m_mail, Mail::kIdAccountName)->maxLength(), 63);
    EXPECT_EQ(Menu(&m_mail, Mail::kIdCloseUserKind)->currentText(), "Customer");
    EXPECT_EQ(Menu(&m_mail, Mail::kIdCloseTemplate)->GetSelectedId(), kClosedTemplate);
    // Group 1 may not use "Testers Only".
    EXPECT_EQ(Entries(Menu(&m_mail, Mail::kIdChangeTemplate)),
              (std::vector<std::string>{"Closed Notice", "Notice"}));
    EXPECT_EQ(Edit(&m_mail, Mail::kIdValidFor)->text(), "12");
    // The options hold the period as a number, here 4, and the menu shows its name.
    EXPECT_EQ(Menu(&m_mail, Mail::kIdValidPeriod)->currentText(), "Days");
    // The issue label in the closing group's texts.
    EXPECT_EQ(Check(&m_mail, Mail::kIdSendClose)->text().toStdString(),
              "Send mail to defect's submitters if the defect moves to a \"Closed\" state");

    Control<QRadioButton>(&m_mail, Mail::kIdReturnBlankAddress)->click();
    Retype(Edit(&m_mail, Mail::kIdAccountName), "Help Desk");
    // The menu counts from 0 and the option from 1, so index 2 is stored as 3.
    Menu(&m_mail, Mail::kIdCloseUserKind)->setCurrentIndex(2);
    Menu(&m_mail, Mail::kIdChangeTemplate)->SelectId(kClosedTemplate);
    Retype(Edit(&m_mail, Mail::kIdValidFor), "3");
    // Here the number is the entry's id and not its position, and it is stored unchanged as 7.
    Menu(&m_mail, Mail::kIdValidPeriod)->SelectId(7);
    // Nothing is compared with the options before this point, since leaving the page is what
    // writes them.
    ASSERT_TRUE(Leave(1));
    EXPECT_EQ(m_options.GetNumber(kOptReturnEmailRule), 2);
    EXPECT_STREQ(m_options.GetText(kOptReturnEmailName).GetText(), "Help Desk");
    EXPECT_EQ(m_options.GetNumber(kOptCloseMailUserType), 3);
    EXPECT_EQ(m_options.GetNumber(kOptChangeTemplate), kClosedTemplate);
    EXPECT_EQ(m_options.GetNumber(kOptHyperlinkValidFor), 3);
    EXPECT_EQ(m_options.GetNumber(kOptHyperlinkPeriod), 7);
    // A successful leave raises no message, so any box here means that a check fired on valid
    // input.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(MailOptionsPagesTest, ReturnRuleLoadsItsRadio) {
    const struct {
        int32_t rule;
        int32_t radio;
    } cases[] = {{0, Mail::kIdReturnAlways},
                 {1, Mail::kIdReturnNoUser},
                 {2, Mail::kIdReturnBlankAddress},
                 {7, Mail::kIdReturnAlways}};
    for (const auto& c : cases) {
        // New options and a new page for each rule, so a radio left checked by the previous case
        // cannot hide a failure. The page is declared after the options and goes before them.
        CNBDbOptions options;
        options.SetNumber(kOptReturnEmailRule, c.rule);
        Mail page;
        page.SetOptions(&options, m_document->GetLookup(), m_document.get(), kConfigModeEdit);
        // Creates and loads the controls without a sheet around the page.
        page.EnsureCreated();
        EXPECT_TRUE(Control<QRadioButton>(&page, c.radio)->isChecked()) << c.rule;
    }
}

TEST_F(MailOptionsPagesTest, UncheckingTheExpiryKeepsThePeriodTheProjectHad) {
    Open();
    // Expiry is on in the prepared options, so this click turns it off.
    Check(&m_mail, Mail::kIdExpires)->click();
    EXPECT_FALSE(Edit(&m_mail, Mail::kIdValidFor)->isEnabled());
    // With expiry on, 0 would be refused, as the range is 1 to 1000. With expiry off the field is
    // neither checked nor stored, so the page can be left and the project's 12 remains.
    Edit(&m_mail, Mail::kIdValidFor)->setText("0");
    ASSERT_TRUE(Leave(1));
    EXPECT_FALSE(m_options.GetFlag(kOptHyperlinkExpires));
    EXPECT_EQ(m_options.GetNumber(kOptHyperlinkValidFor), 12);
    EXPECT_EQ(m_options.GetNumber(kOptHyperlinkPeriod), 4);
}

TEST_F(MailOptionsPagesTest, SendMailEnablingFollowsMailCloseNotificationAndHyperlinks) {
    Open();
    const std::vector<int32_t> mailOnly = {Mail::kIdReturnAlways, Mail::kIdAccountName,
                                           Mail::kIdSendClose, Mail::kIdChangeTemplate};
    const std::vector<int32_t> close = {Mail::kIdCloseUserKind, Mail::kIdNoCloseOnAdd,
                                        Mail::kIdCloseTemplate};
    // Mail stays on while the closing notification goes off. The change template belongs to
    // another notification and has to stay enabled.
    Check(&m_mail, Mail::kIdSendClose)->click();
    for (int32_t id : close) {
        EXPECT_FALSE(NBFindControl(&m_mail, id)->isEnabled()) << id;
    }
    EXPECT_TRUE(NBFindControl(&m_mail, Mail::kIdChangeTemplate)->isEnabled());
    // Turned on again, so that the closing controls going off in the next step is due to the mail
    // switch.
    Check(&m_mail, Mail::kIdSendClose)->click();
    Check(&m_mail, Mail::kIdMailEnabled)->click();
    for (int32_t id : mailOnly) {
        EXPECT_FALSE(NBFindControl(&m_mail, id)->isEnabled()) << id;
    }
    for (int32_t id : close) {
        EXPECT_FALSE(NBFindControl(&m_mail, id)->isEnabled()) << id;
    }
    // Expiry is still ticked, yet its two period controls have to be disabled together with the
    // rest of the hyperlink group.
    Check(&m_mail, Mail::kIdHyperlinks)->click();
    for (int32_t id : {Mail::kIdCgiUrl, Mail::kIdTestUrl, Mail::kIdUseOnce, Mail::kIdExpires,
                       Mail::kIdValidFor, Mail::kIdValidPeriod}) {
        EXPECT_FALSE(NBFindControl(&m_mail, id)->isEnabled()) << id;
    }
}

TEST_F(MailOptionsPagesTest, SendMailChecksKeepThePage) {
    // One change to otherwise valid options, and the exact message it should bring. Since the rest
    // is valid, a refusal can be traced to that change.
    struct Case {
        const char* what;
        std::function<void(CNBDbOptions&)> change;
        const char* refusal;  // null: the page may be left
    };
    // Several cases come in pairs: closing template 0 is refused while its notification is on and
    // accepted once the notification or all mail is off. For the period, 0 lies just below the
    // range and 1000 is its upper end.
    const Case cases[] = {
        {"mail off needs no template",
         [](CNBDbOptions& o) {
             o.SetFlag(kOptMailEnabled, false);
             o.SetNumber(kOptCloseTemplate, 0);
             o.SetNumber(kOptChangeTemplate, 0);
         },
         nullptr},
        {"closing template not set", [](CNBDbOptions& o) { o.SetNumber(kOptCloseTemplate, 0); },
         "You must select a valid acknowledgement email template for \"Closed\" notifications."},
        {"closing notification off",
         [](CNBDbOptions& o) {
             // The same template 0 as in the refused case before, now with the switch off, so the
             // check has to be skipped.
             o.SetFlag(kOptSendCloseNotification, false);
             o.SetNumber(kOptCloseTemplate, 0);
         },
         nullptr},
        {"list template gone", [](CNBDbOptions& o) { o.SetNumber(kOptChangeTemplate, 77); },
         "You must select a valid acknowledgement email template for user and customer "
         "notifications."},
        {"empty gateway", [](CNBDbOptions& o) { o.SetText(kOptHyperlinkUrl, ""); },
         "If hyperlinks are enabled, you must specify the url of the cgi web server. (On an "
         "Apache web server this is usually http://<web server>/cgi-bin/nbcgi)"},
        {"period 0", [](CNBDbOptions& o) { o.SetNumber(kOptHyperlinkValidFor, 0); },
         "You must enter a \"Disable email hyperlink access after\" time period between 1 and "
         "1000."},
        {"period 1000", [](CNBDbOptions& o) { o.SetNumber(kOptHyperlinkValidFor, 1000); }, nullptr},
    };
    for (const Case& c : cases) {
        // A recorder for each case, so Texts() holds this case's messages alone and can be
        // compared as a whole.
        CNBMessageBoxRecorder boxes;
        CNBDbOptions options;
        nb_mail_options_test::FillMailOptions(options);
        c.change(options);
        Mail mail;
        // Import Mail serves as the page to go to; the page under test is Send Mail at index 0.
        Import import;
        CNBConfigSheet sheet("Project Options");
        for (CDBOptionsPage* page :
             {static_cast<CDBOptionsPage*>(&mail), static_cast<CDBOptionsPage*>(&import)}) {
            page->SetOptions(&options, m_document->GetLookup(), m_document.get(), kConfigModeEdit);
            sheet.AddPage(page);
        }
        sheet.Prepare();
        // The sheet is prepared but not shown, as the checks run on the page change itself.
        EXPECT_EQ(sheet.SetActivePage(1), c.refusal == nullptr) << c.what;
        EXPECT_EQ(boxes.Texts(), c.refusal == nullptr ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.refusal})
            << c.what;
        // Besides the return value, the active page has to match: index 0 after a refusal, 1 after
        // a move.
        EXPECT_EQ(sheet.GetActiveIndex(), c.refusal == nullptr ? 1 : 0) << c.what;
    }
}

TEST_F(MailOptionsPagesTest, TestUrlOpensTheGatewaysCheckInTheBrowserOnlyForWebAddresses) {
    Open();
    CNBEdit* url = Edit(&m_mail, Mail::kIdCgiUrl);
    // The first click uses the address from the prepared options. The page opens it with the
    // ValidateCGIURL command added as a query.
    Control<QPushButton>(&m_mail, Mail::kIdTestUrl)->click();
    ASSERT_EQ(m_desktop.m_openedUrls.size(), 1u);
    EXPECT_EQ(m_desktop.m_openedUrls[0].toString(),
              "http://gateway.example.com/cgi-bin/nbcgi?command=ValidateCGIURL");
    // Three kinds of refusal: a scheme other than web, a web address without its scheme, and an
    // empty field.
    for (const char* bad : {"file:///etc/passwd", "gateway.example.com/cgi-bin/nbcgi", ""}) {
        url->setText(bad);
        Control<QPushButton>(&m_mail, Mail::kIdTestUrl)->click();
    }
    // The count is still 1 from the valid address, so the three bad ones brought a message and
    // opened nothing.
    EXPECT_EQ(m_desktop.m_openedUrls.size(), 1u);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(3, Mail::kBadUrlText));
}

TEST_F(MailOptionsPagesTest, ATemplateTheGroupMayNotUseStaysSelectedWhenTheOptionNamesIt) {
    // Set before Open, because the page builds its menu around the template the option names at
    // that time.
    m_options.SetNumber(kOptCloseTemplate, kTestersTemplate);
    Open();
    EXPECT_EQ(Menu(&m_mail, Mail::kIdCloseTemplate)->GetSelectedId(), kTestersTemplate);
    // The group's usual list has two entries, as the first test shows for another menu. The third
    // is there because the option names it.
    EXPECT_EQ(Entries(Menu(&m_mail, Mail::kIdCloseTemplate)),
              (std::vector<std::string>{"Closed Notice", "Notice", "Testers Only"}));
}

TEST_F(MailOptionsPagesTest, ImportMailWaitTimesAndIntervals) {
    // The two wait times are typed as text, so a case can also hold input that is no number. A
    // null refusal means the page may be left.
    struct Case {
        const char* initial;
        const char* other;
        const char* refusal;
    };
    // The first case takes both ends of the range, 1 and 60. The next ones step just outside it,
    // with 0 and 61. An empty field and 99999 get the message for text that is not an integer, not
    // the one about the range.
    const Case cases[] = {
        {"1", "60", nullptr},
        {"0", "20", "The time to wait for initial connection response must be between 1 and 60."},
        {"61", "20", "The time to wait for initial connection response must be between 1 and 60."},
        {"5", "61", "The time to wait for other connection responses must be between 1 and 60."},
        {"", "20", Import::kNotAnIntegerText},
        {"5", "99999", Import::kNotAnIntegerText},
    };
    Open(kConfigModeEdit, 1);
    for (const Case& c : cases) {
        // Both fields are typed anew for each case, as a refused page stays active and keeps the
        // text of the case before.
        Retype(Edit(&m_import, Import::kIdWaitInitial), c.initial);
        Retype(Edit(&m_import, Import::kIdWaitOther), c.other);
        // The recorder collects boxes over the whole test, so a case looks for one more than there
        // were.
        const size_t before = m_boxes.Texts().size();
        EXPECT_EQ(Leave(2), c.refusal == nullptr) << c.initial << " " << c.other;
        if (c.refusal != nullptr) {
            ASSERT_EQ(m_boxes.Texts().size(), before + 1);
            EXPECT_EQ(m_boxes.Texts().back(), c.refusal);
        } else {
            // The expected 1 and 60 are written out because the first case is the one that is
            // accepted. Another accepted case would need its own values here.
            EXPECT_EQ(m_options.GetNumber(kOptMailImportWaitInitial), 1);
            EXPECT_EQ(m_options.GetNumber(kOptMailImportWaitOther), 60);
            // Back to Import Mail for the next case; after a refusal the sheet is still on it.
            ASSERT_TRUE(Leave(1));
        }
    }
    // "Never" is the tenth entry for mail and the ninth for Fenlark.
    Menu(&m_import, Import::kIdInterval)->setCurrentIndex(9);
    // The last case left 99999 in a field, so both get a valid value or the page could not be
    // left.
    Retype(Edit(&m_import, Import::kIdWaitInitial), "5");
    Retype(Edit(&m_import, Import::kIdWaitOther), "5");
    ASSERT_TRUE(Leave(2));
    EXPECT_EQ(Menu(&m_fenlark, Fenlark::kIdInterval)->currentText(), "2 minutes");
    Menu(&m_fenlark, Fenlark::kIdInterval)->setCurrentIndex(8);
    ASSERT_TRUE(Leave(3));
    // Both options count from 1 while the menus count from 0: index 9 is stored as 10 and index 8
    // as 9. The same choice, "Never", thus has a different number in each option.
    EXPECT_EQ(m_options.GetNumber(kOptMailImportInterval), 10);
    EXPECT_EQ(m_options.GetNumber(kOptFenlarkInterval), 9);
}

TEST_F(MailOptionsPagesTest, TheStoredPasswordGoesBackAsItsPlaceholderUnlessRetyped) {
    Open(kConfigModeEdit, 1);
    CNBEdit* password = Edit(&m_import, Import::kIdPassword);
    // The field hides its text, so even the placeholder shows as masking characters.
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(Leave(0));
    // The page was left without typing, so the options hold the placeholder and no text of the
    // user's.
    EXPECT_EQ(m_options.GetText(kOptMailImportPassword), PasswordPlaceholder);
    ASSERT_TRUE(Leave(1));
    // The pointer still holds after two page changes, as the page keeps its controls while another
    // is active. Retype clears the field first, so no part of the placeholder is mixed into the
    // new password.
    Retype(password, "s3cret");
    ASSERT_TRUE(Leave(0));
    EXPECT_STREQ(m_options.GetText(kOptMailImportPassword).GetText(), "s3cret");
}

TEST_F(MailOptionsPagesTest, ImportMailEnablingAndItsAcknowledgementTemplate) {
    Open(kConfigModeEdit, 1);
    CNBDropdownDataMenu* ack = Menu(&m_import, Import::kIdAckTemplate);
    EXPECT_TRUE(ack->isEnabled());
    // The acknowledgement is on at the start, so this click turns it off and its template menu
    // with it.
    Check(&m_import, Import::kIdSendAck)->click();
    EXPECT_FALSE(ack->isEnabled());
    // On again before the import switch goes off, so the template menu is disabled below by that
    // switch.
    Check(&m_import, Import::kIdSendAck)->click();
    Check(&m_import, Import::kIdImportEnabled)->click();
    for (int32_t id :
         {Import::kIdHost, Import::kIdPassword, Import::kIdInterval, Import::kIdSendAck,
          Import::kIdAckTemplate, Import::kIdSeqInRef, Import::kIdWaitOther}) {
        EXPECT_FALSE(NBFindControl(&m_import, id)->isEnabled()) << id;
    }
    // The reference field's label in lower case.
    EXPECT_EQ(Check(&m_import, Import::kIdSeqInRef)->text().toStdString(),
              "Enter next sequence number in defect's reference field");
    // With import on again the page is left normally, which shows that the project's own template
    // passes the check.
    Check(&m_import, Import::kIdImportEnabled)->click();
    ASSERT_TRUE(Leave(0));
    // A template the project no longer has keeps the page.
    m_options.SetNumber(kOptMailImportAckTemplate, 55);
    // A second page loads the changed option; m_import had filled its controls from the old one.
    Import again;
    again.SetOptions(&m_options, m_document->GetLookup(), m_document.get(), kConfigModeEdit);
    again.EnsureCreated();
    // The lost template gets an entry of its own, so the menu does not quietly show another
    // template as the choice.
    EXPECT_EQ(Menu(&again, Import::kIdAckTemplate)->currentText(), "<not found>");
    // There is no sheet around this page, so the test asks it directly whether it may be left;
    // false keeps it.
    EXPECT_FALSE(again.OnKillActive());
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"You must select a valid import mail acknowledgement email "
                                       "template."});
}

TEST_F(MailOptionsPagesTest, FenlarkFoldersAreShownOnlyAndSurviveTheWriteBack) {
    Open(kConfigModeEdit, 2);
    // The folder is shown in a label, so it cannot be edited on this page.
    EXPECT_EQ(Control<QLabel>(&m_fenlark, Fenlark::kIdInDirectory)->text(),
              "/srv/fenlark/incoming");
    EXPECT_EQ(Menu(&m_fenlark, Fenlark::kIdAfterImport)->currentText(),
              "move files to another directory");
    // The option counts from 1, so index 2 is stored as 3.
    Menu(&m_fenlark, Fenlark::kIdAfterImport)->setCurrentIndex(2);
    Check(&m_fenlark, Fenlark::kIdSendAck)->click();
    EXPECT_FALSE(Menu(&m_fenlark, Fenlark::kIdAckTemplate)->isEnabled());
    ASSERT_TRUE(Leave(3));
    EXPECT_EQ(m_options.GetNumber(kOptFenlarkAfterImport), 3);
    EXPECT_FALSE(m_options.GetFlag(kOptFenlarkSendAck));
    // Neither folder has an input to be read back from, so the check is that the write leaves both
    // texts as they were, not emptied.
    EXPECT_STREQ(m_options.GetText(kOptFenlarkInDirectory).GetText(), "/srv/fenlark/incoming");
    EXPECT_STREQ(m_options.GetText(kOptFenlarkMoveDirectory).GetText(), "/srv/fenlark/done");
    // With the acknowledgement on, a template the project lost keeps the page.
    m_options.SetFlag(kOptFenlarkSendAck, true);
    m_options.SetNumber(kOptFenlarkAckTemplate, 55);
    // A new page over the same options, created after the template was set to an id the project
    // does not have.
    Fenlark again;
    again.SetOptions(&m_options, m_document->GetLookup(), m_document.get(), kConfigModeEdit);
    again.EnsureCreated();
    // The page above was left with the acknowledgement off; with it on, the template counts and
    // the page refuses.
    EXPECT_FALSE(again.OnKillActive());
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{
                  "You must select a valid Fenlark acknowledgement email template."});
}

TEST_F(MailOptionsPagesTest, PostrillListsThePopupFieldsAndStoresTheTickedOnes) {
    CNBDropdownData fields;
    // The test fills its own copy of the field list and relies on the page listing the same fields
    // in the same order, so positions in one can be used in the other.
    m_document->GetLookup()->FillPopupFieldDropdown(fields, false, true);
    // Positions count from 1 here, and the test uses 1 to 3.
    ASSERT_GE(fields.GetCount(), 3);
    auto hidden = std::make_unique<CAdvDynamicArray>(4);
    hidden->AddUnique(fields.GetItemId(2));
    // release() gives up the test's hold on the array, so from here on the options have it and the
    // test must not free it.
    m_options.SetHidePostrillFieldReltnList(hidden.release());
    Open(kConfigModeEdit, 3);
    auto* list = Control<CCheckableItemList>(&m_postrill, Postrill::kIdHiddenRelations);
    ASSERT_EQ(list->GetItemCount(), fields.GetCount());
    LList ticked;
    list->GetCheckedItems(ticked);
    // One tick in all, at position 2, for the one id that was put into the options.
    ASSERT_EQ(ticked.GetCount(), 1u);
    EXPECT_TRUE(list->IsItemChecked(2));
    // The ticks move from position 2 to 1 and 3. The old and new sets share nothing, so a write
    // that added to the stored list would show up as three values.
    list->SetItemChecked(2, false);
    list->SetItemChecked(1, true);
    list->SetItemChecked(3, true);
    // Postrill goes off after the ticks are set. The list is then disabled, yet its ticks are
    // still written when the page is left.
    Check(&m_postrill, Postrill::kIdEnabled)->click();
    for (int32_t id : {Postrill::kIdPage, Postrill::kIdSendAck, Postrill::kIdAckTemplate,
                       Postrill::kIdRequiredFields, Postrill::kIdHiddenRelations}) {
        EXPECT_FALSE(NBFindControl(&m_postrill, id)->isEnabled()) << id;
    }
    ASSERT_TRUE(Leave(0));
    EXPECT_FALSE(m_options.GetFlag(kOptPostrillEnabled));
    const CAdvDynamicArray* stored = m_options.GetHidePostrillFieldReltnList();
    ASSERT_EQ(stored->GetCount(), 2u);
    // The stored ids follow the order of the list: first the field at position 1, then the one at
    // 3.
    EXPECT_EQ(stored->GetValue(1), fields.GetItemId(1));
    EXPECT_EQ(stored->GetValue(2), fields.GetItemId(3));
}

TEST_F(MailOptionsPagesTest, ViewModeDisablesEveryInputAndWritesNothing) {
    // Taken before Open, so a write while the pages load or are turned would also show as a
    // difference.
    CNBReqBuffer before;
    m_options.WriteMembersToReqBuffer(before);
    Open(kConfigModeView);
    for (int32_t page = 0; page < 4; ++page) {
        ASSERT_TRUE(m_sheet.SetActivePage(page));
        // Goes over the page's direct children, so a control added later is covered without being
        // named here. Widgets with id 0 are passed over.
        for (QWidget* control :
             m_sheet.GetPage(page)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (NBGetControlId(control) != 0) {
                EXPECT_FALSE(control->isEnabled()) << page << " " << NBGetControlId(control);
            }
        }
    }
    // setText and setChecked work on disabled controls too, so the test can make changes a user
    // could not and see whether they get written.
    Edit(&m_mail, Mail::kIdAccountName)->setText("changed");
    Check(&m_import, Import::kIdImportEnabled)->setChecked(false);
    // In edit mode this 0 would be refused, as the wait has to be 1 to 60. In view mode the page
    // has to let go without a message.
    Edit(&m_import, Import::kIdWaitInitial)->setText("0");
    // The loop ended on page 3. Going to 0, 1 and 0 again leaves Postrill, Send Mail and Import
    // Mail, so both changed pages have had their chance to write.
    ASSERT_TRUE(m_sheet.SetActivePage(0));
    ASSERT_TRUE(m_sheet.SetActivePage(1));
    ASSERT_TRUE(m_sheet.SetActivePage(0));
    CNBReqBuffer after;
    m_options.WriteMembersToReqBuffer(after);
    // The written form of the options is compared as a whole, so a change in any member that goes
    // into the buffer is noticed.
    EXPECT_TRUE(after.IsEqual(before));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(MailOptionsPagesTest, EachPageOpensItsOwnHelpTopic) {
    Open();
    const char* topics[] = {Mail::kHelpTopic, Import::kHelpTopic, Fenlark::kHelpTopic,
                            Postrill::kHelpTopic};
    for (int32_t page = 0; page < 4; ++page) {
        ASSERT_TRUE(m_sheet.SetActivePage(page));
        // One button serves the whole sheet, so the topic has to follow the active page.
        m_sheet.GetHelpButton()->click();
    }
    // A topic may be recorded by the client or by the desktop services, so the two counts are
    // added: four clicks, four topics.
    ASSERT_EQ(m_app.m_helpPages.size() + m_desktop.m_helpTopics.size(), 4u);
    std::vector<std::string> opened(m_app.m_helpPages.begin(), m_app.m_helpPages.end());
    for (const QString& topic : m_desktop.m_helpTopics) {
        opened.push_back(topic.toStdString());
    }
    // The client's topics come first, then those of the desktop services, so the order matches the
    // clicks as long as the four take the same route.
    EXPECT_EQ(opened, std::vector<std::string>(std::begin(topics), std::end(topics)));
}

}  // namespace nb_mail_options_pages_test
