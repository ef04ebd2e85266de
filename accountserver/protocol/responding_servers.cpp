/*
 * Looks up answering servers by address text and moves the list to and from a request buffer as a
 * count followed by each server's members. Reading replaces the contents and ends with either the
 * whole list or an empty one.
 */
#include "accountserver/protocol/responding_servers.h"

#include "common/req_buffer.h"

bool CKHRespondingServerList::IsIPAddressInList(const char* address) const {
    // Positions run from 1 to GetCount() inclusive.
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CKHRespondingServer* server = GetAt(i);
        // A null address is compared as empty text.
        if (server && server->m_strAddress == (address ? address : "")) {
            return true;
        }
    }
    return false;
}

bool CKHRespondingServerList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(GetCount());
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetAt(i)->WriteMembersToReqBuffer(buffer);
    }
    return true;
}

bool CKHRespondingServerList::WriteToReqBuffer(const CKHRespondingServerList* list,
                                               CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CKHRespondingServerList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAll();
    const int32_t count = buffer.ReadLong();
    // At a minimum of 6 bytes a server, 0x7FFFFFFF would need about 12 GB, so it fails here,
    // before Reserve.
    if (count < 0 || !buffer.CanHold(count, CKHRespondingServer::kMinWireBytes)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto server = std::make_unique<CKHRespondingServer>();
        if (!server->ReadMembersFromReqBuffer(buffer)) {
            DeleteAll();
            return false;
        }
        Append(std::move(server));
    }
    return true;
}
