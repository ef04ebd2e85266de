/*
 * Keeps a registry tree in memory. CNBHive splits a path into names and walks from the root key
 * one subkey at a time; CNBRegKey searches its values in a linear scan and its subkeys by binary
 * search. Both rest on the same case folding, so the order of the subkeys and the test for equal
 * names must stay in step.
 */
#include "platform/registry/hive.h"

#include <algorithm>
#include <utility>

CNBRegValue CNBRegValue::Dword(uint32_t number) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first whatever the machine's byte order: 99 is stored as 63 00 00 00.
        bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    }
    return {kRegDword, bytes};
}

uint32_t CNBRegValue::GetDword() const {
    if (!IsDword()) {
        return 0;
    }
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the unsigned cast a byte from 0x80 up could be sign-extended and overwrite the
        // higher bits.
        number = (number << 8) | static_cast<unsigned char>(m_strData[i]);
    }
    return number;
}

// ---------------------------------------------------------------- names

unsigned char NBRegFoldCase(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 0x20);
    }
    // à..þ to À..Þ, except ÷, which has no case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<unsigned char>(c - 0x20);
    }
    // These four do not lie 0x20 above their capitals, so the ranges above cannot cover them.
    switch (c) {
        case 0x9A:  // š
            return 0x8A;
        case 0x9C:  // œ
            return 0x8C;
        case 0x9E:  // ž
            return 0x8E;
        case 0xFF:  // ÿ
            return 0x9F;
        default:
            return c;
    }
}

int NBRegCompareNames(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = NBRegFoldCase(static_cast<unsigned char>(a[i]));
        unsigned char y = NBRegFoldCase(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    // One name is a prefix of the other here: "Port" sorts before "PORTS".
    return a.size() < b.size() ? -1 : 1;
}

bool NBRegNamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && NBRegCompareNames(a, b) == 0;
}

bool NBRegIsValidKeyName(std::string_view name) {
    if (name.empty() || name.size() > kRegMaxKeyNameBytes) {
        return false;
    }
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// The parts are views into the path, so its characters must outlive them. "A\B" gives "A" and "B";
// "A\" leaves an empty last part and is refused, with parts cleared.
bool NBRegSplitKeyPath(std::string_view path, std::vector<std::string_view>& parts) {
    parts.clear();
    if (path.empty()) {
        return true;
    }
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string_view part = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!NBRegIsValidKeyName(part)) {
            parts.clear();
            return false;
        }
        parts.push_back(part);
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

// ---------------------------------------------------------------- CNBRegKey

const CNBRegValue* CNBRegKey::FindValue(std::string_view name) const {
    for (const CNBRegNamedValue& v : m_values) {
        if (NBRegNamesEqual(v.m_strName, name)) {
            return &v.m_value;
        }
    }
    return nullptr;
}

bool CNBRegKey::SetValue(std::string_view name, const CNBRegValue& value) {
    for (CNBRegNamedValue& v : m_values) {
        if (NBRegNamesEqual(v.m_strName, name)) {
            // Type and bytes both count, so a REG_BINARY with the same four bytes as a REG_DWORD
            // is a change. A name that differs only in case is not.
            if (v.m_value == value) {
                return false;
            }
            v.m_value = value;
            return true;
        }
    }
    m_values.push_back({std::string(name), value});
    return true;
}

bool CNBRegKey::DeleteValue(std::string_view name) {
    auto it = std::find_if(m_values.begin(), m_values.end(), [&](const CNBRegNamedValue& v) {
        return NBRegNamesEqual(v.m_strName, name);
    });
    if (it == m_values.end()) {
        return false;
    }
    m_values.erase(it);
    return true;
}

namespace {

// The first subkey whose name does not sort before the name.
auto LowerBound(const std::vector<std::unique_ptr<CNBRegKey>>& keys, std::string_view name) {
    // Binary search is valid only while m_subkeys stays sorted by this same comparison.
    return std::lower_bound(keys.begin(), keys.end(), name,
                            [](const std::unique_ptr<CNBRegKey>& key, std::string_view n) {
                                return NBRegCompareNames(key->GetName(), n) < 0;
                            });
}

}  // namespace

CNBRegKey* CNBRegKey::FindSubkey(std::string_view name) const {
    auto it = LowerBound(m_subkeys, name);
    // The lower bound may be the next larger name, so equality still has to be checked.
    if (it != m_subkeys.end() && NBRegNamesEqual((*it)->GetName(), name)) {
        return it->get();
    }
    return nullptr;
}

CNBRegKey& CNBRegKey::GetOrAddSubkey(std::string_view name) {
    auto it = LowerBound(m_subkeys, name);
    if (it != m_subkeys.end() && NBRegNamesEqual((*it)->GetName(), name)) {
        return **it;
    }
    // Inserting at the lower bound keeps the order. The vector moves only the owning pointers, so
    // references to other keys stay good.
    it = m_subkeys.insert(it, std::make_unique<CNBRegKey>(std::string(name)));
    return **it;
}

bool CNBRegKey::DeleteSubkey(std::string_view name) {
    auto it = LowerBound(m_subkeys, name);
    if (it == m_subkeys.end() || !NBRegNamesEqual((*it)->GetName(), name)) {
        return false;
    }
    // Frees the whole subtree, and pointers to keys in it dangle afterwards.
    m_subkeys.erase(it);
    return true;
}

// ---------------------------------------------------------------- CNBHive

const CNBRegKey* CNBHive::FindKey(std::string_view path) const {
    std::vector<std::string_view> parts;
    if (!NBRegSplitKeyPath(path, parts)) {
        return nullptr;
    }
    const CNBRegKey* key = &m_root;
    for (std::string_view part : parts) {
        key = key->FindSubkey(part);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

CNBRegKey* CNBHive::FindKey(std::string_view path) {
    // The const_cast is sound because this overload runs only on a non-const hive.
    return const_cast<CNBRegKey*>(std::as_const(*this).FindKey(path));
}

CNBRegKey* CNBHive::CreateKey(std::string_view path, bool* created) {
    if (created != nullptr) {
        *created = false;
    }
    std::vector<std::string_view> parts;
    // The whole path is checked before the first key is added, so an invalid one leaves the tree
    // unchanged. An empty path yields the root.
    if (!NBRegSplitKeyPath(path, parts)) {
        return nullptr;
    }
    CNBRegKey* key = &m_root;
    for (std::string_view part : parts) {
        CNBRegKey* next = key->FindSubkey(part);
        if (next == nullptr) {
            next = &key->GetOrAddSubkey(part);
            if (created != nullptr) {
                *created = true;
            }
        }
        key = next;
    }
    return key;
}

bool CNBHive::DeleteKey(std::string_view path) {
    std::vector<std::string_view> parts;
    // The root has no parent to remove it from, and parts.back() needs at least one part.
    if (!NBRegSplitKeyPath(path, parts) || parts.empty()) {
        return false;
    }
    CNBRegKey* parent = &m_root;
    // Stops one part short, at the parent of the key to delete.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = parent->FindSubkey(parts[i]);
        if (parent == nullptr) {
            return false;
        }
    }
    return parent->DeleteSubkey(parts.back());
}
