#pragma once
// CLogDlgView: the entries of the server log that the log viewer shows, in
// the order it shows them. It holds pointers into the full log (which keeps
// the entries) in its own one block: a filter is one pass over the log in
// the sort order, a sort builds its keys once, and the same column the
// other way round reverses the block in place.
//
//     CLogDlgView view;
//     view.SetSortColumn(CNBLogMessageFilteredList::kSortLogDate, true);
//     view.Filter(log, kLogKindWarning, kLogFilterOnly);
//     CNBLogMessage* first = view.EntryAt(0);
//
// The order is that of CNBLogMessageFilteredList::CompareItems: by the
// column, ties by record id, all turned round when descending.

#include <cstdint>
#include <vector>

#include "model/serverdb/log_message.h"

class CLogDlgView : public CNBLogMessageFilteredList {
public:
    CLogDlgView() { m_bOwnsItems = false; }

    // Whether an entry of that level is shown for the chosen level (1-5) and
    // mode (kLogFilterAndMoreSevere, kLogFilterAndLessSevere, kLogFilterOnly).
    static bool PassesFilter(int32_t entryLevel, int32_t level, int32_t mode);

    // The view becomes the log's entries that pass, in the view's order. The
    // log must outlive the view's use of it, or be handed again.
    void Filter(const CNBLogMessageList& log, int32_t level, int32_t mode);
    // Forgets the log (before it is deleted).
    void Detach();

    // As the base: the same column the other way round reverses the view,
    // another column sorts it, column 0 keeps the order of the log.
    void SetSortColumn(int32_t column, bool ascending);
    // The view's entries again, sorted by its column and direction.
    void Sort() override;

    // 0-based; null outside the view.
    CNBLogMessage* EntryAt(int32_t row) const {
        return row >= 0 && static_cast<uint32_t>(row) < GetCount()
                   ? reinterpret_cast<CNBLogMessage*>(Block()[row])
                   : nullptr;
    }
    int32_t GetRowCount() const { return static_cast<int32_t>(GetCount()); }

private:
    ListValue* Block() const {
        return GetCount() == 0 ? nullptr : static_cast<ListValue*>(ItemAddress(1));
    }
    // The whole log by the sort column, ascending, with each entry's level.
    void OrderLog();
    // The view from the ordered log, in the view's direction.
    void Refill();
    void SetRows(const ListValue* rows, uint32_t count);
    // Room kept past the rows, so that filters do not reallocate the block.
    uint32_t GetGrowCount() const override { return 1u << 16; }

    const CNBLogMessageList* m_pLog = nullptr;
    // What the order was built from: a changed log is ordered again.
    uint64_t m_nLogSerial = 0;
    uint64_t m_nLogChanges = 0;
    bool m_bOrdered = false;
    std::vector<CNBLogMessage*> m_ordered;
    std::vector<int16_t> m_levels;
    std::vector<ListValue> m_scratch;
    int32_t m_nLevel = kLevelInformation;
    int32_t m_nMode = 0;

    static constexpr int32_t kLevelInformation = 5;
};
