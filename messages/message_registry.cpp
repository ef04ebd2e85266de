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

// The catalogue's columns that have a factory of their own.
enum class NBCatalogueColumn { kClient, kAdmin };

constexpr NBCatalogueSide SideIn(NBCatalogueColumn column, NBCatalogueSide client,
                                 NBCatalogueSide admin) {
    return column == NBCatalogueColumn::kClient ? client : admin;
}

// Every built row, each as its column says.
template <NBCatalogueColumn Column>
void RegisterColumn(CNBMessageFactory& factory) {
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    RegisterRow<request, response, SideIn(Column, client, admin)>(factory, id);
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response)
#include "messages/message_catalogue.inc"
}

// A program's factory, built once from its column.
template <NBCatalogueColumn Column>
class CNBColumnMessageFactory : public CNBMessageFactory {
public:
    CNBColumnMessageFactory() { RegisterColumn<Column>(*this); }
};

template <NBCatalogueColumn Column>
const CNBMessageFactory& ColumnFactory() {
    static const CNBColumnMessageFactory<Column> factory;
    return factory;
}

}  // namespace

void RegisterServerMessages(CNBMessageFactory& factory) {
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    RegisterRow<request, response>(factory, id);
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response)
#include "messages/message_catalogue.inc"
}

void RegisterClientMessages(CNBMessageFactory& factory) {
    RegisterColumn<NBCatalogueColumn::kClient>(factory);
}

const CNBMessageFactory& GetClientMessageFactory() {
    return ColumnFactory<NBCatalogueColumn::kClient>();
}

std::unique_ptr<CNBRequest> CreateClientMessage(CNBReqBuffer& buffer, int32_t* readAnswer) {
    return GetClientMessageFactory().CreateServerMessage(buffer, readAnswer);
}

void RegisterAdminMessages(CNBMessageFactory& factory) {
    RegisterColumn<NBCatalogueColumn::kAdmin>(factory);
}

const CNBMessageFactory& GetAdminMessageFactory() {
    return ColumnFactory<NBCatalogueColumn::kAdmin>();
}

std::unique_ptr<CNBRequest> CreateAdminMessage(CNBReqBuffer& buffer, int32_t* readAnswer) {
    return GetAdminMessageFactory().CreateServerMessage(buffer, readAnswer);
}
