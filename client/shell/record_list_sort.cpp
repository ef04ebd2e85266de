#include "client/shell/record_list_sort.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/codepage.h"
#include "common/compare.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/items/custom_value.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/system.h"
#include "model/users/user_base.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_record_list_sort {

// A missing cell sorts before everything of its column, a present value that
// names nothing (no state, no item, an unset date) before every named one.
constexpr int64_t kMissing = INT64_MIN;
constexpr int64_t kNamesNothing = INT64_MIN + 1;

// The issue columns that compare through the user record.
constexpr int32_t kFieldCompany = 39;
constexpr int32_t kKindCompany = 17;
constexpr int32_t kFieldUserGroup = 44;
constexpr int32_t kKindUserGroup = 18;

constexpr int16_t kSortDescending = 2;

// How many rows ahead the key builder asks for a row's cells.
constexpr int32_t kCellsAhead = 8;

// Doubles as ordered numbers: -0 and 0 are one, every NaN sorts after every
// number, so the keys stay a total order whatever the bytes held.
int64_t OrderedDouble(double value) {
    if (std::isnan(value)) {
        return INT64_MAX;
    }
    if (value == 0.0) {
        value = 0.0;
    }
    const auto bits = std::bit_cast<int64_t>(value);
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

bool IsPopupListCode(int32_t code) {
    static const int32_t kCodes[] = {
        NBKindCode("comp"), NBKindCode("reso"), NBKindCode("type"), NBKindCode("usta"),
        NBKindCode("stat"), NBKindCode("sevr"), NBKindCode("rpro"), NBKindCode("prio"),
        NBKindCode("prod"), NBKindCode("fres"), NBKindCode("hpro"), NBKindCode("hsev"),
        NBKindCode("htyp"), NBKindCode("hcom"), NBKindCode("hlvl"), NBKindCode("hpri")};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// Whether cells of the column compare at all; the others are all equal.
bool ColumnCompares(int32_t recordType, int32_t fieldKey, int32_t valueKind) {
    if (recordType == kItemKindDefect &&
        ((fieldKey == kFieldCompany && valueKind == kKindCompany) ||
         (fieldKey == kFieldUserGroup && valueKind == kKindUserGroup))) {
        return true;
    }
    static const int32_t kKinds[] = {0,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                     13, 14, 15, 16, 19, 21, 22, 23, 24, 25, 26,
                                     28, 29, 30, 31, 32, 33, 40, 41, 42, 43, 44};
    if (std::find(std::begin(kKinds), std::end(kKinds), valueKind) != std::end(kKinds)) {
        return true;
    }
    return valueKind == kItemKindUser || valueKind == kItemKindSystem ||
           valueKind == NBKindCode("wste") || valueKind == kItemKindUserGroup ||
           valueKind == kItemKindDefectFilter || IsPopupListCode(valueKind);
}

// Makes the keys of one column, one cell at a time.
class CKeyBuilder {
public:
    CKeyBuilder(const CNBRecordList& list, const CNBLookup& lookup,
                std::pmr::monotonic_buffer_resource& texts)
        : m_list(list), m_lookup(lookup), m_texts(texts) {}

    // column: 1-based; the cell may be null (a row without it).
    CNBRecordListSortKey Build(int32_t column, int32_t valueKind, const CNBRecordListCell* cell);

private:
    CNBRecordListSortKey BuildOnce(int32_t column, int32_t valueKind,
                                   const CNBRecordListCell* cell);
    CNBRecordListSortKey StatusOnce(const CNBDefectStatusColumn& status);
    CNBRecordListSortKey NoCase(const CNBString* text);
    CNBRecordListSortKey NoCaseOfItemText(const CNBFieldValue& value, int32_t valueKind);
    CNBRecordListSortKey FullName(const CUserBase& user);
    static CNBRecordListSortKey Natural(const CNBString* text);
    static CNBRecordListSortKey Number(int64_t number) {
        CNBRecordListSortKey key;
        key.number = number;
        return key;
    }
    CNBRecordListSortKey AssignedUsers(const CAdvDynamicArray& users);
    CNBRecordListSortKey Status(const CNBDefectStatusColumn& status);
    CNBRecordListSortKey UserColumn(int32_t valueKind, bool present, int32_t userId);
    CNBRecordListSortKey Custom(const CNBCustomFieldColumn& custom);
    CNBRecordListSortKey Code(int32_t code, int32_t value);
    int64_t StateOrder(int32_t stateId) const;

    const CNBRecordList& m_list;
    const CNBLookup& m_lookup;
    std::pmr::monotonic_buffer_resource& m_texts;
    // Keys that depend on a column's value alone, by column and value, kept
    // while no other value takes their entry: one probe where every value
    // differs (users by name), the lookup asked once per value where few do.
    struct SValueKey {
        uint64_t slot = 0;
        CNBRecordListSortKey key;
    };
    static constexpr int kValueKeyBits = 12;
    std::vector<SValueKey> m_valueKeys;
    // Status keys by state and assigned users.
    std::unordered_map<std::string, CNBRecordListSortKey> m_statusKeys;
    std::string m_statusBytes;
    // Reused for every text the lookup gives.
    CNBString m_text;
    CNBFieldValue m_value;
};

CNBRecordListSortKey CKeyBuilder::NoCase(const CNBString* text) {
    CNBRecordListSortKey key;
    key.mode = CNBRecordListSortKey::kNoCase;
    // As CompareStringsNoCase: a string without a block is no text, and the
    // text ends at its first NUL.
    if (!text || !text->GetData()) {
        return key;
    }
    const char* bytes = text->GetText();
    const size_t length = strnlen(bytes, static_cast<size_t>(text->GetLength()));
    char* copy = static_cast<char*>(m_texts.allocate(length + 1, 1));
    Cp1252ToUpperBytes(bytes, length, copy);
    copy[length] = '\0';
    key.text = copy;
    key.length = static_cast<int32_t>(length);
    return key;
}

CNBRecordListSortKey CKeyBuilder::NoCaseOfItemText(const CNBFieldValue& value, int32_t valueKind) {
    m_lookup.GetItemText(m_text, value, valueKind, false);
    return NoCase(&m_text);
}

// NoCase of the user's GetFullName text, built from the names in place.
CNBRecordListSortKey CKeyBuilder::FullName(const CUserBase& user) {
    const CUserBase::FullNameParts name = user.GetFullNameParts(m_lookup.GetNameFormat());
    std::string_view parts[] = {name.lead, name.between, name.tail};
    size_t length = 0;
    bool ended = false;
    for (std::string_view& part : parts) {
        // The joined text ends at its first NUL.
        if (ended) {
            part = {};
        } else if (const size_t nul = part.find('\0'); nul != std::string_view::npos) {
            part = part.substr(0, nul);
            ended = true;
        }
        length += part.size();
    }
    char* copy = static_cast<char*>(m_texts.allocate(length + 1, 1));
    char* at = copy;
    for (const std::string_view part : parts) {
        Cp1252ToUpperBytes(part.data(), part.size(), at);
        at += part.size();
    }
    *at = '\0';
    CNBRecordListSortKey key;
    key.mode = CNBRecordListSortKey::kNoCase;
    key.text = copy;
    key.length = static_cast<int32_t>(length);
    return key;
}

CNBRecordListSortKey CKeyBuilder::Natural(const CNBString* text) {
    CNBRecordListSortKey key;
    key.mode = CNBRecordListSortKey::kNatural;
    key.text = text ? text->GetText() : "";
    key.length = static_cast<int32_t>(std::strlen(key.text));
    return key;
}

int64_t CKeyBuilder::StateOrder(int32_t stateId) const {
    const CWorkflow* workflow = m_lookup.GetWorkflow();
    const CStateDefinition* state = workflow ? workflow->FindStateDefinition(stateId) : nullptr;
    return state ? state->GetOrder() : kNamesNothing;
}

CNBRecordListSortKey CKeyBuilder::AssignedUsers(const CAdvDynamicArray& users) {
    if (!m_value.m_pObject) {
        m_value.m_pObject = std::make_unique<CNBIdListValue>();
    }
    static_cast<CNBIdListValue&>(*m_value.m_pObject).m_ids.CopyFrom(users);
    return NoCaseOfItemText(m_value, kRecordListKindIdArray);
}

CNBRecordListSortKey CKeyBuilder::Status(const CNBDefectStatusColumn& status) {
    // The state's place in the workflow, then the assigned users' names.
    CNBRecordListSortKey key = AssignedUsers(status.GetAssignedTo());
    key.number = StateOrder(status.GetStateId());
    return key;
}

CNBRecordListSortKey CKeyBuilder::Custom(const CNBCustomFieldColumn& custom) {
    const int32_t fieldKey = custom.GetFieldKey();
    const CNBFieldDefinition* definition = m_lookup.FindFieldDefinition(
        custom.GetRecordType(), (fieldKey >> 16) & 0xFFFF, fieldKey & 0xFFFF);
    if (!definition) {
        return Number(0);
    }
    const CNBString& text = custom.GetValueText();
    const int32_t format = definition->GetFieldOpts();
    switch (definition->GetFieldType()) {
        case kFieldControlPopup: {
            const CFieldItemNameList* items = definition->GetItemList();
            const auto* item =
                items ? dynamic_cast<const CFieldItemName*>(
                            items->FindItemByRecordID(CustomValueTextToInt32(text.GetText())))
                      : nullptr;
            return Number(item ? item->GetOrder() : kNamesNothing);
        }
        case kFieldControlEdit:
            if (format == kFieldValueText || format == kFieldValueHyperlink) {
                return NoCase(&text);
            }
            if (format == kFieldValueInteger) {
                return Number(text.IsEmpty() ? kNamesNothing
                                             : CustomValueTextToInt32(text.GetText()));
            }
            if (format == kFieldValueDecimal) {
                return Number(text.IsEmpty() ? kNamesNothing
                                             : OrderedDouble(std::atof(text.GetText())));
            }
            return Number(0);
        case kFieldControlCheckBox:
            return NoCase(&text);
        case kFieldControlDate: {
            // A date-time field compares with its time, a date field by day.
            const bool withTime = format == kFieldValueDateTime;
            CHVDateTime when;
            if (text.IsEmpty() || !when.SetFromStorageText(text.GetText(), withTime) ||
                !when.IsSet()) {
                return Number(kNamesNothing);
            }
            return Number(withTime ? OrderedDouble(when.GetValue()) : when.GetDayNumber());
        }
        case kFieldControlVersionPopup:
            return m_list.UsesNaturalTextOrder() ? Natural(&text) : Number(0);
        default:
            return Number(0);
    }
}

CNBRecordListSortKey CKeyBuilder::Code(int32_t code, int32_t value) {
    if (code == kItemKindUser) {
        const CUserBase* user = m_lookup.FindUser(value);
        return user ? FullName(*user) : NoCase(nullptr);
    }
    if (code == kItemKindSystem) {
        const CSystemBase* config = m_lookup.FindTestConfig(value);
        return NoCase(config ? &config->GetName() : nullptr);
    }
    if (code == NBKindCode("wste")) {
        return Number(StateOrder(value));
    }
    if (code == kItemKindUserGroup || code == kItemKindDefectFilter) {
        m_value.m_nValue = value;
        return NoCaseOfItemText(m_value, code);
    }
    if (IsPopupListCode(code)) {
        const auto* item = dynamic_cast<const CFieldItemName*>(m_lookup.FindItem(code, value));
        return Number(item ? item->GetOrder() : kNamesNothing);
    }
    return Number(0);
}

// The user's company or the name of the user's security group.
CNBRecordListSortKey CKeyBuilder::UserColumn(int32_t valueKind, bool present, int32_t userId) {
    const CUserBase* user = present ? m_lookup.FindUser(userId) : nullptr;
    if (!user) {
        return NoCase(nullptr);
    }
    if (valueKind == kKindCompany) {
        return NoCase(&user->GetCompany());
    }
    const CUserGroupBase* group = m_lookup.FindUserGroup(user->GetGroupId());
    return NoCase(group ? &group->GetName() : nullptr);
}

// Whether a value cell's key depends on its value alone and takes the lookup
// to make.
bool KeyNeedsLookup(int32_t valueKind) {
    return valueKind == 6 || valueKind == 11 || valueKind == 12 || valueKind == kKindCompany ||
           valueKind == kKindUserGroup || valueKind > 0xFFFF;
}

CNBRecordListSortKey CKeyBuilder::Build(int32_t column, int32_t valueKind,
                                        const CNBRecordListCell* cell) {
    if (cell && cell->IsValue() && KeyNeedsLookup(valueKind)) {
        // Columns count from 1, so no slot is 0, the empty entry's.
        const uint64_t slot =
            (static_cast<uint64_t>(column) << 32) | static_cast<uint32_t>(cell->GetValue());
        if (m_valueKeys.empty()) {
            m_valueKeys.resize(size_t{1} << kValueKeyBits);
        }
        SValueKey& entry = m_valueKeys[(slot * 0x9E3779B97F4A7C15ULL) >> (64 - kValueKeyBits)];
        if (entry.slot != slot) {
            entry.key = BuildOnce(column, valueKind, cell);
            entry.slot = slot;
        }
        return entry.key;
    }
    return BuildOnce(column, valueKind, cell);
}

CNBRecordListSortKey CKeyBuilder::StatusOnce(const CNBDefectStatusColumn& status) {
    const CAdvDynamicArray& users = status.GetAssignedTo();
    m_statusBytes.clear();
    const int32_t state = status.GetStateId();
    m_statusBytes.append(reinterpret_cast<const char*>(&state), sizeof state);
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const int32_t user = users.GetValue(i);
        m_statusBytes.append(reinterpret_cast<const char*>(&user), sizeof user);
    }
    const auto found = m_statusKeys.find(m_statusBytes);
    if (found != m_statusKeys.end()) {
        return found->second;
    }
    return m_statusKeys.emplace(m_statusBytes, Status(status)).first->second;
}

CNBRecordListSortKey CKeyBuilder::BuildOnce(int32_t column, int32_t valueKind,
                                            const CNBRecordListCell* cell) {
    if (!ColumnCompares(m_list.GetRecordType(), m_list.GetColumnKey(column), valueKind)) {
        return Number(0);
    }
    const NBCellForm form = NBCellFormOfKind(valueKind);
    // A cell of another form than its column's (a column's kind changed after
    // the row was added) counts as missing.
    if (!cell || !cell->Fits(form)) {
        cell = nullptr;
    }
    const bool present = cell && !cell->IsEmpty();
    const int32_t value = cell ? cell->GetValue() : 0;
    if (m_list.GetRecordType() == kItemKindDefect) {
        const int32_t fieldKey = m_list.GetColumnKey(column);
        if ((fieldKey == kFieldCompany && valueKind == kKindCompany) ||
            (fieldKey == kFieldUserGroup && valueKind == kKindUserGroup)) {
            return UserColumn(valueKind, present, value);
        }
    }
    m_value.m_nValue = value;
    switch (valueKind) {
        case 0:
        case 8:
        case 9:
        case 10:
        case 19:
        case 22:
        case 23:
        case 41:
        case 44:
            return Number(present ? value : kMissing);
        case 2:
        case 13:
        case 14:
        case 15:
        case 21:
            return NoCase(present ? cell->GetObject<CNBString>() : nullptr);
        case 4:
            return Number(present ? OrderedDouble(cell->GetDouble()) : kMissing);
        case 5:
        case 24:
        case 40: {
            // Any byte other than 0 and 1 first, then 0, then 1.
            const auto flag = static_cast<uint8_t>(value);
            return Number(!present ? kMissing : flag == 0 ? 1 : flag == 1 ? 2 : 0);
        }
        case 6:
        case 11:
        case 12:
            return present ? NoCaseOfItemText(m_value, valueKind) : Number(kMissing);
        case 7:
        case 28: {
            if (!present) {
                return Number(kMissing);
            }
            const auto* phone = cell->GetObject<CPhoneNumber>();
            m_value.m_nValue = phone->GetType();
            m_value.m_strText.AssignString(phone->GetText());
            CNBRecordListSortKey key = NoCaseOfItemText(m_value, valueKind);
            m_value.m_strText.Empty();
            return key;
        }
        case 29:
        case 30:
        case 31:
        case 32:
            return present ? NoCaseOfItemText(m_value, valueKind) : Number(kMissing);
        case 16:
            return present ? StatusOnce(*cell->GetObject<CNBDefectStatusColumn>())
                           : Number(kMissing);
        case 25:
        case 26: {
            if (!present) {
                return Number(kMissing);
            }
            const CHVBaseDateTime* when = cell->GetDate();
            if (!when) {
                when = cell->GetDateTime();
            }
            return Number(when->IsSet() ? OrderedDouble(when->GetValue()) : kNamesNothing);
        }
        case 33:
            return Natural(present ? cell->GetObject<CNBString>() : nullptr);
        case 42:
            return present ? AssignedUsers(*cell->GetObject<CAdvDynamicArray>()) : Number(kMissing);
        case 43:
            return present ? Custom(*cell->GetObject<CNBCustomFieldColumn>()) : Number(kMissing);
        default:
            break;
    }
    // Four-letter codes: the same value on both sides is equal.
    if (valueKind > 0xFFFF) {
        return present ? Code(valueKind, value) : Number(kMissing);
    }
    return Number(0);
}

// The first column with the field key: its position (1-based) and kind.
CNBRecordList::SortColumn FindSortColumn(const CNBRecordList& list, int32_t fieldKey) {
    CNBRecordList::SortColumn found;
    for (int32_t c = 1; c <= list.GetColumnCount(); ++c) {
        if (list.GetColumnKey(c) == fieldKey) {
            found.position = c;
            found.valueKind = list.GetColumnType(c);
            break;
        }
    }
    return found;
}

}  // namespace nb_record_list_sort

namespace nb_record_list_sort {

// In line in the sort's comparisons.
inline int32_t CompareKeys(const CNBRecordListSortKey& a, const CNBRecordListSortKey& b) {
    if (a.number != b.number) {
        return a.number < b.number ? -1 : 1;
    }
    if (a.mode != b.mode) {
        return a.mode < b.mode ? -1 : 1;
    }
    switch (a.mode) {
        case CNBRecordListSortKey::kNoCase: {
            if (a.length < 0 || b.length < 0) {
                return (a.length >= 0) - (b.length >= 0);
            }
            const int r = std::string_view(a.text, static_cast<size_t>(a.length))
                              .compare(std::string_view(b.text, static_cast<size_t>(b.length)));
            return (r > 0) - (r < 0);
        }
        case CNBRecordListSortKey::kNatural:
            return CompareSign(CompareNatural(a.text, b.text));
        default:
            return 0;
    }
}

}  // namespace nb_record_list_sort

int32_t CompareRecordListSortKeys(const CNBRecordListSortKey& a, const CNBRecordListSortKey& b) {
    return nb_record_list_sort::CompareKeys(a, b);
}

namespace nb_record_list_sort {

// The keys of a list's sort columns for any row, the way every sort makes
// them: a sort of all rows and the placing of a few compare alike.
class CRowKeys {
public:
    CRowKeys(const CNBRecordList& list, const CNBLookup& lookup,
             std::pmr::monotonic_buffer_resource& texts)
        : m_list(list),
          m_builder(list, lookup, texts),
          m_primary(list.GetPrimarySortColumn()),
          m_secondary(list.GetSecondarySortColumn()),
          // A column whose cells never differ has every key equal: none is made.
          m_bPrimaryKeys(m_primary.position > 0 &&
                         ColumnCompares(list.GetRecordType(), list.GetColumnKey(m_primary.position),
                                        m_primary.valueKind)),
          m_bSecondary(m_secondary.position > 0),
          // A secondary column whose cells never differ leaves the ids to
          // decide, as does the primary column again (its keys tied already).
          m_bSecondaryKeys(m_bSecondary && m_secondary.position != m_primary.position &&
                           ColumnCompares(list.GetRecordType(),
                                          list.GetColumnKey(m_secondary.position),
                                          m_secondary.valueKind)),
          m_bDescending(list.GetSortOrder() == kSortDescending) {}

    bool HasSecondary() const { return m_bSecondary; }
    bool HasSecondaryKeys() const { return m_bSecondaryKeys; }
    bool IsDescending() const { return m_bDescending; }

    // row: 1-based. The secondary key is left as it is without its keys.
    void Build(int32_t row, CNBRecordListSortKey& primary, CNBRecordListSortKey& secondary,
               uint32_t& id) {
        int32_t recordId = 0;
        m_list.GetRowInfo(row, &recordId, nullptr, nullptr, nullptr, nullptr);
        id = static_cast<uint32_t>(recordId);
        const CNBRecordListCell* cell = nullptr;
        // Without a primary column every row is equal on it.
        if (m_bPrimaryKeys) {
            m_list.GetCell(row, m_primary.position, &cell, nullptr);
            primary = m_builder.Build(m_primary.position, m_primary.valueKind, cell);
        }
        if (m_bSecondaryKeys) {
            cell = nullptr;
            m_list.GetCell(row, m_secondary.position, &cell, nullptr);
            secondary = m_builder.Build(m_secondary.position, m_secondary.valueKind, cell);
        }
    }

    // The sort's order of two rows' keys, the direction applied.
    int32_t Compare(const CNBRecordListSortKey& primaryA, const CNBRecordListSortKey& secondaryA,
                    uint32_t idA, const CNBRecordListSortKey& primaryB,
                    const CNBRecordListSortKey& secondaryB, uint32_t idB) const {
        int32_t r = CompareKeys(primaryA, primaryB);
        if (r == 0 && m_bSecondary) {
            r = m_bSecondaryKeys ? CompareKeys(secondaryA, secondaryB) : 0;
            if (r == 0) {
                r = (idA > idB) - (idA < idB);
            }
        }
        return m_bDescending ? -r : r;
    }

private:
    const CNBRecordList& m_list;
    CKeyBuilder m_builder;
    CNBRecordList::SortColumn m_primary;
    CNBRecordList::SortColumn m_secondary;
    bool m_bPrimaryKeys;
    bool m_bSecondary;
    bool m_bSecondaryKeys;
    bool m_bDescending;
};

}  // namespace nb_record_list_sort

CNBRecordListSortKeys::CNBRecordListSortKeys(const CNBRecordList& list, const CNBLookup& lookup) {
    using nb_record_list_sort::kCellsAhead;
    const auto rows = static_cast<size_t>(list.GetRowCount());
    nb_record_list_sort::CRowKeys keys(list, lookup, m_texts);
    m_bSecondary = keys.HasSecondary();
    m_bDescending = keys.IsDescending();
    m_primary.resize(rows);
    m_ids.resize(rows);
    if (keys.HasSecondaryKeys()) {
        m_secondary.resize(rows);
    }
    const int32_t primaryColumn = list.GetPrimarySortColumn().position;
    CNBRecordListSortKey unused;
    for (size_t r = 0; r < rows; ++r) {
        const auto row = static_cast<int32_t>(r + 1);
        // The rows' cells lie in blocks of their own: the next ones are
        // asked for while this one's key is made.
        const CNBRecordListCell* ahead = nullptr;
        if (list.GetCell(row + kCellsAhead, primaryColumn, &ahead, nullptr)) {
            __builtin_prefetch(ahead);
        }
        keys.Build(row, m_primary[r], m_secondary.empty() ? unused : m_secondary[r], m_ids[r]);
    }
}

int32_t CNBRecordListSortKeys::CompareRows(uint32_t a, uint32_t b) const {
    using nb_record_list_sort::CompareKeys;
    int32_t r = CompareKeys(m_primary[a], m_primary[b]);
    if (r == 0 && m_bSecondary) {
        r = m_secondary.empty() ? 0 : CompareKeys(m_secondary[a], m_secondary[b]);
        if (r == 0) {
            r = (m_ids[a] > m_ids[b]) - (m_ids[a] < m_ids[b]);
        }
    }
    return m_bDescending ? -r : r;
}

namespace nb_record_list_sort {

// What the sort moves: the keys beside the row, so comparisons read no other
// memory; columns of numbers alone move their numbers. The row's position
// ends every tie, so std::sort gives the stable order.
enum class EntryForm { kNumber, kKey, kTwoKeys };

template <EntryForm kForm>
struct CSortEntry {
    CNBRecordListSortKey primary;
    CNBRecordListSortKey secondary;
    uint32_t id;
    uint32_t row;
};
template <>
struct CSortEntry<EntryForm::kKey> {
    CNBRecordListSortKey primary;
    uint32_t id;
    uint32_t row;
};
template <>
struct CSortEntry<EntryForm::kNumber> {
    int64_t primary;
    uint32_t id;
    uint32_t row;
};

bool AllEqual(const std::vector<CNBRecordListSortKey>& keys) {
    return std::all_of(keys.begin(), keys.end(), [&](const CNBRecordListSortKey& key) {
        return CompareKeys(key, keys.front()) == 0;
    });
}

bool NumbersOnly(const std::vector<CNBRecordListSortKey>& keys) {
    return std::all_of(keys.begin(), keys.end(), [](const CNBRecordListSortKey& key) {
        return key.mode == CNBRecordListSortKey::kNoText;
    });
}

template <EntryForm kForm>
std::vector<uint32_t> SortRows(const std::vector<CNBRecordListSortKey>& primary,
                               const std::vector<CNBRecordListSortKey>& secondary,
                               const std::vector<uint32_t>& ids, bool byIds, bool descending) {
    std::vector<CSortEntry<kForm>> entries(primary.size());
    for (uint32_t r = 0; r < entries.size(); ++r) {
        if constexpr (kForm == EntryForm::kNumber) {
            entries[r].primary = primary[r].number;
        } else {
            entries[r].primary = primary[r];
        }
        if constexpr (kForm == EntryForm::kTwoKeys) {
            entries[r].secondary = secondary[r];
        }
        entries[r].id = ids[r];
        entries[r].row = r;
    }
    const auto before = [=](const auto& a, const auto& b) {
        int32_t r = 0;
        if constexpr (kForm == EntryForm::kNumber) {
            r = (a.primary > b.primary) - (a.primary < b.primary);
        } else {
            r = CompareKeys(a.primary, b.primary);
        }
        if constexpr (kForm == EntryForm::kTwoKeys) {
            if (r == 0) {
                r = CompareKeys(a.secondary, b.secondary);
            }
        }
        if (r == 0 && byIds) {
            r = (a.id > b.id) - (a.id < b.id);
        }
        if (r != 0) {
            return descending ? r > 0 : r < 0;
        }
        return a.row < b.row;
    };
    // The order is total, so any way to it gives the same rows. A list that
    // was sorted and then took a change list's rows at its end sorts as its
    // sorted head merged with the sorted tail: linear, not n log n.
    const auto head = std::is_sorted_until(entries.begin(), entries.end(), before);
    if (head - entries.begin() >= entries.end() - head) {
        std::sort(head, entries.end(), before);
        std::inplace_merge(entries.begin(), head, entries.end(), before);
    } else {
        std::sort(entries.begin(), entries.end(), before);
    }
    std::vector<uint32_t> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        order[i] = entries[i].row;
    }
    return order;
}

}  // namespace nb_record_list_sort

std::vector<uint32_t> CNBRecordListSortKeys::SortedOrder() const {
    using nb_record_list_sort::EntryForm;
    using nb_record_list_sort::SortRows;
    // A secondary column whose cells all compare equal leaves the ids to decide.
    if (!m_secondary.empty() && !nb_record_list_sort::AllEqual(m_secondary)) {
        return SortRows<EntryForm::kTwoKeys>(m_primary, m_secondary, m_ids, true, m_bDescending);
    }
    if (nb_record_list_sort::NumbersOnly(m_primary)) {
        return SortRows<EntryForm::kNumber>(m_primary, m_secondary, m_ids, m_bSecondary,
                                            m_bDescending);
    }
    return SortRows<EntryForm::kKey>(m_primary, m_secondary, m_ids, m_bSecondary, m_bDescending);
}

namespace nb_record_list_sort {

// Places the rows after a sorted head among its rows, by binary search: keys
// are made for the tail rows and the head rows the searches look at, not for
// every row. Ties go as a sort of every row sends them: a head row before a
// tail row, tail rows in their order. False when the rows could not move.
bool PlaceTailRows(CNBRecordList& list, const CNBLookup& lookup, size_t head) {
    struct STailKey {
        CNBRecordListSortKey primary;
        CNBRecordListSortKey secondary;
        uint32_t id = 0;
        uint32_t row = 0;
    };
    std::pmr::monotonic_buffer_resource texts;
    CRowKeys keys(list, lookup, texts);
    const size_t rows = static_cast<size_t>(list.GetRowCount());
    std::vector<STailKey> tail(rows - head);
    for (size_t i = 0; i < tail.size(); ++i) {
        STailKey& key = tail[i];
        key.row = static_cast<uint32_t>(head + i);
        keys.Build(static_cast<int32_t>(key.row + 1), key.primary, key.secondary, key.id);
    }
    const auto compare = [&keys](const STailKey& a, const STailKey& b) {
        return keys.Compare(a.primary, a.secondary, a.id, b.primary, b.secondary, b.id);
    };
    std::stable_sort(tail.begin(), tail.end(), [&compare](const STailKey& a, const STailKey& b) {
        return compare(a, b) < 0;
    });
    std::vector<uint32_t> order(tail.size());
    std::vector<uint32_t> before(tail.size());
    STailKey probe;
    size_t low = 0;
    for (size_t i = 0; i < tail.size(); ++i) {
        // The first head row that sorts after this tail row; ties stay before.
        size_t high = head;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            keys.Build(static_cast<int32_t>(middle + 1), probe.primary, probe.secondary, probe.id);
            if (compare(tail[i], probe) < 0) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        order[i] = tail[i].row;
        before[i] = static_cast<uint32_t>(low);
    }
    return list.MergeTailRows(head, order, before);
}

}  // namespace nb_record_list_sort

void SortRecordList(CNBRecordList* list, const CNBLookup* lookup) {
    if (!list) {
        return;
    }
    list->SetSortLookup(lookup);
    if (!lookup) {
        list->ForgetSortedOrder();
        return;
    }
    const int32_t secondaryField = list->GetSecondarySortField();
    list->SetSortColumns(
        nb_record_list_sort::FindSortColumn(*list, list->GetPrimarySortField()),
        nb_record_list_sort::FindSortColumn(*list, secondaryField == -1 ? 1 : secondaryField));
    CNBRecordList::SortedHead now;
    now.rows = static_cast<size_t>(list->GetRowCount());
    now.lookup = lookup;
    now.primary = list->GetPrimarySortColumn();
    now.secondary = list->GetSecondarySortColumn();
    now.order = list->GetSortOrder();
    now.natural = list->UsesNaturalTextOrder();
    const CNBRecordList::SortedHead& last = list->GetSortedHead();
    const bool sameSort = last.lookup == now.lookup &&
                          last.primary.position == now.primary.position &&
                          last.primary.valueKind == now.primary.valueKind &&
                          last.secondary.position == now.secondary.position &&
                          last.secondary.valueKind == now.secondary.valueKind &&
                          last.order == now.order && last.natural == now.natural;
    // A few rows after a head still in order are placed; anything else sorts
    // every row.
    const size_t head = sameSort ? last.rows : 0;
    if (now.rows >= 2 && head < now.rows) {
        if (head < now.rows / 2 || !nb_record_list_sort::PlaceTailRows(*list, *lookup, head)) {
            const CNBRecordListSortKeys keys(*list, *lookup);
            list->ReorderRows(keys.SortedOrder());
        }
    }
    list->SetSortedHead(now);
}
