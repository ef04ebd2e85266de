#pragma once
// The logon: the administrator picks a saved account server, types his user
// name and password and connects. The server is first asked whether its
// server database is usable (without a logon), so that a missing database
// can still be repaired: the dialog is then rejected with the flags in the
// document. An expired password leads to the password change.
//
//     CKHLoginDlg logon(doc, nullptr);
//     if (logon.exec() == QDialog::Accepted) { ... the connection holds server and user ... }
//     else if ((doc->GetServerDbStatus() & CKHLoginDlg::kServerDbUnusable) != 0) { ... }

#include <cstdint>

#include "accountserver/admin/forms/kh_login.h"

class CKHAdminDoc;
class QKeyEvent;

class CKHLoginDlg : public KHLogin {
    Q_OBJECT

public:
    // The 2105 flags that say the server database is missing or unreadable.
    static constexpr int32_t kServerDbUnusable = 0x6;
    // The logon status of an expired password.
    static constexpr uint8_t kStatusPasswordExpired = 148;
    static constexpr char kHelpPage[] = "Starting.html";

    CKHLoginDlg(CKHAdminDoc* doc, QWidget* parent);

public slots:
    // 1 after a successful logon, else 0. With no saved server the server
    // list dialog runs first; when it is not accepted nothing is shown.
    int exec() override;

protected slots:
    void slotSetupServer();
    void slotConnect();
    void slotHelp();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Initialize();
    void FillServerCombo();
    void ShowLoginError(const QString& text);

    CKHAdminDoc* m_pDoc;
};
