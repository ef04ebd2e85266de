/*
 * Finds files whatever the case of their names and presents table files under upper-case names
 * without renaming them. FindFileIgnoringCase answers for a single name, while
 * COldTableDirectory::Open settles on one path for a whole directory: the directory itself or a
 * temporary folder of symbolic links. Both rest on the helpers that add the trailing slash and
 * list regular files. Open begins with Close, so an object can be opened again and drops its
 * earlier link folder first.
 */
#include "serverbase/legacy/old_table_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/files/fs_helpers.h"

namespace nb_old_table_files {

// Null and "" both give "", not "/", so a missing directory never turns into the root; Open
// refuses the empty result.
std::string WithSlash(const char* directory) {
    std::string path(directory != nullptr ? directory : "");
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

bool IsFile(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file counts, while a folder named like a
    // table does not.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string Upper(const std::string& name) {
    std::string upper(name);
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 127 can be in a plain char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// Expects a name already in upper case. The size test is strict, so a file called just ".NBT" is
// not a table file.
bool IsTableFile(const std::string& upper) {
    for (const char* extension : {".NBT", ".NBI", ".FPT"}) {
        const std::string ext(extension);
        if (upper.size() > ext.size() &&
            upper.compare(upper.size() - ext.size(), ext.size(), ext) == 0) {
            return true;
        }
    }
    return false;
}

// The directory's regular files; false when it cannot be read.
bool ListFiles(const std::string& directory, std::vector<std::string>& names) {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name(entry->d_name);
        // The entry is a bare name, so directory must already end in a slash.
        if (name != "." && name != ".." && IsFile(directory + name)) {
            names.push_back(name);
        }
    }
    closedir(dir);
    return true;
}

}  // namespace nb_old_table_files

bool FindFileIgnoringCase(const char* directory, const char* fileName, CNBString& path) {
    using namespace nb_old_table_files;
    path.Empty();
    const std::string folder = WithSlash(directory);
    if (fileName == nullptr || *fileName == '\0') {
        return false;
    }
    if (IsFile(folder + fileName)) {
        path.Assign((folder + fileName).c_str());
        return true;
    }
    std::vector<std::string> names;
    if (!ListFiles(folder, names)) {
        return false;
    }
    for (const std::string& name : names) {
        // With several variants and no exact match, the first one readdir returned wins.
        if (strcasecmp(name.c_str(), fileName) == 0) {
            path.Assign((folder + name).c_str());
            return true;
        }
    }
    return false;
}

COldTableDirectory::~COldTableDirectory() {
    Close();
}

bool COldTableDirectory::Open(const char* directory) {
    using namespace nb_old_table_files;
    Close();
    const std::string folder = WithSlash(directory);
    std::vector<std::string> names;
    if (folder.empty() || !ListFiles(folder, names)) {
        return false;
    }
    bool needLinks = false;
    for (const std::string& name : names) {
        const std::string upper = Upper(name);
        // "defects.nbt" asks for links only while no "DEFECTS.NBT" lies beside it; one such file
        // is enough to switch the whole directory to links.
        if (upper != name && IsTableFile(upper) && !IsFile(folder + upper)) {
            needLinks = true;
        }
    }
    if (!needLinks) {
        m_strPath.Assign(folder.c_str());
        return true;
    }
    CNBString temp;
    GetTempFolder(temp);
    std::string links = WithSlash(temp.GetText()) + "nbold.XXXXXX";
    // mkdtemp writes the final name over the X's in place, hence the writable data().
    if (mkdtemp(links.data()) == nullptr) {
        return false;
    }
    links += '/';
    // Recorded before the first link is made, so that Close can delete a half-filled folder.
    m_strLinkFolder.Assign(links.c_str());
    for (const std::string& name : names) {
        const std::string upper = Upper(name);
        const std::string target = folder + name;
        // An exact upper-case name wins over a variant of it.
        const std::string linkName = IsTableFile(upper) && !IsFile(folder + upper) ? upper : name;
        // "a.nbt" and "A.Nbt" both want the link "A.NBT"; the second gets EEXIST and is passed
        // over, so the first listed stays.
        if (symlink(target.c_str(), (links + linkName).c_str()) != 0 && errno != EEXIST) {
            Close();
            return false;
        }
    }
    m_strPath.Assign(links.c_str());
    return true;
}

void COldTableDirectory::Close() {
    // m_strPath can be the old directory itself, so only m_strLinkFolder, set for a folder made by
    // Open, decides what is deleted.
    if (!m_strLinkFolder.IsEmpty()) {
        DeleteFolderTree(m_strLinkFolder.GetText());
        m_strLinkFolder.Empty();
    }
    m_strPath.Empty();
}
