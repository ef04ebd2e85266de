#pragma once
// CChangeUserPasswordDlg: the new password an administrator must choose when
// the logon answers that the password has expired. It sends the change on
// the session the refused logon opened and ends with 1 once the server took
// it.
//
//     CChangeUserPasswordDlg change(this);
//     done(change.DoModal());

#include <cstdint>

#include <QDialog>

class QLineEdit;

class CChangeUserPasswordDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kIdNewPassword = 1199;
    static constexpr int32_t kIdConfirmPassword = 1200;
    static constexpr char kMismatch[] = "Passwords must match.";
    static constexpr char kHelpPage[] = "Change_password.html";

    explicit CChangeUserPasswordDlg(QWidget* parent);

    int32_t DoModal();
    // OK: sends the new password when both entries match; stays open on a
    // mismatch or a refusal.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_pNewPassword;
    QLineEdit* m_pConfirmPassword;
};
