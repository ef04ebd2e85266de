#pragma once
// The new password of an administrator whose password has expired: typed
// twice, sent to the account server (which applies its own rules), and from
// then on the connection's password.
//
//     CKHChangePasswordDlg change(doc, this, userName);
//     if (change.exec() == QDialog::Accepted) { ... the next logons use the new one ... }

#include "accountserver/admin/forms/kh_change_password.h"
#include "common/nb_string.h"

class CKHAdminDoc;
class QKeyEvent;

class CKHChangePasswordDlg : public KHChangePassword {
    Q_OBJECT

public:
    // Without a user name the connection's one is changed.
    CKHChangePasswordDlg(CKHAdminDoc* doc, QWidget* parent,
                         const CNBString& userName = CNBString());

    const CNBString& GetUserName() const { return m_strUserName; }

public slots:
    // 1 when the password was changed, else 0.
    int exec() override;

protected slots:
    void slotOK();
    void slotCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CKHAdminDoc* m_pDoc;
    CNBString m_strUserName;
};
