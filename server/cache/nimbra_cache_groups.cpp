// Security-group member lists. They are not stored: each user's group id is,
// and the lists are rebuilt from the users.

#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"

void CNimbraDbCache::RebuildUserGroupMemberships() {
    // Emptied first, so that a user who changed groups is in one list only.
    for (ArrayIndexT i = 1; i <= m_pUserGroups->GetCount(); ++i) {
        if (CUserGroup* group = m_pUserGroups->GetGroupAt(i)) {
            group->ClearUserIDs();
        }
    }
    for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
        const CUser* user = m_pUsers->GetUserAt(i);
        if (!user || user->GetGroupId() == 0) {
            continue;
        }
        auto* group = dynamic_cast<CUserGroup*>(m_pLookup->FindUserGroup(user->GetGroupId()));
        if (group) {
            group->AddUserID(user->GetRecordID());
        }
    }
}
