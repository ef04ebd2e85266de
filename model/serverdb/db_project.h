#pragma once
// CNBDbProject: one project definition of the server database (a row of
// NBDBS) with the project's load state and a copy of its RDBMS connection,
// which the server fills when it reads the list. CNBDbProjectList owns its
// projects and keeps them in list order.
//
// Wire form: record part; texts description, directory; int16 list order;
// bytes active, web login, other logins, compact always, compact once;
// int16 project type (1 native, 2 RDBMS); int32 RDBMS connection id; texts
// project name, UUID, version, notes; byte needs upgrade; int32 load status;
// text load status; int32 session count; the connection in its own form.

#include <array>
#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/secret_form.h"

class CNBProjectInfo;

class CNBDbProject : public CItemWithDBRecordId {
public:
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 2 * 4 + 2 + 5 +
                                             2 + 4 + 4 * 4 + 1 + 4 + 4 + 4 +
                                             CNBDbRDBMSConnection::kMinWireBytes;

    CNBDbProject() = default;

    NB_MEMBERS_IO
    // The connection's password as the placeholder.
    bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // A placeholder that comes back keeps the stored password.
    bool ReadMembersFromClient(CNBReqBuffer& buffer);
    std::array<CNBString*, 1> Secrets() { return m_connection.Secrets(); }

    template <class Ar>
    void Members(Ar& ar, NBSecretForm form = NBSecretForm::kServer) {
        DefinitionMembers(ar);
        StateMembers(ar);
        ConnectionMembers(ar, form);
    }
    // The three runs of the wire form: what the row holds, the load state
    // the server adds, the connection's copy.
    template <class Ar>
    void DefinitionMembers(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_strDescription);
        ar.Text(m_strDirectory);
        ar.Short(m_nListOrder);
        ar.Byte(m_bActive);
        ar.Byte(m_bWebLogin);
        ar.Byte(m_bOtherLogins);
        ar.Byte(m_bCompactAlways);
        ar.Byte(m_bCompactOnce);
        ar.Short(m_nProjectType);
        ar.Long(m_nConnectionId);
        ar.Text(m_strProjectName);
        ar.Text(m_strProjectUUID);
        ar.Text(m_strProjectVersion);
        ar.Text(m_strNotes);
        ar.Byte(m_bNeedsUpgrade);
    }
    template <class Ar>
    void StateMembers(Ar& ar) {
        StateMembers(ar, m_nLoadStatus, m_strLoadStatusText, m_nSessionCount);
    }
    // The same run from values held elsewhere.
    template <class Ar>
    static void StateMembers(Ar& ar, int32_t& loadStatus, CNBString& loadStatusText,
                             int32_t& sessionCount) {
        ar.Long(loadStatus);
        ar.Text(loadStatusText);
        ar.Long(sessionCount);
    }
    template <class Ar>
    void ConnectionMembers(Ar& ar, NBSecretForm form) {
        if (form == NBSecretForm::kServer) {
            ar.Record(m_connection);
        } else {
            m_connection.Members(ar, form);
        }
    }

    [[nodiscard]] std::unique_ptr<CNBDbProject> Clone() const;
    // Without its trailing dots and blanks; null changes nothing.
    void SetDbPath(const char* path);

    enum : int16_t { kNativeProject = 1, kRDBMSProject = 2 };

    CNBString m_strDescription;
    CNBString m_strDirectory;
    int16_t m_nListOrder = 0;
    bool m_bActive = true;
    bool m_bWebLogin = true;
    bool m_bOtherLogins = true;
    bool m_bCompactAlways = false;
    bool m_bCompactOnce = false;
    int16_t m_nProjectType = kNativeProject;
    // 0 or -1 when the project has none.
    int32_t m_nConnectionId = 0;
    CNBDbRDBMSConnection m_connection;
    CNBString m_strProjectName;
    CNBString m_strProjectUUID;
    CNBString m_strProjectVersion;
    CNBString m_strNotes;
    int32_t m_nSessionCount = 0;
    bool m_bNeedsUpgrade = false;
    int32_t m_nLoadStatus = 0;
    CNBString m_strLoadStatusText;
};

class CNBDbProjectList : public CItemWithDBRecordIdList {
public:
    CNBDbProjectList() = default;

    CItemWithDBRecordId* CreateItem() const override { return new CNBDbProject; }
    int32_t GetMinItemWireBytes() const override { return CNBDbProject::kMinWireBytes; }
    // In list order: behind the last project whose list order is not above
    // the new one's, so equal orders keep the order of adding.
    bool AddItem(CItemWithDBRecordId* item) override;
    // Ownership passes to the list: a project that cannot be added is deleted.
    bool AddInListOrder(CNBDbProject* project);
    bool WriteForClient(CNBReqBuffer& buffer) const;
    // Empties this list, then takes copies of the other's projects.
    bool CopyFrom(const CNBDbProjectList& other);

    CNBDbProject* GetProjectAt(ArrayIndexT index) const { return GetRecordAt<CNBDbProject>(index); }
    CNBDbProject* FindProject(int32_t id) const {
        return static_cast<CNBDbProject*>(FindByRecordId(id));
    }
    void EmptyListAndDeleteContents() { RemoveAll(); }

    // Projects not marked deleted that use the connection definition.
    int32_t CountProjectsUsingRDBMSConnection(int32_t connectionId) const;
    int32_t CountActiveProjectsUsingRDBMSConnection(int32_t connectionId) const;
    // Inactive ones that still have sessions.
    int32_t CountInactiveProjectsInUseOnRDBMSConnection(int32_t connectionId) const;
    // The UUID compared byte for byte.
    bool ContainsProjectUUID(const CNBProjectInfo& info) const;
    // False when another project has the same directory, or, for a project in
    // an RDBMS, the same project name (whatever the other's type), both
    // compared byte for byte.
    bool IsProjectUnique(const CNBDbProject& project) const;

private:
    template <class Test>
    int32_t CountOnConnection(int32_t connectionId, Test test) const;
};
