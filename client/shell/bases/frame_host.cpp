/*
 * Holds the one installed frame host, without owning it, and swaps it on request.
 */
#include "client/shell/bases/frame_host.h"

#include <utility>

namespace {

CNBFrameHost* g_pFrameHost = nullptr;

}  // namespace

CNBFrameHost* NBSetFrameHost(CNBFrameHost* host) {
    return std::exchange(g_pFrameHost, host);
}

CNBFrameHost* NBGetFrameHost() {
    return g_pFrameHost;
}
