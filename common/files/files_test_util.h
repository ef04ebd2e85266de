#pragma once
// Test support for the file layer: a temporary folder per test (mkdtemp) that
// is removed with everything in it, and whole-file reads and writes that do
// not go through the code under test.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class NBTempFolder {
public:
    NBTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nbfiles_XXXXXX").string();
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

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool PathExists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

inline mode_t PermissionBits(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}
