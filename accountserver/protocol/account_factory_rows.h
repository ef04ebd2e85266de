#pragma once
// One row of the account server's catalogue registered in a factory: the
// request class and the response class, where the row names them.
#include <cstdint>
#include <type_traits>

#include "common/wire/message_factory.h"

struct NBNone;

template <class Request, class Response>
void KeyholmFactoryRow(CNBMessageFactory& factory, int16_t type) {
    if constexpr (!std::is_same_v<Request, NBNone>) {
        factory.RegisterRequest<Request>(type);
    }
    if constexpr (!std::is_same_v<Response, NBNone>) {
        factory.RegisterResponse<Response>(type);
    }
}
