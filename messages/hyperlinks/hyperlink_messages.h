#pragma once
// The project's issue hyperlinks: listing them (273, and the web page of
// 276), deleting them (275), and logging a client on through one (277).
//
// The lists of 273 and 275 go in their client form, every key tail empty:
// the tail is the secret part of a link's token, which 277 accepts as a
// logon. Clients list and delete by record id. Both responses own their list.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/message.h"
#include "messages/lists/record_list_messages.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/defect_hyperlink.h"

enum : int16_t {
    kMsgTypeGetDefectHyperlinkList = 273,
    kMsgTypeDeleteDefectHyperlink = 275,
    kMsgTypeWebGetEditHyperlinkList = 276,
    kMsgTypeHyperlinkLogon = 277,
};

// 277's open modes.
enum : int32_t {
    kHyperlinkOpenEdit = 1,
    // The user lacks right 3.
    kHyperlinkOpenView = 2,
};

// How long the session waits, its cache lock released, before it answers a
// key that decodes but names no stored hyperlink: a brake on guessing.
inline constexpr int32_t kHyperlinkUnknownKeyWaitMs = 10000;

class CNBReqGetDefectHyperlinkList : public CNBRequest {
public:
    CNBReqGetDefectHyperlinkList() : CNBRequest(kMsgTypeGetDefectHyperlinkList) {}

    bool Init() override {
        m_bForEditing = true;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bForEditing);
    }

    // Only editing needs command right 75.
    bool m_bForEditing = true;
};

// The common body and a copy of the project's hyperlinks in client form.
class CNBHyperlinkListResponse : public CNBRequestResponse {
public:
    explicit CNBHyperlinkListResponse(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBHyperlinkListResponse(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override {
        m_list.Reset();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        if (ar.Presence(m_list)) {
            if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
                m_list->WriteForClient(ar.Buffer());
            } else {
                ar.Object(m_list);
            }
        }
    }

    std::unique_ptr<CDefectHyperlinkList> TakeList() { return m_list.Release(); }
    void SetList(std::unique_ptr<CDefectHyperlinkList> list) { m_list.Own(std::move(list)); }
    const CDefectHyperlinkList* GetList() const { return m_list.Get(); }

private:
    NBHeld<CDefectHyperlinkList> m_list;
};

class CNBReqGetDefectHyperlinkListResp : public CNBHyperlinkListResponse {
public:
    CNBReqGetDefectHyperlinkListResp() : CNBHyperlinkListResponse(kMsgTypeGetDefectHyperlinkList) {}
    explicit CNBReqGetDefectHyperlinkListResp(const CNBRequest& request)
        : CNBHyperlinkListResponse(request) {}
};

class CNBReqDeleteDefectHyperlink : public CNBRequest {
public:
    CNBReqDeleteDefectHyperlink() : CNBRequest(kMsgTypeDeleteDefectHyperlink) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_recordIds);
        ar.Byte(m_bReturnList);
    }

    CAdvDynamicArray m_recordIds{4};
    // The answer carries the hyperlinks left after the deletion.
    bool m_bReturnList = false;
};

class CNBReqDeleteDefectHyperlinkResp : public CNBHyperlinkListResponse {
public:
    CNBReqDeleteDefectHyperlinkResp() : CNBHyperlinkListResponse(kMsgTypeDeleteDefectHyperlink) {}
    explicit CNBReqDeleteDefectHyperlinkResp(const CNBRequest& request)
        : CNBHyperlinkListResponse(request) {}
};

class CNBReqWebGetEditHyperlinkList : public CNBRequest {
public:
    CNBReqWebGetEditHyperlinkList() : CNBRequest(kMsgTypeWebGetEditHyperlinkList) {}

    bool Init() override {
        m_nSortField = CDefectHyperlinkList::kSortByRecordIdAlt;
        m_nSortDirection = 1;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nSortField);
        ar.Long(m_nSortDirection);
    }

    // A sort kind of CDefectHyperlinkList.
    int32_t m_nSortField = CDefectHyperlinkList::kSortByRecordIdAlt;
    // 2 sorts backwards.
    int32_t m_nSortDirection = 1;
};

// One pop-up item a hyperlink (its record id, the text the list builds).
class CNBReqWebGetEditHyperlinkListResp : public CNBRequestResponse {
public:
    CNBReqWebGetEditHyperlinkListResp() : CNBRequestResponse(kMsgTypeWebGetEditHyperlinkList) {}
    explicit CNBReqWebGetEditHyperlinkListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_lists::FreshList(ar, m_hyperlinks);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
    }

    CNBDropdownData m_hyperlinks;
    int16_t m_nFeatureFlags = 0;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};

// The logon members, then the key the link carries.
class CNBRequestHyperlinkLogon : public CNBRequestLogon {
public:
    CNBRequestHyperlinkLogon() : CNBRequestLogon(kMsgTypeHyperlinkLogon) {}

    bool Init() override {
        m_strHyperlinkKey.Empty();
        return CNBRequestLogon::Init();
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestLogon::Members(ar);
        // The key logs its holder on: a secret, like a password.
        ar.Secret(m_strHyperlinkKey);
    }

    CNBString m_strHyperlinkKey;
};

class CNBRequestHyperlinkLogonResp : public CNBRequestResponse {
public:
    CNBRequestHyperlinkLogonResp() : CNBRequestResponse(kMsgTypeHyperlinkLogon) {}
    explicit CNBRequestHyperlinkLogonResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Secret(m_strHyperlinkKey);
        ar.Text(m_strUserName);
        ar.Text(m_strUnused);
        ar.Long(m_nIssueId);
        ar.Long(m_nOpenMode);
    }

    // The request's key, sent back.
    CNBString m_strHyperlinkKey;
    // With status 176, when the options let the name show: the link's user.
    CNBString m_strUserName;
    // The issue server leaves it empty.
    CNBString m_strUnused;
    int32_t m_nIssueId = -1;
    int32_t m_nOpenMode = kHyperlinkOpenEdit;
};
