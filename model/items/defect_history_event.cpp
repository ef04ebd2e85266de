/*
 * Sorts and prunes an issue's history events, and resolves user ids to display names through a
 * lookup. CompareValues decides the order used when AddEvent inserts, so the sort kind, direction
 * and lookup should be set before events are added. The name helpers stand outside the classes,
 * and the user sort goes through them.
 */
#include "model/items/defect_history_event.h"

#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/items/tracked_item.h"

bool GetLookupUserName(const CHVLookup* lookup, int32_t userId, CNBString& text) {
    text.Empty();
    if (!lookup) {
        return false;
    }
    const CItemToZazizList* users = lookup->GetListByCode(kItemKindUser);
    const CItemToZaziz* user = users ? users->FindItemByRecordID(userId) : nullptr;
    if (!user) {
        return false;
    }
    user->GetDisplayNameForSettings(text, const_cast<CHVLookup*>(lookup));
    return true;
}

std::unique_ptr<CDefectHistoryEvent> CDefectHistoryEvent::Clone() const {
    CNBReqBuffer buffer;
    WriteMembersToReqBuffer(buffer);
    // The write leaves the position at the end, so the buffer is rewound before the copy reads the
    // same bytes.
    buffer.RewindToBody();
    auto copy = std::make_unique<CDefectHistoryEvent>();
    copy->ReadMembersFromReqBuffer(buffer);
    return copy;
}

int32_t CompareLookupUserNames(const CHVLookup* lookup, int32_t a, int32_t b) {
    if (!lookup) {
        return 0;
    }
    CNBString first;
    CNBString second;
    GetLookupUserName(lookup, a, first);
    GetLookupUserName(lookup, b, second);
    // An id that finds no user leaves its text empty and is compared as an empty name.
    return CompareStringsNoCase(&first, &second);
}

int32_t CDefectHistoryList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CDefectHistoryEvent*>(a);
    const auto* y = reinterpret_cast<const CDefectHistoryEvent*>(b);
    if (!x || !y) {
        // A null item sorts before a real one: a null and b set gives 0 - 1 = -1. Returning here
        // skips the negation below, so nulls come first in both directions.
        return (x != nullptr) - (y != nullptr);
    }
    int32_t result = 0;
    switch (m_nSortKind) {
        case kSortByDate:
            result = x->GetDate().Compare(y->GetDate(), true);
            break;
        case kSortByUser:
            result = CompareLookupUserNames(m_pLookup, x->GetUserId(), y->GetUserId());
            break;
        case kSortByText:
            result = CompareStringsNoCase(&x->GetText(), &y->GetText());
            break;
        default:
            break;
    }
    return m_nSortDirection == 2 ? -result : result;
}

bool CDefectHistoryList::AddEvent(std::unique_ptr<CDefectHistoryEvent> event) {
    // AddSorted gets the raw pointer while the unique_ptr still owns the event, so a refused event
    // is deleted on return.
    if (!event || !AddSorted(reinterpret_cast<ListValue>(event.get()))) {
        return false;
    }
    event.release();
    return true;
}

void CDefectHistoryList::RemoveAll() {
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        delete GetEventAt(i);
    }
    RemoveAllItems();
}

void CDefectHistoryList::RemoveUpToDay(const CHVBaseDateTime& day) {
    if (!day.IsSet()) {
        return;
    }
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CDefectHistoryEvent* event = GetEventAt(i);
        // The date is tested for being set first, which is what keeps undated events in the list.
        if (event->GetDate().IsSet() && event->GetDate().IsSameOrEarlierDay(day)) {
            RemoveItems(1, i);
            delete event;
        }
    }
}

void CDefectHistoryList::Clear(const CHVBaseDateTime* day) {
    if (day) {
        RemoveUpToDay(*day);
    } else {
        RemoveAll();
    }
}
