#pragma once
// CKHEditUserDlg: adds, edits or shows one global user of the account
// server. It works on a private copy of the user, checks what was typed and
// sends the whole record with 2063; the document's cached list is left for
// the caller to refresh after an accepted dialog.
//
//     CKHEditUserDlg edit(doc, CNBString("ann"), CKHEditUserDlg::kModeEdit, this);
//     if (edit.exec() == 1) { doc->RefreshUserList(); Select(edit.GetUserName()); }

#include <cstdint>
#include <memory>

#include "accountserver/admin/forms/kh_edit_user.h"
#include "common/nb_string.h"

class CHVLDAPServer;
class CHVTextEdit;
class CHVUser;
class CKHAdminDoc;
class QKeyEvent;
class QLineEdit;
class QTextEdit;

class CKHEditUserDlg : public KHEditUser {
    Q_OBJECT

public:
    enum : int { kModeView = 0, kModeAdd = 1, kModeEdit = 2 };
    // What is known of the user's LDAP association.
    enum : int32_t { kLDAPNotExamined = 0, kLDAPFound = 1, kLDAPBroken = 2 };
    static constexpr int kAddressLimit = 255;
    static constexpr int kNotesLimit = 4000;

    // The user of that login name in the document's list, refreshed from
    // the server (the cached copy when the refresh fails); none for an
    // empty name or add mode's new user.
    CKHEditUserDlg(CKHAdminDoc* doc, const CNBString& loginName, int mode, QWidget* parent);
    // A copy of a user made from an LDAP search result.
    CKHEditUserDlg(CKHAdminDoc* doc, const CHVUser& user, int mode, QWidget* parent);
    ~CKHEditUserDlg() override;

    // The working user's login name; empty while there is none.
    CNBString GetUserName() const;

    int GetMode() const { return m_nMode; }
    int32_t GetLDAPState() const { return m_nLDAPState; }
    const CHVUser* GetWorkingUser() const { return m_pUser.get(); }
    CHVTextEdit* GetAddressEdit() const { return m_pAddressEdit; }
    CHVTextEdit* GetNotesEdit() const { return m_pNotesEdit; }

    // The widgets filled from the working user, then the dialog runs: 1
    // when the user was saved, 0 when it was cancelled.
    int exec() override;
    // Fills every page again from the working user (also after a
    // disassociation).
    void Initialize();

public slots:
    // Checks, then saves with 2063; the dialog closes only when the server
    // took the record.
    void accept() override;
    void reject() override;

protected slots:
    void slotCheckboxActiveToggled(bool on);
    void slotReassociateLDAPUser();
    void slotUpdatePasswordOptions();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Construct(CKHAdminDoc* doc, int mode);
    bool IsOwnRecord() const;
    bool IsLDAPAssociated() const;
    bool LogonHasFullAccess() const;
    void UpdateLDAPState();
    // Hidden under "Do not use LDAP", else shown with the caption.
    void ShowReassociateButton(bool ldapOff, const char* caption);
    void LoadInfoPage();
    void LoadPhonesAndEmail();
    void LoadAddressPage();
    void LoadNotesPage();
    void LoadSecurityPage();
    void SetSecurityRadiosEnabled(bool on);
    CHVTextEdit* ReplaceTextEdit(QTextEdit* formEdit, QLabel* label, int limit, const char* name);
    // The new password against the server's rules; false with the message.
    bool CheckPasswordRules(const CHVUser& user, const CNBString& loginName,
                            const CNBString& firstName, const CNBString& lastName,
                            CNBString& message);
    void WriteFields(CHVUser& user, const CNBString& loginName, bool rename,
                     const CNBString& takenBack);
    void Refuse(const CNBString& message);

    std::unique_ptr<CHVUser> m_pUser;
    CHVTextEdit* m_pNotesEdit = nullptr;
    CHVTextEdit* m_pAddressEdit = nullptr;
    CNBString m_strLoadedPassword;
    CKHAdminDoc* m_pDoc = nullptr;
    int m_nMode = kModeView;
    std::unique_ptr<CHVLDAPServer> m_pLDAPServer;
    int32_t m_nLDAPState = kLDAPNotExamined;
    bool m_bFromLDAPQuery = false;
    bool m_bRenameAllowed = false;
    // What the last 2061 said of LDAP; without an answer LDAP counts as
    // supported.
    bool m_bOptionsArrived = false;
    int32_t m_nLDAPSupport = 0;
    bool m_bSlotsConnected = false;
};
