#pragma once
// Small pieces the document's requests share: the ids a request carries,
// the copy of the caller's signature it owns and the file an answer brought.

#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/files/nb_file.h"
#include "common/wire/connect_messages.h"
#include "model/items/electronic_signature.h"

// Every id but -1 (a list window's placeholder row); how many went in.
inline ArrayIndexT NBAppendRequestIds(const CAdvDynamicArray* from, CAdvDynamicArray& to) {
    ArrayIndexT appended = 0;
    for (ArrayIndexT i = 1; from != nullptr && i <= from->GetCount(); ++i) {
        const int32_t id = from->GetValue(i);
        if (id != -1 && to.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)))) {
            ++appended;
        }
    }
    return appended;
}

inline std::unique_ptr<CElectronicSignature> NBCopySignature(
    const CElectronicSignature* signature) {
    return signature != nullptr ? signature->CreateCopy(false) : nullptr;
}

// The local file a response brought, or null (also when the connection had
// nowhere to write it).
inline CNBFile* NBReceivedFile(CNBRequestFileTransferResponse* response) {
    if (response == nullptr || !response->HasFlag(kMsgFlagFileFollows)) {
        return nullptr;
    }
    CNBFile* file = response->GetTransfer().GetFile();
    const char* path = file != nullptr ? file->GetPathText() : nullptr;
    return path != nullptr && *path != '\0' ? file : nullptr;
}
