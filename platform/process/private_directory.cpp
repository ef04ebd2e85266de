/*
 * Makes and removes one directory, with m_strPath as the only state: non-empty while the object
 * owns one. Create calls Remove first, so an object owns at most one directory at a time.
 */
#include "platform/process/private_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/process/temp_folder.h"

bool CNBPrivateDirectory::Create(const std::string& base, const std::string& prefix) {
    Remove();
    const std::string pattern =
        (base.empty() ? GetSystemTempFolder() : base) + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    // mkdtemp makes it with mode 0700.
    if (!mkdtemp(path.data())) {
        return false;
    }
    m_strPath = path.data();
    return true;
}

void CNBPrivateDirectory::Remove() {
    if (m_strPath.empty()) {
        return;
    }
    if (DIR* dir = opendir(m_strPath.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                // Flag 0 refuses directories, and rmdir then fails.
                unlinkat(dirfd(dir), entry->d_name, 0);
            }
        }
        closedir(dir);
    }
    rmdir(m_strPath.c_str());
    m_strPath.clear();
}
