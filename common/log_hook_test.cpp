/*
 * Checks that entries logged under nested deferral scopes reach the hook only when the outermost
 * scope ends, in order and with their null fields intact, while another thread's entry goes out at
 * once.
 */
#include "common/log_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DeferredLogScopeTest, EntriesWaitForTheOutermostScopeAndKeepTheirFields) {
    std::vector<std::string> seen;
    // A lambda converts to the hook's function pointer only without captures, so it reaches the
    // local vector through this static pointer.
    static std::vector<std::string>* s_seen = nullptr;
    s_seen = &seen;
    const NBLogHook previous =
        SetLogServerMessageHook([](int32_t kind, const char* text, int32_t errorNumber,
                                   const char* dbDir, const char* userName) {
            s_seen->push_back(std::to_string(kind) + " " + text + " " +
                              std::to_string(errorNumber) + " " + (dbDir ? dbDir : "<none>") + " " +
                              (userName ? userName : "<none>"));
        });
    {
        NBDeferredLogScope outer;
        LogServerMessage(kLogError, "first", 7, "Server Database", nullptr);
        {
            NBDeferredLogScope inner;
            LogServerMessage(kLogWarning, "second", 0, nullptr, "admin");
        }
        EXPECT_TRUE(seen.empty());
        // Another thread is not held back by this one's scope.
        std::thread([] { LogServerMessage(kLogInformation, "elsewhere"); }).join();
        // The thread has been joined, so its entry is complete before the vector is read.
        EXPECT_EQ(seen, std::vector<std::string>{"5 elsewhere 0 <none> <none>"});
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"5 elsewhere 0 <none> <none>",
                                              "2 first 7 Server Database <none>",
                                              "3 second 0 <none> admin"}));
    LogServerMessage(kLogError, "after");
    EXPECT_EQ(seen.back(), "2 after 0 <none> <none>");
    // Puts the old hook back before the vector it writes to goes away.
    SetLogServerMessageHook(previous);
}

}  // namespace
