#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "common/log_hook.h"
#include "serverbase/locks/cache_core_test_support.h"

namespace {

TEST(CacheTexts, MakeUniqueNameCutsTheBaseToFit) {
    struct Case {
        const char* base;
        int32_t number;
        int32_t maxLength;
        const char* expected;
    };
    const Case cases[] = {
        {"Bugs", 12, 6, "Bug.12"},
        {"Bugs", 2, 32, "Bugs.2"},
        {"Bugs", 7, 6, "Bugs.7"},
        // No room for the base at all: the suffix alone.
        {"Bugs", 123, 3, ".123"},
        {"", 4, 10, ".4"},
        {nullptr, 4, 10, ""},
    };
    for (const Case& c : cases) {
        CNBString out("stale");
        CHalvornDbCacheCore::MakeUniqueName(c.base, out, c.number, c.maxLength);
        EXPECT_STREQ(out.GetText(), c.expected) << (c.base ? c.base : "(null)") << " " << c.number;
    }
}

TEST(CacheTexts, QuoteTextLinesQuotesEachLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"a\r\nb", ">a\r\n>b"},
        {"a\rb\r", ">a\r>b\r"},
        {"one", ">one"},
        {"a\r\n\r\nb", ">a\r\n>\r\n>b"},
        // A bare line feed does not end a line.
        {"a\nb", ">a\nb"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CNBString out("x");
        CHalvornDbCacheCore::QuoteTextLines(c.text, out);
        EXPECT_EQ(std::string(out.GetText()), std::string("x") + c.expected) << c.text;
    }
    CNBString out;
    CHalvornDbCacheCore::QuoteTextLines(nullptr, out);
    EXPECT_TRUE(out.IsEmpty());
}

// Every argument the log hook is given, to see folder and user name.
struct LoggedEntry {
    int32_t kind;
    std::string text;
    int32_t errorNumber;
    std::string folder;
    std::string userName;
    bool hasUserName;
};

class CacheLogTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = SetLogServerMessageHook(Record); }
    void TearDown() override { SetLogServerMessageHook(m_previous); }

    static std::vector<LoggedEntry> Take() {
        std::lock_guard<std::mutex> guard(Mutex());
        return std::move(Entries());
    }

    NBTestCacheCore cache;

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<LoggedEntry>& Entries() {
        static std::vector<LoggedEntry> entries;
        return entries;
    }
    static void Record(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                       const char* userName) {
        std::lock_guard<std::mutex> guard(Mutex());
        Entries().push_back({kind, text ? text : "", errorNumber, dbDir ? dbDir : "",
                             userName ? userName : "", userName != nullptr});
    }

    NBLogHook m_previous = nullptr;
};

TEST_F(CacheLogTest, CacheMessagesNameTheFolderAndTheUser) {
    cache.userNames[12] = "Ada Byron";
    cache.LogCacheMessage(kLogWarning, "first", 42, 12);
    cache.LogCacheMessage(kLogError, "second", 0, -1);
    cache.LogJoinedCacheMessage(kLogError, "Unable to go because ", "it rained.", 7);

    const std::vector<LoggedEntry> entries = Take();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, kLogWarning);
    EXPECT_EQ(entries[0].text, "first");
    EXPECT_EQ(entries[0].errorNumber, 42);
    EXPECT_EQ(entries[0].folder, "/projects/alpha");
    EXPECT_EQ(entries[0].userName, "Ada Byron");
    for (size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].folder, "/projects/alpha");
        EXPECT_FALSE(entries[i].hasUserName);
    }
    EXPECT_EQ(entries[2].text, "Unable to go because it rained.");
    EXPECT_EQ(entries[2].errorNumber, 7);
}

}  // namespace
