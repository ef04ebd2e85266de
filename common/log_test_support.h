/*
 * Gathers log entries for a test between the construction and destruction of a LogCapture. Capture
 * is static and so has no object to write to; the entries and their mutex are therefore shared by
 * all instances, and constructing another one clears them. Nested captures must end in reverse
 * order for the saved hooks to be restored correctly.
 */
#pragma once
// Test helper: collects what LogServerMessage writes while it lives, each
// entry as "<kind> <text>".

#include <mutex>
#include <string>
#include <vector>

#include "common/log_hook.h"

namespace nb_log_test {

class LogCapture {
public:
    LogCapture() {
        {
            std::lock_guard<std::mutex> lock(Lock());
            Entries().clear();
        }
        m_previous = SetLogServerMessageHook(Capture);
    }
    ~LogCapture() { SetLogServerMessageHook(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(Lock());
        return Entries();
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Entries() {
        static std::vector<std::string> entries;
        return entries;
    }
    static void Capture(int32_t kind, const char* text, int32_t, const char*, const char*) {
        std::lock_guard<std::mutex> lock(Lock());
        // A null text is stored as empty: kind 2 gives "2 ".
        Entries().push_back(std::to_string(kind) + " " + (text ? text : ""));
    }

    NBLogHook m_previous = nullptr;
};

}  // namespace nb_log_test
