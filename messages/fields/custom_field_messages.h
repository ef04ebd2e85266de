#pragma once
// Editing a project's custom fields: the Windows client loads and saves the
// whole definition list (99, 100); the web gateway edits the session's copy
// one step at a time (163 to 168, 239 to 241). The owner kind names whose
// fields: the issues' ('dfct') or the workflow event's being edited ('wflw').
//
// Lists, definitions and locks follow a bool presence byte; a read message
// owns what it made. 240's definition is lent by the session's copy:
//
//     CNBReqEditCustomFieldResp response(request);
//     response.m_definition.Lend(editCopy.GetEditObjAt(position));
//     response.PrepareBuffer();

#include <cstdint>

#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/files/id_requests.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"

enum : int16_t {
    kMsgTypeGetCustomFieldDefinitionEditObjList = 99,
    kMsgTypeSaveCustomFieldDefinitionEditObjList = 100,
    kMsgTypeLoadEditCustomFields = 163,
    kMsgTypeCancelEditCustomFields = 164,
    kMsgTypeSaveEditCustomFields = 165,
    kMsgTypeMoveEditCustomFields = 166,
    kMsgTypeAddCustomField = 167,
    kMsgTypeDeleteEditCustomFields = 168,
    kMsgTypeUpdateCustomFieldsOptions = 239,
    kMsgTypeEditCustomField = 240,
    kMsgTypeEndCustomFieldEdit = 241,
};

// Owner kinds.
inline constexpr int32_t kCustomFieldOwnerDefect = NBKindCode("dfct");
inline constexpr int32_t kCustomFieldOwnerWorkflow = NBKindCode("wflw");
// The record lock under which the issue custom fields are edited.
inline constexpr int32_t kLockCodeCustomFields = NBKindCode("cudf");

// The locked and hold bytes of the configuration load answers.
inline constexpr uint8_t kConfigAnswerYes = 'Y';
inline constexpr uint8_t kConfigAnswerNo = 'N';

// Edit modes: the session may change the fields, or only view them.
inline constexpr int32_t kConfigEditModeChange = 1;
inline constexpr int32_t kConfigEditModeView = 2;

// The main-window count that leaves the project's setting as it is.
inline constexpr int16_t kMainWindowCountUnchanged = -1;

// 99: two int32 the server does not read.
class CNBRequestGetCustomFieldDefinitionEditObjList : public CNBRequestWithTwoIds {
public:
    CNBRequestGetCustomFieldDefinitionEditObjList()
        : CNBRequestWithTwoIds(kMsgTypeGetCustomFieldDefinitionEditObjList) {}

    // The desktop client sends the record type in the first.
    int32_t GetRecordType() const { return m_nFirstId; }
    void SetRecordType(int32_t type) { m_nFirstId = type; }
};

// The definitions when the session got the 'cudf' lock, or the other
// holder's lock instead.
class CNBRequestGetCustomFieldDefinitionEditObjListResp : public CNBRequestResponse {
public:
    CNBRequestGetCustomFieldDefinitionEditObjListResp()
        : CNBRequestResponse(kMsgTypeGetCustomFieldDefinitionEditObjList) {}
    explicit CNBRequestGetCustomFieldDefinitionEditObjListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bHoldGranted);
        ar.Optional(m_definitions);
        ar.Short(m_nMainWindowCount);
        ar.Optional(m_lock);
    }

    // This request gave the session the configuration hold.
    bool m_bHoldGranted = false;
    NBHeld<CNBFieldDefinitionListEditObj> m_definitions;
    int16_t m_nMainWindowCount = 0;
    NBHeld<CRecordLock> m_lock;
};

class CNBRequestSaveCustomFieldDefinitionEditObjList : public CNBRequest {
public:
    CNBRequestSaveCustomFieldDefinitionEditObjList()
        : CNBRequest(kMsgTypeSaveCustomFieldDefinitionEditObjList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_definitions);
        ar.Short(m_nMainWindowCount);
    }

    // Edited, added and deleted definitions.
    NBHeld<CNBFieldDefinitionListEditObj> m_definitions;
    int16_t m_nMainWindowCount = 0;
};

// 163: two int32 the server does not read, then the owner kind.
class CNBRequestLoadEditCustomFields : public CNBRequestWithTwoIds {
public:
    CNBRequestLoadEditCustomFields() : CNBRequestWithTwoIds(kMsgTypeLoadEditCustomFields) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestWithTwoIds::Members(ar);
        ar.Long(m_nOwnerKind);
    }

    int32_t m_nOwnerKind = 0;
};

class CNBResponseLoadEditCustomFields : public CNBRequestResponse {
public:
    CNBResponseLoadEditCustomFields() : CNBRequestResponse(kMsgTypeLoadEditCustomFields) {}
    explicit CNBResponseLoadEditCustomFields(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nUnused1);
        ar.Long(m_nUnused2);
        ar.Text(m_strUnused);
        ar.Byte(m_nLocked);
        ar.Byte(m_nHold);
        ar.Text(m_strLockText);
        ar.Short(m_nMainWindowCount);
        ar.Long(m_nUnused3);
        NBFreshList(ar, m_fields);
        ar.Long(m_nEditMode);
    }

    // Left unset by the server.
    int32_t m_nUnused1 = 0;
    int32_t m_nUnused2 = 0;
    CNBString m_strUnused;
    // 'Y' when another session holds the definitions, 'N' for 'wflw', else 0.
    uint8_t m_nLocked = 0;
    // 'Y' or 'N': the session holds the configuration hold.
    uint8_t m_nHold = 0;
    CNBString m_strLockText;
    int16_t m_nMainWindowCount = 0;
    int32_t m_nUnused3 = 0;
    // One item per field, valued by its position; "<None Defined>" 0 when
    // the owner has none.
    CNBDropdownData m_fields;
    int32_t m_nEditMode = kConfigEditModeChange;
};

// 164: the owner kind whose editing copy the session drops.
using CNBRequestCancelEditCustomFields = CNBRequestWithLong<kMsgTypeCancelEditCustomFields>;

class CNBRequestSaveEditCustomFields : public CNBRequest {
public:
    CNBRequestSaveEditCustomFields() : CNBRequest(kMsgTypeSaveEditCustomFields) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nMainWindowCount);
        ar.Byte(m_nUnused);
        ar.Long(m_nOwnerKind);
    }

    int16_t m_nMainWindowCount = 0;
    uint8_t m_nUnused = 0;
    int32_t m_nOwnerKind = 0;
};

class CNBRequestMoveEditCustomFields : public CNBRequest {
public:
    CNBRequestMoveEditCustomFields() : CNBRequest(kMsgTypeMoveEditCustomFields) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nOwnerKind);
        ar.Long(m_nPosition);
        ar.Byte(m_bTowardsFirst);
        ar.Short(m_nMainWindowCount);
    }

    int32_t m_nOwnerKind = 0;
    // 1-based, in the owner's display order.
    int32_t m_nPosition = 0;
    // One place towards position 1, else one towards the end.
    bool m_bTowardsFirst = false;
    int16_t m_nMainWindowCount = 0;
};

class CNBRequestAddCustomField : public CNBRequest {
public:
    CNBRequestAddCustomField() : CNBRequest(kMsgTypeAddCustomField) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nPosition);
        ar.Text(m_strName);
        ar.Long(m_nFieldType);
        ar.Long(m_nFieldOptions);
        ar.Long(m_nMaxLength);
        ar.Text(m_strLongLabel);
        ar.Text(m_strCode);
        ar.Long(m_nOwnerKind);
    }

    int32_t m_nPosition = 0;
    CNBString m_strName;
    int32_t m_nFieldType = 0;
    // Taken only when a maximum length is given.
    int32_t m_nFieldOptions = 0;
    // -1 for none.
    int32_t m_nMaxLength = 0;
    CNBString m_strLongLabel;
    // Without the "Z_" the session puts in front.
    CNBString m_strCode;
    int32_t m_nOwnerKind = 0;
};

class CNBResponseAddCustomField : public CNBRequestResponse {
public:
    CNBResponseAddCustomField() : CNBRequestResponse(kMsgTypeAddCustomField) {}
    explicit CNBResponseAddCustomField(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nPosition);
        ar.Long(m_nOwnerRecordId);
    }

    int32_t m_nPosition = 0;
    // 0 for an issue custom field, else the event definition's id.
    int32_t m_nOwnerRecordId = 0;
};

class CNBRequestDeleteEditCustomFields : public CNBRequest {
public:
    CNBRequestDeleteEditCustomFields() : CNBRequest(kMsgTypeDeleteEditCustomFields) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nPosition);
        ar.Short(m_nMainWindowCount);
        ar.Byte(m_bToggleActive);
        ar.Long(m_nOwnerKind);
    }

    int32_t m_nPosition = 0;
    int16_t m_nMainWindowCount = 0;
    // Flips the active flag instead of deleting.
    bool m_bToggleActive = false;
    int32_t m_nOwnerKind = 0;
};

class CNBRequestUpdateCustomFieldsOptions : public CNBRequest {
public:
    CNBRequestUpdateCustomFieldsOptions() : CNBRequest(kMsgTypeUpdateCustomFieldsOptions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nMainWindowCount);
    }

    int16_t m_nMainWindowCount = 0;
};

// 240: the position of the field to open, and the owner kind.
class CNBReqEditCustomField : public CNBRequestWithTwoIds {
public:
    CNBReqEditCustomField() : CNBRequestWithTwoIds(kMsgTypeEditCustomField) {}

    int32_t GetPosition() const { return m_nFirstId; }
    void SetPosition(int32_t position) { m_nFirstId = position; }
    int32_t GetOwnerKind() const { return m_nSecondId; }
    void SetOwnerKind(int32_t kind) { m_nSecondId = kind; }
};

class CNBReqEditCustomFieldResp : public CNBRequestResponse {
public:
    CNBReqEditCustomFieldResp() : CNBRequestResponse(kMsgTypeEditCustomField) {}
    explicit CNBReqEditCustomFieldResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    bool BorrowsObjects() const override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_definition);
        ar.Short(m_nFeatureFlags);
        NBFreshList(ar, m_fieldDisplayNames);
        ar.Byte(m_bHoldsConfiguration);
        ar.Long(m_nEditMode);
    }

    // Lent from the session's editing copy when sent.
    NBHeld<CNBFieldDefinitionEditObj> m_definition;
    int16_t m_nFeatureFlags = 0;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    bool m_bHoldsConfiguration = false;
    int32_t m_nEditMode = 0;
};

class CNBReqEndCustomFieldEdit : public CNBRequest {
public:
    CNBReqEndCustomFieldEdit() : CNBRequest(kMsgTypeEndCustomFieldEdit) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strName);
        ar.Text(m_strLongLabel);
        ar.Text(m_strCode);
        ar.Long(m_nNewPosition);
        ar.Long(m_nUnused);
        ar.Long(m_nFieldOptions);
        ar.Long(m_nMaxSize);
        ar.Long(m_nOwnerKind);
        ar.Long(m_nCurrentPosition);
    }

    CNBString m_strName;
    CNBString m_strLongLabel;
    CNBString m_strCode;
    // 0 keeps the field where it is.
    int32_t m_nNewPosition = 0;
    int32_t m_nUnused = 0;
    int32_t m_nFieldOptions = 0;
    int32_t m_nMaxSize = 0;
    int32_t m_nOwnerKind = 0;
    // Where the field was when its page opened; the low 16 bits find it.
    int32_t m_nCurrentPosition = 0;
};
