#pragma once
// What the source-control and help-desk servers send the issue server as
// peers: the logon to one project (1024), the source-control server's issue
// lists, filters, column settings, fix-event form and file attachments
// (174, 175, 266, 279, 283 to 285), and the help-desk server's detail
// reports and new issues (1025, 1026).
//
// Optional objects follow a byte presence flag, except in 284's response and
// 285 (int16). The peer records' readers append, so every held object is
// read into a new one. 1026's response has no common response body: a
// failure shows only in the header's error bit.
//
//     CNBRequestServerFetchFullDefectDataForNBProIntegrationResp answer(request);
//     answer.m_filters.Make().FillOffered(projectFilters, userId);

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "model/events/defect_event.h"
#include "model/items/attach_scm_file_to_defect.h"
#include "model/items/date_member.h"
#include "model/scm/scm_session_data.h"

enum : int16_t {
    kMsgTypeServerFetchFullDefectDataForNBProIntegration = 174,
    kMsgTypeServerAttachSCMFileToDefectActions = 175,
    kMsgTypeServerFetchDefectListByFilterID = 266,
    kMsgTypeServerFetchDefectFilterList = 279,
    kMsgTypeServerFetchDefectEventForNBProIntegration = 283,
    kMsgTypeServerFetchDefectSpecificDataForNBProIntegration = 284,
    kMsgTypeServerSaveDefectEvent = 285,
    kMsgTypeServerLogon = 1024,
    kMsgTypeServerDetailReport = 1025,
    kMsgTypeServerDefectAdd = 1026,
};

// The longest detail report a help-desk server is sent.
inline constexpr int32_t kServerDetailReportMaxBytes = 7000000;

// Answered with a plain response (status 1 unknown project, 3 unknown user,
// 4 wrong password, 108 inactive user).
class CNBRequestServerLogon : public CNBRequest {
public:
    CNBRequestServerLogon() : CNBRequest(kMsgTypeServerLogon) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nProjectId);
        ar.Text(m_strUserName);
        ar.Secret(m_strPassword);
    }

    int32_t m_nProjectId = 0;
    CNBString m_strUserName;
    CNBString m_strPassword;
};

// The user name, compared without regard to case.
using CNBRequestServerFetchFullDefectDataForNBProIntegration =
    CNBRequestWithText<kMsgTypeServerFetchFullDefectDataForNBProIntegration>;

class CNBRequestServerFetchFullDefectDataForNBProIntegrationResp : public CNBRequestResponse {
public:
    CNBRequestServerFetchFullDefectDataForNBProIntegrationResp()
        : CNBRequestResponse(kMsgTypeServerFetchFullDefectDataForNBProIntegration) {}
    explicit CNBRequestServerFetchFullDefectDataForNBProIntegrationResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_rows);
        ar.Optional(m_filters);
        ar.Optional(m_columns);
        ar.Optional(m_renamableFields);
    }

    // Absent when the user lacks right 3 or right 104.
    NBHeld<CSCMExpandedNBDefectRecordList> m_rows;
    NBHeld<CSCMNBDefectFilterList> m_filters;
    NBHeld<CSCMNBDefectColumnUserSettings> m_columns;
    NBHeld<CSCMNBDefectRenamableFields> m_renamableFields;
};

// Answered with a plain response, or status 44 and the names of the files
// whose issues another session held (the send-only class below).
class CNBRequestServerAttachSCMFileToDefectActions : public CNBRequest {
public:
    CNBRequestServerAttachSCMFileToDefectActions()
        : CNBRequest(kMsgTypeServerAttachSCMFileToDefectActions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        NBFreshList(ar, m_files);
    }

    CAttachSCMFileToDefectList m_files;
};

// Sent only: the issue server's factory reads a 175 response as a plain one.
class CNBRequestServerAttachSCMFileToDefectActionsResp : public CNBRequestResponse {
public:
    CNBRequestServerAttachSCMFileToDefectActionsResp()
        : CNBRequestResponse(kMsgTypeServerAttachSCMFileToDefectActions) {}
    explicit CNBRequestServerAttachSCMFileToDefectActionsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_lockedFiles);
    }

    NBHeld<CNBStringList> m_lockedFiles;
};

class CNBRequestServerFetchDefectListByFilterID : public CNBRequest {
public:
    CNBRequestServerFetchDefectListByFilterID()
        : CNBRequest(kMsgTypeServerFetchDefectListByFilterID) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strUserName);
        ar.Long(m_nFilterId);
        ar.Byte(m_nUnused1);
        ar.Byte(m_nUnused2);
    }

    CNBString m_strUserName;
    // 0 or -1: no filter.
    int32_t m_nFilterId = 0;
    // Sent by the peer, not read by the server.
    uint8_t m_nUnused1 = 0;
    uint8_t m_nUnused2 = 0;
};

class CNBRequestServerFetchDefectListByFilterIDResp : public CNBRequestResponse {
public:
    CNBRequestServerFetchDefectListByFilterIDResp()
        : CNBRequestResponse(kMsgTypeServerFetchDefectListByFilterID) {}
    explicit CNBRequestServerFetchDefectListByFilterIDResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_rows);
        ar.Optional(m_columnLabels);
        ar.Optional(m_renamableFields);
    }

    NBHeld<CSCMExpandedNBDefectRecordList> m_rows;
    NBHeld<CNBStringList> m_columnLabels;
    NBHeld<CSCMNBDefectRenamableFields> m_renamableFields;
};

using CNBRequestServerFetchDefectFilterList =
    CNBRequestWithoutMembers<kMsgTypeServerFetchDefectFilterList>;

class CNBRequestServerFetchDefectFilterListResp : public CNBRequestResponse {
public:
    CNBRequestServerFetchDefectFilterListResp()
        : CNBRequestResponse(kMsgTypeServerFetchDefectFilterList) {}
    explicit CNBRequestServerFetchDefectFilterListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_filters);
    }

    NBHeld<CSCMNBDefectFilterList> m_filters;
};

using CNBRequestServerFetchDefectEventForNBProIntegration =
    CNBRequestWithoutMembers<kMsgTypeServerFetchDefectEventForNBProIntegration>;

class CNBRequestServerFetchDefectEventForNBProIntegrationResp : public CNBRequestResponse {
public:
    CNBRequestServerFetchDefectEventForNBProIntegrationResp()
        : CNBRequestResponse(kMsgTypeServerFetchDefectEventForNBProIntegration) {}
    explicit CNBRequestServerFetchDefectEventForNBProIntegrationResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_fixEvent);
    }

    // Absent when the project has no source-control event.
    NBHeld<CSCMNBProDefectEvent> m_fixEvent;
};

// The issue number (not the record id).
using CNBRequestServerFetchDefectSpecificDataForNBProIntegration =
    CNBRequestWithLong<kMsgTypeServerFetchDefectSpecificDataForNBProIntegration>;

class CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp : public CNBRequestResponse {
public:
    CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp()
        : CNBRequestResponse(kMsgTypeServerFetchDefectSpecificDataForNBProIntegration) {}
    explicit CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp(
        const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bEventAllowed);
        NBDateMember(ar, m_lastEventDate);
        NBDateMember(ar, m_unusedDate);
        ar.Optional16(m_customFieldValues);
    }

    // The source-control event may be entered on the issue now.
    bool m_bEventAllowed = false;
    CHVDateTime m_lastEventDate;
    // Not set by the server.
    CHVDateTime m_unusedDate;
    // The pop-up values of the event's active custom fields (ids above 300).
    NBHeld<CListOfFieldDropdownList> m_customFieldValues;
};

// Answered with a plain response (status 11 for a missing issue).
class CNBRequestServerSaveDefectEvent : public CNBRequest {
public:
    CNBRequestServerSaveDefectEvent() : CNBRequest(kMsgTypeServerSaveDefectEvent) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nDefectRecordId);
        ar.Optional16(m_event);
    }

    int32_t m_nDefectRecordId = 0;
    // The handler may take it over (Release).
    NBHeld<CDefectEvent> m_event;
};

class CNBRequestServerDetailReport : public CNBRequest {
public:
    CNBRequestServerDetailReport() : CNBRequest(kMsgTypeServerDetailReport) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordKind);
        if constexpr (Ar::kReading) {
            m_fieldIds.RemoveAllItems();  // the array's reader appends
        }
        ar.List(&m_fieldIds);
    }

    // 'dfct', 'user', 'cust', 'ugrp' or 'scfg'; another is answered status 11.
    int32_t m_nRecordKind = 0;
    CAdvDynamicArray m_fieldIds{4};
};

class CNBRequestServerDetailReportResp : public CNBRequestOneTextResp {
public:
    CNBRequestServerDetailReportResp() : CNBRequestOneTextResp(kMsgTypeServerDetailReport) {}
    explicit CNBRequestServerDetailReportResp(const CNBRequest& request)
        : CNBRequestOneTextResp(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([this](CNBReqBuffer& b) {
            b.SetGrowthStep(4096);
            b.EnsureSize(b.GetLength() + m_strText.GetLength() + 512, true);
        });
        CNBRequestOneTextResp::Members(ar);
    }

    CNBString& GetReportText() { return m_strText; }
};

class CNBRequestServerDefectAdd : public CNBRequest {
public:
    CNBRequestServerDefectAdd() : CNBRequest(kMsgTypeServerDefectAdd) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nTicketId);
        ar.Long(m_nUnused);
        NBFreshList(ar, m_fieldValues);
    }

    // Becomes the new issue's ticket id.
    int32_t m_nTicketId = 0;
    // Not read by the server.
    int32_t m_nUnused = 0;
    // Item id: the field number, its four bytes reversed; text: the value.
    CNBDropdownData m_fieldValues;
};

// No status or message text travels: the two numbers follow the session id.
class CNBRequestServerDefectAddResp : public CNBRequestResponse {
public:
    CNBRequestServerDefectAddResp() : CNBRequestResponse(kMsgTypeServerDefectAdd) {}
    explicit CNBRequestServerDefectAddResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nFirst);
        ar.Long(m_nSecond);
    }

    // Left at 0 by the server.
    int32_t m_nFirst = 0;
    int32_t m_nSecond = 0;
};
