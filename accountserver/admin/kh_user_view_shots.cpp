// Screenshot of the global users window: the gallery server's users with a
// few more of each kind, right and state (one inactive), one row selected.

#include <memory>

#include <QTreeWidget>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_list_items.h"
#include "accountserver/admin/kh_user_view_dlg.h"
#include "client/gallery/shot_registry.h"
#include "model/users/hv_user.h"

namespace kh_user_view_shots {

struct SShotUser {
    const char* login;
    const char* first;
    const char* last;
    const char* denied;
    bool customer;
    bool enabled;
};

const SShotUser kUsers[] = {
    {"ann.lee", "Ann", "Lee", "", false, true},
    {"ravi.patel", "Ravi", "Patel", "2", false, true},
    {"mia.jensen", "Mia", "Jensen", "1,2", false, true},
    {"acme.support", "Acme", "Support", "1,2", true, true},
    {"tom.berg", "Tom", "Berg", "1,2", false, false},
};

// The sample users on the gallery's server, once.
void SeedUsers(CKHAdminDoc& doc) {
    const CHVUserList* list = doc.GetUserList();
    for (const SShotUser& sample : kUsers) {
        if (list != nullptr && list->FindUserByLoginName(sample.login) != nullptr) {
            continue;
        }
        CHVUser user;
        user.SetLoginName(sample.login);
        user.SetFirstName(sample.first);
        user.SetLastName(sample.last);
        user.SetCommandsDenied(sample.denied);
        user.SetCustomer(sample.customer);
        user.SetEnabled(sample.enabled);
        user.SetPassword("Gallery#2027");
        user.SetGlobal(true);
        int32_t recordId = -1;
        doc.GetComms()->AddEditUser(user, recordId, nullptr);
    }
}

const NBShotRegistrar kShot(kKeyholmAdminShotArea, "CKHUserViewDlg", "users", [] {
    if (!NBKeyholmShotLogOn()) {
        return NBShotWidget(nullptr);
    }
    SeedUsers(NBKeyholmShotDoc());
    NBShotWidget shot(std::make_unique<CKHUserViewDlg>(&NBKeyholmShotDoc(), nullptr));
    shot.afterShow = [](QWidget& shown) {
        auto& window = static_cast<CKHUserViewDlg&>(shown);
        if (CHVListViewItem* row = window.FindRow("ravi.patel")) {
            row->setSelected(true);
            row->treeWidget()->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        }
    };
    return shot;
});

}  // namespace kh_user_view_shots
