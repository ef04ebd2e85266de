#pragma once
// One record of any kind fetched (62) and saved (63) by its kind and id, the
// check of the filter being edited (114) and the report kinds a user may
// create (125).
//
// The item travels behind its kind code and a presence flag; a report has its
// int16 report kind before it. A reader refuses a kind, or a report kind,
// that no class is made for, since nothing else tells it how long the
// record is.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

enum : int16_t {
    kMsgTypeGetItemToZaziz = 62,
    kMsgTypeSaveItemToZaziz = 63,
    kMsgTypeValidateEditingFilter = 114,
    kMsgTypeGetAllowedReportTypes = 125,
};

// A new record of the class a kind names ('rprt' by its report kind 1 to 4);
// null for any other kind.
[[nodiscard]] std::unique_ptr<CItemToZaziz> NBMakeItemOfKind(int32_t kind, int16_t reportKind);

// The kind, the presence flag and the item; forClient writes a user in its
// client form.
template <class Ar>
void NBItemOfKindMembers(Ar& ar, int32_t& kind, NBHeld<CItemToZaziz>& item, bool forClient) {
    ar.Kind(kind,
            {kItemKindUser, kItemKindCustomer, kItemKindDefect, kItemKindDefectFilter,
             kItemKindLink, kItemKindReport, kItemKindSystem, kItemKindTask, kItemKindUserGroup});
    if (!ar.Presence(item)) {
        return;
    }
    int16_t reportKind = 0;
    if (kind == kItemKindReport) {
        if constexpr (!Ar::kReading) {
            if (const auto* report = dynamic_cast<const CReport*>(item.Get())) {
                reportKind = report->GetReportKind();
            }
        }
        ar.Kind16(reportKind,
                  {kReportKindDetail, kReportKindDistrib, kReportKindList, kReportKindTrend});
    }
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        const auto* user = forClient ? dynamic_cast<const CUser*>(item.Get()) : nullptr;
        if (user) {
            user->WriteMembersForClient(ar.Buffer());
            return;
        }
    }
    ar.Chosen(item, [&] { return NBMakeItemOfKind(kind, reportKind); });
}

// A flag and two int32; the classes that have this form name them.
class CNBRequestFlagAndTwoNumbers : public CNBRequest {
public:
    explicit CNBRequestFlagAndTwoNumbers(int16_t type) : CNBRequest(type) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bFlag);
        ar.Long(m_nFirst);
        ar.Long(m_nSecond);
    }

protected:
    bool m_bFlag = false;
    int32_t m_nFirst = 0;
    int32_t m_nSecond = 0;
};

class CNBRequestGetItemToZaziz : public CNBRequestFlagAndTwoNumbers {
public:
    CNBRequestGetItemToZaziz() : CNBRequestFlagAndTwoNumbers(kMsgTypeGetItemToZaziz) {}

    // The client opens the item for editing: the server locks it.
    bool GetLock() const { return m_bFlag; }
    void SetLock(bool lock) { m_bFlag = lock; }
    int32_t GetRecordId() const { return m_nFirst; }
    void SetRecordId(int32_t id) { m_nFirst = id; }
    int32_t GetRecordKind() const { return m_nSecond; }
    void SetRecordKind(int32_t kind) { m_nSecond = kind; }
};

class CNBRequestGetItemToZazizResp : public CNBRequestResponse {
public:
    CNBRequestGetItemToZazizResp() : CNBRequestResponse(kMsgTypeGetItemToZaziz) {}
    explicit CNBRequestGetItemToZazizResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    // Whether the security group travels with the item's kind.
    static bool KindCarriesGroup(int32_t kind) {
        return kind == kItemKindUser || kind == kItemKindCustomer;
    }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
        CNBRequestResponse::Members(ar);
        NBItemOfKindMembers(ar, m_nRecordKind, m_item, true);
        ar.Optional(m_recordLock);
        if constexpr (Ar::kReading) {
            const bool absent = ar.Buffer().IsAbsentListNext();
            m_pRecordList = std::make_unique<CNBRecordList>();
            if (!ar.List(m_pRecordList.get()) || absent) {
                m_pRecordList.reset();  // sent absent, or cut off
            }
        } else {
            ar.List(m_pRecordList.get());
        }
        ar.Byte(m_bNotLoggedOn);
        if constexpr (Ar::kReading) {
            // No group follows a set flag for another kind: the rest would
            // be misread.
            if (ar.Presence(m_userGroup)) {
                if (KindCarriesGroup(m_nRecordKind)) {
                    ar.Object(m_userGroup);
                } else {
                    ar.Refuse();
                }
            }
        } else {
            NBHeld<CUserGroup> none;
            ar.Optional(KindCarriesGroup(m_nRecordKind) ? m_userGroup : none);
        }
        ar.Optional(m_linkManager);
        ar.Optional(m_linkedItems);
    }

    int32_t m_nRecordKind = 0;
    // Lent from the cache by the server.
    NBHeld<CItemToZaziz> m_item;
    // Another session's lock on the item, when the request asked for one.
    NBHeld<CRecordLock> m_recordLock;
    // For a customer: the issues the customer reported.
    std::unique_ptr<CNBRecordList> m_pRecordList;
    // For a user or customer: no other session of that user is open.
    bool m_bNotLoggedOn = false;
    // Sent only with a user or customer; lent from the cache by the server.
    NBHeld<CUserGroup> m_userGroup;
    NBHeld<CLinkManager> m_linkManager;
    NBHeld<CLinkedItemInfoList> m_linkedItems;
};

// Answered with a plain response.
class CNBRequestSaveItemToZaziz : public CNBRequest {
public:
    CNBRequestSaveItemToZaziz() : CNBRequest(kMsgTypeSaveItemToZaziz) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
        CNBRequest::Members(ar);
        NBItemOfKindMembers(ar, m_nRecordKind, m_item, false);
        ar.Byte(m_bCheckOtherSessions);
        ar.Text(m_strFormerLoginName);
    }

    int32_t m_nRecordKind = 0;
    NBHeld<CItemToZaziz> m_item;
    // The server then checks whether the user has a session elsewhere.
    bool m_bCheckOtherSessions = false;
    // The user's login name before this save; empty when none.
    CNBString m_strFormerLoginName;
};

class CNBRequestValidateEditingFilter : public CNBRequest {
public:
    CNBRequestValidateEditingFilter() : CNBRequest(kMsgTypeValidateEditingFilter) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nFilterId);
        ar.Byte(m_bAdvancedFind);
        ar.Byte(m_bSecondAdvancedFind);
    }

    // -1: a new filter.
    int32_t m_nFilterId = -1;
    // Check the session's advanced-find filter instead.
    bool m_bAdvancedFind = false;
    // Check the second advanced-find filter (when the first flag is clear).
    bool m_bSecondAdvancedFind = false;
};

// Results of the filter check.
enum : int32_t {
    kFilterCheckValid = 0,
    kFilterCheckUnclosedParenthesis = 1,
    kFilterCheckUnopenedParenthesis = 2,
    kFilterCheckMissingConnector = 3,
    kFilterCheckMissingRestriction = 4,
    kFilterCheckNameTaken = 5,
    kFilterCheckNameEmpty = 6,
};

// m_nValue: the check's result; the layout of 44's response.
class CNBRequestValidateEditingFilterResp : public CNBRequestOneLongResp {
public:
    CNBRequestValidateEditingFilterResp()
        : CNBRequestOneLongResp(kMsgTypeValidateEditingFilter, kFilterCheckValid) {}
    explicit CNBRequestValidateEditingFilterResp(const CNBRequest& request)
        : CNBRequestOneLongResp(request, kFilterCheckValid) {}
};

using CNBRequestGetAllowedReportTypes = CNBRequestWithoutMembers<kMsgTypeGetAllowedReportTypes>;

class CNBRequestGetAllowedReportTypesResp : public CNBRequestResponse {
public:
    CNBRequestGetAllowedReportTypesResp() : CNBRequestResponse(kMsgTypeGetAllowedReportTypes) {}
    explicit CNBRequestGetAllowedReportTypesResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nFeatureFlags);
        if constexpr (Ar::kReading) {
            // Both readers append.
            m_reportKinds.RemoveAll();
            m_fieldDisplayNames.EmptyListAndDeleteContents();
        }
        ar.List(&m_reportKinds);
        ar.List(&m_fieldDisplayNames);
    }

    int16_t m_nFeatureFlags = 0;
    // The report kinds the user may create, by report kind id.
    CNBDropdownData m_reportKinds;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};
