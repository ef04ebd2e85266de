#pragma once
// Test support: a security group copied from the logged-on user's, with
// rights denied and issue fields hidden, and a global user of it, saved
// through the document; the client then logs on as that user.
//
//     ASSERT_TRUE(NBAddUserOfNewGroup(doc, "rights-1", denied, {5}, "user-1", "pass"));

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "common/adv_dynamic_array.h"
#include "model/fields/field_security.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

// False when a step failed; the document is still the logged-on user's.
inline bool NBAddUserOfNewGroup(CDBDoc& doc, const std::string& groupName,
                                const std::set<int32_t>& deniedRights,
                                const std::vector<int32_t>& hiddenFields, const std::string& login,
                                const std::string& password) {
    const auto* me = dynamic_cast<const CUser*>(
        doc.GetItem(kItemKindUser, doc.GetUserID(), kItemModeView, nullptr));
    if (me == nullptr) {
        return false;
    }
    const std::unique_ptr<CUser> self = me->CreateCopy();
    const auto* mine = dynamic_cast<const CUserGroup*>(
        doc.GetItem(kItemKindUserGroup, self->GetGroupId(), kItemModeView, nullptr));
    if (mine == nullptr) {
        return false;
    }
    std::unique_ptr<CUserGroup> group = mine->CreateCopy();
    group->SetRecordID(-1);
    group->SetName(groupName.c_str());
    group->ClearUserIDs();
    auto denied = std::make_unique<CAdvDynamicArray>(4);
    for (const int32_t right : deniedRights) {
        denied->AddUnique(right);
    }
    group->SetDeniedCommands(std::move(denied));
    for (const int32_t field : hiddenFields) {
        group->GetFieldSecurityList().SetAccessLevel(field, kFieldSecurityEdit, kFieldAccessHidden);
    }
    if (!doc.SaveItem(kItemKindUserGroup, group.release(), true, false, nullptr)) {
        return false;
    }
    doc.RefreshLookups(false, 0);
    int32_t groupId = 0;
    const CItemToZazizList* groups = doc.GetLookup()->GetListInSlot(CNBLookup::kListGroups);
    for (ArrayIndexT i = 1; groups != nullptr && i <= groups->GetCount(); ++i) {
        const auto* each = groups->GetPtrAt<CUserGroupBase>(i);
        if (each != nullptr && groupName == each->GetName().GetText()) {
            groupId = each->GetRecordID();
        }
    }
    if (groupId == 0) {
        return false;
    }
    std::unique_ptr<CUser> user = self->CreateCopy();
    user->SetRecordID(-1);
    user->SetLoginName(login.c_str());
    user->SetFirstName("Rights");
    user->SetLastName(login.c_str());
    user->SetPassword(password.c_str());
    user->SetGroupId(groupId);
    // Every account that logs on is the account server's.
    user->SetGlobal(true);
    user->SetCanChangePassword(true);
    user->SetActive(true);
    user->SetEnabled(true);
    return doc.SaveItem(kItemKindUser, user.release(), true, false, nullptr);
}
