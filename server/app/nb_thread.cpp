/*
 * Answers a request on the connection's own thread: the message type picks a response object,
 * which is then validated and sent from one shared point after the switch. The busy flag and the
 * current request type are set around that work and reset even when it throws, since exceptions
 * are logged and stop here.
 */
#include "server/app/nb_thread.h"

#include <memory>

#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "messages/lists/server_check_messages.h"

uint32_t NBThreadFlagOfClientKind(int16_t kind) {
    // The kinds' own flags come with the connect handler of the request
    // handling; until then every known kind counts as a desktop client.
    return GetClientKindCode(kind) != 0 ? static_cast<uint32_t>(kThreadFlagWindowsClient) : 0u;
}

void CNBThread::HandleRequest(CNBRequest& request) {
    SetFlagBits(kThreadFlagBusy, true);
    SetCurrentRequestType(request.GetType());
    try {
        std::unique_ptr<CNBRequestResponse> response;
        switch (request.GetType()) {
            case kMsgTypeConnect: {
                // The cast is unchecked: it relies on a request of type kMsgTypeConnect being a
                // CNBRequestConnect.
                auto& connect = static_cast<CNBRequestConnect&>(request);
                const uint32_t flag = NBThreadFlagOfClientKind(connect.GetClientKind());
                response = std::make_unique<CNBRequestConnectResp>(request);
                if (flag != 0) {
                    SetFlagBits(flag, true);
                } else {
                    // A client kind the lookup maps to 0 sets no flag on the thread; the connect
                    // response is still sent, carrying status 10.
                    response->SetStatus(10);
                }
                break;
            }
            case kMsgTypeTesting:
                response = std::make_unique<CNBRequestTestingResp>(request);
                break;
            case kMsgTypeHandshake:
                response = std::make_unique<CNBRequestResponse>(request);
                break;
            default:
                response = std::make_unique<CNBRequestResponse>();
                response->SetFlag(kMsgFlagError, true);
                response->SetStatus(17);
                response->SetMessageText("Your session has been dropped by an administrator.");
                break;
        }
        // Each case, the default included, has filled the response by now, so the pointer is not
        // null here.
        response->Validate();
        GetSocket()->SendRequest(response.get());
    } catch (...) {
        LogUnexpectedErrorWithoutMail(kLogError, "CNBThread::HandleRequest");
    }
    SetFlagBits(kThreadFlagBusy, false);
    SetCurrentRequestType(0);
}
