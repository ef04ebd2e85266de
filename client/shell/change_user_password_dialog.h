#pragma once
// CChangeUserPasswordDialog: the new password a user must choose when the
// server answers a logon with "User's password has expired." It goes
// straight through the connection, as no project is open yet, and the
// connection then goes on with the session id of the answer.
//
//     CChangeUserPasswordDialog change(this);
//     change.SetBackend(&backend);
//     if (change.DoModal() == kIdOk) {
//         password = change.GetNewPassword();    // what the logon remembers
//     }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CNBBackendServer;
class QLineEdit;

class CChangeUserPasswordDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kIdNewPassword = 35002;
    static constexpr int32_t kIdConfirmPassword = 35001;
    static constexpr char kMismatch[] = "Passwords must match.";

    explicit CChangeUserPasswordDialog(QWidget* parent = nullptr);

    void SetBackend(CNBBackendServer* backend) { m_pBackend = backend; }
    // Set once the server took it.
    const CNBString& GetNewPassword() const { return m_strNewPassword; }

    int32_t DoModal();
    // OK: sends the new password when both entries match; the dialog stays
    // open on a mismatch or a refusal.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CNBBackendServer* m_pBackend = nullptr;
    CNBString m_strNewPassword;
    QLineEdit* m_pNewPassword;
    QLineEdit* m_pConfirmPassword;
};
