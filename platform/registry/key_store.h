#pragma once
// CNBKeyStore: the settings store that stands in for the Windows registry.
// There are two hives, the machine-wide one and the per-user one; each is
// one text file (its format is in hive_text.h) in the hive's folder:
//
//     machine hive  $NIMBRA_REGISTRY_MACHINE, else $NIMBRA_HOME/registry
//                   (NIMBRA_HOME: /var/lib/nimbra for root, else
//                   ~/.local/share/nimbra)                    -> machine.reg
//     user hive     $NIMBRA_REGISTRY_USER, else
//                   ${XDG_CONFIG_HOME:-~/.config}/nimbra/registry -> user.reg
//
// Key paths and value names match without regard to case and keep the case
// they were first written in. File names never come from key or value
// names, so no name can reach outside the folder.
//
// Every change locks the hive (flock(2) on "<hive>.lock" beside the file),
// reads the file again, changes it and writes it whole to a temporary file
// that is synced and renamed over the old one; the lock is released after
// that. So readers, who take no lock, see the old file or the new one, a
// crash leaves one of the two, and two processes (or two store objects)
// that change different values both keep their change. A change that
// changes nothing writes nothing. The file, the lock file and the folders the
// store makes are the owner's only (0600, 0700).
//
// Failures answer false and leave a status and a sentence ("Unable to ...
// because ...") that describe the last call; nothing throws. A damaged file
// is neither read nor written over.
//
//     const char* key = "Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server";
//     CNBKeyStore store(NBRegHive::kMachine);
//     store.SetDword(key, "ServerPort", 99);
//     uint32_t port = 0;
//     if (!store.GetDword("SOFTWARE\\halvorn software\\Nimbra Pro\\Nimbra Server", "serverport",
//                         port)) {
//         Report(store.GetErrorText());
//     }
//
// An object is used by one thread at a time; two threads may each use their
// own object on the same hive.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive.h"

enum class NBRegHive { kMachine, kUser };

enum class NBRegStatus {
    kOk,
    // The key or the value does not exist.
    kNotFound,
    // A typed read found another type.
    kWrongType,
    kInvalidName,
    // No folder for the hive: no override and no home folder.
    kNoFolder,
    // The hive file cannot be read as a hive.
    kCorrupt,
    kIoError,
    // Another process held the lock past the time-out.
    kBusy,
};

inline constexpr char kNBRegistryMachineEnv[] = "NIMBRA_REGISTRY_MACHINE";
inline constexpr char kNBRegistryUserEnv[] = "NIMBRA_REGISTRY_USER";

// $NIMBRA_HOME, else /var/lib/nimbra for root, else ~/.local/share/nimbra;
// empty when there is no home folder.
std::string NBNimbraHome();
// "$NIMBRA_HOME/run" (made 0700 when missing); empty when there is no home.
std::string NBRunFolder();
// The hive's folder from the environment as above; empty when none is known.
std::string NBRegHiveFolder(NBRegHive hive);
// "machine" or "user": the hive's files are this name with ".reg" and ".lock".
const char* NBRegHiveBaseName(NBRegHive hive);

class CNBKeyStore {
public:
    static constexpr int32_t kDefaultLockTimeoutMs = 10000;
    // Bigger hive files are refused as damaged.
    static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

    // The hive in its folder from the environment (read now).
    explicit CNBKeyStore(NBRegHive hive);
    // The hive in the given folder.
    CNBKeyStore(NBRegHive hive, std::string folder);
    ~CNBKeyStore();
    CNBKeyStore(CNBKeyStore&&) noexcept;
    CNBKeyStore& operator=(CNBKeyStore&&) noexcept;
    CNBKeyStore(const CNBKeyStore&) = delete;
    CNBKeyStore& operator=(const CNBKeyStore&) = delete;

    NBRegHive GetHive() const { return m_hive; }
    const std::string& GetFolder() const { return m_strFolder; }
    std::string GetFilePath() const;
    std::string GetLockPath() const;

    // Keys. A path is key names separated by "\"; "" is the root.
    bool KeyExists(std::string_view path);
    // Makes the key and every missing key above it; true when it exists.
    bool CreateKey(std::string_view path);
    // The key with its values and everything below it; the root is refused.
    bool DeleteKey(std::string_view path);
    // Names as stored, in name order (case ignored).
    bool GetSubkeyNames(std::string_view path, std::vector<std::string>& names);

    // Values. "" names the key's unnamed value.
    bool GetValues(std::string_view path, std::vector<CNBRegNamedValue>& values);
    bool GetValue(std::string_view path, std::string_view name, CNBRegValue& value);
    // Makes the key when it is missing.
    bool SetValue(std::string_view path, std::string_view name, const CNBRegValue& value);
    // Several values of one key in one change (one file write); makes the
    // key when it is missing. A bad name writes none of them.
    bool SetValues(std::string_view path, const std::vector<CNBRegNamedValue>& values);
    bool DeleteValue(std::string_view path, std::string_view name);

    // Reads the value under the lock (null when there is none) and stores
    // what `decide` puts into `next` when it answers true; false leaves the
    // hive as it is. Makes the key when it is missing. `decide` is called at
    // most once, and not when the hive cannot be read.
    using Decide = std::function<bool(const CNBRegValue* current, CNBRegValue& next)>;
    bool UpdateValue(std::string_view path, std::string_view name, const Decide& decide);

    // Typed reads answer kWrongType for a value of another type: GetText
    // takes REG_SZ, GetDword a four-byte REG_DWORD, GetBinary REG_BINARY.
    bool GetText(std::string_view path, std::string_view name, std::string& text);
    bool GetDword(std::string_view path, std::string_view name, uint32_t& number);
    bool GetBinary(std::string_view path, std::string_view name, std::string& bytes);
    bool SetText(std::string_view path, std::string_view name, std::string_view text);
    bool SetDword(std::string_view path, std::string_view name, uint32_t number);
    bool SetBinary(std::string_view path, std::string_view name, std::string_view bytes);

    NBRegStatus GetStatus() const { return m_status; }
    const std::string& GetErrorText() const { return m_strError; }
    // Hive files this object has written.
    uint64_t GetWriteCount() const { return m_nWrites; }
    void SetLockTimeout(int32_t milliseconds) { m_nLockTimeoutMs = milliseconds; }

private:
    // Applies a change to the hive read under the lock; answers the status
    // of the call and sets `changed` when the file must be written.
    using Change = std::function<bool(CNBHive& hive, bool& changed)>;
    bool Modify(const Change& change);
    // The hive as the file holds it now, for reading; null on failure.
    const CNBHive* Read();
    // The file's bytes; a missing file is an empty text (an empty hive).
    bool ReadText(std::string& text);
    bool ParseText(const std::string& text, CNBHive& hive);
    bool WriteFile(const std::string& text);
    bool Fail(NBRegStatus status, std::string text);
    bool CheckKeyPath(std::string_view path);
    bool CheckValueName(std::string_view name);
    const CNBRegKey* ReadKey(std::string_view path);
    const CNBRegValue* ReadValue(std::string_view path, std::string_view name);
    bool ReadTyped(std::string_view path, std::string_view name, uint32_t type,
                   const CNBRegValue*& value);

    NBRegHive m_hive;
    std::string m_strFolder;
    // The last text read or written and its hive, so that an unchanged file
    // is not parsed again.
    std::string m_strCachedText;
    std::unique_ptr<CNBHive> m_pCachedHive;
    NBRegStatus m_status = NBRegStatus::kOk;
    std::string m_strError;
    uint64_t m_nWrites = 0;
    int32_t m_nLockTimeoutMs = kDefaultLockTimeoutMs;
};
