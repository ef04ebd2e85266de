#include "accountserver/admin/kh_server_entry.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/assoc_array.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"

namespace kh_server_entry {

CNBString Decimal(uint32_t value) {
    CNBString text;
    text.SetUnsigned(value);
    return text;
}

// A missing value leaves the number 0 and answers false.
bool ReadNumber(CNBRegistry& registry, const CNBString& name, uint32_t& number) {
    CNBString text;
    bool found = registry.GetValue(name, text, 0);
    number = found ? NBRegTextToDword(text.GetText()) : 0;
    return found;
}

// The entry number a value name of the four carries: "ConnectionPort12" is
// 12; 0 for any other name, for a number without digits or one too large.
uint32_t EntryNumberOf(const CNBString& name) {
    static const char* const kPrefixes[] = {
        CKHServerEntryList::kNameValue, CKHServerEntryList::kAddressValue,
        CKHServerEntryList::kPortValue, CKHServerEntryList::kOrderValue};
    for (const char* prefix : kPrefixes) {
        CNBString start(prefix);
        if (!name.StartsWith(start, false)) {
            continue;
        }
        const char* digits = name.GetText() + start.GetLength();
        if (*digits == '\0') {
            return 0;
        }
        uint64_t number = 0;
        for (const char* p = digits; *p != '\0'; ++p) {
            if (*p < '0' || *p > '9') {
                return 0;
            }
            number = number * 10 + static_cast<uint64_t>(*p - '0');
            if (number > UINT32_MAX) {
                return 0;
            }
        }
        return static_cast<uint32_t>(number);
    }
    return 0;
}

// The highest entry number at most `limit` that any of the four values is
// stored under: the count a damaged "TotalConnection" is bounded by.
uint32_t HighestStoredNumber(const CNBRegistry& registry, uint32_t limit) {
    uint32_t highest = 0;
    const AssocArray& cache = registry.GetCache();
    for (ArrayIndexT i = 1; i <= cache.GetCount(); ++i) {
        const NamedPair* pair = cache.GetAt(i);
        uint32_t number = pair != nullptr ? EntryNumberOf(*pair->GetNamePtr()) : 0;
        if (number <= limit && number > highest) {
            highest = number;
        }
    }
    return highest;
}

// "TotalConnection" as a count: its value when the text is a decimal number
// of 32 bits; otherwise ("abc", "-1", "1x", empty) the count is unknown and
// the highest entry number stored stands for it, so that no later add is
// handed a slot the store still holds. False when the value is missing.
bool ReadCount(CNBRegistry& registry, uint32_t& count, bool& readable) {
    CNBString text;
    count = 0;
    readable = false;
    if (!registry.GetValue(CKHServerEntryList::kTotalValue, text, 0)) {
        return false;
    }
    uint64_t number = 0;
    const char* p = text.GetText();
    readable = *p != '\0';
    for (; readable && *p != '\0'; ++p) {
        number = number * 10 + static_cast<uint64_t>(*p - '0');
        readable = *p >= '0' && *p <= '9' && number <= UINT32_MAX;
    }
    count = readable ? static_cast<uint32_t>(number) : HighestStoredNumber(registry, UINT32_MAX);
    return true;
}

bool ReadEntry(CNBRegistry& registry, CKHServerEntry& entry) {
    int32_t number = entry.GetNumber();
    CNBString name;
    CNBString address;
    uint32_t port = 0;
    uint32_t order = 0;
    bool complete = true;
    complete &= registry.GetValue(CKHServerEntry::ValueName(CKHServerEntryList::kNameValue, number),
                                  name, 0);
    complete &= registry.GetValue(
        CKHServerEntry::ValueName(CKHServerEntryList::kAddressValue, number), address, 0);
    complete &= ReadNumber(registry,
                           CKHServerEntry::ValueName(CKHServerEntryList::kPortValue, number), port);
    complete &= ReadNumber(
        registry, CKHServerEntry::ValueName(CKHServerEntryList::kOrderValue, number), order);
    entry.SetName(name);
    entry.SetAddress(address);
    entry.SetPort(static_cast<int32_t>(port));
    entry.SetOrder(static_cast<int32_t>(order));
    return complete;
}

}  // namespace kh_server_entry

CNBString CKHServerEntry::ValueName(const char* prefix, int32_t number) {
    CNBString name(prefix);
    name.Append(kh_server_entry::Decimal(static_cast<uint32_t>(number)).GetText());
    return name;
}

bool CKHServerEntry::WriteTo(CNBRegistry& registry) const {
    return registry.SetValue(ValueName(CKHServerEntryList::kNameValue, m_nNumber), m_strName, 0) &&
           registry.SetValue(ValueName(CKHServerEntryList::kAddressValue, m_nNumber), m_strAddress,
                             0) &&
           registry.SetValue(ValueName(CKHServerEntryList::kPortValue, m_nNumber),
                             kh_server_entry::Decimal(static_cast<uint32_t>(m_nPort)), 0) &&
           registry.SetValue(ValueName(CKHServerEntryList::kOrderValue, m_nNumber),
                             kh_server_entry::Decimal(static_cast<uint32_t>(m_nOrder)), 0);
}

bool CKHServerEntry::WriteToRegistry() const {
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    return WriteTo(registry);
}

bool CKHServerEntry::ReadFromRegistry() {
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    registry.Load();
    if (!registry.IsLoaded()) {
        return false;
    }
    return kh_server_entry::ReadEntry(registry, *this);
}

bool CKHServerEntry::RemoveFromRegistry() const {
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    registry.Load();
    uint32_t total = 0;
    bool readable = false;
    if (!registry.IsLoaded() || !kh_server_entry::ReadCount(registry, total, readable) ||
        total == 0) {
        return false;
    }
    if (!registry.SetValue(CKHServerEntryList::kTotalValue, kh_server_entry::Decimal(total - 1),
                           0)) {
        return false;
    }
    bool all = true;
    for (const char* prefix : {CKHServerEntryList::kNameValue, CKHServerEntryList::kAddressValue,
                               CKHServerEntryList::kPortValue, CKHServerEntryList::kOrderValue}) {
        all &= registry.DeleteValue(ValueName(prefix, m_nNumber), false);
    }
    return all;
}

bool CKHServerEntry::AddToRegistry() {
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    registry.Load();
    uint32_t total = 0;
    bool readable = false;
    kh_server_entry::ReadCount(registry, total, readable);
    if (total >= static_cast<uint32_t>(INT32_MAX) ||
        !registry.SetValue(CKHServerEntryList::kTotalValue, kh_server_entry::Decimal(total + 1),
                           0)) {
        return false;
    }
    m_nNumber = static_cast<int32_t>(total + 1);
    return WriteTo(registry);
}

CKHServerEntryList::CKHServerEntryList() {
    Load();
}

bool CKHServerEntryList::Load() {
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    registry.Load();
    uint32_t stated = 0;
    bool readable = false;
    if (!registry.IsLoaded() || !kh_server_entry::ReadCount(registry, stated, readable)) {
        return false;
    }
    // A damaged count must not make millions of empty entries, nor numbers
    // the store does not hold.
    uint32_t total = kh_server_entry::HighestStoredNumber(registry, stated);
    bool complete = readable && total == stated;
    if (!complete) {
        registry.SetValue(kTotalValue, kh_server_entry::Decimal(total), 0);
    }
    DeleteAll();
    m_entries.Reserve(total);
    for (uint32_t n = 1; n <= total; ++n) {
        auto entry = std::make_unique<CKHServerEntry>(static_cast<int32_t>(n));
        complete &= kh_server_entry::ReadEntry(registry, *entry);
        m_entries.Append(std::move(entry));
    }
    SortByOrder();
    return complete;
}

bool CKHServerEntryList::Add(CKHServerEntry* entry) {
    if (entry == nullptr) {
        return true;
    }
    std::unique_ptr<CKHServerEntry> owned(entry);
    uint32_t highest = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        highest = std::max(highest, static_cast<uint32_t>(GetAt(i)->GetOrder()));
    }
    owned->SetOrder(static_cast<int32_t>(highest + 1));
    bool stored = owned->AddToRegistry();
    m_entries.Append(std::move(owned));
    if (!stored) {
        // The store may hold a raised count without the entry: take what it holds.
        DeleteAll();
        Load();
    }
    return stored;
}

bool CKHServerEntryList::SaveAt(ArrayIndexT position) {
    CKHServerEntry* entry = position == 0 ? nullptr : GetAt(position);
    return entry == nullptr || entry->WriteToRegistry();
}

bool CKHServerEntryList::DeleteAt(ArrayIndexT position) {
    CKHServerEntry* deleted = position == 0 ? nullptr : GetAt(position);
    if (deleted == nullptr) {
        return false;
    }
    int32_t count = static_cast<int32_t>(GetCount());
    // The entries to move down, found before any number changes.
    std::vector<CKHServerEntry*> later;
    for (int32_t k = deleted->GetNumber() + 1; k <= count; ++k) {
        later.push_back(FindByNumber(k));
    }
    // Each later entry is first written one slot down and only then is the
    // last slot removed: a write failing part-way leaves a copy of an entry
    // in the store, never an entry lost.
    bool ok = true;
    for (size_t i = 0; ok && i < later.size(); ++i) {
        ok = later[i] != nullptr;
        if (ok) {
            later[i]->SetNumber(later[i]->GetNumber() - 1);
            ok = later[i]->WriteToRegistry();
        }
    }
    ok = ok && CKHServerEntry(count).RemoveFromRegistry();
    if (!ok) {
        // Part of the store moved: the list follows the store.
        DeleteAll();
        Load();
        return false;
    }
    m_entries.Delete(position);
    SortByOrder();
    return true;
}

bool CKHServerEntryList::Swap(ArrayIndexT a, ArrayIndexT b) {
    if (a == b) {
        return true;
    }
    CKHServerEntry* first = a == 0 ? nullptr : GetAt(a);
    CKHServerEntry* second = b == 0 ? nullptr : GetAt(b);
    if (first == nullptr || second == nullptr) {
        return false;
    }
    m_entries.SetItem(a, reinterpret_cast<ListValue>(second));
    m_entries.SetItem(b, reinterpret_cast<ListValue>(first));
    int32_t order = first->GetOrder();
    first->SetOrder(second->GetOrder());
    second->SetOrder(order);
    bool wroteFirst = first->WriteToRegistry();
    bool wroteSecond = second->WriteToRegistry();
    return wroteFirst && wroteSecond;
}

CKHServerEntry* CKHServerEntryList::FindByName(const CNBString& name) const {
    ArrayIndexT position = IndexOfName(name);
    return position == 0 ? nullptr : GetAt(position);
}

ArrayIndexT CKHServerEntryList::IndexOfName(const CNBString& name) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetName().Equals(name)) {
            return i;
        }
    }
    return 0;
}

bool CKHServerEntryList::ContainsName(const CNBString& name) const {
    CNBString trimmed(name);
    trimmed.Trim();
    return !trimmed.IsEmpty() && IndexOfName(trimmed) != 0;
}

CKHServerEntry* CKHServerEntryList::FindByAddressAndPort(const CNBString& address,
                                                         int32_t port) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CKHServerEntry* entry = GetAt(i);
        if (entry->GetPort() == port && entry->GetAddress().Equals(address)) {
            return entry;
        }
    }
    return nullptr;
}

CKHServerEntry* CKHServerEntryList::FindByNumber(int32_t number) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetNumber() == number) {
            return GetAt(i);
        }
    }
    return nullptr;
}

void CKHServerEntryList::SortByOrder() {
    std::vector<CKHServerEntry*> entries;
    entries.reserve(GetCount());
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        entries.push_back(GetAt(i));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CKHServerEntry* a, const CKHServerEntry* b) {
                         return a->GetOrder() < b->GetOrder();
                     });
    for (size_t i = 0; i < entries.size(); ++i) {
        m_entries.SetItem(static_cast<ArrayIndexT>(i + 1), reinterpret_cast<ListValue>(entries[i]));
    }
}
