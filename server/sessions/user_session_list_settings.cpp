// The list windows' settings and data: column headings and sorting (22,
// 23), the issue history's sort (124), item lists (64), a user's display
// settings (57) and stepping through the selected records (107).

#include <functional>

#include "common/log_hook.h"
#include "messages/lists/item_list_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/mail/mail_messages.h"
#include "messages/settings/preference_messages.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/reports/data/list_report_data.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// Whatever isn't ascending counts as descending here, so an unexpected order becomes ascending on
// the first flip.
int16_t ReversedOrder(int32_t order) {
    return order == kSortAscending ? kSortDescending : kSortAscending;
}

}  // namespace

// Applies one edit to the session's settings for a list window, saves them, and undoes the edit if
// the save fails. The status is 0 when saved, 11 when the kind has no list window (the edit then
// never runs) and 12 when the save failed. The edit runs before this returns, so callers may
// capture locals by reference.
uint8_t CNBUserSession::ChangeListWindow(int32_t listKind,
                                         const std::function<void(CListWindowAttribute&)>& change) {
    CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(listKind);
    if (window == nullptr) {
        return 11;
    }
    // Has to be copied before the edit, since the session setters called inside it change this
    // same window and the old values would be gone.
    CListWindowAttribute before;
    window->CopyTo(before);
    change(*window);
    // The list built under the old settings no longer fits them. It stays dropped even if the save
    // fails, so it is built again either way.
    DropShownList(listKind);
    if (SaveUserDisplaySettings(listKind)) {
        return 0;
    }
    // What the session shows stays what the project holds.
    before.CopyTo(*window);
    return 12;
}

void CNBUserSession::AnswerListWindowChange(CNBRequestResponse& response, uint8_t status) {
    if (status != 0) {
        Refuse(response, status, status == 11 ? kInvalidParametersText : kDatabaseErrorText);
    }
}

// ------------------------------------------------------------ 22

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveColumnHeadingsRequest(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveColumnHeadings&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        const int32_t kind = save.m_nListKind;
        AnswerListWindowChange(*response, ChangeListWindow(kind, [&](CListWindowAttribute& window) {
            SetPrimarySortField(kind, save.m_nPrimarySortField);
            SetSecondarySortField(kind, save.m_nSecondarySortField);
            SetQuickLinks(kind, save.m_nQuickLinks);
            SetColumnAttributes(kind, save.m_columns);
            // Event ids from a session that isn't a web session are ignored, and a web request
            // without them leaves the window's event list as it was.
            if (IsWebSession() && save.m_eventIds) {
                window.GetEventList().CopyFrom(*save.m_eventIds.Get());
            }
        }));
    } catch (...) {
        LogHandlerException("HandleSaveColumnHeadingsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 23

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSortOnColumnRequest(CNBRequest& request) {
    auto& sort = static_cast<CNBRequestSortOnColumn&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        const int32_t kind = sort.m_nListKind;
        // With field 4 ascending, sorting on 4 gives 4 descending; sorting on 6 after that gives 6
        // ascending, whatever order 4 had. The secondary sort field isn't touched.
        AnswerListWindowChange(*response, ChangeListWindow(kind, [&](CListWindowAttribute&) {
            if (sort.m_nColumn == GetPrimarySortField(kind)) {
                SetSortOrder(kind, ReversedOrder(GetSortOrder(kind)));
            } else {
                SetPrimarySortField(kind, sort.m_nColumn);
                SetSortOrder(kind, kSortAscending);
            }
        }));
    } catch (...) {
        LogHandlerException("HandleSortOnColumnRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 124

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSetDefectHistorySortColumnRequest(
    CNBRequest& request) {
    auto& sort = static_cast<CNBRequestSetDefectHistorySortColumn&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    const int32_t column = sort.m_nColumn;
    // Checked before either member changes, so a refused column such as 0 or 4 leaves the former
    // sort in force.
    if (column < 1 || column > 3) {
        Refuse(*response, 11, kInvalidParametersText);
        return response;
    }
    // Unlike a list window's sort, this one is kept in two session members and not saved here, so
    // it needs no rollback.
    if (column == m_nHistorySortColumn) {
        m_nHistorySortDirection = ReversedOrder(m_nHistorySortDirection);
    } else {
        m_nHistorySortColumn = column;
        m_nHistorySortDirection = kSortAscending;
    }
    return response;
}

// ------------------------------------------------------------ 107

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetNextPrevSelectedRequest(
    CNBRequest& request) {
    auto& step = static_cast<CNBRequestGetNextPrevSelected&>(request);
    auto response = StartResponse<CNBRequestGetNextPrevSelectedResp>(request);
    const int32_t kind = step.GetKind();
    // The step starts from the current record, so the client's record is made current first. An id
    // outside the selection leaves the current one alone: with 30, 10, 20 selected and 30 current,
    // a step forward from 77 gives 10.
    SelectId(kind, step.GetCurrentId());
    // An id of -1 asks for the current record without moving, and the direction is ignored.
    const int32_t id =
        step.GetCurrentId() == -1 ? GetSelectedId(kind) : StepSelection(kind, step.GetForward());
    response->SetRecordId(id);
    if (id == 0) {
        Refuse(*response, 6);
    }
    return response;
}

// ------------------------------------------------------------ 64

bool CNBUserSession::MayListRecords(int32_t kind, const CNBReportIssueSelection& issues,
                                    bool& everyRecord) {
    // Answers at two levels: the result tells whether records of the kind may be listed at all,
    // and everyRecord whether they may go without a check of each one. Every path sets
    // everyRecord, and it is true only when the result is true, so the caller can test it first.
    NBKindRights rights{};
    switch (kind) {
        case kItemKindDefect:
            everyRecord = HasSecurityRight(2) && !issues.HasGroupRestriction();
            return HasSecurityRight(2);
        case kItemKindUser:
        case kItemKindCustomer:
            // Right 6 covers users and right 57 customers, whichever of the two kinds was asked
            // for. One right alone allows a list, but a filtered one.
            everyRecord = HasSecurityRight(6) && HasSecurityRight(57);
            return HasSecurityRight(6) || HasSecurityRight(57);
        case kItemKindDefectFilter:
        case kItemKindReport:
            // Shared with the user or not: each record decides.
            everyRecord = false;
            return true;
        default:
            // Value lists go as they are.
            everyRecord = !KindRightsOf(kind, rights) || HasSecurityRight(rights.view);
            return everyRecord;
    }
}

// Lends the cache's whole list or builds one of the permitted records. Ids that are unknown and
// ids the user may not see are both left out without an error.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetItemToZazizListRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetItemToZazizList&>(request);
    auto response = StartResponse<CNBRequestGetItemToZazizListResp>(request);
    try {
        const int32_t kind = get.GetKind();
        CNimbraDbCache* cache = GetNimbraDbCache();
        CNBReportIssueSelection issues;
        if (cache == nullptr || !SetUpLookup() ||
            (kind == kItemKindDefect && !PrepareIssueSelection(issues))) {
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        CItemToZazizList* list = GetCacheList(kind);
        // A kind without a cache list isn't refused: the answer keeps its status and carries no
        // list.
        if (list == nullptr) {
            FinishLentResponse(*response, "HandleGetItemToZazizListRequest");
            return response;
        }
        bool everyRecord = false;
        const bool mayList = MayListRecords(kind, issues, everyRecord);
        const CAdvDynamicArray& ids = get.GetIds();
        if (ids.GetCount() == 0 && everyRecord) {
            response->LendList(kind, list);
        } else {
            auto visible = [&](const CItemToZaziz& record) {
                if (everyRecord) {
                    return true;
                }
                if (!mayList) {
                    return false;
                }
                if (kind == kItemKindDefect) {
                    return issues.PassesGroupRestriction(static_cast<const CDefect&>(record));
                }
                // The record decides, not the kind asked for: a customer in a list of users still
                // needs right 57.
                if (kind == kItemKindUser || kind == kItemKindCustomer) {
                    const bool customer = static_cast<const CUserBase&>(record).IsCustomer();
                    return HasSecurityRight(customer ? 57 : 6);
                }
                return MayViewRecord(kind, record);
            };
            // Appended, not added sorted: the answer keeps the request's order,
            // and a sorted add would renumber the cache's ordered values.
            std::unique_ptr<CItemToZazizList> shown = list->CreateEmptyList();
            // The records still belong to the cache, so this list must not delete them when the
            // response goes.
            shown->SetOwnsItems(false);
            auto take = [&](CItemToZaziz* record) {
                if (record != nullptr && visible(*record)) {
                    shown->AppendItem(reinterpret_cast<ListValue>(record));
                }
            };
            if (ids.GetCount() > 0) {
                for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                    take(list->FindItemByRecordID(ids.GetValue(i)));
                }
            } else {
                for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                    take(list->GetItemAt(i));
                }
            }
            response->OwnList(kind, std::move(shown));
        }
        // Comes after the list is in place: even a list the response owns points at cache records,
        // so the answer is written out while the cache is still locked.
        FinishLentResponse(*response, "HandleGetItemToZazizListRequest");
    } catch (...) {
        LogHandlerException("HandleGetItemToZazizListRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 57

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetDisplaySettingsRequest(
    CNBRequest& request) {
    auto& get = static_cast<CNBRequestGetDisplaySettings&>(request);
    auto response = StartResponse<CNBRequestGetDisplaySettingsResp>(request);
    try {
        // User id 0 means the session's own user, who needs no right below, not even for the lock.
        const int32_t userId = get.m_nUserId != 0 ? get.m_nUserId : GetUserRecordID();
        if (userId != GetUserRecordID()) {
            // Another user's settings: the view right of the person's kind,
            // and its edit right to lock them.
            const auto* person =
                dynamic_cast<const CUserBase*>(FindCacheRecord(kItemKindUser, userId));
            // An id that isn't found counts as a user, not a customer, and is checked against
            // rights 6 and 7. If they suffice, reading the settings fails and gives status 12.
            const bool customer = person != nullptr && person->IsCustomer();
            if (!HasSecurityRight(customer ? 57 : 6) ||
                (get.m_bLock && !HasSecurityRight(customer ? 58 : 7))) {
                Refuse(*response, 5, kInsufficientRightsText);
                return response;
            }
        }
        if (get.m_bLock) {
            // A null result means the lock was taken. Otherwise the holder's lock goes out with
            // the settings and the status stays 0, so the client has to look at m_recordLock.
            if (std::unique_ptr<CRecordLock> holder = LockRecordForSession(userId, kItemKindUser)) {
                response->m_recordLock.Own(std::move(holder));
            }
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        auto settings = std::make_unique<CUserDisplaySettings>();
        if (cache == nullptr || !cache->GetUserDisplaySettings(userId, *settings)) {
            Refuse(*response, 12, kDatabaseErrorText);
        } else {
            response->m_displaySettings.Own(std::move(settings));
        }
        FinishLentResponse(*response, "HandleGetDisplaySettingsRequest");
    } catch (...) {
        LogHandlerException("HandleGetDisplaySettingsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
