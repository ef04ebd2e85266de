#pragma once
// CLoginSUDlg: the way in with the local administrator password when a
// named logon cannot work: no administrators are set up yet (status 128),
// or the issue server cannot reach its account server (127). Its result is
// the login dialog's: 67 or 68 once logged on.
//
//     CLoginSUDlg local(this, 128);
//     done(local.DoModal());

#include <cstdint>

#include <QDialog>

class QLabel;
class QLineEdit;

class CLoginSUDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kIdReason = 1194;
    static constexpr int32_t kIdAdvice = 1193;
    static constexpr int32_t kIdPassword = 1192;
    static constexpr int32_t kMaxPasswordBytes = 32;
    static constexpr uint8_t kStatusNoKeyholm = 127;
    static constexpr uint8_t kStatusNoAdministrators = 128;
    static constexpr char kHelpPage[] = "Login_local_admin.html";
    static constexpr char kCaption[] = "Error Logging In";
    static constexpr char kKeyholmCaption[] = "Keyholm Connection Error";
    static constexpr char kNoUsers[] =
        "The login failed because no users are setup to access the Server Admin Utility.";
    static constexpr char kSetUpUsers[] =
        "Enter the local NBPro admin password to setup the admin utility users.";
    static constexpr char kNoKeyholm[] =
        "The Nimbra Pro server could not establish a connection with the Keyholm. Please make "
        "sure the Keyholm is running.";
    static constexpr char kSetUpKeyholm[] =
        "If the keyholm is already running, the Nimbra Pro server might be configured "
        "incorrectly. Enter the local NBPro admin password and press OK to setup the keyholm "
        "parameters.";

    CLoginSUDlg(QWidget* parent, uint8_t status);
    explicit CLoginSUDlg(QWidget* parent) : CLoginSUDlg(parent, kStatusNoAdministrators) {}

    // 67 (no administrators) or 68 (no account server) once logged on, 2
    // after Cancel.
    int32_t DoModal();
    // OK: logs on with the typed password; stays open on a refusal.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    uint8_t m_nStatus;
    QLabel* m_pReason;
    QLabel* m_pAdvice;
    QLineEdit* m_pPassword;
};
