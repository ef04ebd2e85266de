// The small requests of an issue window while the issue is edited: its
// notify list (25), the deletion of one of its events (30), the end of an
// event's entry (245) and of the whole edit (10); and the member list of a
// security group being edited (13). They change only the session's working
// copy; the save request stores it.

#include <vector>

#include "common/log_hook.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/events/event_entry_messages.h"
#include "messages/message_texts.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// The ids of a comma-separated text in order; pieces that read as 0 are
// left out.
std::vector<int32_t> ParseUserIds(const CNBString& text) {
    CAdvDynamicArray parsed(4);
    parsed.ParseCommaList(text.GetText());
    std::vector<int32_t> ids;
    // Positions start at 1. An id named twice is returned twice; the notify handler drops the
    // second one because it looks for each id before adding it.
    for (ArrayIndexT i = 1; i <= parsed.GetCount(); ++i) {
        if (parsed.GetValue(i) != 0) {
            ids.push_back(parsed.GetValue(i));
        }
    }
    return ids;
}

// What the clients let a user delete: an event not stored yet always; a
// stored one with right 78, on a closed issue only with right 39 as well.
bool MayDeleteEvent(const CNBUserSession& session, const CDefect& issue,
                    const CDefectEvent& event) {
    // -1 marks an event not stored yet. This comes first, so such an event can be deleted even on
    // a closed issue and without any right.
    if (event.GetRecordID() == -1) {
        return true;
    }
    // Right 39 is needed in addition to 78 and does not replace it: on a closed issue 78 alone
    // fails here, and 39 alone passes here but fails at the last line.
    if (issue.IsClosed() && !session.HasSecurityRight(39)) {
        return false;
    }
    return session.HasSecurityRight(78);
}

}  // namespace

// The pointer stays the session's own and is valid only while the edit lasts. It is null when
// another kind is edited or m_pEditingObject is set; a dynamic_cast of null is null again, so the
// handlers answer 7 for all these cases with one check.
CItemToZaziz* CNBUserSession::GetEditedRecordOfKind(int32_t kind) const {
    if (m_nEditingKind != kind || m_pEditingObject != nullptr) {
        return nullptr;
    }
    return m_pEditingRecord.get();
}

// ------------------------------------------------------------ 10

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditDefectRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // The lock's release writes the cache.
        UnlockDbCache();
        // Kind 0 without a record ends the edit: the working copy goes and its record lock with
        // it. With nothing being edited the answer is still 0, so a client may cancel twice.
        SetEditingRecord(0, nullptr);
    } catch (...) {
        LogHandlerException("HandleCancelEditDefectRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 13

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddRemoveUsersRequest(
    CNBRequest& request) {
    // The cast is unchecked, so a request must reach the handler for its own class, as in the
    // other handlers here.
    auto& change = static_cast<CNBRequestAddRemoveUsers&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto* group = dynamic_cast<CUserGroup*>(GetEditedRecordOfKind(kItemKindUserGroup));
        if (group == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        // No result of the two calls is looked at: removing an id that is no member does not turn
        // the answer into a refusal, and the remaining ids are still handled.
        for (const int32_t id : ParseUserIds(change.m_strUserIds)) {
            if (change.m_bRemove) {
                group->RemoveUserID(id);
            } else {
                group->AddUserID(id);
            }
        }
    } catch (...) {
        LogHandlerException("HandleAddRemoveUsersRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 25

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddRemoveNotifyUserRequest(
    CNBRequest& request) {
    auto& change = static_cast<CNBRequestAddRemoveNotifyUser&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        auto* issue = dynamic_cast<CDefect*>(GetEditedRecordOfKind(kItemKindDefect));
        if (issue == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        // Adding needs 97 and removing needs 98; neither right stands in for the other.
        if (!HasSecurityRight(change.m_bRemove ? 98 : 97)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // An issue may come without a list. It is made here for a removal too, so the loop below
        // needs no null check.
        if (issue->GetNotifyList() == nullptr) {
            issue->SetNotifyList(std::make_unique<CAdvDynamicArray>(4));
        }
        CAdvDynamicArray& notify = *issue->GetNotifyList();
        for (const int32_t id : ParseUserIds(change.m_strUserIds)) {
            // The position counts from 1, and 0 means the id is not in the list.
            const ArrayIndexT position = notify.FindValue(id);
            if (change.m_bRemove) {
                if (position != 0) {
                    // The arguments are the count and then the position: removing 12 from {12, 15}
                    // takes one item at position 1 and leaves {15}.
                    notify.RemoveItems(1, position);
                }
                continue;
            }
            // Tested before the limit, so naming an id already present succeeds even when the list
            // is full.
            if (position != 0) {
                continue;
            }
            // With a limit of 363 and 362 entries, "7000,7001,7002" adds 7000, stops at 7001 and
            // never looks at 7002. What was added before the stop stays in the working copy
            // although the answer is 16.
            if (notify.GetCount() >= nb_user_texts::kMaxNotifyEntries) {
                Refuse(*response, 16, nb_user_texts::kNotifyListFull);
                break;
            }
            if (!notify.AppendItem(static_cast<uint32_t>(id))) {
                Refuse(*response, 16);
                break;
            }
        }
    } catch (...) {
        LogHandlerException("HandleAddRemoveNotifyUserRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 30

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDeleteDefectActionRequest(
    CNBRequest& request) {
    auto& remove = static_cast<CNBRequestDeleteDefectAction&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // The request names its issue, and one other than the edited issue is answered with 7
        // before the event number is looked at.
        CDefect* issue = GetEditedIssue(remove.GetRecordId());
        if (issue == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        const int32_t position = remove.GetEventNumber();
        // Event numbers start at 1. The range is tested on the full 32-bit number before it is
        // narrowed: 65537 cast to 16 bits first would become 1 and pick the wrong event.
        const CDefectEvent* event = position >= 1 && position <= issue->GetEventCount()
                                        ? issue->GetEvent(static_cast<int16_t>(position))
                                        : nullptr;
        if (event == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        if (!MayDeleteEvent(*this, *issue, *event)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // The event pointer must not be used after this, which is why the right was checked
        // before.
        issue->RemoveEvent(position);
        // The workflow is read under the read lock: a save may replace it.
        if (CNimbraDbCache* cache = GetNimbraDbCache()) {
            // The state follows from the events that are left: when the closing event of a closed
            // issue goes, the issue is open again. Without a cache the event is still removed and
            // the state stays as it was.
            issue->UpdateStateFromEvents(&cache->GetWorkflow());
        }
    } catch (...) {
        LogServerMessage(kLogError, nb_edit_piece_texts::kDeleteEventFailed);
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 245

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelAddEditDefectActionRequest(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Drops only the event being entered; the issue edit and its lock go on. It may be
        // repeated, with no event in entry as well.
        SetEditingEvent(nullptr);
    } catch (...) {
        LogServerMessage(kLogError, nb_edit_piece_texts::kCancelEventFailed);
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
