#pragma once
// Field relationships (the child values each parent value allows), field
// labels and what a client needs to hide fields and show the labels.
//
// The desktop client loads and saves the whole relationship list (127, 128)
// under the 'fldr' lock; the web gateway edits the session's copy step by
// step (137 show, 161 add, 138 open one and move through its parent values,
// 141 store it back, 159 drop it, 140 delete one, 139 its rules, 142 save,
// 143 cancel). Labels travel as a CFieldDisplayNameList under 'fldn' (176 to
// 178); 179 sends the user's denied commands, field security and labels.
//
// The web pages' numbers come as decimal text. A server-filled 127 lends the
// project's own list, so the handler prepares its buffer under the cache
// lock; a response read from the wire owns everything.
//
//     CNBRequestGetFieldRelationshipsResp response(request);
//     response.m_relationships.Lend(&cache.GetRelationships());
//     response.PrepareBuffer();

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/config_page_response.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"

enum : int16_t {
    kMsgTypeGetFieldRelationships = 127,
    kMsgTypeSaveFieldRelationships = 128,
    kMsgTypeLoadFormFieldRelationships = 137,
    kMsgTypeLoadEditFieldRelationships = 138,
    kMsgTypeReportFieldRelationships = 139,
    kMsgTypeDeleteFieldRelationship = 140,
    kMsgTypeUpdateFieldValueRelationships = 141,
    kMsgTypeSaveEditFieldRelationships = 142,
    kMsgTypeCancelEditFieldRelationships = 143,
    kMsgTypeCancelTempFieldRelationships = 159,
    kMsgTypeAddFieldRelationships = 161,
    kMsgTypeGetFieldDisplayNameList = 176,
    kMsgTypeSaveFieldDisplayNameList = 177,
    kMsgTypeLoadEditFieldDisplayNameList = 178,
    kMsgTypeGetSessionSecurityAndRenamableFields = 179,
};

// Record-lock types of the relationship list and the labels.
inline constexpr int32_t kLockTypeFieldRelationships = NBKindCode("fldr");
inline constexpr int32_t kLockTypeFieldLabels = NBKindCode("fldn");

// The locked byte of a configuration page whose lock another session holds.
inline constexpr uint8_t kConfigLockedElsewhere = 89;

// The one choice text with which a relationship step keeps a rule.
inline constexpr const char kRelationshipChoiceSelect[] = "Select";

// The relationship list of 127 and 128: the flag is 1 only for a list with
// a relationship, and a reader always ends up owning a list, empty when the
// flag was 0.
template <class Ar>
void NBRelationshipsIfAny(Ar& ar, NBHeld<CRelationalFieldRecordList>& held) {
    if constexpr (Ar::kReading) {
        if (ar.Presence(held)) {
            ar.Object(held);
        } else {
            held.Own(std::make_unique<CRelationalFieldRecordList>());
        }
    } else {
        NBHeld<CRelationalFieldRecordList> sent;
        if (held && held->GetCount() > 0) {
            sent.Lend(held.Get());
        }
        ar.Optional(sent);
    }
}

using CNBRequestGetFieldRelationships = CNBRequestWithoutMembers<kMsgTypeGetFieldRelationships>;

class CNBRequestGetFieldRelationshipsResp : public CNBRequestResponse {
public:
    CNBRequestGetFieldRelationshipsResp() : CNBRequestResponse(kMsgTypeGetFieldRelationships) {}
    explicit CNBRequestGetFieldRelationshipsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        NBRelationshipsIfAny(ar, m_relationships);
        ar.Optional(m_recordLock);
    }

    // The project's list, lent by the server.
    NBHeld<CRelationalFieldRecordList> m_relationships;
    // The 'fldr' lock another session holds.
    NBHeld<CRecordLock> m_recordLock;
};

// Answered with a plain response (status 11 when no list came).
class CNBRequestSaveFieldRelationships : public CNBRequest {
public:
    CNBRequestSaveFieldRelationships() : CNBRequest(kMsgTypeSaveFieldRelationships) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        NBRelationshipsIfAny(ar, m_relationships);
    }

    NBHeld<CRelationalFieldRecordList> m_relationships;
};

// The int32 is the key of the selected parent field; 0 selects the first.
using CNBRequestLoadFormFieldRelationships = CNBRequestWithLong<kMsgTypeLoadFormFieldRelationships>;

class CNBRequestLoadFormFieldRelationshipsResp : public CNBConfigPageResponse {
public:
    CNBRequestLoadFormFieldRelationshipsResp()
        : CNBConfigPageResponse(kMsgTypeLoadFormFieldRelationships) {}
    explicit CNBRequestLoadFormFieldRelationshipsResp(const CNBRequest& request)
        : CNBConfigPageResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBConfigPageResponse::Members(ar);
        ar.Optional(m_relationships);
        ar.Optional(m_parentFields);
        ar.Optional(m_childFields);
    }

    // The copy's live relationships, valued by their 1-based index.
    NBHeld<CNBDropdownData> m_relationships;
    // Valued by field key, the requested parent selected.
    NBHeld<CNBDropdownData> m_parentFields;
    NBHeld<CNBDropdownData> m_childFields;
};

class CNBRequestLoadEditFieldRelationships : public CNBRequest {
public:
    CNBRequestLoadEditFieldRelationships() : CNBRequest(kMsgTypeLoadEditFieldRelationships) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bWithTable);
        ar.Text(m_strRelationshipIndex);
        ar.Text(m_strRuleParentItemId);
        ar.Text(m_strChildItemIds);
        ar.Text(m_strSelectedParentItemId);
        ar.Long(m_nStep);
        ar.Text(m_strChoice);
    }

    // Asks for the rules' HTML table in the response.
    bool m_bWithTable = false;
    // Opens that relationship when the session has none open.
    CNBString m_strRelationshipIndex;
    // The parent item whose rule the child list sets; empty sets nothing.
    CNBString m_strRuleParentItemId;
    // Comma-separated.
    CNBString m_strChildItemIds;
    CNBString m_strSelectedParentItemId;
    // Added to the selected item's place among the parent values.
    int32_t m_nStep = 0;
    // Only kRelationshipChoiceSelect keeps a rule.
    CNBString m_strChoice;
};

class CNBRequestLoadEditFieldRelationshipsResp : public CNBConfigPageResponse {
public:
    CNBRequestLoadEditFieldRelationshipsResp()
        : CNBConfigPageResponse(kMsgTypeLoadEditFieldRelationships) {}
    explicit CNBRequestLoadEditFieldRelationshipsResp(const CNBRequest& request)
        : CNBConfigPageResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBConfigPageResponse::Members(ar);
        ar.Text(m_strTitle);
        ar.Text(m_strSelectedParentItemId);
        ar.Optional(m_parentValues);
        ar.Optional(m_childValues);
        ar.Byte(m_bAllAllowed);
        ar.Text(m_strRulesTable);
    }

    CNBString m_strTitle;
    CNBString m_strSelectedParentItemId;
    NBHeld<CNBDropdownData> m_parentValues;
    // Kind 0 for a value in the selected parent item's rule, 1 otherwise.
    NBHeld<CNBListboxData> m_childValues;
    // The selected parent item has no rule.
    bool m_bAllAllowed = false;
    // Empty unless the request asked for it.
    CNBString m_strRulesTable;
};

// The text is the relationship's index.
using CNBRequestReportFieldRelationships = CNBRequestWithText<kMsgTypeReportFieldRelationships>;

class CNBRequestReportFieldRelationshipsResp : public CNBConfigPageResponse {
public:
    CNBRequestReportFieldRelationshipsResp()
        : CNBConfigPageResponse(kMsgTypeReportFieldRelationships) {}
    explicit CNBRequestReportFieldRelationshipsResp(const CNBRequest& request)
        : CNBConfigPageResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        // The rows of a large relationship.
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(32768, true); });
        CNBConfigPageResponse::Members(ar);
        ar.Text(m_strTitle);
        ar.Text(m_strRows);
    }

    CNBString m_strTitle;
    CNBString m_strRows;
};

// Both 140 (delete the relationship at the index) and 141 (store the open
// relationship back in its place); a new one is a 141, a received one keeps
// its header's type. Answered with a plain response.
class CNBRequestUpdateFieldValueRelationships : public CNBRequest {
public:
    CNBRequestUpdateFieldValueRelationships() : CNBRequest(kMsgTypeUpdateFieldValueRelationships) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strRelationshipIndex);
        ar.Text(m_strRuleParentItemId);
        ar.Text(m_strChildItemIds);
        ar.Text(m_strUnused);
        ar.Text(m_strChoice);
    }

    CNBString m_strRelationshipIndex;
    CNBString m_strRuleParentItemId;
    CNBString m_strChildItemIds;
    // Not read by the issue server.
    CNBString m_strUnused;
    CNBString m_strChoice;
};

using CNBRequestSaveEditFieldRelationships =
    CNBRequestWithoutMembers<kMsgTypeSaveEditFieldRelationships>;
using CNBRequestCancelEditFieldRelationships =
    CNBRequestWithoutMembers<kMsgTypeCancelEditFieldRelationships>;
// Drops the open relationship and keeps the copy.
using CNBRequestCancelTempFieldRelationships =
    CNBRequestWithoutMembers<kMsgTypeCancelTempFieldRelationships>;

// The two keys as decimal text.
class CNBRequestAddFieldRelationships : public CNBRequest {
public:
    CNBRequestAddFieldRelationships() : CNBRequest(kMsgTypeAddFieldRelationships) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strParentFieldKey);
        ar.Text(m_strChildFieldKey);
    }

    CNBString m_strParentFieldKey;
    CNBString m_strChildFieldKey;
};

class CNBRequestAddFieldRelationshipsResp : public CNBConfigPageResponse {
public:
    CNBRequestAddFieldRelationshipsResp() : CNBConfigPageResponse(kMsgTypeAddFieldRelationships) {}
    explicit CNBRequestAddFieldRelationshipsResp(const CNBRequest& request)
        : CNBConfigPageResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBConfigPageResponse::Members(ar);
        ar.Long(m_nRelationshipIndex);
    }

    // Of the new relationship in the editing copy.
    int32_t m_nRelationshipIndex = 0;
};

using CNBRequestGetFieldDisplayNameList = CNBRequestWithoutMembers<kMsgTypeGetFieldDisplayNameList>;

class CNBRequestGetFieldDisplayNameListResp : public CNBRequestResponse {
public:
    CNBRequestGetFieldDisplayNameListResp() : CNBRequestResponse(kMsgTypeGetFieldDisplayNameList) {}
    explicit CNBRequestGetFieldDisplayNameListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_labels);
        ar.Optional(m_recordLock);
    }

    // When the session got the 'fldn' lock.
    NBHeld<CFieldDisplayNameList> m_labels;
    // When another session holds it.
    NBHeld<CRecordLock> m_recordLock;
};

// Answered with a plain response (status 11 when no list came).
class CNBRequestSaveFieldDisplayNameList : public CNBRequest {
public:
    CNBRequestSaveFieldDisplayNameList() : CNBRequest(kMsgTypeSaveFieldDisplayNameList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_labels);
    }

    NBHeld<CFieldDisplayNameList> m_labels;
};

using CNBRequestLoadEditFieldDisplayNameList =
    CNBRequestWithoutMembers<kMsgTypeLoadEditFieldDisplayNameList>;

// Another session's lock shows only in the locked byte: the status stays 0.
class CNBRequestLoadEditFieldDisplayNameListResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditFieldDisplayNameListResp()
        : CNBRequestResponse(kMsgTypeLoadEditFieldDisplayNameList) {}
    explicit CNBRequestLoadEditFieldDisplayNameListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nFeatureFlags);
        ar.Optional(m_labels);
        ar.Byte(m_nLocked);
        ar.Text(m_strLockText);
    }

    int16_t m_nFeatureFlags = 0;
    // The session's editing copy, lent by the server.
    NBHeld<CFieldDisplayNameList> m_labels;
    uint8_t m_nLocked = 0;
    CNBString m_strLockText;
};

using CNBRequestGetSessionSecurityAndRenamableFields =
    CNBRequestWithoutMembers<kMsgTypeGetSessionSecurityAndRenamableFields>;

class CNBRequestGetSessionSecurityAndRenamableFieldsResp : public CNBRequestResponse {
public:
    CNBRequestGetSessionSecurityAndRenamableFieldsResp()
        : CNBRequestResponse(kMsgTypeGetSessionSecurityAndRenamableFields) {}
    explicit CNBRequestGetSessionSecurityAndRenamableFieldsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        if constexpr (Ar::kReading) {
            // The security and label readers append.
            m_fieldSecurity.DeleteAll();
            m_fieldDisplayNames.EmptyListAndDeleteContents();
        }
        ar.List(&m_deniedCommands);
        ar.List(&m_fieldSecurity);
        ar.List(&m_fieldDisplayNames);
    }

    // Command rights the user's security group denies.
    CAdvDynamicArray m_deniedCommands{4};
    CFieldSecurityList m_fieldSecurity;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};
