#pragma once
// The programs' message factories, generated from the catalogue file
// (messages/message_catalogue.inc).
//
//     CNBMessageFactory factory;
//     RegisterServerMessages(factory);
//
//     std::unique_ptr<CNBRequest> answer = CreateClientMessage(received);
//     std::unique_ptr<CNBRequest> reply = CreateAdminMessage(received);

#include <cstdint>
#include <memory>

class CNBMessageFactory;
class CNBReqBuffer;
class CNBRequest;

// Every built row of the catalogue, connection messages included.
void RegisterServerMessages(CNBMessageFactory& factory);

// What a deliverable's factory builds of an id.
enum NBCatalogueSide : int { kNone = 0, kRequest = 1, kResponse = 2, kBoth = 3 };

// The rows of the catalogue's client column, connection messages included.
void RegisterClientMessages(CNBMessageFactory& factory);

// The desktop client's one factory, made by RegisterClientMessages at first
// use; its back end and its readers share it.
const CNBMessageFactory& GetClientMessageFactory();

// The client's message for a received buffer: the class of its id and
// direction; an unknown response reads as a plain CNBRequestResponse, an
// unknown request (a buffer shorter than a header among them) as a
// CNBRequestUndefined holding only the session id. The answer of the member
// reading goes to readAnswer when given: not 0 when a member was refused.
std::unique_ptr<CNBRequest> CreateClientMessage(CNBReqBuffer& buffer,
                                                int32_t* readAnswer = nullptr);

// The rows of the catalogue's administration column: the connection messages
// and the server administration messages.
void RegisterAdminMessages(CNBMessageFactory& factory);

// The server administration program's one factory, made by
// RegisterAdminMessages at first use.
const CNBMessageFactory& GetAdminMessageFactory();

// The administration program's message for a received buffer, with the
// client's fallbacks: an unknown response reads as a plain CNBRequestResponse,
// an unknown request as a CNBRequestUndefined holding only the session id.
std::unique_ptr<CNBRequest> CreateAdminMessage(CNBReqBuffer& buffer, int32_t* readAnswer = nullptr);
