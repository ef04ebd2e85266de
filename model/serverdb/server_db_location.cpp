/*
 * Clears, copies, checks and compares the place where a server keeps its database. The type
 * decides which members count: a native database is described by its directory, an RDBMS by data
 * source, user, password, host and port. Passwords bound for a client leave as the placeholder,
 * and reading the answer keeps the stored one where it comes back unchanged. CopyToRDBMSConnection
 * carries the RDBMS entries over to a connection definition, and SetFromWebFields fills the
 * location from coded form fields.
 */
#include "model/serverdb/server_db_location.h"

#include <cstdlib>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "model/items/tracked_item.h"
#include "model/items/wire_copy.h"
#include "model/serverdb/rdbms_connection.h"

bool CServerDbLocation::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return NBWriteWithSecretsAs(*this, buffer, NBSecretForm::kPlaceholder);
}

void CServerDbLocation::Clear() {
    m_nType = kNoType;
    m_nVendor = kNoVendor;
    for (CNBString* text : {&m_strDataSource, &m_strUserName, &m_strPassword, &m_strOptions,
                            &m_strDirectory, &m_strHostName, &m_strPort}) {
        text->Empty();
    }
    m_nReserved = 0;
}

bool CServerDbLocation::CopyTo(CServerDbLocation& other) const {
    return NBCopyIntoThroughWire(*this, other);
}

// The stored password must already be in this object, because a returned placeholder keeps
// whatever it held before the read.
bool CServerDbLocation::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return NBReadKeepingSecrets(*this, buffer);
}

// The type passed in decides, not m_nType, and the test goes by number: anything up to kNative
// clears the three texts. Host, port, options and directory stay, unlike in Clear.
void CServerDbLocation::ClearRDBMSEntries(int16_t type) {
    if (type <= kNative) {
        m_strDataSource.Assign("");
        m_strUserName.Assign("");
        m_strPassword.Assign("");
    }
}

bool CServerDbLocation::ValidateEntries(CNBString& message) const {
    if (IsRDBMS()) {
        const bool oracle = m_nType == kOracle;
        // The checks stop at the first failure, so message gets the text of one entry only.
        if (!m_strDataSource.CheckLength(&message, oracle ? "service name" : "data source name", 1,
                                         32, true) ||
            !m_strPassword.CheckLength(&message, "password", 0, 64, false)) {
            return false;
        }
        // Oracle needs host, port and user as well. The port is measured as text here, 1 to 5
        // characters, which is room enough for 65535.
        if (oracle) {
            return m_strHostName.CheckLength(&message, "hostname", 1, 128, true) &&
                   m_strPort.CheckLength(&message, "port", 1, 5, true) &&
                   m_strUserName.CheckLength(&message, "username", 1, 128, true);
        }
        // An ODBC user name may be empty, while Oracle asks for at least one character.
        return m_strUserName.CheckLength(&message, "username", 0, 128, false);
    }
    if (m_nType != kNative) {
        // This text is appended, so message should be empty on entry unless earlier text is to
        // stay in front of it.
        message.Append(
            "The selected database type is invalid. Please select a valid database type.");
        return false;
    }
    if (m_strDirectory.IsEmpty()) {
        message.Append("You must enter a database directory.");
        return false;
    }
    return true;
}

bool CServerDbLocation::DiffersFrom(const CServerDbLocation& other, bool compareDirectories) const {
    if (m_nType != other.m_nType) {
        return true;
    }
    auto differs = [](const CNBString& a, const CNBString& b) {
        return a.CompareString(&b, false) != 0;
    };
    // Only the members that lead to the database are compared; a change of options or vendor alone
    // does not count as a difference.
    if (IsRDBMS()) {
        return differs(m_strUserName, other.m_strUserName) ||
               differs(m_strPassword, other.m_strPassword) ||
               differs(m_strDataSource, other.m_strDataSource) ||
               differs(m_strHostName, other.m_strHostName) || differs(m_strPort, other.m_strPort);
    }
    // With compareDirectories off, two native locations are equal whatever their directories. Two
    // locations of the same type that is neither native nor RDBMS are equal too.
    return m_nType == kNative && compareDirectories &&
           differs(m_strDirectory, other.m_strDirectory);
}

bool CServerDbLocation::ReadAndCompare(CNBReqBuffer& buffer, bool compareDirectories) const {
    CServerDbLocation other;
    // Data that cannot be read counts as different. The password is compared as received, so the
    // sender must use the server form; a placeholder would look like another password.
    if (!other.ReadMembersFromReqBuffer(buffer)) {
        return true;
    }
    return DiffersFrom(other, compareDirectories);
}

void CServerDbLocation::CopyToRDBMSConnection(CNBDbRDBMSConnection& connection) const {
    if (!IsRDBMS()) {
        return;
    }
    // Every RDBMS type other than Oracle is stored as ODBC. The connection's record id, limits and
    // options are left alone.
    connection.m_nType = m_nType == kOracle ? CNBDbRDBMSConnection::kStoredOracle
                                            : CNBDbRDBMSConnection::kStoredODBC;
    connection.m_strUserName.AssignString(m_strUserName);
    connection.m_strPassword.AssignString(m_strPassword);
    connection.m_strDataSource.AssignString(m_strDataSource);
    connection.m_strHostName.AssignString(m_strHostName);
    connection.m_strPort.AssignString(m_strPort);
}

void CServerDbLocation::SetFromWebFields(const CNBDropdownData& fields) {
    // Items are numbered from 1. A field that is absent keeps its present value, an unknown code
    // is skipped, and of two items with the same code the later one wins.
    for (int32_t index = 1; index <= fields.GetCount(); ++index) {
        int32_t code = 0;
        CNBString text;
        fields.GetItem(index, &code, &text);
        if (code == NBWireOrderCode("DBTP")) {
            // Text that does not begin with a number gives type 0.
            m_nType = static_cast<int16_t>(std::strtol(text.GetText(), nullptr, 10));
        } else if (code == NBWireOrderCode("HNME")) {
            m_strHostName.AssignString(text);
        } else if (code == NBWireOrderCode("PORT")) {
            m_strPort.AssignString(text);
        } else if (code == NBWireOrderCode("PSWD")) {
            // The form may send back either shown version of the password, so both the placeholder
            // and the mask of the stored one leave it as it is.
            if (!text.Equals(PasswordPlaceholder)) {
                m_strPassword.AssignUnlessMask(text.GetText());
            }
        } else if (code == NBWireOrderCode("UNME")) {
            m_strUserName.AssignString(text);
        } else if (code == NBWireOrderCode("xdst")) {
            m_strDataSource.AssignString(text);
        }
    }
}
