#pragma once
// CNBDbRDBMSConnection: one RDBMS connection definition of the server
// database (a row of RDBMSCNCTS), which projects in an RDBMS name by record
// id. CNBDbRDBMSConnectionList owns its definitions.
//
// Wire form: record part; int16 type (0 ODBC, 1 Oracle); texts host, port,
// data source, user name, password; int32 maximum and minimum connections;
// the port again (read into the same member, the second value kept); text
// connection options; the choices in their dropdown form. The password is
// held in clear; the administration program gets it as a placeholder
// (WriteMembersForClient) or as its mask (WriteMembersMasked).

#include <array>
#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "model/serverdb/secret_form.h"

class CNBDbRDBMSConnection : public CItemWithDBRecordId {
public:
    // Record part, type, five texts, two numbers, two texts, the choices' count.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 2 + 5 * 4 + 2 * 4 + 2 * 4 + 4;

    CNBDbRDBMSConnection() = default;

    NB_MEMBERS_IO
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // A placeholder that comes back keeps the stored password.
    bool ReadMembersFromClient(CNBReqBuffer& buffer);
    bool WriteMembersMasked(CNBReqBuffer& buffer) const;
    std::array<CNBString*, 1> Secrets() { return {&m_strPassword}; }

    template <class Ar>
    void Members(Ar& ar, NBSecretForm form = NBSecretForm::kServer) {
        CItemWithDBRecordId::Members(ar);
        ar.Short(m_nType);
        ar.Text(m_strHostName);
        ar.Text(m_strPort);
        ar.Text(m_strDataSource);
        ar.Text(m_strUserName);
        NBSecretMember(ar, m_strPassword, form);
        ar.Long(m_nMaxConnections);
        ar.Long(m_nMinConnections);
        ar.Text(m_strPort);
        ar.Text(m_strOptions);
        NBFreshList(ar, m_choices);
    }

    [[nodiscard]] std::unique_ptr<CNBDbRDBMSConnection> Clone() const;
    bool CopyFrom(const CNBDbRDBMSConnection& other);

    enum : int16_t { kStoredODBC = 0, kStoredOracle = 1 };
    // The database layer's connection type of the stored kind: ODBC gives 2,
    // Oracle 3, anything else 0.
    int16_t GetConnectionKind() const;
    // 2 stores ODBC, 3 Oracle; another kind leaves the type as it is.
    void SetConnectionKind(int16_t kind);
    // The same stored type and data source (ignoring case); for Oracle also
    // the same user and host (ignoring case) and exactly the same port. Texts
    // of different length differ; a null text counts as empty.
    bool Matches(int16_t type, const char* dataSource, const char* userName, const char* hostName,
                 const char* port) const;
    bool IsSameDataSource(const CNBDbRDBMSConnection& other) const;

    // The stored type's name (GetRDBMSConnectionTypeName).
    const char* GetTypeName() const;
    // The entry checks of a connection dialog, in order; the first failure's
    // text goes into error.
    bool Validate(CNBString& error) const;

    int16_t m_nType = kStoredODBC;
    CNBString m_strHostName;
    CNBString m_strDataSource;
    CNBString m_strUserName;
    CNBString m_strPassword;
    int32_t m_nMaxConnections = 999;
    int32_t m_nMinConnections = 1;
    CNBString m_strPort;
    CNBString m_strOptions;
    // What the administration program shows with the definition; not stored.
    CNBDropdownData m_choices;
};

// 0 "ODBC", 1 "ORACLE", anything else "Undefined".
const char* GetRDBMSConnectionTypeName(int16_t type);

class CNBDbRDBMSConnectionList : public CItemWithDBRecordIdList {
public:
    CNBDbRDBMSConnectionList() = default;

    CItemWithDBRecordId* CreateItem() const override { return new CNBDbRDBMSConnection; }
    int32_t GetMinItemWireBytes() const override { return CNBDbRDBMSConnection::kMinWireBytes; }
    // The list form with every password as the placeholder.
    bool WriteForClient(CNBReqBuffer& buffer) const;
    // Empties this list, then takes copies of the other's definitions.
    bool CopyFrom(const CNBDbRDBMSConnectionList& other);

    CNBDbRDBMSConnection* GetConnectionAt(ArrayIndexT index) const {
        return GetRecordAt<CNBDbRDBMSConnection>(index);
    }
    CNBDbRDBMSConnection* FindConnection(int32_t id) const {
        return static_cast<CNBDbRDBMSConnection*>(FindByRecordId(id));
    }
    void EmptyListAndDeleteContents() { RemoveAll(); }
};

// The list form of a record list whose records write their client form.
template <class Record>
bool NBWriteListForClient(const CItemWithDBRecordIdList& list, CNBReqBuffer& buffer) {
    buffer.WriteLong(static_cast<int32_t>(list.GetCount()));
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        list.GetRecordAt<Record>(i)->WriteMembersForClient(buffer);
    }
    return true;
}

// Empties the list, then reads the other's list form into it.
bool NBCopyListThroughWire(const CItemWithDBRecordIdList& from, CItemWithDBRecordIdList& to);
