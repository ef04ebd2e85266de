#pragma once
// Small, valid samples of the account server's carriers that have no
// member list of their own, for the populator of the whole-catalogue tests.
// Each appends to the object it is given.

#include <memory>

#include "accountserver/protocol/responding_servers.h"
#include "common/archive_test_support.h"
#include "model/users/hv_user.h"

inline void NBSampleFill(CKHRespondingServerList& servers, CNBArchivePopulator&) {
    servers.Append(std::make_unique<CKHRespondingServer>("192.168.10.4", 5100));
    servers.Append(std::make_unique<CKHRespondingServer>("10.1.1.1", 0));
}

// Two users in their server form: a stored password and history travel.
inline void NBSampleFill(CHVUserList& users, CNBArchivePopulator&) {
    auto ann = std::make_unique<CHVUser>();
    ann->SetRecordID(21);
    ann->SetFirstName("Ann");
    ann->SetLastName("Lee");
    ann->SetLoginName("alee");
    ann->SetPassword("stored-hash");
    ann->SetGlobal(true);
    users.AddItem(ann.release());
    auto bo = std::make_unique<CHVUser>();
    bo->SetRecordID(22);
    bo->SetLoginName("bo");
    users.AddItem(bo.release());
}
