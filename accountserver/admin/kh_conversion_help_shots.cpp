// Screenshots of the conversion confirmation, the status window once a
// conversion has ended (its notes as the account server words them), and
// the help settings with the stored paths.

#include <memory>

#include <QPushButton>
#include <QTextEdit>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_confirm_server_db_conversion_dlg.h"
#include "accountserver/admin/kh_conversion_status_dlg.h"
#include "accountserver/admin/kh_help_settings_dlg.h"
#include "client/gallery/shot_registry.h"

namespace kh_conversion_help_shots {

// Holds the notes the way the dialog would leave them: plain line breaks between the entries and
// none after the last, because Poll() adds no break to the note that ends a conversion.
constexpr char kEndedNotes[] =
    "Converting the server database from Keyholm Native to ODBC (PostgreSQL).\n"
    "Copying 42 users.\n"
    "Copying the LDAP servers and the server options.\n"
    "Copying 1,204 log entries.\n"
    "The server database was converted successfully.";

// A registrar at namespace scope is constructed during static initialisation, when no QApplication
// exists yet and no widget may be created, so the dialog is built inside the function handed over.
const NBShotRegistrar kConfirm(kKeyholmAdminShotArea, "CKHConfirmServerDBConversionDlg", "", [] {
    return NBShotWidget(std::make_unique<CKHConfirmServerDBConversionDlg>(nullptr, true));
});

const NBShotRegistrar kStatus(kKeyholmAdminShotArea, "CKHConversionStatusDlg", "ended", [] {
    // exec() is not called, so no timer starts and no status request goes out; the ended state is
    // set by hand instead.
    auto status = std::make_unique<CKHConversionStatusDlg>(nullptr);
    status->Setup(&NBKeyholmShotDoc(), true);
    status->m_editNotes->setPlainText(QString::fromLatin1(kEndedNotes));
    // Shows Close as Poll() leaves it once a conversion has ended.
    status->m_buttonClose->setEnabled(true);
    return NBShotWidget(std::move(status));
});

const NBShotRegistrar kHelpSettings(kKeyholmAdminShotArea, "CKHHelpSettingsDlg", "", [] {
    return NBShotWidget(std::make_unique<CKHHelpSettingsDlg>(CNBString("/usr/bin/xdg-open"),
                                                             CNBString("/opt/keyholm/admin/help/"),
                                                             &NBKeyholmShotDoc(), nullptr));
});

}  // namespace kh_conversion_help_shots
