// The server users kept in step with the account server's global users: a
// server user follows the global user of its login name (or of a former
// name) in name, password and deleted mark.

#include <memory>

#include "common/log_hook.h"
#include "model/items/tracked_item.h"
#include "model/serverdb/server_user.h"
#include "model/users/hv_user.h"
#include "server/serverdb/nimbra_server_db.h"
#include "serverbase/database/server_db_host.h"

namespace {
// The global users' sort field of the login name.
constexpr int32_t kGlobalUserSortByLoginName = 3;
}  // namespace

bool CNimbraServerDB::UpdateServerUsersFromGlobalUserList(CHVUserList* globalUsers) {
    if (globalUsers == nullptr || !m_bInitialized) {
        return false;
    }
    try {
        CNBServerUserList serverUsers;
        if (!ReadAllServerUsersIntoList(&serverUsers)) {
            LogServerMessageForProject(kLogError,
                                       "Unable to retrieve the server user list to process "
                                       "updates from the global user list.",
                                       0, kServerDatabaseProjectID);
            return false;
        }
        // Sorted once, so that each look-up by login name is a bisection.
        const std::unique_ptr<CHVUserList> byLogin =
            globalUsers->CreateSortedView(kGlobalUserSortByLoginName, kSortAscending, nullptr);
        bool ok = true;
        for (ArrayIndexT i = 1; i <= serverUsers.GetCount(); ++i) {
            CNBServerUser* serverUser = serverUsers.GetUserAt(i);
            if (serverUser == nullptr) {
                continue;
            }
            const CHVUser* global =
                byLogin->FindUserByLoginName(serverUser->m_strUserName.GetText());
            const bool foundByLogin = global != nullptr;
            if (!foundByLogin) {
                ArrayIndexT index = 0;
                global =
                    globalUsers->FindUserByOldUsername(serverUser->m_strUserName.GetText(), index);
            }
            if (global == nullptr) {
                continue;
            }
            if (foundByLogin && serverUser->m_strPassword.Equals(global->GetPassword()) &&
                serverUser->IsDeleted() == global->IsDeleted()) {
                continue;
            }
            serverUser->m_strUserName.Assign(global->GetLoginName().GetText());
            serverUser->m_strPassword.Assign(global->GetPassword().GetText());
            serverUser->SetDeleted(global->IsDeleted());
            if (SaveServerUserRecord(serverUser) == -1) {
                ok = false;
            }
        }
        return ok;
    } catch (...) {
        LogUnexpectedError(kLogError, "UpdateServerUsersFromGlobalUserList", 0,
                           kServerDatabaseLogName);
        return false;
    }
}
