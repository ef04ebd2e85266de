#pragma once
// The account servers the administration program can log on to: one entry
// per server (a name of the administrator's choosing, an address and a TCP
// port), kept in display order and mirrored into the program's registry key
// at every change.
//
// Store layout, all text values of the program's key in the user hive:
//     TotalConnection        the number of entries
//     ConnectionName<n>      name of entry n (n from 1 to the count, no gaps)
//     ConnectionAddress<n>   address
//     ConnectionPort<n>      port, decimal
//     ConnectionOrder<n>     order, decimal: the display order, ascending
// The numbers say nothing of the display order.
//
// Every operation opens the key afresh, so two lists (the program and its
// setup tool) see each other's writes.

#include <cstdint>

#include "common/dropdown_data.h"
#include "common/nb_string.h"

class CNBRegistry;

class CKHServerEntry {
public:
    explicit CKHServerEntry(int32_t number = 0) : m_nNumber(number) {}
    CKHServerEntry(const CNBString& name, const CNBString& address, int32_t port, int32_t order,
                   int32_t number)
        : m_strName(name),
          m_strAddress(address),
          m_nPort(port),
          m_nOrder(order),
          m_nNumber(number) {}

    // Writes name, address, port and order of this entry's number, in this
    // order, stopping at the first failed write; true when all four went.
    bool WriteToRegistry() const;
    // Reads the four values of this entry's number, going on past a missing
    // one; true when all four were there.
    bool ReadFromRegistry();
    // Lowers "TotalConnection" by one and deletes the four values of this
    // entry's number; false when the count or one of the values is missing
    // or a write fails.
    bool RemoveFromRegistry() const;
    // Raises "TotalConnection" by one (missing counts as 0), takes the new
    // count as this entry's number and writes the entry. A count that is not
    // a number counts as the highest entry number stored.
    bool AddToRegistry();

    const CNBString& GetName() const { return m_strName; }
    const CNBString& GetAddress() const { return m_strAddress; }
    int32_t GetPort() const { return m_nPort; }
    int32_t GetOrder() const { return m_nOrder; }
    int32_t GetNumber() const { return m_nNumber; }
    void SetName(const CNBString& name) { m_strName = name; }
    void SetAddress(const CNBString& address) { m_strAddress = address; }
    void SetPort(int32_t port) { m_nPort = port; }
    void SetOrder(int32_t order) { m_nOrder = order; }
    void SetNumber(int32_t number) { m_nNumber = number; }

    // The value name of one of the four values of entry n ("ConnectionName" + n).
    static CNBString ValueName(const char* prefix, int32_t number);

private:
    bool WriteTo(CNBRegistry& registry) const;

    CNBString m_strName;
    CNBString m_strAddress;
    int32_t m_nPort = 0;
    int32_t m_nOrder = 0;
    int32_t m_nNumber = 0;
};

// Positions are 1-based; the list owns its entries.
class CKHServerEntryList {
public:
    static constexpr char kTotalValue[] = "TotalConnection";
    static constexpr char kNameValue[] = "ConnectionName";
    static constexpr char kAddressValue[] = "ConnectionAddress";
    static constexpr char kPortValue[] = "ConnectionPort";
    static constexpr char kOrderValue[] = "ConnectionOrder";

    // Loads itself from the store.
    CKHServerEntryList();
    ~CKHServerEntryList() = default;
    CKHServerEntryList(const CKHServerEntryList&) = delete;
    CKHServerEntryList& operator=(const CKHServerEntryList&) = delete;

    // False, and the list unchanged, when the key or "TotalConnection" is
    // missing. Otherwise the list holds entries 1 to the count, sorted by
    // order; false when an entry was not read whole (it is kept). The count
    // is bounded by the highest number any entry value is stored under; a
    // count that is not a decimal number of 32 bits ("abc", "-1") is that
    // highest number. A count changed so is written back.
    bool Load();
    // Takes the entry: its order becomes the highest order plus one and it is
    // added to the store and the end of the list. A failed store write loads
    // the list again, so the numbers stay those of the store. A null entry
    // gives true.
    bool Add(CKHServerEntry* entry);
    // Writes the entry at the position; true for 0 or beyond the end.
    bool SaveAt(ArrayIndexT position);
    // Removes the entry at the position, moving the later numbers down by
    // one; a failure part-way loads the list again from the store, which
    // then still holds every other entry.
    bool DeleteAt(ArrayIndexT position);
    // Exchanges two positions and their orders and writes both entries; the
    // numbers stay.
    bool Swap(ArrayIndexT a, ArrayIndexT b);
    // Exact, case-sensitive comparisons.
    CKHServerEntry* FindByName(const CNBString& name) const;
    ArrayIndexT IndexOfName(const CNBString& name) const;
    // The name trimmed of blanks first; an empty name is never contained.
    bool ContainsName(const CNBString& name) const;
    CKHServerEntry* FindByAddressAndPort(const CNBString& address, int32_t port) const;
    CKHServerEntry* FindByNumber(int32_t number) const;
    // Ascending by order; entries of equal order keep their places.
    void SortByOrder();
    // Empties the list; the store is not touched.
    void DeleteAll() { m_entries.DeleteAll(); }
    // Null for 0 and beyond the end.
    CKHServerEntry* GetAt(ArrayIndexT position) const { return m_entries.GetAt(position); }
    uint32_t GetCount() const { return m_entries.GetCount(); }

private:
    CNBOwnedList<CKHServerEntry> m_entries;
};
