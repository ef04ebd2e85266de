#pragma once
// The keep-alive loop of the benchmarks that time handshakes over loopback:
// one handshake request an iteration through `send` (a document's road or a
// back end's), the run ended with an error at the first that fails.
//
//     NBBenchHandshakes(state, [&](CNBRequestHandshake& handshake,
//                                  std::unique_ptr<CNBRequest>& response) {
//         return document.SendRequest(&handshake, response);
//     });

#include <benchmark/benchmark.h>

#include <memory>

#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"

template <class Send>
void NBBenchHandshakes(benchmark::State& state, Send&& send) {
    for (auto _ : state) {
        CNBRequestHandshake handshake;
        std::unique_ptr<CNBRequest> response;
        if (!send(handshake, response)) {
            state.SkipWithError("the handshake failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Through the back end's default road, as a bare request.
inline void NBBenchBackendHandshakes(benchmark::State& state, CNBBackendServer& backend) {
    NBBenchHandshakes(state,
                      [&](CNBRequestHandshake& handshake, std::unique_ptr<CNBRequest>& response) {
                          return backend.TransactDefault(&handshake, response);
                      });
}
