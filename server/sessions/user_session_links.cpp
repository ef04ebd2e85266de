// Links between issues: the index entries of items (340) and of the issues a
// search filter selects (341, the web gateway's 342), the one link a session
// edits (343 opens it under its 'link' lock, 344 and 349 change it, 345 saves
// and 346 drops it), the candidates for adding (348) and the links of one
// item (352). Every index and manager answered has the entries the user's
// group may not see hidden.

#include "common/log_hook.h"
#include "messages/links/link_messages.h"
#include "messages/message_texts.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_display_name.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/record_lock.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/list_report_data.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

// ------------------------------------------------------------ shared steps

std::unique_ptr<CLinkManager> CNBUserSession::BuildItemLinkManager(int32_t kind, int32_t recordId) {
    // Leaves the cache held for the caller, who has to unlock it. Null stands for three cases
    // alike: no cache, no such record, or a record without links.
    CNimbraDbCache* cache = GetNimbraDbCache();
    const CItemToZaziz* item = cache != nullptr ? FindCacheRecord(kind, recordId) : nullptr;
    if (item == nullptr || !item->HasLinks()) {
        return nullptr;
    }
    std::unique_ptr<CLinkManager> links =
        cache->GetProjectLinkManager().CreateManagerForItem(kind, recordId);
    // PrepareLinkManager runs before the manager is handed out, so callers don't have to call it
    // themselves.
    if (links != nullptr) {
        PrepareLinkManager(*links);
    }
    return links;
}

// Lists the issues that pass both the user's own selection and the filter; a null filter lets
// through whatever the selection passes. The result is never null: without a cache or lookup, or
// when the selection can't be prepared, it is an empty list. It gets the cache itself and unlocks
// it at the end, so a caller must finish its own work on cached records first.
std::unique_ptr<CLinkedItemInfoList> CNBUserSession::BuildLinkedItemInfoListForFilter(
    CDefectFilter* filter) {
    auto index = std::make_unique<CLinkedItemInfoList>();
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !SetUpLookup()) {
        return index;
    }
    CNBReportIssueSelection selection;
    if (selection.Prepare(GetUserRecordID(), *cache, &m_lookup, 0)) {
        // Stays unused when there is no filter. The callback below tests the filter pointer before
        // it touches the scan.
        CFilterScan scan;
        if (filter != nullptr) {
            scan = filter->BeginScan(GetUserRecordID(), &m_lookup);
        }
        selection.ForEachPassing(cache->GetDefectList(), [&](const CDefect& issue) {
            if (filter != nullptr && !scan.Matches(issue)) {
                return;
            }
            auto entry = std::make_unique<CLinkedItemInfo>();
            issue.GetLinkedItemInfo(*entry, &m_lookup);
            index->Append(std::move(entry));
        });
    }
    // Callers that need the cache afterwards have to get it again.
    UnlockDbCache();
    return index;
}

// Gives the session a filter of its own, so later restrictions never alter the stored or the find
// filter. The session default is the find filter, a positive ID is looked up among the project's
// filters, and other values choose nothing. When nothing is found, orNew decides between a new
// private filter and null.
std::unique_ptr<CDefectFilter> CNBUserSession::CopyChosenFilter(int32_t filterId, bool orNew) {
    const CFilter* chosen = nullptr;
    if (filterId == kLinkFilterSessionDefault) {
        chosen = m_pFindFilter.get();
    } else if (filterId > 0) {
        CNimbraDbCache* cache = GetNimbraDbCache();
        chosen = cache != nullptr ? cache->GetFilterList().FindDefectFilter(filterId) : nullptr;
    }
    std::unique_ptr<CDefectFilter> copy;
    if (chosen != nullptr) {
        // CloneFilter answers the base type. The downcast holds because both sources above are
        // defect filters.
        copy.reset(static_cast<CDefectFilter*>(chosen->CloneFilter().release()));
    }
    if (copy == nullptr && orNew) {
        copy = NewPrivateFilter(GetUserRecordID());
    }
    return copy;
}

// Ends the session's edit on each path: after a save, on cancel and after a failed load. It
// releases the lock only if this session took it, and calling it with no link open just resets the
// fields. The search filter goes too, so the next link starts its search afresh.
void CNBUserSession::DropEditingLink() {
    if (m_bEditingLinkLocked && m_pEditingLink != nullptr) {
        // The release takes the cache's write side.
        UnlockDbCache();
        // Fetched without the lock, as holding the cache here would stand in the way of the
        // release. Must run before the link is reset, since the lock is found by the link's record
        // ID.
        if (CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock()) {
            cache->ReleaseRecordLock(m_pEditingLink->GetRecordID(), kLockTypeLink, GetSessionID());
        }
    }
    m_bEditingLinkLocked = false;
    m_pEditingLink.reset();
    m_pEditingLinkItems.reset();
    m_pLinkedItemSearchFilter.reset();
    m_nLinkedItemListFilterId = kLinkFilterSent;
}

// ------------------------------------------------------------ 340

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRetrieveLinkedItemInfo(
    CNBRequest& request) {
    // The cast is unchecked, so this handler may be reached only with the request type it names.
    // The same holds for the other handlers that cast their request.
    auto& retrieve = static_cast<CNBRequestRetrieveLinkedItemInfo&>(request);
    auto response = StartResponse<CNBRequestRetrieveLinkedItemInfoResp>(request);
    try {
        if (!HasSecurityRight(138)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        // With no identifiers the answer succeeds without an index object. With identifiers there
        // is an index, even if it ends up empty.
        if (retrieve.m_identifiers.GetCount() > 0) {
            SetUpLookup();
            auto index = std::make_unique<CLinkedItemInfoList>();
            for (ArrayIndexT i = 1; i <= retrieve.m_identifiers.GetCount(); ++i) {
                const CHalvornRecordIdentifier* item = retrieve.m_identifiers.GetAt(i);
                if (item == nullptr) {
                    continue;
                }
                // An item that isn't found is left out without an error, so the index can be
                // shorter than the request. Three identifiers of which the second is unknown give
                // two entries, and callers must match by item and not by position.
                if (std::unique_ptr<CLinkedItemInfo> entry =
                        cache->GetLinkedItemInfoCopy(item->GetItemKind(), item->GetRecordID())) {
                    index->Append(std::move(entry));
                }
            }
            // Has to run before the index is handed to the response, which owns it from then on.
            HideRestrictedLinkedItems(*index);
            response->m_object.Own(std::move(index));
        }
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleRetrieveLinkedItemInfo");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 341

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRetrieveLinkedItemInfoForFilter(
    CNBRequest& request) {
    auto& retrieve = static_cast<CNBRequestRetrieveLinkedItemInfoForFilter&>(request);
    auto response = StartResponse<CNBRequestRetrieveLinkedItemInfoForFilterResponse>(request);
    try {
        // One of the two rights is enough here; the web gateway's variant below asks for both.
        if (!HasSecurityRight(138) && !HasSecurityRight(140)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (GetNimbraDbCache() == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        const int32_t choice = retrieve.m_nFilterId;
        // The choice updates two session fields that belong together: the filter and the ID
        // reported for it. A sent filter and the session default are both recorded as ad hoc,
        // since the session now holds a private copy. A request that asks for the ad hoc filter
        // matches none of the branches and so reuses that copy.
        if (choice == kLinkFilterSent) {
            // A filter on a field the user may not see would tell its values.
            if (retrieve.m_filter && retrieve.m_filter->UsesHiddenField(&m_fieldSecurity)) {
                Refuse(*response, 5, nb_filter_texts::kActiveFilterRestricted);
                return response;
            }
            // Takes the filter out of the request if it can be taken, and clones it otherwise. If
            // none was sent the session's filter becomes null, and the list below is not narrowed.
            std::unique_ptr<CDefectFilter> sent = retrieve.TakeFilter();
            if (sent == nullptr && retrieve.m_filter) {
                sent.reset(static_cast<CDefectFilter*>(retrieve.m_filter->CloneFilter().release()));
            }
            m_pLinkedItemSearchFilter = std::move(sent);
            m_nLinkedItemListFilterId = kLinkFilterAdHoc;
        } else if (choice == kLinkFilterSessionDefault) {
            m_pLinkedItemSearchFilter = CopyChosenFilter(kLinkFilterSessionDefault, true);
            m_nLinkedItemListFilterId = kLinkFilterAdHoc;
        } else if (choice == kLinkFilterNone) {
            m_pLinkedItemSearchFilter.reset();
            m_nLinkedItemListFilterId = kLinkFilterNone;
        } else if (choice != kLinkFilterAdHoc) {
            // The ID is kept even when no filter is found for it, because orNew is false here. The
            // answer then carries the ID with a null filter.
            m_pLinkedItemSearchFilter = CopyChosenFilter(choice, false);
            m_nLinkedItemListFilterId = choice;
        }
        // Lent and not owned: the session keeps this filter for later searches, and the response
        // only points to it.
        response->m_filter.Lend(m_pLinkedItemSearchFilter.get());
        response->m_nFilterId = m_nLinkedItemListFilterId;
        // Released before the list is built, because BuildLinkedItemInfoListForFilter gets and
        // unlocks the cache itself.
        UnlockDbCache();
        if (m_pLinkedItemSearchFilter != nullptr) {
            m_pLinkedItemSearchFilter->BuildRestrictionTree(true);
        }
        // Called with a null filter too, which gives the issues of the user's selection
        // unfiltered.
        response->m_items.Own(BuildLinkedItemInfoListForFilter(m_pLinkedItemSearchFilter.get()));
        // The lent filter remains the session's and may be replaced by the next request, so the
        // response is finished here while the pointer still holds.
        FinishLentResponse(*response, "HandleRetrieveLinkedItemInfoForFilter");
    } catch (...) {
        // The answer goes as far as it got.
        UnlockDbCache();
        LogHandlerException("HandleRetrieveLinkedItemInfoForFilter");
    }
    return response;
}

// ------------------------------------------------------------ 342

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebRetrieveLinkedItemInfoForFilter(
    CNBRequest& request) {
    auto& search = static_cast<CNBRequestWebRetrieveLinkedItemInfoForFilter&>(request);
    auto response = StartResponse<CNBRequestRetrieveLinkedItemInfoForFilterResponse>(request);
    try {
        if (!HasSecurityRight(138) || !HasSecurityRight(140)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (GetNimbraDbCache() == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        const int32_t userId = GetUserRecordID();
        // Each action settles the session's filter and its ID; the common part after the switch
        // then answers from these two. An action that isn't listed searches again with what the
        // session has.
        switch (search.m_nAction) {
            case kLinkSearchText: {
                const int32_t kind = search.m_nSearchField;
                // Maps the search field 1 to 3 onto the table from index 0, so 2 reads entry 1.
                // Values outside the range, such as 0 or 4, become field 0 and are refused like a
                // hidden field.
                const int32_t field = kind >= 1 && kind <= 3 ? kLinkSearchFieldIds[kind - 1] : 0;
                if (field == 0 || m_fieldSecurity.IsFieldHidden(field)) {
                    Refuse(*response, 5, kInsufficientRightsText);
                    return response;
                }
                // Stays null in just one case: the text is added to an ad hoc filter the session
                // already has, which is then changed in place. Otherwise the restriction goes into
                // a new filter or a copy. If the session shows a stored filter, the stored one
                // remains as it is and only its copy is narrowed.
                std::unique_ptr<CDefectFilter> start;
                if (!search.m_bAddToFilter) {
                    start = NewPrivateFilter(userId);
                } else if (m_nLinkedItemListFilterId != kLinkFilterAdHoc ||
                           m_pLinkedItemSearchFilter == nullptr) {
                    start = CopyChosenFilter(m_nLinkedItemListFilterId, true);
                }
                CDefectFilter& target = start != nullptr ? *start : *m_pLinkedItemSearchFilter;
                // On failure the new filter is dropped with the function's scope, so the session
                // keeps its former filter and ID.
                if (!PrependContainsRestriction(target, field, search.m_strSearchText, *response)) {
                    return response;
                }
                // Moved into the session only now that the restriction has been added. The
                // reference above may point into this object, so it isn't used any further.
                if (start != nullptr) {
                    m_pLinkedItemSearchFilter = std::move(start);
                }
                m_nLinkedItemListFilterId = kLinkFilterAdHoc;
                break;
            }
            case kLinkSearchCurrentFilter:
                // Without a filter the later step would return no items, so an empty private
                // filter takes its place.
                if (m_pLinkedItemSearchFilter == nullptr) {
                    m_pLinkedItemSearchFilter = NewPrivateFilter(userId);
                }
                m_nLinkedItemListFilterId = kLinkFilterAdHoc;
                break;
            case kLinkSearchIssueNumber: {
                // Searching by a hidden number would reveal which issue has it, so the search is
                // refused as for a hidden text field.
                if (m_fieldSecurity.IsFieldHidden(1)) {
                    Refuse(*response, 5, kInsufficientRightsText);
                    return response;
                }
                CNBString number;
                number.SetInt(search.m_nIssueNumber);
                // A single number is expressed as a range with equal ends: for issue 17 both From
                // and Through are 17.
                auto restriction = NBCreateDefectRestriction(kRestrictionIntRange);
                restriction->SetFieldKey(1);
                restriction->SetAttribute(kRestrictionCodeFrom, number);
                restriction->SetAttribute(kRestrictionCodeThrough, number);
                std::unique_ptr<CDefectFilter> byNumber = NewPrivateFilter(userId);
                byNumber->PrependRestriction(std::move(restriction), false);
                m_pLinkedItemSearchFilter = std::move(byNumber);
                m_nLinkedItemListFilterId = kLinkFilterAdHoc;
                break;
            }
            case kLinkSearchStoredFilter:
                m_nLinkedItemListFilterId = search.m_nFilterId;
                if (search.m_nFilterId == kLinkFilterNone) {
                    // For the ad hoc and the sent choice the session's filter is left alone and
                    // only the ID changes. Other IDs replace it with a copy, or with null if there
                    // is no such filter.
                    m_pLinkedItemSearchFilter.reset();
                } else if (search.m_nFilterId != kLinkFilterAdHoc &&
                           search.m_nFilterId != kLinkFilterSent) {
                    m_pLinkedItemSearchFilter = CopyChosenFilter(search.m_nFilterId, false);
                }
                break;
            default:
                break;
        }
        response->m_filter.Lend(m_pLinkedItemSearchFilter.get());
        response->m_nFilterId = m_nLinkedItemListFilterId;
        UnlockDbCache();
        // Differs from the request above: without a filter no item list is set at all, instead of
        // one with the user's whole selection.
        if (m_pLinkedItemSearchFilter != nullptr) {
            m_pLinkedItemSearchFilter->BuildRestrictionTree(true);
            response->m_items.Own(
                BuildLinkedItemInfoListForFilter(m_pLinkedItemSearchFilter.get()));
        }
        FinishLentResponse(*response, "HandleWebRetrieveLinkedItemInfoForFilter");
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleWebRetrieveLinkedItemInfoForFilter");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 343

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditLinkRequest(CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditLink&>(request);
    auto response = StartResponse<CNBRequestLoadEditLinkResp>(request);
    try {
        // Each mode needs its own right. An unknown mode gives -1 and is refused like a missing
        // right.
        const int32_t right = load.m_nMode == kLinkEditView     ? 139
                              : load.m_nMode == kLinkEditNew    ? 138
                              : load.m_nMode == kLinkEditChange ? 140
                                                                : -1;
        if (right == -1 || !HasSecurityRight(right)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            Refuse(*response, 106);
            return response;
        }
        uint8_t status = 0;
        // Tells a link loaded by this request from one the session already had. Only a fresh one
        // may go on to take the lock.
        bool loadedNow = false;
        // A link that is already open is kept, whatever mode or link ID the request names. This
        // preserves unsaved changes when the page is loaded again. To open another link, the
        // session has to save or cancel first.
        if (m_pEditingLink == nullptr) {
            std::unique_ptr<CLinkedItemInfoList> items;
            std::unique_ptr<CLink> link;
            if (load.m_nMode == kLinkEditNew) {
                items = std::make_unique<CLinkedItemInfoList>();
                for (ArrayIndexT i = 1; i <= load.m_issueIds.GetCount(); ++i) {
                    std::unique_ptr<CLinkedItemInfo> entry =
                        cache->GetLinkedItemInfoCopy(kItemKindDefect, load.m_issueIds.GetValue(i));
                    if (entry == nullptr) {
                        // The loop goes on, but a single missing issue fails the whole request:
                        // the status stays 16 and the link built from the others is dropped at the
                        // end.
                        status = 16;
                        continue;
                    }
                    items->Append(std::move(entry));
                }
                // Built from the index entries, so the new link and its index start with the same
                // issues.
                link = std::make_unique<CLink>(*items);
            } else if (const CLink* stored =
                           cache->GetProjectLinkManager().FindLink(load.m_nLinkId)) {
                link = stored->CloneLink();
                items = cache->GetProjectLinkManager().GetItemsOfLink(load.m_nLinkId);
            }
            // The two members are set together, as the other link requests refuse to work when one
            // is missing. An unknown link ID leaves both null and ends in status 16 below.
            if (link != nullptr && items != nullptr) {
                HideRestrictedLinkedItems(*items);
                m_pEditingLink = std::move(link);
                m_pEditingLinkItems = std::move(items);
                loadedNow = true;
            }
        }
        if (m_pEditingLink == nullptr || m_pEditingLinkItems == nullptr) {
            status = 16;
        }
        // Viewing takes no lock, and a new link has no stored record to protect. A repeated load
        // doesn't ask again either.
        if (status == 0 && loadedNow && load.m_nMode == kLinkEditChange) {
            // The lock is taken without holding the cache, as the release in DropEditingLink is.
            // Pointers into cached records must not be carried across this point; the link and its
            // index are the session's own copies.
            UnlockDbCache();
            std::unique_ptr<CRecordLock> holder;
            m_bEditingLinkLocked =
                cache->GetRecordLockForUserSession(m_pEditingLink->GetRecordID(), kLockTypeLink,
                                                   GetUserRecordID(), GetSessionID(), &holder);
            // There are three outcomes: locked, held by someone else, or failed. Only the last,
            // with neither lock nor holder, is an error. With a holder the link is still answered,
            // but as not editable.
            if (!m_bEditingLinkLocked && holder == nullptr) {
                status = 12;
            }
            // The cache was let go for the lock, so both it and the lookup have to be set up again
            // before the names and definitions below are read.
            cache = GetNimbraDbCache();
            if (cache == nullptr || !SetUpLookup()) {
                status = 106;
            } else if (holder != nullptr) {
                response->m_bEditable = false;
                if (const auto* user = static_cast<const CUser*>(
                        cache->GetUserList().FindItemByRecordID(holder->GetUserId()))) {
                    user->GetDisplayName(response->m_strLockHolder);
                    // The name goes into the gateway's page.
                    response->m_strLockHolder.EncodeHtmlChars();
                }
            }
        }
        response->m_bHasRight137 = HasSecurityRight(137);
        if (status == 0) {
            CLink& link = *m_pEditingLink;
            // Link and index remain with the session, which later requests change, so the response
            // only borrows them. This happens only at status 0, and thus DropEditingLink below
            // never leaves the response pointing to a deleted link.
            response->m_link.Lend(&link);
            response->m_items.Lend(m_pEditingLinkItems.get());
            m_lookup.FillLinkDefinitionDropdown(response->m_definitions, link.GetDefinitionID());
            // When the link's definition isn't found, the validity fields keep the values the
            // response started with.
            if (const CLinkDefinition* definition =
                    cache->GetLinkDefinitions().FindDefinition(link.GetDefinitionID())) {
                response->m_bLinkValid = definition->ValidateLink(link, *m_pEditingLinkItems,
                                                                  response->m_strInvalidReason);
                response->m_bDefinitionHasParent = definition->HasParent();
            }
        } else {
            response->m_strInvalidReason = nb_link_texts::kDefinitionMissing;
            response->SetStatus(status);
        }
        // The cache can be gone after the lock step. The labels and flags are then left out and
        // the status alone reports the failure.
        if (cache != nullptr) {
            BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
            response->m_nFeatureFlags = GetWebNavigationFlags();
        }
        // A failed load must not leave a link behind, or the next load would take it for one
        // already open. Dropping it also releases a lock taken above.
        if (status != 0) {
            DropEditingLink();
        } else {
            FinishLentResponse(*response, "HandleLoadEditLinkRequest");
        }
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleLoadEditLinkRequest");
        // A refused answer must not carry the session's link or index, which may already have been
        // lent.
        response->m_link.Reset();
        response->m_items.Reset();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 344

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateEditLinkRequest(
    CNBRequest& request) {
    auto& update = static_cast<CNBRequestUpdateEditLink&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CLink* link = m_pEditingLink.get();
        CNimbraDbCache* cache = GetNimbraDbCache();
        // Nothing has been changed yet at this point, so a refusal here leaves the link as it was.
        // A definition ID of -1 counts as no choice and is refused.
        if (link == nullptr || update.m_nDefinitionId == -1 || cache == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        link->SetDefinitionID(update.m_nDefinitionId);
        link->SetComment(update.m_strComment.GetText());
        // The definitions are a copy owned by this function. The definition found below points
        // into it and must not be used beyond it.
        std::unique_ptr<CLinkDefinitionList> definitions = cache->GetLinkDefinitionsCopy();
        if (definitions == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // An unknown definition isn't refused here. It counts as one without a parent, and the
        // save is what reports it.
        const CLinkDefinition* definition = definitions->FindDefinition(update.m_nDefinitionId);
        const bool allowsParent = definition != nullptr && definition->HasParent();
        if (!allowsParent && link->HasParent()) {
            link->SetParent(nullptr);  // the parent goes back among the children
        }
        // With -1 only the definition and the comment were to be updated, which has been done.
        if (update.m_nIssueId == -1) {
            return response;
        }
        // The commands work on children only, so an ID that isn't among them is refused. The new
        // definition and comment stay in place even then.
        CLinkedItemList& children = link->GetChildren();
        CLinkedItem* item = children.FindItem(kItemKindDefect, update.m_nIssueId);
        if (item == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        switch (update.m_nCommand) {
            case kLinkItemUp:
                children.MoveItemUp(item);
                break;
            case kLinkItemDown:
                children.MoveItemDown(item);
                break;
            case kLinkItemMakeParent:
                // Ignored without an error when the definition has no parent. The link gets a
                // clone because the item found belongs to the list of children.
                if (allowsParent) {
                    link->SetParent(item->Clone());
                }
                break;
            case kLinkItemRemove:
                // Link and index must lose the issue together, as validation and the loaded page
                // read both. The index goes by the request's ID, since the item itself may no
                // longer exist after its removal.
                link->RemoveChild(*item);
                if (m_pEditingLinkItems != nullptr) {
                    m_pEditingLinkItems->RemoveItem(kItemKindDefect, update.m_nIssueId);
                }
                break;
            default:
                break;
        }
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleUpdateEditLinkRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 345

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditLinkRequest(CNBRequest& request) {
    auto response = StartResponse<CNBRequestSaveEditLinkResp>(request);
    try {
        // Saves the session's link and not one from the request, so a load must have come first.
        if (m_pEditingLink == nullptr || m_pEditingLinkItems == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        std::unique_ptr<CLinkDefinitionList> definitions = cache->GetLinkDefinitionsCopy();
        if (definitions == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        const CLinkDefinition* definition =
            definitions->FindDefinition(m_pEditingLink->GetDefinitionID());
        // An unsuitable link isn't a processing error: the answer says invalid, gives the reason
        // and keeps the link open, so the user can correct it and save again. This applies to the
        // validation below as well.
        if (definition == nullptr) {
            response->m_bLinkValid = false;
            response->SetMessageText(nb_link_texts::kNeedsValidDefinition);
            return response;
        }
        CNBString reason;
        response->m_bLinkValid =
            definition->ValidateLink(*m_pEditingLink, *m_pEditingLinkItems, reason);
        if (!response->m_bLinkValid) {
            response->SetMessageText(reason.GetText());
            return response;
        }
        // The save takes the cache's write side.
        UnlockDbCache();
        const int32_t result =
            cache->SaveLinkRecord(*m_pEditingLink, GetUserRecordID(), GetSessionID(), nullptr);
        // On failure the link, its index and the lock flag are kept, so the edit isn't lost and
        // can be saved again or cancelled.
        if (result != 0) {
            CNBString text;
            const uint8_t status = GetRecordErrorText(result, text);
            Refuse(*response, status, text.GetText());
            return response;
        }
        m_bEditingLinkLocked = false;  // the save released it
        // Runs after the flag is cleared, because it would otherwise release the lock a second
        // time.
        DropEditingLink();
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleSaveEditLinkRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 346

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditLinkRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Succeeds even when no link is open, so a repeated cancel does no harm.
        DropEditingLink();
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleCancelEditLinkRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 348

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadAddDefectsRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadAddDefectsResp>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            Refuse(*response, 106);
            return response;
        }
        // -1 means no filter has been chosen for this list yet, and the one of the issue list is
        // taken over. Later requests find another ID and keep the filter they have.
        if (m_nAddIssuesFilterId == -1) {
            m_pAddIssuesFilter.reset();
            m_nAddIssuesFilterId = GetIssueListFilterId();
            if (m_nAddIssuesFilterId == kFindFilterId) {
                m_pAddIssuesFilter = CopyChosenFilter(kFindFilterId, true);
                // The copy is now the session's own, so it is marked ad hoc. That also keeps the
                // branch below from replacing it by a lookup under its old ID.
                m_nAddIssuesFilterId = kLinkFilterAdHoc;
            }
            if (m_nAddIssuesFilterId == kLinkFilterNone) {
                m_pAddIssuesFilter.reset();
            } else if (m_nAddIssuesFilterId != kLinkFilterAdHoc) {
                m_pAddIssuesFilter = CopyChosenFilter(m_nAddIssuesFilterId, false);
            }
        }
        // The user can be null, in which case the dropdown is filled as for someone who is not a
        // customer.
        const CUser* user = GetCurrentUser();
        m_lookup.FillFilterDropdown(response->m_filters, GetUserRecordID(),
                                    user != nullptr && user->IsCustomer(), m_nAddIssuesFilterId,
                                    true);
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
        response->m_nFeatureFlags = GetWebNavigationFlags();
        // The dropdown, labels and flags had to be filled before this point. The list below gets
        // the cache for itself.
        UnlockDbCache();
        if (m_pAddIssuesFilter != nullptr) {
            m_pAddIssuesFilter->BuildRestrictionTree(true);
        }
        response->m_items.Own(BuildLinkedItemInfoListForFilter(m_pAddIssuesFilter.get()));
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleLoadAddDefectsRequest");
        // Takes back a list that may already be set, so the refusal doesn't come with items.
        response->m_items.Reset();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 349

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddItemListToLink(CNBRequest& request) {
    auto& add = static_cast<CNBRequestAddItemListToLink&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Needs a link opened by an earlier load, and adds to that working copy only. Nothing is
        // stored before the save.
        if (m_pEditingLink == nullptr || m_pEditingLinkItems == nullptr) {
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            Refuse(*response, 106);
            return response;
        }
        for (ArrayIndexT i = 1; i <= add.m_issueIds.GetCount(); ++i) {
            const int32_t id = add.m_issueIds.GetValue(i);
            // Also covers an ID sent twice: for 4, 4 the first pass adds issue 4 and the second
            // finds it in the link.
            if (m_pEditingLink->ContainsItem(kItemKindDefect, id)) {
                continue;
            }
            const auto* issue =
                static_cast<const CDefect*>(cache->GetDefectList().FindItemByRecordID(id));
            if (issue == nullptr) {
                // Marks the answer as failed but goes on with the rest. For 4 and 9 with 9
                // unknown, issue 4 is added although the status is 16.
                Refuse(*response, 16, kProcessingErrorText);
                continue;
            }
            // The entry is filled before the link is touched, so an exception while reading the
            // issue leaves link and index in step.
            auto entry = std::make_unique<CLinkedItemInfo>();
            issue->GetLinkedItemInfo(*entry, &m_lookup);
            m_pEditingLink->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, id));
            m_pEditingLinkItems->Append(std::move(entry));
        }
        // The new entries were built straight from the issues and haven't been through the hiding
        // yet. It has to follow the loop to reach them all.
        HideRestrictedLinkedItems(*m_pEditingLinkItems);
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleAddItemListToLink");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 352

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRetrieveLinkManager(CNBRequest& request) {
    auto& retrieve = static_cast<CNBRequestRetrieveLinkManager&>(request);
    auto response = StartResponse<CNBRequestRetrieveLinkManagerResp>(request);
    try {
        // One of these four rights is enough to see an item's links.
        if (!HasSecurityRight(139) && !HasSecurityRight(140) && !HasSecurityRight(138) &&
            !HasSecurityRight(141)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        const int32_t kind = retrieve.m_item.GetItemKind();
        const int32_t id = retrieve.m_item.GetRecordID();
        // Kind 0 or ID -1 names no item, and the answer succeeds without a manager.
        if (kind != 0 && id != -1) {
            if (GetNimbraDbCache() == nullptr) {
                Refuse(*response, 12);
                return response;
            }
            // Null here is no error: an item without links and an unknown one both give a
            // successful answer with no object. The helper leaves the cache held, and the unlock
            // below ends that.
            if (std::unique_ptr<CLinkManager> links = BuildItemLinkManager(kind, id)) {
                response->m_object.Own(std::move(links));
            }
        }
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleRetrieveLinkManager");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
