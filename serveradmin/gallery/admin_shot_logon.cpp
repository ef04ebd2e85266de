/*
 * Logs the gallery's one CNimbraAdminApp on and off, so that a shot finds the program in the
 * session it asks for. NBAdminShotLogOn keeps a fitting session or ends it and opens another
 * through LogOn. Before its first Administrator session it goes in as the local administrator and
 * lets NameAdministrator put that user on the server's list. Ports and passwords come from the
 * environment, and a missing one gives false.
 */
#include "serveradmin/gallery/admin_shot_logon.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "client/gallery/shot_registry.h"
#include "client/widgets/controls/nb_button.h"
#include "common/wire/backend.h"
#include "messages/admin/admin_user_messages.h"
#include "model/users/hv_user.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_logon_by_hand.h"

namespace nb_admin_shot {

constexpr char kAdministrator[] = "Administrator";

// Lives as long as the gallery, which never tears its windows down.
const NBShotStartUp kApplication([] {
    new CNimbraAdminApp;
    // The program's own icon buttons, as its start sets them.
    CNBButton::SetAdministrationIconLook(true);
});

bool LogOn(const char* user, const char* password) {
    const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
    // Checked before connecting: std::atoi must not get a null pointer.
    if (password == nullptr || port == nullptr) {
        return false;
    }
    if (NBAdminLogOnByHand(NBAdminApp(), std::atoi(port), user, password) != 0) {
        NBAdminApp().GetBackend().Disconnect();
        return false;
    }
    return true;
}

// Administrator among the administrators, as the Server Users dialog makes
// it (77, 211, 212); the local administrator's session.
bool NameAdministrator() {
    // The add goes out as one request and the closing save as another. If the name is already
    // listed, the save is sent with m_bCancel set, so the edit ends with nothing added.
    CNimbraAdminApp& app = NBAdminApp();
    CNBRequestUserList list;
    list.m_bKeepForEditing = true;
    std::unique_ptr<CNBRequest> answer;
    if (!app.Transact(&list, answer)) {
        return false;
    }
    auto* lists = dynamic_cast<CNBRequestUserListResp*>(answer.get());
    if (lists == nullptr) {
        return false;
    }
    ArrayIndexT index = 0;
    const bool named =
        lists->GetAdministrators() != nullptr &&
        lists->GetAdministrators()->FindUserByLoginNameAndIndex(kAdministrator, index);
    CNBRequestSaveCancelAdminUsers save;
    if (!named) {
        // The first search was handed index too, so the second starts from 0 again.
        index = 0;
        const CHVUser* user =
            lists->GetOthers() != nullptr
                ? lists->GetOthers()->FindUserByLoginNameAndIndex(kAdministrator, index)
                : nullptr;
        if (user == nullptr) {
            return false;
        }
        CNBRequestAddRemoveAdminUsers add;
        // The id is copied into the request first, because user points into answer, which the next
        // Transact reuses.
        add.m_strIds = std::to_string(user->GetRecordID()).c_str();
        if (!app.Transact(&add, answer)) {
            return false;
        }
    } else {
        save.m_bCancel = true;
    }
    return app.Transact(&save, answer);
}

}  // namespace nb_admin_shot

bool NBAdminShotLogOn(bool localAdministrator) {
    CNimbraAdminApp& app = NBAdminApp();
    if (app.m_bLoggedOn.load() && app.GetBackend().IsConnected() &&
        app.m_bLocalAdministrator.load() == localAdministrator) {
        return true;
    }
    NBAdminShotLogOff();
    const char* localPassword = std::getenv("NIMBRA_TEST_LOCAL_ADMIN_PASSWORD");
    if (localAdministrator) {
        return nb_admin_shot::LogOn("", localPassword);
    }
    // Named once per server: the first gallery run names him, the next finds him.
    static bool s_bNamed = false;
    // Set only on success, so a failed attempt is repeated at the next call.
    if (!s_bNamed) {
        s_bNamed = nb_admin_shot::LogOn("", localPassword) && nb_admin_shot::NameAdministrator();
        // Ends the local session whether or not the naming worked.
        NBAdminShotLogOff();
        if (!s_bNamed) {
            return false;
        }
    }
    return nb_admin_shot::LogOn(nb_admin_shot::kAdministrator,
                                std::getenv("NIMBRA_TEST_ADMIN_PASSWORD"));
}

void NBAdminShotLogOff() {
    NBAdminApp().LogoffAndDisconnect();
    NBAdminApp().m_bLocalAdministrator.store(false);
    NBAdminApp().m_bKeyholm.store(false);
}
