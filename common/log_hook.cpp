#include "common/log_hook.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>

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

}  // namespace

NBLogHook SetLogServerMessageHook(NBLogHook hook) {
    return g_logHook.exchange(hook ? hook : &DefaultLog);
}

void LogServerMessage(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                      const char* userName) {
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

NBDebugSignalHook SetDebugSignalHook(NBDebugSignalHook hook) {
    return g_debugHook.exchange(hook);
}

void DebugSignal(const char* text) {
    if (NBDebugSignalHook hook = g_debugHook.load()) {
        hook(text);
    }
}
