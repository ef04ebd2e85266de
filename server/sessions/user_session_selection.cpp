// The ids a client selected in a list window, which its item windows step
// through, and the counts the list handlers keep for it.
#include <algorithm>

#include "model/tasks/task.h"
#include "server/sessions/user_session.h"

// The slot is the shared index into m_selections, m_selectionCursors, m_kindCounts and m_shownIds,
// so one kind's data sits at the same place in each. Callers must test for -1 before indexing.
int32_t CNBUserSession::KindSlot(int32_t kind) {
    for (int32_t i = 0; i < kListKindCount; ++i) {
        if (kListKinds[i] == kind) {
            return i;
        }
    }
    return -1;
}

// Takes over the ids; null clears the selection. The cursor returns to 0, meaning no current id,
// so a caller sets it afterwards. For an unknown kind the ids are simply freed.
void CNBUserSession::SetSelection(int32_t kind, std::unique_ptr<CAdvDynamicArray> ids) {
    const int32_t slot = KindSlot(kind);
    if (slot >= 0) {
        m_selections[slot] = std::move(ids);
        m_selectionCursors[slot] = 0;
    }
}

void CNBUserSession::SetSelectionCursor(int32_t kind, int32_t position) {
    const int32_t slot = KindSlot(kind);
    if (slot >= 0) {
        m_selectionCursors[slot] = position;
    }
}

// An id that is not in the selection leaves the cursor where it was.
void CNBUserSession::SelectId(int32_t kind, int32_t id) {
    const int32_t slot = KindSlot(kind);
    const CAdvDynamicArray* ids = slot >= 0 ? m_selections[slot].get() : nullptr;
    for (ArrayIndexT i = 1; ids != nullptr && i <= ids->GetCount(); ++i) {
        if (ids->GetValue(i) == id) {
            m_selectionCursors[slot] = static_cast<int32_t>(i);
            return;
        }
    }
}

// The cursor is stored unchecked by SetSelectionCursor, so its range is tested here; 0 is returned
// for no current id.
int32_t CNBUserSession::GetSelectedId(int32_t kind) const {
    const int32_t slot = KindSlot(kind);
    const CAdvDynamicArray* ids = slot >= 0 ? m_selections[slot].get() : nullptr;
    const int32_t cursor = slot >= 0 ? m_selectionCursors[slot] : 0;
    if (ids == nullptr || cursor < 1 || static_cast<ArrayIndexT>(cursor) > ids->GetCount()) {
        return 0;
    }
    return ids->GetValue(static_cast<ArrayIndexT>(cursor));
}

// The cursor stops at both ends: with three ids, a step forward from 3 stays at 3, and from 0
// either direction lands on 1. A non-null ids also proves that slot is valid.
int32_t CNBUserSession::StepSelection(int32_t kind, bool forward) {
    const int32_t slot = KindSlot(kind);
    const CAdvDynamicArray* ids = slot >= 0 ? m_selections[slot].get() : nullptr;
    if (ids == nullptr || ids->GetCount() == 0) {
        return 0;
    }
    const auto count = static_cast<int32_t>(ids->GetCount());
    int32_t& cursor = m_selectionCursors[slot];
    cursor = std::clamp(cursor + (forward ? 1 : -1), 1, count);
    return ids->GetValue(static_cast<ArrayIndexT>(cursor));
}

// The session still owns the returned array. A selection of one id reports no neighbours; with
// several ids and a cursor of 0, only hasNext is set.
const CAdvDynamicArray* CNBUserSession::GetSelection(int32_t kind, bool& hasNext,
                                                     bool& hasPrevious) const {
    hasNext = false;
    hasPrevious = false;
    const int32_t slot = KindSlot(kind);
    const CAdvDynamicArray* ids = slot >= 0 ? m_selections[slot].get() : nullptr;
    if (ids != nullptr && ids->GetCount() > 1) {
        hasPrevious = m_selectionCursors[slot] > 1;
        hasNext = m_selectionCursors[slot] < static_cast<int32_t>(ids->GetCount());
    }
    return ids;
}

void CNBUserSession::SetKindCount(int32_t kind, int32_t count) {
    const int32_t slot = KindSlot(kind);
    if (slot >= 0) {
        m_kindCounts[slot] = count;
    }
}

int32_t CNBUserSession::GetKindCount(int32_t kind) const {
    const int32_t slot = KindSlot(kind);
    return slot >= 0 ? m_kindCounts[slot] : 0;
}

void CNBUserSession::KeepShownListAsIds(int32_t kind) {
    const int32_t slot = KindSlot(kind);
    CItemToZazizList* shown = GetShownList(kind);
    if (slot < 0 || shown == nullptr) {
        return;
    }
    // A list holds each record once: a plain append keeps this linear for
    // the largest issue lists.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    // The ids are gathered before DropShownList, since shown must not be read after it.
    for (ArrayIndexT i = 1; i <= shown->GetCount(); ++i) {
        if (const CItemToZaziz* record = shown->GetItemAt(i)) {
            ids->AppendItem(static_cast<uint32_t>(record->GetRecordID()));
        }
    }
    DropShownList(kind);
    m_shownIds[slot] = std::move(ids);
}

const CAdvDynamicArray* CNBUserSession::GetShownIds(int32_t kind) const {
    const int32_t slot = KindSlot(kind);
    return slot >= 0 ? m_shownIds[slot].get() : nullptr;
}

// The to-do list holds an issue under its negated id, so issue 42 is found as record -42. No list
// is built for this: without a shown to-do list the answer is false.
bool CNBUserSession::HasIssueTask(int32_t issueId) const {
    const CItemToZazizList* todo = GetShownList(kItemKindTask);
    for (ArrayIndexT i = 1; todo != nullptr && i <= todo->GetCount(); ++i) {
        const auto* task = static_cast<const CTask*>(todo->GetItemAt(i));
        if (task != nullptr && task->GetRecordID() == -issueId) {
            return true;
        }
    }
    return false;
}
