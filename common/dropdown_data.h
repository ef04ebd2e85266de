#pragma once
// Ready-made choices for a control, carried in messages:
//   CNBDropdownData   the items of a pop-up menu (id, text) and the selected one;
//   CNBListboxData    the rows of a list box (id, kind, text);
//   CNBDropdownDataList, CListOfFieldDropdownList
//                     several pop-up carriers in one message, the second keyed
//                     by field id (at most one entry a field).
//
// Indexes are 1-based; 0 means "no item" and the selection -1 "none".
// Reading appends to what is there and is all-or-nothing: a message that is
// short or carries a count it cannot hold answers false and changes nothing.
//
//     CNBDropdownData states;
//     states.InsertItem(-1, 7, "Open");
//     states.AddItemSorted(3, "closed");   // "closed" sorts before "Open"
//     states.SetSelection(states.FindIndexById(7));
//     buffer.WriteDropdownData(&states);
//
// A list filled from many records gathers them and sorts once:
//
//     CNBSortedItems users;
//     for (...) users.Add(user->GetRecordID(), name.GetText());
//     dropdown.AddItemsSorted(users);

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/l_array.h"
#include "common/nb_string.h"

class CNBReqBuffer;

// An LList of owned T pointers: items come in as std::unique_ptr, the list
// never holds a null one, and removal or destruction deletes them.
template <class T>
class CNBOwnedList : public LList {
public:
    CNBOwnedList() = default;
    ~CNBOwnedList() override { DeleteAll(); }

    T* GetAt(ArrayIndexT index) const { return PtrAt<T>(index); }

    // The index the item went to; 0 (and the item deleted) when it was refused.
    ArrayIndexT Insert(ArrayIndexT index, std::unique_ptr<T> item) {
        if (!item) {
            return 0;
        }
        ListValue value = reinterpret_cast<ListValue>(item.get());
        ArrayIndexT at = InsertItems(1, index, &value, sizeof(value));
        if (at) {
            item.release();
        }
        return at;
    }
    bool Append(std::unique_ptr<T> item) { return Insert(kArrayLastIndex, std::move(item)) != 0; }

    // Deletes the old item; false (and the new one deleted) for a bad index or a missing item.
    bool Replace(ArrayIndexT index, std::unique_ptr<T> item) {
        std::unique_ptr<T> old(GetAt(index));
        if (!old || !item) {
            old.release();
            return false;
        }
        SetItem(index, reinterpret_cast<ListValue>(item.release()));
        return true;
    }

    void Delete(ArrayIndexT index) {
        std::unique_ptr<T> old(GetAt(index));
        if (old) {
            RemoveItems(1, index);
        }
    }

    void DeleteAll() {
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            delete GetAt(i);
        }
        RemoveAllItems();
    }

    // Moves every item of the other list to the end of this one.
    void TakeAll(CNBOwnedList& other) {
        // Room first, so no append below can fail half-way.
        Reserve(other.GetCount());
        for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
            AppendItem(other.ValueAt(i));
        }
        other.RemoveAllItems();
    }
};

// Items for one sorted fill of a pop-up or list box: gathered here, then put
// in order by one stable sort, so filling costs n log n and not n squared.
class CNBSortedItems {
public:
    // Copies the text (empty for null); the kind is for list boxes only.
    void Add(int32_t id, const char* text, int16_t kind = 0);
    // Takes the text's buffer, leaving it empty.
    void Take(int32_t id, CNBString& text, int16_t kind = 0);
    size_t GetCount() const { return m_items.size(); }

private:
    friend class CNBDropdownData;
    friend class CNBListboxData;

    // Merges the items into a carrier's lists (kinds null for a pop-up),
    // which then own their texts, and moves the selection with its item;
    // false (the items dropped) when a list is locked. Empties this batch.
    bool PutInOrder(LList& ids, LList* kinds, CNBOwnedList<CNBString>& texts, int32_t* selection);

    struct Item {
        int32_t id;
        int16_t kind;
        std::unique_ptr<CNBString> text;
    };
    std::vector<Item> m_items;
};

class CNBDropdownData {
public:
    CNBDropdownData() = default;
    virtual ~CNBDropdownData() = default;
    CNBDropdownData(const CNBDropdownData&) = delete;
    CNBDropdownData& operator=(const CNBDropdownData&) = delete;

    int32_t GetCount() const { return static_cast<int32_t>(m_ids.GetCount()); }
    int32_t GetSelection() const { return m_nSelection; }
    void SetSelection(int32_t index) { m_nSelection = index; }

    // Stores a copy of the text (empty for null) at the position; -1 and any
    // position outside 1..count append. Answers the item's index (0 when the
    // lists are locked) and keeps the selected item selected.
    int32_t InsertItem(int32_t position, int32_t id, const char* text);
    int32_t InsertItemString(int32_t position, int32_t id, const CNBString* text);
    int32_t AppendItemString(int32_t id, const CNBString* text);
    // After every text that does not sort after it, without regard to case.
    int32_t AddItemSorted(int32_t id, const char* text);
    // Takes the items into the very places AddItemSorted of each in turn
    // would give them, held items being in that order; the selected item
    // stays selected. False (and the items dropped) when the lists are locked.
    bool AddItemsSorted(CNBSortedItems& items);
    // Moves the other carrier's items, texts and all, to the end of this one,
    // leaving it empty; the selection stays on its item.
    void TakeItems(CNBDropdownData& other);
    // A selection on the item becomes -1; one after it moves with its item.
    void RemoveItem(int32_t index);
    void RemoveAll();

    // Either output may be null; false when there is no item.
    bool GetItem(int32_t index, int32_t* id, CNBString* text) const;
    // 0 when there is no item.
    int32_t GetItemId(int32_t index) const;
    // The stored text, not a copy; null when there is no item.
    const CNBString* GetItemTextPtr(int32_t index) const;
    bool SetItemText(int32_t index, const char* text);

    // The last matching item; 0 when none matches. Texts match without regard to case.
    int32_t FindIndexById(int32_t id) const;
    int32_t FindIndexByText(const CNBString& text) const;
    int32_t FindIndexByCText(const char* text) const;
    bool GetTextForId(int32_t id, CNBString& text) const;
    // For ids that are four-character codes stored in the other byte order.
    bool GetTextForCodeId(int32_t id, CNBString& text) const;

    void ReplaceInTexts(const char* token, const char* replacement);

    // int32 count, int32 selection, then per item int32 id and text.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends the items read and takes the selection read; false for the
    // count -1 (nothing more is read) and for a bad or short message.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    std::unique_ptr<CNBDropdownData> Clone() const;
    // Empties the other carrier first.
    bool CopyTo(CNBDropdownData& other) const;

private:
    int32_t InsertOwnedText(int32_t position, int32_t id, std::unique_ptr<CNBString> text);

    int32_t m_nSelection = -1;
    LList m_ids{4, 0};
    CNBOwnedList<CNBString> m_texts;
};

class CNBDropdownDataList : public CNBOwnedList<CNBDropdownData> {
public:
    CNBDropdownDataList() = default;

    // int32 count, then each carrier; false when a slot held no carrier
    // (the count covers only the carriers written).
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends the carriers read; false for the count -1 and for a bad or short message.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

class CNBListboxData {
public:
    CNBListboxData() = default;
    virtual ~CNBListboxData() = default;
    CNBListboxData(const CNBListboxData&) = delete;
    CNBListboxData& operator=(const CNBListboxData&) = delete;

    int32_t GetCount() const { return static_cast<int32_t>(m_ids.GetCount()); }

    // As for pop-up carriers: -1 appends, a null text is empty.
    int32_t InsertItem(int32_t position, int32_t id, int16_t kind, const char* text);
    int32_t AddTextItem(int32_t id, int16_t kind, const CNBString* text);
    // Appends, taking the text's buffer and leaving it empty.
    int32_t TakeTextItem(int32_t id, int16_t kind, CNBString& text);
    int32_t AddItemSorted(int32_t id, int16_t kind, const char* text);
    // Room for count more items, so appending them does not regrow.
    void Reserve(int32_t count);
    // As for pop-up carriers.
    bool AddItemsSorted(CNBSortedItems& items);
    // Each output may be null; false when there is no item.
    bool GetItem(int32_t index, int32_t* id, int16_t* kind, CNBString* text) const;
    // The stored text, not a copy; null when there is no item.
    const CNBString* GetItemTextPtr(int32_t index) const;
    void RemoveAll();

    // With wholeTextOnly only texts equal to the token (case counts) are replaced.
    void ReplaceInTexts(const char* token, const char* replacement, bool wholeTextOnly);

    // int32 count, then per item int32 id, int16 kind and text.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends; false for the count -1 and for a bad or short message.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

private:
    int32_t InsertOwnedText(int32_t position, int32_t id, int16_t kind,
                            std::unique_ptr<CNBString> text);
    void TakeItems(CNBListboxData& other);

    LList m_ids{4, 0};
    LList m_kinds{2, 0};
    CNBOwnedList<CNBString> m_texts;
};

// One field's values.
class CFieldDropdownList {
public:
    CFieldDropdownList() = default;
    explicit CFieldDropdownList(int32_t fieldId) : m_nFieldId(fieldId) {}
    virtual ~CFieldDropdownList() = default;
    CFieldDropdownList(const CFieldDropdownList&) = delete;
    CFieldDropdownList& operator=(const CFieldDropdownList&) = delete;

    int32_t GetFieldId() const { return m_nFieldId; }
    void SetFieldId(int32_t fieldId) { m_nFieldId = fieldId; }
    CNBDropdownData& GetDropdownData() { return m_dropdownData; }
    const CNBDropdownData& GetDropdownData() const { return m_dropdownData; }

    // The wire order: int32 field id, then the carrier.
    template <class Ar>
    bool Members(Ar& ar) {
        ar.Long(m_nFieldId);
        return ar.List(&m_dropdownData);
    }

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // On false the field id and the carrier are as they were.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

private:
    int32_t m_nFieldId = -1;
    CNBDropdownData m_dropdownData;
};

class CListOfFieldDropdownList : public CNBOwnedList<CFieldDropdownList> {
public:
    CListOfFieldDropdownList() = default;

    // int32 count, then each entry; false when a slot held no entry (the
    // others are still written and counted).
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Adds each entry read with AddOrReplace; entries without a field id are
    // dropped. False for the count -1 and for a bad or short message (then
    // nothing is added).
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // Null and index 0 when the field has no entry.
    CFieldDropdownList* FindByFieldId(int32_t fieldId, ArrayIndexT* index = nullptr) const;
    // Replaces the field's entry in place or appends; false (and the entry
    // deleted) for a missing entry or field id -1.
    bool AddOrReplace(std::unique_ptr<CFieldDropdownList> entry);
    // Copies the carrier into the field's entry, creating it when needed; false for field id -1.
    bool SetItemsForField(int32_t fieldId, const CNBDropdownData& data);
};
