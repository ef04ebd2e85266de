/*
 * Puts a page of log entries in order by one column, with the record id deciding ties.
 * CompareItems makes that decision, CompareValues offers it to the list base in terms of stored
 * list values, and SetSortColumn picks between sorting, reversing and leaving the page alone.
 * Column and direction are list state that CompareItems reads on every call, so they must be set
 * before a sort starts.
 */
#include "model/serverdb/log_message.h"

#include "common/compare.h"

namespace {

int32_t SignOf(int32_t value) {
    return (value > 0) - (value < 0);
}

}  // namespace

int32_t CNBLogMessageFilteredList::CompareItems(const CNBLogMessage& first,
                                                const CNBLogMessage& second) const {
    int32_t result = 0;
    switch (m_nSortColumn) {
        case kSortLogDate:
            result = CompareDateTimes(&first.m_logDate, &second.m_logDate, true);
            break;
        case kSortLogLevel:
            result = CompareLongs(first.m_nLogLevel, second.m_nLogLevel);
            break;
        case kSortErrorNumber:
            result = CompareLongs(first.m_nErrorNumber, second.m_nErrorNumber);
            break;
        case kSortMessage:
            result = CompareTextICmp(first.GetMessageText(), second.GetMessageText());
            break;
        case kSortDatabaseName:
            result = CompareTextICmp(CNBLogMessage::TextOrNull(first.m_strDatabaseName),
                                     CNBLogMessage::TextOrNull(second.m_strDatabaseName));
            break;
        case kSortUserName:
            result = CompareTextICmp(first.GetUserNameText(), second.GetUserNameText());
            break;
        default:
            break;
    }
    // The reversal below tests for exactly 1, so the result is cut to its sign first; a raw 5
    // would come out as 1 instead of -1 when descending.
    result = SignOf(result);
    if (result == 0) {
        // As unsigned numbers, a record id of -1 counts as 4294967295 and comes after every
        // positive id.
        result =
            static_cast<uint32_t>(second.GetRecordID()) < static_cast<uint32_t>(first.GetRecordID())
                ? 1
                : -1;
    }
    if (!m_bAscending) {
        result = result == 1 ? -1 : 1;
    }
    return result;
}

int32_t CNBLogMessageFilteredList::CompareValues(ListValue a, ListValue b) const {
    return CompareItems(*reinterpret_cast<const CNBLogMessage*>(a),
                        *reinterpret_cast<const CNBLogMessage*>(b));
}

void CNBLogMessageFilteredList::SetSortColumn(int32_t column, bool ascending) {
    // Asking for the current column and direction again does nothing, so entries added since the
    // last sort stay where they are.
    if (column == m_nSortColumn) {
        if (ascending != m_bAscending) {
            m_bAscending = ascending;
            // Swaps pairs from the outside in: with 5 entries, 1 with 5 and 2 with 4, while the
            // middle one stays. Because ties are broken by id, reversing a sorted page gives the
            // same order as sorting it the other way.
            for (ArrayIndexT i = 1, n = GetCount(); i <= n / 2; ++i) {
                Swap(i, n - i + 1);
            }
        }
        return;
    }
    // Both are stored even for kSortNone, so a later call with that column only compares
    // directions.
    m_nSortColumn = column;
    m_bAscending = ascending;
    if (column == kSortNone) {
        return;
    }
    try {
        Sort();
    } catch (...) {
        // A failed sort leaves the page in some order; the page stays usable.
    }
}
