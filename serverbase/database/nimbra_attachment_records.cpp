/*
 * Saves, reads, deletes and converts file attachment rows and keeps the archive files on disk in
 * step with them. Saving goes from an owner record through SaveOwnerAttachments to the shared
 * table manager, and new rows whose data belongs in the database are queued on a converter.
 * Conversions of a single relational row run on a table and connection of their own through
 * RunOnOwnAttachmentTable, while project copies walk the source's table inside a transaction on
 * the target. Conversion steps report integer codes, and IsConversionResultOK decides which of
 * them let the work go on.
 */
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/events/hv_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/file_attachment_converter.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/rdbms/qt_issue_item_tables.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace {

// The first halves of log sentences; each ends in "because " so that a reason can follow directly.
constexpr const char* kSaveFirstPart = "Unable to save a file attachment record because ";
constexpr const char* kBetweenFirstPart =
    "Unable to convert all file attachments between databases because ";
constexpr const char* kIntoDatabaseFirstPart =
    "Unable to save a file attachment file into the database because ";
constexpr const char* kTableReadReason = "an error occurred reading the file attachment table.";
constexpr const char* kOrphanReason =
    "an orphaned file attachment record was found in the source database.";

// The codes returned by this code itself. IsConversionResultOK also accepts 1 and 4, which can
// come back from the table manager.
constexpr int32_t kConversionDone = 0;
constexpr int32_t kConversionFailed = 2;
constexpr int32_t kConversionOrphan = 3;

}  // namespace

// Unsigned and in 64 bits, so a large limit cannot wrap to a small one.
bool CNimbraDatabase::IsWithinAttachmentSizeLimit(uint32_t fileSize, int32_t limitMegabytes) {
    // The limit is turned into bytes by a shift of 20 and is inclusive: with a limit of 10, a file
    // of 10485760 bytes passes and one byte more does not. A limit of 4096 gives 4294967296, which
    // would be 0 in 32 bits. A limit of 0 admits just empty files, and a negative one becomes so
    // large that every size passes.
    return uint64_t{fileSize} <= uint64_t{static_cast<uint32_t>(limitMegabytes)} << 20;
}

bool CNimbraDatabase::IsConversionResultOK(int32_t code) {
    // An orphan, code 3, counts as success so that one stale row does not stop a whole conversion.
    // Failure, code 2, and any unlisted value do stop it.
    return code == 0 || code == 1 || code == 3 || code == 4;
}

// Takes a project directory, not the attachment folder, and derives the folder from it; this lets
// the same check serve the source and the target project. On refusal the path is empty and the
// reason already logged, so callers need not log again.
bool CNimbraDatabase::BuildArchiveFilePath(const char* directory, const CNBString& name,
                                           CNBString& path) const {
    path.Empty();
    CNBString folder;
    BuildAttachmentDirectoryPath(folder, directory);
    if (!IsSafeArchiveName(name.GetText(), name.GetLength()) ||
        JoinPath(folder.GetText(), name.GetText(), path) == 0) {
        path.Empty();
        LogDatabaseMessage(kLogError,
                           "An attachment archive name that would leave the attachment folder "
                           "was refused.");
        return false;
    }
    return true;
}

// The list is handed on as const, so entries are removed through the record's own method, passed
// along as a callback.
bool CNimbraDatabase::SaveReportedByAttachments(CReportedByRecord* report, int32_t reportId,
                                                CFileAttachmentConverter* converter,
                                                int32_t sizeLimit) {
    if (report == nullptr) {
        return false;
    }
    return SaveOwnerAttachments(report->GetFileAttachments(), reportId, kAttachmentOwnerReportedBy,
                                converter, sizeLimit,
                                [report](int32_t at) { report->RemoveFileAttachment(at); });
}

// The event counterpart; the owner kind stored with the row is what keeps an event's attachments
// apart from those of a reported-by record with the same ID.
bool CNimbraDatabase::SaveEventAttachments(CHVEvent* event, int32_t eventId,
                                           CFileAttachmentConverter* converter, int32_t sizeLimit) {
    if (event == nullptr) {
        return false;
    }
    return SaveOwnerAttachments(event->GetFileAttachments(), eventId, kAttachmentOwnerEvent,
                                converter, sizeLimit,
                                [event](int32_t at) { event->RemoveFileAttachmentAt(at); });
}

// Works in two passes: the first brings the table up to date, the second drops deleted entries
// from the owner's list. The first failure returns at once; rows already written are not undone
// here, and deleted entries are then still in the list.
bool CNimbraDatabase::SaveOwnerAttachments(const CFileAttachmentList& list, int32_t ownerId,
                                           int32_t ownerKind, CFileAttachmentConverter* converter,
                                           int32_t sizeLimit,
                                           const std::function<void(int32_t)>& removeAt) {
    const bool rdbms = IsRDBMSConnectionType(m_nConnectionType);
    for (int32_t at = 1; at <= list.GetEntryCount(); ++at) {
        CFileAttachment* attachment = list.GetAt(at);
        if (attachment == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kSaveFirstPart,
                                         "a file attachment record was invalid.");
            return false;
        }
        // The row goes first and then its place in the queue, so the converter is not left with an
        // ID whose row is gone. The entry itself stays in the list until the second pass, because
        // removing it now would shift the positions this loop counts on.
        if (attachment->IsDeleted()) {
            if (!DeleteFileAttachmentRecord(attachment->GetRecordID())) {
                return false;
            }
            if (converter != nullptr) {
                converter->RemoveQueuedAttachment(attachment->GetRecordID());
            }
            continue;
        }
        const bool isNew = attachment->IsNew();
        // A relational row is written once with its owner; after that only
        // its in-database flag changes, so a modified stored one stays as is.
        if (!isNew && m_nConversionMode == 0 && (rdbms || !attachment->IsModified())) {
            // Reached by stored entries outside a conversion; with a nonzero conversion mode every
            // remaining entry is written, changed or not. The flag is cleared although nothing was
            // written.
            attachment->SetModified(false);
            continue;
        }
        // The flag is set before the write, so the record handed to the table already carries it.
        // Files over the limit are not flagged here.
        if (isNew && converter != nullptr && rdbms &&
            IsWithinAttachmentSizeLimit(attachment->GetFileSize(), sizeLimit)) {
            attachment->SetInDatabase(true);
        }
        int32_t recordId = -1;
        if (!m_FileAttachmentTblMgr.WriteRecordToDatabase(attachment, recordId, ownerId,
                                                          ownerKind)) {
            LogLastTableError(kSaveFirstPart, m_FileAttachmentTblMgr);
            return false;
        }
        // Only a new entry takes over the ID from the write. It must have it before it is queued,
        // since the queue is later addressed by record ID.
        if (isNew) {
            attachment->SetRecordID(recordId);
            if (attachment->IsInDatabase() && converter != nullptr) {
                converter->QueueAttachment(*attachment);
            }
        }
        // Cleared after the write has succeeded, so an entry whose write failed still counts as
        // modified.
        attachment->SetModified(false);
        attachment->SetDeleted(false);
    }
    // Runs backwards because each removal moves the later entries down by one. With entries 2 and
    // 3 of 4 deleted, going upwards would remove 2, find the old 3 in its place and step past it.
    for (int32_t at = list.GetEntryCount(); at >= 1; --at) {
        if (list.GetAt(at)->IsDeleted()) {
            removeAt(at);
        }
    }
    return true;
}

// Logs a write failure that the table manager held back when it happened. Nothing is returned, so
// a caller learns of it through the log alone.
void CNimbraDatabase::LogDeferredAttachmentFailure() {
    if (m_FileAttachmentTblMgr.TakeDeferredWriteFailure()) {
        LogLastTableError(kSaveFirstPart, m_FileAttachmentTblMgr);
    }
}

// A row that is already gone counts as deleted, so deleting twice succeeds. An ID of -1, a failed
// seek and a failed delete return false.
bool CNimbraDatabase::DeleteFileAttachmentRecord(int32_t recordId) {
    if (recordId == -1) {
        return false;
    }
    bool found = false;
    if (!m_FileAttachmentTblMgr.SeekByRecordID(recordId, found)) {
        return false;
    }
    if (!found) {
        return true;
    }
    // Read while the row is still current, because the name can no longer be fetched once the row
    // is deleted.
    CNBString archiveName;
    m_FileAttachmentTblMgr.GetStrArchivedFileName(archiveName);
    if (!m_FileAttachmentTblMgr.DeleteCurrentRecordFromDatabase(recordId)) {
        return false;
    }
    // A row that never reached an archive has no file to delete.
    if (!archiveName.IsEmpty()) {
        DeleteAttachmentArchiveFile(archiveName.GetText());
    }
    return true;
}

// Seeks by parent ID alone, and that ID can belong to owners of different kinds, so each row's
// kind is checked before it is deleted.
bool CNimbraDatabase::DeleteFileAttachmentsForOwner(int32_t ownerId, int32_t ownerKind,
                                                    CFileAttachmentConverter* converter) {
    bool found = false;
    if (!m_FileAttachmentTblMgr.SeekByParentID(ownerId, found)) {
        return false;
    }
    while (found) {
        if (m_FileAttachmentTblMgr.GetEntityType() == ownerKind) {
            CNBString archiveName;
            m_FileAttachmentTblMgr.GetStrArchivedFileName(archiveName);
            const int32_t recordId = m_FileAttachmentTblMgr.GetRecordID();
            if (!m_FileAttachmentTblMgr.DeleteCurrentRecordFromDatabase(recordId)) {
                return false;
            }
            if (converter != nullptr) {
                converter->RemoveQueuedAttachment(recordId);
            }
            if (!archiveName.IsEmpty()) {
                DeleteAttachmentArchiveFile(archiveName.GetText());
            }
            // The deleted row is no position to step on from, so the search starts again at the
            // owner's first remaining row. For rows event, reported-by, event and the event kind,
            // it deletes the first, steps over the second, deletes the third, then passes the
            // second once more and ends. Each restart follows a removed row, so the loop finishes.
            if (!m_FileAttachmentTblMgr.SeekByParentID(ownerId, found)) {
                return false;
            }
        } else if (!m_FileAttachmentTblMgr.SeekToNextByParentID(ownerId, found)) {
            return false;
        }
    }
    return true;
}

// Appends to the list without clearing it first. If a read fails halfway, the attachments appended
// so far stay in it, so a caller should not use the list after false.
bool CNimbraDatabase::ReadFileAttachments(CFileAttachmentList* list, int32_t ownerId,
                                          int32_t ownerKind) {
    if (list == nullptr) {
        return false;
    }
    bool found = false;
    if (!m_FileAttachmentTblMgr.SeekByParentID(ownerId, found)) {
        LogDatabaseMessage(kLogError, "Unable to seek on the file attachment table");
        return false;
    }
    while (found) {
        // Rows marked as deleted can still turn up in the walk, and rows of another owner kind may
        // share the parent ID; both are passed over.
        if (!m_FileAttachmentTblMgr.IsDeleted() &&
            m_FileAttachmentTblMgr.GetEntityType() == ownerKind) {
            auto attachment = std::make_unique<CFileAttachment>();
            if (!m_FileAttachmentTblMgr.ReadCurrentRecord(attachment.get()) ||
                !list->Append(std::move(attachment))) {
                return false;
            }
        }
        if (!m_FileAttachmentTblMgr.SeekToNextByParentID(ownerId, found)) {
            LogDatabaseMessage(kLogError, "Unable to seek next on the file attachment table");
            return false;
        }
    }
    return true;
}

// Gives a new table object on each call, because the caller hands ownership on to a manager of its
// own.
std::unique_ptr<CTblGeneric> CNimbraDatabase::MakeRDBMSFileAttachmentTable() {
    return std::make_unique<CQtDbTblFileAttachment>();
}

// Runs work on a separate table, manager and connection, so the position and state of the shared
// m_FileAttachmentTblMgr are left alone. The given failure value comes back for any setup problem
// or exception; otherwise the result is whatever work returned.
int32_t CNimbraDatabase::RunOnOwnAttachmentTable(
    const char* firstPart, const char* place, int32_t failure,
    const std::function<int32_t(CFileAttachmentTblMgr&, CTblGeneric&)>& work) {
    // Declared ahead of the try block, so when an exception unwinds it the manager is destroyed
    // before the connection objects it was using.
    CCurrentDBConnectionMgr connectionMgr;
    CDBConnectionSmartPtr holder;
    try {
        std::unique_ptr<CTblGeneric> table = MakeRDBMSFileAttachmentTable();
        if (!table) {
            throw std::runtime_error("no RDBMS attachment table");
        }
        // Taken before the move, since table is null afterwards. The reference refers to the same
        // object and is good for as long as the manager keeps it.
        CTblGeneric& own = *table;
        CFileAttachmentTblMgr manager;
        manager.SetTableObject(std::move(table), m_nProjectId, false);
        if (!GetDBConnection(holder, &connectionMgr)) {
            LogDatabaseMessageWithReason(kLogError, firstPart, kNoPoolConnectionReason);
            return failure;
        }
        int32_t result = failure;
        // From here on failures fall through instead of returning, so the table is closed and the
        // connection released on every normal path.
        if (!m_bInitialized) {
            LogDatabaseMessageWithReason(kLogError, firstPart, kNotInitializedReason);
        } else if (!manager.Initialize(&connectionMgr) || !manager.OpenTable(false)) {
            LogDatabaseMessageWithReason(kLogError, firstPart,
                                         " the file attachment table could not be initialized.");
        } else {
            result = work(manager, own);
        }
        // The table has to be closed before its connection goes back.
        if (manager.IsTableOpen()) {
            manager.CloseTable();
        }
        SetLastConnectionStatus(holder.GetConnectionStatus());
        holder.ReleaseDBConnection();
        return result;
    } catch (...) {
        LogUnexpectedError(kLogError, place, 0, m_strDatabaseDirectory.GetText());
        return failure;
    }
}

// The helper works with integer codes, so the lambda maps success to 1, and 0 stands for failure.
// Comparing with 1 thus gives true only if the work ran and succeeded.
bool CNimbraDatabase::SetFileAttachmentSettingToNotInDB(int32_t recordId) {
    if (!IsRDBMSConnectionType(m_nConnectionType)) {
        return false;
    }
    return RunOnOwnAttachmentTable(
               "Unable to set file attachment flag in the database because ",
               "CNimbraDatabase::SetFileAttachmentSettingToNotInDB", 0,
               [recordId](CFileAttachmentTblMgr& manager, CTblGeneric&) {
                   return manager.SetFileAttachmentSettingToNotInDB(recordId) ? 1 : 0;
               }) == 1;
}

bool CNimbraDatabase::GetFileAttachmentTempFileFromDatabase(const char* archiveName,
                                                            CNBString& path) {
    // Emptied up front, so that the early return or a table that cannot be opened does not leave
    // an older path in the caller's string.
    path.Empty();
    if (!IsRDBMSConnectionType(m_nConnectionType)) {
        return false;
    }
    return RunOnOwnAttachmentTable(
               "Unable to get a file attachment from the database because ",
               "CNimbraDatabase::GetFileAttachmentTempFileFromDatabase", 0,
               [&](CFileAttachmentTblMgr& manager, CTblGeneric&) {
                   return manager.GetFileAttachmentTempFileFromDatabase(archiveName, path) ? 1 : 0;
               }) == 1;
}

int32_t CNimbraDatabase::ConvertFileAttachmentArchiveToDatabase(int32_t recordId,
                                                                bool deleteArchiveFile) {
    // A project that is not relational keeps its archives as files, so there is nothing to do and
    // that counts as done.
    if (!IsRDBMSConnectionType(m_nConnectionType)) {
        return kConversionDone;
    }
    return RunOnOwnAttachmentTable(
        kIntoDatabaseFirstPart, "CNimbraDatabase::ConvertFileAttachmentArchiveToDatabase",
        kConversionFailed, [&](CFileAttachmentTblMgr& manager, CTblGeneric& table) {
            const char* directory = m_strDatabaseDirectory.GetText();
            const int32_t code = manager.ConvertArchiveFileToDatabase(recordId, directory);
            // The usage count exists on the concrete table class, not on the generic one. If the
            // cast gives null, the archive file is kept.
            auto* attachments = dynamic_cast<CQtDbTblFileAttachment*>(&table);
            if (code != kConversionDone || !deleteArchiveFile || attachments == nullptr) {
                return code;
            }
            // Rows whose data is still the file keep it.
            CNBString archiveName;
            CNBString path;
            // The order matters: the count also supplies the archive name that the next test turns
            // into a path. The file is deleted only when no other row uses it, the name is
            // accepted and the file is readable. A deletion that fails does not change the result.
            if (attachments->CountOfOtherAttachmentsUsingArchiveFile(recordId, archiveName) == 0 &&
                BuildArchiveFilePath(directory, archiveName, path) &&
                CheckPathAccess(path.GetText(), 'r')) {
                DeletePath(path.GetText());
            }
            return code;
        });
}

// Stores data that is already in memory. On a relational back end the table manager decides
// between row and file from storeInDatabase; otherwise that argument has no effect and the bytes
// go to an archive file.
int32_t CNimbraDatabase::StoreFileAttachmentArchiveData(int32_t recordId, const uint8_t* bytes,
                                                        int32_t length, bool storeInDatabase) {
    if (IsRDBMSConnectionType(m_nConnectionType)) {
        return m_FileAttachmentTblMgr.ConvertArchiveFileToDatabase(
            recordId, m_strDatabaseDirectory.GetText(), bytes, length, storeInDatabase);
    }
    bool found = false;
    if (!m_FileAttachmentTblMgr.SeekByRecordID(recordId, found)) {
        LogDatabaseMessageWithReason(kLogError, kBetweenFirstPart, kTableReadReason);
        return kConversionFailed;
    }
    if (!found) {
        LogDatabaseMessageWithReason(kLogUnusualActivity, kBetweenFirstPart, kOrphanReason);
        return kConversionOrphan;
    }
    CNBString archiveName;
    CNBString path;
    m_FileAttachmentTblMgr.GetStrArchivedFileName(archiveName);
    if (!BuildArchiveFilePath(m_strDatabaseDirectory.GetText(), archiveName, path)) {
        return kConversionFailed;
    }
    // A file already present is taken as this archive and left untouched, so repeating a
    // conversion does not overwrite it.
    if (CheckPathAccess(path.GetText(), 'e')) {
        return kConversionDone;
    }
    // The length is tested before the cast, which would turn -1 into a huge size. A null pointer
    // is accepted with length 0 and leads to an empty file.
    if (length < 0 || (bytes == nullptr && length > 0) ||
        !WriteFileReplacing(path.GetText(), bytes, static_cast<size_t>(length))) {
        LogDatabaseMessageWithReason(kLogError, kBetweenFirstPart,
                                     "the archive file could not be written.");
        return kConversionFailed;
    }
    return kConversionDone;
}

// Takes one of three routes: given bytes are stored, a file is loaded into the row if the project
// keeps data in the database, and otherwise the file stays where it is and its presence is
// checked. Null bytes mean that the data is still in the archive file.
bool CNimbraDatabase::ConvertFileAttachmentOnUpgrade(int32_t recordId, const uint8_t* bytes,
                                                     int32_t length) {
    try {
        CNBDbOptions options;
        if (!ReadNBDbOptions(&options)) {
            return false;
        }
        const bool storeInDatabase = options.GetFlag(kOptAttachmentsInDatabase);
        if (bytes != nullptr) {
            return IsConversionResultOK(
                StoreFileAttachmentArchiveData(recordId, bytes, length, storeInDatabase));
        }
        if (storeInDatabase) {
            // Passing false keeps the archive file on disk after its data has been loaded.
            return IsConversionResultOK(ConvertFileAttachmentArchiveToDatabase(recordId, false));
        }
        bool found = false;
        if (!m_FileAttachmentTblMgr.SeekByRecordID(recordId, found)) {
            LogDatabaseMessage(kLogError, kTableReadReason);
            return false;
        }
        // Logged but reported as success, in line with the orphan code on the other routes.
        if (!found) {
            LogDatabaseMessageWithReason(kLogUnusualActivity, "While upgrading  ", kOrphanReason);
            return true;
        }
        CNBString archiveName;
        CNBString path;
        m_FileAttachmentTblMgr.GetStrArchivedFileName(archiveName);
        if (!BuildArchiveFilePath(m_strDatabaseDirectory.GetText(), archiveName, path)) {
            return true;
        }
        // A missing file is worth a warning but does not fail the upgrade; the row is kept.
        if (!CheckPathAccess(path.GetText(), 'e')) {
            const std::string text = std::string("No archive data was found for ") +
                                     path.GetText() + " during project conversion.";
            LogDatabaseMessage(kLogWarning, text.c_str());
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDatabase::ConvertFileAttachmentOnUpgrade", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// Called on the target project. Both connections are held for the whole copy, but the transaction
// is opened on the target's holder, as the source is just read.
bool CNimbraDatabase::ConvertFileAttachmentArchivesFrom(CNimbraDatabase& source) {
    // Outside the try block so that the handler can still reach the target's holder to roll back.
    CDBConnectionSmartPtr holder;
    CDBConnectionSmartPtr sourceHolder;
    try {
        if (!GetDBConnection(holder) || !source.GetDBConnection(sourceHolder)) {
            LogDatabaseMessageWithReason(kLogError, kIntoDatabaseFirstPart,
                                         kNoPoolConnectionReason);
            return false;
        }
        if (!m_bInitialized) {
            LogDatabaseMessageWithReason(kLogError, kIntoDatabaseFirstPart, kNotInitializedReason);
            return false;
        }
        if (!holder.StartTransaction()) {
            LogDatabaseMessageWithReason(kLogError, kIntoDatabaseFirstPart,
                                         "could not start a transaction.");
            return false;
        }
        CNBDbOptions options;
        if (!ReadNBDbOptions(&options)) {
            LogDatabaseMessageWithReason(kLogError, kIntoDatabaseFirstPart,
                                         "the project options couldn't be read.");
            holder.RollbackTransaction();
            return false;
        }
        const bool ok = CopyArchivesFrom(source, options.GetFlag(kOptAttachmentsInDatabase));
        // The comma expression rolls back and then yields false, while a commit passes on its own
        // result. A rollback covers rows; archive files already copied stay on disk.
        const bool done =
            ok ? CommitTransactionWithFileFlushing(holder) : (holder.RollbackTransaction(), false);
        SetLastConnectionStatus(holder.GetConnectionStatus());
        holder.ReleaseDBConnection();
        sourceHolder.ReleaseDBConnection();
        return done;
    } catch (...) {
        holder.RollbackTransaction();
        LogUnexpectedError(kLogError, "CNimbraDatabase::ConvertFileAttachmentArchivesFrom", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// Expects the target to have its attachment rows already, under the source's record IDs. The walk
// moves the source's manager while lookups move the target's, so neither disturbs the other's
// position.
bool CNimbraDatabase::CopyArchivesFrom(CNimbraDatabase& source, bool storeInDatabase) {
    CFileAttachmentTblMgr& from = source.m_FileAttachmentTblMgr;
    const char* sourceDirectory = source.m_strDatabaseDirectory.GetText();
    // The walk's own answers only tell where the table ends.
    if (!from.Top()) {
        return true;
    }
    for (; !from.Eof(); from.Skip(1)) {
        if (from.IsDeleted()) {
            continue;
        }
        const int32_t recordId = from.GetRecordID();
        // Taken if the database is involved on either side; two projects that both use files go on
        // to the plain file copy further down.
        if (from.GetFileAttachmentInDB() || storeInDatabase) {
            std::vector<uint8_t> bytes;
            int32_t code = kConversionFailed;
            // Bytes from the source row are used when it has any. A row without the flag, or one
            // whose data cannot be read or is empty, falls back to the archive file in the
            // source's folder.
            if (from.GetFileAttachmentInDB() && from.GetArchiveDataAsByteArray(recordId, bytes) &&
                !bytes.empty()) {
                code = StoreFileAttachmentArchiveData(
                    recordId, bytes.data(), static_cast<int32_t>(bytes.size()), storeInDatabase);
            } else {
                code =
                    m_FileAttachmentTblMgr.ConvertArchiveFileToDatabase(recordId, sourceDirectory);
            }
            // Orphans pass this test, so the walk continues after them; a real failure ends the
            // copy and makes the caller roll back.
            if (!IsConversionResultOK(code)) {
                return false;
            }
            continue;
        }
        bool found = false;
        if (!m_FileAttachmentTblMgr.SeekByRecordID(recordId, found)) {
            LogDatabaseMessageWithReason(kLogError, kIntoDatabaseFirstPart, kTableReadReason);
            return false;
        }
        // The target has no row with this ID, so the file would have no owner. The name for the
        // log comes from the source row.
        if (!found) {
            CNBString sourceName;
            from.GetStrArchivedFileName(sourceName);
            const std::string text = std::string("An orphaned file attachment record, ") +
                                     sourceName.GetText() + ", was found in the source database.";
            LogDatabaseMessage(kLogUnusualActivity, text.c_str());
            continue;
        }
        CNBString name;
        CNBString sourcePath;
        CNBString targetPath;
        // The target row's name is used for both paths, so the two projects must use the same
        // archive name for the attachment.
        m_FileAttachmentTblMgr.GetStrArchivedFileName(name);
        if (!BuildArchiveFilePath(sourceDirectory, name, sourcePath) ||
            !BuildArchiveFilePath(m_strDatabaseDirectory.GetText(), name, targetPath)) {
            // The refusal was logged when the path was built; this attachment is skipped and the
            // copy goes on.
            continue;
        }
        // A missing source file or a failed copy ends in a warning and leaves the return value
        // alone, unlike a failure on the database route above.
        const char* warning = nullptr;
        if (!CheckPathAccess(sourcePath.GetText(), 'e')) {
            warning = "No archive data was found for ";
        } else if (!CopyPath(sourcePath.GetText(), targetPath.GetText(), false)) {
            warning = "An error occurred copying the archive file ";
        }
        if (warning != nullptr) {
            const std::string text =
                std::string(warning) + sourcePath.GetText() + " during project conversion.";
            LogDatabaseMessage(kLogWarning, text.c_str());
        }
    }
    return true;
}

// Returns true if no conversion was asked for, and also if the options could not be read. False
// means that the conversion failed or that the request could not be cleared.
bool CNimbraDatabase::RunPendingAttachmentConversion() {
    CNBDbOptions options;
    if (!ReadNBDbOptions(&options) || !options.GetFlag(kOptConvertAttachments)) {
        return true;
    }
    // A failed conversion keeps the option set, so the next load tries again.
    if (!m_FileAttachmentTblMgr.ConvertAllFileAttachments(
            options.GetFlag(kOptAttachmentsInDatabase), options.GetNumber(kOptAttachmentSizeLimit),
            m_strDatabaseDirectory.GetText())) {
        return false;
    }
    return m_DbOptionsTblMgr.SetConvertAttachmentsOnRestart(false);
}

// Lets the project load go on in nearly every case: without a connection, uninitialized or after a
// failed conversion it still returns true, and only an exception gives false.
bool CNimbraDatabase::ConvertFileAttachmentsOnStartup() {
    static constexpr const char* kFirst = "Unable to convert file attachments on startup because ";
    if (!IsRDBMSConnectionType(m_nConnectionType)) {
        return true;
    }
    CDBConnectionSmartPtr holder;
    try {
        if (!GetDBConnection(holder)) {
            LogDatabaseMessageWithReason(kLogError, kFirst, kNoPoolConnectionReason);
            return true;
        }
        if (!m_bInitialized) {
            LogDatabaseMessageWithReason(kLogError, kFirst, kNotInitializedReason);
        } else {
            // The result is ignored on purpose of loading: a request that was not completed stays
            // set in the options and is picked up at the next start.
            RunPendingAttachmentConversion();
        }
        SetLastConnectionStatus(holder.GetConnectionStatus());
        holder.ReleaseDBConnection();
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDatabase::ConvertFileAttachmentsOnStartup", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}
