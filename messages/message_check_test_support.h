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

#include "common/req_buffer.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"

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

// Every class of every built row, requests and responses; a class shared by
// several ids appears once per id. Compiled once
// (message_check_test_support.cpp): filling and dumping every class of the
// catalogue is the costliest code of the tests to compile.
std::vector<NBCatalogueClass> NBBuiltClasses();

// The classes the server only sends: no factory reads them, so only their
// member words and defaults are checked.
std::vector<NBCatalogueClass> NBSendOnlyClasses();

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
