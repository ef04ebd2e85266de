#include "messages/message_registry.h"

#include <type_traits>

#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "messages/message_headers.inc"

namespace {

// The catalogue's word for an id without a class.
struct NBNone;

template <class Request, class Response>
void RegisterRow(CNBMessageFactory& factory, int16_t type) {
    if constexpr (!std::is_same_v<Request, NBNone>) {
        factory.RegisterRequest<Request>(type);
    }
    if constexpr (!std::is_same_v<Response, NBNone>) {
        factory.RegisterResponse<Response>(type);
    }
}

}  // namespace

void RegisterServerMessages(CNBMessageFactory& factory) {
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    RegisterRow<request, response>(factory, id);
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response)
#include "messages/message_catalogue.inc"
}
