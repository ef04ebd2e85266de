#pragma once
// The keys and values of one hive in memory: a tree of keys, each with its
// values in the order they were added and its subkeys sorted by name. Names
// (key names and value names) match without regard to case, Windows-1252
// letters included, and keep the case they were first given in. Texts are
// bytes as they are.
//
//     CNBHive hive;
//     CNBRegKey* key = hive.CreateKey("Software\\Halvorn Software");
//     key->SetValue("Port", CNBRegValue::Dword(99));
//     hive.FindKey("SOFTWARE\\halvorn software")->FindValue("PORT");  // found
//
// Nothing here touches a file; the text form is in hive_text.h, the files and
// their locks in key_store.h.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Value types, numbered as the Windows registry numbers them.
enum : uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
    kRegQword = 11,
};

// Longest key name (one part of a path) and value name, in bytes.
inline constexpr size_t kRegMaxKeyNameBytes = 255;
inline constexpr size_t kRegMaxValueNameBytes = 16383;

// A typed value. REG_SZ holds its text without a terminator, REG_DWORD four
// bytes little-endian, every other type its bytes.
struct CNBRegValue {
    uint32_t m_nType = kRegNone;
    std::string m_strData;

    static CNBRegValue Text(std::string_view text) { return {kRegSz, std::string(text)}; }
    static CNBRegValue Dword(uint32_t number);
    static CNBRegValue Binary(std::string_view bytes) { return {kRegBinary, std::string(bytes)}; }

    // A REG_DWORD of exactly four bytes.
    bool IsDword() const { return m_nType == kRegDword && m_strData.size() == 4; }
    // The number of a REG_DWORD; 0 when the value is not one.
    uint32_t GetDword() const;
    bool operator==(const CNBRegValue& other) const = default;
};

struct CNBRegNamedValue {
    std::string m_strName;
    CNBRegValue m_value;
};

// The upper-case form of a Windows-1252 byte; names are compared in it.
unsigned char NBRegFoldCase(unsigned char c);
bool NBRegNamesEqual(std::string_view a, std::string_view b);
// Byte order of the folded names, shorter first on a common prefix.
int NBRegCompareNames(std::string_view a, std::string_view b);

// A key name is 1..255 bytes without "\" (the path separator) and without
// control bytes (below 0x20, 0x7F). ".", ".." and "/" are names like any
// other: nothing maps a name to a file.
bool NBRegIsValidKeyName(std::string_view name);
inline bool NBRegIsValidValueName(std::string_view name) {
    return name.size() <= kRegMaxValueNameBytes;
}
// Splits a path at "\" into valid key names; the empty path is the root and
// has no parts. False for an empty part (a leading, trailing or doubled "\")
// or an invalid name.
bool NBRegSplitKeyPath(std::string_view path, std::vector<std::string_view>& parts);

class CNBRegKey {
public:
    explicit CNBRegKey(std::string name) : m_strName(std::move(name)) {}
    CNBRegKey(const CNBRegKey&) = delete;
    CNBRegKey& operator=(const CNBRegKey&) = delete;

    const std::string& GetName() const { return m_strName; }
    const std::vector<CNBRegNamedValue>& GetValues() const { return m_values; }
    const std::vector<std::unique_ptr<CNBRegKey>>& GetSubkeys() const { return m_subkeys; }

    const CNBRegValue* FindValue(std::string_view name) const;
    // An existing value keeps its place and the case of its name; a new one
    // comes last. True when anything changed.
    bool SetValue(std::string_view name, const CNBRegValue& value);
    // True when the value was there.
    bool DeleteValue(std::string_view name);

    CNBRegKey* FindSubkey(std::string_view name) const;
    // The existing subkey, or a new one in its sorted place.
    CNBRegKey& GetOrAddSubkey(std::string_view name);
    // With everything below it; true when it was there.
    bool DeleteSubkey(std::string_view name);

private:
    std::string m_strName;
    std::vector<CNBRegNamedValue> m_values;
    // Sorted by NBRegCompareNames.
    std::vector<std::unique_ptr<CNBRegKey>> m_subkeys;
};

class CNBHive {
public:
    CNBHive() : m_root("") {}
    CNBHive(const CNBHive&) = delete;
    CNBHive& operator=(const CNBHive&) = delete;

    CNBRegKey& GetRoot() { return m_root; }
    const CNBRegKey& GetRoot() const { return m_root; }
    // Null when the path is invalid or a key on it is missing.
    CNBRegKey* FindKey(std::string_view path);
    const CNBRegKey* FindKey(std::string_view path) const;
    // The key, made with every missing key above it; null for an invalid path.
    // `created` tells whether a key was added.
    CNBRegKey* CreateKey(std::string_view path, bool* created = nullptr);
    // The key with everything below it; false for the root, an invalid path
    // or a missing key.
    bool DeleteKey(std::string_view path);

private:
    CNBRegKey m_root;
};
