#include "client/shell/base/server_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <QComboBox>
#include <QListWidget>

#include "client/widgets/control_text.h"
#include "common/registry/program_keys.h"

namespace nb_server_list {

CNBString Trimmed(const CNBString& text) {
    CNBString copy(text);
    copy.Trim();
    return copy;
}

}  // namespace nb_server_list

using namespace nb_server_list;

// ------------------------------------------------------------ entry

bool CServerEntry::IsStorableName(const CNBString& name) {
    return !name.IsEmpty() && name.GetLength() <= kMaxNameBytes &&
           std::strchr(name.GetText(), '\\') == nullptr;
}

std::string CServerEntry::KeyPath(const std::string& serversKey) const {
    return serversKey + "\\" + m_strServerName.GetText();
}

bool CServerEntry::LoadFromRegistry(CNBKeyStore& store, const std::string& serversKey) {
    m_strServerName.Trim();
    if (!IsStorableName(m_strServerName)) {
        return false;
    }
    const std::string key = KeyPath(serversKey);
    std::string address;
    uint32_t port = 0;
    uint32_t order = 0;
    if (!store.GetText(key, "Address", address) || address.size() > kMaxAddressBytes ||
        !store.GetDword(key, "Port", port) || !store.GetDword(key, "Order", order)) {
        return false;
    }
    m_strAddress.Assign(address.c_str());
    m_nPort = static_cast<int32_t>(port);
    m_nOrder = static_cast<int32_t>(order);
    return true;
}

bool CServerEntry::SaveToRegistry(CNBKeyStore& store, const std::string& serversKey) {
    m_strServerName.Trim();
    m_strAddress.Trim();
    if (!IsStorableName(m_strServerName) || m_strAddress.IsEmpty() || m_nOrder == 0) {
        return false;
    }
    const std::string key = KeyPath(serversKey);
    return store.SetText(key, "Address", m_strAddress.GetText()) &&
           store.SetDword(key, "Port", static_cast<uint32_t>(m_nPort)) &&
           store.SetDword(key, "Order", static_cast<uint32_t>(m_nOrder));
}

bool CServerEntry::DeleteFromRegistry(CNBKeyStore& store, const std::string& serversKey) {
    return IsStorableName(m_strServerName) && store.DeleteKey(KeyPath(serversKey));
}

// ------------------------------------------------------------ list

std::string CServerList::GetClientServersKey() {
    return std::string(GetProgramKeyPath(NBProgram::kClient)) + "\\Servers";
}

CServerList::CServerList()
    : CServerList(CNBKeyStore(GetProgramKey(NBProgram::kClient).m_hive), GetClientServersKey()) {}

CServerList::CServerList(CNBKeyStore store, std::string serversKey)
    : m_store(std::move(store)), m_strServersKey(std::move(serversKey)) {
    Load();
}

bool CServerList::Load() {
    m_entries.clear();
    std::vector<std::string> names;
    if (!m_store.CreateKey(m_strServersKey) || !m_store.GetSubkeyNames(m_strServersKey, names)) {
        return false;
    }
    for (const std::string& name : names) {
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName.Assign(name.c_str());
        if (entry->LoadFromRegistry(m_store, m_strServersKey)) {
            m_entries.push_back(std::move(entry));
        }
    }
    SortByOrder();
    return true;
}

void CServerList::SortByOrder() {
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return a->m_nOrder < b->m_nOrder; });
    int32_t order = 0;
    for (const auto& entry : m_entries) {
        entry->m_nOrder = ++order;
    }
}

CServerEntry* CServerList::GetAt(int32_t index) const {
    return IsIndex(index) ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}

CServerEntry* CServerList::FindByName(const char* name) const {
    for (const auto& entry : m_entries) {
        if (entry->m_strServerName.Compare(name != nullptr ? name : "") == 0) {
            return entry.get();
        }
    }
    return nullptr;
}

bool CServerList::Contains(const char* name) const {
    const CNBString wanted = Trimmed(CNBString(name != nullptr ? name : ""));
    if (wanted.IsEmpty()) {
        return false;
    }
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return entry->m_strServerName.Compare(wanted.GetText(), true) == 0;
    });
}

bool CServerList::Add(std::unique_ptr<CServerEntry> entry) {
    if (!entry) {
        return false;
    }
    int32_t highest = 0;
    for (const auto& held : m_entries) {
        highest = std::max(highest, held->m_nOrder);
    }
    entry->m_nOrder = highest + 1;
    if (!entry->SaveToRegistry(m_store, m_strServersKey)) {
        return false;
    }
    m_entries.push_back(std::move(entry));
    return true;
}

bool CServerList::SaveAt(int32_t index) {
    return IsIndex(index) &&
           m_entries[static_cast<size_t>(index)]->SaveToRegistry(m_store, m_strServersKey);
}

bool CServerList::SaveAll() {
    SortByOrder();
    bool saved = true;
    for (const auto& entry : m_entries) {
        saved = entry->SaveToRegistry(m_store, m_strServersKey) && saved;
    }
    return saved;
}

bool CServerList::RemoveAt(int32_t index) {
    if (!IsIndex(index) ||
        !m_entries[static_cast<size_t>(index)]->DeleteFromRegistry(m_store, m_strServersKey)) {
        return false;
    }
    m_entries.erase(m_entries.begin() + index);
    return SaveAll();
}

bool CServerList::Swap(int32_t first, int32_t second) {
    if (!IsIndex(first) || !IsIndex(second)) {
        return false;
    }
    if (first == second) {
        return true;
    }
    auto& a = m_entries[static_cast<size_t>(first)];
    auto& b = m_entries[static_cast<size_t>(second)];
    std::swap(a, b);
    std::swap(a->m_nOrder, b->m_nOrder);
    return SaveAt(first) && SaveAt(second);
}

void CServerList::FillListBox(QListWidget& list) {
    SortByOrder();
    list.clear();
    for (int32_t i = 0; i < GetCount(); ++i) {
        auto* item =
            new QListWidgetItem(NBToQString(m_entries[static_cast<size_t>(i)]->m_strServerName));
        item->setData(Qt::UserRole, i);
        list.addItem(item);
    }
}

void CServerList::FillComboBox(QComboBox& combo) {
    SortByOrder();
    combo.clear();
    for (int32_t i = 0; i < GetCount(); ++i) {
        combo.addItem(NBToQString(m_entries[static_cast<size_t>(i)]->m_strServerName), i);
    }
}
