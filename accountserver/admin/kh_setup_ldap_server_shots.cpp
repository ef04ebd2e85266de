// The LDAP server dialog adding a directory: part-way through the entry,
// with a backup server and the bind account typed.

#include <memory>

#include <QCheckBox>
#include <QLineEdit>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_setup_ldap_server_dlg.h"
#include "client/gallery/shot_registry.h"

namespace kh_setup_ldap_server_shots {

NBShotWidget AddShot() {
    auto dialog = std::make_unique<CKHSetupLDAPServerDlg>(nullptr, &NBKeyholmShotDoc(), nullptr);
    // Nothing here calls exec(), so the dialog is initialized by hand, before any text goes in.
    dialog->Initialize();
    dialog->m_peditName->setText(QStringLiteral("Head office"));
    dialog->m_peditPHost->setText(QStringLiteral("ldap1.example.com"));
    dialog->m_peditBase->setText(QStringLiteral("ou=people,dc=example,dc=com"));
    dialog->m_peditBHost->setText(QStringLiteral("ldap2.example.com"));
    // A new entry starts out anonymous; this click switches the bind fields on. setChecked() would
    // not emit clicked().
    dialog->m_pcheckboxAnonymousBind->click();
    dialog->m_peditUsername->setText(QStringLiteral("keyholm"));
    dialog->m_peditUserDN->setText(QStringLiteral("cn=keyholm,dc=example,dc=com"));
    dialog->m_peditPassword->setText(QStringLiteral("secret"));
    // setText() leaves the cursor at the end, which scrolls a long text to its tail. Position 0
    // shows each text from its start.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        edit->setCursorPosition(0);
    }
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kAdd(kKeyholmAdminShotArea, "CKHSetupLDAPServerDlg", "add", AddShot);

}  // namespace kh_setup_ldap_server_shots
