#include "client/scc/scc_paths.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The text after the last "/" or "\".
CNBString LastPart(const CNBString& path) {
    const char* text = path.GetText();
    const int32_t length = path.GetLength();
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (IsSeparator(text[i])) {
            start = i + 1;
        }
    }
    return CNBString(text + start, length - start);
}

}  // namespace

CNBString NBJoinLocalPath(const CNBString& folder, const CNBString& name) {
    CNBString joined(folder);
    if (!joined.IsEmpty() && !IsSeparator(joined.GetAt(joined.GetLength() - 1))) {
        joined.AppendChar('/');
    }
    joined.AppendString(name);
    return joined;
}

bool NBIsSafeLocalFilePart(const CNBString& part) {
    if (part.IsEmpty() || part == "." || part == "..") {
        return false;
    }
    const char* text = part.GetText();
    for (int32_t i = 0; i < part.GetLength(); ++i) {
        // A NUL would end the path the system sees early.
        if (IsSeparator(text[i]) || text[i] == '\0') {
            return false;
        }
    }
    return true;
}

bool NBIsAbsoluteLocalPath(const CNBString& path) {
    // "//depot/x" is a Perforce depot path, never a local folder.
    return !path.IsEmpty() && path.GetAt(0) == '/' &&
           (path.GetLength() == 1 || path.GetAt(1) != '/');
}

bool NBJoinCheckedLocalPath(const CNBString& folder, const CNBString& providerFileName,
                            CNBString* out) {
    // A relative folder would resolve against the client's current folder.
    if (!NBIsAbsoluteLocalPath(folder)) {
        return false;
    }
    const CNBString part = LastPart(providerFileName);
    if (!NBIsSafeLocalFilePart(part)) {
        return false;
    }
    // A safe single part cannot climb out of the folder; the join only adds it.
    CNBString joined = NBJoinLocalPath(folder, part);
    if (out != nullptr) {
        out->TakeString(joined);
    }
    return true;
}

bool NBIsLocalFileReadOnly(const CNBString& path) {
    struct stat info {};
    if (path.IsEmpty() || ::stat(path.GetText(), &info) != 0) {
        return false;
    }
    return (info.st_mode & S_IWUSR) == 0;
}

bool NBSetLocalFileReadOnly(const CNBString& path, bool readOnly) {
    struct stat info {};
    if (path.IsEmpty() || ::stat(path.GetText(), &info) != 0) {
        return false;
    }
    const bool isReadOnly = (info.st_mode & S_IWUSR) == 0;
    if (isReadOnly == readOnly) {
        return true;
    }
    const mode_t mode =
        readOnly ? (info.st_mode & ~static_cast<mode_t>(S_IWUSR)) : (info.st_mode | S_IWUSR);
    return ::chmod(path.GetText(), mode & 07777) == 0;
}

CNBString NBUndoBackupPath(const CNBString& localPath, int32_t position, bool keepExtension) {
    const char* text = localPath.GetText();
    int32_t end = localPath.GetLength();
    if (!keepExtension) {
        // The extension of the last part only, never a dot of a folder or a
        // leading dot of the name.
        int32_t partStart = 0;
        for (int32_t i = 0; i < end; ++i) {
            if (IsSeparator(text[i])) {
                partStart = i + 1;
            }
        }
        for (int32_t i = end - 1; i > partStart; --i) {
            if (text[i] == '.') {
                end = i;
                break;
            }
        }
    }
    CNBString backup(text, end);
    backup.Append(".nbpro_");
    backup.AppendInt(position);
    return backup;
}

bool NBMoveLocalFileAside(const CNBString& from, const CNBString& to) {
    if (from.IsEmpty() || to.IsEmpty()) {
        return false;
    }
    if (::renameat2(AT_FDCWD, from.GetText(), AT_FDCWD, to.GetText(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    // A file system without the no-replace rename: link fails on an existing
    // name, so nothing is replaced either.
    if (::link(from.GetText(), to.GetText()) != 0) {
        return false;
    }
    if (::unlink(from.GetText()) != 0) {
        ::unlink(to.GetText());
        return false;
    }
    return true;
}
