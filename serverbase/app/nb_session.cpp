/*
 * Keeps the state of one login and gives its requests access to the project cache. The read lock
 * on the cache is taken at the first GetLockedDbCache and kept in a lock object until
 * UnlockDbCache deletes it. Progress messages leave through the connection thread, and numeric
 * save errors are turned into a status and a text.
 */
#include "serverbase/app/nb_session.h"

#include "common/wire/message.h"
#include "serverbase/locks/db_cache_lock.h"

CNBSession::CNBSession()
    : m_strLoginText("Not Logged In"),
      m_logonTime(CHVBaseDateTime::kKindNow),
      m_lastActivityTime(CHVBaseDateTime::kKindNow),
      m_strClientAddress("unknown") {}

CNBSession::~CNBSession() = default;

void CNBSession::GetLogNames(CNBString& project, CNBString& user) const {
    project = "";
    user = m_strLoginText;
}

bool CNBSession::SendStatusMessage(const char* text) {
    // A session need not have a connection thread; without one there is nobody to send to.
    if (m_pThread == nullptr) {
        return false;
    }
    CNBRequestStatusResponse progress(static_cast<int16_t>(m_pThread->GetCurrentRequestType()));
    // The progress flag next to the response flag sets this message apart from the final answer to
    // the same request type.
    progress.SetFlags(kMsgFlagResponse | kMsgFlagProgress);
    progress.SetStatus(0);
    progress.SetMessageText(text != nullptr ? text : "");
    progress.Validate();
    return m_pThread->SendProgressResponse(progress);
}

std::unique_ptr<CNBRequestResponse> CNBSession::HandleRequest(CNBRequest&) {
    return nullptr;
}

void CNBSession::SetFlag(uint32_t bits, bool on) {
    if (on) {
        // Each change is one atomic step, so two threads that change different bits do not undo
        // each other. Clearing bit 4 in a value of 5 leaves 1.
        m_nFlags.fetch_or(bits);
    } else {
        m_nFlags.fetch_and(~bits);
    }
}

void CNBSession::NoteRequestStart(int16_t type) {
    m_lastActivityTime.SetNow();
    m_nLastRequestType = type;
}

bool CNBSession::AcquireCacheReadLock() {
    if (GetDatabaseID() == 0) {
        return false;
    }
    // True here means that a lock object exists, not that it holds the lock; GetLockedDbCache asks
    // IsReader for that.
    if (GetCacheReadLock() != nullptr) {
        return true;
    }
    CHVDbCacheLock* lock = CreateCacheReadLock();
    return lock != nullptr && lock->ReadLock();
}

bool CNBSession::UnlockDbCache() {
    // Also removes the object of a failed attempt, after which the next request for the cache
    // tries the lock again.
    if (CHVDbCacheLock* lock = GetCacheReadLock()) {
        lock->ReleaseLock();
        DeleteCacheReadLock();
    }
    return true;
}

CHalvornDbCacheCore* CNBSession::GetLockedDbCache() {
    if (GetCacheReadLock() == nullptr) {
        AcquireCacheReadLock();
    }
    // A failed attempt keeps its object, so the request does not wait twice.
    CHVDbCacheLock* lock = GetCacheReadLock();
    return lock != nullptr && lock->IsReader() ? lock->GetBoundCache() : nullptr;
}

CHalvornDbCacheCore* CNBSession::GetDbCache() {
    // Gives up the read lock first, so the cache returned here is not covered by it.
    UnlockDbCache();
    return FindProjectCache(GetDatabaseID());
}

uint8_t CNBSession::GetRecordErrorText(int32_t code, CNBString& text) const {
    struct Entry {
        int32_t code;
        uint8_t status;
        const char* text;
    };
    static constexpr Entry kEntries[] = {
        {1, 12, "Contact your Nimbra Pro administrator."},
        {2, 22, "Record was locked."},
        {3, 6, "Record not found."},
        {4, 12, "Record not locked error."},
        {5, 23,
         "The specified username is already in use by another user or customer.  Please enter "
         "a unique username."},
        {6, 23,
         "The specified name is already in use by another item.  Please enter a unique name."},
        {7, 23, "The Name field is a required field.  Please enter a unique name."},
        {8, 34, "Renumber values already in use."},
        {9, 24, "Conflicts during merge."},
        {11, 23,
         "A user or customer already exists with the same first and last name.  Please enter a "
         "unique name."},
        {12, 12,
         "The maximum %DFLS_L% number has been reached.  Please set the Next %DFUS_L% Number to "
         "an acceptable value."},
        {13, 12, "Saving data to the Keyholm failed."},
        {15, 23, "A digital signature is required to save the record."},
        {16, 215, nullptr},
        {17, 216, nullptr},
        {18, 217, nullptr},
        {19, 23, "The Task field is a required field."},
        {21, 23, "Passwords cannot be longer than 32 characters."},
    };
    // Codes without an entry, such as 14, fall through to the general text "Save error [14]
    // occurred." with status 12.
    for (const Entry& e : kEntries) {
        if (e.code != code) {
            continue;
        }
        // A web session gets its own wording for code 4, with the status from the table unchanged.
        // For codes 16 to 18 the table has no text, so the caller's string stays as it was and the
        // status alone tells the case.
        if (code == 4 && IsWebSession()) {
            text = "Record not locked error. Use Cancel to continue.";
        } else if (e.text != nullptr) {
            text = e.text;
        }
        return e.status;
    }
    text.Format(50, "Save error [%d] occurred.", static_cast<int>(code));
    return 12;
}
