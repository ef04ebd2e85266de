#pragma once
// The named server connections the client, the server administration
// program and the add-ins choose from: one subkey per entry under the
// program's servers key, named after the server, holding "Address", "Port"
// and "Order" (the position counted from 1).
//
//     CServerList servers;                       // the client's, loaded
//     auto entry = std::make_unique<CServerEntry>();
//     entry->m_strServerName = "Build server";
//     entry->m_strAddress = "10.0.0.5";
//     entry->m_nPort = 5150;
//     servers.Add(std::move(entry));             // saved, then listed
//
// After every load, add, removal or swap the orders are 1, 2, 3 ... in list
// position. Store failures are not reported by the list: an entry that
// cannot be saved is not appended, one whose subkey cannot be deleted stays,
// one that cannot be loaded is skipped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "platform/registry/key_store.h"

class QComboBox;
class QListWidget;

class CServerEntry {
public:
    static constexpr int32_t kDefaultPort = 99;
    // Longer names are refused: they would be saved but not listed again.
    static constexpr int32_t kMaxNameBytes = 254;
    static constexpr int32_t kMaxAddressBytes = 256;

    // A name that can be stored and found again: not empty, at most
    // kMaxNameBytes, and without "\", which would make a nested key.
    static bool IsStorableName(const CNBString& name);

    // Reads the entry's subkey under the servers key; true only when all
    // three values were read. The name is trimmed first.
    bool LoadFromRegistry(CNBKeyStore& store, const std::string& serversKey);
    // Writes the three values (name and address trimmed); false for an
    // unstorable name, an empty address or order 0.
    bool SaveToRegistry(CNBKeyStore& store, const std::string& serversKey);
    bool DeleteFromRegistry(CNBKeyStore& store, const std::string& serversKey);

    CNBString m_strServerName;
    CNBString m_strAddress;
    int32_t m_nPort = kDefaultPort;
    int32_t m_nOrder = 0;

private:
    std::string KeyPath(const std::string& serversKey) const;
};

class CServerList {
public:
    // The client's servers key in its hive.
    static std::string GetClientServersKey();

    // The client's list, loaded.
    CServerList();
    // The list under the given key of the given store, loaded.
    CServerList(CNBKeyStore store, std::string serversKey);

    // Reads every subkey (entries that fail to load are dropped), then
    // orders them; writes nothing. False when the key cannot be opened.
    bool Load();
    // Orders the entries by their order values and numbers them 1, 2, 3 ...;
    // writes nothing.
    void SortByOrder();
    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
    // The entry at a zero-based position; null out of range.
    CServerEntry* GetAt(int32_t index) const;
    // The first entry with exactly this name.
    CServerEntry* FindByName(const char* name) const;
    // Whether an entry has this name once trimmed, ignoring case as the
    // store does (two such names would share one subkey).
    bool Contains(const char* name) const;
    // Gives the entry the next order, saves it and appends it when saved.
    bool Add(std::unique_ptr<CServerEntry> entry);
    bool SaveAt(int32_t index);
    bool SaveAll();
    // Deletes the entry's subkey; only then the entry leaves the list and
    // the rest are renumbered and saved.
    bool RemoveAt(int32_t index);
    // Exchanges two entries and their orders and saves both.
    bool Swap(int32_t first, int32_t second);
    // Orders the entries, then puts their names into the emptied control,
    // each item's data its position (Qt::UserRole).
    void FillListBox(QListWidget& list);
    void FillComboBox(QComboBox& combo);

private:
    bool IsIndex(int32_t index) const { return index >= 0 && index < GetCount(); }

    CNBKeyStore m_store;
    std::string m_strServersKey;
    std::vector<std::unique_ptr<CServerEntry>> m_entries;
};
