/*
 * Keeps each name and value in a heap-allocated NamedPair whose pointer is stored as a plain
 * ListValue, so this class deletes the pairs itself. Lookup, SetValue and Remove find their pair
 * through FindLast, which gives a 1-based index, or 0 for none.
 */
#include "common/assoc_array.h"

#include <cstring>
#include <memory>

namespace {

// Storage reserved at construction, in pairs.
constexpr uint32_t kReservedPairs = 20;

// The lengths must agree before memcmp may read that many bytes. Comparing by length also tells
// names apart that differ only after a NUL.
bool SameBytes(const CNBString& a, const CNBString& b) {
    return a.GetLength() == b.GetLength() &&
           std::memcmp(a.GetText(), b.GetText(), static_cast<size_t>(a.GetLength())) == 0;
}

}  // namespace

// ---------------------------------------------------------------- NamedPair

NamedPair::NamedPair(const CNBString& name, const CNBString& value)
    : m_strName(name), m_strValue(value) {}

bool NamedPair::Set(const CNBString& name, const CNBString& value) {
    if (name.IsEmpty()) {
        return false;
    }
    m_strName = name;
    m_strValue = value;
    return true;
}

bool NamedPair::SetValue(const CNBString& value) {
    if (m_strName.IsEmpty()) {
        return false;
    }
    m_strValue = value;
    return true;
}

bool NamedPair::GetValue(CNBString& out) const {
    if (m_strName.IsEmpty()) {
        out.Empty();
        return false;
    }
    out = m_strValue;
    return true;
}

bool NamedPair::HasName(const CNBString& name) const {
    return SameBytes(m_strName, name);
}

// ---------------------------------------------------------------- AssocArray

AssocArray::AssocArray() : LList(sizeof(ListValue), kReservedPairs) {}

AssocArray::~AssocArray() {
    // Indexes run from 1 to GetCount() inclusive.
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetAt(i);
    }
}

ArrayIndexT AssocArray::FindLast(const CNBString& name) const {
    if (name.IsEmpty()) {
        return 0;
    }
    // Counting down finds the newest duplicate first, and the loop ends at 0, the index that means
    // none.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        if (GetAt(i)->HasName(name)) {
            return i;
        }
    }
    return 0;
}

bool AssocArray::Add(const CNBString& name, const CNBString& value) {
    if (name.IsEmpty()) {
        return false;
    }
    auto pair = std::make_unique<NamedPair>(name, value);
    // The unique_ptr keeps the pair until the list has taken the pointer, so a failed append
    // deletes it.
    if (!AppendItem(reinterpret_cast<ListValue>(pair.get()))) {
        return false;
    }
    pair.release();
    return true;
}

bool AssocArray::Lookup(const CNBString& name, CNBString& value) const {
    ArrayIndexT at = FindLast(name);
    // FindLast never returns a nameless pair, so GetValue does not reach its branch that empties
    // the output, and a default in value survives a miss.
    return at != 0 && GetAt(at)->GetValue(value);
}

bool AssocArray::SetValue(const CNBString& name, const CNBString& value) {
    if (name.IsEmpty()) {
        return false;
    }
    if (ArrayIndexT at = FindLast(name)) {
        return GetAt(at)->SetValue(value);
    }
    return Add(name, value);
}

bool AssocArray::SetValueText(const char* name, const char* value) {
    if (!name) {
        return false;
    }
    return SetValue(CNBString(name), CNBString(value ? value : ""));
}

bool AssocArray::Remove(const CNBString& name) {
    // A locked list keeps its items, so its pair must not be deleted either.
    if (IsLocked()) {
        return false;
    }
    ArrayIndexT at = FindLast(name);
    if (at == 0) {
        return false;
    }
    // The pointer has to be fetched before RemoveItems drops it from the list; the pair is deleted
    // on return.
    std::unique_ptr<NamedPair> pair(GetAt(at));
    RemoveItems(1, at);
    return true;
}
