#pragma once
// A program's factory against its tables transcribed by hand: every id in
// both directions builds the class the tables name, else the plain response
// or the undefined request, with the header's id, sequence and session id.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>

#include "common/req_buffer.h"
#include "common/wire/message.h"
#include "messages/message_bytes_test_support.h"

struct NBFactoryRow {
    int16_t id;
    const std::type_info* type;
    const char* name;
};

#define NB_FACTORY_ROW(id, name) \
    { id, &typeid(name), #name }

// A program's reader of received buffers (CreateClientMessage and its kin).
using NBFactoryRead = std::unique_ptr<CNBRequest> (*)(CNBReqBuffer&, int32_t*);

inline std::string NBMessageClassName(const CNBRequest& message) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(message).name(), nullptr, nullptr, &status);
    std::string name = status == 0 ? demangled : typeid(message).name();
    std::free(demangled);
    return name;
}

inline constexpr int32_t kFactorySequence = 9;

// Header and session id and, for a response, the common body with status 5
// and "busy".
inline std::unique_ptr<CNBRequest> NBReadHeadThrough(NBFactoryRead read, int16_t type,
                                                     bool response, int32_t session,
                                                     int32_t* answer = nullptr) {
    NBWireBuilder wire =
        response ? NBResponseHead(type, kMsgFlagResponse, kFactorySequence, session, 5, "busy")
                 : NBMessageHead(type, 0x44, kFactorySequence, session);
    CNBReqBuffer buffer;
    buffer.LoadReceived(wire.Bytes().data(), static_cast<int32_t>(wire.Bytes().size()));
    return read(buffer, answer);
}

// Each id of both directions from INT16_MIN to INT16_MAX.
inline void NBExpectFactoryTables(NBFactoryRead read, std::span<const NBFactoryRow> responseRows,
                                  std::span<const int16_t> plainResponseIds,
                                  std::span<const NBFactoryRow> requestRows, int32_t session) {
    std::map<int16_t, const NBFactoryRow*> responses;
    std::map<int16_t, const NBFactoryRow*> requests;
    const NBFactoryRow plainRow = NB_FACTORY_ROW(0, CNBRequestResponse);
    const NBFactoryRow undefinedRow = NB_FACTORY_ROW(0, CNBRequestUndefined);
    for (const NBFactoryRow& row : responseRows) {
        EXPECT_TRUE(responses.emplace(row.id, &row).second) << row.id;
    }
    for (int16_t id : plainResponseIds) {
        EXPECT_TRUE(responses.emplace(id, &plainRow).second) << id;
    }
    for (const NBFactoryRow& row : requestRows) {
        EXPECT_TRUE(requests.emplace(row.id, &row).second) << row.id;
    }
    for (int32_t id = INT16_MIN; id <= INT16_MAX; ++id) {
        const auto type = static_cast<int16_t>(id);
        for (bool response : {true, false}) {
            const std::map<int16_t, const NBFactoryRow*>& table = response ? responses : requests;
            const auto found = table.find(type);
            const NBFactoryRow* row = found != table.end() ? found->second
                                      : response           ? &plainRow
                                                           : &undefinedRow;
            std::unique_ptr<CNBRequest> message = NBReadHeadThrough(read, type, response, session);
            ASSERT_NE(message, nullptr) << id;
            ASSERT_TRUE(typeid(*message) == *row->type)
                << id << (response ? " response: " : " request: ") << NBMessageClassName(*message)
                << " where the table has " << row->name;
            EXPECT_EQ(message->GetSessionId(), session) << id;
            if (found == table.end()) {
                continue;
            }
            // The header's id stands, also where two ids share a class.
            EXPECT_EQ(message->GetType(), type);
            EXPECT_EQ(message->GetSequence(), kFactorySequence);
        }
    }
}
