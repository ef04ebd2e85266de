#include "serveradmin/storage/conv_serv_db_end.h"

#include <memory>

#include "messages/admin/server_location_messages.h"
#include "serveradmin/shell/admin_app.h"

bool NBEndServerDbConversion(bool useConverted, const CServerDbLocation* destination) {
    CNBReqAdminEndServDbConvProcess end;
    end.m_bUseConverted = useConverted;
    if (useConverted && destination != nullptr) {
        destination->CopyTo(end.m_destination);
    }
    std::unique_ptr<CNBRequest> answer;
    CNimbraAdminApp& app = NBAdminApp();
    if (app.Transact(&end, answer)) {
        return true;
    }
    app.ShowRequestFailure(answer.get());
    return false;
}
