#include "serveradmin/viewers/log_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "common/codepage.h"
#include "common/nb_string.h"
#include "messages/admin/server_log_messages.h"

namespace {

// One entry's sort key: a number whose order is the column's; for texts
// their first eight folded bytes, then the rest of the folded text, made
// once per sort, so no comparison folds a character.
struct SLogSortKey {
    uint64_t m_nPrimary = 0;
    uint32_t m_nRecordId = 0;
    // The folded text past the prefix; empty for a text that ended within
    // it (or a column that is not a text).
    std::string_view m_rest;
    CNBLogMessage* m_pEntry = nullptr;
};

uint64_t SignedKey(int32_t value) {
    return static_cast<uint64_t>(static_cast<int64_t>(value) + INT64_C(0x80000000));
}

// Windows-1252 lower case, as CompareTextICmp folds.
const std::array<unsigned char, 256>& FoldTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> made{};
        for (int c = 0; c < 256; ++c) {
            made[static_cast<size_t>(c)] = Cp1252ToLower(static_cast<unsigned char>(c));
        }
        return made;
    }();
    return table;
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

bool IsTextColumn(int32_t column) {
    return column == CNBLogMessageFilteredList::kSortMessage ||
           column == CNBLogMessageFilteredList::kSortDatabaseName ||
           column == CNBLogMessageFilteredList::kSortUserName;
}

// The folded text: its first eight bytes into the key, the rest into the
// arena, which has room for all of it.
void SetTextKey(SLogSortKey& key, const char* text, std::vector<char>& arena, size_t& used) {
    const std::array<unsigned char, 256>& fold = FoldTable();
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    uint64_t prefix = 0;
    const size_t taken = std::min<size_t>(length, 8);
    for (size_t i = 0; i < taken; ++i) {
        prefix = (prefix << 8) | fold[static_cast<unsigned char>(text[i])];
    }
    // Shorter texts are padded with zero bytes, which sort first.
    key.m_nPrimary = taken == 0 ? 0 : prefix << (8 * (8 - taken));
    if (length > 8) {
        char* rest = arena.data() + used;
        for (size_t i = 8; i < length; ++i) {
            rest[i - 8] = static_cast<char>(fold[static_cast<unsigned char>(text[i])]);
        }
        key.m_rest = std::string_view(rest, length - 8);
        used += length - 8;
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
        default:
            key.m_nPrimary = SignedKey(entry->m_nErrorNumber);
            break;
    }
}

bool KeyLess(const SLogSortKey& a, const SLogSortKey& b) {
    if (a.m_nPrimary != b.m_nPrimary) {
        return a.m_nPrimary < b.m_nPrimary;
    }
    // Unsigned bytes, a text that is a beginning of another first, as
    // CompareTextICmp has them.
    const int rest = a.m_rest.compare(b.m_rest);
    if (rest != 0) {
        return rest < 0;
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
    std::vector<char> arena;
    if (IsTextColumn(m_nSortColumn)) {
        size_t room = 0;
        for (ArrayIndexT i = 1; i <= count; ++i) {
            const char* text = TextOfColumn(*m_pLog->GetMessageAt(i), m_nSortColumn);
            const size_t length = text != nullptr ? std::strlen(text) : 0;
            room += length > 8 ? length - 8 : 0;
        }
        arena.resize(room);
        size_t used = 0;
        for (ArrayIndexT i = 1; i <= count; ++i) {
            CNBLogMessage* entry = m_pLog->GetMessageAt(i);
            keys[i - 1].m_pEntry = entry;
            keys[i - 1].m_nRecordId = static_cast<uint32_t>(entry->GetRecordID());
            SetTextKey(keys[i - 1], TextOfColumn(*entry, m_nSortColumn), arena, used);
        }
    } else {
        for (ArrayIndexT i = 1; i <= count; ++i) {
            MakeKey(keys[i - 1], m_pLog->GetMessageAt(i), m_nSortColumn);
        }
    }
    std::sort(keys.begin(), keys.end(), KeyLess);
    for (const SLogSortKey& key : keys) {
        m_ordered.push_back(key.m_pEntry);
        m_levels.push_back(key.m_pEntry->m_nLogLevel);
    }
}

void CLogDlgView::Refill() {
    // Every mode takes a range of levels: one comparison an entry.
    int32_t lowest = m_nLevel;
    int32_t highest = m_nLevel;
    if (m_nMode == kLogFilterAndMoreSevere) {
        lowest = kLogKindSevereError;
    } else if (m_nMode == kLogFilterAndLessSevere) {
        highest = kLogKindInformation;
    }
    const size_t count = m_ordered.size();
    m_scratch.resize(count);
    size_t taken = 0;
    if (lowest <= highest && lowest >= kLogKindSevereError && highest <= kLogKindInformation) {
        const auto span = static_cast<uint32_t>(highest - lowest);
        const int16_t* levels = m_levels.data();
        CNBLogMessage* const* entries = m_ordered.data();
        ListValue* out = m_scratch.data();
        // Every entry is written and only those that pass are kept: no
        // branch to mispredict in a view sorted by another column.
        // Descending is the ascending order read backwards: ties by record
        // id turn round with it, as CompareItems has them.
        if (m_bAscending || m_nSortColumn == kSortNone) {
            for (size_t i = 0; i < count; ++i) {
                out[taken] = reinterpret_cast<ListValue>(entries[i]);
                taken += static_cast<uint32_t>(levels[i] - lowest) <= span;
            }
        } else {
            for (size_t i = count; i-- > 0;) {
                out[taken] = reinterpret_cast<ListValue>(entries[i]);
                taken += static_cast<uint32_t>(levels[i] - lowest) <= span;
            }
        }
    }
    SetRows(m_scratch.data(), static_cast<uint32_t>(taken));
}

void CLogDlgView::SetRows(const ListValue* rows, uint32_t count) {
    // The block keeps its room (see GetGrowCount): a filter after a filter
    // only copies pointers.
    const uint32_t had = GetCount();
    if (count > had) {
        InsertItems(count - had, kArrayLastIndex, nullptr);
    } else if (count < had) {
        RemoveItems(had - count, count + 1);
    }
    if (GetCount() != count) {
        AssignValues(rows, count);
        return;
    }
    if (count > 0) {
        std::memcpy(Block(), rows, static_cast<size_t>(count) * sizeof(ListValue));
    }
    NoteChange();
}
