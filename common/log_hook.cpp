/*
 * Routes log entries and debug signals to replaceable hooks, with stderr as the default target for
 * errors. The hooks are shared by the process, while the deferral state and the without-mail mark
 * belong to each thread. Inside a deferral scope an entry is copied into the thread's queue, and
 * the end of the outermost scope replays the queue in order. Each queued entry carries the mark it
 * was logged under, because the scope that set the mark may have ended by then.
 */
#include "common/log_hook.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

void DefaultLog(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                const char* userName) {
    if (kind != kLogSevereError && kind != kLogError) {
        return;
    }
    std::fprintf(stderr, "%s: %s", kind == kLogSevereError ? "Severe Error" : "Error",
                 text ? text : "");
    if (errorNumber != 0) {
        std::fprintf(stderr, " (error number %d)", errorNumber);
    }
    if (dbDir && *dbDir) {
        std::fprintf(stderr, " DbDir=%s", dbDir);
    }
    if (userName && *userName) {
        std::fprintf(stderr, " UserName=%s", userName);
    }
    std::fputc('\n', stderr);
}

std::atomic<NBLogHook> g_logHook{&DefaultLog};
std::atomic<NBDebugSignalHook> g_debugHook{nullptr};

// Holds copies, since the caller's strings may be gone at replay. The two flags keep a null
// pointer apart from an empty string.
struct SDeferredEntry {
    int32_t kind;
    std::string text;
    int32_t errorNumber;
    bool hasDbDir;
    std::string dbDir;
    bool hasUserName;
    std::string userName;
    bool withoutMail;
};

struct SDeferredLog {
    int32_t depth = 0;
    std::vector<SDeferredEntry> entries;
};

thread_local SDeferredLog t_deferredLog;
thread_local bool t_bWithoutMail = false;

// Marks the entries handed to the hook in its scope as not to be mailed.
class CLogWithoutMailScope {
public:
    // Remembers the earlier mark, so nested scopes restore it correctly.
    explicit CLogWithoutMailScope(bool on) : m_bBefore(t_bWithoutMail) { t_bWithoutMail = on; }
    ~CLogWithoutMailScope() { t_bWithoutMail = m_bBefore; }
    CLogWithoutMailScope(const CLogWithoutMailScope&) = delete;
    CLogWithoutMailScope& operator=(const CLogWithoutMailScope&) = delete;

private:
    bool m_bBefore;
};

// Returns false when the entry could not be stored, for instance for lack of memory; the caller
// then logs it at once instead of losing it.
bool DeferEntry(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                const char* userName) {
    try {
        t_deferredLog.entries.push_back({kind, text, errorNumber, dbDir != nullptr,
                                         dbDir ? dbDir : "", userName != nullptr,
                                         userName ? userName : "", t_bWithoutMail});
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

NBLogHook SetLogServerMessageHook(NBLogHook hook) {
    // Null is replaced by the default, so the stored hook can be called without a check.
    return g_logHook.exchange(hook ? hook : &DefaultLog);
}

void LogServerMessage(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                      const char* userName) {
    if (t_deferredLog.depth > 0 &&
        DeferEntry(kind, text ? text : "", errorNumber, dbDir, userName)) {
        return;
    }
    g_logHook.load()(kind, text ? text : "", errorNumber, dbDir, userName);
}

void LogUnexpectedError(int32_t kind, const char* place, int32_t errorNumber, const char* dbDir,
                        const char* userName) {
    try {
        std::string text = "An unexpected error occurred in ";
        text += place ? place : "";
        LogServerMessage(kind, text.c_str(), errorNumber, dbDir, userName);
    } catch (...) {
        // Logging must never take its caller down.
    }
}

void LogServerMessageWithoutMail(int32_t kind, const char* text, int32_t errorNumber) {
    CLogWithoutMailScope withoutMail(true);
    LogServerMessage(kind, text, errorNumber);
}

void LogUnexpectedErrorWithoutMail(int32_t kind, const char* place, int32_t errorNumber) {
    CLogWithoutMailScope withoutMail(true);
    LogUnexpectedError(kind, place, errorNumber);
}

bool IsLogEntryWithoutMail() {
    return t_bWithoutMail;
}

NBDebugSignalHook SetDebugSignalHook(NBDebugSignalHook hook) {
    return g_debugHook.exchange(hook);
}

void DebugSignal(const char* text) {
    // Loaded once into a local, so another thread clearing the hook cannot make it null between
    // the test and the call.
    if (NBDebugSignalHook hook = g_debugHook.load()) {
        hook(text);
    }
}

NBDeferredLogScope::NBDeferredLogScope() {
    ++t_deferredLog.depth;
}

NBDeferredLogScope::~NBDeferredLogScope() {
    if (--t_deferredLog.depth > 0) {
        return;
    }
    std::vector<SDeferredEntry> entries;
    // The queue is emptied before any hook runs. The depth is 0 by now, and a hook that opens a
    // deferral scope of its own fills a fresh queue, not the vector being walked.
    entries.swap(t_deferredLog.entries);
    // An exception leaving a destructor would terminate the process.
    try {
        for (const SDeferredEntry& entry : entries) {
            CLogWithoutMailScope withoutMail(entry.withoutMail);
            // The hook is looked up at replay, so an entry goes to the one installed now, not when
            // it was logged.
            g_logHook.load()(entry.kind, entry.text.c_str(), entry.errorNumber,
                             entry.hasDbDir ? entry.dbDir.c_str() : nullptr,
                             entry.hasUserName ? entry.userName.c_str() : nullptr);
        }
    } catch (...) {
        // Logging must never take its caller down.
    }
}
