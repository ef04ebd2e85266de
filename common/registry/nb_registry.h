#pragma once
// CNBRegistry: a program's registry key as a cache of settings. Load reads
// every value of the key, and of each web gateway's subkey "nbcgi\<n>", into
// an AssocArray of name -> text; reads are answered from the cache, writes go
// through to the key store (platform/registry/key_store.h) and keep the type
// a value already has.
//
//     CNBRegistry settings(NBProgram::kIssueServer);
//     if (settings.Load() == 0 && !settings.IsLoaded()) {
//         Log(settings.GetErrorText());    // "Unable to open registry key: ..."
//     }
//     CNBString dir;
//     settings.GetValue("DatabaseDir", dir, 0);
//     settings.GetValue("V", dir, 3);       // value "V" of gateway 3, cached as "V.3"
//     settings.SetValue("RebootServerPort", "7777", 0);
//
// Setting names: a value of the key is cached under its name, a value of
// gateway n under the name, "." and n. Cached texts: REG_SZ the text,
// REG_DWORD the number in decimal ("%u"), REG_BINARY "1" when the first byte
// is not 0 and else "0", any other type "Invalid Data Type". Names in the
// cache match exactly (case-sensitive), while the store matches them without
// regard to case.
//
// Failures answer false (or a count of 0) and leave their sentence in the
// error text, which keeps the last failure; nothing throws. Store failures
// other than a missing key or value (a damaged file, a disk error, a held
// lock) are logged as errors with the store's reason. The loads, reads,
// writes and deletes take the object's own lock: the server's sessions and
// maintenance threads share the application's settings. The cache reached
// through GetCache has no lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "common/assoc_array.h"
#include "common/nb_string.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"

class LArray;

// The settings interface: the cache and the error text, so that settings can
// live elsewhere than in the registry.
class CNBRegistryInd {
public:
    CNBRegistryInd() = default;
    virtual ~CNBRegistryInd() = default;
    CNBRegistryInd(const CNBRegistryInd&) = delete;
    CNBRegistryInd& operator=(const CNBRegistryInd&) = delete;

    // The number of cached settings; see CNBRegistry::LoadAll.
    virtual int32_t Load() = 0;
    virtual bool GetValue(const CNBString& name, CNBString& value, int32_t gateway) = 0;
    virtual bool SetValue(const CNBString& name, const CNBString& value, int32_t gateway) = 0;
    virtual bool DeleteValueText(const char* name, bool cacheOnly) = 0;
    virtual bool DeleteValue(const CNBString& name, bool cacheOnly) = 0;

    const CNBString& GetErrorText() const { return m_strError; }
    AssocArray& GetCache() { return m_cache; }
    const AssocArray& GetCache() const { return m_cache; }
    // Whether the last Load could open the key (a key without values loads 0
    // settings and is loaded all the same).
    bool IsLoaded() const { return m_bLoaded; }

protected:
    AssocArray m_cache;
    CNBString m_strError;
    bool m_bLoaded = false;
};

class CNBRegistry : public CNBRegistryInd {
public:
    // Loading skips a value whose name is longer or whose data (a text with
    // its terminator) is bigger; writing cuts names to kMaxWriteNameChars and
    // refuses a text that would not load again.
    static constexpr int32_t kMaxLoadNameChars = 200;
    static constexpr int32_t kMaxDataBytes = 2048;
    static constexpr int32_t kMaxWriteNameChars = 254;

    // The program's key in its hive, the hive's folder from the environment.
    explicit CNBRegistry(NBProgram program);
    CNBRegistry(const char* keyPath, NBRegHive hive, bool readGateways);
    CNBRegistry(const char* keyPath, CNBKeyStore store, bool readGateways);
    ~CNBRegistry() override;

    // Reads the key's values and (when this object reads gateways) every
    // gateway subkey's into the cache, which is not emptied first; a value
    // replaces a cached one of the same name. Appends each gateway's number
    // (its subkey name read as a decimal number) to the list of 4-byte
    // numbers when one is given. Returns the number of cached settings, or 0
    // with "Unable to open registry key: " + the key path when the key cannot
    // be opened.
    int32_t LoadAll(LArray* gateways);
    int32_t Load() override;
    // False when the cache is empty or the name (with "." and the gateway
    // when it is not 0) is not cached; the value is then left as it was.
    bool GetValue(const CNBString& name, CNBString& value, int32_t gateway) override;
    // Caches the value and writes it through; when the write fails the
    // setting leaves the cache again. An empty name fails with "Unable to set
    // property with key " + name + "." and a line feed.
    bool SetValue(const CNBString& name, const CNBString& value, int32_t gateway) override;
    bool DeleteValueText(const char* name, bool cacheOnly) override;
    // False (with "Unable to delete property with key " + name + "." and a
    // line feed) when the name is not cached. Otherwise the setting leaves
    // the cache and, unless cacheOnly, its value the store; the answer is
    // true even when the store fails (the error text says so).
    bool DeleteValue(const CNBString& name, bool cacheOnly) override;
    // Writes one setting: a new value as REG_SZ; an existing one keeps its
    // type and is written only when it changes (REG_DWORD: the text read as
    // an unsigned decimal number; REG_BINARY: one byte, 1 for the text "1"
    // and 0 for anything else); other types are not written.
    bool WriteValue(const CNBString& name, const CNBString& value);
    // WriteValue of every cached setting, from the last to the first; true
    // when every write succeeded.
    virtual bool WriteAll();

    const char* GetKeyPath() const { return m_strKeyPath.c_str(); }
    const CNBKeyStore& GetStore() const { return *m_pStore; }

private:
    // The key path and the value name a setting name stands for: the name
    // cut to kMaxWriteNameChars; a name with a "." is value name "." gateway
    // (up to a further "."), which lives in "<key>\nbcgi\<gateway>".
    void MapName(const CNBString& name, std::string& keyPath, std::string& valueName) const;
    void CacheValues(const std::string& keyPath, const std::string& suffix);
    void SetError(const std::string& text);
    // Logs what the store said when it failed for another reason than a
    // missing key or value.
    void LogStoreFailure() const;

    std::string m_strKeyPath;
    std::unique_ptr<CNBKeyStore> m_pStore;
    bool m_bReadGateways;
    // SetValue writes through WriteValue, WriteAll too.
    std::recursive_mutex m_lock;
};

// The text read as an unsigned 32-bit decimal number, as strtoul reads it:
// blanks and a sign first, digits up to the first other character, 0 without
// digits, a negative number wrapped around, 4294967295 when too big.
uint32_t NBRegTextToDword(const char* text);

// A value whose name begins "Reboot" holds what the next start of the
// program takes over into the value named without it ("RebootServerPort" ->
// "ServerPort").
inline constexpr char kRebootValuePrefix[] = "Reboot";
bool IsRebootValueName(const char* name);
CNBString GetRebootValueName(const char* name);
