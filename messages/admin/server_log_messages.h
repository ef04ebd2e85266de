#pragma once
// The server log and the project list of the administration program: the
// whole log (80), deleting log entries (81), one filtered and sorted page of
// the log (148), the projects' start-up status (150), the project
// definitions with the server facts the project dialogs need (82), adding,
// editing (83), deleting (84), reordering (85) and creating (86) projects,
// and the directories that can be added as existing projects (98).
//
// Project definitions and RDBMS connections reach the administration
// program with their passwords as the placeholder; what comes back is
// merged against the stored records by the handler.
//
//     CNBRequestDataBaseListResp response(request);
//     response.m_projects.Own(std::move(projects));
//     response.m_connections.CopyFrom(stored);
//     response.PrepareBuffer();

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/admin/admin_members.h"
#include "messages/session/session_messages.h"
#include "model/items/date_member.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/listed_projects.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"

enum : int16_t {
    kMsgTypeLogList = 80,
    kMsgTypeDeleteLog = 81,
    kMsgTypeDataBaseList = 82,
    kMsgTypeAddEditDataBase = 83,
    kMsgTypeDeleteDataBase = 84,
    kMsgTypeSwapDataBase = 85,
    kMsgTypeCreateDataBase = 86,
    kMsgTypeAddDBList = 98,
    kMsgTypeAdminFilteredLogList = 148,
    kMsgTypeAdminServerStartupStatus = 150,
};

// The server kind this server reports to the administration program.
inline constexpr int16_t kAdminServerKind = 1;

using CNBRequestLogList = CNBRequestWithoutMembers<kMsgTypeLogList>;

class CNBRequestLogListResp : public CNBHeldListResponse<CNBLogMessageList> {
public:
    CNBRequestLogListResp() : CNBHeldListResponse(kMsgTypeLogList) { Init(); }
    explicit CNBRequestLogListResp(const CNBRequest& request) : CNBHeldListResponse(request) {
        Init();
    }
};

// Deletes every entry, or the entries up to a date-time; the web gateway
// sends the limit as the text of a date instead.
class CNBRequestDeleteLog : public CNBRequest {
public:
    CNBRequestDeleteLog() : CNBRequest(kMsgTypeDeleteLog) { Init(); }

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bDeleteAll);
        // Always 1 when sent; the date-time follows only when not 0.
        int16_t limitPresent = 1;
        ar.Short(limitPresent);
        if (limitPresent != 0) {
            NBDateMember(ar, m_limit);
        }
        ar.Text(m_strLimitText);
    }

    bool m_bDeleteAll = false;
    CHVDateTime m_limit;
    CNBString m_strLimitText;
};

using CNBRequestDataBaseList = CNBRequestWithoutMembers<kMsgTypeDataBaseList>;

class CNBRequestDataBaseListResp : public CNBRequestResponse {
public:
    CNBRequestDataBaseListResp() : CNBRequestResponse(kMsgTypeDataBaseList) { Init(); }
    explicit CNBRequestDataBaseListResp(const CNBRequest& request) : CNBRequestResponse(request) {
        Init();
    }

    bool Init() override;
    bool BorrowsObjects() const override { return m_projects && !m_projects.IsOwned(); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(8192); });
        CNBRequestResponse::Members(ar);
        if (!WroteKeptProjects(ar)) {
            NBOptionalClientList16(ar, m_projects);
        }
        ar.Byte(m_bProjectPathsAllowed);
        ar.Byte(m_bRDBMSProjectsDestroyable);
        ar.Byte(m_bProjectsLoading);
        if (!WroteKeptConnections(ar)) {
            NBListForClient(ar, m_connections);
        }
        ar.Short(m_nServerKind);
        ar.Text(m_strUnused);
    }

    // Either lists, or the server's kept form of both with the project
    // list's bytes, which the answer writes in their place.
    NBHeld<CNBDbProjectList> m_projects;
    std::shared_ptr<const CNBListedProjects> m_pListed;
    std::shared_ptr<const std::vector<uint8_t>> m_pListedProjectBytes;

    bool m_bProjectPathsAllowed = false;
    bool m_bRDBMSProjectsDestroyable = false;
    bool m_bProjectsLoading = false;
    CNBDbRDBMSConnectionList m_connections;
    int16_t m_nServerKind = kAdminServerKind;
    CNBString m_strUnused;

private:
    // The kept form writes the same bytes as the lists' client form.
    template <class Ar>
    bool WroteKeptProjects(Ar& ar) {
        if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
            if (m_pListed && m_pListedProjectBytes && !m_pListedProjectBytes->empty()) {
                int16_t present = 1;
                ar.Short(present);
                ar.Buffer().AppendBytes(m_pListedProjectBytes->data(),
                                        static_cast<int32_t>(m_pListedProjectBytes->size()));
                return true;
            }
        }
        return false;
    }
    template <class Ar>
    bool WroteKeptConnections(Ar& ar) {
        if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
            if (m_pListed && m_pListedProjectBytes && !m_pListedProjectBytes->empty()) {
                m_pListed->WriteConnections(ar.Buffer());
                return true;
            }
        }
        return false;
    }
};

// Adds the definitions whose record id is -1 and replaces the others.
class CNBRequestAddEditDataBase : public CNBRequest {
public:
    CNBRequestAddEditDataBase() : CNBRequest(kMsgTypeAddEditDataBase) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_projects);
    }

    CNBDbProjectList m_projects;
};

// Answers 83 and 84: whether the directory of the last saved definition exists.
class CNBRequestAddEditDataBaseResp : public CNBRequestResponse {
public:
    CNBRequestAddEditDataBaseResp() : CNBRequestResponse(kMsgTypeAddEditDataBase) {}
    explicit CNBRequestAddEditDataBaseResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_bDirectoryExists = true;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bDirectoryExists);
    }

    bool m_bDirectoryExists = true;
};

// A request whose one member is an array of record ids (84, 297).
class CNBRecordIdsRequest : public CNBRequest {
public:
    explicit CNBRecordIdsRequest(int16_t type) : CNBRequest(type) {}

    bool Init() override {
        m_recordIds.RemoveAllItems();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_recordIds);
    }

    CAdvDynamicArray m_recordIds{4};
};

class CNBRequestDeleteDataBase : public CNBRecordIdsRequest {
public:
    CNBRequestDeleteDataBase() : CNBRecordIdsRequest(kMsgTypeDeleteDataBase) {}
};

// The record ids of the two projects whose places are exchanged.
class CNBRequestSwapDataBase : public CNBRequestTwoNumbers {
public:
    CNBRequestSwapDataBase() : CNBRequestTwoNumbers(kMsgTypeSwapDataBase) {}

    int32_t GetFirstId() const { return m_nFirst; }
    int32_t GetSecondId() const { return m_nSecond; }
};

// A new project and its database, natively or on its RDBMS, from a template
// project or empty.
class CNBRequestCreateDataBase : public CNBRequest {
public:
    CNBRequestCreateDataBase() : CNBRequest(kMsgTypeCreateDataBase) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nTemplateId);
        ar.Byte(m_bFromTemplate);
        ar.Byte(m_bUnused);
        ar.Record(m_project);
    }

    int32_t m_nTemplateId = 0;
    bool m_bFromTemplate = false;
    bool m_bUnused = false;
    CNBDbProject m_project;
};

using CNBRequestAddDBList = CNBRequestWithoutMembers<kMsgTypeAddDBList>;

// The sub-directories of the project folder that can be added (ids 1, 2, ...).
class CNBRequestAddDBListResp : public CNBHeldListResponse<CNBDropdownData> {
public:
    CNBRequestAddDBListResp() : CNBHeldListResponse(kMsgTypeAddDBList) { Init(); }
    explicit CNBRequestAddDBListResp(const CNBRequest& request) : CNBHeldListResponse(request) {
        Init();
    }
};

// Log kinds (1 most severe) and how a page filters by them.
enum : int32_t {
    kLogKindSevereError = 1,
    kLogKindError,
    kLogKindWarning,
    kLogKindUnusualActivity,
    kLogKindInformation,
};
enum : int32_t {
    kLogFilterAndMoreSevere = 0,
    kLogFilterAndLessSevere = 1,
    kLogFilterOnly = 2,
};

class CNBRequestAdminFilteredLogList : public CNBRequest {
public:
    CNBRequestAdminFilteredLogList() : CNBRequest(kMsgTypeAdminFilteredLogList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nLogKind);
        ar.Long(m_nFilterMode);
        ar.Long(m_nPage);
        ar.Long(m_nPageSize);
        ar.Short(m_nSortColumn);
        ar.Byte(m_bDescending);
    }

    // The page size asked for; 0 means 500.
    int32_t GetPageSizeUsed() const { return m_nPageSize == 0 ? 500 : m_nPageSize; }
    // Whether an entry of the kind passes the filter.
    bool PassesFilter(int32_t kind) const;
    // The column of CNBLogMessageFilteredList the page is sorted by: the
    // program numbers the database and user columns the other way round.
    int32_t GetListSortColumn() const;

    int32_t m_nLogKind = 0;
    int32_t m_nFilterMode = 0;
    // Counted from 0.
    int32_t m_nPage = 0;
    int32_t m_nPageSize = 0;
    int16_t m_nSortColumn = 0;
    bool m_bDescending = false;
};

class CNBRequestAdminFilteredLogListResp : public CNBRequestResponse {
public:
    CNBRequestAdminFilteredLogListResp() : CNBRequestResponse(kMsgTypeAdminFilteredLogList) {}
    explicit CNBRequestAdminFilteredLogListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(8192); });
        CNBRequestResponse::Members(ar);
        if constexpr (Ar::kReading) {
            // The readers append.
            m_kinds.RemoveAll();
            m_modes.RemoveAll();
            m_pageDates.DeleteAll();
        }
        ar.List(&m_kinds);
        ar.List(&m_modes);
        ar.Long(m_nRecordCount);
        ar.Long(m_nPage);
        ar.Long(m_nPageSize);
        ar.List(&m_pageDates);
        ar.Short(m_nUnused);
        ar.Byte(m_bUnused);
        ar.List(&m_messages);
    }

    // The five kinds and three modes, the requested ones selected (1-based;
    // 0 when not among them).
    void FillChoices(int32_t kind, int32_t mode);

    CNBDropdownData m_kinds;
    CNBDropdownData m_modes;
    int32_t m_nRecordCount = 0;
    int32_t m_nPage = 0;
    int32_t m_nPageSize = 0;
    // The date-time of each page's first entry, in log order.
    CHVDateTimeList m_pageDates;
    int16_t m_nUnused = 0;
    bool m_bUnused = false;
    CNBLogMessageFilteredList m_messages;
};

using CNBRequestAdminServerStartupStatus =
    CNBRequestWithoutMembers<kMsgTypeAdminServerStartupStatus>;

// The start-up flags of all projects, or-ed.
class CNBRequestAdminServerStartupStatusResp : public CNBRequestOneLongResp {
public:
    // Projects wait for an upgrade.
    static constexpr int32_t kProjectsAwaitUpgrade = 4;

    CNBRequestAdminServerStartupStatusResp()
        : CNBRequestOneLongResp(kMsgTypeAdminServerStartupStatus) {}
    explicit CNBRequestAdminServerStartupStatusResp(const CNBRequest& request)
        : CNBRequestOneLongResp(request, 0) {}
};
