#pragma once
// The account server's message factory: the connection messages, every row
// of the account catalogue (the version-1 rows too) and, for any response
// id without a class, a plain CNBRequestResponse.
//
//     std::unique_ptr<CNBRequest> message = CreateKeyholmMessage(received);
#include <memory>

class CNBMessageFactory;
class CNBReqBuffer;
class CNBRequest;

const CNBMessageFactory& GetKeyholmServerFactory();
// The message of the loaded buffer, read; an unknown request id gives a
// CNBRequestUndefined holding the session id.
std::unique_ptr<CNBRequest> CreateKeyholmMessage(CNBReqBuffer& buffer);
