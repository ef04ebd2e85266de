// Issue hyperlinks and attachment archives of the issue-project cache.
//
// A hyperlink's key is handed whole only to the caller that made it; the
// cache keeps the stored tail. A key is accepted only for a live hyperlink
// that has not expired, so an expired one is refused between two passes of
// the maintenance thread. No key or tail reaches a log line.

#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/file_attachment.h"
#include "model/options/db_options.h"
#include "server/cache/file_attachment_converter_thread.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

// HLDN periods of HLDP after its creation.
bool IsHyperlinkExpired(const CDefectHyperlink& link, const CNBDbOptions& options) {
    // Both options are read at each call, so a changed setting applies at once to links that
    // already exist.
    return CDefectHyperlink::IsExpired(link, options.GetNumber(kOptHyperlinkValidFor),
                                       options.GetNumber(kOptHyperlinkPeriod));
}

}  // namespace

// Returns 0 on success, 1 for refused input, a lock not obtained or an exception, and the database
// status when the insert fails. The link is consumed in every case: it ends up in the cache list
// or is destroyed with the parameter. With takeWriteLock false the cache write lock is skipped,
// but the database lock is still taken.
int32_t CNimbraDbCache::AddDefectHyperlink(std::unique_ptr<CDefectHyperlink> link,
                                           CNBString& keyOut, bool takeWriteLock) {
    keyOut.Empty();
    if (!link || !link->IsNew()) {
        return 1;
    }
    try {
        CHVDbCacheLock lock(this);
        if ((takeWriteLock && !lock.WriteLock()) || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // The database comes first, so a failed insert leaves no link in the cache without a
        // stored record. The key is emptied again, as a failed call must not hand out a usable
        // one.
        if (!m_database.AddHyperlinkRecord(link.get(), GetProjectId(), keyOut)) {
            keyOut.Empty();
            return GetDatabaseStatus();
        }
        // release() passes ownership to the cache list, which holds the link from here on.
        m_pHyperlinks->AddItem(link.release());
        return 0;
    } catch (...) {
        keyOut.Empty();
        LogUnexpectedError(kLogError, "CNimbraDbCache::AddDefectHyperlink", 0,
                           GetDatabaseDirectory());
        return 1;
    }
}

// The returned address is the only place where this method leaves the whole key; the local copy
// ends with the call. On false, url is empty.
bool CNimbraDbCache::CreateDefectHyperlinkURL(int32_t userId, int32_t issueId, CNBString& url) {
    url.Empty();
    auto link = std::make_unique<CDefectHyperlink>();
    link->SetRecordID(-1);
    link->SetUserId(userId);
    link->SetDefectId(issueId);
    link->SetCreated(CHVDateTime(CHVBaseDateTime::kKindNow));
    link->SetLastLogon(CHVDateTime(CHVBaseDateTime::kKindMaxDate));
    CNBString key;
    if (AddDefectHyperlink(std::move(link), key, false) != 0 || key.IsEmpty()) {
        return false;
    }
    // With option text B and key K the result is B?command=dhlink&id=K.
    url.Assign(GetDbOptions().GetText(kOptHyperlinkUrl));
    url.Append("?command=dhlink&id=");
    url.Append(key);
    return true;
}

// Uses the same result codes as AddDefectHyperlink. The record id must be positive and belong to a
// cached link that is not deleted.
int32_t CNimbraDbCache::UpdateDefectHyperlink(const CDefectHyperlink& link, bool takeWriteLock) {
    if (link.GetRecordID() <= 0) {
        return 1;
    }
    try {
        CHVDbCacheLock lock(this);
        if ((takeWriteLock && !lock.WriteLock()) || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        auto* cached =
            static_cast<CDefectHyperlink*>(m_pHyperlinks->FindByRecordId(link.GetRecordID()));
        if (cached == nullptr || cached->IsDeleted()) {
            return 1;
        }
        // The stored tail is the cache's: a caller's copy never replaces it.
        CDefectHyperlink working;
        link.CopyTo(working);
        working.SetKeyTail(cached->GetKeyTail().GetText());
        // The save works on a separate copy, and the cached link is overwritten only after it
        // succeeds. Changing the cached link first would leave it different from its record when
        // the save fails.
        if (!m_database.SaveDefectHyperlink(&working)) {
            return GetDatabaseStatus();
        }
        working.CopyTo(*cached);
        return 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::UpdateDefectHyperlink", 0,
                           GetDatabaseDirectory());
        return 1;
    }
}

// The result is inverted compared with most methods here: true means failure, false means done. An
// empty list is done at once, without any lock.
bool CNimbraDbCache::DeleteDefectHyperlinks(const CAdvDynamicArray& recordIds, bool takeWriteLock) {
    if (recordIds.GetCount() == 0) {
        return false;
    }
    try {
        CHVDbCacheLock lock(this);
        if ((takeWriteLock && !lock.WriteLock()) || !lock.ObtainDatabaseLock()) {
            return true;
        }
        for (ArrayIndexT i = 1; i <= recordIds.GetCount(); ++i) {
            const int32_t id = recordIds.GetValue(i);
            const ArrayIndexT index = m_pHyperlinks->IndexOfRecordId(id);
            // Indexes start at 1, so 0 means the id is not cached. Such an id is skipped and is no
            // error.
            if (index == 0) {
                continue;
            }
            // Each link goes from the database first, then from the cache. For ids 5, 9 and 12,
            // with 9 not cached and 12 failing in the database, 5 is gone from both, 12 stays in
            // the cache and the result is true.
            if (!m_database.DeleteHyperlinkRecord(id)) {
                return true;
            }
            CItemWithDBRecordId* cached = m_pHyperlinks->GetItemAt(index);
            // The pointer is fetched before the entry is taken out, because afterwards the index
            // names another item or none. RemoveItems drops the entry and the object is then freed
            // here.
            m_pHyperlinks->RemoveItems(1, index);
            delete cached;
        }
        return false;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteDefectHyperlinks", 0,
                           GetDatabaseDirectory());
        return true;
    }
}

// Copies the link to copyOut only when it is live, the key matches and it has not expired; on a
// refusal copyOut is left untouched.
bool CNimbraDbCache::FindDefectHyperlinkByKey(int32_t recordId, const char* key,
                                              CDefectHyperlink& copyOut) {
    try {
        CHVDbCacheLock lock(this);
        if (!lock.ReadLock()) {
            return false;
        }
        const auto* cached =
            static_cast<const CDefectHyperlink*>(m_pHyperlinks->FindByRecordId(recordId));
        if (cached == nullptr || cached->IsDeleted() || key == nullptr) {
            return false;
        }
        // The key is compared before the state, so every refusal of a
        // known id costs the same comparison.
        const bool matches = cached->MatchesToken(key);
        if (!matches || IsHyperlinkExpired(*cached, GetDbOptions())) {
            return false;
        }
        // A copy leaves the method, because an update or a delete can alter or free the cached
        // link once the read lock is gone.
        cached->CopyTo(copyOut);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::FindDefectHyperlinkByKey", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

// An issueId of -1 selects the links of all issues. The list is emptied before the lock is tried,
// so earlier content is lost even when false is returned.
bool CNimbraDbCache::GetDefectHyperlinkListCopy(CDefectHyperlinkList& list, int32_t issueId) {
    try {
        list.RemoveAll();
        CHVDbCacheLock lock(this);
        if (!lock.ReadLock()) {
            return false;
        }
        for (ArrayIndexT i = 1; i <= m_pHyperlinks->GetCount(); ++i) {
            const CDefectHyperlink* cached = m_pHyperlinks->GetHyperlinkAt(i);
            if (cached == nullptr || (issueId != -1 && cached->GetDefectId() != issueId)) {
                continue;
            }
            // The unique_ptr holds the copy until the list takes it over, so an exception in
            // CopyTo does not leak it.
            auto copy = std::make_unique<CDefectHyperlink>();
            cached->CopyTo(*copy);
            list.AddItem(copy.release());
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::GetDefectHyperlinkListCopy", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

bool CNimbraDbCache::RemoveExpiredHyperlinks() {
    try {
        CHVDbCacheLock lock(this);
        // The scan runs under the intention lock, and the write lock is asked for only when
        // something has expired. A pass that finds nothing therefore does not need it.
        if (!lock.IntentionToWriteLock()) {
            return false;
        }
        CAdvDynamicArray expired(4);
        for (ArrayIndexT i = m_pHyperlinks->GetCount(); i >= 1; --i) {
            const CDefectHyperlink* link = m_pHyperlinks->GetHyperlinkAt(i);
            if (link != nullptr && !link->IsDeleted() &&
                IsHyperlinkExpired(*link, GetDbOptions())) {
                const int32_t id = link->GetRecordID();
                // Ids are collected first and deleted after the walk, since taking entries out
                // during the walk would shift the indexes it uses.
                expired.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
            }
        }
        if (expired.GetCount() == 0) {
            return true;
        }
        if (!lock.WriteLock()) {
            LogServerMessage(kLogError,
                             "Unable to get cache write lock to remove expired hyperlinks.", 0,
                             GetDatabaseDirectory());
            return true;
        }
        // The negation turns the inverted result of DeleteDefectHyperlinks into true for success.
        // It is told not to take the write lock, because the guard here already holds it.
        return !DeleteDefectHyperlinks(expired, false);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::RemoveExpiredHyperlinks", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

// Returns the number of links not marked deleted and, if there are some, the earliest creation
// time among them. With links created at 10:00 and 11:00 and a deleted one from 09:00, the result
// is 2 and 10:00. At 0, which also stands for a failed lock, earliestOut keeps its old value, so
// test the count first.
int32_t CNimbraDbCache::GetEarliestHyperlinkTime(CHVDateTime& earliestOut) {
    try {
        CHVDbCacheLock lock(this);
        if (!lock.ReadLock()) {
            return 0;
        }
        int32_t live = 0;
        // Starting from the maximum date lets the first live link with an ordinary date replace it
        // without a special case.
        CHVDateTime earliest(CHVBaseDateTime::kKindMaxDate);
        for (ArrayIndexT i = 1; i <= m_pHyperlinks->GetCount(); ++i) {
            const CDefectHyperlink* link = m_pHyperlinks->GetHyperlinkAt(i);
            if (link == nullptr || link->IsDeleted()) {
                continue;
            }
            ++live;
            if (link->GetCreated().IsEarlier(earliest)) {
                earliest.Assign(link->GetCreated());
            }
        }
        if (live > 0) {
            earliestOut.Assign(earliest);
        }
        return live;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::GetEarliestHyperlinkTime", 0,
                           GetDatabaseDirectory());
        return 0;
    }
}

// ---- attachment archives

bool CNimbraDbCache::ConvertNextFileAttachment(CFileAttachment& attachment) {
    try {
        {
            // The lock covers the option check only. Its scope ends before the conversion, so this
            // method does not keep the cache locked during the file and database work.
            CHVDbCacheLock lock(this);
            if (!lock.ReadLock() || !GetDbOptions().GetFlag(kOptAttachmentsInDatabase)) {
                return false;
            }
        }
        if (attachment.IsDeleted()) {
            return false;
        }
        const int32_t code =
            m_database.ConvertFileAttachmentArchiveToDatabase(attachment.GetRecordID(), true);
        if (CNimbraDatabase::IsConversionResultOK(code)) {
            return true;
        }
        // After a failed conversion the record is set to "not in the database". The result is
        // false whether or not this succeeds, as it is when the option is off or the attachment is
        // deleted.
        if (!m_database.SetFileAttachmentSettingToNotInDB(attachment.GetRecordID())) {
            LogServerMessage(kLogError,
                             "Failed to update the project to indicate that the attachment was "
                             "stored in the database.",
                             0, GetDatabaseDirectory());
        }
        return false;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::ConvertNextFileAttachment", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

// The result is inverted here too: true means that the write lock was not obtained or an exception
// came.
bool CNimbraDbCache::SaveAttachmentFileToDatabase(CFileAttachment& attachment) {
    try {
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock()) {
            return true;
        }
        const CNBString source(attachment.GetLocalPathString());
        // A name taken meanwhile by a file of its own gives way to the next.
        constexpr int32_t kMaxNameTries = 100;
        for (int32_t tries = 0; tries < kMaxNameTries; ++tries) {
            CNBString name;
            CNBString target;
            // Each try asks for a fresh archive name. The empty source is tested first, so an
            // attachment without a local file uses up no name.
            if (source.IsEmpty() || !GetNextAttachmentArchiveFilename(name) ||
                !BuildAttachmentArchivePath(target, name.GetText())) {
                break;
            }
            if (RenamePath(source.GetText(), target.GetText())) {
                attachment.SetArchiveFile(name.GetText());
                break;
            }
            // The name was taken, so the next try gets another: if the first two names are in use,
            // the third try places the file. After 100 tries the loop gives up.
            if (errno == EEXIST) {
                continue;
            }
            // A rename cannot cross file systems, which EXDEV reports, so the content is copied
            // instead. The source is unlinked only after the copy has succeeded.
            if (errno == EXDEV && CopyPath(source.GetText(), target.GetText(), true)) {
                ::unlink(source.GetText());
                attachment.SetArchiveFile(name.GetText());
                break;
            }
            // At this point EEXIST can come only from the copy, as the same error from the rename
            // was handled above.
            if (errno == EEXIST) {
                continue;
            }
            break;
        }
        // The file name is copied before the local path is cleared and set again afterwards, so
        // that it stays the same whatever clearing the path does to it.
        const CNBString fileName(attachment.GetFileName());
        attachment.SetLocalPath("");
        attachment.SetFileName(fileName.GetText());
        return false;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveAttachmentFileToDatabase", 0,
                           GetDatabaseDirectory());
        return true;
    }
}

// The result points into path, so it is valid only while the caller keeps that string alive and
// unchanged. isTemporary tells the caller that the file was written out from the database and is
// not the archive file itself.
const char* CNimbraDbCache::PrepareFileAttachmentForDownload(CNBString& path,
                                                             const char* archiveName,
                                                             bool& isTemporary) {
    isTemporary = false;
    path.Empty();
    try {
        if (!BuildAttachmentArchivePath(path, archiveName)) {
            return nullptr;
        }
        // A readable archive file is preferred; the database is asked only when there is none.
        if (::access(path.GetText(), R_OK) == 0) {
            return path.GetText();
        }
        path.Empty();
        if (!m_database.GetFileAttachmentTempFileFromDatabase(archiveName, path) ||
            path.IsEmpty()) {
            path.Empty();
            return nullptr;
        }
        isTemporary = true;
        return path.GetText();
    } catch (...) {
        path.Empty();
        LogUnexpectedError(kLogSevereError, "CNimbraDbCache::PrepareFileAttachmentForDownload", 0,
                           GetDatabaseDirectory());
        return nullptr;
    }
}

bool CNimbraDbCache::DeleteUnusedArchiveFiles(const CNBStringList& archiveNames) {
    // No names means nothing to delete, so this succeeds without waiting for a lock.
    if (archiveNames.GetCount() == 0) {
        return true;
    }
    try {
        // The attachment table is the saves' too.
        CHVDbCacheLock lock(this);
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return false;
        }
        return m_database.DeleteUnusedArchiveFiles(archiveNames);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteUnusedArchiveFiles", 0,
                           GetDatabaseDirectory());
        return false;
    }
}

// Deletes files in the "Attach" folder that no cached issue's attachment names, and returns how
// many are gone.
int32_t CNimbraDbCache::DeleteAbandonedArchiveFiles(int64_t minimumAgeSeconds) {
    namespace fs = std::filesystem;
    try {
        std::unordered_set<std::string> named;
        for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
            m_pDefects->GetDefectAt(i)->ForEachFileAttachment(
                [&](const CFileAttachment& a) { named.insert(a.GetArchiveFile().GetText()); });
        }
        CNBString folder;
        JoinPath(GetDatabaseDirectory(), "Attach", folder);
        // Files younger than the minimum age are spared, because a new file can be in the folder
        // before an attachment names it. With 3600 seconds at 12:00, a file written at 11:30 stays
        // and one from 11:00 or earlier is a candidate.
        const auto latest =
            fs::file_time_type::clock::now() - std::chrono::seconds(minimumAgeSeconds);
        CNBStringList candidates;
        std::error_code error;
        // The error_code forms do not throw for a file system error: a folder that cannot be
        // opened ends the loop at once, and with no candidates the result is 0.
        for (fs::directory_iterator it(folder.GetText(), error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            // Only regular files whose names have the archive's own form are considered, so other
            // content of the folder is left alone.
            if (!IsValidArchiveFileName(name.c_str()) || named.count(name) != 0 ||
                !it->is_regular_file(error)) {
                continue;
            }
            const fs::file_time_type written = it->last_write_time(error);
            if (!error && written <= latest) {
                candidates.AddText(name.c_str());
            }
            error.clear();
        }
        if (candidates.GetCount() == 0) {
            return 0;
        }
        m_database.DeleteUnusedArchiveFiles(candidates);
        int32_t deleted = 0;
        for (ArrayIndexT i = 1; i <= candidates.GetCount(); ++i) {
            CNBString path;
            // The count comes from the disk, not from the result of the delete call. If 2 of 5
            // candidates can still be found afterwards, 3 are reported.
            if (BuildAttachmentArchivePath(path, candidates.GetAt(i)->GetText()) &&
                !CheckPathAccess(path, 'e')) {
                ++deleted;
            }
        }
        if (deleted > 0) {
            CNBString text;
            text.Format(96, "Archive files that no attachment named were deleted: %d.",
                        static_cast<int>(deleted));
            LogServerMessage(kLogInformation, text.GetText(), 0, GetDatabaseDirectory());
        }
        return deleted;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::DeleteAbandonedArchiveFiles", 0,
                           GetDatabaseDirectory());
        return 0;
    }
}
