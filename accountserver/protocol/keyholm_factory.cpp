#include "accountserver/protocol/keyholm_factory.h"

#include "accountserver/protocol/account_factory_rows.h"
#include "accountserver/protocol/account_headers.inc"
#include "common/wire/message_factory.h"

const CNBMessageFactory& GetKeyholmServerFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
        RegisterConnectionMessages(made);
        made.SetPlainResponseFallback(true);
// 2058 is a row of the issue server's alone: here it is an unknown type.
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    if (id != kMsgTypeKHChangeActivation) {                     \
        KeyholmFactoryRow<request, response>(made, id);         \
    }
#define NB_KEYHOLM_ONLY(id, request, response) KeyholmFactoryRow<request, response>(made, id);
#include "accountserver/protocol/account_catalogue.inc"
#undef NB_MESSAGE
        return made;
    }();
    return factory;
}

std::unique_ptr<CNBRequest> CreateKeyholmMessage(CNBReqBuffer& buffer) {
    return GetKeyholmServerFactory().CreateServerMessage(buffer);
}
