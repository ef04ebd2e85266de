// The to-do window (43): a task of the user's, or an issue assigned to the
// user shown in the to-do list, opened to add, edit or view it.

#include "messages/edit/issue_edit_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_display_name.h"
#include "model/items/reported_by.h"
#include "model/links/link_manager.h"
#include "model/options/db_options.h"
#include "model/tasks/task.h"
#include "model/users/user.h"
#include "model/workflow/workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// The to-do window answers the item window's bits but these three.
constexpr int32_t kNotToDoRights = 0x8000 | 0x10000 | 0x400000;

// The label of issue type n is this plus n.
constexpr int32_t kIssueTypeLabelBase = 25200;

using NBIssuePopup = CNBRequestLoadEditDefectResp;

// The issue fields whose pop-ups the windows show, in the messages' slots.
struct NBPopupField {
    // The field's number, as FillRelationalFieldDropdown takes it.
    int32_t field;
    NBIssuePopup::PopupList slot;
};
// Each row names its slot, so the order of the rows is free. Field 12 is not here because its
// values go into a holder of their own, outside the array.
constexpr NBPopupField kIssuePopupFields[] = {
    {43, NBIssuePopup::kPopupField43}, {4, NBIssuePopup::kPopupField4},
    {5, NBIssuePopup::kPopupField5},   {3, NBIssuePopup::kPopupField3},
    {24, NBIssuePopup::kPopupField24}, {33, NBIssuePopup::kPopupField33},
    {11, NBIssuePopup::kPopupField11}, {13, NBIssuePopup::kPopupField13},
};

}  // namespace

// Fills the pop-ups an issue window needs, in slots the client finds by position. The array is
// taken by reference with its exact size, so a message can use this only if it has
// kIssuePopupCount slots. m_lookup must be set up before the call, as FillToDoWindow does.
void CNBUserSession::FillIssuePopups(CDefect& issue, int32_t reportedBy,
                                     NBHeld<CNBDropdownData> (&popups)[kIssuePopupCount],
                                     NBHeld<CNBDropdownData>& versions) {
    for (const NBPopupField& p : kIssuePopupFields) {
        m_lookup.FillRelationalFieldDropdown(popups[p.slot].Make(), p.field, issue, true,
                                             reportedBy);
    }
    m_lookup.FillRelationalFieldDropdown(versions.Make(), 12, issue, true, reportedBy);
    // The -2 stands where other calls pass the record's current value, such as a task's priority.
    // These two lists are filled without one.
    m_lookup.FillItemDropdown(NBKindCode("reso"), popups[NBIssuePopup::kPopupResolution].Make(), -2,
                              true, false, -1);
    m_lookup.FillItemDropdown(NBKindCode("fres"),
                              popups[NBIssuePopup::kPopupFinalResolution].Make(), -2, true, false,
                              -1);
    m_lookup.FillUserDropdown(popups[NBIssuePopup::kPopupField28Users].Make(), false, true, true,
                              -2, true, false, false);
    // The issue may have no reported-by record of that number. The list is then filled with -2 in
    // place of the finder's id.
    const CReportedByRecord* found = issue.GetReportedByRecord(reportedBy);
    m_lookup.FillUserDropdown(popups[NBIssuePopup::kPopupFoundBy].Make(), true, true, false,
                              found != nullptr ? found->GetFoundByID() : -2, true, false, false);
}

// ------------------------------------------------------------ 43

CTask* CNBUserSession::FindToDoEntry(int32_t recordId) {
    // A linear search from the end, with positions counted from 1. A missing list gives a count of
    // 0 and so a null result, and empty positions are skipped. The entry still belongs to the
    // list, so the pointer is good only until the list is rebuilt.
    CItemToZazizList* todo = GetCurrentList(kItemKindTask);
    for (ArrayIndexT i = todo != nullptr ? todo->GetCount() : 0; i >= 1; --i) {
        auto* entry = static_cast<CTask*>(todo->GetItemAt(i));
        if (entry != nullptr && entry->GetRecordID() == recordId) {
            return entry;
        }
    }
    return nullptr;
}

// Checks mode and right, picks the record to open and makes it the session's editing record, then
// lets FillToDoWindow build the answer. A task is opened as itself. An entry that stands for an
// issue opens the issue, with the entry going along as the task. Every refusal returns the same
// response object with its status changed.
std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditToDoRequest(CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditToDo&>(request);
    auto response = StartResponse<CNBRequestLoadEditToDoResp>(request);
    response->m_nUserId = GetUserRecordID();
    try {
        const uint8_t mode = load.m_nMode;
        // The right chosen below treats whatever is not add or view as edit, so an unknown mode
        // has to be stopped here.
        if (mode > kToDoModeView) {
            Refuse(*response, 11, kInvalidParametersText);
            return response;
        }
        const int32_t right = mode == kToDoModeAdd ? 42 : mode == kToDoModeView ? 43 : 44;
        if (!HasSecurityRight(right)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        const bool edit = mode == kToDoModeEdit;
        CTask* task = nullptr;
        CDefect* issue = nullptr;
        uint8_t status = 0;
        if (mode == kToDoModeAdd) {
            // Lets go of the record held so far before a new one takes its place.
            SetEditingRecord(0, nullptr);
            auto fresh = std::make_unique<CTask>();
            // -1 marks a task that is not stored yet.
            fresh->SetRecordID(-1);
            fresh->SetAssignedToUserID(GetUserRecordID());
            task = static_cast<CTask*>(SetEditingRecord(kItemKindTask, std::move(fresh)));
        } else if (GetEditingKind() == kItemKindTask && GetEditingRecord() != nullptr &&
                   load.m_nRecordId != -1 &&
                   GetEditingRecord()->GetRecordID() == load.m_nRecordId) {
            // Not for -1: a new task shares it with the entry of issue 1.
            task = static_cast<CTask*>(GetEditingRecord());
        } else {
            // Cleared before the search, so that a missing entry or a missing right leaves nothing
            // being edited.
            SetEditingRecord(0, nullptr);
            CTask* entry = FindToDoEntry(load.m_nRecordId);
            if (entry == nullptr) {
                Refuse(*response, 6);
                return response;
            }
            // An issue shown in the list has the negative of its number as record id: issue 12 is
            // entry -12. A stored task may also be linked to an issue, but its id is not negative,
            // so it takes the other branch and opens as a task.
            if (entry->GetLinkedIssueID() > 0 && entry->GetRecordID() < 0) {
                // The to-do right alone is not enough for an issue. The session also needs right 3
                // to edit it or right 2 to view it.
                if (!HasSecurityRight(edit ? 3 : 2)) {
                    Refuse(*response, 5, kInsufficientRightsText);
                    return response;
                }
                // Copied now, because the entry may be gone after the next call and the number is
                // needed again to find it.
                const int32_t issueId = entry->GetLinkedIssueID();
                issue = static_cast<CDefect*>(
                    SetEditingRecord(kItemKindDefect, issueId, edit, &status));
                // The call's own status is passed on when it gave one; otherwise the answer is 6,
                // as for an entry that is not in the list.
                if (issue == nullptr) {
                    Refuse(*response, status != 0 ? status : 6);
                    return response;
                }
                // The group's restriction holds for issues of the to-do list too.
                if (!IsIssueVisible(*issue)) {
                    // Visibility can be judged only once the issue is loaded, so a refused issue
                    // has to be let go again here.
                    SetEditingRecord(0, nullptr);
                    Refuse(*response, 5, kInsufficientRightsText);
                    return response;
                }
                // The entry may have gone with the list's rebuild: find it again.
                task = FindToDoEntry(-issueId);
            } else {
                task = static_cast<CTask*>(
                    SetEditingRecord(kItemKindTask, load.m_nRecordId, edit, &status));
            }
            // Serves both branches: a task that could not be opened, and an issue whose entry is
            // no longer in the list. The second case has no status of its own unless the load set
            // one, and so answers 6.
            if (task == nullptr) {
                Refuse(*response, status != 0 ? status : 6);
                return response;
            }
        }
        FillToDoWindow(mode, *task, issue, *response);
        FinishLentResponse(*response, "HandleLoadEditToDoRequest");
    } catch (const NBRaisedStatus& raised) {
        // Reached through NBRaisedStatus, which FillToDoWindow throws with 106 when it has no
        // cache or lookup.
        LogBusyServer("Unable to edit a workbook record because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        // Whatever was filled in before the exception, the status and text are replaced, so the
        // client sees a failed request.
        LogHandlerException("HandleLoadEditToDoRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Fills the response for either kind of record; a null issue means a plain task. Lent parts are
// not copied: the response points at the task, the issue and objects of the cache and session,
// which must live until it has been sent.
void CNBUserSession::FillToDoWindow(uint8_t mode, CTask& task, CDefect* issue,
                                    CNBRequestLoadEditToDoResp& response) {
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr || !SetUpLookup()) {
        throw NBRaisedStatus{106};
    }
    CNBString holder;
    CHVDateTime lockTime;
    // The holder's name is sent only when somebody else has the lock. The session's own lock
    // leaves both response fields as they were.
    const bool lockedByOther = GetEditRecordLockInfo(holder, lockTime);
    if (lockedByOther) {
        response.m_nLockState = kRecordLockedByOther;
        response.m_strLockHolder = holder;
    }
    response.m_nItemWindowFlags = GetWebNavigationFlags();
    // A task being added has no place in a list, so it gets no next or previous bit. The bits are
    // or-ed onto the navigation flags and must follow their assignment.
    if (mode != kToDoModeAdd) {
        bool hasNext = false;
        bool hasPrevious = false;
        GetSelection(issue != nullptr ? kItemKindDefect : kItemKindTask, hasNext, hasPrevious);
        response.m_nItemWindowFlags |= (hasNext ? 0x10 : 0) | (hasPrevious ? 0x20 : 0);
    }
    response.m_task.Lend(&task);
    const CNBDbOptions& options = cache->GetDbOptions();
    response.m_nMainPageCustomFields =
        static_cast<int16_t>(options.GetNumber(kOptCustomFieldsOnMain));
    if (issue != nullptr) {
        response.m_defect.Lend(issue);
        issue->GetFieldValueAsString(6, response.m_strStatusText, &m_lookup);
        // Workflow, links, link definitions, denied events and field definitions are sent to web
        // sessions only.
        if (IsWebSession()) {
            response.m_workflow.Lend(&cache->GetWorkflow());
            // An unsaved issue has no number to look up links by.
            if (issue->GetRecordID() != -1) {
                if (std::unique_ptr<CLinkManager> links =
                        cache->GetProjectLinkManager().CreateManagerForItem(kItemKindDefect,
                                                                            issue->GetRecordID())) {
                    PrepareLinkManager(*links);
                    response.m_linkManager.Own(std::move(links));
                }
            }
            response.m_linkDefinitions.Lend(cache->GetLookup().GetLinkDefinitions());
            // Denied events matter only to someone who can enter events, so they are sent only
            // when the lock is held and the mode is not view.
            if (HoldsEditRecordLock() && mode != kToDoModeView) {
                response.m_deniedEvents.Lend(m_security.GetDeniedEvents());
            }
            m_lookup.GetFieldDefinitionsOfOwner(response.m_fieldDefinitions.Make(), kItemKindDefect,
                                                0);
        }
        FillIssuePopups(*issue, 1, response.m_popups, response.m_versionValues);
        BuildUserChooserLists(issue->GetNotifyList(), response.m_notifyList.Make(),
                              response.m_notifyCandidates.Make(), false);
        // The issue's events by position, a child event under its parent.
        CNBDropdownData& events = response.m_eventHistory.Make();
        // The row's value is the event's position in the issue, counted from 1. A missing event
        // leaves a gap and does not renumber the ones after it. A child event gets "- " before its
        // name, so a parent "Fix" with a child "Verify" reads "Fix" and then "- Verify".
        for (int32_t i = 1; i <= issue->GetEventCount(); ++i) {
            const CDefectEvent* event = issue->GetEvent(i);
            if (event == nullptr) {
                continue;
            }
            CNBString name;
            cache->GetWorkflow().GetEventName(name, event->GetEventDefinitionID());
            CNBString text(event->IsTopLevel() ? "" : "- ");
            text += name;
            events.InsertItem(-1, i, text.GetText());
        }
        // Entries made while logging was on stay visible after it is switched off.
        if (options.GetFlag(kOptLogHistory) || issue->GetHistoryEventCount() > 0) {
            BuildHistoryTable(response.m_history.Make(), *issue, m_lookup);
        }
        if (mode != kToDoModeView) {
            CNBDropdownData& rows = response.m_relationships.Make();
            const bool add = issue->GetRecordID() == -1;
            // The first row is not a relationship: its value is 0 and its text, "1" or "0",
            // carries the project option for adding or for editing. The relationships follow it.
            rows.InsertItem(
                -1, 0,
                options.GetFlag(add ? kOptAddForceRelNotSet : kOptEditForceRelNotSet) ? "1" : "0");
            PopulateRelationalDataDropdown(rows, m_lookup, false,
                                           add ? kFieldSecurityAdd : kFieldSecurityEdit,
                                           m_fieldSecurity, nullptr, kItemKindDefect, false);
        }
        // Type 3, for example, takes label 25203. Without such a label the response's text stays
        // as it is.
        if (const char* label = m_lookup.GetLabelText(kIssueTypeLabelBase + issue->GetTypeID())) {
            response.m_strTypeLabel = label;
        }
        response.m_fieldSecurity.Lend(&m_fieldSecurity);
        // Clears the three bits, together 0x418000, and keeps the rest: 0x18003 becomes 0x3. This
        // is an assignment, so right 134 must be looked at after it.
        response.m_nIssueRights = GetIssueWindowRights() & ~kNotToDoRights;
    } else {
        // A plain task needs just its priorities, with its own passed as the current one, and the
        // versions.
        m_lookup.FillItemDropdown(NBKindCode("prio"),
                                  response.m_popups[CNBRequestLoadEditToDoResp::kTaskPopup].Make(),
                                  task.GetPriorityID(), true, false, -1);
        response.m_nProjectOption = static_cast<int16_t>(options.GetNumber(kOptVersionFormat));
        m_lookup.FillItemDropdown(NBKindCode("vrsn"), response.m_versionValues.Make(), -2, true,
                                  false, -1);
    }
    // Applies to tasks and issues alike. For an issue the mask above has removed 0x10000, so here
    // the bit depends on right 134 alone.
    if (HasSecurityRight(134)) {
        response.m_nIssueRights |= 0x10000;
    }
    BuildFieldLabelTokens(m_lookup.GetLabels(), response.m_fieldDisplayNames);
}
