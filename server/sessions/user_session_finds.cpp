// Finding the user's own task by its summary (181), an issue by its number
// or exact summary, optionally locked for editing (182), and the project's
// copy of the account server's users (210).

#include "common/log_hook.h"
#include "messages/bulk/bulk_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/reports/data/list_report_data.h"
#include "model/tasks/task.h"
#include "model/users/hv_user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

// Returns null when the lock was granted or there is no cache, and otherwise a record of the lock
// that stands in the way. The session's read lock is gone afterwards, so callers must not go on
// using pointers into the cache's lists.
std::unique_ptr<CRecordLock> CNBUserSession::LockRecordForSession(int32_t recordId, int32_t kind) {
    // The record lock takes the cache's own lock modes: never while this
    // session holds the read lock.
    UnlockDbCache();
    std::unique_ptr<CRecordLock> holder;
    // Fetched without locking, as the normal way in would bring back the read lock just released.
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    if (cache == nullptr || cache->GetRecordLockForUserSession(recordId, kind, GetUserRecordID(),
                                                               GetSessionID(), &holder)) {
        return nullptr;
    }
    return holder;
}

// ------------------------------------------------------------ 181

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRequestFindTaskBySummary(
    CNBRequest& request) {
    // The cast is unchecked, so the handler must be reached with a request of exactly this type.
    auto& find = static_cast<CNBRequestFindTaskBySummary&>(request);
    auto response = StartResponse<CNBRequestFindTaskBySummaryResp>(request);
    try {
        CItemToZazizList* tasks = GetCacheList(kItemKindTask);
        bool found = false;
        // Lists count from 1. Without a task list the loop does not run and the answer is the same
        // as for no match: status 0 and no task.
        for (ArrayIndexT i = 1; tasks != nullptr && i <= tasks->GetCount(); ++i) {
            const auto* task = static_cast<const CTask*>(tasks->GetItemAt(i));
            // Tasks of the issue type, tasks with another link code and other users' tasks do not
            // count, even when the summary fits.
            if (task == nullptr || task->GetType() == CTask::kTypeIssue ||
                task->GetLinkCode() != CTask::kDefaultLinkCode ||
                task->GetAssignedToUserID() != GetUserRecordID() ||
                task->GetSummary().CompareString(find.GetSummary()) != 0) {
                continue;
            }
            // A second match settles it: the copy of the first is taken out again and the search
            // stops, since a third could change nothing. Two own tasks called "Write notes" give
            // no task and the several-match flag.
            if (found) {
                response->SetTask(nullptr);
                response->SetSeveralMatch(true);
                break;
            }
            response->SetTask(task->CreateCopy());
            found = true;
        }
    } catch (...) {
        LogHandlerException("HandleRequestFindTaskBySummary");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 182

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRequestFindDefectBySummaryOrID(
    CNBRequest& request) {
    auto& find = static_cast<CNBRequestFindDefectBySummaryOrID&>(request);
    auto response = StartResponse<CNBRequestFindDefectBySummaryOrIDResp>(request);
    try {
        if (!HasSecurityRight(2)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // With neither a number nor a summary nothing is searched. Otherwise an empty text would
        // match issues whose summary is empty.
        if (find.GetNumber() == 0 && find.GetSummary().IsEmpty()) {
            return response;
        }
        auto* issues = static_cast<CDefectList*>(GetCacheList(kItemKindDefect));
        // The group's restriction, prepared once for every match.
        CNBReportIssueSelection selection;
        // Stays false when there is no list or the group's restriction cannot be prepared, for
        // example when it names a filter the project lacks. Each issue then counts as hidden, so a
        // failure here shows too little and not too much.
        const bool prepared = issues != nullptr && PrepareIssueSelection(selection);
        auto visible = [&](const CDefect& issue) {
            return prepared && selection.PassesGroupRestriction(issue);
        };
        std::unique_ptr<CDefect> found;
        for (ArrayIndexT i = 1; issues != nullptr && i <= issues->GetCount(); ++i) {
            const CDefect* issue = issues->GetDefectAt(i);
            if (issue == nullptr) {
                continue;
            }
            // A number takes precedence and the summary is not looked at. The first issue with
            // that number ends the search: if hidden it gives status 5, while a number nobody has
            // gives status 0 and no issue.
            if (find.GetNumber() != 0) {
                if (issue->GetDefectNum() != find.GetNumber()) {
                    continue;
                }
                if (visible(*issue)) {
                    found = issue->CreateCopy();
                } else {
                    Refuse(*response, 5);
                }
                break;
            }
            if (issue->GetSummary().CompareString(find.GetSummary()) != 0) {
                continue;
            }
            // A hidden match tells the client one was there, also when a
            // visible one follows.
            if (!visible(*issue)) {
                // The order of the list decides. Hidden then visible gives status 5 together with
                // the visible issue, while visible then hidden leaves status 0.
                if (!found) {
                    Refuse(*response, 5);
                }
                continue;
            }
            if (found) {
                response->SetSeveralMatch(true);
            }
            found = issue->CreateCopy();
        }
        // The loop kept the latest visible match. With several of them none is the answer, and
        // dropping it here also keeps the editing step below from locking an issue.
        if (response->GetSeveralMatch()) {
            found.reset();
        }
        if (found && find.GetForEditing()) {
            // Edit rights are checked before the lock is tried, so a user who may not edit the
            // issue gets status 5 and leaves no lock behind.
            if (!found->IsEditAllowed(&m_security, GetUserRecordID())) {
                found.reset();
                Refuse(*response, 5);
            } else if (std::unique_ptr<CRecordLock> holder =
                           LockRecordForSession(found->GetRecordID(), kItemKindDefect)) {
                // Locking releases the cache's read lock, which is why the code works on the copy
                // in found from here on. If another session holds the record, its lock is sent
                // along with the issue and the status stays 0.
                response->SetLock(std::move(holder));
            }
        }
        if (found) {
            response->SetDefect(std::move(found));
        }
    } catch (...) {
        LogHandlerException("HandleRequestFindDefectBySummaryOrID");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 210

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetKHUserList(CNBRequest& request) {
    auto response = StartResponse<CNBRequestKHUserListResp>(request);
    try {
        // Refused just when both forms of the right are missing; either one is enough.
        if (!MayManageGlobalUsers(false, false) && !MayManageGlobalUsers(true, false)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (CNimbraDbCache* cache = GetNimbraDbCache()) {
            // The list is lent and remains the cache's, so the response holds a pointer that is
            // good while the cache is locked. If the cache has no list, the answer says that none
            // follows.
            response->m_users.Lend(cache->GetGlobalUsers());
        }
        // Has to come after the lending and before the lock is given up, because the lent list is
        // written into the response's buffer here.
        FinishLentResponse(*response, "HandleGetKHUserList");
    } catch (...) {
        LogHandlerException("HandleGetKHUserList");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
