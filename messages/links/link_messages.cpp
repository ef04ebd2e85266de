/*
 * Puts the link messages back to their starting values and tells whether a response still points
 * at objects the session keeps. Each Init covers only the class's own members, with the same
 * values as the initializers in the header, so a reused message carries nothing over.
 * BorrowsObjects asks the held members alone, as the lists and texts belong to the response
 * itself.
 */
#include "messages/links/link_messages.h"

#include "messages/lent_objects.h"

bool CNBRequestRetrieveLinkedItemInfo::Init() {
    m_identifiers.EmptyListAndDeleteContents();
    return true;
}

// Leaves the request failing IsValid, since the sent-filter id stands without a filter: a caller
// must add the filter or set another id.
bool CNBRequestRetrieveLinkedItemInfoForFilter::Init() {
    m_nFilterId = kLinkFilterSent;
    m_filter.Reset();
    return true;
}

// Members reads only what the action sends, so every member it skips keeps the value set here.
bool CNBRequestWebRetrieveLinkedItemInfoForFilter::Init() {
    m_nAction = -1;
    m_nSearchField = 0;
    m_strSearchText.Empty();
    m_bAddToFilter = false;
    m_nIssueNumber = -1;
    m_nFilterId = kLinkFilterSent;
    return true;
}

bool CNBRequestRetrieveLinkedItemInfoForFilterResponse::Init() {
    m_items.Reset();
    m_filter.Reset();
    m_nFilterId = kLinkFilterNone;
    return true;
}

bool CNBRequestRetrieveLinkedItemInfoForFilterResponse::BorrowsObjects() const {
    return NBAnyLent(m_items, m_filter);
}

bool CNBRequestLoadEditLink::Init() {
    m_nLinkId = 0;
    m_nMode = kLinkEditNew;
    m_issueIds.RemoveAllItems();
    return true;
}

bool CNBRequestLoadEditLinkResp::Init() {
    m_bEditable = true;
    m_strLockHolder.Empty();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    m_definitions.RemoveAll();
    m_link.Reset();
    m_items.Reset();
    m_bLinkValid = false;
    m_bHasRight137 = false;
    m_bDefinitionHasParent = false;
    m_strInvalidReason.Empty();
    return true;
}

bool CNBRequestLoadEditLinkResp::BorrowsObjects() const {
    return NBAnyLent(m_link, m_items);
}

bool CNBRequestUpdateEditLink::Init() {
    m_nDefinitionId = -1;
    m_strComment.Empty();
    m_nCommand = -1;
    m_nIssueId = -1;
    return true;
}

bool CNBRequestLoadAddDefectsResp::Init() {
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nFeatureFlags = 0;
    m_filters.RemoveAll();
    m_items.Reset();
    return true;
}

bool CNBRequestLoadAddDefectsResp::BorrowsObjects() const {
    return NBAnyLent(m_items);
}

bool CNBRequestAddItemListToLink::Init() {
    m_issueIds.RemoveAllItems();
    return true;
}

bool CNBRequestRetrieveLinkManager::Init() {
    m_item = CHalvornRecordIdentifier();
    return true;
}
