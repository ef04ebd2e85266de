#pragma once
// Field defaults and required fields (133 to 136 for the web gateway, 215
// and 216 for the Windows client), edited under the 'fldd' lock, and the
// web gateway's item-by-item editing of one pop-up list (151 to 158).
//
// Every pop-up list request starts with the list code and, for the lists of
// custom fields, the field's owning record id and position:
//
//     CNBRequestAddEditPopupList add;
//     add.m_nListCode = kPopupListIssueField;
//     add.m_nOwnerRecordId = 0;
//     add.m_nFieldPosition = 3;
//     add.m_nItem = 1;
//     add.m_strName = "Crash";
//
// Lists and locks follow a bool presence byte; a read message owns what it
// made. 151's item list is lent by the session's editing copy.

#include <cstdint>

#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/config_page_response.h"
#include "messages/fields/custom_field_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"

enum : int16_t {
    kMsgTypeLoadEditFieldDefaultList = 133,
    kMsgTypeUpdateFieldDefaultList = 134,
    kMsgTypeSaveEditFieldDefaultList = 135,
    kMsgTypeCancelEditFieldDefaultList = 136,
    kMsgTypeLoadEditPopupList = 151,
    kMsgTypeCancelEditPopupList = 152,
    kMsgTypeSaveEditPopupList = 153,
    kMsgTypeMoveEditPopupList = 154,
    kMsgTypeSortEditPopupList = 155,
    kMsgTypeAddEditPopupList = 156,
    kMsgTypeDeleteEditPopupList = 157,
    kMsgTypeDeleteCheckPopupList = 158,
    kMsgTypeGetFieldDefListForReqFldsDefValsEdit = 215,
    kMsgTypeSaveReqFldsDefValsEdit = 216,
};

// The record lock of the field defaults and required fields.
inline constexpr int32_t kLockCodeFieldDefaults = NBKindCode("fldd");

// 133's field groups; event n of the workflow's order is group n + 5.
enum : int16_t {
    kFieldGroupNone = 0,
    kFieldGroupGeneral = 1,
    kFieldGroupFoundBy = 2,
    kFieldGroupCustom = 3,
    kFieldGroupFirstEvent = 6,
};

// The list codes of the pop-up list requests. The fixed lists are edited
// under a record lock of their own code.
inline constexpr int32_t kPopupListComponents = NBKindCode("comp");
inline constexpr int32_t kPopupListFixedResolutions = NBKindCode("fres");
inline constexpr int32_t kPopupListPriorities = NBKindCode("prio");
inline constexpr int32_t kPopupListProducts = NBKindCode("prod");
inline constexpr int32_t kPopupListClosedResolutions = NBKindCode("reso");
inline constexpr int32_t kPopupListReproducibility = NBKindCode("rpro");
inline constexpr int32_t kPopupListSeverities = NBKindCode("sevr");
inline constexpr int32_t kPopupListStates = NBKindCode("stat");
inline constexpr int32_t kPopupListTypes = NBKindCode("type");
inline constexpr int32_t kPopupListDispositions = NBKindCode("usta");
inline constexpr int32_t kPopupListVersions = NBKindCode("vrsn");
// The items of a custom pop-up field: an issue field, a field of the
// workflow event being edited, an issue field edited with the custom field
// definitions, a workflow event's drop-down field.
inline constexpr int32_t kPopupListIssueField = NBKindCode("dfct");
inline constexpr int32_t kPopupListEventField = NBKindCode("wflw");
inline constexpr int32_t kPopupListIssueFieldWithDefinitions = NBKindCode("zddc");
inline constexpr int32_t kPopupListEventDropdown = NBKindCode("eddi");

// One of the eleven fixed lists of issues.
bool NBIsFixedPopupList(int32_t code);
// A list of a custom field's items, named by owning record id and position.
bool NBIsFieldPopupList(int32_t code);
// The title 151 answers for a fixed list (empty for 'sevr' and 'stat');
// null for any other code, whose title is the field's name.
const char* NBFixedPopupListTitle(int32_t code);

// 151's relationship role bits.
enum : int32_t {
    kFieldRoleParent = 0x01,
    kFieldRoleChild = 0x10,
};

// 157's replacement that is stored with the deleted item as it comes.
inline constexpr int32_t kPopupReplacementKept = -4;

class CNBRequestLoadEditFieldDefaultList : public CNBRequest {
public:
    CNBRequestLoadEditFieldDefaultList() : CNBRequest(kMsgTypeLoadEditFieldDefaultList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nFieldGroup);
        ar.Long(m_nRecordType);
    }

    int16_t m_nFieldGroup = kFieldGroupNone;
    // Not read by the server.
    int32_t m_nRecordType = kRecordKindDefect;
};

class CNBResponseLoadEditFieldDefaultList : public CNBConfigPageResponse {
public:
    CNBResponseLoadEditFieldDefaultList()
        : CNBConfigPageResponse(kMsgTypeLoadEditFieldDefaultList) {}
    explicit CNBResponseLoadEditFieldDefaultList(const CNBRequest& request)
        : CNBConfigPageResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
        CNBConfigPageResponse::Members(ar);
        ar.Short(m_nUnused);
        ar.Optional(m_fieldGroups);
        ar.Optional(m_definitions);
    }

    int16_t m_nUnused = 0;
    // The field groups, valued by group number.
    NBHeld<CNBDropdownData> m_fieldGroups;
    // The requested group's definitions with their pop-up items; none for
    // group 0.
    NBHeld<CNBFieldDefinitionListEditObj> m_definitions;
};

class CNBRequestUpdateFieldDefaultList : public CNBRequest {
public:
    CNBRequestUpdateFieldDefaultList() : CNBRequest(kMsgTypeUpdateFieldDefaultList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
        CNBRequest::Members(ar);
        ar.Short(m_nUnused);
        ar.Optional(m_definitions);
    }

    int16_t m_nUnused = 0;
    // Only the definitions with the changed mark count.
    NBHeld<CNBFieldDefinitionListEditObj> m_definitions;
};

using CNBRequestSaveEditFieldDefaultList =
    CNBRequestWithoutMembers<kMsgTypeSaveEditFieldDefaultList>;
using CNBRequestCancelEditFieldDefaultList =
    CNBRequestWithoutMembers<kMsgTypeCancelEditFieldDefaultList>;

// 215: the record type whose definitions are wanted.
using CNBRequestGetFieldDefListForReqFldsDefValsEdit =
    CNBRequestWithLong<kMsgTypeGetFieldDefListForReqFldsDefValsEdit>;

// The definitions when the session got the 'fldd' lock, else the holder's
// lock.
class CNBRequestGetFieldDefListForReqFldsDefValsEditResp : public CNBRequestResponse {
public:
    CNBRequestGetFieldDefListForReqFldsDefValsEditResp()
        : CNBRequestResponse(kMsgTypeGetFieldDefListForReqFldsDefValsEdit) {}
    explicit CNBRequestGetFieldDefListForReqFldsDefValsEditResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_definitions);
        ar.Optional(m_lock);
    }

    NBHeld<CNBFieldDefinitionListEditObj> m_definitions;
    NBHeld<CRecordLock> m_lock;
};

class CNBRequestSaveReqFldsDefValsEdit : public CNBRequest {
public:
    CNBRequestSaveReqFldsDefValsEdit() : CNBRequest(kMsgTypeSaveReqFldsDefValsEdit) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_definitions);
        ar.Long(m_nSaveFlags);
    }

    NBHeld<CNBFieldDefinitionListEditObj> m_definitions;
    // Handed unchanged to the saving of the field definitions.
    int32_t m_nSaveFlags = 0;
};

// The list code and, for a custom field's list, the field: 151's request,
// and the start of every pop-up item request.
class CNBPopupListRequest : public CNBRequest {
public:
    explicit CNBPopupListRequest(int16_t type) : CNBRequest(type) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nListCode);
        ar.Long(m_nOwnerRecordId);
        ar.Long(m_nFieldPosition);
    }

    int32_t m_nListCode = 0;
    // 0 for the fixed lists.
    int32_t m_nOwnerRecordId = 0;
    // The low 16 bits count.
    int32_t m_nFieldPosition = 0;
};

class CNBRequestLoadEditPopupList : public CNBPopupListRequest {
public:
    CNBRequestLoadEditPopupList() : CNBPopupListRequest(kMsgTypeLoadEditPopupList) {}
};

class CNBResponseLoadEditPopupList : public CNBRequestResponse {
public:
    CNBResponseLoadEditPopupList() : CNBRequestResponse(kMsgTypeLoadEditPopupList) {}
    explicit CNBResponseLoadEditPopupList(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nItemsOwnerValue);
        ar.Long(m_nListCode);
        ar.Long(m_nOwnerRecordId);
        ar.Long(m_nFieldPosition);
        ar.Text(m_strTitle);
        ar.Byte(m_nLocked);
        ar.Byte(m_nHold);
        ar.Text(m_strLockText);
        ar.Long(m_nFieldRole);
        ar.Long(m_nEditMode);
        ar.Text(m_strLongLabel);
        ar.Text(m_strFieldCode);
        ar.Long(m_nPosition);
        // The list form carries the kind and owner value the list is made for.
        ar.Optional(m_items);
    }

    int32_t m_nItemsOwnerValue = 0;
    int32_t m_nListCode = 0;
    int32_t m_nOwnerRecordId = 0;
    int32_t m_nFieldPosition = 0;
    CNBString m_strTitle;
    // 'Y' while another session holds the list.
    uint8_t m_nLocked = 0;
    // 'Y' when the session holds the configuration hold.
    uint8_t m_nHold = 0;
    CNBString m_strLockText;
    int32_t m_nFieldRole = 0;
    int32_t m_nEditMode = kConfigEditModeChange;
    // Custom-field lists only; the code without its "Z_".
    CNBString m_strLongLabel;
    CNBString m_strFieldCode;
    int32_t m_nPosition = 0;
    // The session's editing copy when sent.
    NBHeld<CFieldItemNameEditObjList> m_items;
};

// 152: the list code whose editing copy the session drops.
using CNBRequestCancelEditPopupList = CNBRequestWithLong<kMsgTypeCancelEditPopupList>;

class CNBRequestSaveEditPopupList : public CNBPopupListRequest {
public:
    CNBRequestSaveEditPopupList() : CNBPopupListRequest(kMsgTypeSaveEditPopupList) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBPopupListRequest::Members(ar);
        ar.Long(m_nListOption);
        ar.Text(m_strName);
        ar.Text(m_strLongLabel);
        ar.Text(m_strCode);
        ar.Long(m_nNewPosition);
    }

    // Into the edit list's option byte.
    int32_t m_nListOption = 0;
    // Custom-field lists only, with the configuration hold.
    CNBString m_strName;
    CNBString m_strLongLabel;
    CNBString m_strCode;
    // 0 keeps the field where it is.
    int32_t m_nNewPosition = 0;
};

// The list and one int32: the 1-based item index (154, 156, 157, 158), or
// 155's direction.
class CNBPopupItemRequest : public CNBPopupListRequest {
public:
    explicit CNBPopupItemRequest(int16_t type) : CNBPopupListRequest(type) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBPopupListRequest::Members(ar);
        ar.Long(m_nItem);
    }

    int32_t m_nItem = 0;
};

class CNBRequestMoveEditPopupList : public CNBPopupItemRequest {
public:
    CNBRequestMoveEditPopupList() : CNBPopupItemRequest(kMsgTypeMoveEditPopupList) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBPopupItemRequest::Members(ar);
        ar.Long(m_nNewIndex);
        ar.Text(m_strNewName);
    }

    int32_t m_nNewIndex = 0;
    // Empty keeps the name.
    CNBString m_strNewName;
};

// m_nItem is the direction: 1 ascending by name, else descending.
class CNBRequestSortEditPopupList : public CNBPopupItemRequest {
public:
    CNBRequestSortEditPopupList() : CNBPopupItemRequest(kMsgTypeSortEditPopupList) {}
};

class CNBRequestAddEditPopupList : public CNBPopupItemRequest {
public:
    CNBRequestAddEditPopupList() : CNBPopupItemRequest(kMsgTypeAddEditPopupList) {}

    bool Init() override;
    NB_MESSAGE_IO

    // m_nItem is where the new item goes: 0 means 1, past the end the end.
    template <class Ar>
    void Members(Ar& ar) {
        CNBPopupItemRequest::Members(ar);
        ar.Text(m_strName);
    }

    CNBString m_strName;
};

class CNBRequestDeleteEditPopupList : public CNBPopupItemRequest {
public:
    CNBRequestDeleteEditPopupList() : CNBPopupItemRequest(kMsgTypeDeleteEditPopupList) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBPopupItemRequest::Members(ar);
        ar.Long(m_nReplacement);
    }

    // 0 none, kPopupReplacementKept, else the index of the item that takes
    // the deleted one's place in existing records.
    int32_t m_nReplacement = 0;
};

class CNBRequestDeleteCheckPopupList : public CNBPopupItemRequest {
public:
    CNBRequestDeleteCheckPopupList() : CNBPopupItemRequest(kMsgTypeDeleteCheckPopupList) {}
};

// 1 when the item carries the in-use mark.
class CNBResponseDeleteCheckPopupList : public CNBRequestOneLongResp {
public:
    CNBResponseDeleteCheckPopupList() : CNBRequestOneLongResp(kMsgTypeDeleteCheckPopupList) {}
    explicit CNBResponseDeleteCheckPopupList(const CNBRequest& request)
        : CNBRequestOneLongResp(request, 0) {}
};
