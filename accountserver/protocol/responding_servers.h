#pragma once
// The account servers that answered a discovery probe on the local network,
// as the administration program receives them.
//
// Wire form: int32 count (-1 for no list), then per server its address (a
// string) and its TCP port (int16).

#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"

class CNBReqBuffer;

class CKHRespondingServer {
public:
    // A string count and the int16 port.
    static constexpr int32_t kMinWireBytes = 4 + 2;

    CKHRespondingServer() = default;
    CKHRespondingServer(const char* address, int16_t port) : m_strAddress(address), m_nPort(port) {}

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strAddress);
        ar.Short(m_nPort);
    }

    // The IPv4 address in dotted form.
    CNBString m_strAddress;
    int16_t m_nPort = 0;
};

class CKHRespondingServerList : public CNBOwnedList<CKHRespondingServer> {
public:
    // Exact comparison of the address texts.
    bool IsIPAddressInList(const char* address) const;
    void EmptyListAndDeleteContents() { DeleteAll(); }

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    static bool WriteToReqBuffer(const CKHRespondingServerList* list, CNBReqBuffer& buffer);
    // Empties the list first. False, and the list empty, for -1, for a count
    // that is negative or that the message cannot hold, and for a server
    // that does not read whole.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};
