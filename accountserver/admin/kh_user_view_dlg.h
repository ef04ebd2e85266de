#pragma once
// The global users window: lists the account server's global users and
// views, adds, edits, deletes, inactivates and activates them. Every change
// is sent at once and the list is fetched again; rows are found again by
// their login names through hashes made at each refill, never through
// pointers kept across a refresh.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <QHash>
#include <QString>

#include "accountserver/admin/forms/kh_user_view.h"

class CHVListViewItem;
class CHVUser;
class CHVUserList;
class CKHAdminDoc;
class CKHDbOptions;
class CKHPopupMenu;
class CKHUserActions;
class CNBString;
class CNBStringList;
class QKeyEvent;
class QPoint;
class QTreeWidgetItem;

// The list's columns.
enum KHUserViewColumn {
    kKHUserColumnName = 0,
    kKHUserColumnUsername = 1,
    kKHUserColumnKind = 2,
    kKHUserColumnAccess = 3,
    kKHUserColumnStatus = 4,
};

// A row's texts for the user, in column order.
QString KHUserNameText(const CHVUser& user);
QString KHUserKindText(const CHVUser& user);
QString KHUserAccessText(const CHVUser& user);
QString KHUserStatusText(const CHVUser& user);

class CKHUserViewDlg : public KHUserView {
    Q_OBJECT
public:
    CKHUserViewDlg(CKHAdminDoc* doc, QWidget* parent);
    ~CKHUserViewDlg() override;

    // Fetches the document's list again and refills the rows.
    virtual void FillUserList();
    // Selects every row whose login name is in the list (case counting),
    // makes it current and scrolls to it; other rows keep their state.
    void SelectUsers(const CNBStringList& logins);
    // The row of the login name (case counting), or null.
    CHVListViewItem* FindRow(const QString& login) const;
    // The document's user of the row, found by its "Username" text.
    CHVUser* FindRowUser(const QTreeWidgetItem* row);

public slots:
    int exec() override;

protected slots:
    void slotViewUser();
    void slotAddUser();
    void slotEditUser();
    void slotDeleteUser();
    void slotInactivateUser();
    void slotAddLDAPUser();
    void slotResyncLDAPUsers();
    void slotListSelectionChanged();
    void slotDoubleClickSelectedUser(QTreeWidgetItem* row, int column);
    void slotPopupContextMenu(const QPoint& position);

protected:
    void keyPressEvent(QKeyEvent* event) override;

    CKHAdminDoc* m_pDoc;
    std::unique_ptr<CKHPopupMenu> m_pPopupMenu;
    CKHUserActions* m_pUserActions = nullptr;
    std::unique_ptr<CKHDbOptions> m_pDbOptions;

private:
    void InitDialog();
    // Opens the user dialog on the login name; after a save the list is
    // fetched again and the saved user's row selected.
    void RunUserDialog(const CNBString& login, int mode);
    QTreeWidgetItem* FirstSelectedRow() const;
    void SelectAndShow(QTreeWidgetItem* row);
    void SetInactivateLook(bool inactivate);
    // The re-sync's reason for a user of a configuration whose directory
    // has no entry of his; empty when the configuration is not known.
    CNBString NotValidatedText(const CHVUser& user) const;
    // The hash of the document's users by their login names without case,
    // made again whenever the document holds another list.
    void IndexUsers();

    QHash<QString, CHVListViewItem*> m_rowsByLogin;
    std::unordered_map<std::string, CHVUser*> m_usersByLogin;
    // The document's list generation the hash was made from.
    uint64_t m_nIndexedGeneration = 0;
};
