#pragma once
// Logging and debug-signal hooks. The foundation library logs through a hook
// that each program installs (the issue server routes it to its message log,
// event log and start-up log); until then entries of kind 1 and 2 go to stderr.

#include <cstdint>

// Log kinds as the programs' logs show them.
enum NBLogKind : int32_t {
    kLogSevereError = 1,
    kLogError = 2,
    kLogWarning = 3,
    kLogUnusualActivity = 4,
    kLogInformation = 5,
    kLogInformation2 = 7,
};

// dbDir and userName may be null.
using NBLogHook = void (*)(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                           const char* userName);

// Installs the program's logger; null restores the default. Returns the previous hook.
NBLogHook SetLogServerMessageHook(NBLogHook hook);

void LogServerMessage(int32_t kind, const char* text, int32_t errorNumber = 0,
                      const char* dbDir = nullptr, const char* userName = nullptr);

// Logs "An unexpected error occurred in <place>"; never throws.
void LogUnexpectedError(int32_t kind, const char* place, int32_t errorNumber = 0,
                        const char* dbDir = nullptr, const char* userName = nullptr);

// The same entries without a database, a user or the error mail.
void LogServerMessageWithoutMail(int32_t kind, const char* text, int32_t errorNumber = 0);
void LogUnexpectedErrorWithoutMail(int32_t kind, const char* place, int32_t errorNumber = 0);
// True inside the hook while it is handed an entry that must not be mailed.
bool IsLogEntryWithoutMail();

// Complaints about misuse of a container (a change to a locked array, a missing
// comparator). The default does nothing; tests and debug builds install one.
using NBDebugSignalHook = void (*)(const char* text);
NBDebugSignalHook SetDebugSignalHook(NBDebugSignalHook hook);
void DebugSignal(const char* text);

// While one lives, what this thread logs is held back and goes out when the
// outermost one ends. A thread that holds a lock the logger's own lock must
// come before (the server's message log is written under the server-database
// lock) declares one before taking that lock, so it logs once it let go.
//
//     NBDeferredLogScope deferLog;          // declared first, ends last
//     CNBMutexMgr guard(&innerLock);
//     guard.GetLock(-1);
//     LogServerMessage(kLogError, "...");   // written after the unlock
class NBDeferredLogScope {
public:
    NBDeferredLogScope();
    ~NBDeferredLogScope();
    NBDeferredLogScope(const NBDeferredLogScope&) = delete;
    NBDeferredLogScope& operator=(const NBDeferredLogScope&) = delete;
};
