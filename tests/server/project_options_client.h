#pragma once
// The project options as the Windows client changes them: fetched with
// their lock (69), changed, stored (70).
//
//     ASSERT_TRUE(NBStoreProjectOptions(admin, [](CNBDbOptions& options) {
//         options.SetFlag(kOptSignaturesRequired, true);
//     })) << admin.Failure();

#include <functional>
#include <memory>

#include "messages/options/option_messages.h"
#include "model/options/db_options.h"
#include "tests/server/record_road_client.h"

// False with the failure noted in the client.
inline bool NBStoreProjectOptions(nb_record_road_client::CClient& admin,
                                  const std::function<void(CNBDbOptions&)>& change) {
    CNBRequestGetNBDbOptions get;
    get.m_bLock = true;
    std::unique_ptr<CNBRequest> answer;
    if (admin.Send(get, answer) != 0) {
        return admin.Fail("fetch the options", answer.get());
    }
    auto* got = dynamic_cast<CNBRequestGetNBDbOptionsResp*>(answer.get());
    if (got == nullptr || !got->m_options) {
        return admin.Fail("options answer", answer.get());
    }
    CNBRequestSaveNBDbOptions save;
    CNBDbOptions& options = save.m_options.Make();
    got->m_options->Clone(options);
    change(options);
    std::unique_ptr<CNBRequest> stored;
    return admin.Send(save, stored) == 0 || admin.Fail("store the options", stored.get());
}
