#include "common/files/fs_helpers.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "platform/process/temp_folder.h"

namespace {

constexpr mode_t kTempFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t kNewFolderMode = 0777;
constexpr int32_t kTempNameAttempts = 100;
constexpr size_t kCopyPathBlockBytes = 65536;

bool IsSeparator(char c) {
    return c == '/' || c == '\\' || c == ':';
}

bool IsSlash(char c) {
    return c == '/' || c == '\\';
}

bool EndsWithSlash(const CNBString& s) {
    return !s.IsEmpty() && IsSlash(s.GetAt(s.GetLength() - 1));
}

// Index just past the last separator, or 0 when there is none.
size_t AfterLastSeparator(const char* text, size_t n) {
    for (size_t i = n; i > 0; --i) {
        if (IsSeparator(text[i - 1])) {
            return i;
        }
    }
    return 0;
}

void CopyName(char* buffer, int32_t size, const char* name) {
    if (buffer == nullptr || size <= 0) {
        return;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    std::strncpy(buffer, name, static_cast<size_t>(size - 1));
}

// A symbolic link counts as what it is, never as the folder it points to.
bool EntryIsFolder(DIR* dir, const struct dirent* entry) {
    if (entry->d_type != DT_UNKNOWN) {
        return entry->d_type == DT_DIR;
    }
    struct stat status;
    return ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

bool NextEntry(DIR* dir, CNBString& name, bool& isFolder) {
    name.Empty();
    isFolder = false;
    struct dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
        return false;
    }
    name = entry->d_name;
    isFolder = EntryIsFolder(dir, entry);
    return true;
}

bool IsDotOrDotDot(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The names are read first: removing entries while the stream is read may
// make it skip others.
bool ListEntriesAt(DIR* dir, CNBStringList& names) {
    errno = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (!IsDotOrDotDot(entry->d_name) && !names.AddText(entry->d_name)) {
            return false;
        }
    }
    return errno == 0;
}

bool DeleteEntriesAt(int folderFd);

bool DeleteEntryAt(int folderFd, const char* name) {
    struct stat status;
    if (::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        return ::unlinkat(folderFd, name, 0) == 0;
    }
    int child = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return child != -1 && DeleteEntriesAt(child) && ::unlinkat(folderFd, name, AT_REMOVEDIR) == 0;
}

// Takes ownership of the descriptor.
bool DeleteEntriesAt(int folderFd) {
    DIR* dir = ::fdopendir(folderFd);
    if (dir == nullptr) {
        ::close(folderFd);
        return false;
    }
    bool ok = false;
    try {
        CNBStringList names;
        ok = ListEntriesAt(dir, names);
        for (ArrayIndexT i = 1; ok && i <= names.GetCount(); ++i) {
            ok = DeleteEntryAt(::dirfd(dir), names.GetAt(i)->GetText());
        }
    } catch (...) {
        ok = false;
    }
    ::closedir(dir);
    return ok;
}

// Fails with EEXIST when the new path exists.
int RenameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return -1;
    }
    // The file system has no such rename. A hard link never replaces what
    // appeared at the new path meanwhile; only a folder, which cannot be
    // linked, is checked and then renamed.
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (errno == EEXIST) {
        return -1;
    }
    struct stat status;
    if (::lstat(from, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return -1;
    }
    if (::lstat(to, &status) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}

uint32_t NextUniqueNumber() {
    uint32_t value = 0;
    while (value == 0) {
        if (::getrandom(&value, sizeof value, 0) != sizeof value) {
            auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
            value = static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(::getpid());
        }
    }
    return value;
}

bool WriteAll(int out, const void* bytes, size_t size) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    for (size_t done = 0; done < size;) {
        ssize_t put = ::write(out, data + done, size - done);
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        if (put < 0 && errno != EINTR) {
            return false;
        }
        done += put > 0 ? static_cast<size_t>(put) : 0;
    }
    return true;
}

bool CopyDescriptor(int in, int out) {
    std::vector<uint8_t> block(kCopyPathBlockBytes);
    for (;;) {
        ssize_t got = ::read(in, block.data(), block.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (!WriteAll(out, block.data(), static_cast<size_t>(got))) {
            return false;
        }
    }
}

// Writes the source's bytes, permission bits and times into the new file.
bool FillCopy(int in, const struct stat& status, const char* copyPath) {
    int out = ::open(copyPath, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out == -1) {
        return false;
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    bool ok = CopyDescriptor(in, out) && ::fchmod(out, status.st_mode & 0777) == 0 &&
              ::futimens(out, times) == 0 && ::fsync(out) == 0;
    int error = errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

bool CopyOpenFile(int in, const char* destination, bool failIfExists) {
    struct stat status;
    if (::fstat(in, &status) != 0) {
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    CNBString folder;
    CNBString copyPath;
    GetContainingFolder(destination, folder);
    if (MakeTempFileName(copyPath, folder.GetText()) == 0) {
        return false;
    }
    bool ok = FillCopy(in, status, copyPath.GetText());
    if (ok) {
        ok = (failIfExists ? RenameNoReplace(copyPath.GetText(), destination)
                           : ::rename(copyPath.GetText(), destination)) == 0;
    }
    if (!ok) {
        int error = errno;
        ::unlink(copyPath.GetText());
        errno = error;
    }
    return ok;
}

}  // namespace

// ---- Paths and access -----------------------------------------------------------

bool CheckPathAccess(const char* path, char mode, struct stat* status) {
    if (path == nullptr || *path == '\0') {
        return false;
    }
    if (status) {
        try {
            CNBString trimmed(path);
            if (trimmed.GetLength() > 1 && trimmed.GetAt(trimmed.GetLength() - 1) == '/') {
                trimmed.Truncate(trimmed.GetLength() - 1);
            }
            if (::stat(trimmed.GetText(), status) != 0) {
                return false;
            }
        } catch (...) {
            return false;
        }
    }
    switch (mode) {
        case 'r':
        case 'R':
        case 'x':
        case 'X':
            return ::faccessat(AT_FDCWD, path, R_OK, AT_EACCESS) == 0;
        case 'w':
        case 'W': {
            // Root passes access(W_OK) on anything; the missing write bits are
            // what makes a path read-only.
            struct stat own;
            return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 && ::stat(path, &own) == 0 &&
                   (own.st_mode & 0222) != 0;
        }
        default:
            return ::faccessat(AT_FDCWD, path, F_OK, AT_EACCESS) == 0;
    }
}

bool IsFolder(const char* path, char mode) {
    struct stat status;
    return CheckPathAccess(path, mode, &status) && S_ISDIR(status.st_mode);
}

bool IsRegularFile(const char* path, char mode) {
    struct stat status;
    return CheckPathAccess(path, mode, &status) && S_ISREG(status.st_mode);
}

bool IsNotReadWritePath(const char* path) {
    return !(CheckPathAccess(path, 'w') && CheckPathAccess(path, 'r'));
}

int32_t SetReadOnlyAttribute(const char* path) {
    struct stat status;
    if (path == nullptr || ::stat(path, &status) != 0) {
        return -1;
    }
    return ::chmod(path, status.st_mode & 07777 & ~0222) == 0 ? 0 : -1;
}

int32_t ClearReadOnlyAttribute(const char* path) {
    struct stat status;
    if (path == nullptr || ::stat(path, &status) != 0) {
        return -1;
    }
    return ::chmod(path, (status.st_mode & 07777) | S_IWUSR) == 0 ? 0 : -1;
}

bool SetPathReadOnly(const char* path) {
    return SetReadOnlyAttribute(path) == 0;
}

bool ClearPathReadOnly(const char* path) {
    return ClearReadOnlyAttribute(path) == 0;
}

bool CanOpenFile(const char* path) {
    try {
        CNBFile file(path);
        if (!file.OpenRead()) {
            return false;
        }
        file.Close();
        return true;
    } catch (...) {
        return false;
    }
}

int32_t GetFolderPart(const char* path, CNBString& folder, char separator) {
    try {
        const char* text = path ? path : "";
        size_t n = std::strlen(text);
        size_t end = AfterLastSeparator(text, n);
        folder.Empty();
        folder.AppendText(text, static_cast<int32_t>(end == 0 ? n : end));
        if (separator != '\0') {
            // An empty folder stays empty: a lone separator would be the root.
            if (!folder.IsEmpty() && !EndsWithSlash(folder)) {
                folder.AppendChar(separator);
            }
        } else if (EndsWithSlash(folder)) {
            folder.Truncate(folder.GetLength() - 1);
        }
        return folder.IsEmpty() ? 0 : folder.GetLength() + 1;
    } catch (...) {
        folder.Empty();
        return 0;
    }
}

int32_t GetFileNamePart(const char* path, CNBString& name) {
    try {
        const char* text = path ? path : "";
        size_t n = std::strlen(text);
        size_t start = AfterLastSeparator(text, n);
        name.Empty();
        name.AppendText(text + start, static_cast<int32_t>(n - start));
        return name.IsEmpty() ? 0 : name.GetLength() + 1;
    } catch (...) {
        name.Empty();
        return 0;
    }
}

void StripFolderPart(CNBString& path) {
    try {
        CNBString name;
        GetFileNamePart(path.GetText(), name);
        path.AssignString(name);
    } catch (...) {
        path.Empty();
    }
}

bool HasParentReference(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') {
                return true;
            }
            if (*p == '\0') {
                return false;
            }
            part = p + 1;
        }
    }
}

int32_t JoinPath(const char* folder, const char* name, CNBString& path, char separator) {
    try {
        path.Empty();
        if (HasParentReference(name)) {
            return 0;
        }
        path.Append(folder);
        if (!path.IsEmpty() && !EndsWithSlash(path) &&
            path.GetAt(path.GetLength() - 1) != separator) {
            path.AppendChar(separator);
        }
        path.Append(name);
        return path.IsEmpty() ? 0 : path.GetLength() + 1;
    } catch (...) {
        path.Empty();
        return 0;
    }
}

void GetContainingFolder(const char* path, CNBString& folder) {
    try {
        CNBString trimmed(path);
        while (trimmed.GetLength() > 1 && trimmed.GetAt(trimmed.GetLength() - 1) == '/') {
            trimmed.Truncate(trimmed.GetLength() - 1);
        }
        int32_t slash = -1;
        if (!trimmed.ReverseFindChar('/', slash)) {
            folder = ".";
        } else if (slash == 0) {
            folder = "/";
        } else {
            trimmed.Truncate(slash);
            folder.AssignString(trimmed);
        }
    } catch (...) {
        folder.Empty();
    }
}

void GetTempFolder(CNBString& folder) {
    try {
        folder = GetSystemTempFolder().c_str();
    } catch (...) {
        folder = ".";
    }
}

uint32_t MakeTempFileName(CNBString& path, const char* folder) {
    try {
        CNBString base;
        if (folder && *folder) {
            base = folder;
            if (base.GetLength() > 1 && EndsWithSlash(base)) {
                base.Truncate(base.GetLength() - 1);
            }
        } else {
            GetTempFolder(base);
        }
        for (int32_t attempt = 0; attempt < kTempNameAttempts; ++attempt) {
            uint32_t unique = NextUniqueNumber();
            CNBString name;
            CNBString candidate;
            name.Format(16, "NBf%08X.tmp", unique);
            JoinPath(base.GetText(), name.GetText(), candidate);
            int fd =
                ::open(candidate.GetText(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kTempFileMode);
            if (fd != -1) {
                ::close(fd);
                path.AssignString(candidate);
                return unique;
            }
            if (errno != EEXIST) {
                return 0;
            }
        }
        return 0;
    } catch (...) {
        errno = ENOMEM;
        return 0;
    }
}

bool GetCurrentFolder(int32_t size, char* buffer) {
    return buffer != nullptr && size > 0 && ::getcwd(buffer, static_cast<size_t>(size)) != nullptr;
}

// ---- Folders and files ----------------------------------------------------------

bool MakeFolder(const char* path, bool createParents) {
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return false;
    }
    if (::mkdir(path, kNewFolderMode) == 0) {
        return true;
    }
    if (errno != ENOENT || !createParents) {
        return false;
    }
    try {
        CNBString parent(path);
        if (parent.GetLength() > 1 && parent.GetAt(parent.GetLength() - 1) == '/') {
            parent.Truncate(parent.GetLength() - 1);
        }
        int32_t slash = -1;
        if (!parent.ReverseFindChar('/', slash) || slash <= 0) {
            errno = ENOENT;
            return false;
        }
        parent.Truncate(slash);
        // A parent made by someone else meanwhile serves as well.
        MakeFolder(parent.GetText(), true);
    } catch (...) {
        errno = ENOMEM;
        return false;
    }
    return ::mkdir(path, kNewFolderMode) == 0;
}

bool MakeFolderLogged(const char* path, int32_t logKind, bool createParents) {
    if (MakeFolder(path, createParents)) {
        return true;
    }
    int error = errno;
    const char* text = "Unable to create directory, unknown error";
    switch (error) {
        case ENOENT:
            text = "Unable to create directory, parent directory does not exist";
            break;
        case EACCES:
        case EPERM:
            text = "Unable to create directory, permission denied";
            break;
        case EEXIST:
            text = "Unable to create directory, it already exists";
            break;
        case ENOSPC:
            text = "Unable to create directory, no space left on device";
            break;
        default:
            break;
    }
    LogServerMessage(logKind, text, error, path, nullptr);
    return false;
}

bool RemoveFolder(const char* path) {
    return path != nullptr && ::rmdir(path) == 0;
}

bool DeleteFolderTree(const char* path) {
    try {
        CNBString folder(path);
        // With a trailing slash a link would be followed despite O_NOFOLLOW.
        while (folder.GetLength() > 1 && folder.GetAt(folder.GetLength() - 1) == '/') {
            folder.Truncate(folder.GetLength() - 1);
        }
        // Never the whole file system, whatever a bad setting says.
        if (folder.IsEmpty() || folder == "/") {
            return false;
        }
        int fd = ::open(folder.GetText(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return fd != -1 && DeleteEntriesAt(fd) && ::rmdir(folder.GetText()) == 0;
    } catch (...) {
        return false;
    }
}

bool RenamePath(const char* oldPath, const char* newPath) {
    if (oldPath == nullptr || newPath == nullptr) {
        errno = ENOENT;
        return false;
    }
    return RenameNoReplace(oldPath, newPath) == 0;
}

bool RenamePathLogged(const char* oldPath, const char* newPath, int32_t logKind) {
    if (RenamePath(oldPath, newPath)) {
        return true;
    }
    int error = errno;
    const char* text = "Unknown error renaming file";
    if (error == ENOENT) {
        text = "File does not exist";
    } else if (error == EACCES || error == EPERM) {
        text = "Unable to rename files, permission denied";
    }
    LogServerMessage(logKind, text, error, oldPath, newPath);
    return false;
}

bool DeletePath(const char* path) {
    return path != nullptr && ::unlink(path) == 0;
}

bool CopyPath(const char* source, const char* destination, bool failIfExists) {
    if (source == nullptr || destination == nullptr || *destination == '\0') {
        errno = ENOENT;
        return false;
    }
    int in = ::open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in == -1) {
        return false;
    }
    bool ok = false;
    try {
        ok = CopyOpenFile(in, destination, failIfExists);
    } catch (...) {
        errno = ENOMEM;
    }
    int error = errno;
    ::close(in);
    errno = error;
    return ok;
}

bool WriteFileReplacing(const char* path, const void* bytes, size_t size) {
    if (path == nullptr || *path == '\0' || (bytes == nullptr && size > 0)) {
        errno = ENOENT;
        return false;
    }
    bool ok = false;
    CNBString temporary;
    try {
        CNBString folder;
        GetContainingFolder(path, folder);
        if (MakeTempFileName(temporary, folder.GetText()) == 0) {
            return false;
        }
        int out = ::open(temporary.GetText(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (out != -1) {
            ok = WriteAll(out, bytes, size) && ::fchmod(out, 0644) == 0 && ::fsync(out) == 0;
            int error = errno;
            if (::close(out) != 0 && ok) {
                ok = false;
                error = errno;
            }
            errno = error;
        }
        ok = ok && ::rename(temporary.GetText(), path) == 0;
    } catch (...) {
        errno = ENOMEM;
    }
    if (!ok && !temporary.IsEmpty()) {
        int error = errno;
        ::unlink(temporary.GetText());
        errno = error;
    }
    return ok;
}

bool SetFileTimes(const char* path, const CHVDateTime& dateTime) {
    time_t when = dateTime.ToTimeT();
    if (path == nullptr) {
        errno = ENOENT;
        return false;
    }
    int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd == -1) {
        return false;
    }
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    bool ok = ::futimens(fd, times) == 0;
    int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

void SleepMs(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---- Folder scans ---------------------------------------------------------------

nb_scandirExtHandle* ScanFolderOpen(const char* folder, CNBString& name, bool& isFolder) {
    name.Empty();
    isFolder = false;
    DIR* dir = folder ? ::opendir(folder) : nullptr;
    if (dir == nullptr) {
        return nullptr;
    }
    nb_scandirExtHandle* handle = nullptr;
    try {
        handle = new nb_scandirExtHandle;
        handle->m_pDir = dir;
        handle->m_strFolder = folder;
        if (NextEntry(dir, name, isFolder)) {
            return handle;
        }
    } catch (...) {
        name.Empty();
    }
    delete handle;
    ::closedir(dir);
    return nullptr;
}

bool ScanFolderNext(nb_scandirExtHandle* handle, CNBString& name, bool& isFolder) {
    if (handle == nullptr || handle->m_pDir == nullptr) {
        name.Empty();
        isFolder = false;
        return false;
    }
    try {
        if (NextEntry(handle->m_pDir, name, isFolder)) {
            return true;
        }
    } catch (...) {
        name.Empty();
    }
    ::closedir(handle->m_pDir);
    handle->m_pDir = nullptr;
    return false;
}

bool ScanFolderClose(nb_scandirExtHandle* handle) {
    if (handle == nullptr) {
        return true;
    }
    if (handle->m_pDir) {
        ::closedir(handle->m_pDir);
    }
    delete handle;
    return true;
}

DIR* FindFirstInFolder(const char* folder, char* name, int32_t size) {
    CopyName(name, size, "");
    DIR* dir = folder ? ::opendir(folder) : nullptr;
    if (dir == nullptr) {
        return nullptr;
    }
    struct dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
        ::closedir(dir);
        return nullptr;
    }
    CopyName(name, size, entry->d_name);
    return dir;
}

bool FindNextInFolder(DIR* handle, char* name, int32_t size) {
    CopyName(name, size, "");
    struct dirent* entry = handle ? ::readdir(handle) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    CopyName(name, size, entry->d_name);
    return true;
}

void CloseFindHandle(DIR* handle) {
    if (handle) {
        ::closedir(handle);
    }
}

// ---- Texts in place -------------------------------------------------------------

void TrimTrailingBlanks(char* text) {
    if (text == nullptr) {
        return;
    }
    size_t n = std::strlen(text);
    while (n > 1 && text[n - 1] == ' ') {
        text[--n] = '\0';
    }
}

void TrimLeadingBlanks(char* text) {
    if (text == nullptr) {
        return;
    }
    size_t skip = std::strspn(text, " ");
    if (skip > 0) {
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    }
}

void TrimBlanks(char* text) {
    TrimLeadingBlanks(text);
    TrimTrailingBlanks(text);
}

void StripQuotes(char* text) {
    if (text == nullptr || text[0] != '"') {
        return;
    }
    size_t n = std::strlen(text);
    std::memmove(text, text + 1, n);
    n -= 1;
    if (n > 0 && text[n - 1] == '"') {
        text[n - 1] = '\0';
    }
}

void SwapBytes16(uint16_t& value) {
    value = __builtin_bswap16(value);
}

void SwapBytes32(uint32_t& value) {
    value = __builtin_bswap32(value);
}
