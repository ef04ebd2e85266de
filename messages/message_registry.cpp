#include "messages/message_registry.h"

#include <type_traits>

#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "messages/message_headers.inc"

namespace {

// The catalogue's word for an id without a class.
struct NBNone;

// One row of the catalogue, as far as the side of the deliverable's column
// says; a class the column leaves out is not even instantiated.
template <class Request, class Response, NBCatalogueSide Side = kBoth>
void RegisterRow(CNBMessageFactory& factory, int16_t type) {
    if constexpr (!std::is_same_v<Request, NBNone> && (Side & kRequest) != 0) {
        factory.RegisterRequest<Request>(type);
    }
    if constexpr (!std::is_same_v<Response, NBNone> && (Side & kResponse) != 0) {
        factory.RegisterResponse<Response>(type);
    }
}

// The client's factory, built once.
class CNBClientMessageFactory : public CNBMessageFactory {
public:
    CNBClientMessageFactory() { RegisterClientMessages(*this); }
};

}  // namespace

void RegisterServerMessages(CNBMessageFactory& factory) {
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    RegisterRow<request, response>(factory, id);
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response)
#include "messages/message_catalogue.inc"
}

void RegisterClientMessages(CNBMessageFactory& factory) {
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    RegisterRow<request, response, client>(factory, id);
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response)
#include "messages/message_catalogue.inc"
}

const CNBMessageFactory& GetClientMessageFactory() {
    static const CNBClientMessageFactory factory;
    return factory;
}

std::unique_ptr<CNBRequest> CreateClientMessage(CNBReqBuffer& buffer, int32_t* readAnswer) {
    return GetClientMessageFactory().CreateServerMessage(buffer, readAnswer);
}
