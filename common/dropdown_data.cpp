/*
 * Holds the items of dropdowns and listboxes and moves them to and from request buffers. An item
 * is spread over parallel lists, ids and texts and for listboxes also kinds, joined by a position
 * that counts from 1; code that changes one list has to change the others alike or undo its step.
 * Single items go in by position or by a search in text order, batches through PutInOrder, which
 * rewrites the lists in one pass. Reading fills a separate object and joins it to the target once
 * the message has proved whole.
 */
#include "common/dropdown_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/archive.h"
#include "common/codepage.h"
#include "common/compare.h"
#include "common/req_buffer.h"

namespace {

// The least a message spends on each: id and text count; id, kind and text
// count; an entry's own int32 count.
constexpr int32_t kDropdownItemBytes = 8;
constexpr int32_t kListboxItemBytes = 10;
constexpr int32_t kListEntryBytes = 4;

using CNBTextList = CNBOwnedList<CNBString>;

// 0 unless the index is 1..count; kArrayLastIndex must not slip through.
ArrayIndexT CheckedIndex(int32_t index, uint32_t count) {
    return index >= 1 && static_cast<uint32_t>(index) <= count ? static_cast<ArrayIndexT>(index)
                                                               : 0;
}

// Positions outside 1..count, such as -1 or count + 1, mean the end of the list. With 3 items, 2
// inserts before the second and 4 appends.
ArrayIndexT InsertPosition(int32_t position, uint32_t count) {
    ArrayIndexT at = CheckedIndex(position, count);
    return at ? at : kArrayLastIndex;
}

// Item bytes in host order, as LList::ValueAt reads them back.
void InsertLong(LList& list, ArrayIndexT index, int32_t value) {
    uint32_t item = static_cast<uint32_t>(value);
    list.InsertItems(1, index, &item, sizeof(item));
}

// The cast to uint16_t keeps the sign bits of a negative value out of the rest of the item: -1 is
// stored as 0xFFFF and ShortAt turns it back into -1.
void InsertShort(LList& list, ArrayIndexT index, int16_t value) {
    uint16_t item = static_cast<uint16_t>(value);
    list.InsertItems(1, index, &item, sizeof(item));
}

int32_t LongAt(const LList& list, ArrayIndexT index) {
    return static_cast<int32_t>(static_cast<uint32_t>(list.ValueAt(index)));
}

int16_t ShortAt(const LList& list, ArrayIndexT index) {
    return static_cast<int16_t>(static_cast<uint16_t>(list.ValueAt(index)));
}

// Moves the numbers of one list to the end of another; `to` already has room.
void MoveNumbers(LList& to, LList& from) {
    for (ArrayIndexT i = 1; i <= from.GetCount(); ++i) {
        to.AppendItem(from.ValueAt(i));
    }
    from.RemoveAllItems();
}

std::unique_ptr<CNBString> CopyText(const char* text) {
    auto copy = std::make_unique<CNBString>();
    copy->Assign(text ? text : "");
    return copy;
}

// A null text becomes an empty one, so an item added this way has a text object that later code
// may dereference.
std::unique_ptr<CNBString> CopyString(const CNBString* text) {
    return text ? std::make_unique<CNBString>(*text) : CopyText(nullptr);
}

// Where a text goes after every text that does not sort after it.
ArrayIndexT SortedTextIndex(const CNBTextList& texts, const char* text) {
    const char* key = text ? text : "";
    ArrayIndexT low = 1;
    ArrayIndexT high = texts.GetCount() + 1;
    while (low < high) {
        ArrayIndexT middle = low + (high - low) / 2;
        if (CompareTextsNoCase(texts.GetAt(middle)->GetText(), key) > 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

void ReplaceTexts(const CNBTextList& texts, const char* token, const char* replacement,
                  bool wholeTextOnly) {
    if (!token || !*token) {
        return;
    }
    for (ArrayIndexT i = 1; i <= texts.GetCount(); ++i) {
        CNBString* text = texts.GetAt(i);
        // Inside a text Replace swaps the token; with wholeTextOnly a text that merely contains it
        // stays as it is.
        if (!wholeTextOnly) {
            text->Replace(token, replacement ? replacement : "");
        } else if (text->Compare(token, false) == 0) {
            text->Assign(replacement ? replacement : "");
        }
    }
}

// ReadString takes a count the message cannot hold as an empty text, which
// would hide a truncated message; the count is checked here first.
bool ReadCheckedText(CNBReqBuffer& buffer, CNBString& text) {
    if (buffer.GetRemaining() < 4) {
        return false;
    }
    int32_t start = buffer.GetPosition();
    int32_t n = buffer.ReadLong();
    if (n < 0 || n > buffer.GetRemaining()) {
        return false;
    }
    // ReadString reads the count itself, so after the check the position goes back in front of it.
    buffer.SetPosition(start);
    buffer.ReadString(text);
    return true;
}

// A count read from a message: false for -1, a negative one and one the rest
// of the message cannot hold at bytesEach an item.
bool ReadCount(CNBReqBuffer& buffer, int32_t bytesEach, int32_t& count) {
    if (buffer.GetRemaining() < 4) {
        return false;
    }
    count = buffer.ReadLong();
    // With 100 items at 8 bytes each, at least 800 bytes must remain. This bounds the Reserve
    // calls made with the count.
    return count != -1 && buffer.CanHold(count, bytesEach);
}

// A slot without an entry is skipped and left out of the count, so the
// message stays readable.
template <class T>
bool WriteEntries(const CNBOwnedList<T>& list, CNBReqBuffer& buffer) {
    int32_t present = 0;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        present += list.GetAt(i) ? 1 : 0;
    }
    buffer.WriteLong(present);
    // False already when a slot is empty, though the message itself is complete: three slots with
    // one empty write a count of 2 and two entries.
    bool ok = static_cast<uint32_t>(present) == list.GetCount();
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        if (const T* entry = list.GetAt(i)) {
            // The write stands before `&& ok`, so a failure does not keep later entries from being
            // written and the count stays true.
            ok = entry->WriteToReqBuffer(buffer) && ok;
        }
    }
    return ok;
}

template <class T>
bool ReadEntries(CNBReqBuffer& buffer, std::vector<std::unique_ptr<T>>& entries) {
    // Entries collect in the caller's vector, so a failure half-way leaves the target list
    // untouched.
    int32_t count = 0;
    if (!ReadCount(buffer, kListEntryBytes, count)) {
        return false;
    }
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // An absent carrier still holds its place, empty.
        auto entry = std::make_unique<T>();
        if (!NBReadListOrAbsent(*entry, buffer)) {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- CNBSortedItems

void CNBSortedItems::Add(int32_t id, const char* text, int16_t kind) {
    m_items.push_back({id, kind, CopyText(text)});
}

void CNBSortedItems::Take(int32_t id, CNBString& text, int16_t kind) {
    auto taken = std::make_unique<CNBString>();
    taken->TakeString(text);
    m_items.push_back({id, kind, std::move(taken)});
}

bool CNBSortedItems::PutInOrder(LList& ids, LList* kinds, CNBOwnedList<CNBString>& texts,
                                int32_t* selection) {
    // Checked before anything moves: a locked list refuses the whole batch, and the batch is
    // emptied in this case too.
    if (ids.IsLocked() || texts.IsLocked() || (kinds && kinds->IsLocked())) {
        m_items.clear();
        return false;
    }
    // Nothing to put in leaves the held items as they are.
    if (m_items.empty()) {
        return true;
    }
    // A row is a key and where its item is: held items first (0-based), then
    // the batch. The key is the text upper-cased up to its first NUL, made
    // once: keys compared bytewise order as CompareTextsNoCase does, and they
    // lie together in one block.
    struct Row {
        const char* key;
        size_t source;
    };
    // With 3 held items, sources 0 to 2 are held and source 3 is m_items[0]. Source + 1 is thus
    // the old list position of a held item.
    const ArrayIndexT held = ids.GetCount();
    // Texts copied from C texts hold no NUL, so their length is the key's.
    auto keyLength = [&](size_t source) {
        return source < held
                   ? std::strlen(texts.GetAt(static_cast<ArrayIndexT>(source + 1))->GetText())
                   : static_cast<size_t>(m_items[source - held].text->GetLength());
    };
    auto keyText = [&](size_t source) {
        return source < held ? texts.GetAt(static_cast<ArrayIndexT>(source + 1))->GetText()
                             : m_items[source - held].text->GetText();
    };
    const size_t count = held + m_items.size();
    size_t keyBytes = 0;
    for (size_t source = 0; source < count; ++source) {
        keyBytes += keyLength(source) + 1;
    }
    // One block of exactly the summed size, never resized, so the key pointers in the rows stay
    // valid.
    std::unique_ptr<char[]> keys(new char[keyBytes]);
    std::vector<Row> rows;
    rows.reserve(count);
    char* key = keys.get();
    for (size_t source = 0; source < count; ++source) {
        const size_t length = keyLength(source);
        Cp1252ToUpperBytes(keyText(source), length, key);
        key[length] = '\0';
        rows.push_back({key, source});
        key += length + 1;
    }
    // Held items as they are now: their slots are written over below.
    struct Held {
        ListValue id;
        ListValue text;
        ListValue kind;
    };
    // These copies carry the text pointers, not the texts. While the slots are rewritten a pointer
    // may stand in two slots or in none, so SetItem must do no more than overwrite.
    std::vector<Held> was;
    was.reserve(held);
    for (ArrayIndexT i = 1; i <= held; ++i) {
        was.push_back({ids.ValueAt(i), texts.ValueAt(i), kinds ? kinds->ValueAt(i) : 0});
    }
    // Room first: nothing below allocates, so nothing can fail half-way.
    const auto added = static_cast<uint32_t>(m_items.size());
    ids.Reserve(added);
    texts.Reserve(added);
    if (kinds) {
        kinds->Reserve(added);
    }
    // Inserting each after the texts that do not sort after it is a stable
    // sort of the batch merged after its equals among the held items; equal
    // keys keep their order by the source. Held items out of order (put in by
    // position) get what inserting each in turn gives instead: upper_bound
    // probes as SortedTextIndex does.
    auto before = [](const Row& a, const Row& b) { return std::strcmp(a.key, b.key) < 0; };
    // std::sort is not stable, so equal keys need the source as a second key to keep the order in
    // which the batch was filled.
    auto beforeOrEarlier = [](const Row& a, const Row& b) {
        const int order = std::strcmp(a.key, b.key);
        return order < 0 || (order == 0 && a.source < b.source);
    };
    const auto middle = rows.begin() + static_cast<std::ptrdiff_t>(held);
    if (std::is_sorted(rows.begin(), middle, before)) {
        // A batch gathered from a list kept in name order is in order already.
        if (!std::is_sorted(middle, rows.end(), before)) {
            std::sort(middle, rows.end(), beforeOrEarlier);
        }
        // The merge takes the left range first among equals: held a, c and batch A, b give held a,
        // new A, b, c.
        std::inplace_merge(rows.begin(), middle, rows.end(), before);
    } else {
        for (auto next = middle; next != rows.end(); ++next) {
            // A copy, because shifting the rows from `at` one place up overwrites the slot at
            // `next`.
            const Row row = *next;
            auto at = std::upper_bound(rows.begin(), next, row, before);
            std::move_backward(at, next, next + 1);
            *at = row;
        }
    }
    int32_t selected = selection ? *selection : -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t source = rows[i].source;
        const auto at = static_cast<ArrayIndexT>(i + 1);
        Held item{};
        if (source < held) {
            item = was[source];
        } else {
            Item& fresh = m_items[source - held];
            // release() passes the text from the batch to the list slot; with the room reserved
            // above, no failure can lose it in between.
            item = {static_cast<ListValue>(static_cast<uint32_t>(fresh.id)),
                    reinterpret_cast<ListValue>(fresh.text.release()),
                    static_cast<ListValue>(static_cast<uint16_t>(fresh.kind))};
        }
        // With 2 held items and 1 new, rows 1 and 2 overwrite slots and row 3 is appended.
        if (at <= held) {
            ids.SetItem(at, item.id);
            texts.SetItem(at, item.text);
            if (kinds) {
                kinds->SetItem(at, item.kind);
            }
        } else {
            ids.AppendItem(item.id);
            texts.AppendItem(item.text);
            if (kinds) {
                kinds->AppendItem(item.kind);
            }
        }
        // *selection keeps its old value during the loop, as the rows are compared with it. If
        // item 2 was selected and one new item sorts before it, the result is 3.
        if (selection && source < held && static_cast<int32_t>(source + 1) == *selection) {
            selected = static_cast<int32_t>(at);
        }
    }
    m_items.clear();
    if (selection) {
        *selection = selected;
    }
    return true;
}

// ---------------------------------------------------------------- CNBDropdownData

int32_t CNBDropdownData::InsertOwnedText(int32_t position, int32_t id,
                                         std::unique_ptr<CNBString> text) {
    // The count before the insertion tells below whether the selection pointed at a real item.
    uint32_t oldCount = m_ids.GetCount();
    ArrayIndexT at = m_texts.Insert(InsertPosition(position, oldCount), std::move(text));
    if (!at) {
        return 0;
    }
    // If the id cannot be added, the text just inserted is taken out again; otherwise ids and
    // texts would no longer match by position.
    try {
        InsertLong(m_ids, at, id);
    } catch (...) {
        m_texts.Delete(at);
        throw;
    }
    // The selection follows its item: with item 3 selected, inserting at 2 makes it 4, while
    // appending changes nothing. Values outside the old items, such as -1, stay.
    if (m_nSelection >= static_cast<int32_t>(at) &&
        m_nSelection <= static_cast<int32_t>(oldCount)) {
        ++m_nSelection;
    }
    return static_cast<int32_t>(at);
}

int32_t CNBDropdownData::InsertItem(int32_t position, int32_t id, const char* text) {
    return InsertOwnedText(position, id, CopyText(text));
}

int32_t CNBDropdownData::InsertItemString(int32_t position, int32_t id, const CNBString* text) {
    return InsertOwnedText(position, id, CopyString(text));
}

int32_t CNBDropdownData::AppendItemString(int32_t id, const CNBString* text) {
    return InsertItemString(-1, id, text);
}

int32_t CNBDropdownData::AddItemSorted(int32_t id, const char* text) {
    // A result of count + 1 is outside the present items, so InsertItem appends.
    return InsertItem(static_cast<int32_t>(SortedTextIndex(m_texts, text)), id, text);
}

bool CNBDropdownData::AddItemsSorted(CNBSortedItems& items) {
    return items.PutInOrder(m_ids, nullptr, m_texts, &m_nSelection);
}

void CNBDropdownData::RemoveItem(int32_t index) {
    uint32_t oldCount = m_ids.GetCount();
    ArrayIndexT at = CheckedIndex(index, oldCount);
    if (!at) {
        return;
    }
    m_ids.RemoveItems(1, at);
    m_texts.Delete(at);
    // Removing the selected item clears the selection; removing one before it moves it down, so
    // selection 4 becomes 3 when item 2 goes.
    if (m_nSelection == index) {
        m_nSelection = -1;
    } else if (m_nSelection > index && m_nSelection <= static_cast<int32_t>(oldCount)) {
        --m_nSelection;
    }
}

void CNBDropdownData::RemoveAll() {
    m_ids.RemoveAllItems();
    m_texts.DeleteAll();
    m_nSelection = -1;
}

bool CNBDropdownData::GetItem(int32_t index, int32_t* id, CNBString* text) const {
    // Either output may be null, and on a bad index both stay untouched.
    ArrayIndexT at = CheckedIndex(index, m_ids.GetCount());
    if (!at) {
        return false;
    }
    if (id) {
        *id = LongAt(m_ids, at);
    }
    if (text) {
        text->AssignString(*m_texts.GetAt(at));
    }
    return true;
}

int32_t CNBDropdownData::GetItemId(int32_t index) const {
    ArrayIndexT at = CheckedIndex(index, m_ids.GetCount());
    // A bad index gives 0, which looks the same as an item whose id is 0; GetItem tells the two
    // apart.
    return at ? LongAt(m_ids, at) : 0;
}

const CNBString* CNBDropdownData::GetItemTextPtr(int32_t index) const {
    ArrayIndexT at = CheckedIndex(index, m_texts.GetCount());
    return at ? m_texts.GetAt(at) : nullptr;
}

bool CNBDropdownData::SetItemText(int32_t index, const char* text) {
    ArrayIndexT at = CheckedIndex(index, m_texts.GetCount());
    if (!at) {
        return false;
    }
    // The item keeps its position, even if the new text would sort elsewhere; AddItemSorted relies
    // on the order.
    m_texts.GetAt(at)->Assign(text ? text : "");
    return true;
}

int32_t CNBDropdownData::FindIndexById(int32_t id) const {
    // Searching from the end makes the last of several equal ids win: 7, 9, 7 gives 3 for the id
    // 7.
    for (ArrayIndexT i = m_ids.GetCount(); i >= 1; --i) {
        if (LongAt(m_ids, i) == id) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

int32_t CNBDropdownData::FindIndexByText(const CNBString& text) const {
    for (ArrayIndexT i = m_texts.GetCount(); i >= 1; --i) {
        if (m_texts.GetAt(i)->CompareString(text, true) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

int32_t CNBDropdownData::FindIndexByCText(const char* text) const {
    for (ArrayIndexT i = m_texts.GetCount(); i >= 1; --i) {
        if (m_texts.GetAt(i)->Compare(text ? text : "", true) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

bool CNBDropdownData::GetTextForId(int32_t id, CNBString& text) const {
    int32_t index = FindIndexById(id);
    return index && GetItem(index, nullptr, &text);
}

bool CNBDropdownData::GetTextForCodeId(int32_t id, CNBString& text) const {
    // The id is looked up with its four bytes reversed, so 0x00000102 searches for 0x02010000.
    return GetTextForId(static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(id))), text);
}

void CNBDropdownData::ReplaceInTexts(const char* token, const char* replacement) {
    ReplaceTexts(m_texts, token, replacement, false);
}

bool CNBDropdownData::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(GetCount());
    buffer.WriteLong(m_nSelection);
    for (ArrayIndexT i = 1; i <= m_ids.GetCount(); ++i) {
        buffer.WriteLong(LongAt(m_ids, i));
        buffer.WriteNBString(*m_texts.GetAt(i));
    }
    return true;
}

bool CNBDropdownData::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    if (buffer.GetRemaining() < 4) {
        return false;
    }
    int32_t count = buffer.ReadLong();
    if (count == -1 || buffer.GetRemaining() < 4) {
        return false;
    }
    int32_t selection = buffer.ReadLong();
    // Checked after the selection is read, so that its 4 bytes are not counted as room for items.
    if (!buffer.CanHold(count, kDropdownItemBytes)) {
        return false;
    }
    // Read apart and joined only when whole, so a bad message changes nothing.
    CNBDropdownData read;
    read.m_ids.Reserve(static_cast<uint32_t>(count));
    read.m_texts.Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The check on the count assumed empty texts. With 2 items in 20 bytes, a first text of 10
        // bytes uses up 18 and leaves too little for the second.
        if (buffer.GetRemaining() < kDropdownItemBytes) {
            return false;
        }
        int32_t id = buffer.ReadLong();
        auto text = std::make_unique<CNBString>();
        if (!ReadCheckedText(buffer, *text)) {
            return false;
        }
        read.InsertOwnedText(-1, id, std::move(text));
    }
    // Items already held stay in front of the ones read, whereas the selection is replaced.
    TakeItems(read);
    m_nSelection = selection;
    return true;
}

void CNBDropdownData::TakeItems(CNBDropdownData& other) {
    // Room for the ids comes first: if this allocation failed after the texts had moved, the lists
    // would differ in length.
    m_ids.Reserve(other.m_ids.GetCount());
    m_texts.TakeAll(other.m_texts);
    MoveNumbers(m_ids, other.m_ids);
}

std::unique_ptr<CNBDropdownData> CNBDropdownData::Clone() const {
    auto copy = std::make_unique<CNBDropdownData>();
    CopyTo(*copy);
    return copy;
}

bool CNBDropdownData::CopyTo(CNBDropdownData& other) const {
    // Written before the other is emptied, so a copy onto itself keeps the items.
    CNBReqBuffer buffer;
    // The copy goes through the wire form, so it carries what WriteToReqBuffer writes, the
    // selection included.
    WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    // Reading appends, so old items would otherwise stay in front of the copy.
    other.RemoveAll();
    return other.ReadFromReqBuffer(buffer);
}

// ---------------------------------------------------------------- CNBDropdownDataList

bool CNBDropdownDataList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteEntries(*this, buffer);
}

bool CNBDropdownDataList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    std::vector<std::unique_ptr<CNBDropdownData>> read;
    if (!ReadEntries(buffer, read)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(read.size()));
    for (auto& entry : read) {
        Append(std::move(entry));
    }
    return true;
}

// ---------------------------------------------------------------- CNBListboxData

int32_t CNBListboxData::InsertOwnedText(int32_t position, int32_t id, int16_t kind,
                                        std::unique_ptr<CNBString> text) {
    ArrayIndexT at = m_texts.Insert(InsertPosition(position, m_ids.GetCount()), std::move(text));
    if (!at) {
        return 0;
    }
    try {
        InsertLong(m_ids, at, id);
        InsertShort(m_kinds, at, kind);
    } catch (...) {
        // More ids than kinds means the kind failed to go in, so the id comes out again. If the id
        // itself failed, there is just the text to remove.
        if (m_ids.GetCount() > m_kinds.GetCount()) {
            m_ids.RemoveItems(1, at);
        }
        m_texts.Delete(at);
        throw;
    }
    return static_cast<int32_t>(at);
}

int32_t CNBListboxData::InsertItem(int32_t position, int32_t id, int16_t kind, const char* text) {
    return InsertOwnedText(position, id, kind, CopyText(text));
}

int32_t CNBListboxData::AddTextItem(int32_t id, int16_t kind, const CNBString* text) {
    return InsertOwnedText(-1, id, kind, CopyString(text));
}

int32_t CNBListboxData::TakeTextItem(int32_t id, int16_t kind, CNBString& text) {
    auto taken = std::make_unique<CNBString>();
    taken->TakeString(text);
    return InsertOwnedText(-1, id, kind, std::move(taken));
}

void CNBListboxData::Reserve(int32_t count) {
    // A negative count cast to uint32_t would ask for billions of items: -1 becomes 4,294,967,295.
    if (count <= 0) {
        return;
    }
    m_ids.Reserve(static_cast<uint32_t>(count));
    m_kinds.Reserve(static_cast<uint32_t>(count));
    m_texts.Reserve(static_cast<uint32_t>(count));
}

int32_t CNBListboxData::AddItemSorted(int32_t id, int16_t kind, const char* text) {
    return InsertItem(static_cast<int32_t>(SortedTextIndex(m_texts, text)), id, kind, text);
}

bool CNBListboxData::AddItemsSorted(CNBSortedItems& items) {
    return items.PutInOrder(m_ids, &m_kinds, m_texts, nullptr);
}

bool CNBListboxData::GetItem(int32_t index, int32_t* id, int16_t* kind, CNBString* text) const {
    ArrayIndexT at = CheckedIndex(index, m_ids.GetCount());
    if (!at) {
        return false;
    }
    if (id) {
        *id = LongAt(m_ids, at);
    }
    if (kind) {
        *kind = ShortAt(m_kinds, at);
    }
    if (text) {
        text->AssignString(*m_texts.GetAt(at));
    }
    return true;
}

const CNBString* CNBListboxData::GetItemTextPtr(int32_t index) const {
    ArrayIndexT at = CheckedIndex(index, m_texts.GetCount());
    return at ? m_texts.GetAt(at) : nullptr;
}

void CNBListboxData::RemoveAll() {
    m_ids.RemoveAllItems();
    m_kinds.RemoveAllItems();
    m_texts.DeleteAll();
}

void CNBListboxData::ReplaceInTexts(const char* token, const char* replacement,
                                    bool wholeTextOnly) {
    ReplaceTexts(m_texts, token, replacement, wholeTextOnly);
}

bool CNBListboxData::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(GetCount());
    for (ArrayIndexT i = 1; i <= m_ids.GetCount(); ++i) {
        buffer.WriteLong(LongAt(m_ids, i));
        // Two bytes between id and text; with an empty text an item takes 4 + 2 + 4 = 10 bytes,
        // the least the reader assumes.
        buffer.WriteShort(ShortAt(m_kinds, i));
        buffer.WriteNBString(*m_texts.GetAt(i));
    }
    return true;
}

bool CNBListboxData::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    int32_t count = 0;
    if (!ReadCount(buffer, kListboxItemBytes, count)) {
        return false;
    }
    // Filled apart from this object: an early return drops it and leaves the items held here as
    // they were.
    CNBListboxData read;
    read.m_ids.Reserve(static_cast<uint32_t>(count));
    read.m_kinds.Reserve(static_cast<uint32_t>(count));
    read.m_texts.Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (buffer.GetRemaining() < kListboxItemBytes) {
            return false;
        }
        int32_t id = buffer.ReadLong();
        int16_t kind = buffer.ReadShort();
        auto text = std::make_unique<CNBString>();
        if (!ReadCheckedText(buffer, *text)) {
            return false;
        }
        read.InsertOwnedText(-1, id, kind, std::move(text));
    }
    TakeItems(read);
    return true;
}

void CNBListboxData::TakeItems(CNBListboxData& other) {
    // As for dropdowns, but with two number lists: both get room before the texts move, so the
    // three lists stay of equal length.
    m_ids.Reserve(other.m_ids.GetCount());
    m_kinds.Reserve(other.m_kinds.GetCount());
    m_texts.TakeAll(other.m_texts);
    MoveNumbers(m_ids, other.m_ids);
    MoveNumbers(m_kinds, other.m_kinds);
}

// ---------------------------------------------------------------- CFieldDropdownList

bool CFieldDropdownList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    // Members() is shared with the reader, so it cannot be const.
    return const_cast<CFieldDropdownList*>(this)->Members(writer);
}

bool CFieldDropdownList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    if (buffer.GetRemaining() < 4) {
        return false;
    }
    // Members may have put the message's id in place before a later part fails, so the old one is
    // kept for putting back.
    int32_t oldFieldId = m_nFieldId;
    CNBArchiveReader reader(buffer);
    if (Members(reader) && reader.Ok()) {
        return true;
    }
    m_nFieldId = oldFieldId;
    return false;
}

// ---------------------------------------------------------------- CListOfFieldDropdownList

bool CListOfFieldDropdownList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteEntries(*this, buffer);
}

bool CListOfFieldDropdownList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    std::vector<std::unique_ptr<CFieldDropdownList>> read;
    if (!ReadEntries(buffer, read)) {
        return false;
    }
    // Merges by field id: an entry takes the place of one with the same id, and the later of two
    // in one message wins. An entry with id -1 is dropped, yet the read still returns true.
    for (auto& entry : read) {
        AddOrReplace(std::move(entry));
    }
    return true;
}

CFieldDropdownList* CListOfFieldDropdownList::FindByFieldId(int32_t fieldId,
                                                            ArrayIndexT* index) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CFieldDropdownList* entry = GetAt(i);
        if (entry && entry->GetFieldId() == fieldId) {
            if (index) {
                *index = i;
            }
            return entry;
        }
    }
    // Positions start at 1, so 0 tells the caller that there is no such entry.
    if (index) {
        *index = 0;
    }
    return nullptr;
}

bool CListOfFieldDropdownList::AddOrReplace(std::unique_ptr<CFieldDropdownList> entry) {
    // The id -1 stands for no field here. A refused entry is destroyed, since this method already
    // owns it.
    if (!entry || entry->GetFieldId() == -1) {
        return false;
    }
    ArrayIndexT index = 0;
    if (FindByFieldId(entry->GetFieldId(), &index)) {
        return Replace(index, std::move(entry));
    }
    return Append(std::move(entry));
}

bool CListOfFieldDropdownList::SetItemsForField(int32_t fieldId, const CNBDropdownData& data) {
    if (fieldId == -1) {
        return false;
    }
    CFieldDropdownList* entry = FindByFieldId(fieldId);
    if (!entry) {
        auto created = std::make_unique<CFieldDropdownList>(fieldId);
        // Taken before the move, since `created` is null afterwards; the list holds the same
        // object, so the pointer stays good.
        entry = created.get();
        if (!Append(std::move(created))) {
            return false;
        }
    }
    // CopyTo empties the field's dropdown first, so the items are replaced, not added to.
    return data.CopyTo(entry->GetDropdownData());
}
