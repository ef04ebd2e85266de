/*
 * Copies issue events, creates them for an issue's list, and keeps a project's events findable by
 * record id while they are loaded. Clone sends the event through its wire form, so a copy has what
 * that form carries. The load list is set up to sort by record id and not to own its entries;
 * CompareValues supplies the order that the search depends on.
 */
#include "model/events/defect_event.h"

#include "model/items/wire_copy.h"

std::unique_ptr<CHVEvent> CDefectEvent::Clone() const {
    return NBCopyThroughWire(*this);
}

std::unique_ptr<CHVEvent> CDefectEventList::CreateEvent() const {
    return std::make_unique<CDefectEvent>();
}

CDefectEventLoadList::CDefectEventLoadList() : CNBItemToZazizList(kItemKindDefectEventLoad, 0) {
    SetPrimarySortField(kSortByRecordId);
    SetPrimarySortDirection(kSortAscending);
    SetOwnsItems(false);
}

int32_t CDefectEventLoadList::CompareValues(ListValue a, ListValue b) const {
    const int32_t first = reinterpret_cast<const CDefectEvent*>(a)->GetRecordID();
    const int32_t second = reinterpret_cast<const CDefectEvent*>(b)->GetRecordID();
    int32_t result = first < second ? -1 : (first > second ? 1 : 0);
    return GetPrimarySortDirection() == kSortDescending ? -result : result;
}

CDefectEvent* CDefectEventLoadList::FindEventByRecordID(int32_t recordId) const {
    if (GetPrimarySortField() != kSortByRecordId) {
        return nullptr;
    }
    const uint32_t wanted = static_cast<uint32_t>(recordId);
    int64_t low = 0;
    // Both bounds lie outside the range still searched, and positions count from 1. With 5 events
    // they start at 0 and 6 and the first probe is 3; with none they are 0 and 1, so the loop does
    // not run.
    int64_t high = static_cast<int64_t>(GetCount()) + 1;
    while (high - low > 1) {
        const int64_t probe = low + (high - low) / 2;
        CDefectEvent* event = GetEventAt(static_cast<ArrayIndexT>(probe));
        if (!event) {
            return nullptr;
        }
        const uint32_t held = static_cast<uint32_t>(event->GetRecordID());
        if (wanted == held) {
            return event;
        }
        if (wanted < held) {
            high = probe;
        } else {
            low = probe;
        }
    }
    return nullptr;
}
