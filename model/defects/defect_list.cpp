/*
 * Orders a project's issues by a primary and a secondary field, and picks issues out of the list
 * for a user or by found date. CompareDefectsByField defines the order of two issues for one
 * field, and CompareInListOrder adds directions and tie-breaks. Sort usually avoids repeating that
 * work per pair: it builds comparable keys for each issue, sorts list positions by them, then puts
 * the issues back in the new order. The keyed path and the per-pair path must agree, so a change
 * to how a field compares has to be made in both.
 */
#include "model/defects/defect_list.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/compare.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/filters/filter.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_filler_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/system.h"
#include "model/users/user_base.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

constexpr int32_t kSortFieldNumber = 1;
constexpr int32_t kSortFieldType = 4;

int32_t CompareUnsignedIds(const CItemToZaziz& a, const CItemToZaziz& b) {
    // Ids compare as unsigned, so a negative one sorts after the positive ones: -1 becomes
    // 4294967295. Subtracting the two tests gives -1, 0 or 1 without the overflow a difference of
    // ids could have.
    const uint32_t x = static_cast<uint32_t>(a.GetRecordID());
    const uint32_t y = static_cast<uint32_t>(b.GetRecordID());
    return (x > y) - (x < y);
}

// Present before absent is reversed: a missing value sorts first.
int32_t CompareOptionalOrders(bool hasA, int32_t a, bool hasB, int32_t b) {
    // With only b present the result is 0 - 1 = -1, so a comes first; with both missing it is 0
    // and the next criterion decides.
    if (!hasA || !hasB) {
        return static_cast<int32_t>(hasA) - static_cast<int32_t>(hasB);
    }
    return CompareLongs(a, b);
}

int32_t CompareDates(const CHVBaseDateTime& a, const CHVBaseDateTime& b, bool withTime) {
    // Unset dates follow the same rule as missing orders: before the set ones, and equal among
    // themselves.
    if (!a.IsSet() || !b.IsSet()) {
        return static_cast<int32_t>(a.IsSet()) - static_cast<int32_t>(b.IsSet());
    }
    return a.Compare(b, withTime);
}

// Byte by byte; a text that is the start of the other comes first.
int32_t CompareTexts(const CNBString& a, const CNBString& b) {
    // "Ann" against "Anna" compares 3 equal bytes, then the lengths 3 and 4, so "Ann" comes first.
    // A zero common length skips memcmp and leaves the decision to the lengths.
    const int32_t n = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
    if (const int32_t r =
            n > 0 ? std::memcmp(a.GetText(), b.GetText(), static_cast<size_t>(n)) : 0) {
        return CompareSign(r);
    }
    return CompareLongs(a.GetLength(), b.GetLength());
}

// Found is reported apart from the order because 0 may be a real order. An item of another class
// than CFieldItemName counts as not found.
int32_t ItemOrder(const CNBLookup& lookup, int32_t code, int32_t id, bool& found) {
    const auto* item = dynamic_cast<const CFieldItemName*>(lookup.FindItem(code, id));
    found = item != nullptr;
    return item ? item->GetOrder() : 0;
}

int32_t ComparePopupItems(const CNBLookup& lookup, int32_t code, int32_t a, int32_t b) {
    bool hasA = false;
    bool hasB = false;
    const int32_t orderA = ItemOrder(lookup, code, a, hasA);
    const int32_t orderB = ItemOrder(lookup, code, b, hasB);
    return CompareOptionalOrders(hasA, orderA, hasB, orderB);
}

// Leaves name untouched and returns false for an unknown user, so callers can tell that case from
// a user whose name is empty.
bool UserFullName(const CNBLookup& lookup, int32_t userId, CNBString& name) {
    const CUserBase* user = lookup.FindUser(userId);
    if (!user) {
        return false;
    }
    user->GetFullName(name, lookup.GetNameFormat());
    return true;
}

int32_t CompareUsers(const CNBLookup& lookup, int32_t a, int32_t b) {
    CNBString nameA;
    CNBString nameB;
    const bool hasA = UserFullName(lookup, a, nameA);
    const bool hasB = UserFullName(lookup, b, nameB);
    // An unknown user sorts before a known one, whatever the known one's name.
    if (!hasA || !hasB) {
        return static_cast<int32_t>(hasA) - static_cast<int32_t>(hasB);
    }
    return CompareTexts(nameA, nameB);
}

int32_t CompareUserLists(const CNBLookup& lookup, const CAdvDynamicArray& a,
                         const CAdvDynamicArray& b) {
    // The first pair of differing users decides. When the shorter list matches the start of the
    // longer one, the shorter comes first. The arrays count from 1.
    const ArrayIndexT common = a.GetCount() < b.GetCount() ? a.GetCount() : b.GetCount();
    for (ArrayIndexT i = 1; i <= common; ++i) {
        if (int32_t r = CompareUsers(lookup, a.GetValue(i), b.GetValue(i))) {
            return r;
        }
    }
    return CompareLongs(static_cast<int32_t>(a.GetCount()), static_cast<int32_t>(b.GetCount()));
}

void CompanyOf(const CNBLookup& lookup, int32_t userId, CNBString& text) {
    // Emptied first, so an unknown user yields an empty text and not what the caller's string held
    // before.
    text.Empty();
    if (const CUserBase* user = lookup.FindUser(userId)) {
        text.AssignString(user->GetCompany());
    }
}

void GroupNameOf(const CNBLookup& lookup, int32_t userId, CNBString& text) {
    text.Empty();
    if (const CUserBase* user = lookup.FindUser(userId)) {
        if (const CUserGroupBase* group = lookup.FindUserGroup(user->GetGroupId())) {
            text.AssignString(group->GetName());
        }
    }
}

int32_t CompareStates(const CNBLookup& lookup, const CDefect& a, const CDefect& b) {
    const CWorkflow* workflow = lookup.GetWorkflow();
    const CStateDefinition* stateA =
        workflow ? workflow->FindStateDefinition(a.GetCurrentState()) : nullptr;
    const CStateDefinition* stateB =
        workflow ? workflow->FindStateDefinition(b.GetCurrentState()) : nullptr;
    // The workflow's own order of states comes first; a state without a definition, or a project
    // without a workflow, counts as missing. Two issues in states of equal order go on to the text
    // of field 101.
    int32_t r = CompareOptionalOrders(stateA != nullptr, stateA ? stateA->GetOrder() : 0,
                                      stateB != nullptr, stateB ? stateB->GetOrder() : 0);
    if (r != 0) {
        return r;
    }
    CNBString textA;
    CNBString textB;
    // The cast is there because the text call takes a mutable lookup. FieldKeyBuilder::Build reads
    // the same text for field 6, so the two must stay in step.
    a.GetFieldValueAsStringForProject(101, textA, const_cast<CNBLookup*>(&lookup));
    b.GetFieldValueAsStringForProject(101, textB, const_cast<CNBLookup*>(&lookup));
    return CompareStringsNoCase(&textA, &textB);
}

int32_t CompareVersions(const CNBLookup* lookup, const CNBString& a, const CNBString& b) {
    // The natural order is a project setting; without a lookup the texts compare without case. A
    // null lookup is therefore allowed here, unlike in most comparisons around it.
    if (lookup && lookup->UsesNaturalVersionOrder()) {
        return CompareSign(CompareNatural(a.GetText(), b.GetText()));
    }
    return CompareStringsNoCase(&a, &b);
}

int32_t CompareCustomValues(const CNBLookup& lookup, int32_t field, const CDefect& a,
                            const CDefect& b) {
    const CNBFieldDefinition* definition = lookup.FindFieldDefinition(kRecordKindDefect, 0, field);
    // A field without a definition has no known type to compare by, so its issues count as equal
    // and the later criteria order them.
    if (!definition) {
        return 0;
    }
    const CNBString* valueA = a.GetCustomValues().GetValueString(field);
    const CNBString* valueB = b.GetCustomValues().GetValueString(field);
    // An issue that stores no value for the field is read as one with an empty text, which spares
    // the cases below a null check.
    const CNBString empty;
    const CNBString& textA = valueA ? *valueA : empty;
    const CNBString& textB = valueB ? *valueB : empty;
    const int32_t option = definition->GetFieldOpts();
    switch (definition->GetFieldType()) {
        case kFieldControlEdit:
            if (option == kFieldValueInteger) {
                return CompareLongs(CustomValueTextToInt32(textA.GetText()),
                                    CustomValueTextToInt32(textB.GetText()));
            }
            if (option == kFieldValueDecimal) {
                // An empty decimal sorts before a present one, even a negative: empty against "-5"
                // gives 0 - 1 = -1. Reading it through atof would make it 0 and put it after -5.
                if (textA.IsEmpty() || textB.IsEmpty()) {
                    return static_cast<int32_t>(!textA.IsEmpty()) -
                           static_cast<int32_t>(!textB.IsEmpty());
                }
                return CompareDoubles(std::atof(textA.GetText()), std::atof(textB.GetText()));
            }
            if (option == kFieldValueText || option == kFieldValueHyperlink) {
                return CompareStringsNoCase(&textA, &textB);
            }
            return 0;
        case kFieldControlPopup: {
            const CFieldItemNameList* items = definition->GetItemList();
            // A popup value is stored as the text of the item's record id. Items sort by their
            // order in the list, so the id serves only to find the item.
            auto orderOf = [&](const CNBString& text, bool& found) {
                const auto* item =
                    items ? dynamic_cast<const CFieldItemName*>(
                                items->FindItemByRecordID(CustomValueTextToInt32(text.GetText())))
                          : nullptr;
                found = item != nullptr;
                return item ? item->GetOrder() : 0;
            };
            bool hasA = false;
            bool hasB = false;
            const int32_t orderA = orderOf(textA, hasA);
            const int32_t orderB = orderOf(textB, hasB);
            return CompareOptionalOrders(hasA, orderA, hasB, orderB);
        }
        case kFieldControlVersionPopup:
            return CompareVersions(&lookup, textA, textB);
        case kFieldControlCheckBox:
            return CompareStringsNoCase(&textA, &textB);
        case kFieldControlDate: {
            const bool withTime = option == kFieldValueDateTime;
            CHVDateTime dateA;
            CHVDateTime dateB;
            // A text that does not parse is cleared, so half-read parts cannot take part and the
            // value sorts with the missing dates.
            if (!dateA.SetFromStorageText(textA.GetText(), withTime)) {
                dateA.Clear();
            }
            if (!dateB.SetFromStorageText(textB.GetText(), withTime)) {
                dateB.Clear();
            }
            return CompareDates(dateA, dateB, withTime);
        }
        default:
            return 0;
    }
}

// Test configurations and versions sort by their own texts, not by a list.
int32_t SortPopupListOfField(int32_t field) {
    // Zero means that the field has no popup list, and both CompareDefectsByField and KindOf then
    // go on to their other cases.
    return field == 12 || field == 13 ? 0 : nb_lookup_fill::ListCodeOfFixedField(field);
}

// The members the sort keys read most, without building a value.
int32_t IntFieldValue(int32_t field, const CDefect& issue, const CNBLookup* lookup) {
    switch (field) {
        case 3:
            return issue.GetProductID();
        case 4:
            return issue.GetTypeID();
        case 5:
            return issue.GetPriorityID();
        case 24:
            return issue.GetComponentID();
        case 33:
            return issue.GetSeverityID();
        case 43:
            return issue.GetDispositionID();
        case 11:
            return issue.GetReproducedID();
        case 9:
            return issue.GetFoundByID();
        case 28:
            return issue.GetEnteredByID();
        case 51:
            return issue.GetCreatedByID();
        case 53:
            return issue.GetModifiedByID();
        default:
            break;
    }
    // Fields outside the switch take the general route, and m_nValue is returned whatever kind is
    // reported. Callers must therefore ask only for fields whose value is held as an integer.
    CNBFieldValue value;
    int32_t kind = 0;
    issue.GetFieldValue(field, value, kind, const_cast<CNBLookup*>(lookup));
    return value.m_nValue;
}

// A secondaryField of -1 means there is none, and ties on the primary field then go to the record
// ids.
struct SortOrder {
    int32_t primaryField;
    int16_t primaryDirection;
    int32_t secondaryField;
    int16_t secondaryDirection;
};

// The list order of two issues from a comparison of one field
// (compareField(true) the primary one); shared by CompareValues and the
// keyed sort so both give the same order.
template <class CompareField, class CompareIds>
int32_t CompareInListOrder(bool hasX, bool hasY, const SortOrder& order, CompareField compareField,
                           CompareIds compareIds) {
    // This returns before a direction is applied, so empty positions come first in descending
    // lists too. It also means compareField and compareIds may dereference both issues.
    if (!hasX || !hasY) {
        return static_cast<int32_t>(hasX) - static_cast<int32_t>(hasY);
    }
    int32_t r = compareField(true);
    if (r != 0) {
        return order.primaryDirection == kSortDescending ? -r : r;
    }
    // The secondary direction covers the id tie-break as well. For ids 7 and 9 tied on both
    // fields, compareIds gives -1; a descending secondary turns it into 1 and puts 9 first.
    if (order.secondaryField != -1) {
        r = compareField(false);
        if (r == 0) {
            r = compareIds();
        }
        return order.secondaryDirection == kSortDescending ? -r : r;
    }
    // With the issue number as the primary field and no secondary one, equal numbers stay equal
    // and the ids are not consulted.
    if (order.primaryField == kSortFieldNumber) {
        return 0;
    }
    // Without a secondary field the ids follow the primary direction, so reversing the list
    // reverses its ties too.
    r = compareIds();
    return order.primaryDirection == kSortDescending ? -r : r;
}

// How a sort key of a field compares; kPerPair keeps the per-pair comparison
// for fields that are cheap already or have no key form.
enum class KeyKind { kPerPair, kNumber, kText, kNumberThenText, kUserList };

// Lies below every int32_t order, so a plain number comparison puts missing items first, as
// CompareOptionalOrders does with its flags.
constexpr int64_t kMissingOrder = INT64_MIN;

// One field of one issue as the comparison reads it, built once per sort.
// Orders are kept apart from it, in a dense array the comparisons walk.
struct FieldKey {
    bool hasText = false;
    std::string text;  // upper-cased for the no-case fields, raw bytes otherwise
    // One entry per assigned user, in list order; an entry without a value stands for a user the
    // lookup did not find, which differs from an empty name.
    std::vector<std::optional<std::string>> users;
};

// The keys of one field for every position of the list; texts are replaced
// by their rank among the distinct texts, so most comparisons read numbers.
struct FieldKeys {
    KeyKind kind = KeyKind::kPerPair;
    std::vector<int64_t> numbers;
    std::vector<uint32_t> ranks;  // 0: no text
    std::vector<FieldKey> keys;   // user lists only after ranking
};

// Gives the ascending order of two positions; direction and ties are left to CompareInListOrder.
// Both positions must have had keys built for this field.
int32_t CompareKeys(const FieldKeys& field, size_t x, size_t y) {
    switch (field.kind) {
        case KeyKind::kNumber:
        case KeyKind::kNumberThenText:
            if (field.numbers[x] != field.numbers[y]) {
                return field.numbers[x] > field.numbers[y] ? 1 : -1;
            }
            if (field.kind == KeyKind::kNumber) {
                return 0;
            }
            [[fallthrough]];
        case KeyKind::kText:
            // Ranks are unsigned, so the two tests are subtracted instead of the ranks. Equal
            // ranks mean equal texts, which makes the strings unnecessary here.
            return (field.ranks[x] > field.ranks[y]) - (field.ranks[x] < field.ranks[y]);
        case KeyKind::kUserList: {
            const FieldKey& a = field.keys[x];
            const FieldKey& b = field.keys[y];
            const size_t common = std::min(a.users.size(), b.users.size());
            for (size_t i = 0; i < common; ++i) {
                // Inside this loop x and y are the two user names and hide the position parameters
                // of the same names.
                const auto& x = a.users[i];
                const auto& y = b.users[i];
                // An unknown user sorts before a known one, and two unknown ones are equal, so the
                // loop moves on to the next pair, just as CompareUserLists does.
                if (!x || !y) {
                    if (const int32_t r = static_cast<int32_t>(x.has_value()) -
                                          static_cast<int32_t>(y.has_value())) {
                        return r;
                    }
                    continue;
                }
                // std::string compares bytes as unsigned and then by length, which is the order
                // CompareTexts gives for the same names.
                if (const int32_t r = CompareSign(x->compare(*y))) {
                    return r;
                }
            }
            return (a.users.size() > b.users.size()) - (a.users.size() < b.users.size());
        }
        case KeyKind::kPerPair:
            break;
    }
    return 0;
}

// Up to the first NUL, as CompareTextsNoCase reads it.
std::string UpperText(const CNBString& text) {
    std::string upper;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text.GetText()); *p; ++p) {
        // Upper-casing goes through code page 1252 byte by byte, so the result does not depend on
        // the process locale.
        upper.push_back(static_cast<char>(Cp1252ToUpper(*p)));
    }
    return upper;
}

// All GetLength() bytes, as CompareTexts reads them.
std::string RawText(const CNBString& text) {
    const int32_t n = text.GetLength();
    return n > 0 ? std::string(text.GetText(), static_cast<size_t>(n)) : std::string();
}

void SetNoCaseText(FieldKey& key, const CNBString& text) {
    // A string without data is kept apart from an empty one: it gets rank 0, while an empty text
    // that has data is ranked with the others and comes after it.
    key.hasText = text.GetData() != nullptr;
    key.text = key.hasText ? UpperText(text) : std::string();
}

// Builds the keys of one field; item orders and user names are looked up
// once per distinct id instead of once per comparison.
class FieldKeyBuilder {
public:
    FieldKeyBuilder(int32_t field, const CNBLookup* lookup)
        : m_nField(field), m_pLookup(lookup), m_kind(KindOf(field, lookup)) {}

    KeyKind GetKind() const { return m_kind; }

    // Fills the parts of key and number that the kind uses and leaves the rest as they were. The
    // switch takes the fields with their own source; the code after it serves user names, fixed
    // popups and custom popups, in that order.
    void Build(const CDefect& issue, FieldKey& key, int64_t& number) {
        auto* mutableLookup = const_cast<CNBLookup*>(m_pLookup);
        switch (m_nField) {
            case kSortFieldNumber:
                number = issue.GetDefectNum();
                return;
            case 2:
                return SetNoCaseText(key, issue.GetSummary());
            case 25:
                return SetNoCaseText(key, issue.GetReference());
            case 54:
                return SetNoCaseText(key, issue.GetDescription());
            case 55:
                return SetNoCaseText(key, issue.GetWorkaround());
            case 58:
                return SetNoCaseText(key, issue.GetStepsToReproduce());
            case 64:
                return SetNoCaseText(key, issue.GetOtherHardwareSoftware());
            case 6: {
                const CWorkflow* workflow = m_pLookup->GetWorkflow();
                const CStateDefinition* state =
                    workflow ? workflow->FindStateDefinition(issue.GetCurrentState()) : nullptr;
                // The state order goes into number and the text of field 101 into key, the two
                // steps of CompareStates.
                number = state ? state->GetOrder() : kMissingOrder;
                CNBString text;
                issue.GetFieldValueAsStringForProject(101, text, mutableLookup);
                return SetNoCaseText(key, text);
            }
            case 13: {
                CNBString name;
                issue.GetFieldValueAsStringForProject(13, name, mutableLookup);
                // The name counts as present even when empty, because CompareTexts knows no
                // missing text and orders by bytes and length alone.
                key.hasText = true;
                key.text = RawText(name);
                return;
            }
            case 39:
            case 44: {
                CNBString text;
                if (m_nField == 39) {
                    CompanyOf(*m_pLookup, issue.GetFoundByID(), text);
                } else {
                    GroupNameOf(*m_pLookup, issue.GetFoundByID(), text);
                }
                return SetNoCaseText(key, text);
            }
            case 101: {
                const CAdvDynamicArray& users = issue.GetAssignedUsers();
                key.users.reserve(users.GetCount());
                // Names keep the order of assignment, since the comparison goes entry by entry;
                // sorting them here would change the list order.
                for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
                    key.users.push_back(UserName(users.GetValue(i)));
                }
                return;
            }
            default:
                break;
        }
        // The other text fields have returned above, so what arrives here with kText holds a user
        // id. An unknown user leaves hasText false, gets rank 0 and sorts first, as in
        // CompareUsers.
        if (m_kind == KeyKind::kText) {
            const std::optional<std::string>& name =
                UserName(IntFieldValue(m_nField, issue, m_pLookup));
            key.hasText = name.has_value();
            key.text = name.value_or(std::string());
            return;
        }
        // The list code was noted by KindOf when it chose kNumber. A custom popup has no such code
        // and falls through to the item list below.
        if (m_nPopupCode != 0) {
            number = CachedOrder(IntFieldValue(m_nField, issue, m_pLookup), [&](int32_t id) {
                bool found = false;
                const int32_t order = ItemOrder(*m_pLookup, m_nPopupCode, id, found);
                return found ? order : kMissingOrder;
            });
            return;
        }
        // What remains is a custom popup, whose value is the text of a record id. An issue without
        // a value is read as an empty text, as in CompareCustomValues.
        const CNBString* value = issue.GetCustomValues().GetValueString(m_nField);
        const int32_t id = CustomValueTextToInt32(value ? value->GetText() : "");
        number = CachedOrder(id, [&](int32_t itemId) {
            const auto* item = m_pCustomItems ? dynamic_cast<const CFieldItemName*>(
                                                    m_pCustomItems->FindItemByRecordID(itemId))
                                              : nullptr;
            return item ? static_cast<int64_t>(item->GetOrder()) : kMissingOrder;
        });
    }

private:
    // Mirrors the dispatch of CDefectList::CompareDefectsByField.
    KeyKind KindOf(int32_t field, const CNBLookup* lookup) {
        // Event fields and fields of other owners keep the per-pair route, where
        // CompareDefectsByField either asks the event lists or calls them equal.
        if (IsEventFieldKey(field) || (FieldKeyOwner(field) != 0 && field != kSortByRecordId)) {
            return KeyKind::kPerPair;
        }
        switch (field) {
            case kSortFieldNumber:
                return KeyKind::kNumber;
            case 2:
            case 25:
            case 54:
            case 55:
            case 58:
            case 64:
                return KeyKind::kText;
            case kSortByRecordId:
                return KeyKind::kPerPair;
            default:
                break;
        }
        // The fields decided above read the issue alone. The ones below need the project lookup,
        // and without it CompareDefectsByField handles them.
        if (!lookup) {
            return KeyKind::kPerPair;
        }
        // The assignment is intended: the code is kept for Build, which uses it both to find the
        // items and to recognise a fixed popup.
        if ((m_nPopupCode = SortPopupListOfField(field)) != 0) {
            return KeyKind::kNumber;
        }
        switch (field) {
            case 6:
                return KeyKind::kNumberThenText;
            case 9:
            case 28:
            case 51:
            case 53:
            case 102:
            case 104:
            case 13:
            case 39:
            case 44:
                return KeyKind::kText;
            case 101:
                return KeyKind::kUserList;
            default:
                break;
        }
        // Keys above 300 are custom fields. Only popups get a key here, because their order needs
        // an item search; other custom types stay with CompareCustomValues. A popup without an
        // item list still gets kNumber, and its issues then share the missing order.
        if (field > 300) {
            const CNBFieldDefinition* definition =
                lookup->FindFieldDefinition(kRecordKindDefect, 0, field);
            if (definition && definition->GetFieldType() == kFieldControlPopup) {
                m_pCustomItems = definition->GetItemList();
                return KeyKind::kNumber;
            }
        }
        return KeyKind::kPerPair;
    }

    const std::optional<std::string>& UserName(int32_t id) {
        // The entry is added first and filled only when new. An unknown user stays in the map
        // without a value, so a repeated id does not search for it again. References into an
        // unordered_map stay valid when later names are added.
        auto [at, added] = m_userNames.try_emplace(id);
        if (added) {
            CNBString name;
            if (UserFullName(*m_pLookup, id, name)) {
                at->second = RawText(name);
            }
        }
        return at->second;
    }

    template <class Find>
    int64_t CachedOrder(int32_t id, Find find) {
        // The 0 is a placeholder that find's result replaces at once. A missing item is cached as
        // kMissingOrder, so it too is searched once per id.
        auto [at, added] = m_orders.try_emplace(id, 0);
        if (added) {
            at->second = find(id);
        }
        return at->second;
    }

    int32_t m_nField;
    const CNBLookup* m_pLookup;
    int32_t m_nPopupCode = 0;
    const CFieldItemNameList* m_pCustomItems = nullptr;
    // Must stay declared after m_nPopupCode and m_pCustomItems. Members are initialized in
    // declaration order and KindOf writes those two; declared earlier, m_kind would be set first
    // and their initializers would then wipe what KindOf had stored.
    KeyKind m_kind;
    std::unordered_map<int32_t, std::optional<std::string>> m_userNames;
    std::unordered_map<int32_t, int64_t> m_orders;
};

struct KeyedSort;
void BuildSecondaryKeys(KeyedSort& sort);

// The sort's view of the list while its values are positions in issues.
struct KeyedSort {
    SortOrder order{};
    const CNBLookup* lookup = nullptr;
    std::vector<const CDefect*> issues;
    FieldKeys primaryKeys;
    // Built at the first tie on the primary field, for the tied issues
    // only: a primary field without ties never pays for them.
    FieldKeys secondaryKeys;
    bool secondaryBuilt = false;
    // Record ids cast to unsigned, giving the tie-break the order of CompareUnsignedIds; an empty
    // position holds 0, which is not read.
    std::vector<uint32_t> ids;

    int32_t Compare(size_t a, size_t b) {
        return CompareInListOrder(
            issues[a] != nullptr, issues[b] != nullptr, order,
            [&](bool primary) {
                // The secondary keys are asked for in the middle of the sort, by the comparison
                // that meets the first tie. The flag keeps later ties from building them again.
                if (!primary && !secondaryBuilt) {
                    BuildSecondaryKeys(*this);
                    secondaryBuilt = true;
                }
                const FieldKeys& keys = primary ? primaryKeys : secondaryKeys;
                // Dereferencing is allowed because CompareInListOrder has already dealt with empty
                // positions.
                if (keys.kind == KeyKind::kPerPair) {
                    return CDefectList::CompareDefectsByField(
                        primary ? order.primaryField : order.secondaryField, *issues[a], *issues[b],
                        lookup);
                }
                return CompareKeys(keys, a, b);
            },
            [&] { return (ids[a] > ids[b]) - (ids[a] < ids[b]); });
    }

    // The list hands over its stored values, which are positions at this point and not pointers to
    // issues.
    static int32_t CompareFn(ListValue a, ListValue b, void* userData) {
        return static_cast<KeyedSort*>(userData)->Compare(a, b);
    }
};

// Byte order of the upper-cased texts is CompareTextsNoCase's order, of the
// raw ones CompareTexts'; equal texts share a rank and a missing text (rank
// 0) sorts first.
void RankTexts(FieldKeys& field) {
    // The views point into the key texts, so field.keys must not change until the ranks are
    // written.
    std::unordered_map<std::string_view, uint32_t> ranks;
    for (const FieldKey& key : field.keys) {
        if (key.hasText) {
            // Collects the distinct texts; the real ranks come after sorting. For the texts B, A,
            // B the sorted order is A, B, the ranks are A = 1 and B = 2, and the positions receive
            // 2, 1, 2.
            ranks.try_emplace(key.text, 0);
        }
    }
    std::vector<std::string_view> texts;
    texts.reserve(ranks.size());
    for (const auto& [text, rank] : ranks) {
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    for (size_t i = 0; i < texts.size(); ++i) {
        // Ranks start at 1 to leave 0 for positions without a text.
        ranks[texts[i]] = static_cast<uint32_t>(i + 1);
    }
    field.ranks.resize(field.keys.size());
    for (size_t i = 0; i < field.keys.size(); ++i) {
        field.ranks[i] = field.keys[i].hasText ? ranks[field.keys[i].text] : 0;
    }
}

// Keys for the issues at the positions only marks (all without it); the
// others are left empty, as no comparison reads them.
void BuildKeys(const KeyedSort& sort, FieldKeyBuilder& builder, FieldKeys& field,
               const std::vector<char>* only = nullptr) {
    // The kind is set even when no keys are built, as KeyedSort::Compare chooses its route by it.
    field.kind = builder.GetKind();
    if (field.kind == KeyKind::kPerPair) {
        return;
    }
    // Sized for the whole list, so positions index the keys directly even when only some of them
    // are filled.
    field.keys.resize(sort.issues.size());
    field.numbers.resize(sort.issues.size());
    for (size_t i = 0; i < sort.issues.size(); ++i) {
        if (sort.issues[i] && (!only || (*only)[i])) {
            builder.Build(*sort.issues[i], field.keys[i], field.numbers[i]);
        }
    }
    // Once ranked, the texts are not read again, and shrink_to_fit asks for their memory back
    // before the sort. User lists keep their keys because CompareKeys reads the names.
    if (field.kind == KeyKind::kText || field.kind == KeyKind::kNumberThenText) {
        RankTexts(field);
        field.keys.clear();
        field.keys.shrink_to_fit();
    }
}

// The issues that may tie with another on the primary field: those sharing
// its number (for a number, then text key, a superset) or its text rank;
// every issue when the keys do not tell.
std::vector<char> TiedOnPrimary(const KeyedSort& sort) {
    const FieldKeys& keys = sort.primaryKeys;
    const size_t n = sort.issues.size();
    std::vector<char> tied(n, 0);
    if (keys.kind == KeyKind::kText) {
        std::vector<uint32_t> counts;
        for (size_t i = 0; i < n; ++i) {
            if (sort.issues[i]) {
                // Ranks index the counters directly, and the vector grows to the highest rank
                // seen. Ranks 2, 1, 2 give the counts 0, 1, 2, so the first and third positions
                // are marked as tied.
                if (keys.ranks[i] >= counts.size()) {
                    counts.resize(keys.ranks[i] + 1, 0);
                }
                ++counts[keys.ranks[i]];
            }
        }
        for (size_t i = 0; i < n; ++i) {
            tied[i] = sort.issues[i] && counts[keys.ranks[i]] > 1;
        }
    } else if (keys.kind == KeyKind::kNumber || keys.kind == KeyKind::kNumberThenText) {
        std::unordered_map<int64_t, uint32_t> counts;
        for (size_t i = 0; i < n; ++i) {
            if (sort.issues[i]) {
                // For a number, then text key the count ignores the text, so some issues may be
                // marked that do not tie in the end. That costs a few unused keys, whereas a
                // missed one would be compared with an empty key.
                ++counts[keys.numbers[i]];
            }
        }
        for (size_t i = 0; i < n; ++i) {
            tied[i] = sort.issues[i] && counts[keys.numbers[i]] > 1;
        }
    } else {
        // Per-pair fields and user lists offer no single number to count by, so each present issue
        // is marked.
        for (size_t i = 0; i < n; ++i) {
            tied[i] = sort.issues[i] != nullptr;
        }
    }
    return tied;
}

void BuildSecondaryKeys(KeyedSort& sort) {
    FieldKeyBuilder builder(sort.order.secondaryField, sort.lookup);
    // Per-pair fields need no keys, so the search for ties is skipped.
    if (builder.GetKind() == KeyKind::kPerPair) {
        sort.secondaryKeys.kind = KeyKind::kPerPair;
        return;
    }
    const std::vector<char> tied = TiedOnPrimary(sort);
    BuildKeys(sort, builder, sort.secondaryKeys, &tied);
}

}  // namespace

CDefectList::CDefectList(int32_t ownerValue) : CNBItemToZazizList(kItemKindDefect, ownerValue) {
    // A new list sorts by issue number ascending, with the type as the secondary field.
    m_nPrimarySortField = kSortFieldNumber;
    m_nPrimarySortDirection = kSortAscending;
    m_nSecondarySortField = kSortFieldType;
}

CDefectList::~CDefectList() {
    // Emptied here, while virtual calls still reach this class's overrides; in the base destructor
    // they no longer would.
    RemoveAll();
}

void CDefectList::SetLookup(CHVLookup* lookup) {
    CNBItemToZazizList::SetLookup(lookup);
    // Becomes null when the lookup is not a CNBLookup. Fields that compare through the project's
    // items or users then count as equal, and the tie-breaks order the list.
    m_pProjectLookup = dynamic_cast<const CNBLookup*>(lookup);
}

CDefect* CDefectList::GetDefectAt(ArrayIndexT index) const {
    // The cast is unchecked and relies on the list holding CDefect items, the class CreateItem
    // makes.
    return static_cast<CDefect*>(GetItemAt(index));
}

CItemToZaziz* CDefectList::CreateItem() const {
    return new CDefect;
}

std::unique_ptr<CItemToZazizList> CDefectList::CreateEmptyList() const {
    // The new list gets the owner value alone; the lookup, the sort settings and the items are not
    // carried over.
    return std::make_unique<CDefectList>(m_nOwnerValue);
}

int32_t CDefectList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                         const CItemToZaziz* b) const {
    // The items are checked here, unlike in CompareValues: a null pointer or an item of another
    // class makes the pair compare as equal.
    const auto* x = dynamic_cast<const CDefect*>(a);
    const auto* y = dynamic_cast<const CDefect*>(b);
    if (!x || !y) {
        return 0;
    }
    return CompareDefectsByField(field, *x, *y, m_pProjectLookup);
}

int32_t CDefectList::CompareValues(ListValue a, ListValue b) const {
    // A list value is a pointer to the CItemToZaziz base, so it has to go back to that type first
    // and then down to CDefect. Casting it straight to CDefect would skip any offset between the
    // two.
    const auto* x = static_cast<const CDefect*>(reinterpret_cast<const CItemToZaziz*>(a));
    const auto* y = static_cast<const CDefect*>(reinterpret_cast<const CItemToZaziz*>(b));
    const SortOrder order{m_nPrimarySortField, m_nPrimarySortDirection, m_nSecondarySortField,
                          m_nSecondarySortDirection};
    return CompareInListOrder(
        x != nullptr, y != nullptr, order,
        [&](bool primary) {
            return CompareDefectsByField(primary ? m_nPrimarySortField : m_nSecondarySortField, *x,
                                         *y, m_pProjectLookup);
        },
        [&] { return CompareUnsignedIds(*x, *y); });
}

void CDefectList::Sort() {
    const ArrayIndexT count = GetCount();
    // The keyed sort stores positions in the list's block for a while.
    if (count < 2 || IsKeepSorted() || m_nItemSize != sizeof(ListValue)) {
        CNBItemToZazizList::Sort();
        return;
    }
    KeyedSort sort;
    sort.order = {m_nPrimarySortField, m_nPrimarySortDirection, m_nSecondarySortField,
                  m_nSecondarySortDirection};
    sort.lookup = m_pProjectLookup;
    std::vector<ListValue> values(count);
    sort.issues.resize(count);
    sort.ids.resize(count);
    for (ArrayIndexT i = 1; i <= count; ++i) {
        // This copy is what leads back from positions to issues, so it has to be complete before
        // the first position overwrites a list value.
        values[i - 1] = GetValueAt(i);
        const auto* issue =
            static_cast<const CDefect*>(reinterpret_cast<const CItemToZaziz*>(values[i - 1]));
        sort.issues[i - 1] = issue;
        sort.ids[i - 1] = issue ? static_cast<uint32_t>(issue->GetRecordID()) : 0;
    }
    FieldKeyBuilder primary(m_nPrimarySortField, sort.lookup);
    BuildKeys(sort, primary, sort.primaryKeys);
    // The same sort over positions moves them exactly as it would move the
    // issues, so the order (ties included) is the per-pair comparison's.
    for (ArrayIndexT i = 1; i <= count; ++i) {
        // From here until the last loop the list holds positions from 0 instead of pointers, so
        // nothing in between may read its values as issues.
        SetValueAt(i, i - 1);
    }
    SortBy(&KeyedSort::CompareFn, &sort);
    for (ArrayIndexT i = 1; i <= count; ++i) {
        // The position is read before the same slot is overwritten, so this works in place. For
        // issues C, A, B sorted by name the slots hold 1, 2, 0, and values[1], values[2],
        // values[0] give A, B, C.
        SetValueAt(i, values[GetValueAt(i)]);
    }
}

// Gives the ascending order for one field, and 0 both for equal values and for fields it cannot
// compare. Static, so that KeyedSort can call it without a list. A field that KindOf gives a key
// must yield the same order here.
int32_t CDefectList::CompareDefectsByField(int32_t field, const CDefect& a, const CDefect& b,
                                           const CNBLookup* lookup) {
    if (IsEventFieldKey(field)) {
        return CompareSign(a.GetEventList().CompareEventFieldValues(
            field, b.GetEventList(), lookup, lookup ? lookup->GetWorkflow() : nullptr));
    }
    // A field belonging to another record kind has no value on the issue itself, so it does not
    // order the list; the record id key is let through to its own case.
    if (FieldKeyOwner(field) != 0 && field != kSortByRecordId) {
        return 0;
    }
    auto* mutableLookup = const_cast<CNBLookup*>(lookup);
    auto intValue = [&](const CDefect& issue) { return IntFieldValue(field, issue, lookup); };
    auto dateValue = [&](const CDefect& issue) {
        CNBFieldValue value;
        int32_t kind = 0;
        issue.GetFieldValue(field, value, kind, mutableLookup);
        return value.m_date;
    };

    switch (field) {
        case 1:
            return CompareLongs(a.GetDefectNum(), b.GetDefectNum());
        case 26:
            return CompareLongs(a.GetReportedByCount(), b.GetReportedByCount());
        case 52:
            return CompareLongs(a.GetCreationMethod(), b.GetCreationMethod());
        case 100:
        case 89:
            return CompareLongs(intValue(a), intValue(b));
        case kSortByRecordId:
            return CompareLongs(a.GetRecordID(), b.GetRecordID());
        case 2:
            return CompareStringsNoCase(&a.GetSummary(), &b.GetSummary());
        case 25:
            return CompareStringsNoCase(&a.GetReference(), &b.GetReference());
        case 54:
            return CompareStringsNoCase(&a.GetDescription(), &b.GetDescription());
        case 55:
            return CompareStringsNoCase(&a.GetWorkaround(), &b.GetWorkaround());
        case 58:
            return CompareStringsNoCase(&a.GetStepsToReproduce(), &b.GetStepsToReproduce());
        case 64:
            return CompareStringsNoCase(&a.GetOtherHardwareSoftware(),
                                        &b.GetOtherHardwareSoftware());
        case 12:
            // Handled ahead of the lookup check because CompareVersions copes with a null lookup.
            return CompareVersions(lookup, a.GetVersionFound(), b.GetVersionFound());
        case 8:
        case 27:
        case 37:
        case 50:
        case 103:
        case 105:
            return CompareDates(dateValue(a), dateValue(b), true);
        case 34:
        case 45:
        case 88:
        case 107:
        case 108:
        case 109:
        case 110:
            return CompareTriState(static_cast<uint8_t>(intValue(a)),
                                   static_cast<uint8_t>(intValue(b)));
        default:
            break;
    }
    // The cases above work without a lookup; what follows needs the project's lists, users,
    // workflow or field definitions.
    if (!lookup) {
        return 0;
    }
    // Popups compare by the order of their items in the project's list, not by id or name. Fields
    // 12 and 13 give 0 here, and 13 is compared by its text below.
    if (const int32_t code = SortPopupListOfField(field)) {
        return ComparePopupItems(*lookup, code, intValue(a), intValue(b));
    }
    switch (field) {
        case 6:
            return CompareStates(*lookup, a, b);
        case 9:
        case 28:
        case 51:
        case 53:
        case 102:
        case 104:
            return CompareUsers(*lookup, intValue(a), intValue(b));
        case 13: {
            CNBString nameA;
            CNBString nameB;
            // The texts are fetched for each pair, which is the repeated work the keyed sort saves
            // for this field.
            a.GetFieldValueAsStringForProject(13, nameA, mutableLookup);
            b.GetFieldValueAsStringForProject(13, nameB, mutableLookup);
            return CompareTexts(nameA, nameB);
        }
        case 39:
        case 44: {
            CNBString textA;
            CNBString textB;
            // Both fields are read from the user who found the issue: 39 gives the company, 44 the
            // name of the user's group.
            if (field == 39) {
                CompanyOf(*lookup, a.GetFoundByID(), textA);
                CompanyOf(*lookup, b.GetFoundByID(), textB);
            } else {
                GroupNameOf(*lookup, a.GetFoundByID(), textA);
                GroupNameOf(*lookup, b.GetFoundByID(), textB);
            }
            return CompareStringsNoCase(&textA, &textB);
        }
        case 101:
            return CompareUserLists(*lookup, a.GetAssignedUsers(), b.GetAssignedUsers());
        default:
            break;
    }
    if (FieldKeyOwner(field) == 0 && field > 300) {
        return CompareCustomValues(*lookup, field, a, b);
    }
    return 0;
}

std::unique_ptr<LList> CDefectList::SelectDefectsVisibleToUser(DefectSelectFn test, void* userData,
                                                               int32_t userId,
                                                               CHVLookup* lookup) const {
    // A null result means that no test was given; a search that matches nothing returns an empty
    // list instead.
    if (!test) {
        return nullptr;
    }
    auto selected = std::make_unique<LList>();
    bool onlyFoundByUser = false;
    std::unique_ptr<CFilter> filter;
    const CNBLookup* project = dynamic_cast<const CNBLookup*>(lookup);
    // The group's limits need a project lookup, a known user and a group of class CUserGroup. When
    // one of them is absent, the caller's test alone decides.
    const CUserBase* user = project && userId != 0 ? project->FindUser(userId) : nullptr;
    if (user) {
        const auto* group =
            dynamic_cast<const CUserGroup*>(project->FindUserGroup(user->GetGroupId()));
        if (group) {
            onlyFoundByUser = group->IsOnlyMyAdded();
            if (const int32_t filterId = group->GetDefaultFilterId(); filterId > 0) {
                // The held filter belongs to the project and is reached through a const pointer,
                // so a private copy is made for BuildRestrictionTree to work on. It is freed when
                // the selection ends.
                const auto* held = dynamic_cast<const CFilter*>(project->FindFilter(filterId));
                filter = held ? held->CloneFilter() : nullptr;
                // The filter limits what the group sees: without it nothing is shown.
                if (!filter) {
                    return selected;
                }
                filter->BuildRestrictionTree(true);
            }
        }
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CDefect* issue = GetDefectAt(i);
        if (!issue) {
            break;
        }
        // Asks for an issue further on to be loaded while this one is tested. Near the end the
        // index passes the count, and the code relies on GetDefectAt giving null there.
        if (const CDefect* ahead = GetDefectAt(i + CFilterScan::kPrefetchDistance)) {
            CFilterScan::Prefetch(ahead);
        }
        // An issue has to pass the caller's test, the found-by limit and the group's filter. Each
        // failure skips the remaining checks.
        if (!test(issue, userData, userId, lookup)) {
            continue;
        }
        if (onlyFoundByUser && !issue->IsFoundByUser(userId)) {
            continue;
        }
        if (filter && !filter->Matches(*issue, userId, lookup)) {
            continue;
        }
        // Stored as the base pointer, the form CompareValues reads. The result refers to this
        // list's own issues, so it must not be used after they are removed.
        selected->AppendItem(reinterpret_cast<ListValue>(static_cast<CItemToZaziz*>(issue)));
    }
    return selected;
}

CDefect* CDefectList::FindEarliestFoundDefect() const {
    CDefect* earliest = nullptr;
    const CHVDate* earliestDate = nullptr;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CDefect* issue = GetDefectAt(i);
        // Deleted issues and those without a set found date do not take part, so the result is
        // null when no other issue is left.
        if (!issue || issue->IsDeleted()) {
            continue;
        }
        const CHVDate* found = issue->GetDateFoundObject();
        if (!found || !found->IsSet()) {
            continue;
        }
        // The strict comparison keeps the first issue in list order when several share the
        // earliest date and time, so the answer can change with the sort order.
        if (!earliestDate || found->Compare(*earliestDate, true) < 0) {
            earliest = issue;
            earliestDate = found;
        }
    }
    return earliest;
}
