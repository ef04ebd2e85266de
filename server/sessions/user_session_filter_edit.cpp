// Opening a filter for adding, editing or viewing (38), including the two
// scratch filters, the editor of one restriction (112), and the reports a
// client may offer without showing hidden fields (160). The web gateway
// draws the filter editor from the texts these answers carry.

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "messages/find/filter_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_texts.h"
#include "messages/users/user_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/filters/defect_filter.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

// Serves three client requests on the session, each with its own handler that builds the response
// first, fills it in place and turns an unexpected exception into status 16. Opening a filter
// leaves it in one of two places, the session's editing record or one of two scratch members, and
// the restriction editor later looks for it there, so a filter has to be opened before its
// restrictions can be edited. The session's field security runs through the three of them: a
// filter that uses a hidden field is refused or opened without its restrictions, hidden fields
// drop out of the field list, and list reports using them are left out. The texts for the web page
// come from the session's lookup, which has to be set up before it is used.
std::unique_ptr<CDefectFilter> nb_user_session::NewPrivateFilter(int32_t ownerId) {
    auto filter = std::make_unique<CDefectFilter>();
    filter->SetOwnerId(ownerId);
    filter->SetAccessStat(kFilterPrivate);
    return filter;
}

namespace {

// Goes into the response's lock state when another holder has the record, and the web page reads
// it back to choose the view title.
constexpr uint8_t kFilterLockedElsewhere = kLoadEditLockedElsewhere;
// Next and previous filters in the session's selection.
constexpr int16_t kFilterHasNext = 0x1000;
// Both are single bits added to the navigation flags, so a filter with neighbours on both sides
// adds 0x3000.
constexpr int16_t kFilterHasPrevious = 0x2000;

// The scratch filters start each use as the user's private, unnamed filter.
void ResetScratchFilter(CDefectFilter& filter, int32_t ownerId) {
    // The rows are left alone, so restrictions taken over from a copied filter, or left from the
    // last search, are still there after the reset.
    filter.SetOwnerId(ownerId);
    filter.SetName("");
    filter.SetDescription("");
    filter.SetAccessStat(kFilterPrivate);
}

// The two texts of a yes/no field's editor; false for a field that has none.
bool YesNoTexts(int32_t fieldKey, CNBLookup& lookup, CNBString& yes, CNBString& no) {
    // The key carries an owner and a field id, and the owner decides where the texts come from.
    // With owner 0, id 300 is looked up in the fixed table, while id 301 skips that table.
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t id = FieldKeyFieldId(fieldKey);
    if (owner == 0 && id <= 300) {
        for (const auto& choice : nb_filter_texts::kYesNoChoices) {
            if (choice.field == id) {
                yes = choice.yes;
                no = choice.no;
                return true;
            }
        }
        // A miss in the table ends the search; the field definitions are not consulted for these
        // ids.
        return false;
    }
    if (IsLinkOwner(owner)) {
        const CLinkDefinition* link = lookup.FindLinkDefinition(owner);
        for (const auto& choice : nb_filter_texts::kLinkYesNoChoices) {
            // An unknown link matches no choice, so the method then returns false instead of
            // reading a name from a null definition.
            if (link != nullptr && choice.field == id) {
                yes = choice.yes;
                no = choice.no;
                lookup.ReplaceLabelMacros(yes);
                lookup.ReplaceLabelMacros(no);
                NBPutInLinkName(yes, link->GetName());
                NBPutInLinkName(no, link->GetName());
                return true;
            }
        }
        return false;
    }
    const CNBFieldDefinition* definition =
        lookup.FindFieldDefinitionByKey(kRecordKindDefect, fieldKey);
    // Fields outside the two tables have a pair of texts only if they are check boxes; a key
    // without a definition gives false as well.
    if (definition == nullptr || definition->GetFieldType() != kFieldControlCheckBox) {
        return false;
    }
    yes = definition->GetShortName();
    yes += nb_filter_texts::kCheckBoxChecked;
    no = definition->GetShortName();
    no += nb_filter_texts::kCheckBoxNotChecked;
    return true;
}

}  // namespace

// ------------------------------------------------------------ 38

bool CNBUserSession::MayOpenStoredFilter(const CDefectFilter& filter, uint8_t mode) {
    // The handler has already asked whether the user holds either right of the pair. This check
    // also weighs the owner and sharing of the particular filter, so it needs the loaded record.
    const bool view = mode == kFilterModeView;
    return MayTouchSharedRecord(filter.GetOwnerId(), filter.GetAccessStat(), view ? 83 : 84,
                                view ? 19 : 20);
}

// Returns a filter that the session keeps owning; the caller must not delete it. The scratch flag
// is set before the first return, so it is valid on every path. A null result usually comes with a
// refusal already in the response, but a failed cast in add mode leaves the status for the caller
// to set.
CDefectFilter* CNBUserSession::ChooseFilterToOpen(const CNBRequestLoadEditFilter& load,
                                                  CNBRequestResponse& response, bool& scratch) {
    const int32_t userId = GetUserRecordID();
    scratch = load.m_bAdvancedFind || load.m_bFindResults;
    if (load.m_bAdvancedFind) {
        // An advanced find that is already the list's filter, or that names a filter id, carries
        // on with the existing find filter and its restrictions. Otherwise a new one is built
        // below and replaces it.
        if (GetIssueListFilterId() == kFindFilterId || load.m_nFilterId != 0) {
            if (m_pFindFilter == nullptr) {
                m_pFindFilter = NewPrivateFilter(userId);
            }
            return m_pFindFilter.get();
        }
        // A fresh find starts from the filter the issue list shows, when the
        // user may see that filter.
        std::unique_ptr<CDefectFilter> start;
        // The cache may be absent, in which case the find starts from an empty private filter, as
        // it does when the shown filter is deleted or not shared with the user.
        CNimbraDbCache* cache = GetNimbraDbCache();
        const CDefectFilter* shown =
            cache != nullptr ? cache->GetFilterList().FindDefectFilter(GetIssueListFilterId())
                             : nullptr;
        if (shown != nullptr && !shown->IsDeleted() &&
            IsSharedWithSessionUser(shown->GetAccessStat(), shown->GetOwnerId())) {
            // The find works on a copy, so changing its restrictions leaves the cached filter that
            // other users see untouched. Ownership moves from the clone's base pointer to the
            // typed one.
            start.reset(static_cast<CDefectFilter*>(shown->CloneFilter().release()));
        }
        if (start == nullptr) {
            start = NewPrivateFilter(userId);
        }
        // The copy may come from another user's shared filter, so owner, name, description and
        // sharing have to be replaced before it becomes this user's find filter.
        ResetScratchFilter(*start, userId);
        // The assignment destroys the previous find filter, so a pointer to it kept from an
        // earlier call is no longer valid.
        m_pFindFilter = std::move(start);
        return m_pFindFilter.get();
    }
    if (load.m_bFindResults) {
        if (m_pLinkedItemSearchFilter == nullptr) {
            m_pLinkedItemSearchFilter = NewPrivateFilter(userId);
        }
        // The list's filter id and the record id set below are the same constant, which ties the
        // linked item list to this scratch filter.
        m_nLinkedItemListFilterId = kLinkedItemSearchFilterId;
        ResetScratchFilter(*m_pLinkedItemSearchFilter, userId);
        m_pLinkedItemSearchFilter->SetRecordID(kLinkedItemSearchFilterId);
        return m_pLinkedItemSearchFilter.get();
    }
    uint8_t status = 0;
    if (load.m_nMode == kFilterModeAdd) {
        // A new filter not yet saved is taken up again.
        CItemToZaziz* record = SetEditingRecord(kItemKindDefectFilter, -1, false, &status);
        if (record == nullptr) {
            std::unique_ptr<CDefectFilter> fresh = NewPrivateFilter(userId);
            // The id -1 marks a filter not yet saved. The lookup above searches for the same id,
            // and the handler tests for it before trying to open a record again.
            fresh->SetRecordID(-1);
            record = SetEditingRecord(kItemKindDefectFilter, std::move(fresh));
        }
        return dynamic_cast<CDefectFilter*>(record);
    }
    // The lock is requested in edit mode only; viewing opens the same record without it.
    auto* filter = dynamic_cast<CDefectFilter*>(SetEditingRecord(
        kItemKindDefectFilter, load.m_nFilterId, load.m_nMode == kFilterModeEdit, &status));
    if (filter == nullptr) {
        // Clearing the editing record makes sure that a later restriction request does not find a
        // filter whose opening failed.
        SetEditingRecord(0, nullptr);
        // The reason given by the failed opening is passed on; 6 serves when it gave none or the
        // record was not a filter.
        Refuse(response, status != 0 ? status : 6);
        return nullptr;
    }
    // This comes after the opening because owner and sharing are known only from the record. A
    // refused filter must leave the editing record again, or the restriction editor would accept
    // it.
    if (!MayOpenStoredFilter(*filter, load.m_nMode)) {
        SetEditingRecord(0, nullptr);
        Refuse(response, 5, kInsufficientRightsText);
        return nullptr;
    }
    return filter;
}

// Fills the parts that only a web session gets. The lock state must already be in the response,
// since it decides both the title and whether restrictions are shown.
void CNBUserSession::FillFilterWebPage(const CNBRequestLoadEditFilter& load,
                                       const CDefectFilter& filter,
                                       CNBRequestLoadEditFilterResp& response) {
    if (!SetUpLookup()) {
        // The handler catches this status and sends it as the refusal, after logging that the
        // server was busy.
        throw NBRaisedStatus{106};
    }
    BuildFieldLabelTokens(m_lookup.GetLabels(), response.m_fieldDisplayNames);
    const bool hidden = response.m_nLockState == nb_filter_texts::kLockStateHiddenFields;
    CNBString title;
    if (load.m_bAdvancedFind || load.m_bFindResults) {
        title = nb_filter_texts::kTitleAdvancedFind;
    } else if (load.m_nMode == kFilterModeAdd) {
        title = nb_filter_texts::kTitleAdd;
    } else if (load.m_nMode == kFilterModeView || response.m_nLockState == kFilterLockedElsewhere) {
        title = nb_filter_texts::kTitleView;
    } else {
        title = nb_filter_texts::kTitleEdit;
    }
    m_lookup.ReplaceLabelMacros(title);
    response.m_strTitle = title;
    response.m_strName = filter.GetName();
    response.m_strDescription = filter.GetDescription();
    // The description would spell out the restrictions on hidden fields, so a fixed text replaces
    // it.
    if (hidden) {
        response.m_strFilterText = nb_filter_texts::kRestrictionsNotDisplayed;
    } else {
        filter.BuildDescription(response.m_strFilterText, &m_lookup);
    }
    response.m_bMayAddFilters = HasSecurityRight(18);
    // The rows of a filter opened for its hidden fields would show those
    // fields' values: it goes without them.
    if (filter.GetRowCount() > 0 && !hidden) {
        CNBFilterRowTextList& rows = response.m_rows.Make();
        // Rows count from 1 up to and including the row count.
        for (int32_t i = 1; i <= filter.GetRowCount(); ++i) {
            const CFilterRow* row = filter.GetRow(i);
            if (!row->m_pRestriction) {
                continue;
            }
            auto text = std::make_unique<CNBFilterRowText>();
            text->m_bNot = row->m_bNot;
            text->m_nOpenParens = row->m_nOpenParen;
            row->m_pRestriction->AppendDescription(text->m_strRestriction, &m_lookup);
            text->m_nCloseParens = row->m_nCloseParen;
            text->m_nConnector = row->m_nConnector;
            rows.AddRow(std::move(text));
        }
    }
    int16_t flags = GetWebNavigationFlags();
    // A filter being added has no place in the session's selection, so it gets neither neighbour
    // flag.
    if (load.m_nMode != kFilterModeAdd) {
        bool hasNext = false;
        bool hasPrevious = false;
        GetSelection(kItemKindDefectFilter, hasNext, hasPrevious);
        flags = static_cast<int16_t>(flags | (hasNext ? kFilterHasNext : 0) |
                                     (hasPrevious ? kFilterHasPrevious : 0));
    }
    response.m_nItemWindowFlags = flags;
}

// Checks the mode and the general rights, picks the filter, then settles hidden fields and locks
// before filling the answer. That order matters because the page filler relies on the lock state
// set here.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditFilterRequest(
    CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditFilter&>(request);
    auto response = StartResponse<CNBRequestLoadEditFilterResp>(request);
    try {
        const uint8_t mode = load.m_nMode;
        // The view mode is the highest value accepted, so the rights test below can treat whatever
        // is neither add nor view as edit.
        if (mode > kFilterModeView) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        // Advanced find works on the user's own scratch filter and needs none of these rights. A
        // search for linked items still passes through the check with its mode.
        if (!load.m_bAdvancedFind) {
            const bool allowed = mode == kFilterModeAdd ? HasSecurityRight(18)
                                 : mode == kFilterModeView
                                     ? HasSecurityRight(83) || HasSecurityRight(19)
                                     : HasSecurityRight(84) || HasSecurityRight(20);
            if (!allowed) {
                Refuse(*response, 5, kInsufficientRightsText);
                return response;
            }
        }
        bool scratch = false;
        CDefectFilter* filter = ChooseFilterToOpen(load, *response, scratch);
        if (filter == nullptr) {
            // A status already set by the choice of filter is kept, because it says more than the
            // general error.
            if (response->GetStatus() == 0) {
                Refuse(*response, 16, kProcessingErrorText);
            }
            return response;
        }
        if (filter->UsesHiddenField(&m_fieldSecurity)) {
            if (scratch) {
                // The list stops using a filter and the shown issues are dropped, so results
                // selected through a now hidden field do not stay in the session.
                SetIssueListFilterId(0);
                DropShownList(kItemKindDefect);
                Refuse(*response, 5, nb_filter_texts::kActiveFilterRestricted);
                return response;
            }
            // Opened again without the lock: it can only be viewed.
            if (const int32_t id = filter->GetRecordID(); id != -1) {
                // An unsaved filter has no stored record to open again and stays as it is. For a
                // stored one the editing record is cleared first and the pointer is then replaced,
                // since the old one must not be used after that.
                uint8_t status = 0;
                SetEditingRecord(0, nullptr);
                filter = dynamic_cast<CDefectFilter*>(
                    SetEditingRecord(kItemKindDefectFilter, id, false, &status));
                if (filter == nullptr) {
                    SetEditingRecord(0, nullptr);
                    Refuse(*response, status != 0 ? status : 6);
                    return response;
                }
            }
            response->m_nLockState = nb_filter_texts::kLockStateHiddenFields;
            response->m_strLockHolder = nb_filter_texts::kHiddenFields;
        } else if (!scratch) {
            // Lock details are read only for a stored or new filter without hidden fields. Scratch
            // filters belong to the session, and the hidden fields state takes the place of a lock
            // holder.
            CNBString holder;
            CHVDateTime lockTime;
            if (GetEditRecordLockInfo(holder, lockTime)) {
                response->m_nLockState = kFilterLockedElsewhere;
                response->m_strLockHolder = holder;
            }
        }
        // These flags serve every client; the web page filler later writes them again with the
        // neighbour bits added.
        response->m_nItemWindowFlags = GetWebNavigationFlags();
        response->m_nFilterId = filter->GetRecordID();
        // Right 82 decides for the user's own filter and right 124 for someone else's. The
        // dropdown is filled from the same answer, so flag and choices agree.
        const bool own = filter->GetOwnerId() == GetUserRecordID();
        response->m_bMayChangeSharing = HasSecurityRight(own ? 82 : 124);
        CNBLookup::FillSharingDropdown(response->m_sharingChoices, response->m_bMayChangeSharing,
                                       filter->GetAccessStat());
        if (IsWebSession()) {
            FillFilterWebPage(load, *filter, *response);
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer(nb_filter_texts::kLoadFilterBusy);
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditFilterRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 112

uint8_t CNBUserSession::FillRestrictionEditor(
    const CFieldRestriction* edited, int32_t fieldKey, int16_t kind,
    CNBRequestAddEditInsertFilterRestrictionResp& response) {
    // A yes/no restriction keeps its choice in the negate flag.
    if (edited != nullptr && kind != kRestrictionBistate) {
        // A new restriction, or one whose field or kind has changed, arrives as null and leaves
        // the response's own default.
        response.m_bExclude = edited->GetNegateFlag();
    }
    // The casts in these cases are unchecked. They hold because the caller passes a restriction
    // only when its kind equals the one given here, and null otherwise.
    switch (kind) {
        case kRestrictionStringContains:
            if (edited != nullptr) {
                response.m_strContains =
                    static_cast<const CStringContainsRestriction*>(edited)->GetSearchText();
            }
            return 0;
        case kRestrictionStringRange:
            // Casting null gives null, so a new restriction skips the block and both bounds stay
            // as they were.
            if (const auto* range = static_cast<const CStringRangeRestriction*>(edited)) {
                response.m_strFirstBound = range->GetFromText();
                response.m_strSecondBound = range->GetThroughText();
            }
            return 0;
        case kRestrictionDateRange: {
            const auto* dates = static_cast<const CDateRangeRestriction*>(edited);
            // These defaults fill the parts of the editor that the restriction's own form does not
            // use. A restriction for the last 3 units, for example, sets count to 3 and its unit,
            // while the period stays at today.
            int16_t form = CDateRangeRestriction::kModeRange;
            int16_t period = CDateRangeRestriction::kPeriodToday;
            int16_t count = 1;
            int16_t unit = CDateRangeRestriction::kUnitDays;
            if (dates != nullptr) {
                form = dates->GetMode();
                switch (form) {
                    case CDateRangeRestriction::kModeRange:
                        CHVDateTime(dates->GetFromDate()).FormatDate(response.m_strFirstBound);
                        CHVDateTime(dates->GetThroughDate()).FormatDate(response.m_strSecondBound);
                        break;
                    case CDateRangeRestriction::kModeNamedPeriod:
                        period = dates->GetNamedPeriod();
                        break;
                    case CDateRangeRestriction::kModeLast:
                        count = dates->GetLastCount();
                        unit = dates->GetLastUnit();
                        break;
                    default:
                        // An unknown form stops here, before the form and the dropdowns are
                        // written.
                        return 11;
                }
            }
            response.m_nDateRangeForm = form;
            // The count travels as text in the field that otherwise holds the search text, so it
            // is emptied first and then holds just the number, such as 1 for a new restriction.
            response.m_strContains.Empty();
            response.m_strContains.AppendInt(count);
            CHVLookup::FillDateRangeDropdown(response.m_periods.Make(), period);
            CHVLookup::FillPeriodUnitDropdown(response.m_units.Make(), unit);
            return 0;
        }
        case kRestrictionIntRange:
            if (const auto* range = static_cast<const CIntRangeRestriction*>(edited)) {
                // The marker for a missing bound must not reach the user as a number. With a
                // minimum of 5 and no maximum, the first bound reads 5 and the second stays empty.
                if (range->GetMaximum() != CIntRangeRestriction::kNoBound) {
                    response.m_strSecondBound.AppendInt(range->GetMaximum());
                }
                if (range->GetMinimum() != CIntRangeRestriction::kNoBound) {
                    response.m_strFirstBound.AppendInt(range->GetMinimum());
                }
            }
            return 0;
        case kRestrictionDoubleRange:
            if (const auto* range = static_cast<const CDoubleRangeRestriction*>(edited)) {
                if (range->GetMaximum() != CDoubleRangeRestriction::kNoBound) {
                    CNBLookup::FormatDecimal(range->GetMaximum(), response.m_strSecondBound);
                }
                if (range->GetMinimum() != CDoubleRangeRestriction::kNoBound) {
                    CNBLookup::FormatDecimal(range->GetMinimum(), response.m_strFirstBound);
                }
            }
            return 0;
        case kRestrictionItems: {
            // The filler takes a list in either case, so a new restriction hands it an empty one.
            CAdvDynamicArray none(4);
            const auto* items = static_cast<const CItemsRestriction*>(edited);
            NBFillRestrictionValueListbox(response.m_twoStates.Make(), fieldKey,
                                          items != nullptr ? items->GetItemList() : none,
                                          &m_lookup);
            return 0;
        }
        case kRestrictionBistate: {
            CNBString yes;
            CNBString no;
            if (!YesNoTexts(fieldKey, m_lookup, yes, no)) {
                // Without a pair of texts there is nothing to choose between, so the request fails
                // with this status.
                return 12;
            }
            const auto* state = static_cast<const CBistateRestriction*>(edited);
            // State 1 stands for the second choice. It gives the yes row 0 and the no row 1;
            // another state, or a new restriction, gives 1 and 0, so yes is the default.
            const bool second = state != nullptr && state->GetState() == 1;
            CNBListboxData& choices = response.m_twoStates.Make();
            choices.InsertItem(-1, 1, second ? 0 : 1, yes.GetText());
            choices.InsertItem(-1, 2, second ? 1 : 0, no.GetText());
            m_lookup.ReplaceLabelMacrosInListbox(choices);
            return 0;
        }
        case 0:
            // Kind 0 means the field cannot be restricted. The caller recognises status 5 and adds
            // the text about missing restriction rights.
            return 5;
        default:
            return 15;
    }
}

// Finds the open filter, settles which field is meant, builds the list of fields on offer and
// fills the editor for that field's kind. The filter itself is only read here.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddEditInsertFilterRestrictionRequest(
    CNBRequest& request) {
    auto& open = static_cast<CNBRequestAddEditInsertFilterRestriction&>(request);
    auto response = StartResponse<CNBRequestAddEditInsertFilterRestrictionResp>(request);
    try {
        CDefectFilter* filter = nullptr;
        if (open.m_bAdvancedFind) {
            filter = m_pFindFilter.get();
        } else if (open.m_bFindResults) {
            // The record being edited must be a filter with the id the client names, so a page
            // left open on another filter cannot reach into the current one.
            filter = m_pLinkedItemSearchFilter.get();
        } else if (GetEditingKind() == kItemKindDefectFilter && GetEditingRecord() != nullptr &&
                   GetEditingRecord()->GetRecordID() == open.m_nFilterId) {
            filter = dynamic_cast<CDefectFilter*>(GetEditingRecord());
        }
        if (filter == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        if (!SetUpLookup()) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        response->m_nItemWindowFlags = GetWebNavigationFlags();
        if (open.m_nMode > 1) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        // Mode 1 edits an existing row and mode 0 adds one, so the row number matters only in mode
        // 1.
        const CFilterRow* row = open.m_nMode == 1 ? filter->GetRow(open.m_nRowNumber) : nullptr;
        int32_t field = open.m_nFieldKey;
        // A client that opens a row without naming a field gets the row's own field. If it names
        // one, that field wins, which is how the field of an existing row can be changed.
        if (field == 0 && open.m_nMode == 1) {
            if (row == nullptr || !row->m_pRestriction) {
                Refuse(*response, 11, kInvalidParametersText);
                return response;
            }
            field = row->m_pRestriction->GetFieldKey();
        }
        // The fields the user may restrict: visible ones of a restriction
        // kind (the filler adds three fields whatever the security).
        const CNBDbOptions* options = GetProjectOptions();
        const bool allEvents = options != nullptr && options->GetFlag(kOptShowInactiveStates);
        auto fields = std::make_unique<CNBDropdownData>();
        m_lookup.FillIssueFieldDropdown(*fields, &m_fieldSecurity, field, allEvents, nullptr);
        // Going backwards keeps the remaining indexes valid. If item 3 of 4 is removed, the old
        // item 4 moves to 3 and has already been checked; going forwards would skip it.
        for (int32_t i = fields->GetCount(); i >= 1; --i) {
            const int32_t key = fields->GetItemId(i);
            if (m_fieldSecurity.IsFieldHidden(key) ||
                filter->GetRestrictionKindForField(key, &m_lookup) == 0) {
                fields->RemoveItem(i);
            }
        }
        // Still 0 here means an added restriction with no field chosen, so the first one left in
        // the list is offered, or the request is refused when none is left.
        if (field == 0) {
            if (fields->GetCount() == 0) {
                Refuse(*response, 5, nb_filter_texts::kNoRestrictionRights);
                return response;
            }
            field = fields->GetItemId(1);
        }
        // The index is looked up after the removals, since they shift the positions.
        fields->SetSelection(fields->FindIndexById(field));
        // The loop above only shortened the list; the field itself may have come from the client
        // or from an existing row, so it needs its own check.
        if (m_fieldSecurity.IsFieldHidden(field)) {
            Refuse(*response, 16, nb_filter_texts::kFieldNotAccessible);
            return response;
        }
        const int16_t kind = filter->GetRestrictionKindForField(field, &m_lookup);
        // The old values are shown only if the row still has the same field and kind. After a
        // switch from a date field to a text field, the editor starts blank, and the unchecked
        // casts in the filler stay valid.
        const CFieldRestriction* edited = row != nullptr && row->m_pRestriction &&
                                                  row->m_pRestriction->GetFieldKey() == field &&
                                                  row->m_pRestriction->GetRestrictionKind() == kind
                                              ? row->m_pRestriction.get()
                                              : nullptr;
        if (const uint8_t status = FillRestrictionEditor(edited, field, kind, *response);
            status != 0) {
            // A refusal must not carry lists that were made before the failure.
            response->m_twoStates.Reset();
            response->m_periods.Reset();
            response->m_units.Reset();
            Refuse(*response, status, status == 5 ? nb_filter_texts::kNoRestrictionRights : "");
            return response;
        }
        response->m_nRestrictionKind = kind;
        // The response takes over the field list, so the local pointer is empty from here on.
        response->m_values.Own(std::move(fields));
    } catch (...) {
        LogHandlerException("HandleAddEditInsertFilterRestrictionRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 160

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleFilterEditableReportListRequest(
    CNBRequest& request) {
    auto& list = static_cast<CNBRequestFilterReportListByHiddenFields&>(request);
    auto response = StartResponse<CNBRequestFilterReportListByHiddenFieldsResp>(request);
    try {
        const CAdvDynamicArray* ids = list.m_reportIds.Get();
        // A request without a list is answered with success and no list.
        if (ids == nullptr) {
            return response;
        }
        auto kept = std::make_unique<CAdvDynamicArray>(4);
        for (ArrayIndexT i = 1; i <= ids->GetCount(); ++i) {
            const CItemToZaziz* record = FindCacheRecord(kItemKindReport, ids->GetValue(i));
            // Ids that are unknown or deleted drop out silently instead of failing the whole
            // request.
            if (record == nullptr || record->IsDeleted()) {
                continue;
            }
            // Only list reports are tested for hidden fields; a report of another type fails the
            // cast and is kept.
            const auto* listReport = dynamic_cast<const CListReport*>(record);
            if (listReport != nullptr && listReport->UsesHiddenField(&m_fieldSecurity)) {
                continue;
            }
            // The order of the request is kept, and so are repeated ids: 5, 6, 5 with 6 deleted
            // gives 5, 5.
            kept->AppendItem(ids->GetValue(i));
        }
        // When nothing is kept the response has no list at all, rather than an empty one.
        if (kept->GetCount() > 0) {
            response->m_reportIds.Own(std::move(kept));
        }
    } catch (...) {
        LogHandlerException("HandleFilterEditableReportListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
