#pragma once
// Showing and editing the links between issues: the index entries of items
// (340) and of the issues a filter selects (341, and the web gateway's 342),
// the session's working copy of one link (343 opens it, 344 and 349 change
// it, 345 saves and 346 drops it), the page for adding issues (348) and the
// links of one item (352).
//
// A server-filled response lends what the session keeps (its working link,
// its filter) and owns what it built; a response read from the wire owns
// everything it read and hands it over through the Take accessors, so what
// the receiver does not take is freed with the response.
//
//     CNBRequestLoadEditLinkResp response(request);
//     response.m_link.Lend(session.WorkingLink());
//     response.m_items.Own(std::move(entries));
//     response.PrepareBuffer();
//     ...
//     std::unique_ptr<CLink> link = received.TakeLink();

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_members.h"
#include "model/fields/field_display_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/record_identifier.h"
#include "model/links/link.h"
#include "model/items/tracked_item.h"
#include "model/links/link_manager.h"

enum : int16_t {
    kMsgTypeRetrieveLinkedItemInfo = 340,
    kMsgTypeRetrieveLinkedItemInfoForFilter = 341,
    kMsgTypeWebRetrieveLinkedItemInfoForFilter = 342,
    kMsgTypeLoadEditLink = 343,
    kMsgTypeUpdateEditLink = 344,
    kMsgTypeSaveEditLink = 345,
    kMsgTypeCancelEditLink = 346,
    kMsgTypeLoadAddDefects = 348,
    kMsgTypeAddItemListToLink = 349,
    kMsgTypeRetrieveLinkManager = 352,
};

// The filter ids of 341 and 342 besides a stored filter's record id.
enum : int32_t {
    kLinkFilterNone = 0,
    kLinkFilterSent = -1,
    kLinkFilterSessionDefault = -2,
    kLinkFilterAdHoc = -3,
};

// 342's actions: what follows the action on the wire.
enum : int16_t {
    kLinkSearchText = 0,
    kLinkSearchCurrentFilter = 1,
    kLinkSearchIssueNumber = 2,
    kLinkSearchStoredFilter = 3,
};

// The issue fields (field ids) that 342's search fields 1 to 3 stand for.
inline constexpr int32_t kLinkSearchFieldIds[] = {2, 54, 87};

// A link is edited under its own record lock.
inline constexpr int32_t kLockTypeLink = NBKindCode("link");

// 343's modes.
enum : uint8_t {
    kLinkEditNew = 0,
    kLinkEditChange = 1,
    kLinkEditView = 2,
};

// 344's commands on the issue's item.
enum : int16_t {
    kLinkItemUp = 0,
    kLinkItemDown = 1,
    kLinkItemMakeParent = 2,
    kLinkItemRemove = 3,
};

// The index entries of the project cache's items among the identifiers.
class CNBRequestRetrieveLinkedItemInfo : public CNBRequest {
public:
    CNBRequestRetrieveLinkedItemInfo() : CNBRequest(kMsgTypeRetrieveLinkedItemInfo) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        NBFreshList(ar, m_identifiers);
    }

    CHalvornRecordIdentifierList m_identifiers;
};

class CNBRequestRetrieveLinkedItemInfoResp : public CNBOptionalObjectResponse<CLinkedItemInfoList> {
public:
    CNBRequestRetrieveLinkedItemInfoResp()
        : CNBOptionalObjectResponse(kMsgTypeRetrieveLinkedItemInfo) {}
    explicit CNBRequestRetrieveLinkedItemInfoResp(const CNBRequest& request)
        : CNBOptionalObjectResponse(request) {}
};

class CNBRequestRetrieveLinkedItemInfoForFilter : public CNBRequest {
public:
    CNBRequestRetrieveLinkedItemInfoForFilter()
        : CNBRequest(kMsgTypeRetrieveLinkedItemInfoForFilter) {}

    bool Init() override;
    // The sent-filter id needs the filter it names.
    bool IsValid() override { return m_nFilterId != kLinkFilterSent || m_filter.IsHeld(); }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nFilterId);
        ar.Optional(m_filter);
    }

    // The session takes a sent filter over as its ad-hoc filter.
    std::unique_ptr<CDefectFilter> TakeFilter() { return m_filter.Release(); }

    int32_t m_nFilterId = kLinkFilterSent;
    NBHeld<CDefectFilter> m_filter;
};

// The issues to link by search text, the current filter, an issue number or
// a stored filter; only the action's own members follow it.
class CNBRequestWebRetrieveLinkedItemInfoForFilter : public CNBRequest {
public:
    CNBRequestWebRetrieveLinkedItemInfoForFilter()
        : CNBRequest(kMsgTypeWebRetrieveLinkedItemInfoForFilter) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nAction);
        if (NBGuardedByValue(ar, m_nAction, kLinkSearchText)) {
            ar.Long(m_nSearchField);
            ar.Text(m_strSearchText);
            ar.Byte(m_bAddToFilter);
        }
        if (NBGuardedByValue(ar, m_nAction, kLinkSearchIssueNumber)) {
            ar.Long(m_nIssueNumber);
        }
        if (NBGuardedByValue(ar, m_nAction, kLinkSearchStoredFilter)) {
            ar.Long(m_nFilterId);
        }
    }

    int16_t m_nAction = -1;
    // 1 to 3: an index into kLinkSearchFieldIds, 1-based.
    int32_t m_nSearchField = 0;
    CNBString m_strSearchText;
    // 0 starts from a new filter.
    bool m_bAddToFilter = false;
    int32_t m_nIssueNumber = -1;
    int32_t m_nFilterId = kLinkFilterSent;
};

// Answers 341 and 342 (under the request's type). The filter in use is the
// session's own: lent by the server, owned when read.
class CNBRequestRetrieveLinkedItemInfoForFilterResponse : public CNBRequestResponse {
public:
    CNBRequestRetrieveLinkedItemInfoForFilterResponse()
        : CNBRequestResponse(kMsgTypeRetrieveLinkedItemInfoForFilter) {}
    explicit CNBRequestRetrieveLinkedItemInfoForFilterResponse(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_items);
        ar.Optional(m_filter);
        ar.Long(m_nFilterId);
    }

    std::unique_ptr<CLinkedItemInfoList> TakeItems() { return m_items.Release(); }
    std::unique_ptr<CDefectFilter> TakeFilter() { return m_filter.Release(); }

    NBHeld<CLinkedItemInfoList> m_items;
    NBHeld<CDefectFilter> m_filter;
    // kLinkFilterAdHoc for an ad-hoc filter.
    int32_t m_nFilterId = kLinkFilterNone;
};

class CNBRequestLoadEditLink : public CNBRequest {
public:
    CNBRequestLoadEditLink() : CNBRequest(kMsgTypeLoadEditLink) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nLinkId);
        ar.Byte(m_nMode);
        ar.List(&m_issueIds);
    }

    int32_t m_nLinkId = 0;
    uint8_t m_nMode = kLinkEditNew;
    // The issues of a new link (mode kLinkEditNew).
    CAdvDynamicArray m_issueIds{4};
};

// The session's working link and the index entries of its items, lent; the
// labels and the definitions' pop-up list are the answer's own.
class CNBRequestLoadEditLinkResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditLinkResp() : CNBRequestResponse(kMsgTypeLoadEditLink) {}
    explicit CNBRequestLoadEditLinkResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bEditable);
        ar.Text(m_strLockHolder);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_definitions);
        ar.Optional(m_link);
        ar.Optional(m_items);
        ar.Byte(m_bLinkValid);
        ar.Byte(m_bHasRight137);
        ar.Byte(m_bDefinitionHasParent);
        ar.Text(m_strInvalidReason);
    }

    std::unique_ptr<CLink> TakeLink() { return m_link.Release(); }
    std::unique_ptr<CLinkedItemInfoList> TakeItems() { return m_items.Release(); }

    // 0 when another session holds the link's lock, named by m_strLockHolder.
    bool m_bEditable = true;
    CNBString m_strLockHolder;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int16_t m_nFeatureFlags = 0;
    // "<not set>" and the link definitions, the link's own selected.
    CNBDropdownData m_definitions;
    NBHeld<CLink> m_link;
    NBHeld<CLinkedItemInfoList> m_items;
    bool m_bLinkValid = false;
    bool m_bHasRight137 = false;
    bool m_bDefinitionHasParent = false;
    CNBString m_strInvalidReason;
};

// Answered with a plain response.
class CNBRequestUpdateEditLink : public CNBRequest {
public:
    CNBRequestUpdateEditLink() : CNBRequest(kMsgTypeUpdateEditLink) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nDefinitionId);
        ar.Text(m_strComment);
        ar.Short(m_nCommand);
        ar.Long(m_nIssueId);
    }

    int32_t m_nDefinitionId = -1;
    CNBString m_strComment;
    // One of kLinkItemUp ... kLinkItemRemove, or -1 for none.
    int16_t m_nCommand = -1;
    int32_t m_nIssueId = -1;
};

using CNBRequestSaveEditLink = CNBRequestWithoutMembers<kMsgTypeSaveEditLink>;

// When the link is not valid the message text holds the reason.
class CNBRequestSaveEditLinkResp : public CNBRequestResponse {
public:
    CNBRequestSaveEditLinkResp() : CNBRequestResponse(kMsgTypeSaveEditLink) {}
    explicit CNBRequestSaveEditLinkResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override {
        m_bLinkValid = false;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bLinkValid);
    }

    bool m_bLinkValid = false;
};

// Answered with a plain response.
using CNBRequestCancelEditLink = CNBRequestWithoutMembers<kMsgTypeCancelEditLink>;

using CNBRequestLoadAddDefects = CNBRequestWithoutMembers<kMsgTypeLoadAddDefects>;

class CNBRequestLoadAddDefectsResp : public CNBRequestResponse {
public:
    CNBRequestLoadAddDefectsResp() : CNBRequestResponse(kMsgTypeLoadAddDefects) {}
    explicit CNBRequestLoadAddDefectsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_filters);
        ar.Optional(m_items);
    }

    std::unique_ptr<CLinkedItemInfoList> TakeItems() { return m_items.Release(); }

    CFieldDisplayNameLookupList m_fieldDisplayNames;
    int16_t m_nFeatureFlags = 0;
    // The filters the user may see, the issue list's filter selected.
    CNBDropdownData m_filters;
    NBHeld<CLinkedItemInfoList> m_items;
};

// Answered with a plain response.
class CNBRequestAddItemListToLink : public CNBRequest {
public:
    CNBRequestAddItemListToLink() : CNBRequest(kMsgTypeAddItemListToLink) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_issueIds);
    }

    CAdvDynamicArray m_issueIds{4};
};

class CNBRequestRetrieveLinkManager : public CNBRequest {
public:
    CNBRequestRetrieveLinkManager() : CNBRequest(kMsgTypeRetrieveLinkManager) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        m_item.Members(ar);
    }

    // Kind 0 and record id -1 by default.
    CHalvornRecordIdentifier m_item;
};

// The links of one item with the entries of their items; none for kind 0,
// record id -1, an item outside the session's list or one without links.
class CNBRequestRetrieveLinkManagerResp : public CNBOptionalObjectResponse<CLinkManager> {
public:
    CNBRequestRetrieveLinkManagerResp() : CNBOptionalObjectResponse(kMsgTypeRetrieveLinkManager) {}
    explicit CNBRequestRetrieveLinkManagerResp(const CNBRequest& request)
        : CNBOptionalObjectResponse(request) {}
};
