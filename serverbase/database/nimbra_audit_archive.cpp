// The audit-trail archive of a native project: the three files of AUDITLOG
// are copied into the Archive folder under the time of the archive, then the
// table starts again empty. Every failure leaves an open AUDITLOG behind, the
// old one where it could be kept.

#include <string>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "platform/codebase/file_system.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace {

constexpr const char* kAuditTable = "AUDITLOG";

// The three files of one table, or of one archive of it.
struct AuditFiles {
    std::string data;
    std::string index;
    std::string memo;
};

// One existing file of the three is enough to answer true, so a name counts as free only when the
// data, index and memo paths are all unused.
bool AnyExists(const AuditFiles& files) {
    return CheckPathAccess(files.data.c_str(), 'e') || CheckPathAccess(files.index.c_str(), 'e') ||
           CheckPathAccess(files.memo.c_str(), 'e');
}

}  // namespace

void CNimbraDatabase::GetArchiveTime(CHVDateTime& now) {
    now.SetNow();
}

bool CNimbraDatabase::CopyArchiveFile(const char* source, const char* destination) {
    return CopyPath(source, destination, true);
}

bool CNimbraDatabase::DeleteArchiveFile(const char* path) {
    return DeletePath(path);
}

// Copies in the reverse direction, from the archive back to the live path; the archived file stays
// where it is. The caller picks the log level and the text. The two callers that follow a failed
// delete ignore the answer and go on to reopen, while the one after a failed creation stops at the
// first false.
bool CNimbraDatabase::RestoreAuditFile(const std::string& archived, const std::string& target,
                                       int32_t kind, const char* failure) {
    if (CopyPath(archived.c_str(), target.c_str(), false)) {
        return true;
    }
    LogDatabaseMessage(kind, failure);
    return false;
}

bool CNimbraDatabase::ReopenAuditLog() {
    return m_AuditLogTblMgr.OpenTable(false);
}

// Works in two halves. Up to CloseTable only copies are made, so a failure there returns with the
// live table still open and its files untouched. After it the live files go one by one, and each
// failed delete puts back exactly the files already removed before it reopens the table. A project
// that is not native has no such files, and true is returned with nothing done.
bool CNimbraDatabase::ArchiveAuditLog() {
    try {
        if (!IsNativeConnectionType(m_nConnectionType)) {
            return true;
        }
        // The copies below are taken from disk while the table is still open, so buffered rows
        // have to be written out first or they would be missing from the archive.
        m_AuditLogTblMgr.Flush();

        const char* directory = m_strDatabaseDirectory.GetText();
        // One buffer serves all the path builders, so each result is copied into its own string
        // before the next call overwrites it.
        CNBString path;
        AuditFiles live;
        BuildTableDataFilePath(path, directory, kAuditTable);
        live.data = path.GetText();
        BuildTableIndexFilePath(path, directory, kAuditTable);
        live.index = path.GetText();
        BuildTableMemoFilePath(path, directory, kAuditTable);
        live.memo = path.GetText();
        BuildArchiveDirectoryPath(path, directory, "");
        const std::string archiveFolder = path.GetText();

        if (!IsFolder(archiveFolder.c_str(), 'e') && !MakeFolder(archiveFolder.c_str(), false)) {
            LogDatabaseMessage(kLogWarning,
                               "Unable to create Archive directory for AuditLog archiving.");
            return false;
        }

        CHVDateTime now;
        GetArchiveTime(now);
        CNBString stamp;
        now.GetStorageText(stamp);
        // The table name is appended directly, so the archive folder path has to end with its
        // separator.
        std::string base = archiveFolder + kAuditTable + stamp.GetText();
        for (char& c : base) {
            if (c == ':') {
                c = '_';
            }
        }
        // An archive is never overwritten: a second one within the same
        // second takes the first free "_<n>".
        AuditFiles archive{base + ".NBT", base + ".NBI", base + ".FPT"};
        // All three names change together, which keeps the files of one archive under one number.
        // With the plain name and "_1" both taken, the loop ends at "_2"; a lone leftover memo
        // file is enough to skip a number.
        for (int32_t n = 1; AnyExists(archive); ++n) {
            const std::string numbered = base + "_" + std::to_string(n);
            archive = {numbered + ".NBT", numbered + ".NBI", numbered + ".FPT"};
        }

        // A failure in any of the three copies returns at once, and the copies already made stay
        // in the Archive folder.
        if (!CopyArchiveFile(live.data.c_str(), archive.data.c_str())) {
            LogDatabaseMessage(kLogWarning,
                               "Unable to create new file for AUDITLOG table archiving.");
            return false;
        }
        if (!CopyArchiveFile(live.index.c_str(), archive.index.c_str())) {
            LogDatabaseMessage(kLogWarning,
                               "Unable to create new file for AUDITLOG index archiving.");
            return false;
        }
        if (!CopyArchiveFile(live.memo.c_str(), archive.memo.c_str())) {
            LogDatabaseMessage(kLogWarning,
                               "Unable to create new file for AUDITLOG memo field archiving.");
            return false;
        }
        // The deletes come next, so the new directory entries are pushed to disk first; a crash in
        // between could otherwise lose both the originals and their copies.
        nbcb::DefaultFileSystem().SyncDirectory(archiveFolder);

        // The files must not be held open while they are deleted. From here on, a return without
        // reopening leaves the database with no open audit log.
        m_AuditLogTblMgr.CloseTable();
        // If this first delete fails, all three live files are still in place, so reopening is
        // enough and nothing is restored.
        if (!DeleteArchiveFile(live.data.c_str())) {
            LogDatabaseMessage(kLogWarning,
                               "Unable to delete AUDITLOG table file during archiving.");
            ReopenAuditLog();
            return false;
        }
        if (!DeleteArchiveFile(live.index.c_str())) {
            LogDatabaseMessage(kLogWarning,
                               "Unable to delete AUDITLOG index file during archiving.");
            RestoreAuditFile(archive.data, live.data, kLogWarning,
                             "Unable to restore AUDITLOG table file during archiving error.");
            ReopenAuditLog();
            return false;
        }
        if (!DeleteArchiveFile(live.memo.c_str())) {
            LogDatabaseMessage(kLogWarning,
                               "Unable to delete AUDITLOG memo file during archiving.");
            // Data and index are gone by now while the memo file is still there, so just these two
            // come back.
            RestoreAuditFile(archive.data, live.data, kLogWarning,
                             "Unable to restore AUDITLOG table file during archiving error.");
            RestoreAuditFile(archive.index, live.index, kLogWarning,
                             "Unable to restore AUDITLOG index file during archiving error.");
            ReopenAuditLog();
            return false;
        }

        // The manager is taken down and initialized again before it opens the fresh files. If
        // either of the two steps fails, the old rows are not put back: they exist only in the
        // archive.
        if (CreateDbTableWithLogging(&m_AuditLogTblMgr)) {
            m_AuditLogTblMgr.Uninitialize();
            if (!m_AuditLogTblMgr.Initialize(&m_connectionMgr)) {
                LogDatabaseMessage(kLogSevereError, "Unable to initialize new AUDITLOG table.");
                return false;
            }
            if (!m_AuditLogTblMgr.OpenTable(false)) {
                LogDatabaseMessage(kLogSevereError, "Unable to open new AUDITLOG table.");
                return false;
            }
            return true;
        }

        LogDatabaseMessage(kLogWarning,
                           "AUDITLOG table creation failed during archive processing.");
        // The old table needs all three files, so the first failed restore ends the chain and
        // nothing is reopened.
        if (!RestoreAuditFile(archive.data, live.data, kLogSevereError,
                              "Unable to restore AUDITLOG table file during archive new table "
                              "creation.") ||
            !RestoreAuditFile(archive.index, live.index, kLogSevereError,
                              "Unable to restore AUDITLOG index file during archive new table "
                              "creation.") ||
            !RestoreAuditFile(archive.memo, live.memo, kLogSevereError,
                              "Unable to restore AUDITLOG memo file during archive new table "
                              "creation.")) {
            return false;
        }
        if (!ReopenAuditLog()) {
            LogDatabaseMessage(kLogSevereError, "Unable to open restored AUDITLOG table.");
            return false;
        }
        // True here means that the log is usable again, not that it was emptied: the old rows are
        // back in the live table and also remain in the archive.
        return true;
    } catch (...) {
        LogDatabaseMessage(kLogSevereError, "Exception caught during AUDITLOG archiving.");
        return false;
    }
}
