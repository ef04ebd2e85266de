#include <cstring>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

namespace {

constexpr const char* kArchiveFolder = "Attach";

bool JoinArchivePath(const char* directory, const char* fileName, CNBString& pathOut) {
    CNBString folder;
    JoinPath(directory, kArchiveFolder, folder);
    return JoinPath(folder, fileName, pathOut) != 0;
}

}  // namespace

// The counter lives in memory only and moves under the cache write lock, so
// two threads never get the same number; numbers whose file exists are
// skipped, so a file is never handed out twice after a restart.
bool CHalvornDbCacheCore::GetNextAttachmentArchiveFilename(CNBString& nameOut) {
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock()) {
            LogCacheMessage(kLogError,
                            "The file attachment archive number could could not be generated, "
                            "unable to get cache write lock.",
                            0, -1);
            return false;
        }
        CNBString name;
        CNBString path;
        for (;;) {
            if (m_nNextArchiveNumber >= kMaxArchiveNumber) {
                LogCacheMessage(kLogError,
                                "The file attachment archive number has hit the maximum value.  "
                                "The database cannot accept any additional file attachments.",
                                0, -1);
                return false;
            }
            name.Format(16, "%08lu.dat", static_cast<unsigned long>(m_nNextArchiveNumber));
            ++m_nNextArchiveNumber;
            // Existence, not readability: a file we may not read is still
            // somebody's attachment. The name is ours, so it is not checked
            // as a client's would be (past 99999999 it has more digits).
            if (!JoinArchivePath(GetDatabaseDirectory(), name, path) ||
                !CheckPathAccess(path, 'e')) {
                break;
            }
        }
        nameOut = name;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::GetNextAttachmentArchiveFilename", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

bool CHalvornDbCacheCore::BuildAttachmentArchivePath(CNBString& pathOut,
                                                     const char* fileName) const {
    pathOut.Empty();
    if (!IsValidArchiveFileName(fileName)) {
        return false;
    }
    return JoinArchivePath(GetDatabaseDirectory(), fileName, pathOut);
}

// Eight digits and ".dat": the only names the numbering makes, so a name
// from a client cannot leave the folder or reach another file.
bool CHalvornDbCacheCore::IsValidArchiveFileName(const char* fileName) {
    if (!fileName || std::strlen(fileName) != 12 || std::strcmp(fileName + 8, ".dat") != 0) {
        return false;
    }
    for (int32_t i = 0; i < 8; ++i) {
        if (fileName[i] < '0' || fileName[i] > '9') {
            return false;
        }
    }
    return true;
}
