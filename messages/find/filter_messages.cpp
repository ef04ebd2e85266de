/*
 * Returns the find and filter messages to the values their members have when newly built, so that
 * one object can be filled again without leftovers. The functions touch only what their own class
 * declares; the sequence, session and status are left alone. A member added to a message needs a
 * line here as well as its initialiser.
 */
#include "messages/find/filter_messages.h"

bool CNBRequestFindDefects::Init() {
    m_nFindKind = 0;
    m_strText.Empty();
    m_bAddToCurrentFilter = false;
    return true;
}

bool CNBRequestFindDefectsResp::Init() {
    m_recordList.Reset();
    return true;
}

bool CNBRequestAdvancedFindDefects::Init() {
    m_filter.Reset();
    return true;
}

bool CNBRequestLoadEditFilter::Init() {
    m_nFilterId = 0;
    m_nMode = kFilterModeAdd;
    m_bAdvancedFind = false;
    m_bFindResults = false;
    return true;
}

bool CNBRequestLoadEditFilterResp::Init() {
    m_nItemWindowFlags = 0;
    m_bMayAddFilters = false;
    m_nLockState = 0;
    m_strLockHolder.Empty();
    m_bMayChangeSharing = false;
    m_nFilterId = 0;
    m_strName.Empty();
    m_strDescription.Empty();
    m_strFilterText.Empty();
    m_sharingChoices.RemoveAll();
    // After this no row list is held, which travels as a single 0. A held list without rows is
    // different: it travels as 1 and a count of 0.
    m_rows.Reset();
    m_strTitle.Empty();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    return true;
}

bool CNBRequestUpdateMainFilterView::Init() {
    m_nRemoveRow = 0;
    // Adding is the default mode, but the id starts at 0, so a sender that adds a filter sets -1
    // itself.
    m_nFilterId = 0;
    m_nMode = kFilterModeAdd;
    m_bAdvancedFind = false;
    m_bFindResults = false;
    m_strName.Empty();
    m_strDescription.Empty();
    m_nSharing = 0;
    m_rows.Reset();
    return true;
}

bool CNBRequestAddEditInsertFilterRestriction::Init() {
    m_nMode = 0;
    m_bAdvancedFind = false;
    m_bFindResults = false;
    m_nFieldKey = 0;
    // Starts at -1, unlike the other filter requests here, whose id starts at 0.
    m_nFilterId = -1;
    m_nRowNumber = 0;
    return true;
}

bool CNBRequestAddEditInsertFilterRestrictionResp::Init() {
    m_nRestrictionKind = 0;
    m_nItemWindowFlags = 0;
    m_bExclude = false;
    m_strContains.Empty();
    m_strFirstBound.Empty();
    m_strSecondBound.Empty();
    m_nDateRangeForm = 0;
    m_values.Reset();
    m_twoStates.Reset();
    m_periods.Reset();
    m_units.Reset();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    return true;
}

bool CNBRequestSaveFilterRestriction::Init() {
    m_nFilterId = 0;
    m_nMode = 0;
    m_bAdvancedFind = false;
    m_bFindResults = false;
    m_nRowNumber = 0;
    m_nFieldKey = 0;
    // This drops the leading field key item too, so a sender that refills the message must insert
    // it again before the other attributes.
    m_attributes.RemoveAll();
    return true;
}
