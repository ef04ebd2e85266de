#pragma once
// The LDAP users dialog: searches the account server's LDAP servers (2085)
// and turns the entries found into global users (2063). Opened without a
// user it adds the selected entries; opened for a user it joins one entry
// to him (Associate when he has no LDAP server, Re-associate when he has
// one, where Disassociate makes him a non-LDAP user). Every user is saved
// the moment he is added; Close saves nothing.
//
//     CKHSetupLDAPUserDlg add(this, doc, nullptr, nullptr);
//     add.exec();
//     if (add.m_bUsersChanged) { Refill(); Select(add.m_strLastLoginName); }

#include <memory>

#include "accountserver/admin/forms/kh_setup_ldap_user.h"
#include "accountserver/admin/kh_list_items.h"
#include "common/nb_string.h"

class CHVLDAPDataRecord;
class CHVLDAPDataRecordList;
class CHVProgressDlg;
class CHVUser;
class CKHAdminDoc;
class QPoint;
class QTreeWidgetItem;

// The entry's value of its server's user-name attribute; empty when absent.
CNBString KHLDAPUserNameOf(const CHVLDAPDataRecord& record);

// A search result row: "Name", "Username", "Server", and the entry it
// shows, which it owns (its data pointer).
class CKHLDAPResultItem : public CHVListViewItem {
public:
    CKHLDAPResultItem(QTreeWidget* parent, std::unique_ptr<CHVLDAPDataRecord> record);
    ~CKHLDAPResultItem() override;

    CHVLDAPDataRecord* GetRecord() const { return m_pRecord.get(); }

private:
    std::unique_ptr<CHVLDAPDataRecord> m_pRecord;
};

class CKHSetupLDAPUserDlg : public KHSetupLDAPUser {
    Q_OBJECT

public:
    enum : int { kModeAdd = 0, kModeReassociate = 1, kModeAssociate = 2 };
    enum : int { kColumnName = 0, kColumnUsername = 1, kColumnServer = 2 };

    // Without a user: Add. With one whose LDAP server id is -1: Associate,
    // else Re-associate. The user and the message stay the caller's; the
    // message is copied (null: none).
    CKHSetupLDAPUserDlg(QWidget* parent, CKHAdminDoc* doc, const CHVUser* user,
                        const char* message);
    ~CKHSetupLDAPUserDlg() override;

    int GetMode() const { return m_nMode; }
    // What exec() does before the dialog runs: the mode's settings, the
    // read-only looks, the list's sorting and the connections (once).
    void Prepare();

    // Rows for the entries, each taking over its entry; the list's own
    // sorting orders them. The search uses it after emptying the list.
    void AddResults(CHVLDAPDataRecordList& records);
    // Deletes every row and the entry it owns.
    void ClearResults();

    // Results for the caller once exec() returned.
    bool m_bUsersChanged = false;
    // The login name of the last user saved; empty until one is.
    CNBString m_strLastLoginName;

public slots:
    // The mode's settings, then the dialog runs; Close ends it with 1.
    int exec() override;

protected slots:
    void accept() override;
    void slotQuery();
    void slotAddAssociate();
    void slotAddAdvanced();
    void slotDisassociate();
    void slotLimitResults();
    void slotResultsSelectionChanged();
    void slotResultDoubleClicked(QTreeWidgetItem* row, int column);

protected:
    // Turns the row's entry into a saved user (advanced: through the user
    // dialog); false when it was not saved. Boxes go over the progress
    // dialog when there is one.
    bool AddUserFromRecord(QTreeWidgetItem* row, bool advanced, CHVProgressDlg* progress);

private:
    void ApplyModeSettings();
    // The row the single-entry commands act on: the current row when it
    // is selected, else the first selected one; null when none is.
    QTreeWidgetItem* ChosenRow() const;
    void SizeColumns();

    int m_nMode = kModeAdd;
    CKHAdminDoc* m_pDoc;     // not owned
    const CHVUser* m_pUser;  // not owned; null in Add
    CNBString m_strMessage;
    bool m_bConnected = false;
};
