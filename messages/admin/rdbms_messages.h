#pragma once
// RDBMS connection definitions and project definitions, edited one at a
// time in the administration session: connections open (288), follow the
// dialog's changes (350), are tested (287), kept (290), abandoned (291) or
// deleted (289); projects open with an edit mode (298), follow the dialog's
// changes (299), list what a connection's database offers (296), are saved
// (300) or abandoned (301), and RDBMS projects are destroyed (297).
//
// The connection dialog shows the stored password as its mask, a row of '*'
// of the same length (288, 350 and the tested connection of 287); a mask
// that comes back keeps the stored password. The project answers (298, 299)
// send every connection password as the placeholder.
//
//     CNBRequestAdminAddEditRDBMSConnectionResp response(request);
//     response.m_connection.CopyFrom(workingCopy);
//     response.m_nConnectionId = workingCopy.GetRecordID();

#include <cstdint>

#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/admin/admin_members.h"
#include "messages/admin/server_log_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"

enum : int16_t {
    kMsgTypeTestConnection = 287,
    kMsgTypeAdminAddEditRDBMSConnection = 288,
    kMsgTypeAdminDeleteRDBMSConnection = 289,
    kMsgTypeAdminUpdateRDBMSConnection = 290,
    kMsgTypeAdminCancelRDBMSConnection = 291,
    kMsgTypeGetAvailProjectsForRDBMS = 296,
    kMsgTypeDestroyRDBMSProject = 297,
    kMsgTypeAdminAddEditProject = 298,
    kMsgTypeAdminUpdateEditProject = 299,
    kMsgTypeAdminSaveEditProject = 300,
    kMsgTypeAdminCancelEditProject = 301,
    kMsgTypeUpdateOnRDBMSConnectionChange = 350,
};

// What a web session's connection test stands for.
enum : int32_t {
    kTestedConnection = 0,
    kTestedServerDbLocation = 1,
    kTestedConversionDestination = 2,
};

// The result of a connection test.
enum : int32_t {
    kConnectionTestPassed = 0,
    kConnectionTestFailed = 1,
    kConnectionTestException = 2,
};

// The connection as entered, and the id of the connection it edits, whose
// stored password a mask stands for.
class CNBRequestTestConnection : public CNBRequest {
public:
    CNBRequestTestConnection() : CNBRequest(kMsgTypeTestConnection) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_connection);
        ar.Long(m_nConnectionId);
        ar.Long(m_nLocationKind);
    }

    CNBDbRDBMSConnection m_connection;
    int32_t m_nConnectionId = 0;
    int32_t m_nLocationKind = kTestedConnection;
};

class CNBRequestTestConnectionResp : public CNBRequestResponse {
public:
    CNBRequestTestConnectionResp() : CNBRequestResponse(kMsgTypeTestConnection) {}
    explicit CNBRequestTestConnectionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nResult);
        ar.Text(m_strReport);
        NBRecordShownAs(ar, m_connection, NBSecretForm::kMask);
    }

    // Failed until the test says otherwise.
    int32_t m_nResult = kConnectionTestFailed;
    // Lines ending in CR LF.
    CNBString m_strReport;
    CNBDbRDBMSConnection m_connection;
};

// The id of the connection to edit, 0 to add one.
using CNBRequestAdminAddEditRDBMSConnection =
    CNBRequestWithLong<kMsgTypeAdminAddEditRDBMSConnection>;

// Answers 288 and 350: the session's working copy, its password as the mask.
class CNBRequestAdminAddEditRDBMSConnectionResp : public CNBRequestResponse {
public:
    CNBRequestAdminAddEditRDBMSConnectionResp()
        : CNBRequestResponse(kMsgTypeAdminAddEditRDBMSConnection) {
        Init();
    }
    explicit CNBRequestAdminAddEditRDBMSConnectionResp(const CNBRequest& request)
        : CNBRequestResponse(request) {
        Init();
    }

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        NBRecordShownAs(ar, m_connection, NBSecretForm::kMask);
        if constexpr (Ar::kReading) {
            m_dataSources.DeleteAll();
        }
        ar.List(&m_dataSources);
        ar.Long(m_nConnectionId);
        ar.Byte(m_bUsedByActiveProject);
        ar.Byte(m_bUsedByInactiveProjectInUse);
        ar.Short(m_nUnused);
        ar.Text(m_strUnused);
    }

    CNBDbRDBMSConnection m_connection;
    // The system ODBC data sources of the server machine.
    CNBStringList m_dataSources;
    int32_t m_nConnectionId = 0;
    bool m_bUsedByActiveProject = false;
    bool m_bUsedByInactiveProjectInUse = false;
    int16_t m_nUnused = 1;
    CNBString m_strUnused;
};

using CNBRequestAdminDeleteRDBMSConnection = CNBRequestWithLong<kMsgTypeAdminDeleteRDBMSConnection>;
using CNBRequestAdminDeleteRDBMSConnectionResp =
    CNBResponseWithoutMembers<kMsgTypeAdminDeleteRDBMSConnection>;

// A connection record, then the id of the connection it stands for (290,
// 350): the record comes first on the wire.
class CNBConnectionWithIdRequest : public CNBRequest {
public:
    explicit CNBConnectionWithIdRequest(int16_t type) : CNBRequest(type) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_connection);
        ar.Long(m_nConnectionId);
    }

    int32_t m_nConnectionId = 0;
    CNBDbRDBMSConnection m_connection;
};

class CNBRequestAdminUpdateRDBMSConnection : public CNBConnectionWithIdRequest {
public:
    CNBRequestAdminUpdateRDBMSConnection()
        : CNBConnectionWithIdRequest(kMsgTypeAdminUpdateRDBMSConnection) {}
};
using CNBRequestAdminUpdateRDBMSConnectionResp =
    CNBResponseWithoutMembers<kMsgTypeAdminUpdateRDBMSConnection>;

using CNBRequestAdminCancelRDBMSConnection = CNBRequestWithLong<kMsgTypeAdminCancelRDBMSConnection>;
using CNBRequestAdminCancelRDBMSConnectionResp =
    CNBResponseWithoutMembers<kMsgTypeAdminCancelRDBMSConnection>;

class CNBRequestUpdateOnRDBMSConnectionChange : public CNBConnectionWithIdRequest {
public:
    CNBRequestUpdateOnRDBMSConnectionChange()
        : CNBConnectionWithIdRequest(kMsgTypeUpdateOnRDBMSConnectionChange) {}
};

class CNBRequestGetAvailProjectsForRDBMS : public CNBRequest {
public:
    CNBRequestGetAvailProjectsForRDBMS() : CNBRequest(kMsgTypeGetAvailProjectsForRDBMS) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_connection);
    }

    CNBDbRDBMSConnection m_connection;
};

// The projects in the connection's database this server does not list yet:
// id 1 for a project of another issue server, else 0; the project's name.
class CNBRequestGetAvailProjectsForRDBMSResp : public CNBRequestResponse {
public:
    enum : int32_t { kThisServersProject = 0, kOtherServersProject = 1 };

    CNBRequestGetAvailProjectsForRDBMSResp()
        : CNBRequestResponse(kMsgTypeGetAvailProjectsForRDBMS) {}
    explicit CNBRequestGetAvailProjectsForRDBMSResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_projects.RemoveAll();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        NBFreshList(ar, m_projects);
    }

    CNBDropdownData m_projects;
};

class CNBRequestDestroyRDBMSProject : public CNBRecordIdsRequest {
public:
    CNBRequestDestroyRDBMSProject() : CNBRecordIdsRequest(kMsgTypeDestroyRDBMSProject) {}
};
using CNBRequestDestroyRDBMSProjectResp = CNBResponseWithoutMembers<kMsgTypeDestroyRDBMSProject>;

// How a project is opened for editing.
enum : int32_t {
    kProjectEditNew = 0,
    kProjectEditFromTemplate = 1,
    kProjectEditExisting = 2,
    kProjectEditAddExisting = 3,
};

class CNBRequestAdminAddEditProject : public CNBRequest {
public:
    CNBRequestAdminAddEditProject() : CNBRequest(kMsgTypeAdminAddEditProject) { Init(); }

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nEditMode);
        ar.Long(m_nProjectId);
        ar.Long(m_nTemplateId);
    }

    int32_t m_nEditMode = kProjectEditNew;
    int32_t m_nProjectId = -1;
    int32_t m_nTemplateId = -1;
};

// What the project dialog needs besides the working copy: the connections
// (passwords as the placeholder), the directories that can be added (native
// projects of mode 3) and per connection the projects it offers (RDBMS
// projects of mode 3).
class CNBProjectDialogResponse : public CNBRequestResponse {
public:
    explicit CNBProjectDialogResponse(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBProjectDialogResponse(const CNBRequest& request) : CNBRequestResponse(request) {}

    CNBDbProject m_project;
    bool m_bProjectPathsAllowed = false;
    CNBDbRDBMSConnectionList m_connections;
    CNBDropdownData m_directories;
    CNBDropdownDataList m_connectionProjects;

protected:
    void ClearDialogMembers();
    template <class Ar>
    void DialogMembers(Ar& ar, bool* destroyable) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        NBRecordShownAs(ar, m_project, NBSecretForm::kPlaceholder);
        ar.Byte(m_bProjectPathsAllowed);
        NBListForClient(ar, m_connections);
        if (destroyable) {
            ar.Byte(*destroyable);
        }
        if constexpr (Ar::kReading) {
            // The readers append.
            m_directories.RemoveAll();
            m_connectionProjects.DeleteAll();
        }
        ar.List(&m_directories);
        ar.List(&m_connectionProjects);
    }
};

class CNBRequestAdminAddEditProjectResp : public CNBProjectDialogResponse {
public:
    CNBRequestAdminAddEditProjectResp() : CNBProjectDialogResponse(kMsgTypeAdminAddEditProject) {}
    explicit CNBRequestAdminAddEditProjectResp(const CNBRequest& request)
        : CNBProjectDialogResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        DialogMembers(ar, &m_bRDBMSProjectsDestroyable);
        ar.Byte(m_bUnused);
    }

    bool m_bRDBMSProjectsDestroyable = false;
    bool m_bUnused = true;
};

// The project as edited so far and the edit mode.
class CNBRequestAdminUpdateEditProject : public CNBRequest {
public:
    CNBRequestAdminUpdateEditProject() : CNBRequest(kMsgTypeAdminUpdateEditProject) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_project);
        ar.Long(m_nEditMode);
    }

    CNBDbProject m_project;
    int32_t m_nEditMode = kProjectEditNew;
};

class CNBRequestAdminUpdateEditProjectResp : public CNBProjectDialogResponse {
public:
    CNBRequestAdminUpdateEditProjectResp()
        : CNBProjectDialogResponse(kMsgTypeAdminUpdateEditProject) {}
    explicit CNBRequestAdminUpdateEditProjectResp(const CNBRequest& request)
        : CNBProjectDialogResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        DialogMembers(ar, nullptr);
    }
};

class CNBRequestAdminSaveEditProject : public CNBRequest {
public:
    CNBRequestAdminSaveEditProject() : CNBRequest(kMsgTypeAdminSaveEditProject) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_project);
        ar.Long(m_nEditMode);
        ar.Byte(m_bKeepWorkingCopy);
    }

    CNBDbProject m_project;
    int32_t m_nEditMode = kProjectEditNew;
    // Saves the working copy as it stands instead of the project sent.
    bool m_bKeepWorkingCopy = false;
};

class CNBRequestAdminSaveEditProjectResp : public CNBRequestResponse {
public:
    CNBRequestAdminSaveEditProjectResp() : CNBRequestResponse(kMsgTypeAdminSaveEditProject) {}
    explicit CNBRequestAdminSaveEditProjectResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_strUnused.Empty();
        m_bDirectoryExists = true;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Text(m_strUnused);
        ar.Byte(m_bDirectoryExists);
    }

    CNBString m_strUnused;
    bool m_bDirectoryExists = true;
};

using CNBRequestAdminCancelEditProject = CNBRequestWithoutMembers<kMsgTypeAdminCancelEditProject>;
using CNBRequestAdminCancelEditProjectResp =
    CNBResponseWithoutMembers<kMsgTypeAdminCancelEditProject>;
