// Screenshots of the options sheet on its Log and Send Mail pages, loaded
// from the gallery's server as a named administrator, with the choices an
// administrator typically makes (shown, not saved).

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/options/option_log_page.h"
#include "serveradmin/options/option_mail_page.h"

namespace nb_option_pages_shots {

// The sheet on the page, or nothing without a server.
std::unique_ptr<COptionDlg> OptionPagesShotSheet(int32_t page) {
    // Logging on comes first because the sheet's Prepare() needs a server to load from; without a
    // logon there is no sheet at all, not an empty one.
    if (!NBAdminShotLogOn(false)) {
        return nullptr;
    }
    auto sheet = std::make_unique<COptionDlg>(nullptr, page);
    // Both conditions matter to the callers: they look up controls on this page straight away, so
    // a sheet whose load failed or which lacks the page is dropped here.
    if (!sheet->Prepare() || sheet->GetPage(page) == nullptr) {
        return nullptr;
    }
    return sheet;
}

// Gives null when the page has no control with that id or when the control is not a T, so the id
// and T must agree with what the page creates.
template <class T>
T* OptionPagesShotControl(COptionDlg& sheet, int32_t page, int32_t id) {
    return qobject_cast<T*>(NBFindControl(sheet.GetPage(page), id));
}

// Without a sheet the shot still returns, wrapping a null pointer.
NBShotWidget LogShot() {
    auto sheet = OptionPagesShotSheet(COptionDlg::kPageLog);
    if (sheet != nullptr) {
        const int32_t page = COptionDlg::kPageLog;
        OptionPagesShotControl<QComboBox>(*sheet, page, COptionLog::kIdDbLevel)->setCurrentIndex(3);
        OptionPagesShotControl<QComboBox>(*sheet, page, COptionLog::kIdSystemLevel)
            ->setCurrentIndex(2);
        OptionPagesShotControl<QComboBox>(*sheet, page, COptionLog::kIdMailLevel)
            ->setCurrentIndex(1);
        OptionPagesShotControl<QLineEdit>(*sheet, page, COptionLog::kIdAddress)
            ->setText("nimbra-admin@example.com");
        // The address type constant serves directly as the index in the combo box, so its value
        // must stay in step with the order of the entries.
        OptionPagesShotControl<QComboBox>(*sheet, page, COptionLog::kIdAddressType)
            ->setCurrentIndex(COptionLog::kAddressTypeInternet);
        OptionPagesShotControl<QLineEdit>(*sheet, page, COptionLog::kIdReturnAddress)
            ->setText("nimbra-server@example.com");
    }
    return NBShotWidget(std::move(sheet));
}

NBShotWidget MailShot() {
    auto sheet = OptionPagesShotSheet(COptionDlg::kPageMail);
    if (sheet != nullptr) {
        const int32_t page = COptionDlg::kPageMail;
        auto* smtp = OptionPagesShotControl<QCheckBox>(*sheet, page, COptionMail::kIdSMTPEnable);
        // click() emits clicked as a user's click does, whereas setChecked() would emit only
        // toggled. It is a switch, though: clicking a box the server's options already checked
        // would turn SMTP off, hence the test.
        if (!smtp->isChecked()) {
            smtp->click();
        }
        OptionPagesShotControl<QLineEdit>(*sheet, page, COptionMail::kIdHost)
            ->setText("smtp.example.com");
        OptionPagesShotControl<QLineEdit>(*sheet, page, COptionMail::kIdUserName)
            ->setText("nimbra");
        OptionPagesShotControl<QLineEdit>(*sheet, page, COptionMail::kIdSMTPPassword)
            ->setText("password");
    }
    return NBShotWidget(std::move(sheet));
}

// These objects are built during static initialization and just hand over the functions; the logon
// and the sheet wait until a shot function is called.
const NBShotRegistrar kLog(kAdminShotArea, "COptionDlg", "log", LogShot);
const NBShotRegistrar kMail(kAdminShotArea, "COptionDlg", "mail", MailShot);

}  // namespace nb_option_pages_shots
