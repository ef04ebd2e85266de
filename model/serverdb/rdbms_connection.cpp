/*
 * Writes, copies, compares and checks the definitions of RDBMS connections. The client and masked
 * forms run through the record's single member list, with the secret form deciding how the
 * password appears, so the layout is the same in each. Copying a list also goes over the wire
 * form, by way of a scratch buffer. Matches decides whether two definitions mean the same data
 * source, and Validate checks the entries before use without changing the record.
 */
#include "model/serverdb/rdbms_connection.h"

#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

bool CNBDbRDBMSConnection::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
}

bool CNBDbRDBMSConnection::WriteMembersMasked(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kMask);
}

std::unique_ptr<CNBDbRDBMSConnection> CNBDbRDBMSConnection::Clone() const {
    return NBCopyThroughWire(*this);
}

bool CNBDbRDBMSConnection::CopyFrom(const CNBDbRDBMSConnection& other) {
    return NBCopyIntoThroughWire(other, *this);
}

// Stored types and connection kinds are numbered differently: stored 0 is kind 2 and stored 1 is
// kind 3. An unknown stored type gives kind 0, which SetConnectionKind ignores, so passing the
// kind back leaves that type as it was.
int16_t CNBDbRDBMSConnection::GetConnectionKind() const {
    switch (m_nType) {
        case kStoredODBC:
            return 2;
        case kStoredOracle:
            return 3;
        default:
            return 0;
    }
}

void CNBDbRDBMSConnection::SetConnectionKind(int16_t kind) {
    if (kind == 2) {
        m_nType = kStoredODBC;
    } else if (kind == 3) {
        m_nType = kStoredOracle;
    }
}

namespace {

// Reading null as an empty text lets callers pass a missing user, host or port, which then matches
// only an empty member.
bool SameText(const CNBString& mine, const char* other, bool ignoreCase) {
    return mine.Compare(other ? other : "", ignoreCase) == 0;
}

}  // namespace

bool CNBDbRDBMSConnection::Matches(int16_t type, const char* dataSource, const char* userName,
                                   const char* hostName, const char* port) const {
    if (type != m_nType || !SameText(m_strDataSource, dataSource, true)) {
        return false;
    }
    // Any type but Oracle is settled by the data source name alone, so two ODBC definitions with
    // different users still match. The password takes no part for either type.
    if (m_nType != kStoredOracle) {
        return true;
    }
    return SameText(m_strUserName, userName, true) && SameText(m_strHostName, hostName, true) &&
           SameText(m_strPort, port, false);
}

bool CNBDbRDBMSConnection::IsSameDataSource(const CNBDbRDBMSConnection& other) const {
    return Matches(other.m_nType, other.m_strDataSource, other.m_strUserName, other.m_strHostName,
                   other.m_strPort);
}

bool CNBDbRDBMSConnectionList::WriteForClient(CNBReqBuffer& buffer) const {
    return NBWriteListForClient<CNBDbRDBMSConnection>(*this, buffer);
}

bool CNBDbRDBMSConnectionList::CopyFrom(const CNBDbRDBMSConnectionList& other) {
    return NBCopyListThroughWire(other, *this);
}

bool NBCopyListThroughWire(const CItemWithDBRecordIdList& from, CItemWithDBRecordIdList& to) {
    // The target is emptied before the source is written, so the two must be different lists; a
    // list copied onto itself would lose its entries first.
    to.RemoveAll();
    CNBReqBuffer buffer;
    from.WriteToReqBuffer(buffer);
    // Writing leaves the position behind the last entry, so it has to go back to the body before
    // the read.
    buffer.RewindToBody();
    return to.ReadFromReqBuffer(buffer);
}

// Call this on the record that already holds the stored password. On a fresh record a returned
// placeholder would keep the empty password.
bool CNBDbRDBMSConnection::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return NBReadKeepingSecrets(*this, buffer);
}

const char* GetRDBMSConnectionTypeName(int16_t type) {
    switch (type) {
        case CNBDbRDBMSConnection::kStoredODBC:
            return "ODBC";
        case CNBDbRDBMSConnection::kStoredOracle:
            return "ORACLE";
        default:
            return "Undefined";
    }
}

const char* CNBDbRDBMSConnection::GetTypeName() const {
    return GetRDBMSConnectionTypeName(m_nType);
}

bool CNBDbRDBMSConnection::Validate(CNBString& error) const {
    // Sets the text and returns false in one step, so every check below can leave at once. On
    // success error is not touched and may still hold an earlier text.
    auto fail = [&error](const char* text) {
        error.Assign(text);
        return false;
    };
    if (m_nType != kStoredODBC && m_nType != kStoredOracle) {
        return fail("Select a connection type from Connection Type list.");
    }
    if (m_nType == kStoredOracle) {
        if (m_strDataSource.IsEmpty()) {
            return fail("You must enter a service name.");
        }
        if (m_strDataSource.GetLength() > 32) {
            return fail("The service name cannot be larger than 32 characters in length.");
        }
        if (m_strHostName.IsEmpty()) {
            return fail("You must enter a host name");
        }
        if (m_strHostName.GetLength() > 128) {
            return fail("The host name cannot be larger than 128 characters in length.");
        }
        // The port is kept as text and has to become a number for the range check; 0 and 65536
        // both fail.
        const int32_t port = m_strPort.ToLong();
        if (port < 1 || port > 65535) {
            return fail("The port must be a valid number between 1 and 65535.");
        }
    } else {
        if (m_strDataSource.IsEmpty()) {
            return fail("You must enter a data source name.");
        }
        if (m_strDataSource.GetLength() > 32) {
            return fail("The data source name cannot be larger than 32 characters in length.");
        }
    }
    // The user name and password are checked only for length, so both may be empty for either
    // type.
    if (m_strUserName.GetLength() > 128) {
        return fail("The username cannot be larger than 128 characters in length.");
    }
    if (m_strPassword.GetLength() > 64) {
        return fail("The password cannot be larger than 64 characters in length.");
    }
    if (m_nMinConnections < 0) {
        return fail("The minimum number of connections must be a valid number between 0 and 999.");
    }
    // Together with the next check this also caps the minimum at 999, which is why no separate
    // test exists. A pair of 0 and 0 passes here and fails below, and 1000 with 1000 is reported
    // as a wrong maximum.
    if (m_nMaxConnections < m_nMinConnections) {
        return fail("The minimum number of connections cannot be greater than the maximum.");
    }
    if (m_nMaxConnections < 1 || m_nMaxConnections > 999) {
        return fail("The maximum number of connections must be a valid number between 1 and 999.");
    }
    return true;
}
