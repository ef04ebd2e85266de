#pragma once
// Upgrading projects of older formats and converting projects between
// native and RDBMS storage: the administration program's messages that
// carry whole project lists (324-329, 351), the web administration pages'
// conversation (317, 330-338, the session keeping the state between them),
// the server-database conversion's progress (320) and the analyze report
// (353), which this server does not produce.
//
// User conflicts go to clients in their client form: both users' passwords
// as the placeholder. RDBMS connections go in theirs.

#include <cstdint>
#include <type_traits>

#include "common/adv_dynamic_array.h"
#include "common/archive.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/web/web_page_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/users/user_conflict.h"

enum : int16_t {
    kMsgTypeWebAdminActivateProjects = 317,
    kMsgTypeAdminGetServerDbConvertStatus = 320,
    kMsgTypeUpgradeNBProject = 324,
    kMsgTypeConfirmUpgradeNBProject = 325,
    kMsgTypeCancelUpgradeNBProject = 326,
    kMsgTypeContinueUpgradeNBProject = 327,
    kMsgTypeAdminVerifyTablesExistForRDBMSConn = 328,
    kMsgTypeAdminCreateTablesForProjectDB = 329,
    kMsgTypeWebAdminBeginUpgradeNBProject = 330,
    kMsgTypeWebAdminConfirmUpgradeNBProject = 331,
    kMsgTypeWebAdminContinueUpgradeNBProject = 332,
    kMsgTypeWebAdminGetProjectInfoForDestination = 333,
    kMsgTypeWebAdminSaveProjectDestination = 334,
    kMsgTypeWebAdminGetUserConflictList = 335,
    kMsgTypeWebAdminGetUserConflict = 336,
    kMsgTypeWebAdminSaveUserConflict = 337,
    kMsgTypeWebAdminCancelUserConflict = 338,
    kMsgTypeAdminVerifyProjectNameAndDirAreUnique = 351,
    kMsgTypeAdminRunAnalyzeReportHTML = 353,
};

// The conversion worker's status codes.
enum : int32_t {
    kConvertStatusRunning = 12,
    kConvertStatusDone = 13,
    kConvertStatusFailed = 14,
    kConvertStatusUnknown = 15,
};

// What happens to the other data of a user the account server knows.
enum : int32_t {
    kUserDataRuleKeep = 1,
    kUserDataRuleFillEmpty = 2,
    kUserDataRuleReplace = 3,
};

// How the web upgrade handles user conflicts.
enum : int32_t {
    kUserConflictModeNone = 0,
    kUserConflictModeAutomatic = 1,
    kUserConflictModeListFirst = 2,
};

// Storage of a destination project, and the RDBMS vendors.
enum : int16_t {
    kDestinationNative = 1,
    kDestinationRDBMS = 2,
    kRDBMSVendorOracle = 1,
    kRDBMSVendorSQLServer = 2,
};

// Attachments below this size (MB) go into the database by default.
inline constexpr int32_t kDefaultAttachmentSizeLimit = 10;

namespace nb_upgrade {

// An embedded number array; its reader appends, so a reused message is
// emptied first.
template <class Ar>
void IdArray(Ar& ar, CAdvDynamicArray& ids) {
    if constexpr (Ar::kReading) {
        ids.RemoveAllItems();
    }
    ar.List(&ids);
}

// An embedded list (conflicts, projects, connections), in its client form
// when written.
template <class Ar, class List>
void ListForClient(Ar& ar, List& list) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        list.WriteForClient(ar.Buffer());
    } else {
        ar.List(&list);
    }
}

}  // namespace nb_upgrade

// Sets the active flag of each listed project.
class CNBWebAdminActivateProjectsRequest : public CNBRequest {
public:
    CNBWebAdminActivateProjectsRequest() : CNBRequest(kMsgTypeWebAdminActivateProjects) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        nb_upgrade::IdArray(ar, m_projectIds);
        ar.Byte(m_bActive);
    }

    CAdvDynamicArray m_projectIds{4};
    bool m_bActive = false;
};

using CNBWebAdminActivateProjectsResponse =
    CNBResponseWithoutMembers<kMsgTypeWebAdminActivateProjects>;

using CNBReqAdminGetServerDbConvertStatus =
    CNBRequestWithoutMembers<kMsgTypeAdminGetServerDbConvertStatus>;

class CNBReqAdminGetServerDbConvertStatusResp : public CNBRequestResponse {
public:
    CNBReqAdminGetServerDbConvertStatusResp()
        : CNBRequestResponse(kMsgTypeAdminGetServerDbConvertStatus) {}
    explicit CNBReqAdminGetServerDbConvertStatusResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_strNotes.Empty();
        m_nConvertStatus = 0;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Text(m_strNotes);
        ar.Long(m_nConvertStatus);
    }

    // The worker's status lines since the last call, joined with CR LF.
    CNBString m_strNotes;
    int32_t m_nConvertStatus = 0;
};

using CNBCancelUpgradeNBProjectRequest = CNBRequestWithoutMembers<kMsgTypeCancelUpgradeNBProject>;
using CNBCancelUpgradeNBProjectResponse = CNBResponseWithoutMembers<kMsgTypeCancelUpgradeNBProject>;

// The web upgrade's first step: which projects, and upgrade or convert.
class CNBWebAdminBeginUpgradeNBProjectRequest : public CNBRequest {
public:
    CNBWebAdminBeginUpgradeNBProjectRequest() : CNBRequest(kMsgTypeWebAdminBeginUpgradeNBProject) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        nb_upgrade::IdArray(ar, m_projectIds);
        ar.Byte(m_bConvert);
    }

    CAdvDynamicArray m_projectIds{4};
    bool m_bConvert = false;
};

class CNBWebAdminBeginUpgradeNBProjectResponse : public CNBRequestResponse {
public:
    CNBWebAdminBeginUpgradeNBProjectResponse()
        : CNBRequestResponse(kMsgTypeWebAdminBeginUpgradeNBProject) {}
    explicit CNBWebAdminBeginUpgradeNBProjectResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bChooseDestinations);
        ar.Byte(m_bOlderThanVersion6);
        ar.Byte(m_bActiveProjectChosen);
        ar.Long(m_nProjectCount);
        ar.Byte(m_bNoRDBMSConnection);
    }

    // The server sends it false.
    bool m_bChooseDestinations = false;
    bool m_bOlderThanVersion6 = false;
    // A conversion of an active project is refused.
    bool m_bActiveProjectChosen = false;
    int32_t m_nProjectCount = 0;
    bool m_bNoRDBMSConnection = false;
};

// Mode, rule, attachments in the database, their size limit: the four
// members of the web selection's form.
class CNBWebAdminConfirmUpgradeNBProjectRequest : public CNBRequest {
public:
    CNBWebAdminConfirmUpgradeNBProjectRequest()
        : CNBRequest(kMsgTypeWebAdminConfirmUpgradeNBProject) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        NBWebSelectionMembers(ar, m_nConflictMode, m_nUserDataRule, m_bAttachmentsInDatabase,
                              m_nAttachmentSizeLimit);
    }

    int32_t m_nConflictMode = kUserConflictModeNone;
    int32_t m_nUserDataRule = 0;
    bool m_bAttachmentsInDatabase = false;
    int32_t m_nAttachmentSizeLimit = kDefaultAttachmentSizeLimit;
};

class CNBWebAdminConfirmUpgradeNBProjectResponse : public CNBRequestResponse {
public:
    CNBWebAdminConfirmUpgradeNBProjectResponse()
        : CNBRequestResponse(kMsgTypeWebAdminConfirmUpgradeNBProject) {}
    explicit CNBWebAdminConfirmUpgradeNBProjectResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_bResolveConflictsFirst = false;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bResolveConflictsFirst);
    }

    // Mode 2: nothing was started.
    bool m_bResolveConflictsFirst = false;
};

using CNBWebAdminContinueUpgradeNBProjectRequest =
    CNBRequestWithoutMembers<kMsgTypeWebAdminContinueUpgradeNBProject>;
using CNBWebAdminContinueUpgradeNBProjectResponse =
    CNBResponseWithoutMembers<kMsgTypeWebAdminContinueUpgradeNBProject>;

// The destination of the project asked for (or of all, converted together).
class CNBWebAdminSaveProjectDestinationRequest : public CNBRequest {
public:
    CNBWebAdminSaveProjectDestinationRequest()
        : CNBRequest(kMsgTypeWebAdminSaveProjectDestination) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nStorageKind);
        ar.Long(m_nConnectionId);
        ar.Text(m_strName);
    }

    int16_t m_nStorageKind = 0;
    int32_t m_nConnectionId = -1;
    // Native: the directory name; RDBMS: the project's name in the database.
    CNBString m_strName;
};

class CNBWebAdminSaveProjectDestinationResponse : public CNBRequestResponse {
public:
    CNBWebAdminSaveProjectDestinationResponse()
        : CNBRequestResponse(kMsgTypeWebAdminSaveProjectDestination) {}
    explicit CNBWebAdminSaveProjectDestinationResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bLeading);
        ar.Byte(m_bOlderThanVersion6);
        ar.Byte(m_bConversion);
        ar.Byte(m_bTablesExist);
        ar.Long(m_nProjectCount);
        ar.Byte(m_bNativeToRDBMS);
    }

    // The server sends it false.
    bool m_bLeading = false;
    bool m_bOlderThanVersion6 = false;
    bool m_bConversion = false;
    // The RDBMS destination holds this version's project tables.
    bool m_bTablesExist = false;
    int32_t m_nProjectCount = 0;
    bool m_bNativeToRDBMS = false;
};

using CNBWebAdminGetUserConflictListRequest =
    CNBRequestWithoutMembers<kMsgTypeWebAdminGetUserConflictList>;

class CNBWebAdminGetUserConflictListResponse : public CNBRequestResponse {
public:
    CNBWebAdminGetUserConflictListResponse()
        : CNBRequestResponse(kMsgTypeWebAdminGetUserConflictList) {}
    explicit CNBWebAdminGetUserConflictListResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_conflicts.EmptyListAndDeleteContents();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_upgrade::ListForClient(ar, m_conflicts);
    }

    // With the resolutions entered so far.
    CNBUserConflictList m_conflicts;
};

// The 1-based position of a conflict in the session's list.
using CNBWebAdminGetUserConflictRequest = CNBRequestWithLong<kMsgTypeWebAdminGetUserConflict>;

class CNBWebAdminGetUserConflictResponse : public CNBRequestResponse {
public:
    CNBWebAdminGetUserConflictResponse() : CNBRequestResponse(kMsgTypeWebAdminGetUserConflict) {}
    explicit CNBWebAdminGetUserConflictResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
            m_conflict.WriteMembersForClient(ar.Buffer());
        } else {
            ar.Record(m_conflict);
        }
    }

    CNBUserConflict m_conflict;
};

// The administrator's resolution of the conflict being edited.
class CNBWebAdminSaveUserConflictRequest : public CNBRequest {
public:
    CNBWebAdminSaveUserConflictRequest() : CNBRequest(kMsgTypeWebAdminSaveUserConflict) {}

    bool Init() override {
        m_resolution = CNBUserConflictResolution();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_resolution);
    }

    CNBUserConflictResolution m_resolution;
};

using CNBWebAdminSaveUserConflictResponse =
    CNBResponseWithoutMembers<kMsgTypeWebAdminSaveUserConflict>;
using CNBWebAdminCancelUserConflictRequest =
    CNBRequestWithoutMembers<kMsgTypeWebAdminCancelUserConflict>;
using CNBWebAdminCancelUserConflictResponse =
    CNBResponseWithoutMembers<kMsgTypeWebAdminCancelUserConflict>;

// Its int32 carries nothing the server reads.
using CNBAdminRunAnalyzeReportHTMLRequest = CNBRequestWithLong<kMsgTypeAdminRunAnalyzeReportHTML>;

// The report's HTML; this server answers status 15 and no text.
class CNBAdminRunAnalyzeReportHTMLResponse : public CNBRequestOneTextResp {
public:
    CNBAdminRunAnalyzeReportHTMLResponse()
        : CNBRequestOneTextResp(kMsgTypeAdminRunAnalyzeReportHTML) {}
    explicit CNBAdminRunAnalyzeReportHTMLResponse(const CNBRequest& request)
        : CNBRequestOneTextResp(request) {}
    CNBString& GetHTML() { return m_strText; }
};

// The administration program's upgrade: the chosen projects are checked and
// marked as being upgraded.
class CNBUpgradeNBProjectRequest : public CNBRequest {
public:
    CNBUpgradeNBProjectRequest() : CNBRequest(kMsgTypeUpgradeNBProject) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_sources);
        ar.Byte(m_bRefuseProjectsInUse);
    }

    CNBDbProjectList m_sources;
    // Status 212 when users are logged on to a listed project.
    bool m_bRefuseProjectsInUse = false;
};

class CNBUpgradeNBProjectResponse : public CNBRequestResponse {
public:
    CNBUpgradeNBProjectResponse() : CNBRequestResponse(kMsgTypeUpgradeNBProject) {}
    explicit CNBUpgradeNBProjectResponse(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override {
        m_bChooseDestinations = false;
        m_bOlderThanVersion6 = false;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bChooseDestinations);
        ar.Byte(m_bOlderThanVersion6);
    }

    // The server sends it false.
    bool m_bChooseDestinations = false;
    // Users then move to the account server and conflicts can arise.
    bool m_bOlderThanVersion6 = false;
};

// Sources and their destinations (one per source, same position).
class CNBConfirmUpgradeNBProjectRequest : public CNBRequest {
public:
    CNBConfirmUpgradeNBProjectRequest() : CNBRequest(kMsgTypeConfirmUpgradeNBProject) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_sources);
        ar.List(&m_destinations);
        ar.Byte(m_bUsersMove);
        ar.Byte(m_bResolveAutomatically);
        ar.Long(m_nUserDataRule);
        ar.Byte(m_bConvert);
        ar.Byte(m_bAttachmentsInDatabase);
        ar.Long(m_nAttachmentSizeLimit);
    }

    CNBDbProjectList m_sources;
    CNBDbProjectList m_destinations;
    bool m_bUsersMove = false;
    // By the rule, noting the changes.
    bool m_bResolveAutomatically = false;
    int32_t m_nUserDataRule = 0;
    bool m_bConvert = false;
    bool m_bAttachmentsInDatabase = false;
    int32_t m_nAttachmentSizeLimit = kDefaultAttachmentSizeLimit;
};

// The conflicts found when the administrator resolves them, and the rule.
class CNBConfirmUpgradeNBProjectResponse : public CNBRequestResponse {
public:
    CNBConfirmUpgradeNBProjectResponse() : CNBRequestResponse(kMsgTypeConfirmUpgradeNBProject) {}
    explicit CNBConfirmUpgradeNBProjectResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_conflicts.EmptyListAndDeleteContents();
        m_nUserDataRule = 0;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_upgrade::ListForClient(ar, m_conflicts);
        ar.Long(m_nUserDataRule);
    }

    CNBUserConflictList m_conflicts;
    // The request's, echoed.
    int32_t m_nUserDataRule = 0;
};

using CNBContinueUpgradeNBProjectResponse =
    CNBResponseWithoutMembers<kMsgTypeContinueUpgradeNBProject>;

// Starts the worker with the administrator's resolutions.
class CNBContinueUpgradeNBProjectRequest : public CNBRequest {
public:
    CNBContinueUpgradeNBProjectRequest() : CNBRequest(kMsgTypeContinueUpgradeNBProject) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_sources);
        ar.List(&m_destinations);
        ar.List(&m_conflicts);
        ar.Long(m_nUserDataRule);
        ar.Byte(m_bConvert);
        ar.Byte(m_bAttachmentsInDatabase);
        ar.Long(m_nAttachmentSizeLimit);
    }

    CNBDbProjectList m_sources;
    CNBDbProjectList m_destinations;
    // The server takes only the resolutions from them.
    CNBUserConflictList m_conflicts;
    int32_t m_nUserDataRule = 0;
    bool m_bConvert = false;
    bool m_bAttachmentsInDatabase = false;
    int32_t m_nAttachmentSizeLimit = kDefaultAttachmentSizeLimit;
};

// Whether a connection's database holds this version's project tables.
class CNBAdminVerifyTablesExistForRDBMSConnRequest : public CNBRequest {
public:
    CNBAdminVerifyTablesExistForRDBMSConnRequest()
        : CNBRequest(kMsgTypeAdminVerifyTablesExistForRDBMSConn) {}

    bool Init() override {
        m_connection.CopyFrom(CNBDbRDBMSConnection());
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_connection);
    }

    CNBDbRDBMSConnection m_connection;
};

class CNBAdminVerifyTablesExistForRDBMSConnResponse : public CNBRequestResponse {
public:
    CNBAdminVerifyTablesExistForRDBMSConnResponse()
        : CNBRequestResponse(kMsgTypeAdminVerifyTablesExistForRDBMSConn) {}
    explicit CNBAdminVerifyTablesExistForRDBMSConnResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_bTablesExist = false;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bTablesExist);
    }

    // False with status 0: none of them, so they can be made.
    bool m_bTablesExist = false;
};

// Makes the project tables in a connection's database.
class CNBAdminCreateTablesForProjectDBRequest : public CNBRequest {
public:
    CNBAdminCreateTablesForProjectDBRequest() : CNBRequest(kMsgTypeAdminCreateTablesForProjectDB) {}

    bool Init() override {
        m_connection.CopyFrom(CNBDbRDBMSConnection());
        m_nVendor = 0;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Record(m_connection);
        ar.Short(m_nVendor);
    }

    CNBDbRDBMSConnection m_connection;
    int16_t m_nVendor = 0;
};

// The four trailing members describe a web upgrade under way.
class CNBAdminCreateTablesForProjectDBResponse : public CNBRequestResponse {
public:
    CNBAdminCreateTablesForProjectDBResponse()
        : CNBRequestResponse(kMsgTypeAdminCreateTablesForProjectDB) {}
    explicit CNBAdminCreateTablesForProjectDBResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bLeading);
        ar.Byte(m_bOlderThanVersion6);
        ar.Byte(m_bConversion);
        ar.Byte(m_bNativeToRDBMS);
        ar.Long(m_nProjectCount);
    }

    // The server sends it false.
    bool m_bLeading = false;
    bool m_bOlderThanVersion6 = false;
    bool m_bConversion = false;
    bool m_bNativeToRDBMS = false;
    int32_t m_nProjectCount = 0;
};

using CNBWebAdminGetProjectInfoForDestinationRequest =
    CNBRequestWithoutMembers<kMsgTypeWebAdminGetProjectInfoForDestination>;

// The connections no destination uses go before the two bools.
class CNBWebAdminGetProjectInfoForDestinationResponse : public CNBRequestResponse {
public:
    CNBWebAdminGetProjectInfoForDestinationResponse()
        : CNBRequestResponse(kMsgTypeWebAdminGetProjectInfoForDestination) {}
    explicit CNBWebAdminGetProjectInfoForDestinationResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_bSeveralProjects = false;
        m_bNativeDestination = false;
        m_connections.RemoveAll();
        m_strProjectName.Empty();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_upgrade::ListForClient(ar, m_connections);
        ar.Byte(m_bSeveralProjects);
        ar.Byte(m_bNativeDestination);
        ar.Text(m_strProjectName);
    }

    // One destination setting serves them all.
    bool m_bSeveralProjects = false;
    bool m_bNativeDestination = false;
    CNBDbRDBMSConnectionList m_connections;
    // The project whose destination is asked next.
    CNBString m_strProjectName;
};

// Checks (or, with make unique, adjusts) the destinations' names and
// directories.
class CNBAdminVerifyProjectNameAndDirAreUniqueRequest : public CNBRequest {
public:
    CNBAdminVerifyProjectNameAndDirAreUniqueRequest()
        : CNBRequest(kMsgTypeAdminVerifyProjectNameAndDirAreUnique) {}

    bool Init() override {
        m_destinations.RemoveAll();
        m_bMakeUnique = false;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_destinations);
        ar.Byte(m_bMakeUnique);
    }

    CNBDbProjectList m_destinations;
    bool m_bMakeUnique = false;
};

// The adjusted destinations; empty after a check without make unique.
class CNBAdminVerifyProjectNameAndDirAreUniqueResponse : public CNBRequestResponse {
public:
    CNBAdminVerifyProjectNameAndDirAreUniqueResponse()
        : CNBRequestResponse(kMsgTypeAdminVerifyProjectNameAndDirAreUnique) {}
    explicit CNBAdminVerifyProjectNameAndDirAreUniqueResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_projects.RemoveAll();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_upgrade::ListForClient(ar, m_projects);
    }

    CNBDbProjectList m_projects;
};
