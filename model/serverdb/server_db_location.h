#pragma once
// CServerDbLocation: where a server database lives, a native directory or
// an RDBMS reached through ODBC or Oracle.
//
// Wire form: int16 connection type (1 native, 2 ODBC, 3 Oracle); texts data
// source (the service name for Oracle), user name, password, connection
// options, database directory; int16 RDBMS vendor (0 none, 1 Oracle, 2 SQL
// Server, 3 PostgreSQL); texts host name, port. The password is held in clear; the
// administration program gets it as the placeholder (WriteMembersForClient).

#include <array>
#include <cstdint>

#include "common/archive.h"
#include "common/nb_string.h"
#include "model/serverdb/secret_form.h"

class CNBDbRDBMSConnection;
class CNBDropdownData;
class CNBReqBuffer;

class CServerDbLocation {
public:
    enum : int16_t { kNoType = 0, kNative = 1, kODBC = 2, kOracle = 3 };
    enum : int16_t {
        kNoVendor = 0,
        kVendorOracle = 1,
        kVendorSQLServer = 2,
        kVendorPostgreSQL = 3
    };

    CServerDbLocation() = default;
    virtual ~CServerDbLocation() = default;
    CServerDbLocation(const CServerDbLocation&) = delete;
    CServerDbLocation& operator=(const CServerDbLocation&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // A placeholder that comes back keeps the stored password.
    bool ReadMembersFromClient(CNBReqBuffer& buffer);
    std::array<CNBString*, 1> Secrets() { return {&m_strPassword}; }

    template <class Ar>
    void Members(Ar& ar, NBSecretForm form = NBSecretForm::kServer) {
        ar.Short(m_nType);
        ar.Text(m_strDataSource);
        ar.Text(m_strUserName);
        NBSecretMember(ar, m_strPassword, form);
        ar.Text(m_strOptions);
        ar.Text(m_strDirectory);
        ar.Short(m_nVendor);
        ar.Text(m_strHostName);
        ar.Text(m_strPort);
    }

    // Type and vendor 0, every text empty.
    void Clear();
    // A native type (or none) keeps no data source, user name or password.
    void ClearRDBMSEntries(int16_t type);
    // Through the wire: the other location reads what this one writes.
    bool CopyTo(CServerDbLocation& other) const;
    bool IsRDBMS() const { return m_nType == kODBC || m_nType == kOracle; }

    int16_t m_nType = kNoType;
    CNBString m_strDataSource;
    CNBString m_strUserName;
    CNBString m_strPassword;
    CNBString m_strOptions;
    CNBString m_strDirectory;
    int16_t m_nVendor = kNoVendor;
    CNBString m_strHostName;
    CNBString m_strPort;
    // In memory only; cleared with the rest.
    int32_t m_nReserved = 0;

    // True when the entries the type needs are acceptable; otherwise the
    // reason is appended to the message.
    bool ValidateEntries(CNBString& message) const;
    // RDBMS locations compare their login and address exactly; native ones
    // their directories only when asked.
    bool DiffersFrom(const CServerDbLocation& other, bool compareDirectories) const;
    // Reads a location from the buffer and compares; a location that cannot
    // be read differs.
    bool ReadAndCompare(CNBReqBuffer& buffer, bool compareDirectories) const;
    // For an RDBMS type only (2 is stored as 0, 3 as 1).
    void CopyToRDBMSConnection(CNBDbRDBMSConnection& connection) const;
    // The web page's (code, text) fields; a password sent back as the mask
    // the page showed, or as the placeholder, keeps the stored one.
    void SetFromWebFields(const CNBDropdownData& fields);
};
