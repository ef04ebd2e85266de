#pragma once
// The workflow events of issues: CDefectEvent knows the issue it belongs to,
// CDefectEventList is one issue's event list, and CDefectEventLoadList holds
// all events of a project in record-id order while the database layer reads
// them and hands each to its issue.

#include <cstdint>
#include <memory>

#include "model/events/hv_event.h"
#include "model/items/tracked_item.h"

// Command rights over the attachments of issue events.
inline constexpr int32_t kRightAddEventAttachments = 127;
inline constexpr int32_t kRightRemoveEventAttachments = 128;
inline constexpr int32_t kRightViewEventAttachments = 129;

class CDefectEvent : public CHVEvent {
public:
    CDefectEvent() = default;

    // Through the wire form, which leaves the issue out: the copy's is -1.
    std::unique_ptr<CHVEvent> Clone() const override;
    int32_t GetItemKind() const override { return kItemKindDefect; }
    int32_t GetAddAttachmentsRight() const override { return kRightAddEventAttachments; }
    int32_t GetRemoveAttachmentsRight() const override { return kRightRemoveEventAttachments; }
    int32_t GetViewAttachmentsRight() const override { return kRightViewEventAttachments; }

    int32_t GetDefectID() const { return m_nDefect; }
    void SetDefectID(int32_t id) { m_nDefect = id; }

private:
    int32_t m_nDefect = -1;
};

class CDefectEventList : public CHVEventList {
public:
    std::unique_ptr<CHVEvent> CreateEvent() const override;
};

// Borrows the events it holds (they go on to their issues), sorted by
// record id. Use the typed accessors: its entries are events, not tracked items.
class CDefectEventLoadList : public CNBItemToZazizList {
public:
    CDefectEventLoadList();
    ~CDefectEventLoadList() override = default;

    ArrayIndexT AddEvent(CDefectEvent* event) {
        return AddSorted(reinterpret_cast<ListValue>(event));
    }
    CDefectEvent* GetEventAt(ArrayIndexT position) const { return PtrAt<CDefectEvent>(position); }
    // Signed record ids, negated when the primary direction is descending.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    // By bisection while sorted by record id; null when absent or sorted otherwise.
    CDefectEvent* FindEventByRecordID(int32_t recordId) const;
};
