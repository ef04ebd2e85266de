/*
 * Tries TMPDIR, then P_tmpdir, and returns the first that IsWritableFolder accepts, stripped of
 * trailing slashes. Existence, kind, mode bits and the effective user's access must all agree.
 */
#include "platform/process/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool IsWritableFolder(const char* path) {
    struct stat status;
    // Root passes access(W_OK) on anything; the missing write bits are what
    // makes a folder read-only.
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & 0222) != 0 &&
           ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

}  // namespace

std::string GetSystemTempFolder() {
    const char* candidates[] = {std::getenv("TMPDIR"), P_tmpdir};
    for (const char* candidate : candidates) {
        if (candidate && *candidate && IsWritableFolder(candidate)) {
            std::string folder = candidate;
            // The size test keeps the root folder: "/tmp//" becomes "/tmp", but "/" stays.
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            return folder;
        }
    }
    return ".";
}
