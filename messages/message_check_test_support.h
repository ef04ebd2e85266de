#pragma once
// What the whole-catalogue tests and the fuzzer check of every built class:
// the classes of the catalogue with their static types erased, and one
// check of a buffer's bytes through the server's factory.
//
//     for (const NBCatalogueClass& c : NBBuiltClasses()) { ... c.populated(0, false) ... }
//     std::string fault = NBCheckMessageBytes(factory, bytes);   // empty when sound

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/archive_dump.h"
#include "common/archive_test_support.h"
#include "common/req_buffer.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "messages/message_headers.inc"
#include "messages/message_registry.h"

struct NBCatalogueClass {
    int16_t id = 0;
    bool response = false;
    std::string name;
    const std::type_info* type = nullptr;
    std::function<std::string()> signature;  // the words of a new object
    std::function<std::string()> defaults;   // the shallow dump of a new object
    // The values of a message of this class, for failure reports.
    std::function<std::string(CNBRequest&)> dump;
    // A filled object's bytes under the row's id; variant picks the values
    // and the kinds, absent turns every presence flag off.
    std::function<std::unique_ptr<CNBReqBuffer>(int variant, bool absent)> populated;
};

namespace nb_catalogue_test {

struct NBNone;

template <class T>
void AddClass(std::vector<NBCatalogueClass>& out, int16_t id, bool response, const char* name) {
    if constexpr (!std::is_same_v<T, NBNone>) {
        NBCatalogueClass c;
        c.id = id;
        c.response = response;
        c.name = name;
        c.type = &typeid(T);
        c.signature = [] {
            T object;
            return NBMessageSignature(object);
        };
        c.defaults = [] {
            T object;
            return NBDumpMembers(object, true);
        };
        c.dump = [](CNBRequest& message) {
            T* object = dynamic_cast<T*>(&message);
            return object ? NBDumpMembers(*object) : std::string("another class");
        };
        c.populated = [id, response](int variant, bool absent) {
            T object;
            CNBArchivePopulator fill(variant, absent);
            object.Members(fill);
            object.SetSequence(1000 + variant);
            object.SetFlags(object.GetFlags() | (response ? kMsgFlagResponse : 0));
            std::unique_ptr<CNBReqBuffer> buffer;
            object.GetReqBuffer(&buffer);
            // A class shared by several ids is sent under each of them.
            buffer->SetHeaderType(id);
            return buffer;
        };
        out.push_back(std::move(c));
    }
}

}  // namespace nb_catalogue_test

// Every class of every built row, requests and responses; a class shared by
// several ids appears once per id.
inline std::vector<NBCatalogueClass> NBBuiltClasses() {
    using nb_catalogue_test::NBNone;
    std::vector<NBCatalogueClass> out;
#define NB_MESSAGE(id, request, response, client, addin, admin)     \
    nb_catalogue_test::AddClass<request>(out, id, false, #request); \
    nb_catalogue_test::AddClass<response>(out, id, true, #response);
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response)
#include "messages/message_catalogue.inc"
    return out;
}

// The classes the server only sends: no factory reads them, so only their
// member words and defaults are checked.
inline std::vector<NBCatalogueClass> NBSendOnlyClasses() {
    std::vector<NBCatalogueClass> out;
#define NB_MESSAGE(id, request, response, client, addin, admin)
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response) nb_catalogue_test::AddClass<response>(out, id, true, #response);
#include "messages/message_catalogue.inc"
    return out;
}

inline std::unique_ptr<CNBReqBuffer> NBBufferOf(const uint8_t* bytes, size_t size) {
    auto buffer = std::make_unique<CNBReqBuffer>();
    buffer->LoadReceived(bytes, static_cast<int32_t>(size));
    return buffer;
}

inline std::vector<uint8_t> NBBytesOf(const CNBReqBuffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// Reads the bytes through the factory. A message that reads unrefused must
// write bytes that read back unrefused, as the same class, and settle: from
// the second writing on, the bytes stay the same. (Damaged input may be put
// in order twice: an issue's events read with clashing add orders are
// renumbered once more on the next read.) With a class given, the message
// must be of it, refused or not. Empty when sound, else what went wrong.
inline std::string NBCheckMessageBytes(const CNBMessageFactory& factory,
                                       const std::vector<uint8_t>& bytes,
                                       const std::type_info* expected = nullptr) {
    std::unique_ptr<CNBReqBuffer> buffer = NBBufferOf(bytes.data(), bytes.size());
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> message = factory.CreateServerMessage(*buffer, &answer);
    if (!message) {
        return "the factory built nothing";
    }
    if (expected != nullptr && typeid(*message) != *expected) {
        return "the factory built another class";
    }
    if (answer != 0) {
        return {};  // refused: nothing more to hold it to
    }
    std::unique_ptr<CNBReqBuffer> first;
    message->GetReqBuffer(&first);
    int32_t again = -1;
    std::unique_ptr<CNBRequest> reread = factory.CreateServerMessage(*first, &again);
    if (!reread || again != 0) {
        return "what it wrote did not read back";
    }
    if (typeid(*reread) != typeid(*message)) {
        return "what it wrote read back as another class";
    }
    std::unique_ptr<CNBReqBuffer> second;
    reread->GetReqBuffer(&second);
    if (second->IsEqual(*first)) {
        return {};
    }
    std::unique_ptr<CNBRequest> settled = factory.CreateServerMessage(*second, &again);
    std::unique_ptr<CNBReqBuffer> third;
    if (!settled || again != 0) {
        return "what it wrote did not read back";
    }
    settled->GetReqBuffer(&third);
    if (!third->IsEqual(*second)) {
        return "what it wrote read back to other bytes each time";
    }
    return {};
}
