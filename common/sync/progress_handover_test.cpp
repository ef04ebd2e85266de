// The hand-over between a worker and the user-interface thread: every text
// arrives once and in order while the other side drains, and the result is
// seen once done is.
#include "common/sync/progress_handover.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ProgressHandoverTest, DrainingWhileTheWorkerAppendsLosesNothing) {
    constexpr int kTexts = 5000;
    CNBProgressHandover handover;
    std::thread worker([&] {
        for (int i = 0; i < kTexts; ++i) {
            handover.Append(std::to_string(i));
        }
        handover.Finish(7);
    });
    std::vector<std::string> seen;
    bool done = false;
    while (!done) {
        // Done before the last drain: texts appended just before Finish
        // still come.
        done = handover.IsDone();
        for (std::string& text : handover.TakeTexts()) {
            seen.push_back(std::move(text));
        }
    }
    worker.join();
    EXPECT_EQ(handover.GetResult(), 7);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kTexts));
    for (int i = 0; i < kTexts; ++i) {
        ASSERT_EQ(seen[i], std::to_string(i));
    }
    EXPECT_TRUE(handover.TakeTexts().empty());
}

TEST(ProgressHandoverTest, ResetClearsTextsAndDone) {
    CNBProgressHandover handover;
    handover.Append("left");
    handover.Finish(1);
    handover.Reset();
    EXPECT_FALSE(handover.IsDone());
    EXPECT_EQ(handover.GetResult(), 0);
    EXPECT_TRUE(handover.TakeTexts().empty());
}

}  // namespace
