#pragma once
// How a message carries the project's workflow behind its presence byte: in
// the workflow's own form (int32 record type, then the state, event and
// transition lists) or its summary form, and either alone or after an int32
// record type of the message's own, from which a reader chooses the
// workflow's class. Each message sends the one its member list names; both
// forms read back through the workflow's one reader.
//
//     NBWorkflowMember(ar, m_workflow, NBWorkflowForm::kSummary);      // 27
//     int32_t type = kItemKindDefect;                                  // 8
//     NBTypedWorkflowMember(ar, m_workflow, type, NBWorkflowForm::kFull,
//                           NBIssueWorkflowOf<CDefectWorkflow>(type));

#include <cstdint>
#include <type_traits>

#include "common/archive.h"
#include "common/held_object.h"
#include "model/items/tracked_item.h"

enum class NBWorkflowForm { kFull, kSummary };

namespace nb_workflow_members {

// The writer sends the form asked for; every other archive reads, fills or
// names the object through read().
template <class Ar, class T, class Read>
void Body(Ar& ar, NBHeld<T>& held, NBWorkflowForm form, Read&& read) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        if (form == NBWorkflowForm::kSummary) {
            held->WriteSummaryToReqBuffer(ar.Buffer());
        } else {
            ar.Object(held);
        }
    } else {
        read();
    }
}

}  // namespace nb_workflow_members

// Presence byte, then the workflow alone.
template <class Ar, class T>
void NBWorkflowMember(Ar& ar, NBHeld<T>& held, NBWorkflowForm form) {
    if (ar.Presence(held)) {
        nb_workflow_members::Body(ar, held, form, [&] { ar.Object(held); });
    }
}

// Presence byte, the int32 record type, then the workflow (whose own form
// begins with the record type again). make() gives the workflow of the type
// read, or null for a type without one, which refuses the message.
template <class Ar, class T, class Make>
void NBTypedWorkflowMember(Ar& ar, NBHeld<T>& held, int32_t& recordType, NBWorkflowForm form,
                           Make&& make) {
    if (ar.Presence(held)) {
        ar.Kind(recordType, {kItemKindDefect});
        nb_workflow_members::Body(ar, held, form, [&] { ar.Chosen(held, make); });
    }
}

// The maker for NBTypedWorkflowMember where only issues have a workflow.
template <class T>
auto NBIssueWorkflowOf(const int32_t& recordType) {
    return [&recordType] {
        return recordType == kItemKindDefect ? NBObjectMaker<T>::Make() : nullptr;
    };
}
