#pragma once
// The client's sort of a list window's rows: by the list's primary and
// secondary sort fields, each cell compared by its column's value kind with
// the lookup's texts, list orders and names, then by record id.
//
//     SortRecordList(data.GetRecordList(), &document.GetLookup());
//
// Every cell is turned into a key once per sort (the lookup asked once per
// row); the rows are then sorted stably on the keys, so rows equal on every
// key keep their order. Missing cells and values sort first in every kind.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

class CNBLookup;
class CNBRecordList;

// How one cell compares: the number first, then the text (none, without case
// or in natural order). Keys of one column form a total order.
struct CNBRecordListSortKey {
    enum TextMode : int32_t { kNoText = 0, kNoCase = 1, kNatural = 2 };

    int64_t number = 0;
    int32_t mode = kNoText;
    // -1: a missing text, which sorts first. Natural texts are never missing.
    int32_t length = -1;
    // kNoCase: the text upper-cased, cut at its first NUL; kNatural: the
    // text itself, NUL-terminated.
    const char* text = nullptr;
};

// -1, 0 or 1.
int32_t CompareRecordListSortKeys(const CNBRecordListSortKey& a, const CNBRecordListSortKey& b);

// The keys of a list's two sort columns for every row, built once.
class CNBRecordListSortKeys {
public:
    // The list's sort columns must have been found (SortRecordList does it);
    // the list's rows and the lookup must outlive the keys.
    CNBRecordListSortKeys(const CNBRecordList& list, const CNBLookup& lookup);
    CNBRecordListSortKeys(const CNBRecordListSortKeys&) = delete;
    CNBRecordListSortKeys& operator=(const CNBRecordListSortKeys&) = delete;

    uint32_t GetRowCount() const { return static_cast<uint32_t>(m_primary.size()); }
    // The order of two rows (0-based): -1, 0 or 1, the sort direction applied.
    int32_t CompareRows(uint32_t a, uint32_t b) const;
    // The rows in sorted order (0-based positions), stable.
    std::vector<uint32_t> SortedOrder() const;

private:
    std::pmr::monotonic_buffer_resource m_texts;
    std::vector<CNBRecordListSortKey> m_primary;
    std::vector<CNBRecordListSortKey> m_secondary;
    std::vector<uint32_t> m_ids;
    bool m_bSecondary = false;
    bool m_bDescending = false;
};

// Records the lookup in the list; then, with a lookup, finds the sort columns
// (a secondary field of -1 stands for field 1) and sorts the rows. A null
// lookup leaves the rows as they are.
void SortRecordList(CNBRecordList* list, const CNBLookup* lookup);
