/*
 * Shows one user for adding, editing or viewing and saves him through the account server. The
 * dialog works on m_pUser, a copy of the cached or queried user, which stays null when there is
 * none. exec() calls Initialize(), which settles the LDAP state first, because the pages loaded
 * after it use the result to lock their fields. accept() checks the input, has WriteFields() put
 * it into a second copy and sends that; the copy replaces m_pUser only after the server has saved
 * it. Giving up an LDAP association changes m_pUser and runs Initialize() again.
 */
#include "accountserver/admin/kh_edit_user_dlg.h"

#include <initializer_list>
#include <vector>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_commands_denied.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/admin/kh_text_edit.h"
#include "accountserver/admin/kh_widget_utils.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/string_list.h"
#include "model/users/hv_user.h"

namespace kh_edit_user_dlg {

// The order is part of the stored data: a type is the position in this list plus 1, so Work is 1
// and Mobile is 5. Inserting or moving a name would change the meaning of saved entries.
constexpr const char* kPhoneTypes[] = {"Work", "Fax", "Home", "Pager", "Mobile"};
constexpr const char* kEmailTypes[] = {"Internet", "MAPI", "Other"};

// A read-only field keeps its text and shows the dialog's background; made
// editable again it takes the form's palette back.
void SetLineReadOnly(QLineEdit* edit, bool readOnly, const QColor& background) {
    // The look helpers are used for locking only. Unlocking is done here by clearing the read-only
    // flag and setting an empty palette, which makes the field inherit its colours again.
    if (readOnly) {
        SetLineEditReadOnlyLook(edit, background, false);
        return;
    }
    edit->setReadOnly(false);
    edit->setPalette(QPalette());
}

void SetTextReadOnly(QTextEdit* edit, bool readOnly, const QColor& background) {
    if (readOnly) {
        SetTextEditReadOnlyLook(edit, background, false);
        return;
    }
    edit->setReadOnly(false);
    edit->setPalette(QPalette());
}

// Clears the combo first, because the page is loaded again when Initialize() runs a second time
// and the names would otherwise appear twice.
void FillTypes(QComboBox* combo, const char* const* names, int count, int current) {
    combo->clear();
    for (int i = 0; i < count; ++i) {
        combo->addItem(QString::fromLatin1(names[i]));
    }
    combo->setCurrentIndex(current);
}

// The combo shows type t at index t - 1; a type out of range leaves it.
void ShowEntry(QComboBox* combo, QLineEdit* edit, const CUserContactEntry* entry) {
    if (entry == nullptr) {
        return;
    }
    // The combo has to be filled before this runs, as the index is checked against its count. Type
    // 3 of a phone selects index 2, Home.
    const int index = entry->GetType() - 1;
    if (index >= 0 && index < combo->count()) {
        combo->setCurrentIndex(index);
    }
    edit->setText(NBToQString(entry->GetText()));
}

// Writes a combo and its field into the entry at the given position, counted from 1, and creates
// the entry if the user has none there. It is the counterpart of ShowEntry(): index 2 is stored as
// type 3.
template <class Entry, class List>
void StoreEntry(List& list, ArrayIndexT position, int32_t owner, const QComboBox* combo,
                const QLineEdit* edit, void (CHVUser::*add)(Entry*), CHVUser& user) {
    Entry* entry = list.GetEntry(position);
    if (entry == nullptr) {
        auto created = std::make_unique<Entry>();
        created->SetUserId(owner);
        // The plain pointer is kept before release() hands the object to the user, because the
        // type and text are set after that.
        entry = created.get();
        (user.*add)(created.release());
    }
    entry->SetType(combo->currentIndex() + 1);
    entry->SetText(NBFromQString(edit->text()));
}

// Stored texts end their lines in CR LF; the editors show plain breaks.
QString ShownText(const CNBString& stored) {
    QString text = NBToQString(stored);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// The reverse of ShownText(): the editor's plain breaks become CR LF before the text goes into the
// user.
CNBString StoredText(const QString& shown) {
    CNBString text = NBFromQString(shown);
    text.ToCRLF();
    return text;
}

// Looks at the first and last character only, so "a b" passes while " ab" and "ab " do not. The
// empty text is handled first, since it has neither.
bool HasOuterWhiteSpace(const CNBString& text) {
    if (text.IsEmpty()) {
        return false;
    }
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    return isSpace(text.GetAt(0)) || isSpace(text.GetAt(text.GetLength() - 1));
}

// Wipes the typed passwords however accept() ends, as the connection wipes
// its own.
class CWipedOnExit {
public:
    // Keeps pointers, not copies, so the strings must outlive this object. Declared after them in
    // the same scope, it is destroyed before them and wipes them while they still exist.
    explicit CWipedOnExit(std::initializer_list<CNBString*> texts) : m_texts(texts) {}
    ~CWipedOnExit() {
        for (CNBString* text : m_texts) {
            NBWipeString(*text);
        }
    }
    // A copy would wipe the same strings a second time, and sooner than intended if it went out of
    // scope first.
    CWipedOnExit(const CWipedOnExit&) = delete;
    CWipedOnExit& operator=(const CWipedOnExit&) = delete;

private:
    std::vector<CNBString*> m_texts;
};

}  // namespace kh_edit_user_dlg

// Opens the dialog for a login name from the cached user list. An empty or unknown name leaves
// m_pUser null: that is the normal start for a new user, while accept() refuses it when editing.
CKHEditUserDlg::CKHEditUserDlg(CKHAdminDoc* doc, const CNBString& loginName, int mode,
                               QWidget* parent)
    : KHEditUser(parent, nullptr, true) {
    Construct(doc, mode);
    CHVUserList* users = m_pDoc != nullptr ? m_pDoc->GetUserList() : nullptr;
    if (users == nullptr || loginName.IsEmpty()) {
        return;
    }
    const CHVUser* cached = users->FindUserByLoginName(loginName.GetText());
    if (cached == nullptr) {
        return;
    }
    // Works on a copy, so neither the refresh nor later edits change the cached list entry.
    m_pUser = cached->CreateCopy();
    CHVChangeCursor wait(Qt::WaitCursor);
    // A failed refresh leaves the cached copy to work on.
    m_pDoc->GetComms()->RefreshUser(m_pUser.get());
}

// Takes a user handed over by the caller instead of looking him up in the list. The flag makes
// UpdateLDAPState() hide the LDAP message and button for him.
CKHEditUserDlg::CKHEditUserDlg(CKHAdminDoc* doc, const CHVUser& user, int mode, QWidget* parent)
    : KHEditUser(parent, nullptr, true) {
    Construct(doc, mode);
    m_pUser = user.CreateCopy();
    m_bFromLDAPQuery = true;
}

CKHEditUserDlg::~CKHEditUserDlg() = default;

void CKHEditUserDlg::Construct(CKHAdminDoc* doc, int mode) {
    m_pDoc = doc;
    m_nMode = mode;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Edit User"));
}

CNBString CKHEditUserDlg::GetUserName() const {
    return m_pUser ? m_pUser->GetLoginName() : CNBString();
}

// Maps the modal result 2 to 0, so that a caller can test for 1 alone.
int CKHEditUserDlg::exec() {
    Initialize();
    const int32_t result = NBRunModal(*this);
    if (result == 1) {
        return 1;
    }
    return result == 2 ? 0 : result;
}

// Compares the working user's login with the name this administrator is logged on with. After a
// rename the two differ until the connection is given the new name, which is why accept() asks
// before it saves.
bool CKHEditUserDlg::IsOwnRecord() const {
    return m_pUser && m_pDoc != nullptr &&
           m_pUser->GetLoginName().CompareString(m_pDoc->GetComms()->GetUserName(), true) == 0;
}

// A server id of -1 means that the user belongs to no LDAP server.
bool CKHEditUserDlg::IsLDAPAssociated() const {
    return m_pUser && m_pUser->GetLdapServerId() != -1;
}

bool CKHEditUserDlg::LogonHasFullAccess() const {
    return m_pDoc != nullptr && m_pDoc->GetComms()->HasFullAccess();
}

// Also runs a second time, after an association has been given up, and fills the fields from
// m_pUser again. UpdateLDAPState() must come before the pages, since LoadInfoPage() needs its
// answer on whether renaming is allowed.
void CKHEditUserDlg::Initialize() {
    CHVChangeCursor wait(Qt::WaitCursor);
    switch (m_nMode) {
        case kModeAdd:
            setWindowTitle(QStringLiteral("Add User"));
            break;
        case kModeEdit:
            setWindowTitle(QStringLiteral("Edit User"));
            break;
        default:
            setWindowTitle(QStringLiteral("View User"));
            break;
    }
    setWindowIcon(AdminIcon(GetAdminIcons().m_pUsers));

    m_checkboxActive->setEnabled(true);
    if (m_pUser) {
        m_checkboxActive->setChecked(m_pUser->IsEnabled());
        if (!m_pUser->IsEnabled()) {
            // Called directly, because on the first run the checkbox is not connected yet and its
            // change reaches no slot.
            slotCheckboxActiveToggled(false);
        }
        // An administrator cannot deactivate himself. This also keeps the toggle slot from
        // enabling the security choices that LoadSecurityPage() locks for his own record.
        if (m_nMode == kModeEdit && IsOwnRecord()) {
            m_checkboxActive->setEnabled(false);
        }
        // accept() compares the password to be saved with this one and applies the password rules
        // only if it differs.
        m_strLoadedPassword = m_pUser->GetPassword();
    } else {
        slotCheckboxActiveToggled(false);
    }
    m_pbuttonReassociate->setEnabled(m_nMode != kModeView);

    UpdateLDAPState();
    LoadInfoPage();
    LoadPhonesAndEmail();
    LoadAddressPage();
    LoadNotesPage();
    LoadSecurityPage();

    // The flag keeps a second run from connecting the slots again, which would call them twice for
    // one click.
    if (!m_bSlotsConnected) {
        m_bSlotsConnected = true;
        connect(m_checkboxActive, &QCheckBox::toggled, this,
                &CKHEditUserDlg::slotCheckboxActiveToggled);
        connect(m_pbuttonReassociate, &QPushButton::clicked, this,
                &CKHEditUserDlg::slotReassociateLDAPUser);
        connect(m_checkboxChangePassword, &QCheckBox::clicked, this,
                &CKHEditUserDlg::slotUpdatePasswordOptions);
        connect(m_checkboxUserCantChangePassword, &QCheckBox::clicked, this,
                &CKHEditUserDlg::slotUpdatePasswordOptions);
    }
}

// Finds out what the server allows and whether the user's LDAP association still holds, and sets
// the message and the button to match. If the options do not arrive, renaming stays forbidden.
void CKHEditUserDlg::UpdateLDAPState() {
    m_bRenameAllowed = false;
    m_bOptionsArrived = false;
    m_nLDAPSupport = kKHLDAPSupportNone;
    if (m_pDoc != nullptr) {
        std::unique_ptr<CKHDbOptions> options;
        int32_t value = 0;
        if (m_pDoc->GetComms()->GetServerDbOptions(options, value) && options) {
            m_bOptionsArrived = true;
            m_bRenameAllowed = options->GetUsernameRenameEnabled();
            m_nLDAPSupport = options->GetLDAPSupportMode();
        }
    }
    // The server is resolved before the early returns below, because WriteFields() takes the
    // association from m_pLDAPServer, also for a user who came from an LDAP query.
    m_pLDAPServer.reset();
    if (IsLDAPAssociated() && m_pDoc != nullptr) {
        // An association is judged against the server's configurations, so
        // a list never fetched is fetched rather than read as "missing".
        if (m_pDoc->GetLDAPServerList() == nullptr) {
            m_pDoc->RefreshLDAPServerList();
        }
        const CHVLDAPServerList* servers = m_pDoc->GetLDAPServerList();
        const CHVLDAPServer* server =
            servers != nullptr ? servers->FindServerByRecordID(m_pUser->GetLdapServerId())
                               : nullptr;
        if (server != nullptr) {
            m_pLDAPServer = server->CreateCopy();
        }
    }

    m_ptexteditLDAPError->clear();
    // Without the options LDAP counts as supported; only "Do not use LDAP"
    // takes the button away.
    const bool ldapOff = m_bOptionsArrived && m_nLDAPSupport == kKHLDAPSupportNone;
    // Without a user, or with one just taken from an LDAP query, there is no association to check
    // or change here.
    if (!m_pUser || m_bFromLDAPQuery) {
        m_ptexteditLDAPError->hide();
        m_pbuttonReassociate->hide();
        return;
    }
    if (!IsLDAPAssociated()) {
        m_ptexteditLDAPError->hide();
        ShowReassociateButton(ldapOff, "Associate with LDAP User");
        return;
    }
    if (!m_pLDAPServer) {
        // The button now offers a new association, and slotReassociateLDAPUser() opens the search
        // for this state instead of removing the association.
        m_nLDAPState = kLDAPBroken;
        CNBString text;
        text.Format(256,
                    "The associated LDAP Server configuration (RecordId=%d) was not found in the "
                    "Keyholm database. This could be because you are connected to the wrong "
                    "server, or \ncould be that the LDAP Server configuration no longer exists.",
                    m_pUser->GetLdapServerId());
        if (text.GetLength() > 256) {
            text.Truncate(256);
        }
        m_ptexteditLDAPError->setPlainText(NBToQString(text));
        m_ptexteditLDAPError->show();
        ShowReassociateButton(ldapOff, "Re-associate LDAP User");
        return;
    }

    CNBStringList logins;
    logins.AddText(m_pUser->GetLoginName().GetText());
    std::unique_ptr<CHVLDAPDataRecordList> records;
    std::unique_ptr<CNBStringList> errors;
    CNBString errorText;
    const bool answered =
        m_pDoc->GetComms()->QueryExistingLDAPUsers(&logins, records, errors, errorText);
    // These lists count from 1. One login was asked for, so the first record is the one to
    // compare.
    const CHVLDAPDataRecord* first =
        answered && records && records->GetCount() > 0 ? records->GetAt(1) : nullptr;
    // A record that was found is not enough: it must also match this user. Otherwise the
    // association counts as broken and the search is offered.
    if (first != nullptr && first->IsSameUser(*m_pUser, false)) {
        m_nLDAPState = kLDAPFound;
        m_ptexteditLDAPError->hide();
        // With LDAP as the only kind of user the association cannot be given up, so there is no
        // button. In the other modes it is shown, even when LDAP is switched off, so that the user
        // can still be freed from it.
        if (m_nLDAPSupport == kKHLDAPSupportLDAPOnly) {
            m_pbuttonReassociate->hide();
        } else {
            m_pbuttonReassociate->setText(QStringLiteral("Disassociate from LDAP"));
            m_pbuttonReassociate->show();
        }
        return;
    }
    m_nLDAPState = kLDAPBroken;
    // The text is chosen from the most specific to the most general: the first error reported for
    // the query, then the error of the request, then a sentence naming the configuration.
    const CNBString* firstError = errors && errors->GetCount() > 0 ? errors->GetAt(1) : nullptr;
    CNBString text;
    if (firstError != nullptr && !firstError->IsEmpty()) {
        text = *firstError;
    } else if (!errorText.IsEmpty()) {
        text = errorText;
    } else {
        text.Format(300,
                    "Unable to validate this user against the associated LDAP Server "
                    "configuration '%s'.",
                    m_pLDAPServer->GetName().GetText());
    }
    m_ptexteditLDAPError->setPlainText(NBToQString(text));
    m_ptexteditLDAPError->show();
    ShowReassociateButton(ldapOff, "Re-associate LDAP User");
}

// Shows the button that leads to the LDAP search, unless the server has LDAP switched off.
// Disassociating does not pass through here.
void CKHEditUserDlg::ShowReassociateButton(bool ldapOff, const char* caption) {
    if (ldapOff) {
        m_pbuttonReassociate->hide();
        return;
    }
    m_pbuttonReassociate->setText(QString::fromLatin1(caption));
    m_pbuttonReassociate->show();
}

// Fills the main page and locks it by mode and LDAP state. Names, login, phones, email and
// password are locked when viewing and for LDAP users; the customer choice is locked when viewing
// only.
void CKHEditUserDlg::LoadInfoPage() {
    using namespace kh_edit_user_dlg;
    const QColor background = palette().color(QPalette::Window);
    const bool view = m_nMode == kModeView;
    const bool ldap = IsLDAPAssociated();
    m_lineeditPassword->setEchoMode(QLineEdit::Password);
    m_lineeditConfirmPassword->setEchoMode(QLineEdit::Password);

    if (m_pUser) {
        m_lineeditFirstName->setText(NBToQString(m_pUser->GetFirstName()));
        m_lineeditLastName->setText(NBToQString(m_pUser->GetLastName()));
        m_lineeditUsername->setText(NBToQString(m_pUser->GetLoginName()));
        // Outside the add mode the field gets a placeholder instead of the password. If it is left
        // untouched, AssignUnlessPlaceholder() in accept() keeps the stored password.
        m_lineeditPassword->setText(m_nMode == kModeAdd ? NBToQString(m_pUser->GetPassword())
                                                        : NBToQString(PasswordPlaceholder));
        m_lineeditConfirmPassword->clear();
        m_checkboxChangePassword->setChecked(m_pUser->MustChangePassword());
        m_checkboxUserCantChangePassword->setChecked(!m_pUser->CanChangePassword());
        (m_pUser->IsCustomer() ? m_radioCustomer : m_radioUser)->setChecked(true);
    }

    const bool namesReadOnly = view || ldap;
    SetLineReadOnly(m_lineeditFirstName, namesReadOnly, background);
    SetLineReadOnly(m_lineeditLastName, namesReadOnly, background);
    // An existing login can be changed only if the server's options allow renaming; for a new user
    // it is open unless LDAP supplies it.
    SetLineReadOnly(m_lineeditUsername,
                    namesReadOnly || (m_nMode == kModeEdit && !m_bRenameAllowed), background);
    for (QLineEdit* edit : {m_lineeditPhoneNumber1, m_lineeditPhoneNumber2, m_lineeditEmailAddress,
                            m_lineeditPassword, m_lineeditConfirmPassword}) {
        SetLineReadOnly(edit, namesReadOnly, background);
    }
    for (QWidget* widget :
         {static_cast<QWidget*>(m_comboPhoneType1), static_cast<QWidget*>(m_comboPhoneType2),
          static_cast<QWidget*>(m_comboEmailType), static_cast<QWidget*>(m_checkboxChangePassword),
          static_cast<QWidget*>(m_checkboxUserCantChangePassword)}) {
        widget->setEnabled(!namesReadOnly);
    }
    if (!view) {
        // Must follow the loop above, which enables both password checkboxes; this call then
        // disables the one that the other excludes.
        slotUpdatePasswordOptions();
    }

    m_labelPassword->setEnabled(!view);
    m_labelConfirmPassword->setEnabled(!view);
    tlUserCannotChangePWWarning->setEnabled(!view);
    m_radioUser->setEnabled(!view);
    m_radioCustomer->setEnabled(!view);
    // The active checkbox was enabled in Initialize(), so viewing has to disable it again here.
    // With OK hidden, Cancel is the remaining button and is renamed to suit.
    if (view) {
        m_checkboxActive->setEnabled(false);
        m_buttonOk->setEnabled(false);
        m_buttonOk->hide();
        m_buttonCancel->setText(QStringLiteral("Cl&ose"));
    }
}

void CKHEditUserDlg::LoadPhonesAndEmail() {
    using namespace kh_edit_user_dlg;
    // The combos are filled even without a user, so a new one starts with Work and Fax for the
    // phones and Internet for the email. ShowEntry() relies on them being filled.
    FillTypes(m_comboPhoneType1, kPhoneTypes, 5, 0);
    FillTypes(m_comboPhoneType2, kPhoneTypes, 5, 1);
    FillTypes(m_comboEmailType, kEmailTypes, 3, 0);
    if (!m_pUser) {
        return;
    }
    ShowEntry(m_comboPhoneType1, m_lineeditPhoneNumber1, m_pUser->GetPhones().GetEntry(1));
    ShowEntry(m_comboPhoneType2, m_lineeditPhoneNumber2, m_pUser->GetPhones().GetEntry(2));
    ShowEntry(m_comboEmailType, m_lineeditEmailAddress, m_pUser->GetEmails().GetEntry(1));
}

// Puts an editor with a length limit in the place of the form's own, which is hidden but not
// deleted. The new one takes over its place in the layout, its size policy, its position in the
// tab order and its label, whose shortcut would otherwise lead to the hidden field.
CHVTextEdit* CKHEditUserDlg::ReplaceTextEdit(QTextEdit* formEdit, QLabel* label, int limit,
                                             const char* name) {
    auto* edit = new CHVTextEdit(formEdit->parentWidget(), name);
    edit->SetMaxLength(limit);
    // A line break is one character in the editor but two once StoredText() has made it CR LF.
    // Counted that way, "a" and "b" on two lines take 4 characters of the limit, as they do when
    // stored.
    edit->m_bCountLineBreaksTwice = true;
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setSizePolicy(formEdit->sizePolicy());
    auto* layout = qobject_cast<QBoxLayout*>(formEdit->parentWidget()->layout());
    if (layout != nullptr) {
        layout->insertWidget(layout->indexOf(formEdit), edit);
    }
    formEdit->hide();
    setTabOrder(formEdit, edit);
    label->setBuddy(edit);
    return edit;
}

void CKHEditUserDlg::LoadAddressPage() {
    using namespace kh_edit_user_dlg;
    // The editor is created once; a second Initialize() would otherwise insert another one beside
    // it.
    if (m_pAddressEdit == nullptr) {
        m_pAddressEdit =
            ReplaceTextEdit(m_texteditAddress, m_labelAddress, kAddressLimit, "m_pAddressEdit");
    }
    if (m_pUser) {
        m_lineeditCompany->setText(NBToQString(m_pUser->GetCompany()));
        m_pAddressEdit->setPlainText(ShownText(m_pUser->GetAddress()));
    }
    // Company and address are locked for LDAP users as well, whereas LoadNotesPage() keeps the
    // notes editable for them.
    const bool readOnly = m_nMode == kModeView || IsLDAPAssociated();
    const QColor background = palette().color(QPalette::Window);
    SetLineReadOnly(m_lineeditCompany, readOnly, background);
    SetTextReadOnly(m_pAddressEdit, readOnly, background);
}

void CKHEditUserDlg::LoadNotesPage() {
    using namespace kh_edit_user_dlg;
    if (m_pNotesEdit == nullptr) {
        m_pNotesEdit = ReplaceTextEdit(m_texteditNotes, m_labelNotes, kNotesLimit, "m_pNotesEdit");
    }
    if (m_pUser) {
        m_pNotesEdit->setPlainText(ShownText(m_pUser->GetNotes()));
        QStringList names;
        const CNBStringList& old = m_pUser->GetOldUserNames();
        // The list counts from 1, so the last index is the count itself.
        for (ArrayIndexT i = 1; i <= old.GetCount(); ++i) {
            if (const CNBString* name = old.GetAt(i)) {
                names << NBToQString(*name);
            }
        }
        m_ptextOldNames->setPlainText(names.join(QStringLiteral(", ")));
    }
    const QColor background = palette().color(QPalette::Window);
    SetTextReadOnly(m_pNotesEdit, m_nMode == kModeView, background);
    // The former names are shown for information and stay locked in every mode; accept() maintains
    // them when a user is renamed.
    SetTextReadOnly(m_ptextOldNames, true, background);
}

// Applies the rule that the right to manage everything can be chosen only by someone who has full
// access himself.
void CKHEditUserDlg::SetSecurityRadiosEnabled(bool on) {
    m_radioCannotLogin->setEnabled(on);
    m_radioManageGlobalUser->setEnabled(on);
    m_radioManageAll->setEnabled(on && LogonHasFullAccess());
}

void CKHEditUserDlg::LoadSecurityPage() {
    m_plabelNote->clear();
    // An inactive user keeps what slotCheckboxActiveToggled() has set: no login, with the choices
    // disabled until he is made active.
    if (m_pUser && !m_pUser->IsEnabled()) {
        return;
    }
    if (m_pUser) {
        // Shows the stored denied commands as one of three rights; WriteFields() goes the opposite
        // way with KHCommandsDeniedOf().
        switch (KHSecurityRightOf(m_pUser->GetCommandsDenied())) {
            case kKHRightManageAll:
                m_radioManageAll->setChecked(true);
                break;
            case kKHRightManageGlobalUsers:
                m_radioManageGlobalUser->setChecked(true);
                break;
            default:
                m_radioCannotLogin->setChecked(true);
                break;
        }
    }
    if (m_nMode == kModeEdit && IsOwnRecord()) {
        m_radioCannotLogin->setEnabled(false);
        m_radioManageGlobalUser->setEnabled(false);
        m_radioManageAll->setEnabled(false);
        m_plabelNote->setText(QStringLiteral("Note: You cannot edit your own security."));
        return;
    }
    if (m_nMode == kModeView) {
        m_radioCannotLogin->setEnabled(false);
        m_radioManageGlobalUser->setEnabled(false);
        m_radioManageAll->setEnabled(false);
        return;
    }
    // The right to manage everything can be checked and yet disabled here, if this administrator
    // lacks full access. It still counts as checked when saving, so the user keeps it unless
    // another choice is made.
    SetSecurityRadiosEnabled(true);
}

void CKHEditUserDlg::slotCheckboxActiveToggled(bool on) {
    // Making a user inactive drops his right to log in. The earlier choice is not remembered, so
    // after he is made active again it has to be selected anew.
    if (!on) {
        m_radioCannotLogin->setChecked(true);
    }
    // Only an administrator with every right may hand out every right, also
    // when an inactive user is made active again.
    SetSecurityRadiosEnabled(on);
}

// Keeps the two password checkboxes from being used together: while one is checked the other is
// disabled, and with neither checked both are available.
void CKHEditUserDlg::slotUpdatePasswordOptions() {
    // Both are disabled when the page is locked, and they have to stay so. While the page is open,
    // at least one of them is enabled.
    if (!m_checkboxChangePassword->isEnabled() && !m_checkboxUserCantChangePassword->isEnabled()) {
        return;
    }
    if (m_checkboxChangePassword->isChecked()) {
        m_checkboxUserCantChangePassword->setEnabled(false);
    } else if (m_checkboxUserCantChangePassword->isChecked()) {
        m_checkboxChangePassword->setEnabled(false);
    } else {
        m_checkboxChangePassword->setEnabled(true);
        m_checkboxUserCantChangePassword->setEnabled(true);
    }
}

void CKHEditUserDlg::slotReassociateLDAPUser() {
    if (!m_pUser) {
        return;
    }
    // The same conditions decide the button's caption in UpdateLDAPState(): only a confirmed
    // association is removed here, while a missing or broken one leads to the search.
    if (!IsLDAPAssociated() || m_nLDAPState != kLDAPFound) {
        // Associating is done, and saved, by the LDAP users dialog.
        const CNBString message = NBFromQString(m_ptexteditLDAPError->toPlainText());
        CKHSetupLDAPUserDlg search(this, m_pDoc, m_pUser.get(), message.GetText());
        search.exec();
        if (search.m_bUsersChanged) {
            // Calls the base class and not this dialog's own accept(), which would write the older
            // field contents over what the search dialog has saved.
            QDialog::accept();
        }
        return;
    }
    // Changes the working copy only. Initialize() then finds no association, unlocks the fields
    // and offers to associate the user again.
    m_pUser->SetLdapServerId(-1);
    Initialize();
    ShowMessageBox(QStringLiteral("The user is no longer associated with a LDAP Server and has "
                                  "become a non-LDAP global user. \nYou must click OK to save "
                                  "these changes, or Cancel to undo them."),
                   this, QMessageBox::Information, nullptr, windowTitle());
}

void CKHEditUserDlg::Refuse(const CNBString& message) {
    ShowMessageBox(NBToQString(message), this, QMessageBox::Critical, nullptr, windowTitle());
}

// Checks the new password against the server's current rules. If these cannot be fetched, it
// returns false with the connection's error, so a changed password is not saved unchecked. The
// document must not be null, which accept() has made sure of.
bool CKHEditUserDlg::CheckPasswordRules(const CHVUser& user, const CNBString& loginName,
                                        const CNBString& firstName, const CNBString& lastName,
                                        CNBString& message) {
    std::unique_ptr<CKHDbOptions> options;
    int32_t value = 0;
    {
        // The inner block ends the wait cursor before the caller can show a message.
        CHVChangeCursor wait(Qt::WaitCursor);
        if (!m_pDoc->GetComms()->GetServerDbOptions(options, value) || !options) {
            message = m_pDoc->GetComms()->GetLastErrorText();
            return false;
        }
    }
    // The rules compare the password with the names as typed, also for a
    // user who has none yet.
    std::unique_ptr<CHVUser> probe = user.CreateCopy();
    probe->SetLoginName(loginName.GetText());
    probe->SetFirstName(firstName.GetText());
    probe->SetLastName(lastName.GetText());
    return probe->CheckPasswordRules(message, options->GetPasswordOptions());
}

// Checks run from the cheap ones on the fields to those that need the user list or the server, and
// each refusal leaves the dialog open with its input. A user missing from the list is the
// exception and closes it.
void CKHEditUserDlg::accept() {
    using namespace kh_edit_user_dlg;
    if (m_nMode == kModeView || m_pDoc == nullptr) {
        return;
    }
    if (m_nMode == kModeEdit && !m_pUser) {
        // The login was not in the list (another administrator may have
        // deleted him): a save without his record would add a new user.
        Refuse("The user could not be found.");
        QDialog::reject();
        return;
    }
    // Determined before saving: after a rename the working user carries the new login while the
    // connection still has the old one, and IsOwnRecord() would answer no.
    const bool own = m_nMode == kModeEdit && IsOwnRecord();
    CNBString password = NBFromQString(m_lineeditPassword->text());
    CNBString confirmation = NBFromQString(m_lineeditConfirmPassword->text());
    CNBString newPassword;
    const CWipedOnExit wiped({&password, &confirmation, &newPassword});
    const CNBString firstName = NBFromQString(m_lineeditFirstName->text());
    const CNBString lastName = NBFromQString(m_lineeditLastName->text());
    CNBString loginName = NBFromQString(m_lineeditUsername->text());
    loginName.Trim();

    if (firstName.IsEmpty() && lastName.IsEmpty()) {
        Refuse("First name and last name cannot be blank.");
        return;
    }
    if (loginName.IsEmpty()) {
        Refuse("Username cannot be blank.");
        return;
    }
    bool rename = false;
    if (m_nMode == kModeEdit && m_pUser &&
        loginName.CompareString(m_pUser->GetLoginName(), true) != 0) {
        const int answer = ShowButtonMessageBox(
            QStringLiteral("Neither the old username nor the new username can ever be used by a "
                           "different user after the rename is completed. \nAre you sure you "
                           "want to rename the user?"),
            this, QMessageBox::Warning, "OK", "Cancel", nullptr, windowTitle(), 0, 1);
        // Only the first button, OK, goes on; otherwise the dialog stays open with the typed name.
        if (answer != 0) {
            return;
        }
        rename = true;
    }
    const CHVUserList* users = m_pDoc->GetUserList();
    const bool editing = m_nMode == kModeEdit && m_pUser;
    // Users are compared by record id, since the login is the very thing being changed. When
    // adding, no listed user counts as the working one, so a match of the name is a refusal.
    const auto isWorkingUser = [&](const CHVUser* user) {
        return editing && user->GetRecordID() == m_pUser->GetRecordID();
    };
    CNBString takenBack;
    if (users != nullptr) {
        const CHVUser* holder = users->FindUserByLoginName(loginName.GetText());
        if (holder != nullptr && !isWorkingUser(holder)) {
            Refuse(
                "The specified username is already in use by another user.  Please enter a "
                "unique username.");
            return;
        }
        ArrayIndexT index = 0;
        // Names given up earlier stay reserved for the user who had them. He may take one back
        // himself, and it is then remembered so that WriteFields() can remove it from his former
        // names.
        const CHVUser* former = users->FindUserByOldUsername(loginName.GetText(), index);
        if (former != nullptr) {
            if (!isWorkingUser(former)) {
                Refuse(
                    "The specified username was already in use by another user in the past. "
                    "\nUsernames cannot be reused because they may appear in historical log "
                    "files. \nPlease enter a unique username.");
                return;
            }
            takenBack = loginName;
        }
    }
    // The fields go into a copy, so that a refused save leaves the working
    // user as loaded and OK can be pressed again.
    std::unique_ptr<CHVUser> edited =
        m_nMode == kModeAdd ? std::make_unique<CHVUser>() : m_pUser->CreateCopy();
    CNBString message;
    if (!::CheckPasswordConfirmation(edited->GetPassword(), password, confirmation, &message)) {
        Refuse(message);
        return;
    }
    if (HasOuterWhiteSpace(password)) {
        Refuse(
            "Cannot save this user because the password contains invalid whitespace "
            "characters.");
        return;
    }
    newPassword = edited->GetPassword();
    // Starts from the stored password and replaces it only if something other than the placeholder
    // was typed.
    newPassword.AssignUnlessPlaceholder(password);
    edited->SetPassword(newPassword.GetText());
    // An unchanged password is not checked again, so a user whose password predates stricter rules
    // can still have his other data edited.
    if (!newPassword.Equals(m_strLoadedPassword) &&
        !CheckPasswordRules(*edited, loginName, firstName, lastName, message)) {
        Refuse(message);
        return;
    }

    // Has to be read before WriteFields(), which overwrites the login; the server is given the old
    // name only for a rename.
    const CNBString previousLogin = edited->GetLoginName();
    WriteFields(*edited, loginName, rename, takenBack);
    int32_t recordId = -1;
    bool saved = false;
    {
        CHVChangeCursor wait(Qt::WaitCursor);
        saved =
            m_pDoc->GetComms()->AddEditUser(*edited, recordId, rename ? &previousLogin : nullptr);
    }
    if (!saved) {
        Refuse(m_pDoc->GetComms()->GetLastErrorText());
        return;
    }
    // An id of -1 means that none was returned, and the record keeps the one it has.
    if (recordId != -1) {
        edited->SetRecordID(recordId);
    }
    m_pUser = std::move(edited);
    if (rename) {
        ShowMessageBox(QStringLiteral("It may take a few minutes to synchronize user information "
                                      "with the Brasswick SCM and Nimbra Pro servers."),
                       this, QMessageBox::Information, nullptr, QStringLiteral("Edit User"));
    }
    // Done only after a successful save; changed earlier, a refused save would leave the
    // connection with a name or password the server does not know.
    if (own) {
        // Later exchanges log on with what the server now holds.
        if (!password.Equals(PasswordPlaceholder)) {
            m_pDoc->GetComms()->SetPassword(password);
        }
        if (rename) {
            m_pDoc->GetComms()->SetUserName(loginName);
        }
    }
    QDialog::accept();
}

// Copies the fields into the given user without checking them; accept() has done that before. It
// touches neither the password nor the record id.
void CKHEditUserDlg::WriteFields(CHVUser& user, const CNBString& loginName, bool rename,
                                 const CNBString& takenBack) {
    using namespace kh_edit_user_dlg;
    const bool ldap = m_pLDAPServer != nullptr;
    user.SetEnabled(m_checkboxActive->isChecked());
    // The association comes from the server resolved by UpdateLDAPState(); without one the user is
    // saved with -1, as after giving up the association.
    user.SetLdapServerId(ldap ? m_pLDAPServer->GetRecordID() : -1);
    user.SetGlobal(true);
    user.SetFirstName(NBFromQString(m_lineeditFirstName->text()).GetText());
    user.SetLastName(NBFromQString(m_lineeditLastName->text()).GetText());
    // The login replaced now becomes a former name, so this must run before SetLoginName(). A user
    // once renamed from "one" to "two" who returns to "one" loses "one" from his former names and
    // gains "two".
    if (rename) {
        if (!takenBack.IsEmpty()) {
            user.RemoveOldUsername(takenBack.GetText(), true);
        }
        user.AddOldUsername(user.GetLoginName().GetText());
    }
    user.SetLoginName(loginName.GetText());
    if (!ldap) {
        // A disabled checkbox is ignored even if it is checked. If both were loaded as checked,
        // the first one wins and the other has been disabled, so the saved flags do not contradict
        // each other.
        if (m_checkboxChangePassword->isChecked() && m_checkboxChangePassword->isEnabled()) {
            user.SetMustChangePassword(true);
            user.SetCanChangePassword(true);
        } else if (m_checkboxUserCantChangePassword->isChecked() &&
                   m_checkboxUserCantChangePassword->isEnabled()) {
            user.SetMustChangePassword(false);
            user.SetCanChangePassword(false);
        } else {
            user.SetMustChangePassword(false);
            user.SetCanChangePassword(true);
        }
    }
    user.SetCustomer(m_radioCustomer->isChecked());
    user.SetCompany(NBFromQString(m_lineeditCompany->text()).GetText());
    user.SetAddress(StoredText(m_pAddressEdit->toPlainText()).GetText());
    user.SetNotes(StoredText(m_pNotesEdit->toPlainText()).GetText());
    const int32_t owner = user.GetRecordID();
    StoreEntry<CPhoneNumber>(user.GetPhones(), 1, owner, m_comboPhoneType1, m_lineeditPhoneNumber1,
                             &CHVUser::AddPhone, user);
    StoreEntry<CPhoneNumber>(user.GetPhones(), 2, owner, m_comboPhoneType2, m_lineeditPhoneNumber2,
                             &CHVUser::AddPhone, user);
    StoreEntry<CEmail>(user.GetEmails(), 1, owner, m_comboEmailType, m_lineeditEmailAddress,
                       &CHVUser::AddEmail, user);
    // The button ids of the group are the right ids, so the checked one can be translated directly
    // into the commands to deny.
    user.SetCommandsDenied(KHCommandsDeniedOf(m_buttongroupSecurityRightIds->checkedId()));
}

void CKHEditUserDlg::reject() {
    QDialog::reject();
}

void CKHEditUserDlg::keyPressEvent(QKeyEvent* event) {
    // Only F1 without modifiers opens the help, with a page chosen by mode; combinations such as
    // Shift+F1 go on to the form.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        const char* page = m_nMode == kModeAdd    ? "Add_user.html"
                           : m_nMode == kModeEdit ? "Edit_user.html"
                                                  : "View_users.html";
        if (m_pDoc != nullptr) {
            m_pDoc->ShowHelp(page, this);
        }
        return;
    }
    KHEditUser::keyPressEvent(event);
}
