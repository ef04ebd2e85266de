#pragma once
// Which threads hold a project cache's read lock. A writer waits for the list
// to empty; entries of threads that have ended are swept so that a reader
// that died holding its entry cannot stall writers for ever. A live reader
// keeps its entry however old it is: dropping it would let a writer change
// lists under it.
//
//     uint64_t token = readers.AddLock(now);   // 0: the list was busy
//     ...                                       // read
//     readers.DeleteLock(token);
//
// Every operation takes the list's own mutex within kMutexTimeoutMs and logs
// "Could not get lock on ZazizLocksByThreadIdList mutex." when it cannot.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/time/date_time.h"

class CNBSyncObject;

// The kernel's id of the calling thread (gettid), as texts and error numbers
// show it.
uint32_t NBCurrentThreadId();

// A token that lives as long as the calling thread: the weak pointer expires
// when the thread ends, whatever kind of thread it was.
std::weak_ptr<const void> NBCurrentThreadLiveness();

class CHVZazizLocksByThreadIdList {
public:
    static constexpr int32_t kMutexTimeoutMs = 5000;

    CHVZazizLocksByThreadIdList();
    ~CHVZazizLocksByThreadIdList();
    CHVZazizLocksByThreadIdList(const CHVZazizLocksByThreadIdList&) = delete;
    CHVZazizLocksByThreadIdList& operator=(const CHVZazizLocksByThreadIdList&) = delete;

    // Adds an entry of the calling thread stamped `when`; its key, never 0.
    // 0 when the list's mutex could not be had or the add threw.
    uint64_t AddLock(const CHVDateTime& when);
    // AddLock, but only when the calling thread has an entry already (a nested
    // read); 0 otherwise, with nothing added. Checked and added under one hold
    // of the list's mutex.
    uint64_t AddNestedLock(const CHVDateTime& when);
    // Removes the entry with this key; false when there is none (0 included).
    bool DeleteLock(uint64_t token);
    // Removes the entries of threads that have ended, each logged (Unusual
    // Activity) "Thread %d deleted read lock from unused thread %d."; answers
    // how many were removed.
    int32_t CleanUpInvalidLocks();
    void EmptyListAndDeleteContents();

    // Waits until the list is empty or the time-out passes (a negative one
    // waits without limit); true when it is empty.
    bool WaitUntilEmpty(int32_t timeoutMs);
    bool HasEntryOfCurrentThread();
    int32_t GetCount();
    // One line per entry, oldest first: thread id, registration time and age
    // in seconds, for the server status report.
    void AppendReport(CNBString& out);

    // The bound of the list's mutex (kMutexTimeoutMs unless set); tests
    // shorten it.
    void SetMutexTimeout(int32_t timeoutMs);
    // The list's mutex, for a test that holds it to see the list busy.
    CNBSyncObject& GetMutexForTest();

private:
    struct State;
    std::unique_ptr<State> m_pState;
};

// The server status report. The server installs a writer that adds its
// databases, threads and sessions to the caller's part; without one the
// caller's part is logged. Failed cache locks call this.
using NBStatusReportHook = void (*)(const char* callerPart);
void SetStatusReportHook(NBStatusReportHook hook);
void GenerateStatusReport(const char* callerPart);
