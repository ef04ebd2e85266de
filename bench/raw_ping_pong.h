#pragma once
// The floor of a conversation with a server: raw loopback ping-pongs of the
// same frame sizes, one CNBTestRawServer a frame (each answers its own size),
// one round of them an iteration.
//
//     client.RecordExchanges(); ...; frames = client.TakeExchanges();
//     raw.Start(frames[0].request, static_cast<int32_t>(frames[0].response));
//     NBRunRawPingPongs(state, {&raw}, frames);

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/wire/socket.h"
#include "tests/server/record_road_client.h"
#include "tests/support/wire_test_server.h"

inline void NBRunRawPingPongs(benchmark::State& state,
                              const std::vector<const CNBTestRawServer*>& servers,
                              const std::vector<nb_record_road_client::NBExchangeBytes>& frames) {
    constexpr int32_t kWait = 60;
    std::vector<CNBSocket> clients(servers.size());
    int64_t largest = 0;
    for (size_t i = 0; i < servers.size(); ++i) {
        if (!clients[i].Open("127.0.0.1", servers[i]->GetPort())) {
            state.SkipWithError("no raw server");
            return;
        }
        largest = std::max({largest, frames[i].request, frames[i].response});
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(largest));
    for (auto _ : state) {
        for (size_t i = 0; i < servers.size(); ++i) {
            clients[i].Send(bytes.data(), frames[i].request, 0);
            clients[i].Receive(bytes.data(), static_cast<int32_t>(frames[i].response), MSG_WAITALL,
                               kWait);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
