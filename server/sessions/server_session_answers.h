#pragma once
// How the product-server session's handlers answer: a response of the
// handler's class with the request's header, its status (the error bit
// follows it) and text, validated before it leaves.

#include <memory>

#include "common/wire/message.h"

namespace nb_server_session {

template <class Response = CNBRequestResponse>
std::unique_ptr<Response> StartAnswer(const CNBRequest& request) {
    auto response = std::make_unique<Response>(request);
    response->CopyHeaderFrom(request);
    response->SetStatus(0);
    return response;
}

template <class Response>
std::unique_ptr<CNBRequestResponse> Finish(std::unique_ptr<Response> response, uint8_t status,
                                           const char* text = nullptr) {
    response->SetStatus(status);
    if (text != nullptr) {
        response->SetMessageText(text);
    }
    response->Validate();
    return response;
}

inline std::unique_ptr<CNBRequestResponse> Answer(const CNBRequest& request, uint8_t status,
                                                  const char* text = nullptr) {
    return Finish(StartAnswer(request), status, text);
}

}  // namespace nb_server_session
