#pragma once
// A small issue workflow and an event history built by hand for the event
// tests. States (rule = multi-user assignment rule):
//   1 Open (initial), 2 Assigned (rule 2), 3 Review (rule 3), 4 Fixed (rule 3),
//   5 Rejected, 6 Closed (closed), 7 Single (rule 1)
// Priorities of 2, 3 and 4, highest first: 4 Fixed, 5 Rejected, then the state itself.
// Events (effect 1 assigns, 2 leaves, 3 clears):
//   10 Assign (1, -> 2), 11 Review (1, -> 3), 12 Assign Single (1, -> 7),
//   20 Fix (2, -> 4), 21 Reject (1, -> 5), 22 Comment (2, no state), 23 Close (3, -> 6),
//   24 Note (informational), 25 Log Time (time, summed), 26 Log Last (time, latest only),
//   27 Release (2, release notes, attachments)

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/events/defect_event.h"
#include "model/workflow/workflow_test_fixture.h"

namespace nb_event_test {

inline constexpr int32_t kOpen = 1, kAssigned = 2, kReview = 3, kFixed = 4, kRejected = 5,
                         kClosed = 6, kSingle = 7;
inline constexpr int32_t kAssign = 10, kReviewEvent = 11, kAssignSingle = 12, kFix = 20,
                         kReject = 21, kComment = 22, kClose = 23, kNote = 24, kLogTime = 25,
                         kLogLast = 26, kRelease = 27;

class NBEventWorkflow {
public:
    NBEventWorkflow() {
        b.State(kOpen, "Open");
        b.State(kAssigned, "Assigned")->SetMultiAssignRule(kMultiAssignWaitForAll);
        b.State(kReview, "Review")->SetMultiAssignRule(kMultiAssignTopPriority);
        b.State(kFixed, "Fixed")->SetMultiAssignRule(kMultiAssignTopPriority);
        b.State(kRejected, "Rejected");
        b.State(kClosed, "Closed", kStateAttributeClosed);
        b.State(kSingle, "Single")->SetMultiAssignRule(kMultiAssignFirstResponse);
        b.Event(kAssign, "Assign", {kAssigned}, kAssignEffectAssigns);
        b.Event(kReviewEvent, "Review", {kReview}, kAssignEffectAssigns);
        b.Event(kAssignSingle, "Assign Single", {kSingle}, kAssignEffectAssigns);
        b.Event(kFix, "Fix", {kFixed}, kAssignEffectNone);
        b.Event(kReject, "Reject", {kRejected}, kAssignEffectAssigns);
        b.Event(kComment, "Comment", {}, kAssignEffectNone);
        b.Event(kClose, "Close", {kClosed}, kAssignEffectClears);
        b.Event(kNote, "Note", {}, kAssignEffectNone)->SetInformational(true);
        b.Event(kLogTime, "Log Time", {}, kAssignEffectNone)->SetTimeTracking(true);
        auto* last = b.Event(kLogLast, "Log Last", {}, kAssignEffectNone);
        last->SetTimeTracking(true);
        last->SetTimeTrackingOption(kTimeTrackingLast);
        auto* release = b.Event(kRelease, "Release", {}, kAssignEffectNone);
        release->SetIncludeInReleaseNotes(true);
        release->SetAllowAttachments(true);
        b.Transition(kOpen, {kAssign, kReviewEvent, kAssignSingle}, true);
        for (int32_t state : {kAssigned, kReview, kFixed, kSingle}) {
            AppendIds(b.Transition(state, {kFix, kReject, kComment})->GetPriorities(),
                      {kFixed, kRejected, state});
        }
    }
    const CWorkflow& Workflow() { return b.Workflow(); }

    CWorkflowBuilder b;
};

// Events owned here, listed in the order added.
class NBEventHistory {
public:
    struct EventFields {
        int32_t definition = kComment;
        int32_t user = 1;
        CHVDate date = CHVDate(2026, 6, 1);
        int32_t state = 0;
        std::vector<int32_t> assigned = {};
        int32_t parent = -1;
        int32_t recordId = -1;
    };

    CDefectEvent* Make(const EventFields& s) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinitionID(s.definition);
        event->SetUserID(s.user);
        event->SetDate(s.date);
        event->SetResultingState(s.state);
        for (int32_t id : s.assigned) {
            event->AddAssignedUser(id);
        }
        event->SetMultiUserParent(s.parent);
        event->SetRecordID(s.recordId);
        event->SetAddOrder(static_cast<int16_t>(m_owned.size() + 1));
        CDefectEvent* raw = event.get();
        m_owned.push_back(std::move(event));
        return raw;
    }
    // Made and appended to the list.
    CDefectEvent* Add(const EventFields& s) {
        CDefectEvent* event = Make(s);
        list.AppendEvent(event);
        return event;
    }

    CDefectEventList list;

private:
    std::vector<std::unique_ptr<CDefectEvent>> m_owned;
};

inline std::vector<int32_t> Ids(const CAdvDynamicArray& a) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= a.GetCount(); ++i) {
        ids.push_back(a.GetValue(i));
    }
    return ids;
}

}  // namespace nb_event_test
