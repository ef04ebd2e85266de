#pragma once
// CHalvornDbCacheCore: the part of every loaded project's cache that needs no
// database: the cache lock's mutexes and reader list (taken only through
// CHVDbCacheLock), the record locks and the project administrator lock, the
// project's id and folder, the attachment archive numbering, the log texts
// and the road by which change notifications reach the project's sessions.
// CHalvornDbCache derives from it and adds the project database and the
// cached lists.
//
// Record locks are logical: a session edits a record only while it holds its
// lock, and anybody's lock on a record (the asking session's own included)
// refuses a second one. A refused caller gets a copy of the holder's lock:
//
//     std::unique_ptr<CRecordLock> holder;
//     if (!cache->GetRecordLockForUserSession(5, NBKindCode("dfct"), user, session, &holder))
//         ...  // holder (when set) says who holds it and since when

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "common/sync/read_lock_list.h"
#include "model/items/record_lock.h"

class CChangeNotification;
class CChangeNotificationList;
class CHVDbCacheLock;

// How long the cache lock waits, in milliseconds. Members of the cache so
// that tests can shorten them.
struct CHVCacheLockTimeouts {
    int32_t readRegistrationMs = 30000;
    int32_t writeMutexMs = 30000;
    int32_t drainMs = 20000;
    // After the ended readers were swept.
    int32_t drainAfterCleanUpMs = 10000;
    int32_t databaseMutexMs = 20000;
};

class CHalvornDbCacheCore {
public:
    // Longest project folder a cache accepts.
    static constexpr int32_t kMaxDirectoryLength = 240;
    // The archive counter never reaches this.
    static constexpr uint32_t kMaxArchiveNumber = 2147483647u;

    CHalvornDbCacheCore();
    virtual ~CHalvornDbCacheCore();
    CHalvornDbCacheCore(const CHalvornDbCacheCore&) = delete;
    CHalvornDbCacheCore& operator=(const CHalvornDbCacheCore&) = delete;

    // --- The cache lock's parts; used by CHVDbCacheLock only.
    CNBMutex& GetWriteMutex() { return m_writeMutex; }
    CNBMutex& GetDatabaseMutex() { return m_databaseMutex; }
    CHVZazizLocksByThreadIdList& GetReaderList() { return m_readers; }
    const CHVCacheLockTimeouts& GetLockTimeouts() const { return m_timeouts; }
    void SetLockTimeouts(const CHVCacheLockTimeouts& timeouts) { m_timeouts = timeouts; }

    // --- Identity.
    int32_t GetProjectId() const { return m_nProjectId; }
    void SetProjectId(int32_t projectId) { m_nProjectId = projectId; }
    // Null when empty.
    const char* GetDatabaseDirectory() const;
    void SetDatabaseDirectory(const char* directory) { m_strDirectory = directory; }

    // --- Record locks. Type and record id are normalised first (a customer
    // locks its user; configuration types lock record id 1).
    // The type table of an issue project, for IsValidRecordLockType: false
    // for an unknown type.
    static bool NormalizeStandardRecordLockType(int32_t& type, int32_t& recordId);
    virtual bool IsValidRecordLockType(int32_t& type, int32_t& recordId) = 0;

    // holder (optional) receives a copy of the conflicting lock.
    bool GetRecordLockForUserSession(int32_t recordId, int32_t type, int32_t userId,
                                     int32_t sessionId, std::unique_ptr<CRecordLock>* holder);
    // Takes the write lock, releases, then notifies (kind 6).
    bool ReleaseRecordLock(int32_t recordId, int32_t type, int32_t sessionId);
    // For a caller whose guard holds intention-to-write or write; no
    // notification.
    void ReleaseRecordLockPrivate(const CHVDbCacheLock& heldGuard, int32_t recordId, int32_t type,
                                  int32_t sessionId);
    bool ReleaseAllRecordLocksForUserSession(int32_t sessionId);
    bool IsRecordLocked(int32_t recordId, int32_t type, std::unique_ptr<CRecordLock>* holder);
    bool IsRecordNotLocked(int32_t recordId, int32_t type);
    bool IsRecordLockedBy(int32_t recordId, int32_t type, int32_t sessionId);
    // The caller holds a cache lock. True for a new record (id -1).
    bool IsRecordNewOrLockedByUserSession(int32_t recordId, int32_t type, int32_t sessionId);
    // The caller holds a cache lock. The sorted record ids of every lock of
    // a single-record type (a list marks its locked rows with one walk).
    void CollectLockedRecordIds(int32_t type, std::vector<int32_t>& ids) const;
    // Removes the locks of sessions the session manager no longer knows.
    void CleanUpLocksOfDeadSessions();

    // --- The project administrator lock (one session has the project alone).
    void SetProjectAdminLock(int32_t sessionId, int32_t userId);
    // 0 when there is none.
    int32_t GetProjectAdminLockUserID() const;
    int32_t GetProjectAdminLockSessionID() const;
    void ClearProjectAdminLock();
    void ReleaseProjectAdminLockForSession(int32_t sessionId);

    // --- Change notifications, to every session of this project. Never
    // called under a cache lock.
    void SendOutChangeNotifications(const CChangeNotificationList& list);
    void SendOutChangeNotifications(const CChangeNotification& notification);

    // --- Attachment archive files: "Attach/%08lu.dat" in the project folder.
    bool GetNextAttachmentArchiveFilename(CNBString& nameOut);
    // False (path empty) for a name that is not eight digits and ".dat".
    bool BuildAttachmentArchivePath(CNBString& pathOut, const char* fileName) const;
    static bool IsValidArchiveFileName(const char* fileName);
    uint32_t GetNextArchiveNumber() const { return m_nNextArchiveNumber; }
    void SetNextArchiveNumber(uint32_t number) { m_nNextArchiveNumber = number; }

    // --- Texts.
    // base cut so that base + "." + number fits in maxLength.
    static void MakeUniqueName(const char* base, CNBString& out, int32_t number, int32_t maxLength);
    // Appends each line of text with ">" in front.
    static void QuoteTextLines(const char* text, CNBString& out);
    // One log entry with the project folder and, for a user id other than -1,
    // that user's name.
    void LogCacheMessage(int32_t kind, const char* text, int32_t errorNumber, int32_t userId);
    void LogJoinedCacheMessage(int32_t kind, const char* first, const char* second,
                               int32_t errorNumber);
    virtual void LookupUserNameByID(int32_t userId, CNBString& nameOut) = 0;

private:
    CNBMutex m_writeMutex;
    CNBMutex m_databaseMutex;
    CHVZazizLocksByThreadIdList m_readers;
    CHVCacheLockTimeouts m_timeouts;
    CNBString m_strDirectory;
    int32_t m_nProjectId = -1;
    uint32_t m_nNextArchiveNumber = 1;
    CRecordLockList m_recordLocks;
    // Guards only the administrator lock, which callers set without the
    // cache lock.
    mutable std::mutex m_adminLockMutex;
    std::unique_ptr<CRecordLock> m_pProjectAdminLock;
};
