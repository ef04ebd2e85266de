#include "common/nb_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/log_hook.h"

namespace {

TEST(NBUtilTest, ParseLongReadsLikeScanf) {
    struct Case {
        const char* text;
        int expectedCount;
        int32_t expected;
    } cases[] = {
        {"42", 1, 42},
        {"  -17abc", 1, -17},
        {"+5", 1, 5},
        {"abc", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
        {"99999999999", 1, INT32_MAX},  // clamped, not wrapped
        {"-99999999999", 1, INT32_MIN},
    };
    for (const auto& c : cases) {
        int32_t v = 123;
        EXPECT_EQ(ParseLong(c.text, v), c.expectedCount) << (c.text ? c.text : "null");
        EXPECT_EQ(v, c.expected) << (c.text ? c.text : "null");
    }
}

TEST(NBUtilTest, MoveBytesHandlesOverlapBothWays) {
    char up[] = "abcdef";
    MoveBytes(up, up + 2, 4);
    EXPECT_STREQ(up, "ababcd");
    char down[] = "abcdef";
    MoveBytes(down + 2, down, 4);
    EXPECT_STREQ(down, "cdefef");
}

TEST(NBUtilTest, GrowCapacityStepsThenGrowsGeometrically) {
    EXPECT_EQ(GrowCapacity(512, 612, 1024), 1536u);
    EXPECT_EQ(GrowCapacity(512, 3000, 1024), 3584u);  // one resize for a large write
    EXPECT_EQ(GrowCapacity(512, 100, 1024), 512u);
    EXPECT_EQ(GrowCapacity(1 << 20, (1 << 20) + 1, 1024), (1u << 20) * 3 / 2);
}

std::string g_utilLogged;

void CaptureUtilLog(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                    const char* userName) {
    g_utilLogged = std::to_string(kind) + "|" + text + "|" + std::to_string(errorNumber) + "|" +
                   (dbDir ? dbDir : "-") + "|" + (userName ? userName : "-");
}

TEST(LogHookTest, UnexpectedErrorNamesThePlace) {
    NBLogHook previous = SetLogServerMessageHook(&CaptureUtilLog);
    LogUnexpectedError(kLogError, "CProject::Load", 5, "/data/p1", nullptr);
    EXPECT_EQ(g_utilLogged, "2|An unexpected error occurred in CProject::Load|5|/data/p1|-");
    LogServerMessage(kLogInformation, "ready");
    EXPECT_EQ(g_utilLogged, "5|ready|0|-|-");
    SetLogServerMessageHook(previous);
}

}  // namespace
