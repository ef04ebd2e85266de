#pragma once
// The users an LDAP re-sync could not bring up to date: one row per user
// with his LDAP server configuration and the reason. Re-associate opens the
// LDAP users dialog for the current row's user and drops the row once that
// dialog has associated him.
//
//     CKHResyncLDAPUserResultsDlg results(this, doc, failedLogins, errorTexts);
//     results.exec();

#include "accountserver/admin/forms/kh_resync_ldap_user_results.h"

class CHVUser;
class CKHAdminDoc;
class CNBStringList;
class QTreeWidgetItem;

class CKHResyncLDAPUserResultsDlg : public KHResyncLDAPUserResults {
    Q_OBJECT

public:
    // The lists run parallel and stay the caller's; the rows are made at
    // once.
    CKHResyncLDAPUserResultsDlg(QWidget* parent, CKHAdminDoc* doc, const CNBStringList& logins,
                                const CNBStringList& errors);
    ~CKHResyncLDAPUserResultsDlg() override = default;

    // The document's user of the row, found again by its "User" text at
    // each call (the document may have fetched its list anew); null when
    // he is no longer there.
    CHVUser* FindRowUser(const QTreeWidgetItem* row) const;

public slots:
    int exec() override;

protected slots:
    void accept() override;
    void slotReassociate();

private:
    void FillResults(const CNBStringList& logins, const CNBStringList& errors);

    CKHAdminDoc* m_pDoc;
};
