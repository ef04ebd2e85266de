/*
 * Shows the server's MAPI and SMTP settings from the sheet's options record and writes them back
 * on save. Each half has an enabling check box whose click handler switches the controls that
 * depend on it. The MAPI half also needs the server's profile list: if the sheet does not hold it
 * yet, the first tick of the box fetches it, and a failed fetch turns the box off and shows the
 * reason. CreateControls must run before the other non-static methods that touch controls, and the
 * sheet must have an options record by then.
 */
#include "serveradmin/options/option_mail_page.h"

#include <QCheckBox>

#include <initializer_list>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "model/serverdb/server_db_options.h"

namespace {

// The list's element type turns the different control classes into plain QWidget pointers. The
// pointers are used unchecked, so the controls must have been created.
void OptMailSetEnabled(bool enable, std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) {
        control->setEnabled(enable);
    }
}

CNBStatic* OptMailLabel(CNBTemplatePlacer& t, int32_t id, const char* text, QRect rect) {
    // A static_cast makes no check at run time, so this relies on the placer creating its labels
    // as CNBStatic.
    return static_cast<CNBStatic*>(t.Label(id, text, rect));
}

CNBEdit* OptMailEdit(CNBTemplatePlacer& t, int32_t id, QRect rect, int32_t bytes, bool password) {
    CNBEdit* edit = t.NBEdit(id, rect);
    // The limit counts bytes, not characters. The password mode below changes only what is
    // displayed; the field still returns the real text.
    NBLimitTextBytes(edit, bytes);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
    }
    return edit;
}

}  // namespace

COptionMail::COptionMail(COptionDlg& sheet) : COptionDlgPropertyPage(sheet, kTitle, kHelpPage) {}

QSize COptionMail::sizeHint() const {
    const CNBDialogUnits units(font());
    return QSize(units.ToPixelsX(COptionDlg::kPageWidth), units.ToPixelsY(COptionDlg::kPageHeight));
}

// Status 1 gives an empty text, as there is nothing to explain. Numbers without a case of their
// own, such as 0 or 4, get the missing profile message. The results are string literals, so the
// caller has nothing to free.
const char* COptionMail::GetMAPIStatusText(int16_t status) {
    switch (status) {
        case 1:
            return "";
        case 2:
            return "MAPI options are disabled because the Nimbra server was unable to initialize "
                   "the MAPI32.DLL library.  This usually means that MAPI is not installed on the "
                   "Nimbra server.";
        case 3:
            return "MAPI options are disabled because the Nimbra server had an error getting the "
                   "list of MAPI profiles.";
        case 5:
            return "MAPI options are disabled because the Nimbra server is not running on a "
                   "Windows platform.  MAPI is only available on the Windows operating system.";
        default:
            return "MAPI options are disabled because the Nimbra server does not have access to a "
                   "MAPI profile.";
    }
}

void COptionMail::CreateControls() {
    CNBTemplatePlacer t(*this);
    t.Place(new CNBGroupBox(this), kIdGroup, QRect(4, 4, 254, 210))
        ->setTitle("Server Send Mail Settings");
    m_pMAPIEnable = t.Check(kIdMAPIEnable, "Enable sending mail via MS Mail/Exchange (MAPI)",
                            QRect(11, 16, 240, 10));
    m_pMAPIPause = t.Check(kIdMAPIPause, "Pause sending via MAPI", QRect(21, 28, 150, 10));
    m_pProfileLabel = OptMailLabel(t, kIdProfileLabel, "Profile Name:", QRect(21, 43, 56, 8));
    m_pProfile = t.Menu(kIdProfile, QRect(79, 41, 150, 12));
    m_pMAPIPasswordLabel =
        OptMailLabel(t, kIdMAPIPasswordLabel, "Password: ", QRect(21, 58, 56, 8));
    m_pMAPIPassword = OptMailEdit(t, kIdMAPIPassword, QRect(79, 56, 150, 12), kTextBytes, true);
    m_pMAPIReason = OptMailLabel(t, kIdMAPIReason, "", QRect(21, 71, 230, 32));
    m_pMAPIReason->setWordWrap(true);
    m_pMAPIReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pSMTPEnable =
        t.Check(kIdSMTPEnable, "Enable sending mail via Simple Mail Transport Protocol (SMTP)",
                QRect(11, 104, 240, 10));
    m_pSMTPPause = t.Check(kIdSMTPPause, "Pause sending via SMTP", QRect(21, 116, 150, 10));
    m_pOneMessage = t.Check(kIdOneMessage, "Only send one message per SMTP connection",
                            QRect(21, 128, 200, 10));
    m_pHostLabel = OptMailLabel(t, kIdHostLabel, "SMTP Host:", QRect(21, 142, 56, 8));
    m_pHost = OptMailEdit(t, kIdHost, QRect(79, 140, 150, 12), kTextBytes, false);
    m_pUserNameLabel = OptMailLabel(t, kIdUserNameLabel, "Username:", QRect(21, 157, 56, 8));
    m_pUserName = OptMailEdit(t, kIdUserName, QRect(79, 155, 150, 12), kTextBytes, false);
    m_pSMTPPasswordLabel =
        OptMailLabel(t, kIdSMTPPasswordLabel, "Password:", QRect(21, 172, 56, 8));
    m_pSMTPPassword =
        OptMailEdit(t, kIdSMTPPassword, QRect(79, 170, 150, 12), kSMTPPasswordBytes, true);
    m_pSMTPNote = t.Place(new CNBWarnStatic(this), kIdSMTPNote, QRect(21, 186, 230, 24));
    m_pSMTPNote->setWordWrap(true);
    m_pSMTPNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // 1.
    const CServerDbOptions& options = *m_sheet.m_pOptions;
    // setChecked does not emit clicked, the signal the handlers are connected to, so the dependent
    // controls have to be enabled or disabled by explicit calls here.
    m_pMAPIEnable->setChecked(options.m_bMapiEnabled);
    EnableMAPIControls(options.m_bMapiEnabled);
    m_pSMTPEnable->setChecked(options.m_bSmtpEnabled);
    m_pMAPIPause->setChecked(options.m_bMapiPaused);
    m_pSMTPPause->setChecked(options.m_bSmtpPaused);
    m_pOneMessage->setChecked(options.m_bOneEmailPerConnection);

    // 2. Without profiles MAPI is offered only when the server merely does
    // not use it.
    if (m_sheet.m_pProfiles != nullptr) {
        // With the list at hand, OnMAPIEnable can enable the controls without asking the server.
        m_bProfilesLoaded = true;
    } else {
        // With status 1 the box stays usable, so that ticking it can fetch the profiles. With
        // other statuses it is disabled, and the text below says why.
        if (m_sheet.m_nMapiStatus != 1) {
            m_pMAPIEnable->setEnabled(false);
        }
        ShowMAPIStatus();
    }

    // 3. to 5.
    FillProfiles();
    m_pMAPIPassword->SetText(options.m_strMapiPassword);
    m_pHost->SetText(options.m_strSmtpHost);
    m_pSMTPPassword->SetText(options.m_strSmtpPassword);
    m_pUserName->SetText(options.m_strSmtpUserName);
    // Called by hand because the setChecked above did not run it. It brings the note and the SMTP
    // controls into line with the stored setting.
    OnSMTPEnable();

    // Using clicked, which reports user actions, lets OnMAPIEnable untick its own box without
    // being called again.
    connect(m_pMAPIEnable, &QCheckBox::clicked, this, &COptionMail::OnMAPIEnable);
    connect(m_pSMTPEnable, &QCheckBox::clicked, this, &COptionMail::OnSMTPEnable);
}

void COptionMail::ShowMAPIStatus() {
    m_pMAPIReason->setText(QString::fromLatin1(GetMAPIStatusText(m_sheet.m_nMapiStatus)));
}

// The profiles sorted without regard to case, the stored one selected
// whatever its letter case.
void COptionMail::FillProfiles() {
    // Without a profile list in the sheet this stays empty, and the combo box ends up with no
    // items and no selection.
    CNBDropdownData sorted;
    if (const CNBDropdownData* profiles = m_sheet.m_pProfiles.get()) {
        // Dropdown data counts its items from 1, so the loop runs up to and including GetCount.
        // Ids are carried over, and an item without text is added as an empty string.
        for (int32_t index = 1; index <= profiles->GetCount(); ++index) {
            const CNBString* text = profiles->GetItemTextPtr(index);
            sorted.AddItemSorted(profiles->GetItemId(index),
                                 text != nullptr ? text->GetText() : "");
        }
    }
    m_pProfile->LoadDropdownData(&sorted);
    // The lookup uses the sorted copy, because positions there can differ from the sheet's list. A
    // match at position 3 selects combo item 2, and a result of 0 becomes -1, no selection, which
    // SaveControls tests for.
    m_pProfile->setCurrentIndex(sorted.FindIndexByText(m_sheet.m_pOptions->m_strMapiProfile) - 1);
}

void COptionMail::EnableMAPIControls(bool enable) {
    // The enabling box and the reason text are left out, so the user can tick MAPI again and still
    // read why it is unavailable.
    OptMailSetEnabled(
        enable, {m_pMAPIPause, m_pProfile, m_pProfileLabel, m_pMAPIPasswordLabel, m_pMAPIPassword});
}

void COptionMail::EnableSMTPControls(bool enable) {
    OptMailSetEnabled(enable,
                      {m_pSMTPPause, m_pOneMessage, m_pHostLabel, m_pHost, m_pSMTPPasswordLabel,
                       m_pUserNameLabel, m_pSMTPPassword, m_pUserName});
}

void COptionMail::OnMAPIEnable() {
    // Qt toggles the box before it emits clicked, so this reads the new state. Unticking keeps the
    // fields' contents and only disables them.
    if (!m_pMAPIEnable->isChecked()) {
        EnableMAPIControls(false);
        return;
    }
    if (m_bProfilesLoaded) {
        EnableMAPIControls(true);
        return;
    }
    // Reached when the box is ticked while the profiles are still missing. Once a fetch succeeds,
    // m_bProfilesLoaded keeps later ticks from asking again.
    if (m_sheet.FetchMAPIOptions()) {
        m_bProfilesLoaded = true;
        // The record is read through the sheet again after the fetch, so the controls show what it
        // holds now and not what it held when the page was created.
        m_pMAPIPause->setChecked(m_sheet.m_pOptions->m_bMapiPaused);
        FillProfiles();
        m_pMAPIPassword->SetText(m_sheet.m_pOptions->m_strMapiPassword);
        EnableMAPIControls(true);
        return;
    }
    // Unticking makes a later save store MAPI as off, and disabling the box prevents another
    // attempt on this page. The reason is set last, so that it reflects the sheet's status after
    // the failed fetch.
    m_pMAPIEnable->setChecked(false);
    m_pMAPIEnable->setEnabled(false);
    EnableMAPIControls(false);
    ShowMAPIStatus();
}

void COptionMail::OnSMTPEnable() {
    const bool enable = m_pSMTPEnable->isChecked();
    // The note is cleared as well as hidden, so the label holds its warning only while SMTP is on.
    m_pSMTPNote->setText(enable ? QString::fromLatin1(kSMTPNote) : QString());
    m_pSMTPNote->setVisible(enable);
    EnableSMTPControls(enable);
}

void COptionMail::SaveControls() {
    CServerDbOptions& options = *m_sheet.m_pOptions;
    // Values are taken from disabled controls too, so switching a transport off does not lose its
    // other settings.
    options.m_bMapiEnabled = m_pMAPIEnable->isChecked();
    options.m_bMapiPaused = m_pMAPIPause->isChecked();
    // A stored profile the list does not hold stays as it was.
    if (m_pProfile->currentIndex() >= 0) {
        // Without the test above, a list with no selection would give an empty text and wipe the
        // stored profile name.
        options.m_strMapiProfile = NBFromQString(m_pProfile->currentText());
    }
    // The two passwords are stored through AssignUnlessPlaceholder, while the host and user name
    // are assigned directly and can be emptied by clearing their fields.
    options.m_strMapiPassword.AssignUnlessPlaceholder(m_pMAPIPassword->GetText());
    options.m_bSmtpEnabled = m_pSMTPEnable->isChecked();
    options.m_bSmtpPaused = m_pSMTPPause->isChecked();
    options.m_bOneEmailPerConnection = m_pOneMessage->isChecked();
    options.m_strSmtpHost = m_pHost->GetText();
    options.m_strSmtpUserName = m_pUserName->GetText();
    options.m_strSmtpPassword.AssignUnlessPlaceholder(m_pSMTPPassword->GetText());
}
