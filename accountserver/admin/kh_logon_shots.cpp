// Screenshots of the logon and password dialogs: the logon offering the
// local account server, the password change of an expired password, a long
// message, and the two warnings of the closing check.

#include <QComboBox>
#include <QLineEdit>

#include <memory>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_change_password_dlg.h"
#include "accountserver/admin/kh_confirm_default_passwd_dlg.h"
#include "accountserver/admin/kh_login_dlg.h"
#include "accountserver/admin/kh_scrollable_message_dlg.h"
#include "client/gallery/shot_registry.h"

namespace kh_logon_shots {

const NBShotRegistrar kLogon(kKeyholmAdminShotArea, "CKHLoginDlg", "", [] {
    auto dialog = std::make_unique<CKHLoginDlg>(&NBKeyholmShotDoc(), nullptr);
    // As the saved list of a first start fills it, without touching the
    // gallery's own store.
    dialog->m_comboServer->addItem(QStringLiteral("Local"));
    dialog->m_comboServer->addItem(QStringLiteral("Build server"));
    dialog->m_lineeditUsername->setText(QStringLiteral("Administrator"));
    dialog->m_lineeditPassword->setText(QStringLiteral("password"));
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kChange(kKeyholmAdminShotArea, "CKHChangePasswordDlg", "", [] {
    auto dialog =
        std::make_unique<CKHChangePasswordDlg>(&NBKeyholmShotDoc(), nullptr, "Administrator");
    dialog->m_lineeditNewPassword->setText(QStringLiteral("new password"));
    dialog->m_lineeditConfirmPassword->setText(QStringLiteral("new password"));
    return NBShotWidget(std::move(dialog));
});

// What the vendor dialog shows when the account server could not make its
// tables on the RDBMS: the server's own long text.
const NBShotRegistrar kMessage(kKeyholmAdminShotArea, "CKHScrollableMessageDlg", "", [] {
    auto dialog = std::make_unique<CKHScrollableMessageDlg>(nullptr);
    QString text = QStringLiteral(
        "Unable to create the server database tables because the RDBMS refused a statement.\n\n");
    for (const char* table : {"KH_USERS", "KH_USER_PHONES", "KH_USER_EMAILS", "KH_OLD_PASSWORDS",
                              "KH_OLD_USERNAMES", "KH_LDAP_SERVERS", "KH_OPTIONS"}) {
        text += QStringLiteral("CREATE TABLE %1 ... created.\n").arg(QString::fromLatin1(table));
    }
    text += QStringLiteral(
        "CREATE TABLE KH_MESSAGE_LOG ... failed: permission denied for schema public.\n"
        "The tables created so far were dropped again.");
    dialog->Setup(&NBKeyholmShotDoc(), text,
                  QStringLiteral("Server Database Table Creation Failed"), "CreateRDBMS.html");
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kAdminWarning(
    kKeyholmAdminShotArea, "CKHConfirmDefaultAdminPasswdDlg", "",
    [] { return NBShotWidget(std::make_unique<CKHConfirmDefaultAdminPasswdDlg>(nullptr)); });

const NBShotRegistrar kCommWarning(kKeyholmAdminShotArea, "CKHConfirmDefaultCommPasswdDlg", "", [] {
    return NBShotWidget(std::make_unique<CKHConfirmDefaultCommPasswdDlg>(nullptr));
});

}  // namespace kh_logon_shots
