/*
 * Implements comparing, copying and wire transfer of LDAP server records, and the list that owns
 * them. Copies go through the wire form: CreateCopy does so for one record, and AssignFrom for a
 * whole list by writing it to a buffer and reading it back. A member left out of the record's
 * Members would therefore be lost in copies too. Positions run from 1 to the count, and 0 means no
 * position in AddItem and FindServerByRecordID.
 */
#include "accountserver/protocol/ldap_server.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/compare.h"
#include "common/counted_records.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

std::unique_ptr<CHVLDAPServer> CHVLDAPServer::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

std::unique_ptr<CItemToZaziz> CHVLDAPServer::Clone() const {
    return CreateCopy();
}

bool CHVLDAPServer::IsSameAs(const CHVLDAPServer& other) const {
    return m_nOrder == other.m_nOrder && m_bDisabled == other.m_bDisabled &&
           m_nPort == other.m_nPort && m_nBackupPort == other.m_nBackupPort &&
           m_bSecure == other.m_bSecure && m_bAnonymousLogin == other.m_bAnonymousLogin &&
           m_bActiveDirectory == other.m_bActiveDirectory && m_strName == other.m_strName &&
           m_strBase == other.m_strBase && m_strHost == other.m_strHost &&
           m_strBackupHost == other.m_strBackupHost && m_strUserName == other.m_strUserName &&
           m_strUserDN == other.m_strUserDN && m_strPassword == other.m_strPassword &&
           m_strUserNameAttribute == other.m_strUserNameAttribute &&
           m_strEmailAttribute == other.m_strEmailAttribute;
}

CHVLDAPServerList::CHVLDAPServerList() : CItemToZazizList(0, 0) {}

CHVLDAPServerList::~CHVLDAPServerList() {
    EmptyListAndDeleteContents();
}

CItemToZaziz* CHVLDAPServerList::CreateItem() const {
    // A failed allocation of the server gives null here instead of std::bad_alloc, so the result
    // needs a check.
    return new (std::nothrow) CHVLDAPServer;
}

std::unique_ptr<CItemToZazizList> CHVLDAPServerList::CreateEmptyList() const {
    return std::make_unique<CHVLDAPServerList>();
}

ArrayIndexT CHVLDAPServerList::AddItem(CItemToZaziz* item) {
    if (!item || !AppendItem(reinterpret_cast<ListValue>(item))) {
        return 0;
    }
    return GetCount();
}

int32_t CHVLDAPServerList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                               const CItemToZaziz* b) const {
    if (!a || !b) {
        return 0;
    }
    // The casts are unchecked, so both items must really be CHVLDAPServer objects.
    const auto* first = static_cast<const CHVLDAPServer*>(a);
    const auto* second = static_cast<const CHVLDAPServer*>(b);
    int32_t result = 0;
    switch (field) {
        case kFieldName:
            result = std::strcmp(first->GetName().GetText(), second->GetName().GetText());
            break;
        case kFieldOrder:
            result = CompareLongs(first->GetOrder(), second->GetOrder());
            break;
        case 23456:
            result = CompareLongs(first->GetKey(), second->GetKey());
            break;
        default:
            return 0;
    }
    // strcmp promises only the sign of its result, so it is brought down to -1, 0 or 1 here.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool CHVLDAPServerList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteCountedRecords<CHVLDAPServer>(*this, buffer);
}

bool CHVLDAPServerList::WriteForClient(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    bool ok = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // The call stands before && so that a failure does not keep later servers from being
        // written; otherwise fewer records would follow than the count already sent.
        ok = GetServerAt(i)->WriteMembersForClient(buffer) && ok;
    }
    return ok;
}

bool CHVLDAPServerList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadCountedRecords<CHVLDAPServer>(
        buffer, [this](std::unique_ptr<CHVLDAPServer> server) { AddItem(server.release()); });
}

CHVLDAPServer* CHVLDAPServerList::FindServerByRecordID(int32_t id, ArrayIndexT* index) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVLDAPServer* server = GetServerAt(i);
        if (server && server->GetKey() == id) {
            if (index) {
                *index = i;
            }
            return server;
        }
    }
    if (index) {
        *index = 0;
    }
    return nullptr;
}

bool CHVLDAPServerList::RemoveServerAt(ArrayIndexT index, bool deleteServer) {
    if (index < 1 || index > GetCount()) {
        return true;
    }
    // The pointer is fetched first because after the removal this index names the next server or
    // none. The removal itself does not delete the server, so with deleteServer false it lives on
    // and belongs to the caller.
    CHVLDAPServer* server = GetServerAt(index);
    RemoveItems(1, index);
    if (deleteServer) {
        delete server;
    }
    return true;
}

bool CHVLDAPServerList::SwapServers(ArrayIndexT a, ArrayIndexT b) {
    if (a < 1 || a > GetCount() || b < 1 || b > GetCount()) {
        return false;
    }
    Swap(a, b);
    return true;
}

void CHVLDAPServerList::SortByOrder() {
    // A bubble sort swapping only on "greater" keeps equal orders in place.
    const ArrayIndexT count = GetCount();
    // Each pass moves the largest remaining order to the end, so the next pass can stop one pair
    // earlier. Orders 2, 0, 1 become 0, 1, 2 in the first pass; the second swaps nothing and ends
    // the loop.
    for (ArrayIndexT pass = 1; pass < count; ++pass) {
        bool swapped = false;
        for (ArrayIndexT i = 1; i + pass <= count; ++i) {
            if (GetServerAt(i)->GetOrder() > GetServerAt(i + 1)->GetOrder()) {
                Swap(i, i + 1);
                swapped = true;
            }
        }
        if (!swapped) {
            break;
        }
    }
}

void CHVLDAPServerList::AssignFrom(const CHVLDAPServerList& other) {
    // Without this test a self-assignment would empty the list before it is written out.
    if (&other == this) {
        return;
    }
    EmptyListAndDeleteContents();
    CNBReqBuffer buffer;
    other.WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    ReadFromReqBuffer(buffer);
}

void CHVLDAPServerList::EmptyListAndDeleteContents() {
    try {
        // The destructor calls this, and an exception leaving a destructor would end the program,
        // so whatever is thrown here is caught and logged.
        RemoveAll();
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVLDAPServerList::EmptyListAndDeleteContents");
    }
}
