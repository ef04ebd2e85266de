/*
 * Init empties a message for reuse, and BorrowsObjects tells whether a response still points at an
 * object it does not own. Responses built on CNBConfigPageResponse clear their own members first
 * and then return the result of the base Init; the others return true.
 */
#include "messages/relations/relation_messages.h"

#include "messages/lent_objects.h"

bool CNBRequestGetFieldRelationshipsResp::Init() {
    m_relationships.Reset();
    m_recordLock.Reset();
    return true;
}

bool CNBRequestGetFieldRelationshipsResp::BorrowsObjects() const {
    // The record lock is not asked about, so a lock put in by Lend would go unreported here.
    return NBAnyLent(m_relationships);
}

bool CNBRequestSaveFieldRelationships::Init() {
    m_relationships.Reset();
    return true;
}

bool CNBRequestLoadFormFieldRelationshipsResp::Init() {
    m_relationships.Reset();
    m_parentFields.Reset();
    m_childFields.Reset();
    // The base resets its own part; without this call, page values from an earlier use would stay.
    return CNBConfigPageResponse::Init();
}

bool CNBRequestLoadEditFieldRelationships::Init() {
    m_bWithTable = false;
    m_strRelationshipIndex.Empty();
    m_strRuleParentItemId.Empty();
    m_strChildItemIds.Empty();
    m_strSelectedParentItemId.Empty();
    // The step is added to the selected item's place, so 0 stays on that item.
    m_nStep = 0;
    m_strChoice.Empty();
    return true;
}

bool CNBRequestLoadEditFieldRelationshipsResp::Init() {
    m_strTitle.Empty();
    m_strSelectedParentItemId.Empty();
    m_parentValues.Reset();
    m_childValues.Reset();
    m_bAllAllowed = false;
    m_strRulesTable.Empty();
    return CNBConfigPageResponse::Init();
}

bool CNBRequestReportFieldRelationshipsResp::Init() {
    m_strTitle.Empty();
    m_strRows.Empty();
    return CNBConfigPageResponse::Init();
}

bool CNBRequestUpdateFieldValueRelationships::Init() {
    m_strRelationshipIndex.Empty();
    m_strRuleParentItemId.Empty();
    m_strChildItemIds.Empty();
    m_strUnused.Empty();
    m_strChoice.Empty();
    return true;
}

bool CNBRequestAddFieldRelationships::Init() {
    m_strParentFieldKey.Empty();
    m_strChildFieldKey.Empty();
    return true;
}

bool CNBRequestAddFieldRelationshipsResp::Init() {
    // Relationship indexes start at 1, so 0 names none.
    m_nRelationshipIndex = 0;
    return CNBConfigPageResponse::Init();
}

bool CNBRequestGetFieldDisplayNameListResp::Init() {
    m_labels.Reset();
    m_recordLock.Reset();
    return true;
}

bool CNBRequestSaveFieldDisplayNameList::Init() {
    m_labels.Reset();
    return true;
}

bool CNBRequestLoadEditFieldDisplayNameListResp::Init() {
    m_nFeatureFlags = 0;
    m_labels.Reset();
    // 0 differs from kConfigLockedElsewhere (89), so a fresh answer reports no lock of another
    // session.
    m_nLocked = 0;
    m_strLockText.Empty();
    return true;
}

bool CNBRequestLoadEditFieldDisplayNameListResp::BorrowsObjects() const {
    // The labels may be the session's editing copy, which must outlive the writing of this answer.
    return NBAnyLent(m_labels);
}

bool CNBRequestGetSessionSecurityAndRenamableFieldsResp::Init() {
    // Members clears the other two lists before a read but not this one.
    m_deniedCommands.RemoveAllItems();
    m_fieldSecurity.DeleteAll();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    return true;
}
