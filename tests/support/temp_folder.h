#pragma once
// Test support shared by every folder's tests: a temporary folder per test
// (mkdtemp) removed with everything in it, whole-file reads and writes that do
// not go through the code under test, and environment variables set for the
// length of a scope. Header-only, so tests at any layer can use it.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

class NBTempFolder {
public:
    NBTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nbtest_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_strRoot = pattern;
        }
    }
    ~NBTempFolder() {
        std::error_code ignored;
        if (!m_strRoot.empty()) {
            // Read-only entries must not keep the folder alive.
            std::filesystem::permissions(m_strRoot, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
            std::filesystem::remove_all(m_strRoot, ignored);
        }
    }
    NBTempFolder(const NBTempFolder&) = delete;
    NBTempFolder& operator=(const NBTempFolder&) = delete;

    bool Ok() const { return !m_strRoot.empty(); }
    const std::string& Root() const { return m_strRoot; }
    std::string Path(const std::string& name) const { return m_strRoot + "/" + name; }

private:
    std::string m_strRoot;
};

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// In blocks: a character at a time through the sanitized stream iterators
// took a fifth of some crash tests' CPU. Files that grow (logs) or report no
// size (/proc) are read to their end as well.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.append(block, static_cast<size_t>(in.gcount()));
    }
    return bytes;
}

inline bool PathExists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

inline mode_t PermissionBits(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// Every path below the folder, relative to it.
inline std::set<std::string> ListTree(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return names;
}

// Sets (or, with no value, unsets) a variable and restores it at the end of
// the scope.
class NBScopedEnv {
public:
    NBScopedEnv(const char* name, std::optional<std::string> value) : m_strName(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        Apply(value);
    }
    ~NBScopedEnv() { Apply(m_old); }
    NBScopedEnv(const NBScopedEnv&) = delete;
    NBScopedEnv& operator=(const NBScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(m_strName.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(m_strName.c_str());
        }
    }

    std::string m_strName;
    std::optional<std::string> m_old;
};
