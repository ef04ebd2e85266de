/*
 * Returns each custom field message to its empty state, with the same values the header gives its
 * members. Held objects are let go, texts emptied and lists cleared, so a message object used
 * again starts without the contents of its last use. The exception is BorrowsObjects, which
 * reports whether a response's definition belongs to someone else.
 */
#include "messages/fields/custom_field_messages.h"

#include "messages/lent_objects.h"

bool CNBRequestGetCustomFieldDefinitionEditObjListResp::Init() {
    m_bHoldGranted = false;
    m_definitions.Reset();
    m_nMainWindowCount = 0;
    m_lock.Reset();
    return true;
}

bool CNBRequestSaveCustomFieldDefinitionEditObjList::Init() {
    m_definitions.Reset();
    // Zero is not "leave the setting alone"; a sender that means that must set
    // kMainWindowCountUnchanged (-1).
    m_nMainWindowCount = 0;
    return true;
}

bool CNBRequestLoadEditCustomFields::Init() {
    m_nOwnerKind = 0;
    return CNBRequestWithTwoIds::Init();
}

bool CNBResponseLoadEditCustomFields::Init() {
    m_nUnused1 = 0;
    m_nUnused2 = 0;
    m_strUnused.Empty();
    m_nLocked = 0;
    m_nHold = 0;
    m_strLockText.Empty();
    m_nMainWindowCount = 0;
    m_nUnused3 = 0;
    m_fields.RemoveAll();
    m_nEditMode = kConfigEditModeChange;
    return true;
}

bool CNBRequestSaveEditCustomFields::Init() {
    m_nMainWindowCount = 0;
    m_nUnused = 0;
    m_nOwnerKind = 0;
    return true;
}

bool CNBRequestMoveEditCustomFields::Init() {
    m_nOwnerKind = 0;
    m_nPosition = 0;
    m_bTowardsFirst = false;
    m_nMainWindowCount = 0;
    return true;
}

bool CNBRequestAddCustomField::Init() {
    m_nPosition = 0;
    m_strName.Empty();
    m_nFieldType = 0;
    m_nFieldOptions = 0;
    // No maximum is -1, not this 0, so a sender that wants none must say so.
    m_nMaxLength = 0;
    m_strLongLabel.Empty();
    m_strCode.Empty();
    m_nOwnerKind = 0;
    return true;
}

bool CNBResponseAddCustomField::Init() {
    m_nPosition = 0;
    m_nOwnerRecordId = 0;
    return true;
}

bool CNBRequestDeleteEditCustomFields::Init() {
    m_nPosition = 0;
    m_nMainWindowCount = 0;
    m_bToggleActive = false;
    m_nOwnerKind = 0;
    return true;
}

bool CNBRequestUpdateCustomFieldsOptions::Init() {
    m_nMainWindowCount = 0;
    return true;
}

bool CNBReqEditCustomFieldResp::Init() {
    m_definition.Reset();
    m_nFeatureFlags = 0;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_bHoldsConfiguration = false;
    // Neither of the two edit modes (1 and 2): unlike 163's answer, this one needs a mode set by
    // its sender.
    m_nEditMode = 0;
    return true;
}

// True while the definition is lent by an editing copy, false once a read has made an owned one.
bool CNBReqEditCustomFieldResp::BorrowsObjects() const {
    return NBAnyLent(m_definition);
}

bool CNBReqEndCustomFieldEdit::Init() {
    m_strName.Empty();
    m_strLongLabel.Empty();
    m_strCode.Empty();
    m_nNewPosition = 0;
    m_nUnused = 0;
    m_nFieldOptions = 0;
    m_nMaxSize = 0;
    m_nOwnerKind = 0;
    m_nCurrentPosition = 0;
    return true;
}
