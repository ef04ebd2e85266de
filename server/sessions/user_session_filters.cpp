// Filters edited one request at a time and the finds over the issue list:
// choosing the list's filter (20), the quick find (37) and the advanced find
// (118, 115, 117), a filter's header and row layout (111), one restriction
// (113), the check before a save (114) and clearing the rows (116).
//
// Besides the filter it edits, a session owns two scratch filters: the find
// filter, which the issue list shows while its filter id is -2, and the
// linked-item search filter. A request's two flags choose them.

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "messages/find/filter_messages.h"
#include "messages/items/item_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/lists/record_maintenance_messages.h"
#include "messages/message_texts.h"
#include "model/filters/defect_filter.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// ValidateFilterName's answers for a name in use and an empty name.
constexpr int32_t kFilterNameInUse = 6;
constexpr int32_t kFilterNameEmpty = 7;

// The last row's connector, and any that is neither AND nor OR, become AND.
void NormaliseConnectors(CFilter& filter) {
    // Rows count from 1. With three rows joined by OR, an unknown value and OR, the result is OR,
    // AND, AND: the first stays, the second is not a valid connector, and the third has no row
    // after it.
    for (int32_t i = 1; i <= filter.GetRowCount(); ++i) {
        CFilterRow* row = filter.GetRow(i);
        if (i == filter.GetRowCount() ||
            (row->m_nConnector != kFilterConnectorAnd && row->m_nConnector != kFilterConnectorOr)) {
            row->m_nConnector = kFilterConnectorAnd;
        }
    }
}

// The issue field a quick find searches; 0 for an unknown kind.
int32_t FindKindField(int32_t kind) {
    // Zero is never a field a find can search, so the caller can refuse on it without a separate
    // error value.
    switch (kind) {
        case kFindKindField2:
            return 2;
        case kFindKindField54:
            return 54;
        case kFindKindField87:
            return 87;
        default:
            return 0;
    }
}

// The codes come from CheckPrependRestriction, except kPrependRefused, which
// PrependContainsRestriction also sets itself for hidden fields.
const char* PrependRefusalText(int32_t code) {
    switch (code) {
        case kPrependRefused:
            return nb_filter_texts::kFindHiddenFields;
        case kPrependFilterFull:
            return nb_filter_texts::kFindTooManyRows;
        case kPrependTooDeep:
            return nb_filter_texts::kFindNeedsParentheses;
        default:
            return "";
    }
}

// Turns the non-zero answer of a restriction's Validate into the text sent with status 23.
const char* RestrictionErrorText(int32_t code) {
    switch (code) {
        case 1:
            return nb_filter_texts::kInvalidNumberRange;
        case 2:
            return nb_filter_texts::kInvalidString;
        case 3:
            return nb_filter_texts::kInvalidDateRange;
        case 4:
            return nb_filter_texts::kInvalidStringRange;
        case 5:
            return nb_filter_texts::kNoItemSelected;
        default:
            return nb_filter_texts::kUnknownRestrictionError;
    }
}

// A code as it travels, turned the right way round.
int32_t ReversedCode(int32_t code) {
    // The swap is done on an unsigned value, so a set top bit causes no trouble. A code that
    // arrives as 0x01000000 becomes 1.
    uint32_t value = static_cast<uint32_t>(code);
    SwapBytes32(value);
    return static_cast<int32_t>(value);
}

}  // namespace

// ------------------------------------------------------------ shared steps

int32_t CNBUserSession::GetIssueListFilterId() const {
    return m_displaySettings.GetFilterID(kItemKindDefect);
}

// m_nCurrentIssueFilterId keeps the last filter chosen that was not the find filter. After
// choosing 12 and then running a find, the display settings hold -2 while this member still holds
// 12.
void CNBUserSession::SetIssueListFilterId(int32_t filterId) {
    m_displaySettings.SetFilterID(kItemKindDefect, filterId);
    if (filterId != kFindFilterId) {
        m_nCurrentIssueFilterId = filterId;
    }
}

// Takes ownership and destroys the previous find filter, so pointers to the old one must not be
// used afterwards. The filter is put in place before the list's id is switched to it.
void CNBUserSession::ShowFindFilter(std::unique_ptr<CDefectFilter> filter) {
    m_pFindFilter = std::move(filter);
    ShowFindList();
}

// Expects m_pFindFilter to be set already. It is separate from ShowFindFilter so that an advanced
// find built up over several requests can be shown without being replaced.
void CNBUserSession::ShowFindList() {
    SetIssueListFilterId(kFindFilterId);
    SetKindCount(kItemKindDefect, 1);
    DropShownList(kItemKindDefect);
}

// Gives the editing record only if its kind and id match the request. A stored filter must also be
// locked by this session, so one opened without the lock yields null and cannot be changed; a new
// filter, id -1, has no stored record to lock. The session keeps ownership.
CItemToZaziz* CNBUserSession::GetEditedFilterRecord(int32_t filterId) const {
    CItemToZaziz* record = GetEditingRecord();
    if (record == nullptr || GetEditingKind() != kItemKindDefectFilter ||
        record->GetRecordID() != filterId) {
        return nullptr;
    }
    return filterId == -1 || HoldsEditRecordLock() ? record : nullptr;
}

// The find flag wins if both flags are set, and the id counts only when neither is. The result is
// null when the chosen filter does not exist or the editing record is not a CDefectFilter, so
// callers have to test it. The pointer is borrowed from the session.
CDefectFilter* CNBUserSession::PickRequestFilter(bool findFilter, bool linkFilter,
                                                 int32_t filterId) {
    if (findFilter) {
        return m_pFindFilter.get();
    }
    if (linkFilter) {
        return m_pLinkedItemSearchFilter.get();
    }
    return dynamic_cast<CDefectFilter*>(GetEditedFilterRecord(filterId));
}

// On false the response already holds status 16 and its text, and the filter has no new row. On
// true the caller still has to show the filter; nothing here touches the session's own filters.
bool CNBUserSession::PrependContainsRestriction(CDefectFilter& filter, int32_t field,
                                                const CNBString& text,
                                                CNBRequestResponse& response) {
    auto restriction = NBCreateDefectRestriction(kRestrictionStringContains);
    restriction->SetFieldKey(field);
    restriction->SetAttribute(kRestrictionCodeContains, text);
    // The prepend check knows nothing of field security: a filter that
    // holds a hidden field is refused first.
    int32_t code = filter.UsesHiddenField(&m_fieldSecurity) ? kPrependRefused : 0;
    bool wrap = false;
    // A hidden field settles the code at once and the check is skipped. Otherwise the check fills
    // in both code and wrap, which is why it has to run before the restriction is handed over
    // below.
    if (code != 0 || !filter.CheckPrependRestriction(*restriction, code, wrap)) {
        Refuse(response, 16, PrependRefusalText(code));
        return false;
    }
    filter.PrependRestriction(std::move(restriction), wrap);
    return true;
}

// ------------------------------------------------------------ 20

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUserFilterRequest(CNBRequest& request) {
    auto& use = static_cast<CNBRequestUseFilter&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Choosing the filter already in use writes nothing: the display settings are saved only
        // when the id changes.
        if (GetIssueListFilterId() != use.m_nValue) {
            SetIssueListFilterId(use.m_nValue);
            SaveUserDisplaySettings(kItemKindDefect);
            if (IsWebSession()) {
                DropShownList(kItemKindDefect);
            }
        }
    } catch (...) {
        // The response was created before the try block, so a request that throws is still
        // answered. Changes made before the throw are not rolled back.
        LogHandlerException("HandleUserFilterRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 37

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleFindDefectsRequest(CNBRequest& request) {
    auto& find = static_cast<CNBRequestFindDefects&>(request);
    auto response = StartResponse<CNBRequestFindDefectsResp>(request);
    try {
        const int32_t field = FindKindField(find.m_nFindKind);
        // An unknown find kind and a hidden field get the same answer, 5, and the current find
        // filter stays as it was.
        if (field == 0 || m_fieldSecurity.IsFieldHidden(field)) {
            Refuse(*response, 5);
            return response;
        }
        std::unique_ptr<CDefectFilter> start;
        // Adding to the current filter narrows what the list shows now; otherwise the find starts
        // from an empty filter.
        if (find.m_bAddToCurrentFilter) {
            const CFilter* shown = nullptr;
            const int32_t filterId = GetIssueListFilterId();
            // The find filter belongs to the session and its id is -2, so it is taken from the
            // member; other ids are looked up in the cache.
            if (filterId == kFindFilterId) {
                shown = m_pFindFilter.get();
            } else if (CNimbraDbCache* cache = GetNimbraDbCache()) {
                shown = cache->GetFilterList().FindDefectFilter(filterId);
            }
            if (shown != nullptr) {
                // Works on a copy, because the filter shown may belong to the cache and must not
                // gain the find's row. It also means that a refused find leaves the current find
                // filter as it was.
                std::unique_ptr<CFilter> copy = shown->CloneFilter();
                if (copy == nullptr) {
                    Refuse(*response, 16, kProcessingErrorText);
                    return response;
                }
                // The cast relies on the source being a defect filter, as its clone is then one
                // too. Ownership passes straight from one pointer to the other.
                start.reset(static_cast<CDefectFilter*>(copy.release()));
            }
        }
        // Also reached when adding was asked for but no filter was found for the list's id; the
        // find then stands alone.
        if (start == nullptr) {
            start = std::make_unique<CDefectFilter>();
        }
        // When the prepend is refused, start is simply dropped and the list goes on showing what
        // it did before.
        if (PrependContainsRestriction(*start, field, find.m_strText, *response)) {
            ShowFindFilter(std::move(start));
        }
    } catch (...) {
        LogHandlerException("HandleFindDefectsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 118

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAdvancedFindDefectsRequest(
    CNBRequest& request) {
    auto& find = static_cast<CNBRequestAdvancedFindDefects&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Tested before anything is taken from the request, so a refusal keeps the session's
        // previous find filter.
        if (find.m_filter && find.m_filter->UsesHiddenField(&m_fieldSecurity)) {
            Refuse(*response, 5, nb_filter_texts::kActiveFilterRestricted);
            return response;
        }
        // A lent filter stays its sender's: the session keeps a copy.
        std::unique_ptr<CDefectFilter> filter;
        // Only an owned filter may be released; a lent one has to be cloned, or two owners would
        // end up holding the same object.
        if (find.m_filter.IsOwned()) {
            filter = find.m_filter.Release();
        } else if (find.m_filter) {
            std::unique_ptr<CFilter> copy = find.m_filter->CloneFilter();
            filter.reset(static_cast<CDefectFilter*>(copy.release()));
        }
        // A request without a filter leaves null here, and a later request 115 is then refused
        // with the text for a missing search filter.
        m_pFindFilter = std::move(filter);
        SetIssueListFilterId(kFindFilterId);
    } catch (...) {
        LogHandlerException("HandleAdvancedFindDefectsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 115

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleExecuteAdvancedSearchRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // The find filter was put together by earlier requests, so its existence and its fields
        // are tested again at the moment it is to be shown.
        if (m_pFindFilter == nullptr) {
            Refuse(*response, 16, nb_filter_texts::kSearchFilterMissing);
        } else if (m_pFindFilter->UsesHiddenField(&m_fieldSecurity)) {
            Refuse(*response, 5, nb_filter_texts::kActiveFilterRestricted);
        } else {
            ShowFindList();
        }
    } catch (...) {
        LogHandlerException("HandleExecuteAdvancedSearchRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 117

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleConvertAdvancedSearchToFilterRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (m_pFindFilter == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        // The find filter itself stays in place, so the list can go on showing it while the copy
        // is edited as a filter of its own.
        std::unique_ptr<CFilter> copy = m_pFindFilter->CloneFilter();
        if (copy == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // Id -1 makes the copy a new filter, which GetEditedFilterRecord accepts without a lock.
        // The owner and sharing are reset so that a find begun from another user's shared filter
        // becomes this user's private one.
        copy->SetRecordID(-1);
        copy->SetOwnerId(GetUserRecordID());
        copy->SetAccessStat(kFilterPrivate);
        SetEditingRecord(kItemKindDefectFilter, std::move(copy));
    } catch (...) {
        LogHandlerException("HandleConvertAdvancedSearchToFilterRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 111

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateMainFilterViewRequest(
    CNBRequest& request) {
    auto& update = static_cast<CNBRequestUpdateMainFilterView&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // A filter opened for viewing is answered with success and left unchanged, whatever else
        // the request carries.
        if (update.m_nMode == kFilterModeView) {
            return response;
        }
        // The scratch filters take only the row layout; name, description and sharing apply to a
        // filter opened as the editing record.
        const bool edited = !update.m_bAdvancedFind && !update.m_bFindResults;
        CDefectFilter* filter =
            PickRequestFilter(update.m_bAdvancedFind, update.m_bFindResults, update.m_nFilterId);
        if (filter == nullptr) {
            // Here a record with the right id is being edited but is not a CDefectFilter, hence 6.
            // No such record, or no linked-item filter, gives 7, and a missing find filter gets
            // its own text.
            if (edited && GetEditedFilterRecord(update.m_nFilterId) != nullptr) {
                Refuse(*response, 6);
            } else if (update.m_bAdvancedFind) {
                Refuse(*response, 16, nb_filter_texts::kAdvancedFindMissing);
            } else {
                Refuse(*response, 7);
            }
            return response;
        }
        if (edited) {
            filter->SetName(update.m_strName.GetText());
            filter->SetDescription(update.m_strDescription.GetText());
            // Zero means the request leaves the sharing alone.
            const int16_t sharing = update.m_nSharing;
            if (sharing != 0) {
                // Sharing a filter with others needs the marking right for
                // its owner; without it the sharing stays as it is.
                const bool shared = sharing == kFilterSharedWithEveryone ||
                                    sharing == kFilterSharedWithUsers ||
                                    sharing == kFilterSharedWithCustomers;
                // The owner needs right 82, another user 124. An owner without 82 who asks to
                // share with everyone still gets success and the new name, but the sharing keeps
                // its old value. Going back to private needs neither right.
                const int32_t right = filter->GetOwnerId() == GetUserRecordID() ? 82 : 124;
                if (!shared || HasSecurityRight(right)) {
                    filter->SetAccessStat(sharing);
                }
            }
        }
        // No list at all leaves the row layout untouched.
        const CNBFilterRowLayoutList* rows = update.m_rows.Get();
        for (int32_t i = 0; rows != nullptr && i < rows->GetCount(); ++i) {
            const CNBFilterRowLayout* layout = rows->GetRow(i);
            // A layout names its row by number, not by its place in the list, so the request may
            // send some of the rows in any order. Numbers that match no row are skipped.
            CFilterRow* row = layout != nullptr ? filter->GetRow(layout->m_nRowNumber) : nullptr;
            if (row == nullptr) {
                continue;
            }
            row->m_bNot = layout->m_bNot;
            row->m_nOpenParen = layout->m_nOpenParens;
            row->m_nCloseParen = layout->m_nCloseParens;
            row->m_nConnector = static_cast<int16_t>(layout->m_nConnector);
        }
        // Removal comes after the layouts because their numbers refer to the rows as they stood
        // before. With rows 1 to 3 and row 2 to be removed, the layout for 3 must reach its row
        // before that row becomes number 2. Zero removes nothing.
        if (update.m_nRemoveRow != 0 && filter->GetRowCount() >= update.m_nRemoveRow) {
            filter->RemoveRow(update.m_nRemoveRow);
        }
        // Runs after the removal, since a different row may now be the last: drop the last of two
        // rows joined by OR, and the one left must end with AND.
        NormaliseConnectors(*filter);
    } catch (...) {
        LogHandlerException("HandleUpdateMainFilterViewRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 113

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveFilterRestrictionRequest(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveFilterRestriction&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Mode 1 replaces the restriction of an existing row, 0 adds a row, and other modes are
        // refused below.
        const bool replace = save.m_nMode == 1;
        int32_t code = 0;
        CNBString text;
        // The first attribute has to be the field key and agree with the key in the request
        // itself. Its code is compared just as it arrives, while the later ones go through
        // ReversedCode. The order of the tests matters, as GetItem fills the code and text that
        // the next two read.
        if ((save.m_nMode != 0 && !replace) || !save.m_attributes.GetItem(1, &code, &text) ||
            code != kRestrictionAttributeFieldKey || text.ToLong() != save.m_nFieldKey) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        const int32_t field = save.m_nFieldKey;
        if (m_fieldSecurity.IsFieldHidden(field)) {
            Refuse(*response, 16, nb_filter_texts::kFieldNotAccessible);
            return response;
        }
        // CreateRestrictionForField reads m_lookup further down, so it has to be ready by then.
        if (!SetUpLookup()) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        CDefectFilter* filter =
            PickRequestFilter(save.m_bAdvancedFind, save.m_bFindResults, save.m_nFilterId);
        if (filter == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        const int32_t position = save.m_nRowNumber;
        // Stays null when adding, which the code below uses to tell that there is no old
        // restriction to start from.
        CFilterRow* row = replace ? filter->GetRow(position) : nullptr;
        if (replace && row == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        // The limit holds for adding alone; a filter that is already full can still have its rows
        // edited.
        if (!replace && filter->GetRowCount() >= kFilterMaxRows) {
            Refuse(*response, 16, nb_filter_texts::kTooManyRestrictions);
            return response;
        }
        // With three rows, 0 and 4 both append, 2 puts the new row before the present second one,
        // and 5 is refused.
        if (!replace && (position < 0 || position > filter->GetRowCount() + 1)) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        std::unique_ptr<CFieldRestriction> restriction;
        // For the same field, the clone keeps attributes the request does not send; for another
        // field those would have no meaning, so a fresh restriction is made. Either way the row
        // itself is not touched yet.
        if (row != nullptr && row->m_pRestriction && row->m_pRestriction->GetFieldKey() == field) {
            restriction = row->m_pRestriction->Clone();
        } else {
            restriction = filter->CreateRestrictionForField(field, &m_lookup);
            if (restriction != nullptr) {
                restriction->SetFieldKey(field);
            }
        }
        if (restriction == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // Starts at 2 because item 1 was the field key, already checked above.
        for (int32_t i = 2; i <= save.m_attributes.GetCount(); ++i) {
            save.m_attributes.GetItem(i, &code, &text);
            restriction->SetAttribute(ReversedCode(code), text);
        }
        // Up to this point the filter is unchanged, so a restriction that fails its check leaves
        // the old row, or the row count, as it was.
        if (const int32_t error = restriction->Validate(); error != 0) {
            Refuse(*response, 23, RestrictionErrorText(error));
            return response;
        }
        if (replace) {
            // Only the restriction is exchanged; the row keeps its negation, parentheses and
            // connector.
            row->m_pRestriction = std::move(restriction);
        } else {
            auto added = std::make_unique<CFilterRow>();
            added->m_pRestriction = std::move(restriction);
            // Position 0 is turned into one past the last row, so on an empty filter the new row
            // becomes number 1.
            filter->InsertRow(position == 0 ? filter->GetRowCount() + 1 : position,
                              std::move(added));
        }
        // A row added at the end becomes the last one and gets AND. A row that was last before
        // already carries AND from an earlier pass, so the two are joined by AND until the layout
        // request says otherwise.
        NormaliseConnectors(*filter);
    } catch (...) {
        LogHandlerException("HandleSaveFilterRestrictionRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 114

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleValidateEditingFilterRequest(
    CNBRequest& request) {
    auto& check = static_cast<CNBRequestValidateEditingFilter&>(request);
    auto response = StartResponse<CNBRequestValidateEditingFilterResp>(request);
    try {
        // A find has no name to check, so its rows decide the answer alone. The 0 passed as the id
        // is never read, because one of the flags is set.
        if (check.m_bAdvancedFind || check.m_bSecondAdvancedFind) {
            const CDefectFilter* filter =
                PickRequestFilter(check.m_bAdvancedFind, check.m_bSecondAdvancedFind, 0);
            if (filter == nullptr) {
                Refuse(*response, 16, nb_filter_texts::kAdvancedFindMissing);
            } else {
                // The verdict travels in the value while the status stays a success; a status
                // other than 0 means the check itself could not be made.
                response->m_nValue = filter->ValidateRows();
            }
            return response;
        }
        auto* filter = dynamic_cast<CDefectFilter*>(GetEditedFilterRecord(check.m_nFilterId));
        if (filter == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        // Rows are judged before the name, so a filter with faults in both reports the rows first.
        response->m_nValue = filter->ValidateRows();
        if (response->m_nValue != kFilterCheckValid) {
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        // A new filter has no stored counterpart and passes null on to the name check. One with an
        // id must be found in the cache; if it is not, the answer is 12.
        const CFilter* stored = cache != nullptr && filter->GetRecordID() != -1
                                    ? cache->GetFilterList().FindFilter(filter->GetRecordID())
                                    : nullptr;
        if (cache == nullptr || (filter->GetRecordID() != -1 && stored == nullptr)) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        // Other answers leave the value at kFilterCheckValid, which the rows earned above.
        switch (cache->ValidateFilterName(*filter, stored)) {
            case kFilterNameInUse:
                response->m_nValue = kFilterCheckNameTaken;
                break;
            case kFilterNameEmpty:
                response->m_nValue = kFilterCheckNameEmpty;
                break;
            default:
                break;
        }
    } catch (...) {
        LogHandlerException("HandleValidateEditingFilterRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 116

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleClearFilterRestrictionsRequest(
    CNBRequest& request) {
    auto& clear = static_cast<CNBRequestClearFilterRestrictions&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Clears whichever filter the flags pick. For the editing record this needs the same
        // matching id and lock as the other changes.
        CDefectFilter* filter =
            PickRequestFilter(clear.m_bAdvancedSearch, clear.m_bLinkedItems, clear.m_nFilterId);
        if (filter == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        // Only the rows go; the filter object stays, so the next restriction can be added to it
        // without opening it again.
        filter->RemoveAllRows();
    } catch (...) {
        LogHandlerException("HandleClearFilterRestrictionsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
