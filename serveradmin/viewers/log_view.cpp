#include "serveradmin/viewers/log_view.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/codepage.h"
#include "common/nb_string.h"
#include "messages/admin/server_log_messages.h"

namespace {

// One entry's sort key: a number whose order is the column's, for texts
// their first eight folded bytes, so most comparisons never touch a text.
struct SLogSortKey {
    uint64_t m_nPrimary = 0;
    uint32_t m_nRecordId = 0;
    // The text for the comparison past the prefix; null when the text ended
    // within it (or the column is not a text).
    const char* m_pRest = nullptr;
    CNBLogMessage* m_pEntry = nullptr;
};

uint64_t SignedKey(int32_t value) {
    return static_cast<uint64_t>(static_cast<int64_t>(value) + INT64_C(0x80000000));
}

void SetTextKey(SLogSortKey& key, const char* text) {
    uint64_t prefix = 0;
    int32_t taken = 0;
    if (text != nullptr) {
        for (; taken < 8 && text[taken] != 0; ++taken) {
            prefix = (prefix << 8) | Cp1252ToLower(static_cast<unsigned char>(text[taken]));
        }
    }
    // Shorter texts are padded with zero bytes, which sort first.
    key.m_nPrimary = taken == 0 ? 0 : prefix << (8 * (8 - taken));
    key.m_pRest = taken == 8 ? text + 8 : nullptr;
}

const char* TextOfColumn(const CNBLogMessage& entry, int32_t column) {
    switch (column) {
        case CNBLogMessageFilteredList::kSortMessage:
            return entry.GetMessageText();
        case CNBLogMessageFilteredList::kSortDatabaseName:
            return CNBLogMessage::TextOrNull(entry.m_strDatabaseName);
        default:
            return entry.GetUserNameText();
    }
}

void MakeKey(SLogSortKey& key, CNBLogMessage* entry, int32_t column) {
    key.m_pEntry = entry;
    key.m_nRecordId = static_cast<uint32_t>(entry->GetRecordID());
    switch (column) {
        case CNBLogMessageFilteredList::kSortLogDate:
            // Set values are positive doubles, whose bits order as they do;
            // an unset value holds 0 and sorts first.
            key.m_nPrimary =
                entry->m_logDate.IsSet() ? std::bit_cast<uint64_t>(entry->m_logDate.GetValue()) : 0;
            break;
        case CNBLogMessageFilteredList::kSortLogLevel:
            key.m_nPrimary = SignedKey(entry->m_nLogLevel);
            break;
        case CNBLogMessageFilteredList::kSortErrorNumber:
            key.m_nPrimary = SignedKey(entry->m_nErrorNumber);
            break;
        default:
            SetTextKey(key, TextOfColumn(*entry, column));
            break;
    }
}

bool KeyLess(const SLogSortKey& a, const SLogSortKey& b) {
    if (a.m_nPrimary != b.m_nPrimary) {
        return a.m_nPrimary < b.m_nPrimary;
    }
    if (a.m_pRest != nullptr && b.m_pRest != nullptr) {
        const int32_t rest = CompareTextICmp(a.m_pRest, b.m_pRest);
        if (rest != 0) {
            return rest < 0;
        }
    } else if (a.m_pRest != nullptr || b.m_pRest != nullptr) {
        // Equal prefixes, one text ended within it: that one is shorter.
        return b.m_pRest != nullptr;
    }
    return a.m_nRecordId < b.m_nRecordId;
}

}  // namespace

bool CLogDlgView::PassesFilter(int32_t entryLevel, int32_t level, int32_t mode) {
    switch (mode) {
        case kLogFilterAndMoreSevere:
            return entryLevel >= kLogKindSevereError && entryLevel <= level;
        case kLogFilterAndLessSevere:
            return entryLevel >= level && entryLevel <= kLogKindInformation;
        default:
            return entryLevel == level;
    }
}

void CLogDlgView::Filter(const CNBLogMessageList& log, int32_t level, int32_t mode) {
    if (m_pLog != &log || m_nLogSerial != log.GetSerial() ||
        m_nLogChanges != log.GetChangeCount()) {
        m_pLog = &log;
        m_bOrdered = false;
    }
    m_nLevel = level;
    m_nMode = mode;
    if (!m_bOrdered) {
        OrderLog();
    }
    Refill();
}

void CLogDlgView::Detach() {
    m_pLog = nullptr;
    m_bOrdered = false;
    m_ordered.clear();
    m_levels.clear();
    RemoveAll();
}

void CLogDlgView::SetSortColumn(int32_t column, bool ascending) {
    if (column == m_nSortColumn) {
        if (ascending != m_bAscending) {
            m_bAscending = ascending;
            std::reverse(Block(), Block() + GetCount());
            NoteChange();
        }
        return;
    }
    m_nSortColumn = column;
    m_bAscending = ascending;
    if (column == kSortNone) {
        // The view keeps its order; a later filter takes the log's.
        m_bOrdered = false;
        return;
    }
    Sort();
}

void CLogDlgView::Sort() {
    if (m_pLog == nullptr) {
        return;
    }
    OrderLog();
    Refill();
}

void CLogDlgView::OrderLog() {
    m_ordered.clear();
    m_levels.clear();
    m_bOrdered = m_pLog != nullptr;
    if (m_pLog == nullptr) {
        return;
    }
    m_nLogSerial = m_pLog->GetSerial();
    m_nLogChanges = m_pLog->GetChangeCount();
    const uint32_t count = m_pLog->GetCount();
    m_ordered.reserve(count);
    m_levels.reserve(count);
    if (m_nSortColumn == kSortNone) {
        for (ArrayIndexT i = 1; i <= count; ++i) {
            CNBLogMessage* entry = m_pLog->GetMessageAt(i);
            m_ordered.push_back(entry);
            m_levels.push_back(entry->m_nLogLevel);
        }
        return;
    }
    std::vector<SLogSortKey> keys(count);
    for (ArrayIndexT i = 1; i <= count; ++i) {
        MakeKey(keys[i - 1], m_pLog->GetMessageAt(i), m_nSortColumn);
    }
    std::sort(keys.begin(), keys.end(), KeyLess);
    for (const SLogSortKey& key : keys) {
        m_ordered.push_back(key.m_pEntry);
        m_levels.push_back(key.m_pEntry->m_nLogLevel);
    }
}

void CLogDlgView::Refill() {
    m_scratch.clear();
    const size_t count = m_ordered.size();
    m_scratch.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Descending is the ascending order read backwards: ties by record
        // id turn round with it, as CompareItems has them.
        const size_t at = m_bAscending || m_nSortColumn == kSortNone ? i : count - 1 - i;
        if (PassesFilter(m_levels[at], m_nLevel, m_nMode)) {
            m_scratch.push_back(reinterpret_cast<ListValue>(m_ordered[at]));
        }
    }
    AssignValues(m_scratch.data(), static_cast<uint32_t>(m_scratch.size()));
}
