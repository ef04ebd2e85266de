/*
 * Keeps read-lock entries in a table keyed by token, each tied to its thread by a weak pointer
 * that expires when the thread ends. Adding, removing and sweeping work under a timed list mutex,
 * then publish the entry count under a second, briefly held mutex. Waiters sleep on that count
 * without the list mutex, so readers can still delete their entries meanwhile. Operations on the
 * table itself turn exceptions into a log line and a failure value.
 */
#include "common/sync/read_lock_list.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/log_hook.h"
#include "common/sync/mutex_mgr.h"

namespace {

// make_shared puts the char and its reference counts in one block. Allocated apart, the char's
// memory would be freed with the thread, and a new thread's token could get the address under
// which old entries are still counted.
const std::shared_ptr<const void>& CurrentLiveness() {
    // Destroyed when the thread ends, which expires every weak copy.
    thread_local const std::shared_ptr<const void> t_liveness = std::make_shared<char>(0);
    return t_liveness;
}

constexpr const char* kBusyText = "Could not get lock on ZazizLocksByThreadIdList mutex.";

std::atomic<NBStatusReportHook> g_statusReportHook{nullptr};

}  // namespace

uint32_t NBCurrentThreadId() {
    // A system call each time was most of a read lock's cost; a thread's id
    // does not change while it runs.
    thread_local const uint32_t id = static_cast<uint32_t>(gettid());
    return id;
}

std::weak_ptr<const void> NBCurrentThreadLiveness() {
    return CurrentLiveness();
}

struct CHVZazizLocksByThreadIdList::State {
    struct Entry {
        uint32_t m_nThreadId;
        CHVDateTime m_when;
        std::weak_ptr<const void> m_liveness;
        // The liveness object's address names the thread: it cannot be
        // reused while this entry's weak pointer keeps its block.
        const void* m_pOwner;
    };

    CNBMutex m_mutex;
    // Atomic because SetMutexTimeout writes it without holding m_mutex.
    std::atomic<int32_t> m_nMutexTimeoutMs{kMutexTimeoutMs};
    // Under m_mutex.
    std::unordered_map<uint64_t, Entry> m_entries;
    // Entries per thread token, so the nested-read check needs no scan of the table. Remove erases
    // an owner whose count reaches 0, so a key's presence alone means an entry exists.
    std::unordered_map<const void*, int32_t> m_entriesPerOwner;
    uint64_t m_nLastToken = 0;

    // The entry count for waiters, written under m_mutex and m_emptyLock
    // (taken in that order), read under m_emptyLock alone.
    std::mutex m_emptyLock;
    std::condition_variable m_emptied;
    size_t m_nCount = 0;

    // The caller owns the guard, so on success the mutex stays held after this returns, until that
    // guard is destroyed.
    bool Lock(CNBMutexMgr& guard) {
        if (guard.GetLock(m_nMutexTimeoutMs)) {
            return true;
        }
        LogServerMessage(kLogError, kBusyText);
        return false;
    }

    // The caller holds m_mutex. The counter is raised before use, so the first token is 1 and 0
    // stays free to mean failure. A thread that adds twice may get tokens 1 and 2 with an owner
    // count of 2; deleting token 1 leaves a count of 1, and the thread still qualifies for nested
    // reads.
    uint64_t Add(const CHVDateTime& when) {
        const std::shared_ptr<const void>& liveness = CurrentLiveness();
        const uint64_t token = ++m_nLastToken;
        m_entries.emplace(token, Entry{NBCurrentThreadId(), when, liveness, liveness.get()});
        ++m_entriesPerOwner[liveness.get()];
        CountChanged();
        return token;
    }

    // Leaves the published count alone so that a sweep can publish once for many removals. The
    // caller must call CountChanged afterwards, or waiters go on seeing the old count. The owner
    // is looked up first because the erase destroys the entry that names it.
    void Remove(std::unordered_map<uint64_t, Entry>::iterator it) {
        auto owner = m_entriesPerOwner.find(it->second.m_pOwner);
        if (owner != m_entriesPerOwner.end() && --owner->second == 0) {
            m_entriesPerOwner.erase(owner);
        }
        m_entries.erase(it);
    }

    void Clear() {
        m_entries.clear();
        m_entriesPerOwner.clear();
        CountChanged();
    }

    // Call with m_mutex held, after each change to the table. Writing the count under m_emptyLock
    // means a waiter cannot test the old count and then fall asleep past the notification. Several
    // threads may be waiting for empty, hence notify_all.
    void CountChanged() {
        bool empty;
        {
            std::lock_guard<std::mutex> lock(m_emptyLock);
            m_nCount = m_entries.size();
            empty = m_nCount == 0;
        }
        if (empty) {
            m_emptied.notify_all();
        }
    }

    bool HasEntryOfCurrentThread() const {
        return m_entriesPerOwner.count(CurrentLiveness().get()) != 0;
    }
};

CHVZazizLocksByThreadIdList::CHVZazizLocksByThreadIdList() : m_pState(std::make_unique<State>()) {}

CHVZazizLocksByThreadIdList::~CHVZazizLocksByThreadIdList() = default;

uint64_t CHVZazizLocksByThreadIdList::AddLock(const CHVDateTime& when) {
    try {
        CNBMutexMgr guard(&m_pState->m_mutex);
        return m_pState->Lock(guard) ? m_pState->Add(when) : 0;
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVZazizLocksByThreadIdList::AddLock");
        return 0;
    }
}

uint64_t CHVZazizLocksByThreadIdList::AddNestedLock(const CHVDateTime& when) {
    try {
        CNBMutexMgr guard(&m_pState->m_mutex);
        // The order matters: the owner table may be read only once the lock is held. The thread's
        // own entry means the list is not empty at this point, so a nested add never turns an
        // empty list into an occupied one.
        if (!m_pState->Lock(guard) || !m_pState->HasEntryOfCurrentThread()) {
            return 0;
        }
        return m_pState->Add(when);
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVZazizLocksByThreadIdList::AddNestedLock");
        return 0;
    }
}

// The token alone picks the entry; the calling thread is not compared with the one that added it.
// A second delete of the same token finds nothing and answers false.
bool CHVZazizLocksByThreadIdList::DeleteLock(uint64_t token) {
    try {
        CNBMutexMgr guard(&m_pState->m_mutex);
        if (!m_pState->Lock(guard)) {
            return false;
        }
        auto it = m_pState->m_entries.find(token);
        if (it == m_pState->m_entries.end()) {
            return false;
        }
        m_pState->Remove(it);
        m_pState->CountChanged();
        return true;
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVZazizLocksByThreadIdList::DeleteLock");
        return false;
    }
}

int32_t CHVZazizLocksByThreadIdList::CleanUpInvalidLocks() {
    try {
        std::vector<uint32_t> swept;
        {
            CNBMutexMgr guard(&m_pState->m_mutex);
            if (!m_pState->Lock(guard)) {
                return 0;
            }
            for (auto it = m_pState->m_entries.begin(); it != m_pState->m_entries.end();) {
                // Erasing invalidates only the erased iterator, so the successor is fetched before
                // Remove.
                auto next = std::next(it);
                // Judged by the token and not by the thread id, which the kernel can give to a new
                // thread.
                if (it->second.m_liveness.expired()) {
                    swept.push_back(it->second.m_nThreadId);
                    m_pState->Remove(it);
                }
                it = next;
            }
            if (!swept.empty()) {
                m_pState->CountChanged();
            }
        }
        // Logged once the list is free again: the log writer takes locks of
        // its own.
        const uint32_t self = NBCurrentThreadId();
        // One line per entry, not per thread: a thread that ended with two entries is logged twice
        // and counts as two in the answer.
        for (uint32_t threadId : swept) {
            CNBString text;
            text.Format(96, "Thread %d deleted read lock from unused thread %d.",
                        static_cast<int32_t>(self), static_cast<int32_t>(threadId));
            LogServerMessage(kLogUnusualActivity, text.GetText());
        }
        return static_cast<int32_t>(swept.size());
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVZazizLocksByThreadIdList::CleanUpInvalidLocks");
        return 0;
    }
}

// Drops entries of live readers too and wakes the waiters; a later DeleteLock with one of the
// dropped tokens answers false. If the mutex cannot be had, the list stays as it was.
void CHVZazizLocksByThreadIdList::EmptyListAndDeleteContents() {
    try {
        CNBMutexMgr guard(&m_pState->m_mutex);
        if (m_pState->Lock(guard)) {
            m_pState->Clear();
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError,
                           "CHVZazizLocksByThreadIdList::EmptyListAndDeleteContents");
    }
}

// Spurious wake-ups only repeat the test and do not extend the time-out; with 0 the call answers
// at once from the current count. True describes the moment of the test: nothing here stops a
// reader from being added right after the return.
bool CHVZazizLocksByThreadIdList::WaitUntilEmpty(int32_t timeoutMs) {
    State& state = *m_pState;
    std::unique_lock<std::mutex> lock(state.m_emptyLock);
    auto empty = [&state] { return state.m_nCount == 0; };
    if (timeoutMs < 0) {
        state.m_emptied.wait(lock, empty);
        return true;
    }
    return state.m_emptied.wait_for(lock, std::chrono::milliseconds(timeoutMs), empty);
}

// False can also mean that the list was busy, so it does not prove that the thread has no entry.
bool CHVZazizLocksByThreadIdList::HasEntryOfCurrentThread() {
    try {
        CNBMutexMgr guard(&m_pState->m_mutex);
        return m_pState->Lock(guard) && m_pState->HasEntryOfCurrentThread();
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVZazizLocksByThreadIdList::HasEntryOfCurrentThread");
        return false;
    }
}

// Reads the published count, so it does not wait for the list mutex even while another thread
// holds that for long.
int32_t CHVZazizLocksByThreadIdList::GetCount() {
    std::lock_guard<std::mutex> lock(m_pState->m_emptyLock);
    return static_cast<int32_t>(m_pState->m_nCount);
}

void CHVZazizLocksByThreadIdList::AppendReport(CNBString& out) {
    try {
        // Copied under the mutex, then sorted and formatted without it, so that a long report does
        // not hold up readers.
        std::vector<std::pair<uint64_t, State::Entry>> entries;
        {
            CNBMutexMgr guard(&m_pState->m_mutex);
            if (!m_pState->Lock(guard)) {
                out += kBusyText;
                out += "\r\n";
                return;
            }
            entries.assign(m_pState->m_entries.begin(), m_pState->m_entries.end());
        }
        // Tokens rise with each add, so their order is the order of arrival.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Taken once, so all ages in a report refer to the same moment.
        const CHVDateTime now(CHVBaseDateTime::kKindNow);
        for (const auto& [token, entry] : entries) {
            CNBString when, line;
            entry.m_when.GetXmlText(when);
            line.Format(160, " Read lock: Thread: %u Since: %s [%.1f secs]\r\n", entry.m_nThreadId,
                        when.GetText(), now.SecondsSince(entry.m_when));
            out += line;
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVZazizLocksByThreadIdList::AppendReport");
    }
}

void CHVZazizLocksByThreadIdList::SetMutexTimeout(int32_t timeoutMs) {
    m_pState->m_nMutexTimeoutMs = timeoutMs;
}

CNBSyncObject& CHVZazizLocksByThreadIdList::GetMutexForTest() {
    return m_pState->m_mutex;
}

void SetStatusReportHook(NBStatusReportHook hook) {
    g_statusReportHook.store(hook);
}

void GenerateStatusReport(const char* callerPart) {
    // Loaded once into a local: a hook cleared by another thread between the test and the call
    // cannot lead to a call through null.
    if (NBStatusReportHook hook = g_statusReportHook.load()) {
        hook(callerPart);
    } else {
        LogServerMessage(kLogUnusualActivity, callerPart);
    }
}
