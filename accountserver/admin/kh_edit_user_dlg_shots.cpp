// The user dialog on each of its pages for a user of the gallery's account
// server with every field filled, in edit mode, and once in view mode.

#include <memory>

#include <QTabWidget>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_edit_user_dlg.h"
#include "client/gallery/shot_registry.h"
#include "model/users/hv_user.h"

namespace kh_edit_user_dlg_shots {

// Registers gallery shots of the user dialog, each as a lambda that builds its dialog only when it
// is called. A shot goes through PageShot, which first has EnsureUser log on and store the sample
// user, then opens the dialog on that user by login name and turns to the wanted tab. The shots
// share that one stored record, so the first to run creates it and later ones find it in the
// document's list.
constexpr char kLogin[] = "mlopez";

// The shown user, saved once on the gallery's server.
bool EnsureUser() {
    if (!NBKeyholmShotLogOn()) {
        return false;
    }
    CKHAdminDoc& doc = NBKeyholmShotDoc();
    // The list pointer may still be null here, which counts as "not stored yet" and leads to the
    // save below.
    if (doc.GetUserList() != nullptr && doc.GetUserList()->FindUserByLoginName(kLogin)) {
        return true;
    }
    CHVUser user;
    user.SetLoginName(kLogin);
    user.SetFirstName("Maria");
    user.SetLastName("Lopez");
    user.SetPassword("Lopez-2027");
    user.SetCommandsDenied("2");
    user.SetEnabled(true);
    user.SetGlobal(true);
    user.SetCompany("Halvorn Software");
    user.SetAddress("12 Harbour Road\r\nBergen 5003\r\nNorway");
    user.SetNotes("Team lead for the release builds.\r\nAsk before changing her rights.");
    user.AddOldUsername("mgarcia");
    auto* work = new CPhoneNumber;
    work->SetType(1);
    work->SetText("+47 55 01 02 03");
    user.AddPhone(work);
    auto* mobile = new CPhoneNumber;
    mobile->SetType(5);
    mobile->SetText("+47 912 34 567");
    user.AddPhone(mobile);
    auto* mail = new CEmail;
    mail->SetType(1);
    mail->SetText("maria.lopez@example.org");
    user.AddEmail(mail);
    int32_t recordId = -1;
    // The refresh runs only after an accepted save. It is needed because the dialog looks its user
    // up in the document's list, where a record just saved would otherwise be absent.
    return doc.GetComms()->AddEditUser(user, recordId, nullptr) && doc.RefreshUserList();
}

NBShotWidget PageShot(int mode, int page) {
    if (!EnsureUser()) {
        return NBShotWidget(nullptr);
    }
    auto dialog =
        std::make_unique<CKHEditUserDlg>(&NBKeyholmShotDoc(), CNBString(kLogin), mode, nullptr);
    // The shot never runs exec(), which would fill the widgets, so they are filled here by hand.
    dialog->Initialize();
    dialog->m_tabEditUser->setCurrentIndex(page);
    return NBShotWidget(std::move(dialog));
}

// The second argument of PageShot is the tab index, in the form's order: 0 Info, 1 Security, 2
// Address, 3 Notes.
const NBShotRegistrar kInfo(kKeyholmAdminShotArea, "CKHEditUserDlg", "info",
                            [] { return PageShot(CKHEditUserDlg::kModeEdit, 0); });
const NBShotRegistrar kSecurity(kKeyholmAdminShotArea, "CKHEditUserDlg", "security",
                                [] { return PageShot(CKHEditUserDlg::kModeEdit, 1); });
const NBShotRegistrar kAddress(kKeyholmAdminShotArea, "CKHEditUserDlg", "address",
                               [] { return PageShot(CKHEditUserDlg::kModeEdit, 2); });
const NBShotRegistrar kNotes(kKeyholmAdminShotArea, "CKHEditUserDlg", "notes",
                             [] { return PageShot(CKHEditUserDlg::kModeEdit, 3); });
const NBShotRegistrar kView(kKeyholmAdminShotArea, "CKHEditUserDlg", "view",
                            [] { return PageShot(CKHEditUserDlg::kModeView, 0); });

}  // namespace kh_edit_user_dlg_shots
