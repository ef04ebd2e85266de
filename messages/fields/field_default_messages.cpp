/*
 * Sorts pop-up list codes into fixed lists and lists of custom field items, and resets the
 * messages for field defaults and pop-up editing. Derived pop-up requests clear their own members
 * and then call their base's Init, so the list code, owner and position are cleared in one place,
 * CNBPopupListRequest.
 */
#include "messages/fields/field_default_messages.h"

#include "messages/lent_objects.h"
#include "messages/message_texts.h"

namespace {

struct FixedPopupList {
    int32_t code;
    const char* title;
};

// Serves as title source and membership test at once. A list without a title needs "" here, since
// a null title would make NBIsFixedPopupList deny it.
constexpr FixedPopupList kFixedPopupLists[] = {
    {kPopupListComponents, nb_field_texts::kTitleComponents},
    {kPopupListFixedResolutions, nb_field_texts::kTitleFixedResolutions},
    {kPopupListPriorities, nb_field_texts::kTitlePriorities},
    {kPopupListProducts, nb_field_texts::kTitleProducts},
    {kPopupListClosedResolutions, nb_field_texts::kTitleClosedResolutions},
    {kPopupListReproducibility, nb_field_texts::kTitleReproducibility},
    {kPopupListSeverities, ""},
    {kPopupListStates, ""},
    {kPopupListTypes, nb_field_texts::kTitleTypes},
    {kPopupListDispositions, nb_field_texts::kTitleDispositions},
    {kPopupListVersions, nb_field_texts::kTitleVersions},
};

}  // namespace

const char* NBFixedPopupListTitle(int32_t code) {
    for (const FixedPopupList& list : kFixedPopupLists) {
        if (list.code == code) {
            return list.title;
        }
    }
    // Codes of custom field lists, such as 'dfct', end here too, so callers must check for null
    // before using the title as text.
    return nullptr;
}

bool NBIsFixedPopupList(int32_t code) {
    // Tests the pointer, not the text: 'stat' has an empty title and still counts as fixed.
    return NBFixedPopupListTitle(code) != nullptr;
}

// No code passes both this test and NBIsFixedPopupList, but one can fail both, as 0 does.
bool NBIsFieldPopupList(int32_t code) {
    return code == kPopupListIssueField || code == kPopupListEventField ||
           code == kPopupListIssueFieldWithDefinitions || code == kPopupListEventDropdown;
}

bool CNBRequestLoadEditFieldDefaultList::Init() {
    m_nFieldGroup = kFieldGroupNone;
    m_nRecordType = kRecordKindDefect;
    return true;
}

bool CNBResponseLoadEditFieldDefaultList::Init() {
    m_nUnused = 0;
    m_fieldGroups.Reset();
    m_definitions.Reset();
    return CNBConfigPageResponse::Init();
}

bool CNBRequestUpdateFieldDefaultList::Init() {
    m_nUnused = 0;
    m_definitions.Reset();
    return true;
}

bool CNBRequestGetFieldDefListForReqFldsDefValsEditResp::Init() {
    m_definitions.Reset();
    m_lock.Reset();
    return true;
}

bool CNBRequestSaveReqFldsDefValsEdit::Init() {
    m_definitions.Reset();
    m_nSaveFlags = 0;
    return true;
}

bool CNBPopupListRequest::Init() {
    m_nListCode = 0;
    m_nOwnerRecordId = 0;
    m_nFieldPosition = 0;
    return true;
}

bool CNBResponseLoadEditPopupList::Init() {
    m_nItemsOwnerValue = 0;
    m_nListCode = 0;
    m_nOwnerRecordId = 0;
    m_nFieldPosition = 0;
    m_strTitle.Empty();
    m_nLocked = 0;
    m_nHold = 0;
    m_strLockText.Empty();
    m_nFieldRole = 0;
    m_nEditMode = kConfigEditModeChange;
    m_strLongLabel.Empty();
    m_strFieldCode.Empty();
    m_nPosition = 0;
    m_items.Reset();
    return true;
}

// True while the session's editing copy lends the items.
bool CNBResponseLoadEditPopupList::BorrowsObjects() const {
    return NBAnyLent(m_items);
}

bool CNBRequestSaveEditPopupList::Init() {
    m_nListOption = 0;
    m_strName.Empty();
    m_strLongLabel.Empty();
    m_strCode.Empty();
    m_nNewPosition = 0;
    return CNBPopupListRequest::Init();
}

bool CNBPopupItemRequest::Init() {
    m_nItem = 0;
    return CNBPopupListRequest::Init();
}

bool CNBRequestMoveEditPopupList::Init() {
    m_nNewIndex = 0;
    m_strNewName.Empty();
    // Continues up the chain: m_nItem is cleared next, then the three members that name the list.
    return CNBPopupItemRequest::Init();
}

bool CNBRequestAddEditPopupList::Init() {
    m_strName.Empty();
    return CNBPopupItemRequest::Init();
}

bool CNBRequestDeleteEditPopupList::Init() {
    // Zero names no replacement, so a cleared request puts no other item in the deleted one's
    // place.
    m_nReplacement = 0;
    return CNBPopupItemRequest::Init();
}
