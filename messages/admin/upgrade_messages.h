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

// A response with nothing but the common body.
template <int16_t kType>
class CNBResponseWithoutMembers : public CNBRequestResponse {
public:
    CNBResponseWithoutMembers() : CNBRequestResponse(kType) {}
    explicit CNBResponseWithoutMembers(const CNBRequest& request) : CNBRequestResponse(request) {}
};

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

// An embedded conflict list, in the client form when written.
template <class Ar>
void ConflictsForClient(Ar& ar, CNBUserConflictList& conflicts) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        conflicts.WriteForClient(ar.Buffer());
    } else {
        ar.List(&conflicts);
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
        nb_upgrade::ConflictsForClient(ar, m_conflicts);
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
