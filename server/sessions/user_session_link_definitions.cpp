// Link definitions: the Windows client fetches the list with the 'ldfn' lock
// (293), gives it back (294) or saves it whole (295); the web gateway edits
// the session's copy page by page (305, 308, 310) and views one stored
// definition (311). Holding 'ldfn' allows adding and re-ordering; changing,
// deactivating and deleting also need the project alone (the exclusive lock).

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "messages/links/link_definition_messages.h"
#include "messages/message_texts.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/links/link_definition.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

constexpr int32_t kRightConfigureLinkDefinitions = 136;

// True means the response already holds the refusal and the caller just returns it.
bool RefusedWithoutLinkDefinitionRight(const CNBUserSession& session,
                                       CNBRequestResponse& response) {
    if (session.HasSecurityRight(kRightConfigureLinkDefinitions)) {
        return false;
    }
    Refuse(response, 5, kInsufficientRightsText);
    return true;
}

// The live behaviours of a definition as (relation, class, type), sorted:
// ids and flags of the records do not count.
std::vector<std::tuple<int32_t, int32_t, int32_t>> LinkBehaviorKeys(
    const CLinkDefinition& definition) {
    // Sorted keys make two definitions equal whatever the order of their behaviours. A behaviour
    // marked deleted on one side counts the same as one missing on the other.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> keys;
    // Walks the relation constants as a run of consecutive numbers. A relation added outside these
    // two ends would go uncompared here and unchecked in SentLinkBehaviorsAreItsOwn, which uses
    // the same loop.
    for (int32_t relation = kLinkRelationParentRestricts; relation <= kLinkRelationChildOrder;
         ++relation) {
        const CLinkBehaviorList* list = definition.GetBehaviors().GetList(relation);
        for (int32_t i = 1; list != nullptr && i <= list->GetEntryCount(); ++i) {
            const CLinkBehavior* behavior = list->GetAt(i);
            if (behavior != nullptr && !behavior->IsDeleted()) {
                keys.emplace_back(relation, behavior->GetClassKind(), behavior->GetType());
            }
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The save writes and deletes behaviour rows by their ids, so a sent
// behaviour is new or one of the stored definition's own (none for a new
// definition), and only a session alone in the project deletes one.
bool SentLinkBehaviorsAreItsOwn(const CLinkDefinition& sent, const CLinkDefinition* stored,
                                bool exclusive) {
    for (int32_t relation = kLinkRelationParentRestricts; relation <= kLinkRelationChildOrder;
         ++relation) {
        const CLinkBehaviorList* list = sent.GetBehaviors().GetList(relation);
        // Ids are looked up within the same relation, so a stored behaviour sent under another
        // relation counts as foreign. With no stored definition this stays null, and a sent
        // behaviour that is not new fails.
        const CLinkBehaviorList* own =
            stored != nullptr ? stored->GetBehaviors().GetList(relation) : nullptr;
        for (int32_t i = 1; list != nullptr && i <= list->GetEntryCount(); ++i) {
            const CLinkBehavior* behavior = list->GetAt(i);
            // A new behaviour has no stored row that the save could overwrite or delete, so it
            // needs no match.
            if (behavior == nullptr || behavior->IsNew()) {
                continue;
            }
            // Refused even when the id is the definition's own, because a deletion needs the
            // project alone.
            if (behavior->IsDeleted() && !exclusive) {
                return false;
            }
            bool found = false;
            for (int32_t j = 1; own != nullptr && j <= own->GetEntryCount() && !found; ++j) {
                found = own->GetAt(j) != nullptr &&
                        own->GetAt(j)->GetRecordID() == behavior->GetRecordID();
            }
            if (!found) {
                return false;
            }
        }
    }
    return true;
}

// Everything but the place in the list.
bool SameLinkDefinitionContent(const CLinkDefinition& a, const CLinkDefinition& b) {
    // The place is left out because holding 'ldfn' is enough to re-order. A property added to link
    // definitions has to be compared here too, or a session that is not alone in the project could
    // change it through a whole-list save.
    return a.GetName() == b.GetName() && a.GetDescription() == b.GetDescription() &&
           a.IsActive() == b.IsActive() && a.HasParent() == b.HasParent() &&
           LinkBehaviorKeys(a) == LinkBehaviorKeys(b);
}

bool HasPageValue(const CNBDropdownData& values, int32_t code) {
    // Tests presence alone, so an entry with an empty text counts as sent. Positions count from 1,
    // and 0 means the code is not there.
    return values.FindIndexById(code) > 0;
}

CNBString TrimmedPageValue(const CNBDropdownData& values, int32_t code) {
    CNBString text;
    values.GetTextForId(code, text);
    text.Trim();
    return text;
}

// The values of the definition page applied in their order; 0, or the
// status with its text at the first refusal. What was taken before a
// refusal stays, as the page shows it again.
uint8_t ApplyLinkDefinitionPage(CLinkDefinition& definition, const CNBDropdownData& values,
                                const CLinkDefinitionList& list, CNBString& text) {
    const CNBString name = TrimmedPageValue(values, kLinkValueName);
    // The value was trimmed, so a name of nothing but blanks is refused too. Nothing has been
    // changed at this point.
    if (name.IsEmpty()) {
        text = nb_link_texts::kNameBlank;
        return 23;
    }
    // The new name is set before the check because IsNameUnique takes the definition itself and
    // compares the name it carries. A duplicate gets the old name back, so a refusal with 86
    // leaves the definition as it was.
    const CNBString oldName = definition.GetName();
    definition.SetName(name);
    if (!list.IsNameUnique(definition)) {
        definition.SetName(oldName);
        text = nb_link_texts::kNameNotUnique;
        return 86;
    }
    definition.SetDescription(TrimmedPageValue(values, kLinkValueDescription));
    // Links of a definition in use keep their shape.
    if (!definition.IsInUse()) {
        definition.GetBehaviors().SetHasParent(HasPageValue(values, kLinkValueHasParent));
    }
    // Set before the restriction checks, because the name and description have already changed
    // even if one of those checks refuses the page.
    definition.SetModified();
    // A page that sends no direction skips both checks below.
    if (HasPageValue(values, kLinkValueRestriction)) {
        const int32_t direction = TrimmedPageValue(values, kLinkValueRestriction).ToInt();
        // Takes positions in kLinkBehaviorCodes: 0 and 1 are the boxes for a restricting parent, 2
        // and 3 those for a restricting child. Re-ordering that table would make the checks look
        // at the wrong boxes.
        const auto checked = [&values](int first, int second) {
            return HasPageValue(values, kLinkBehaviorCodes[first].nCode) ||
                   HasPageValue(values, kLinkBehaviorCodes[second].nCode);
        };
        if (direction == kLinkRestrictionParent && !checked(0, 1)) {
            text = nb_link_texts::kParentRestrictsNeedsRestriction;
            return 23;
        }
        if (direction == kLinkRestrictionChild && !checked(2, 3)) {
            text = nb_link_texts::kChildRestrictsNeedsRestriction;
            return 23;
        }
    }
    // Adding a restriction would set has parent; the page's choice above holds.
    const bool hasParent = definition.HasParent();
    CLinkBehaviorSet& behaviors = definition.GetBehaviors();
    // Goes through the whole table, so a box missing from the page counts as cleared. Clearing
    // marks an existing behaviour deleted, and checking it again takes the mark off the same
    // record, which so keeps its id instead of being added a second time.
    for (const NBLinkBehaviorCode& code : kLinkBehaviorCodes) {
        CLinkBehavior* behavior =
            behaviors.FindBehavior(kLinkBehaviorClassWorkflow, code.nRelation, code.nWorkflowType);
        if (HasPageValue(values, code.nCode)) {
            if (behavior != nullptr) {
                behavior->SetDeleted(false);
            } else {
                behaviors.AddBehavior(
                    std::make_unique<CLinkWorkflowBehavior>(code.nRelation, code.nWorkflowType));
            }
        } else if (behavior != nullptr) {
            behavior->SetDeleted(true);
        }
    }
    // Has to follow the loop, since an AddBehavior call in it may have changed the setting.
    behaviors.SetHasParent(hasParent);
    return 0;
}

}  // namespace

// ------------------------------------------------------------ shared steps

CLinkDefinitionList* CNBUserSession::GetLinkDefinitionEditObj() const {
    // The kind is what makes the cast valid: the session has one editing object, and while it
    // belongs to another kind of record the callers see null, as if no definitions were being
    // edited.
    return m_nEditingKind == kLockTypeLinkDefinitions
               ? static_cast<CLinkDefinitionList*>(m_pEditingObject.get())
               : nullptr;
}

// Three states come out of this. Neither flag means viewing, the lock alone allows adding and
// re-ordering, and both allow changes to stored definitions. Exclusive is not set without the
// lock, so a test of exclusive covers both.
void CNBUserSession::GetLinkDefinitionEditRights(bool& holdsLock, bool& exclusive) {
    holdsLock = GetLinkDefinitionEditObj() != nullptr && HoldsEditRecordLock();
    exclusive = holdsLock && HoldsProjectAdminLock();
}

// Common opening of the page commands. Null means the response is already refused, with 5 for the
// missing right or 7 when no list is being edited, and the caller returns it as it is. The two
// flags are filled in just when a list comes back.
CLinkDefinitionList* CNBUserSession::StartLinkDefinitionStep(CNBRequestResponse& response,
                                                             bool& holdsLock, bool& exclusive) {
    if (RefusedWithoutLinkDefinitionRight(*this, response)) {
        return nullptr;
    }
    CLinkDefinitionList* list = GetLinkDefinitionEditObj();
    if (list == nullptr) {
        Refuse(response, 7);
        return nullptr;
    }
    GetLinkDefinitionEditRights(holdsLock, exclusive);
    return list;
}

// Ends the editing of the Windows client, whose list is in m_pLinkDefinitionsCopy; the web pages
// use the editing object and SetEditingObject instead. A response that still borrows the copy must
// let go of it before this call.
void CNBUserSession::EndLinkDefinitionEditing() {
    m_pLinkDefinitionsCopy.reset();
    // Releasing record locks changes the cache, so the session's own read lock goes first.
    UnlockDbCache();
    if (CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock()) {
        // Tested first, so the call also works when this session does not hold the lock, and
        // another session's lock is left alone.
        if (cache->IsRecordLockedBy(kLinkDefinitionsLockRecordId, kLockTypeLinkDefinitions,
                                    GetSessionID())) {
            cache->ReleaseRecordLock(kLinkDefinitionsLockRecordId, kLockTypeLinkDefinitions,
                                     GetSessionID());
        }
        cache->ReleaseProjectAdminLockForSession(GetSessionID());
    }
}

void CNBUserSession::FillLinkDefinitionRows(CNBDropdownData& rows,
                                            const CLinkDefinitionList& list) {
    rows.RemoveAll();
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CLinkDefinition* definition = list.GetDefinitionAt(i);
        if (definition == nullptr || definition->IsDeleted()) {
            continue;
        }
        CNBString row = definition->GetName();
        row += " [";
        row += definition->GetDescription();
        row += "][";
        row += definition->IsActive() ? "Active]" : "Inactive]";
        // Encoded after the row is put together, so name and description are both covered. A row
        // reads like Blocks [Holds up another][Active].
        row.EncodeHtmlChars();
        // The row's id is the place in the list, not the row number: with places 1 to 3 and the
        // second deleted, the rows carry ids 1 and 3. The page's commands send this place back.
        rows.AppendItemString(static_cast<int32_t>(i), &row);
    }
}

void CNBUserSession::BuildLinkDefinitionListPage(CNBReqWebDispLinkDefinitionListResp& response,
                                                 CLinkDefinitionList& list, int32_t selectedPlace) {
    // Without a cache or lookup the page is still built, just without the field labels.
    if (GetNimbraDbCache() != nullptr && SetUpLookup()) {
        BuildFieldLabelTokens(m_lookup.GetLabels(), response.GetFieldDisplayNames());
    }
    response.SetFeatureFlags(GetWebNavigationFlags());
    // The places the page shows are those the next command names.
    list.Renumber();
    CNBDropdownData& rows = response.GetDefinitions();
    FillLinkDefinitionRows(rows, list);
    // The caller gives a place in the list while the selection wants a row number, and the two
    // differ once a deleted definition is skipped. Place 0 selects nothing.
    rows.SetSelection(selectedPlace > 0 ? rows.FindIndexById(selectedPlace) : 0);
}

// Answers 0 when the sent list may be saved, else the status, with its text where there is one. It
// also rewrites the in-use marks of the sent list, and the deletion check below depends on them.
uint8_t CNBUserSession::CheckSentLinkDefinitions(CNimbraDbCache& cache, CLinkDefinitionList& sent,
                                                 CNBString& text) {
    const bool exclusive = HoldsProjectAdminLock();
    // Takes the read lock for the marking and the comparison. It is given back before returning,
    // since the save that follows needs to write the cache.
    CNimbraDbCache* locked = GetNimbraDbCache();
    if (locked == nullptr) {
        return 12;
    }
    // The client's in-use marks are not trusted: the cache's links say.
    for (ArrayIndexT i = 1; i <= sent.GetCount(); ++i) {
        sent.GetDefinitionAt(i)->SetInUse(false);
    }
    locked->MarkLinkDefinitionsInUse(sent);
    const CLinkDefinitionList& cached = cache.GetLinkDefinitions();
    uint8_t status = 0;
    // The status in the loop condition ends the loop at the first refusal, so the continue after a
    // refusal acts as an exit and the unlock below is still reached.
    for (ArrayIndexT i = 1; i <= sent.GetCount() && status == 0; ++i) {
        const CLinkDefinition* definition = sent.GetDefinitionAt(i);
        // Null for a new definition and for an id the cache does not have. The behaviour check
        // then accepts new behaviours and nothing else.
        const CLinkDefinition* own =
            definition->IsNew() ? nullptr : cached.FindDefinition(definition->GetRecordID());
        if (!SentLinkBehaviorsAreItsOwn(*definition, own, exclusive)) {
            text = kInsufficientRightsText;
            status = 5;
            continue;
        }
        // Adding needs no exclusive lock, so a new definition is done once its behaviours have
        // passed.
        if (definition->IsNew()) {
            continue;
        }
        // Alone in the project, the session may change and deactivate freely; deleting a
        // definition that links still use is what remains refused.
        if (exclusive) {
            if (definition->IsDeleted() && definition->IsInUse()) {
                text = nb_link_texts::kInUse;
                status = 221;
            }
            continue;
        }
        // Without the exclusive lock a stored definition must come back with the content it has. A
        // sent list in which two definitions swapped places passes, while one edited description
        // refuses the whole save with 5.
        if (own == nullptr || own->IsDeleted() || definition->IsDeleted() ||
            !SameLinkDefinitionContent(*definition, *own)) {
            text = kInsufficientRightsText;
            status = 5;
        }
    }
    UnlockDbCache();
    return status;
}

// ------------------------------------------------------------ 293 to 295

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRetrieveLinkDefinitionList(
    CNBRequest& request) {
    auto& retrieve = static_cast<CNBRequestRetrieveLinkDefinitionList&>(request);
    auto response = StartResponse<CNBRequestRetrieveLinkDefinitionListResp>(request);
    // Tells the handler below whether this request got as far as holding the lock. Without it, a
    // failure before that point would end an editing begun by an earlier fetch.
    bool locking = false;
    try {
        if (RefusedWithoutLinkDefinitionRight(*this, *response)) {
            return response;
        }
        if (!retrieve.GetForEditing()) {
            CNimbraDbCache* locked = GetNimbraDbCache();
            if (locked == nullptr) {
                Refuse(*response, 12, kDatabaseErrorText);
                return response;
            }
            // The project's own list, written before the read lock goes.
            response->LendDefinitions(&locked->GetLinkDefinitions());
            FinishLentResponse(*response, "HandleRetrieveLinkDefinitionList");
            UnlockDbCache();
            return response;
        }
        // Taking the lock writes the cache: not under the session's read lock.
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        // A second fetch for editing keeps the lock the first one took.
        if (!cache->IsRecordLockedBy(kLinkDefinitionsLockRecordId, kLockTypeLinkDefinitions,
                                     GetSessionID())) {
            std::unique_ptr<CRecordLock> holder;
            if (!cache->GetRecordLockForUserSession(kLinkDefinitionsLockRecordId,
                                                    kLockTypeLinkDefinitions, GetUserRecordID(),
                                                    GetSessionID(), &holder)) {
                // No list: the blocking lock when one was reported.
                if (holder != nullptr) {
                    // The response takes over the holder's record. Refuse is not called on this
                    // path, so the client has to notice that the list is missing.
                    response->SetLock(std::move(holder));
                }
                FinishLentResponse(*response, "HandleRetrieveLinkDefinitionList");
                return response;
            }
        }
        // From here on a failure must end the editing, or the lock would stay with a client that
        // received no list.
        locking = true;
        // Other sessions in the project are no error: the client then gets the list without the
        // exclusive flag and may add and re-order.
        response->SetExclusive(TakeAdminLockWhenAlone(*cache));
        std::unique_ptr<CLinkDefinitionList> copy = cache->GetLinkDefinitionsCopy();
        if (copy == nullptr) {
            EndLinkDefinitionEditing();
            Refuse(*response, 106);
            return response;
        }
        // The marks serve to stop the deletion of a definition in use, and deleting needs the
        // exclusive lock, so they are worked out just for that case. Reading the links takes the
        // read lock for a moment.
        if (response->GetExclusive()) {
            if (CNimbraDbCache* locked = GetNimbraDbCache()) {
                locked->MarkLinkDefinitionsInUse(*copy);
            }
            UnlockDbCache();
        }
        // The response just borrows the list, so the session has to own it; a local copy would be
        // gone before the response is done with. A later fetch replaces it.
        m_pLinkDefinitionsCopy = std::move(copy);
        response->LendDefinitions(m_pLinkDefinitionsCopy.get());
        // If the response could not be finished, the client has no list to save or give back, so
        // the locks are released at once.
        if (!FinishLentResponse(*response, "HandleRetrieveLinkDefinitionList")) {
            EndLinkDefinitionEditing();
        }
    } catch (...) {
        LogHandlerException("HandleRetrieveLinkDefinitionList");
        // The response lets go of the list first, because ending the editing destroys the copy it
        // points to.
        response->LendDefinitions(nullptr);
        if (locking) {
            EndLinkDefinitionEditing();
        }
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUnlockLinkDefinitionList(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Dropped before the checks, so the copy goes even when the request is refused below.
        m_pLinkDefinitionsCopy.reset();
        if (RefusedWithoutLinkDefinitionRight(*this, *response)) {
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        // The copy may be gone already, so the lock in the cache decides whether there is an
        // editing to end; without it the answer is 22.
        if (!cache->IsRecordLockedBy(kLinkDefinitionsLockRecordId, kLockTypeLinkDefinitions,
                                     GetSessionID())) {
            Refuse(*response, 22);
            return response;
        }
        EndLinkDefinitionEditing();
    } catch (...) {
        LogHandlerException("HandleUnlockLinkDefinitionList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveLinkDefinitionList(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveLinkDefinitionList&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLockOrRefuse(*response);
        if (cache == nullptr) {
            return response;
        }
        if (RefusedWithoutLinkDefinitionRight(*this, *response)) {
            return response;
        }
        // The sent list replaces the copy handed out by the fetch. The check and the save work on
        // it, and EndLinkDefinitionEditing drops it afterwards.
        m_pLinkDefinitionsCopy = save.ReleaseDefinitions();
        if (m_pLinkDefinitionsCopy == nullptr) {
            Refuse(*response, 11, kInvalidParametersText);
        } else {
            CNBString text;
            // Runs before Renumber and the save, so a refused list does not reach the cache.
            const uint8_t refused = CheckSentLinkDefinitions(*cache, *m_pLinkDefinitionsCopy, text);
            if (refused != 0) {
                Refuse(*response, refused, text.GetText());
            } else {
                m_pLinkDefinitionsCopy->Renumber();
                const int32_t result = cache->SaveLinkDefinitionList(
                    *m_pLinkDefinitionsCopy, kLinkDefinitionsLockRecordId, GetSessionID());
                // A nonzero result is a record error, which GetRecordErrorText turns into the
                // status and the text for the client. Notifications are processed just after a
                // save that worked.
                if (result != 0) {
                    const uint8_t status = GetRecordErrorText(result, text);
                    Refuse(*response, status, text.GetText());
                } else if (IsWebSession()) {
                    ProcessChangeNotificationsForWebSession();
                } else {
                    ProcessChangeNotificationsForNonWebSession();
                }
            }
        }
        // The editing ends whatever the outcome.
        EndLinkDefinitionEditing();
        response->Validate();
    } catch (...) {
        LogHandlerException("HandleSaveLinkDefinitionList");
        // Also on an exception, so that a failed save does not keep other sessions locked out.
        EndLinkDefinitionEditing();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 305

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebBeginEditLinkDefinitionList(
    CNBRequest& request) {
    auto& begin = static_cast<CNBReqWebBeginEditLinkDefinitionList&>(request);
    auto response = StartResponse<CNBReqWebDispLinkDefinitionListResp>(request);
    try {
        if (RefusedWithoutLinkDefinitionRight(*this, *response)) {
            return response;
        }
        // Taking the lock writes the cache: not under the session's read lock.
        UnlockDbCache();
        // The pointer is not needed here: the call makes sure there is a cache and fills in the
        // refusal when there is none.
        if (GetNimbraDbCacheWithoutLockOrRefuse(*response) == nullptr) {
            return response;
        }
        // Stays 0 when SetEditingObject gives no reason of its own, and the refusal below then
        // uses 12.
        uint8_t status = 0;
        auto* list = static_cast<CLinkDefinitionList*>(
            SetEditingObject(kLockTypeLinkDefinitions, 0, begin.GetEdit(), &status));
        if (list == nullptr) {
            Refuse(*response, status != 0 ? status : 12, kDatabaseErrorText);
            return response;
        }
        bool holdsLock = false;
        bool exclusive = false;
        GetLinkDefinitionEditRights(holdsLock, exclusive);
        // With the lock but other sessions in the project, a warning takes the place of the list
        // page. The list stays the session's editing object, so a following redisplay command can
        // show it.
        if (holdsLock && !exclusive) {
            auto warning = StartResponse<CNBReqWebEditLinkDefinitionWarningResp>(request);
            warning->GetWarning() = nb_link_texts::kOnlyAddAndReorder;
            warning->SetLockFlags(holdsLock, exclusive);
            return warning;
        }
        response->SetLockFlags(holdsLock, exclusive);
        CNBString holder;
        CHVDateTime since;
        // A page without the lock names the holder and the time when that information is
        // available. The text ends like Ann (date and time).
        if (!holdsLock && GetEditRecordLockInfo(holder, since)) {
            CNBString when;
            since.FormatLocalDateTime(when, false, false);
            // The name goes into a web page, so it is encoded before the text is put together.
            holder.EncodeHtmlChars();
            CNBString& text = response->GetLockDescription();
            text = nb_option_texts::kRecordLockedBy;
            text += holder;
            text += " (";
            text += when;
            text += ")";
        }
        BuildLinkDefinitionListPage(*response, *list, 0);
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogServerMessage(kLogError,
                         "Exception encountered in HandleWebBeginEditLinkDefinitionList.");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 308

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEditLinkDefinitionList(
    CNBRequest& request) {
    auto& edit = static_cast<CNBReqWebEditLinkDefinitionList&>(request);
    // The commands fall into three groups: those answered with the list page, those that end the
    // editing, and those that open the page of one definition. A new command has to be added to
    // one of them, or the request goes unanswered.
    switch (edit.GetCommand()) {
        case kLinkListCmdRedisplay:
        case kLinkListCmdDelete:
        case kLinkListCmdToggleActive:
        case kLinkListCmdMoveUp:
        case kLinkListCmdMoveDown:
            return HandleDispEditLinkDefinitionListResponse(edit);
        case kLinkListCmdSave:
        case kLinkListCmdCancel:
            return HandleEndEditLinkDefinitionListResponse(edit);
        case kLinkListCmdAdd:
        case kLinkListCmdEdit:
            return HandleDispLinkDefinitionResponse(edit);
        default:
            // No answer: the dispatcher's "Unhandled Request!.".
            return nullptr;
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDispEditLinkDefinitionListResponse(
    CNBReqWebEditLinkDefinitionList& request) {
    auto response = StartResponse<CNBReqWebDispLinkDefinitionListResp>(request);
    try {
        bool holdsLock = false;
        bool exclusive = false;
        CLinkDefinitionList* list = StartLinkDefinitionStep(*response, holdsLock, exclusive);
        if (list == nullptr) {
            return response;
        }
        response->SetLockFlags(holdsLock, exclusive);
        const int32_t command = request.GetCommand();
        int32_t selected = request.GetPlace();
        // A redisplay needs no definition, so it works with nothing selected; the other commands
        // must name a live one.
        if (command != kLinkListCmdRedisplay) {
            CLinkDefinition* definition =
                selected > 0 ? list->GetDefinitionAt(static_cast<ArrayIndexT>(selected)) : nullptr;
            if (definition == nullptr || definition->IsDeleted()) {
                Refuse(*response, 7);
                return response;
            }
            // A command the session may not carry out is passed over without an error: none of the
            // branches below applies, and the page comes back with the list as it stands.
            const bool mayChange = holdsLock && exclusive;
            if (command == kLinkListCmdDelete && mayChange) {
                if (definition->IsInUse()) {
                    Refuse(*response, 221, nb_link_texts::kInUse);
                } else {
                    CItemWithDBRecordId* item = definition;
                    list->DeleteItem(&item);
                    // The definition may be gone after the deletion. With 0 here, the lookup
                    // further down is skipped and the pointer is not used again.
                    selected = 0;
                }
            } else if (command == kLinkListCmdToggleActive && mayChange) {
                definition->SetActive(!definition->IsActive());
                definition->SetModified();
            } else if (command == kLinkListCmdMoveUp && holdsLock) {
                list->MoveItemUp(definition);
            } else if (command == kLinkListCmdMoveDown && holdsLock) {
                list->MoveItemDown(definition);
            }
            list->Renumber();
            if (selected != 0) {
                // Moving changes the place, so the selection is looked up anew and follows the
                // definition: the last of three live ones moved up is selected at place 2.
                selected = static_cast<int32_t>(list->IndexOfItem(definition));
            }
        }
        BuildLinkDefinitionListPage(*response, *list, selected);
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogServerMessage(kLogError,
                         "Exception encountered in HandleDispEditLinkDefinitionListResponse.");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDispLinkDefinitionResponse(
    CNBReqWebEditLinkDefinitionList& request) {
    auto response = StartResponse<CNBReqWebDispLinkDefinitionResp>(request);
    try {
        bool holdsLock = false;
        bool exclusive = false;
        CLinkDefinitionList* list = StartLinkDefinitionStep(*response, holdsLock, exclusive);
        if (list == nullptr) {
            return response;
        }
        response->SetLockFlags(holdsLock, exclusive);
        // For adding, no definition or place is copied into the response. The page handler for 310
        // takes place 0 as a new definition.
        if (request.GetCommand() == kLinkListCmdEdit) {
            const int32_t place = request.GetPlace();
            const CLinkDefinition* definition =
                place > 0 ? list->GetDefinitionAt(static_cast<ArrayIndexT>(place)) : nullptr;
            // A place of 0 or less means nothing was selected and gives 7; a place that names no
            // live definition gives 16.
            if (place <= 0) {
                Refuse(*response, 7);
                return response;
            }
            // The response gets its own copy, so opening the page changes nothing in the session's
            // list. Changes arrive later with 310.
            if (definition == nullptr || definition->IsDeleted() ||
                !response->GetDefinition().CopyFrom(*definition)) {
                Refuse(*response, 16, kProcessingErrorText);
                return response;
            }
            response->SetPlace(place);
        }
        response->SetFeatureFlags(GetWebNavigationFlags());
        if (GetNimbraDbCache() != nullptr && SetUpLookup()) {
            BuildFieldLabelTokens(m_lookup.GetLabels(), response->GetFieldDisplayNames());
        }
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogServerMessage(kLogError, "Exception encountered in HandleDispLinkDefinitionResponse.");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleEndEditLinkDefinitionListResponse(
    CNBReqWebEditLinkDefinitionList& request) {
    auto response = StartResponse<CNBReqWebEndEditLinkDefinitionListResp>(request);
    try {
        // A cancel skips this block and goes straight to the end of the editing, which discards
        // the session's copy.
        if (request.GetCommand() == kLinkListCmdSave) {
            bool holdsLock = false;
            bool exclusive = false;
            // Read while the editing object is still set, since both flags depend on it.
            GetLinkDefinitionEditRights(holdsLock, exclusive);
            CLinkDefinitionList* list = GetLinkDefinitionEditObj();
            // The save takes the cache's write lock itself.
            UnlockDbCache();
            CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
            // The flag is also false when no list is being edited, so the test of the list keeps
            // that case out of this branch and lets it reach the 11 below.
            if (!HasSecurityRight(kRightConfigureLinkDefinitions) ||
                (list != nullptr && !holdsLock)) {
                Refuse(*response, 5, kInsufficientRightsText);
            } else if (list == nullptr) {
                Refuse(*response, 11, kInvalidParametersText);
            } else if (cache == nullptr) {
                Refuse(*response, 12, kDatabaseErrorText);
            } else {
                list->Renumber();
                // Saves the session's copy as the page commands left it. CheckSentLinkDefinitions
                // is not needed here, because those commands checked the locks at the time of the
                // change.
                const int32_t result = cache->SaveLinkDefinitionList(
                    *list, kLinkDefinitionsLockRecordId, GetSessionID());
                if (result != 0) {
                    RefuseWithRecordError(*response, result);
                } else {
                    ProcessChangeNotificationsForWebSession();
                }
            }
        }
        // Saved or not, the editing ends with its locks.
        if (GetLinkDefinitionEditObj() != nullptr) {
            SetEditingObject(0, 0, false);
        }
    } catch (...) {
        LogServerMessage(kLogError,
                         "Exception encountered in HandleEndEditLinkDefinitionListResponse.");
        if (GetLinkDefinitionEditObj() != nullptr) {
            SetEditingObject(0, 0, false);
        }
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 310

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebEditLinkDefinition(
    CNBRequest& request) {
    auto& edit = static_cast<CNBReqWebEditLinkDefinition&>(request);
    auto response = StartResponse<CNBReqWebDispLinkDefinitionListResp>(request);
    try {
        bool holdsLock = false;
        bool exclusive = false;
        CLinkDefinitionList* list = StartLinkDefinitionStep(*response, holdsLock, exclusive);
        if (list == nullptr) {
            return response;
        }
        response->SetLockFlags(holdsLock, exclusive);
        int32_t place = edit.GetPlace();
        uint8_t status = 0;
        CNBString text;
        // Other commands change nothing and show the list again with the same place selected.
        if (edit.GetCommand() == kLinkDefinitionCmdOk) {
            // Owns a new definition until the list takes it over, so a refused page discards it.
            // The plain pointer beside it serves new and existing definitions alike.
            std::unique_ptr<CLinkDefinition> added;
            CLinkDefinition* definition = nullptr;
            if (place == 0) {
                added = std::make_unique<CLinkDefinition>();
                definition = added.get();
            } else {
                definition =
                    place > 0 ? list->GetDefinitionAt(static_cast<ArrayIndexT>(place)) : nullptr;
                if (definition == nullptr || definition->IsDeleted()) {
                    Refuse(*response, 16, kProcessingErrorText);
                    return response;
                }
            }
            // Without the exclusive lock the page is applied just to a definition not yet stored,
            // which includes one added earlier in the same editing. In other cases the values are
            // passed over and the list is shown unchanged.
            if (holdsLock && (exclusive || definition->IsNew())) {
                if (GetNimbraDbCacheWithoutLockOrRefuse(*response) == nullptr) {
                    return response;
                }
                // Works directly on the definition in the session's list, so the parts taken
                // before a refusal stay there until the editing is saved or cancelled.
                status = ApplyLinkDefinitionPage(*definition, edit.GetValues(), *list, text);
                if (status == 0 && added != nullptr) {
                    // The order after the last live definition puts it at the end: with three live
                    // ones it gets 4. The list owns it after release, and its place is then looked
                    // up so that the page selects the new row.
                    added->SetOrder(list->CountLiveItems() + 1);
                    list->AddSortedItem(added.release());
                    place = static_cast<int32_t>(list->IndexOfItem(definition));
                }
            }
        }
        BuildLinkDefinitionListPage(*response, *list, place);
        // Refused after the page is built, so the response carries the list and the reason
        // together. A refused new definition leaves the place at 0 and no row selected.
        if (status != 0) {
            Refuse(*response, status, text.GetText());
        }
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogServerMessage(kLogError, "Exception encountered in HandleWebEditLinkDefinition.");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 311

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleWebViewLinkDefinition(
    CNBRequest& request) {
    auto& view = static_cast<CNBReqWebViewLinkDefinition&>(request);
    auto response = StartResponse<CNBReqWebDispLinkDefinitionResp>(request);
    try {
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        // Looks in the project's stored list by record id, not by place, so changes waiting in an
        // editing session do not show here.
        const CLinkDefinition* definition =
            cache->GetLinkDefinitions().FindDefinition(view.GetDefinitionId());
        // The definition is copied while the read lock is held, so the response no longer depends
        // on the cache after the unlock.
        if (definition == nullptr || !response->GetDefinition().CopyFrom(*definition)) {
            UnlockDbCache();
            Refuse(*response, 16, kProcessingErrorText);
            return response;
        }
        // The labels are read from the lookup before the unlock; without a lookup the definition
        // is still shown, just without them.
        if (SetUpLookup()) {
            BuildFieldLabelTokens(m_lookup.GetLabels(), response->GetFieldDisplayNames());
        }
        response->SetFeatureFlags(GetWebNavigationFlags());
        UnlockDbCache();
    } catch (...) {
        UnlockDbCache();
        LogHandlerException("HandleWebViewLinkDefinition");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
