#pragma once
// The largest file a peer may upload: the setting "MaxAttachmentBytes" in
// bytes, 256 MiB when unset or not a positive number. Both servers bound
// every connection's socket with it, so a larger file is refused before it
// is written:
//
//     socket->SetMaxRequestFileBytes(NBReadMaxAttachmentBytes(settings));

#include <cstdint>

class CNBRegistryInd;

inline constexpr int64_t kDefaultMaxAttachmentBytes = int64_t{256} << 20;

int64_t NBReadMaxAttachmentBytes(CNBRegistryInd& settings);
