/*
 * Keeps a list of heap strings that it frees itself, and searches, joins, splits and serialises
 * them. The base list stores bare pointer values, so each path that drops a string must also
 * delete it. Strings enter through Add, which owns its argument from the call on, whatever it
 * returns. Indexes start at 1, and entries may be null, so the loops test each pointer before
 * using it.
 */
#include "common/string_list.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/compare.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

CNBStringList::~CNBStringList() {
    DeleteAll();
}

// After a failed append the string is already deleted, so a caller must not touch or free it when
// a non-null argument gives false.
bool CNBStringList::Add(CNBString* s) {
    if (!s) {
        return false;
    }
    if (!AppendItem(reinterpret_cast<ListValue>(s))) {
        delete s;
        return false;
    }
    return true;
}

bool CNBStringList::AddText(const char* text) {
    return text && Add(new CNBString(text));
}

// A null entry or a failed append makes the result false but does not stop the loop; the copies
// made before and after it stay in the list.
bool CNBStringList::AddAll(const CNBStringList& other) {
    bool all = true;
    for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
        const CNBString* s = other.GetAt(i);
        if (!s || !Add(new CNBString(*s))) {
            all = false;
        }
    }
    return all;
}

void CNBStringList::AddTokens(const CNBString& s, const char* delimiters) {
    if (s.IsEmpty()) {
        return;
    }
    const char* p = s.GetText();
    const char* end = p + s.GetLength();
    // strspn and strcspn need a real string, so a null pointer is replaced before the loop.
    const char* delims = delimiters ? delimiters : "";
    while (p < end) {
        size_t skip = std::strspn(p, delims);
        p += skip;
        // Delimiters at the end of the text bring p to end here; without this test an empty piece
        // would be added after them.
        if (p >= end) {
            break;
        }
        size_t n = std::strcspn(p, delims);
        Add(new CNBString(p, static_cast<int32_t>(n)));
        p += n;
    }
}

// Leaves index as it was when nothing matches, so the result must be checked before index is used.
bool CNBStringList::Find(const char* text, bool ignoreCase, ArrayIndexT& index) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CNBString* s = GetAt(i);
        if (s && s->Compare(text, ignoreCase) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

bool CNBStringList::Remove(const CNBString* s, bool ignoreCase) {
    if (!s) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CNBString* item = GetAt(i);
        if (item && item->CompareString(s, ignoreCase) == 0) {
            // The slot goes before the string is freed, so the list never holds a dangling
            // pointer. If s is the matching entry itself, the caller's pointer is dead after this.
            RemoveItems(1, i);
            delete item;
            return true;
        }
    }
    return false;
}

bool CNBStringList::RemoveText(const char* text, bool ignoreCase) {
    if (!text) {
        return false;
    }
    CNBString s(text);
    return Remove(&s, ignoreCase);
}

void CNBStringList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetAt(i);
    }
    RemoveAllItems();
}

bool CNBStringList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CNBString* s = GetAt(i);
        if (s) {
            buffer.WriteNBString(*s);
        } else {
            // A null entry still writes a string, because the reader expects as many strings as
            // the count announced.
            buffer.WriteString(nullptr);
        }
    }
    return true;
}

// The count -1 keeps a missing list apart from an empty one, which is written as 0.
bool CNBStringList::WriteToReqBuffer(const CNBStringList* list, CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CNBStringList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    int32_t count = buffer.ReadLong();
    if (count == -1) {
        return false;
    }
    // Every string takes at least its 4-byte count: a count the rest of the
    // message cannot hold reads nothing.
    if (count <= 0 || !buffer.CanHold(count, 4)) {
        return true;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The unique_ptr frees the string if reading throws; release then hands it to Add, which
        // deletes it if the append fails.
        auto s = std::make_unique<CNBString>();
        buffer.ReadString(*s);
        Add(s.release());
    }
    return true;
}

void CNBStringList::CopyTo(CNBStringList& other) const {
    CNBReqBuffer buffer;
    WriteToReqBuffer(buffer);
    // Reading has to start at the count just written, hence the rewind. A null entry arrives in
    // the other list as a string object, since the reader creates one for each count.
    buffer.RewindToBody();
    other.ReadFromReqBuffer(buffer);
}

int32_t CNBStringList::Join(CNBString& target, const char* separator, const char* prefix,
                            const char* suffix, bool includeEmpty,
                            const char* textBeforeLast) const {
    if (!separator) {
        separator = "\r\n";
    }
    target.Append(prefix);
    int32_t taken = 0;
    int32_t lastStart = -1;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CNBString* s = GetAt(i);
        if (!s) {
            continue;
        }
        // The first non-null string is taken even when empty, and the empty test applies only to
        // later ones: "", "x", "", "y" joined with "|" gives "|x|y" and returns 3.
        if (taken > 0) {
            if (s->IsEmpty() && !includeEmpty) {
                continue;
            }
            target.Append(separator);
        }
        // Recorded after the separator and as an offset into the whole target, so text that was
        // there before the call is counted too.
        lastStart = target.GetLength();
        target.AppendString(*s);
        ++taken;
    }
    // Only a second string makes textBeforeLast apply. For "a, b, c" the last start is 6, and
    // inserting "and " there gives "a, b, and c"; a lone "a" stays "a".
    if (textBeforeLast && taken > 1 && lastStart >= 0) {
        target.Insert(textBeforeLast, lastStart);
    }
    target.Append(suffix);
    return taken;
}

int32_t CNBStringList::JoinAsSentence(CNBString& target, bool pairForm, const char* prefix,
                                      const char* suffix) const {
    // Empty strings are left out of the count so that "a", "", "b" still qualifies for the pair
    // form.
    int32_t nonEmpty = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (!CNBString::IsEmpty(GetAt(i))) {
            ++nonEmpty;
        }
    }
    if (pairForm && nonEmpty == 2) {
        return Join(target, " and ", prefix, suffix, false, nullptr);
    }
    return Join(target, ", ", prefix, suffix, false, "and ");
}

namespace {

// A comparator receives the address of a list slot, which holds a pointer and not the string;
// memcpy reads that pointer without assuming the slot's alignment.
const CNBString* StringAt(const void* item) {
    const CNBString* s;
    std::memcpy(&s, item, sizeof(s));
    return s;
}

}  // namespace

int32_t CNBStringListAscendingComparator::Compare(const void* a, const void* b, uint32_t,
                                                  uint32_t) const {
    return CompareStringsNoCase(StringAt(a), StringAt(b));
}

// Equality respects case although the ordering ignores it, so "a" and "A" are not equal here. A
// null first string equals nothing, not even another null.
bool CNBStringListAscendingComparator::IsEqualTo(const void* a, const void* b, uint32_t,
                                                 uint32_t) const {
    const CNBString* x = StringAt(a);
    const CNBString* y = StringAt(b);
    return x && x->CompareString(y, false) == 0;
}

// Only the order is reversed; IsEqualTo is inherited unchanged.
int32_t CNBStringListDescendingComparator::Compare(const void* a, const void* b, uint32_t sizeA,
                                                   uint32_t sizeB) const {
    return -CNBStringListAscendingComparator::Compare(a, b, sizeA, sizeB);
}
