/*
 * Keeps each registry hive in a text file and gives access to its keys and values by path. Reads
 * take no lock: they load the file's text and parse it only when it differs from the cached text.
 * Changes go through Modify, which locks, reads the file again, lets a callback edit the parsed
 * hive and replaces the whole file if the callback reports a change. Both ways refresh the same
 * cached hive, so a pointer got from a read must not be kept across another call on the store.
 * Failures are recorded as a status and a sentence, and the method returns false or null.
 */
#include "platform/registry/key_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/registry/hive_text.h"

namespace {

// Unset and empty variables both give an empty string, so callers need just one test.
std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// HOME wins over the account entry of the effective user. An empty result means that no home is
// known, which is also the outcome when the entry does not fit the buffer.
std::string HomeFolder() {
    std::string home = EnvText("HOME");
    if (!home.empty()) {
        return home;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        // pw_dir points into the local buffer, so the text has to be copied into the result before
        // the function ends.
        return found->pw_dir;
    }
    return {};
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Makes the folder and the missing folders above it, owner only.
bool MakeFolders(const std::string& folder, int& error) {
    // For "/a/b" this makes "/a" at end 2 and "/a/b" at end 4. Starting at 1 keeps the leading
    // slash from yielding an empty name for mkdir.
    for (size_t end = 1; end <= folder.size(); ++end) {
        if (end != folder.size() && folder[end] != '/') {
            continue;
        }
        std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    // mkdir also reports EEXIST when the name belongs to a plain file, so the result is checked to
    // be a folder.
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}

// write may take fewer bytes than asked, so the loop continues after those already done. When this
// returns false, errno still holds the cause, and WriteFile reads it.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The hive's lock: flock(2) on the lock file, held while the object lives.
// flock belongs to the open file description, so two objects of one process
// exclude each other as two processes do.
class HiveLock {
public:
    HiveLock() = default;
    ~HiveLock() {
        if (m_fd >= 0) {
            ::close(m_fd);  // releases the lock
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    // 0, or EWOULDBLOCK after the time-out, or the errno of a failure.
    int Acquire(const std::string& path, int32_t timeoutMs) {
        // The descriptor is stored before locking, so the destructor closes it on every way out.
        // Call this once per object, since a second call would overwrite the descriptor.
        // O_NOFOLLOW makes a symbolic link at this path an error.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            return errno;
        }
        // flock has no time-out of its own, so the lock is polled with pauses of 1, 2, 4, 8, 16
        // and then 20 ms. The deadline is tested after a try, so a time-out of 0 still gives one
        // try. The steady clock keeps the wait right when the system time is set.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                return 0;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK) {
                return errno;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return EWOULDBLOCK;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }

private:
    // -1 means that nothing is open; 0 would be a valid descriptor.
    int m_fd = -1;
};

}  // namespace

// NIMBRA_HOME wins, then root gets the system folder and other users one below their home. Callers
// must test for an empty result before adding to it, or "/run" and "/registry" would land at the
// file system's root.
std::string NBNimbraHome() {
    std::string home = EnvText("NIMBRA_HOME");
    if (!home.empty()) {
        return home;
    }
    if (::geteuid() == 0) {
        return "/var/lib/nimbra";
    }
    std::string user = HomeFolder();
    return user.empty() ? std::string() : user + "/.local/share/nimbra";
}

std::string NBRunFolder() {
    const std::string home = NBNimbraHome();
    if (home.empty()) {
        return {};
    }
    const std::string folder = home + "/run";
    // Errors are not reported, so the path comes back whether or not the folder could be made. The
    // chmod narrows the run folder itself to its owner; parents made on the way keep their default
    // mode.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    chmod(folder.c_str(), 0700);
    return folder;
}

// The hive's own environment variable wins over the derived folders. With HOME=/home/u and nothing
// else set, the user hive lands in /home/u/.config/nimbra/registry. An empty result is no error
// here: the store accepts it and reports kNoFolder when it is used.
std::string NBRegHiveFolder(NBRegHive hive) {
    if (hive == NBRegHive::kMachine) {
        std::string folder = EnvText(kNBRegistryMachineEnv);
        if (!folder.empty()) {
            return folder;
        }
        std::string home = NBNimbraHome();
        return home.empty() ? std::string() : home + "/registry";
    }
    std::string folder = EnvText(kNBRegistryUserEnv);
    if (!folder.empty()) {
        return folder;
    }
    // A relative XDG_CONFIG_HOME is to be ignored.
    std::string config = EnvText("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') {
        std::string user = HomeFolder();
        if (user.empty()) {
            return {};
        }
        config = user + "/.config";
    }
    return config + "/nimbra/registry";
}

// The two hives get different base names, so they can share one folder without touching each
// other's files or locks.
const char* NBRegHiveBaseName(NBRegHive hive) {
    return hive == NBRegHive::kMachine ? "machine" : "user";
}

// ---------------------------------------------------------------- CNBKeyStore

CNBKeyStore::CNBKeyStore(NBRegHive hive) : CNBKeyStore(hive, NBRegHiveFolder(hive)) {}

CNBKeyStore::CNBKeyStore(NBRegHive hive, std::string folder)
    : m_hive(hive), m_strFolder(std::move(folder)) {
    // "/a//" becomes "/a", while a lone "/" is kept because removing it would leave the empty text
    // that means no folder.
    while (m_strFolder.size() > 1 && m_strFolder.back() == '/') {
        m_strFolder.pop_back();
    }
}

CNBKeyStore::~CNBKeyStore() = default;
CNBKeyStore::CNBKeyStore(CNBKeyStore&&) noexcept = default;
CNBKeyStore& CNBKeyStore::operator=(CNBKeyStore&&) noexcept = default;

std::string CNBKeyStore::GetFilePath() const {
    return m_strFolder + "/" + NBRegHiveBaseName(m_hive) + ".reg";
}

// The lock has a file of its own because WriteFile replaces the .reg file by rename. A lock on
// that file would stay with the replaced one and would not hold off a writer that opens the new
// one.
std::string CNBKeyStore::GetLockPath() const {
    return m_strFolder + "/" + NBRegHiveBaseName(m_hive) + ".lock";
}

// The result is always false, so a bool method can fail with a single return statement. Methods
// that return a pointer call this and then return null.
bool CNBKeyStore::Fail(NBRegStatus status, std::string text) {
    m_status = status;
    m_strError = std::move(text);
    return false;
}

// Only the verdict matters here; the parts are thrown away and the hive gets the whole path. The
// empty path passes, as it means the root key.
bool CNBKeyStore::CheckKeyPath(std::string_view path) {
    std::vector<std::string_view> parts;
    if (!NBRegSplitKeyPath(path, parts)) {
        return Fail(NBRegStatus::kInvalidName, "Unable to use the registry key " + Quoted(path) +
                                                   " because its path is not valid.");
    }
    return true;
}

// The message leaves the name out, since a refused name is too long to show. Its number must agree
// with the limit in NBRegIsValidValueName.
bool CNBKeyStore::CheckValueName(std::string_view name) {
    if (!NBRegIsValidValueName(name)) {
        return Fail(NBRegStatus::kInvalidName,
                    "Unable to use a registry value because its name is longer than 16383 bytes.");
    }
    return true;
}

bool CNBKeyStore::ReadText(std::string& text) {
    text.clear();
    std::string path = GetFilePath();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A hive that was never written has no file. It reads as empty text, which parses to an
        // empty hive.
        if (errno == ENOENT) {
            return true;
        }
        return Fail(NBRegStatus::kIoError, "Unable to read the registry file " + path +
                                               " because " + ErrnoText(errno) + ".");
    }
    // fstat looks at the file that was opened, so a rename at the path in the meantime cannot make
    // the checks apply to another file.
    struct stat status;
    int error = 0;
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = EISDIR;
    } else if (static_cast<uint64_t>(status.st_size) > kMaxFileBytes) {
        ::close(fd);
        return Fail(NBRegStatus::kCorrupt, "Unable to read the registry file " + path +
                                               " because it is larger than 16 MiB.");
    }
    char buffer[16384];
    while (error == 0) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
        } else if (n == 0) {
            break;
        } else {
            text.append(buffer, static_cast<size_t>(n));
            // The size is checked again while reading because the file can grow after fstat. The
            // text passes the limit by at most one buffer before the loop stops.
            if (text.size() > kMaxFileBytes) {
                error = EFBIG;
            }
        }
    }
    ::close(fd);
    if (error != 0) {
        return Fail(NBRegStatus::kIoError, "Unable to read the registry file " + path +
                                               " because " + ErrnoText(error) + ".");
    }
    return true;
}

// The parser's reason begins with the line number, so the stored message tells where in the file
// the trouble is.
bool CNBKeyStore::ParseText(const std::string& text, CNBHive& hive) {
    std::string reason;
    if (!NBRegParseHive(text, hive, reason)) {
        return Fail(NBRegStatus::kCorrupt, "Unable to read the registry file " + GetFilePath() +
                                               " because " + reason + ".");
    }
    return true;
}

// No lock is needed, because a writer swaps in a finished file by rename and an open descriptor
// sees either the old text or the new one. The store owns the returned hive, and it lasts until a
// later read finds other text or a change replaces it.
const CNBHive* CNBKeyStore::Read() {
    if (m_strFolder.empty()) {
        Fail(NBRegStatus::kNoFolder,
             "Unable to find the registry folder because no home folder is known.");
        return nullptr;
    }
    std::string text;
    if (!ReadText(text)) {
        return nullptr;
    }
    // The bytes decide, not the file's times: a rewrite can reuse an inode
    // within one tick of the clock.
    if (m_pCachedHive != nullptr && text == m_strCachedText) {
        return m_pCachedHive.get();
    }
    // Parsing goes into a new hive, so a damaged file leaves the cached text and hive as they
    // were.
    auto hive = std::make_unique<CNBHive>();
    if (!ParseText(text, *hive)) {
        return nullptr;
    }
    m_strCachedText = std::move(text);
    m_pCachedHive = std::move(hive);
    return m_pCachedHive.get();
}

// The caller must hold the hive's lock, because the temporary name is the same for every writer.
// The new text is written beside the old file and renamed over it, so a failure before the rename
// leaves the old file whole.
bool CNBKeyStore::WriteFile(const std::string& text) {
    std::string path = GetFilePath();
    std::string temp = path + ".tmp";
    // The error number is passed by value, so the unlink cannot change it before the message is
    // built. The flag is false when open failed, as there is then no file of ours to remove.
    auto fail = [&](int error, bool created) {
        if (created) {
            ::unlink(temp.c_str());
        }
        return Fail(NBRegStatus::kIoError, "Unable to write the registry file " + path +
                                               " because " + ErrnoText(error) + ".");
    };
    // We hold the lock, so a temporary file left here is a crashed writer's.
    ::unlink(temp.c_str());
    // O_EXCL insists on a new file, so nothing that appears at this name after the unlink is
    // written into.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return fail(errno, false);
    }
    // open's mode is cut down by the umask, while fchmod sets exactly 0600. The fsync has to come
    // before the rename, or a crash could leave the final name on a file whose data never reached
    // the disk.
    if (::fchmod(fd, 0600) != 0 || !WriteAll(fd, text) || ::fsync(fd) != 0) {
        // Saved first because close may set errno anew.
        int error = errno;
        ::close(fd);
        return fail(error, true);
    }
    if (::close(fd) != 0) {
        return fail(errno, true);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail(errno, true);
    }
    // The rename itself must reach the disk too.
    int folder = ::open(m_strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    ++m_nWrites;
    return true;
}

// The callback returns false for a failure it has already recorded with Fail, and then nothing is
// written. If it returns true with changed still false, the call succeeds without a write. It must
// not change the same hive through a store: that call would open the lock file anew, wait out the
// time-out and end with kBusy.
bool CNBKeyStore::Modify(const Change& change) {
    if (m_strFolder.empty()) {
        return Fail(NBRegStatus::kNoFolder,
                    "Unable to find the registry folder because no home folder is known.");
    }
    int error = 0;
    if (!MakeFolders(m_strFolder, error)) {
        return Fail(NBRegStatus::kIoError, "Unable to make the registry folder " + m_strFolder +
                                               " because " + ErrnoText(error) + ".");
    }
    // Declared in the function's own scope so that the lock is held until after the write and the
    // cache update.
    HiveLock lock;
    error = lock.Acquire(GetLockPath(), m_nLockTimeoutMs);
    if (error == EWOULDBLOCK) {
        return Fail(NBRegStatus::kBusy, "Unable to lock the registry file " + GetFilePath() +
                                            " because another program held it for " +
                                            std::to_string(m_nLockTimeoutMs) + " ms.");
    }
    if (error != 0) {
        return Fail(NBRegStatus::kIoError, "Unable to lock the registry file " + GetFilePath() +
                                               " because " + ErrnoText(error) + ".");
    }
    // Read again under the lock: what another writer did before we got it
    // must survive our write.
    std::string text;
    auto hive = std::make_unique<CNBHive>();
    if (!ReadText(text) || !ParseText(text, *hive)) {
        return false;
    }
    bool changed = false;
    if (!change(*hive, changed)) {
        return false;
    }
    if (changed) {
        // Now holds exactly the bytes of the new file, so the next Read finds equal text and need
        // not parse.
        text = NBRegFormatHive(*hive);
        if (!WriteFile(text)) {
            // Drops the hive from before the failed write, so the next Read parses the file
            // afresh.
            m_pCachedHive.reset();
            return false;
        }
    }
    m_strCachedText = std::move(text);
    m_pCachedHive = std::move(hive);
    // The error text is not reset here; the public methods clear it before they call Modify.
    m_status = NBRegStatus::kOk;
    return true;
}

// ---------------------------------------------------------------- keys

const CNBRegKey* CNBKeyStore::ReadKey(std::string_view path) {
    // Clears what an earlier call left, so after a success the status is kOk and the text is
    // empty.
    m_status = NBRegStatus::kOk;
    m_strError.clear();
    if (!CheckKeyPath(path)) {
        return nullptr;
    }
    const CNBHive* hive = Read();
    if (hive == nullptr) {
        return nullptr;
    }
    const CNBRegKey* key = hive->FindKey(path);
    if (key == nullptr) {
        Fail(NBRegStatus::kNotFound,
             "Unable to open the registry key " + Quoted(path) + " because it does not exist.");
    }
    return key;
}

bool CNBKeyStore::KeyExists(std::string_view path) {
    return ReadKey(path) != nullptr;
}

bool CNBKeyStore::CreateKey(std::string_view path) {
    m_strError.clear();
    if (!CheckKeyPath(path)) {
        return false;
    }
    // An existing key needs no lock.
    if (const CNBHive* hive = Read(); hive != nullptr && hive->FindKey(path) != nullptr) {
        m_status = NBRegStatus::kOk;
        return true;
    }
    m_strError.clear();
    return Modify([&](CNBHive& hive, bool& changed) {
        // changed receives whether the key was made. If another writer made it between the read
        // above and the lock, it is false and no write follows.
        hive.CreateKey(path, &changed);
        return true;
    });
}

bool CNBKeyStore::DeleteKey(std::string_view path) {
    m_strError.clear();
    if (!CheckKeyPath(path)) {
        return false;
    }
    // Refused before the lock is taken. The hive also declines to delete its root, but that would
    // be reported as a key that does not exist.
    if (path.empty()) {
        return Fail(NBRegStatus::kInvalidName,
                    "Unable to delete the registry's root key because it holds every key.");
    }
    return Modify([&](CNBHive& hive, bool& changed) {
        changed = hive.DeleteKey(path);
        if (!changed) {
            return Fail(NBRegStatus::kNotFound, "Unable to delete the registry key " +
                                                    Quoted(path) + " because it does not exist.");
        }
        return true;
    });
}

bool CNBKeyStore::GetSubkeyNames(std::string_view path, std::vector<std::string>& names) {
    // Cleared first, so a failed call leaves an empty list and no names from an earlier one. The
    // names are copies without the parent's path and come in the hive's name order.
    names.clear();
    const CNBRegKey* key = ReadKey(path);
    if (key == nullptr) {
        return false;
    }
    for (const auto& subkey : key->GetSubkeys()) {
        names.push_back(subkey->GetName());
    }
    return true;
}

// ---------------------------------------------------------------- values

bool CNBKeyStore::GetValues(std::string_view path, std::vector<CNBRegNamedValue>& values) {
    values.clear();
    const CNBRegKey* key = ReadKey(path);
    if (key == nullptr) {
        return false;
    }
    // A copy, so the caller's list stays valid when the cached hive is replaced.
    values = key->GetValues();
    return true;
}

// A missing key and a missing value both give kNotFound; only the text tells them apart. The name
// is checked before ReadKey, which resets the status and would wipe out that error if it ran
// afterwards.
const CNBRegValue* CNBKeyStore::ReadValue(std::string_view path, std::string_view name) {
    if (!CheckValueName(name)) {
        return nullptr;
    }
    const CNBRegKey* key = ReadKey(path);
    if (key == nullptr) {
        return nullptr;
    }
    const CNBRegValue* value = key->FindValue(name);
    if (value == nullptr) {
        Fail(NBRegStatus::kNotFound, "Unable to read the registry value " + Quoted(name) +
                                         " of the key " + Quoted(path) +
                                         " because it does not exist.");
    }
    return value;
}

bool CNBKeyStore::GetValue(std::string_view path, std::string_view name, CNBRegValue& value) {
    const CNBRegValue* found = ReadValue(path, name);
    if (found == nullptr) {
        return false;
    }
    // Reached only on success, so on failure the caller's value keeps what it held and can serve
    // as a default.
    value = *found;
    return true;
}

// decide runs under the lock on freshly read data, so reading and writing form one step. If two
// programs each add 1 to a value of 5, the second sees 6 and writes 7. A missing key and a missing
// value both reach decide as null.
bool CNBKeyStore::UpdateValue(std::string_view path, std::string_view name, const Decide& decide) {
    m_strError.clear();
    if (!CheckKeyPath(path) || !CheckValueName(name)) {
        return false;
    }
    return Modify([&](CNBHive& hive, bool& changed) {
        CNBRegKey* key = hive.FindKey(path);
        CNBRegValue next;
        // Declining counts as success. The key is created only after this point, so a declined
        // update does not leave an empty key behind.
        if (!decide(key != nullptr ? key->FindValue(name) : nullptr, next)) {
            return true;
        }
        bool created = false;
        key = hive.CreateKey(path, &created);
        // SetValue stands on the left because || skips its right side when the left is true; the
        // other way round, a newly made key would never get its value.
        changed = key->SetValue(name, next) || created;
        return true;
    });
}

// The current value is ignored, so its type may change as well. Setting the same data again takes
// the lock but writes no file.
bool CNBKeyStore::SetValue(std::string_view path, std::string_view name, const CNBRegValue& value) {
    return UpdateValue(path, name, [&](const CNBRegValue*, CNBRegValue& next) {
        next = value;
        return true;
    });
}

// The names are all checked before the lock and the file is written once, so either the whole list
// is stored or none of it. An empty list still creates the key, and for a repeated name the last
// entry wins.
bool CNBKeyStore::SetValues(std::string_view path, const std::vector<CNBRegNamedValue>& values) {
    m_strError.clear();
    if (!CheckKeyPath(path)) {
        return false;
    }
    for (const CNBRegNamedValue& value : values) {
        if (!CheckValueName(value.m_strName)) {
            return false;
        }
    }
    return Modify([&](CNBHive& hive, bool& changed) {
        bool created = false;
        CNBRegKey* key = hive.CreateKey(path, &created);
        changed = created;
        for (const CNBRegNamedValue& value : values) {
            // SetValue comes first in the expression so that it runs for each entry, even after
            // changed has become true.
            changed = key->SetValue(value.m_strName, value.m_value) || changed;
        }
        return true;
    });
}

// Unlike UpdateValue, a missing key or value is an error here, and the file stays as it was.
bool CNBKeyStore::DeleteValue(std::string_view path, std::string_view name) {
    m_strError.clear();
    if (!CheckKeyPath(path) || !CheckValueName(name)) {
        return false;
    }
    return Modify([&](CNBHive& hive, bool& changed) {
        CNBRegKey* key = hive.FindKey(path);
        if (key == nullptr) {
            return Fail(NBRegStatus::kNotFound, "Unable to open the registry key " + Quoted(path) +
                                                    " because it does not exist.");
        }
        changed = key->DeleteValue(name);
        if (!changed) {
            return Fail(NBRegStatus::kNotFound, "Unable to delete the registry value " +
                                                    Quoted(name) + " of the key " + Quoted(path) +
                                                    " because it does not exist.");
        }
        return true;
    });
}

// ---------------------------------------------------------------- typed values

bool CNBKeyStore::ReadTyped(std::string_view path, std::string_view name, uint32_t type,
                            const CNBRegValue*& value) {
    value = ReadValue(path, name);
    if (value == nullptr) {
        return false;
    }
    // The type number says nothing about the data's length, and a kRegDword value can hold two
    // bytes, as a hex(4) line may give. For numbers the value itself is therefore asked through
    // IsDword.
    bool fits = type == kRegDword ? value->IsDword() : value->m_nType == type;
    if (!fits) {
        return Fail(NBRegStatus::kWrongType,
                    "Unable to read the registry value " + Quoted(name) + " of the key " +
                        Quoted(path) + " because it has the type " +
                        std::to_string(value->m_nType) + ", not " + std::to_string(type) + ".");
    }
    return true;
}

// The text is copied out at once because the value found belongs to the cached hive. On a missing
// value or a wrong type, the caller's string is left alone.
bool CNBKeyStore::GetText(std::string_view path, std::string_view name, std::string& text) {
    const CNBRegValue* value = nullptr;
    if (!ReadTyped(path, name, kRegSz, value)) {
        return false;
    }
    text = value->m_strData;
    return true;
}

bool CNBKeyStore::GetDword(std::string_view path, std::string_view name, uint32_t& number) {
    const CNBRegValue* value = nullptr;
    if (!ReadTyped(path, name, kRegDword, value)) {
        return false;
    }
    // GetDword is called only after ReadTyped has confirmed IsDword.
    number = value->GetDword();
    return true;
}

bool CNBKeyStore::GetBinary(std::string_view path, std::string_view name, std::string& bytes) {
    const CNBRegValue* value = nullptr;
    if (!ReadTyped(path, name, kRegBinary, value)) {
        return false;
    }
    bytes = value->m_strData;
    return true;
}

bool CNBKeyStore::SetText(std::string_view path, std::string_view name, std::string_view text) {
    return SetValue(path, name, CNBRegValue::Text(text));
}

// Replaces a value of another type without complaint; only the typed getters insist on the type.
bool CNBKeyStore::SetDword(std::string_view path, std::string_view name, uint32_t number) {
    return SetValue(path, name, CNBRegValue::Dword(number));
}

bool CNBKeyStore::SetBinary(std::string_view path, std::string_view name, std::string_view bytes) {
    return SetValue(path, name, CNBRegValue::Binary(bytes));
}
