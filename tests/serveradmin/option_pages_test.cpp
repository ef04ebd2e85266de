// The options sheet's Log and Send Mail pages: their rules over options
// made here, and what they save through the sheet against the real server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>
#include <string>
#include <tuple>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "common/dropdown_data.h"
#include "common/registry/program_keys.h"
#include "messages/admin/server_options_messages.h"
#include "model/serverdb/server_db_options.h"
#include "platform/registry/key_store.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/options/option_log_page.h"
#include "serveradmin/options/option_mail_page.h"
#include "tests/serveradmin/admin_app_suite.h"

namespace {

// Finds a control by its id and casts it to the wanted Qt class. A missing id or a wrong class
// records a test failure and returns null. Callers use the result at once, so the logged id is
// what tells which lookup went wrong.
template <class T = QWidget>
T* Control(const QWidget& page, int32_t id) {
    auto* control = qobject_cast<T*>(NBFindControl(&page, id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Reads what a control shows, trying label, edit and combo box in turn. qobject_cast passes null
// through, so an unknown id ends in the failure at the bottom, and a comparison with "" cannot
// pass quietly for a control that is not there. A combo box without a selection gives an empty
// text.
std::string Text(const QWidget& page, int32_t id) {
    QWidget* control = NBFindControl(&page, id);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return NBFromQString(label->text()).GetText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return NBFromQString(edit->text()).GetText();
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return NBFromQString(combo->currentText()).GetText();
    }
    ADD_FAILURE() << "no text control " << id;
    return {};
}

// Qt counts the parents in isEnabled(), so a control inside a disabled container reads as disabled
// too.
bool Enabled(const QWidget& page, int32_t id) {
    return Control(page, id)->isEnabled();
}

// Two ways to get a sheet. HandSheet fills in the members the pages work from and asks no server;
// LoadedSheet runs the sheet's own Prepare, so its callers log on first.
class OptionPagesTest : public NBAdminAppSuite {
protected:
    // A sheet as its load leaves it, over options made here.
    static std::unique_ptr<COptionDlg> HandSheet(int16_t eventLogKind = kEventLogUnixSystemLog) {
        // Prepare is not called here, so the options, the event log kind and the MAPI status have
        // to be set by hand before a page is built over the sheet. Tests that need profiles add
        // m_pProfiles themselves.
        auto sheet = std::make_unique<COptionDlg>(nullptr);
        sheet->m_pOptions = std::make_unique<CServerDbOptions>();
        sheet->m_nEventLogKind = eventLogKind;
        sheet->m_nMapiStatus = kMapiNotUsed;
        return sheet;
    }

    // The sheet loaded from the server, opened on the page.
    static std::unique_ptr<COptionDlg> LoadedSheet(int32_t page) {
        auto sheet = std::make_unique<COptionDlg>(nullptr, page);
        // These checks do not stop the test: a sheet that failed to load is still returned, with
        // the failure recorded.
        EXPECT_TRUE(sheet->Prepare());
        EXPECT_EQ(sheet->GetActiveIndex(), page);
        return sheet;
    }
};

// ---- Log page over options made here --------------------------------------

TEST_F(OptionPagesTest, TheSecondLogFollowsTheServersEventLogKind) {
    // One row per event log kind. With kEventLogNone the level controls and the warning box are
    // greyed, and the box shows unchecked although the flag is stored as true. On Unix the box is
    // hidden instead.
    struct Case {
        int16_t kind;
        const char* label;
        bool levelEnabled;
        bool warningShown;
        bool warningEnabled;
        bool warningChecked;
    };
    const Case cases[] = {
        {kEventLogNone, COptionLog::kNTEventLogLabel, false, true, false, false},
        {kEventLogWindowsNT, COptionLog::kNTEventLogLabel, true, true, true, true},
        {kEventLogUnixSystemLog, COptionLog::kUnixSystemLogLabel, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto sheet = HandSheet(c.kind);
        // Stored as true for each kind, so that a save which copied the unchecked box of the
        // kEventLogNone row into the options would show up as false at the end.
        sheet->m_pOptions->m_bWarnIfNotService = true;
        // Level 2 reads "Error" in each row, also where the list is greyed: the stored level is
        // shown whether or not it can be changed.
        sheet->m_pOptions->m_nSystemLogLevel = 2;
        COptionLog page(*sheet);
        page.EnsureCreated();
        EXPECT_EQ(Text(page, COptionLog::kIdSystemLevelLabel), c.label);
        EXPECT_EQ(Text(page, COptionLog::kIdSystemLevel), "Error");
        for (int32_t id : {COptionLog::kIdSystemLevelLabel, COptionLog::kIdSystemLevel,
                           COptionLog::kIdSystemLevelTail}) {
            EXPECT_EQ(Enabled(page, id), c.levelEnabled) << id;
        }
        auto* warning = Control<QCheckBox>(page, COptionLog::kIdServiceWarning);
        // The page is not shown on screen, so isVisible() would be false for whatever it holds.
        // isHidden() tells whether this control itself was hidden.
        EXPECT_EQ(!warning->isHidden(), c.warningShown);
        EXPECT_EQ(warning->isEnabled(), c.warningEnabled);
        EXPECT_EQ(warning->isChecked(), c.warningChecked);
        // Without a system log the box was never filled: the stored flag stays.
        page.SaveControls();
        EXPECT_TRUE(sheet->m_pOptions->m_bWarnIfNotService);
    }
}

TEST_F(OptionPagesTest, StoredLevelsAndAddressTypesShowClampedAndComeBackUntouched) {
    // One stored number goes into three levels and the address type. Take 9: the log lists end at
    // index 5, "Information", and the mail list at index 4, "Unusual Activity". As an address type
    // 9 is neither 0 nor 2, so it shows as Internet, and it is saved as 9.
    struct Case {
        int16_t stored;
        const char* dbShown;
        const char* mailShown;
        const char* typeShown;
        int16_t typeSaved;
    };
    // The mail list stops before "Information". The address type is the
    // server's recipient kind (1 Internet, 2 MAPI); a 0, which no kind is,
    // shows and saves as MAPI.
    const Case cases[] = {
        {0, "No Logging", "No Logging", "MAPI", CServerDbOptions::kMAPIAddress},
        {1, "Severe Error", "Severe Error", "Internet", 1},
        {2, "Error", "Error", "MAPI", 2},
        {5, "Information", "Unusual Activity", "Internet", 5},
        {9, "Information", "Unusual Activity", "Internet", 9},
        {-3, "No Logging", "No Logging", "Internet", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto sheet = HandSheet();
        // The sheet owns the options and the page saves into that same object, so this reference
        // sees the result of SaveControls.
        CServerDbOptions& options = *sheet->m_pOptions;
        options.m_nServerDbLogLevel = c.stored;
        options.m_nSystemLogLevel = c.stored;
        options.m_nEmailLogLevel = c.stored;
        options.m_nEmailAddressType = c.stored;
        COptionLog page(*sheet);
        page.EnsureCreated();
        EXPECT_EQ(Text(page, COptionLog::kIdDbLevel), c.dbShown);
        EXPECT_EQ(Text(page, COptionLog::kIdSystemLevel), c.dbShown);
        EXPECT_EQ(Text(page, COptionLog::kIdMailLevel), c.mailShown);
        EXPECT_EQ(Text(page, COptionLog::kIdAddressType), c.typeShown);
        // Nothing was chosen, so the clamped index must not be written back. A stored mail level
        // of 9 is shown at index 4 and has to stay 9; opening the page and saving it must not
        // change levels it cannot show. Only an address type of 0 is changed, to MAPI.
        page.SaveControls();
        EXPECT_EQ(options.m_nServerDbLogLevel, c.stored);
        EXPECT_EQ(options.m_nSystemLogLevel, c.stored);
        EXPECT_EQ(options.m_nEmailLogLevel, c.stored);
        EXPECT_EQ(options.m_nEmailAddressType, c.typeSaved);
    }
    // A level chosen is stored as its index, an address type as its kind.
    for (const auto& [stored, chosen, kind] :
         {std::tuple<int16_t, int32_t, int16_t>{2, COptionLog::kAddressTypeInternet, 1},
          {1, COptionLog::kAddressTypeMAPI, 2}}) {
        auto sheet = HandSheet();
        // Out of range on purpose: the list shows its last entry for 9, and choosing index 2 must
        // then replace the 9, unlike the untouched case above.
        sheet->m_pOptions->m_nEmailLogLevel = 9;
        // In both rows the stored kind is the opposite of the chosen one, so a save that kept the
        // old kind would fail. Stored 2 with Internet chosen gives 1, and stored 1 with MAPI
        // chosen gives 2.
        sheet->m_pOptions->m_nEmailAddressType = stored;
        COptionLog page(*sheet);
        page.EnsureCreated();
        Control<QComboBox>(page, COptionLog::kIdMailLevel)->setCurrentIndex(2);
        Control<QComboBox>(page, COptionLog::kIdAddressType)->setCurrentIndex(chosen);
        Control<QComboBox>(page, COptionLog::kIdDbLevel)->setCurrentIndex(0);
        page.SaveControls();
        EXPECT_EQ(sheet->m_pOptions->m_nEmailLogLevel, 2);
        EXPECT_EQ(sheet->m_pOptions->m_nEmailAddressType, kind);
        EXPECT_EQ(sheet->m_pOptions->m_nServerDbLogLevel, 0);
    }
}

// The mail level goes 0, 2, 0, 2. At 0 the address controls are greyed; on the way back to 2 the
// edits are filled from the options again, so text typed in between is lost unless it was saved.
TEST_F(OptionPagesTest, NoLoggingGreysTheAddressesAndALevelBringsBackTheStoredOnes) {
    auto sheet = HandSheet();
    sheet->m_pOptions->m_nEmailLogLevel = 0;
    sheet->m_pOptions->m_strLogEmailAddress = "ops@example.com";
    sheet->m_pOptions->m_strReturnEmailAddress = "nimbra@example.com";
    COptionLog page(*sheet);
    page.EnsureCreated();
    const int32_t addressControls[] = {
        COptionLog::kIdAddressLabel,       COptionLog::kIdAddress,
        COptionLog::kIdAddressTypeLabel,   COptionLog::kIdAddressType,
        COptionLog::kIdReturnAddressLabel, COptionLog::kIdReturnAddress};
    for (int32_t id : addressControls) {
        EXPECT_FALSE(Enabled(page, id)) << id;
    }
    // Greyed, but still filled: the stored address can be read while mail logging is off.
    EXPECT_EQ(Text(page, COptionLog::kIdAddress), "ops@example.com");

    auto* level = Control<QComboBox>(page, COptionLog::kIdMailLevel);
    // Five entries, because "Information" is not offered for mail. The test stops here if the list
    // differs, since the indexes chosen below would mean something else.
    ASSERT_EQ(level->count(), 5);
    level->setCurrentIndex(2);
    for (int32_t id : addressControls) {
        EXPECT_TRUE(Enabled(page, id)) << id;
    }
    // Typing changes the edits alone. SaveControls is not called in this test, so the options
    // still hold the two addresses set at the top, and those are what must come back.
    Control<QLineEdit>(page, COptionLog::kIdAddress)->setText("typed@example.com");
    Control<QLineEdit>(page, COptionLog::kIdReturnAddress)->setText("typed-too@example.com");
    level->setCurrentIndex(0);
    EXPECT_FALSE(Enabled(page, COptionLog::kIdAddress));
    level->setCurrentIndex(2);
    EXPECT_EQ(Text(page, COptionLog::kIdAddress), "ops@example.com");
    EXPECT_EQ(Text(page, COptionLog::kIdReturnAddress), "nimbra@example.com");
}

// ---- Send Mail page over options made here --------------------------------

TEST_F(OptionPagesTest, WithoutProfilesMAPIIsOfferedOnlyWhenTheServerMerelyDoesNotUseIt) {
    // The status decides whether the MAPI box can be used and which reason stands beside it. Of
    // these rows kMapiNotUsed alone leaves the box enabled, with an empty reason.
    struct Case {
        int16_t status;
        bool offered;
        const char* reason;
    };
    const Case cases[] = {
        {kMapiNotUsed, true, ""},
        {kMapiLibraryMissing, false,
         "MAPI options are disabled because the Nimbra server was "
         "unable to initialize the MAPI32.DLL library.  This usually "
         "means that MAPI is not installed on the Nimbra server."},
        {kMapiProfilesUnreadable, false,
         "MAPI options are disabled because the Nimbra server had "
         "an error getting the list of MAPI profiles."},
        {kMapiNoProfiles, false,
         "MAPI options are disabled because the Nimbra server does not "
         "have access to a MAPI profile."},
        {5, false,
         "MAPI options are disabled because the Nimbra server is not running on a "
         "Windows platform.  MAPI is only available on the Windows operating system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        auto sheet = HandSheet();
        // Replaces the status HandSheet put in, before the page is built over the sheet.
        sheet->m_nMapiStatus = c.status;
        COptionMail page(*sheet);
        page.EnsureCreated();
        EXPECT_EQ(Enabled(page, COptionMail::kIdMAPIEnable), c.offered);
        EXPECT_FALSE(Control<QCheckBox>(page, COptionMail::kIdMAPIEnable)->isChecked());
        EXPECT_EQ(Text(page, COptionMail::kIdMAPIReason), c.reason);
        // Disabled in each row, also where MAPI is offered, because these controls follow the box
        // and the box is unchecked.
        for (int32_t id :
             {COptionMail::kIdMAPIPause, COptionMail::kIdProfile, COptionMail::kIdProfileLabel,
              COptionMail::kIdMAPIPasswordLabel, COptionMail::kIdMAPIPassword}) {
            EXPECT_FALSE(Enabled(page, id)) << id;
        }
    }
}

// Covers the list order, the match of the stored name, and the save. Sorting ignores case: by
// plain character codes "exchange" would come after "Outlook", as capitals have the lower codes.
TEST_F(OptionPagesTest, ProfilesAreSortedAndTheStoredOneIsChosenWhateverItsCase) {
    auto sheet = HandSheet();
    sheet->m_nMapiStatus = kMapiProfilesFound;
    sheet->m_pProfiles = std::make_unique<CNBDropdownData>();
    for (const char* name : {"Outlook", "exchange", "Billing"}) {
        // The count is read before the insert, so the three names get the ids 1, 2 and 3. They go
        // in unsorted, which leaves the order checked below to the page.
        sheet->m_pProfiles->InsertItem(-1, sheet->m_pProfiles->GetCount() + 1, name);
    }
    CServerDbOptions& options = *sheet->m_pOptions;
    options.m_bMapiEnabled = true;
    options.m_strMapiProfile = "OUTLOOK";
    // The placeholder stands in the options for a password the server holds. It has to come
    // through the save unchanged, as that is how an untouched field is told from a new password.
    options.m_strMapiPassword = PasswordPlaceholder;
    COptionMail page(*sheet);
    page.EnsureCreated();
    auto* profile = Control<QComboBox>(page, COptionMail::kIdProfile);
    ASSERT_EQ(profile->count(), 3);
    EXPECT_EQ(profile->itemText(0), "Billing");
    EXPECT_EQ(profile->itemText(1), "exchange");
    EXPECT_EQ(profile->itemText(2), "Outlook");
    EXPECT_EQ(profile->currentText(), "Outlook");
    EXPECT_TRUE(Enabled(page, COptionMail::kIdProfile));
    EXPECT_EQ(Text(page, COptionMail::kIdMAPIReason), "");
    EXPECT_EQ(Control<QLineEdit>(page, COptionMail::kIdMAPIPassword)->echoMode(),
              QLineEdit::Password);

    // Turning MAPI off and on again with the profiles here asks nothing.
    auto* enable = Control<QCheckBox>(page, COptionMail::kIdMAPIEnable);
    // Cleared just before the clicks, so that the flag reports requests made by them and not by
    // something earlier.
    App().m_bRequestSent.store(false);
    enable->click();
    EXPECT_FALSE(Enabled(page, COptionMail::kIdProfile));
    enable->click();
    EXPECT_TRUE(Enabled(page, COptionMail::kIdProfile));
    EXPECT_FALSE(App().m_bRequestSent.load());

    page.SaveControls();
    EXPECT_TRUE(options.m_bMapiEnabled);
    // The save takes the spelling of the list, so the stored "OUTLOOK" becomes "Outlook".
    EXPECT_EQ(options.m_strMapiProfile, "Outlook");
    EXPECT_TRUE(options.m_strMapiPassword.Equals(PasswordPlaceholder)) << "untouched";

    // A stored profile the server no longer has selects nothing and stays.
    auto other = HandSheet();
    other->m_nMapiStatus = kMapiProfilesFound;
    other->m_pProfiles = std::make_unique<CNBDropdownData>();
    other->m_pProfiles->InsertItem(-1, 1, "Outlook");
    other->m_pOptions->m_strMapiProfile = "Retired";
    COptionMail gone(*other);
    gone.EnsureCreated();
    // -1 is Qt's index for no selection. The save must read it as "leave the name alone" and not
    // as an empty name, or opening the page would wipe a profile that is missing for the moment.
    EXPECT_EQ(Control<QComboBox>(gone, COptionMail::kIdProfile)->currentIndex(), -1);
    gone.SaveControls();
    EXPECT_EQ(other->m_pOptions->m_strMapiProfile, "Retired");
}

// The SMTP box is clicked on and off again. Its eight controls and the login note follow it, while
// the stored host is shown from the start, even when greyed.
TEST_F(OptionPagesTest, TheSMTPBoxEnablesItsControlsAndShowsTheLoginNote) {
    auto sheet = HandSheet();
    sheet->m_pOptions->m_bSmtpEnabled = false;
    sheet->m_pOptions->m_strSmtpHost = "smtp.example.com";
    COptionMail page(*sheet);
    page.EnsureCreated();
    const int32_t smtpControls[] = {
        COptionMail::kIdSMTPPause,         COptionMail::kIdOneMessage,
        COptionMail::kIdHostLabel,         COptionMail::kIdHost,
        COptionMail::kIdSMTPPasswordLabel, COptionMail::kIdUserNameLabel,
        COptionMail::kIdSMTPPassword,      COptionMail::kIdUserName};
    auto* note = Control<QLabel>(page, COptionMail::kIdSMTPNote);
    for (int32_t id : smtpControls) {
        EXPECT_FALSE(Enabled(page, id)) << id;
    }
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(Text(page, COptionMail::kIdHost), "smtp.example.com");

    // click() acts as the user does and emits clicked(), which setChecked() would not.
    Control<QCheckBox>(page, COptionMail::kIdSMTPEnable)->click();
    for (int32_t id : smtpControls) {
        EXPECT_TRUE(Enabled(page, id)) << id;
    }
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(Text(page, COptionMail::kIdSMTPNote), COptionMail::kSMTPNote);
    Control<QCheckBox>(page, COptionMail::kIdSMTPEnable)->click();
    EXPECT_TRUE(note->isHidden());
    EXPECT_FALSE(Enabled(page, COptionMail::kIdHost));
}

// The limits count bytes in code page 1252, not characters in some other encoding. Each field is
// filled exactly to its limit, then given one character more.
TEST_F(OptionPagesTest, EditsTakeAtMostTheirBytesWhateverIsPasted) {
    auto sheet = HandSheet();
    COptionLog log(*sheet);
    log.EnsureCreated();
    COptionMail mail(*sheet);
    mail.EnsureCreated();
    struct Case {
        const QWidget* page;
        int32_t id;
        int32_t bytes;
    };
    const Case cases[] = {
        {&log, COptionLog::kIdAddress, 255},        {&log, COptionLog::kIdReturnAddress, 255},
        {&mail, COptionMail::kIdMAPIPassword, 255}, {&mail, COptionMail::kIdHost, 255},
        {&mail, COptionMail::kIdUserName, 255},     {&mail, COptionMail::kIdSMTPPassword, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* edit = Control<QLineEdit>(*c.page, c.id);
        // Fields that belong to an unchecked box start out greyed; enabling them leaves the length
        // limit as the one thing tested.
        edit->setEnabled(true);
        // This character is one byte in code page 1252 but two in UTF-8, so 255 of them fit here
        // and would be 510 bytes if counted as UTF-8. insert() goes through the edit's validator,
        // which setText() passes by. The counts hold because the fields start empty.
        edit->insert(QString(c.bytes, QChar(0x00e9)));
        EXPECT_EQ(NBCp1252Length(edit->text()), c.bytes);
        // One more refused whole, not cut short.
        edit->insert(QStringLiteral("x"));
        EXPECT_EQ(NBCp1252Length(edit->text()), c.bytes);
    }
}

// ---- Against the real server ----------------------------------------------

TEST_F(OptionPagesTest, LogChoicesSurviveOkAndAReopenOnTheUnixServer) {
    ASSERT_TRUE(LogOnAsAdministrator());
    {
        // The block destroys this sheet before the next one is loaded, so what the second sheet
        // shows has come back from the server.
        auto sheet = LoadedSheet(COptionDlg::kPageLog);
        COptionDlgPropertyPage& page = *sheet->GetPage(COptionDlg::kPageLog);
        EXPECT_EQ(Text(page, COptionLog::kIdSystemLevelLabel), COptionLog::kUnixSystemLogLabel);
        EXPECT_TRUE(Control(page, COptionLog::kIdServiceWarning)->isHidden());
        Control<QComboBox>(page, COptionLog::kIdDbLevel)->setCurrentIndex(5);
        // The three lists get different levels, 5, 3 and 2, so that two levels swapped on the way
        // to the server or back would be noticed.
        Control<QComboBox>(page, COptionLog::kIdSystemLevel)->setCurrentIndex(3);
        // The mail level comes before the addresses. Leaving "No Logging" fills the address edits
        // from the options again, which would overwrite text typed earlier.
        Control<QComboBox>(page, COptionLog::kIdMailLevel)->setCurrentIndex(2);
        Control<QLineEdit>(page, COptionLog::kIdAddress)->setText("ops@example.com");
        Control<QComboBox>(page, COptionLog::kIdAddressType)
            ->setCurrentIndex(COptionLog::kAddressTypeMAPI);
        Control<QLineEdit>(page, COptionLog::kIdReturnAddress)->setText("nimbra@example.com");
        auto* startup = Control<QCheckBox>(page, COptionLog::kIdStartupLog);
        // Flipped rather than set, so that it is a change whatever the server had stored.
        startup->setChecked(!startup->isChecked());
        sheet->PressOk();
        // 1 is the accepted result of a Qt dialog. If the sheet refused to close, the first
        // message box text says why.
        ASSERT_EQ(sheet->result(), 1) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
    }
    auto sheet = LoadedSheet(COptionDlg::kPageLog);
    COptionDlgPropertyPage& page = *sheet->GetPage(COptionDlg::kPageLog);
    EXPECT_EQ(Text(page, COptionLog::kIdDbLevel), "Information");
    EXPECT_EQ(Text(page, COptionLog::kIdSystemLevel), "Warning");
    EXPECT_EQ(Text(page, COptionLog::kIdMailLevel), "Error");
    EXPECT_EQ(Text(page, COptionLog::kIdAddress), "ops@example.com");
    EXPECT_EQ(Text(page, COptionLog::kIdAddressType), "MAPI");
    EXPECT_EQ(Text(page, COptionLog::kIdReturnAddress), "nimbra@example.com");
    EXPECT_TRUE(Enabled(page, COptionLog::kIdAddress));
    // The shown text is not proof enough: a stored 9 would read "Information" as well, so the
    // number itself is checked.
    EXPECT_EQ(sheet->m_pOptions->m_nServerDbLogLevel, 5);
    // The kind the server's error mail gives its recipient.
    EXPECT_EQ(sheet->m_pOptions->m_nEmailAddressType, CServerDbOptions::kMAPIAddress);
    // The text after the check is evaluated only when the check fails, and then the list has a
    // first entry.
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
}

// Four sheets in a row, each reading what the one before saved: a password is set, left untouched,
// cleared, and found gone. The order matters, as no round sets up its own state.
TEST_F(OptionPagesTest, SMTPSettingsSurviveAndAnUntouchedPasswordIsKept) {
    ASSERT_TRUE(LogOnAsAdministrator());
    const auto reopen = [&] {
        auto sheet = LoadedSheet(COptionDlg::kPageLog);
        // The sheet opens on the Log page and then switches, so the Mail page is also tried as a
        // page reached later.
        EXPECT_TRUE(sheet->SetActivePage(COptionDlg::kPageMail));
        return sheet;
    };
    const auto ok = [&](COptionDlg& sheet) {
        sheet.PressOk();
        EXPECT_EQ(sheet.result(), 1) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0]);
    };
    {
        auto sheet = reopen();
        COptionDlgPropertyPage& page = *sheet->GetPage(COptionDlg::kPageMail);
        auto* smtp = Control<QCheckBox>(page, COptionMail::kIdSMTPEnable);
        // Clicked only if it is off. Where the server already has SMTP on, a click would turn it
        // off and grey the fields filled in below.
        if (!smtp->isChecked()) {
            smtp->click();
        }
        Control<QCheckBox>(page, COptionMail::kIdOneMessage)->setChecked(true);
        Control<QLineEdit>(page, COptionMail::kIdHost)->setText("smtp.example.com");
        Control<QLineEdit>(page, COptionMail::kIdUserName)->setText("nimbra");
        Control<QLineEdit>(page, COptionMail::kIdSMTPPassword)->setText("s3cret");
        ok(*sheet);
    }
    {
        auto sheet = reopen();
        COptionDlgPropertyPage& page = *sheet->GetPage(COptionDlg::kPageMail);
        EXPECT_TRUE(Control<QCheckBox>(page, COptionMail::kIdSMTPEnable)->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(page, COptionMail::kIdOneMessage)->isChecked());
        EXPECT_EQ(Text(page, COptionMail::kIdHost), "smtp.example.com");
        EXPECT_EQ(Text(page, COptionMail::kIdUserName), "nimbra");
        // The password never comes back, only that there is one.
        EXPECT_EQ(Text(page, COptionMail::kIdSMTPPassword), PasswordPlaceholder.GetText());
        EXPECT_FALSE(Control(page, COptionMail::kIdSMTPNote)->isHidden());
        // Pressed with the placeholder still in the field; the next round expects the server to
        // report a password as before.
        ok(*sheet);
    }
    {
        auto sheet = reopen();
        COptionDlgPropertyPage& page = *sheet->GetPage(COptionDlg::kPageMail);
        EXPECT_EQ(Text(page, COptionMail::kIdSMTPPassword), PasswordPlaceholder.GetText())
            << "an untouched field kept the stored password";
        // An emptied field differs from an untouched one: it removes the stored password, and the
        // last sheet then shows no placeholder.
        Control<QLineEdit>(page, COptionMail::kIdSMTPPassword)->clear();
        ok(*sheet);
    }
    auto sheet = reopen();
    EXPECT_EQ(Text(*sheet->GetPage(COptionDlg::kPageMail), COptionMail::kIdSMTPPassword), "");
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
}

// With no profiles at hand, checking the box makes the page ask the server. When the answer brings
// none, the box unchecks itself and is greyed, so the user cannot keep on asking from this sheet.
TEST_F(OptionPagesTest, TurningMAPIOnAsksTheServerAndATurnDownDisablesIt) {
    ASSERT_TRUE(LogOnAsAdministrator());
    auto sheet = LoadedSheet(COptionDlg::kPageMail);
    COptionDlgPropertyPage& page = *sheet->GetPage(COptionDlg::kPageMail);
    // This server stores MAPI off: no profiles came, and MAPI is offered.
    ASSERT_EQ(sheet->m_pProfiles, nullptr);
    ASSERT_EQ(sheet->m_nMapiStatus, kMapiNotUsed);
    auto* enable = Control<QCheckBox>(page, COptionMail::kIdMAPIEnable);
    ASSERT_TRUE(enable->isEnabled());
    // Loading the sheet has already sent requests, so the flag is cleared to catch the one made by
    // the click.
    App().m_bRequestSent.store(false);
    enable->click();
    EXPECT_TRUE(App().m_bRequestSent.load()) << "88 went out";
    // It still lists no profiles while MAPI is stored off.
    EXPECT_FALSE(enable->isChecked());
    EXPECT_FALSE(enable->isEnabled());
    EXPECT_FALSE(Enabled(page, COptionMail::kIdProfile));
    EXPECT_EQ(Text(page, COptionMail::kIdMAPIReason), "");
    EXPECT_TRUE(m_boxes.Texts().empty()) << "a fetch that finds nothing says nothing";
}

// The reverse of the case above: the sheet is loaded while MAPI is stored off, MAPI is then stored
// on elsewhere, and the click must fetch the profiles that have become available.
TEST_F(OptionPagesTest, ProfilesThatAnotherSessionMadeAvailableComeWhenMAPIIsTurnedOn) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // The server's submission program, which it lists as its one profile.
    const NBProgramKey& key = GetProgramKey(NBProgram::kIssueServer);
    CNBKeyStore store(key.m_hive, Servers().Home().Root() + "/registry");
    // /bin/true does nothing and reports success, so it can stand as the submission program
    // without sending mail.
    ASSERT_TRUE(store.SetText(key.m_pszPath, "SendmailPath", "/bin/true")) << store.GetErrorText();
    // The server reads its settings as it starts.
    App().LogoffAndDisconnect();
    Servers().Restart();
    ASSERT_TRUE(Servers().IsRunning()) << Servers().Output();
    // The restart ended the earlier session, so the sheets below need a new one.
    ASSERT_TRUE(LogOnAsAdministrator());
    auto sheet = LoadedSheet(COptionDlg::kPageMail);
    COptionDlgPropertyPage& page = *sheet->GetPage(COptionDlg::kPageMail);
    ASSERT_EQ(sheet->m_pProfiles, nullptr);
    {
        // Meanwhile another administrator stores MAPI on.
        auto other = LoadedSheet(COptionDlg::kPageLog);
        // Saved after the first sheet was loaded, which therefore still has no profiles. In the
        // other order they would have come with the load and the click would have nothing to ask
        // for.
        other->m_pOptions->m_bMapiEnabled = true;
        other->PressOk();
        ASSERT_EQ(other->result(), 1);
    }
    auto* enable = Control<QCheckBox>(page, COptionMail::kIdMAPIEnable);
    enable->click();
    EXPECT_TRUE(enable->isChecked());
    EXPECT_TRUE(enable->isEnabled());
    for (int32_t id :
         {COptionMail::kIdMAPIPause, COptionMail::kIdProfile, COptionMail::kIdMAPIPassword}) {
        EXPECT_TRUE(Enabled(page, id)) << id;
    }
    auto* profile = Control<QComboBox>(page, COptionMail::kIdProfile);
    ASSERT_EQ(profile->count(), 1);
    // The stored name was empty: the server's default one is chosen.
    EXPECT_EQ(profile->currentText(), "sendmail");
    // Already in the options before a save: the default name is put there when the profiles
    // arrive, not when OK is pressed.
    EXPECT_EQ(sheet->m_pOptions->m_strMapiProfile, "sendmail");
    // A second turn on asks nothing more.
    enable->click();
    // Cleared between the click that turns MAPI off and the one that turns it on, so the flag
    // speaks for turning it on with the profiles already here.
    App().m_bRequestSent.store(false);
    enable->click();
    EXPECT_FALSE(App().m_bRequestSent.load());

    // Saved off again, for the other cases.
    enable->click();
    sheet->PressOk();
    EXPECT_EQ(sheet->result(), 1);
    // The running server read this value when it started; removing it keeps a later start from
    // listing the program as a profile.
    EXPECT_TRUE(store.DeleteValue(key.m_pszPath, "SendmailPath"));
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
}

}  // namespace
