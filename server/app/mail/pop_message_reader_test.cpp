/*
 * These tests push raw POP3 bytes through CNBPopMessageReader in pieces of chosen sizes and
 * compare the result with what the caller should see. FeedPopReader drives the reader until it is
 * done or the bytes run out and copies its state into a PopReaderRun. Each test then checks one
 * rule: unstuffing and the end line, the line and byte limits, or the announced size.
 */
#include "server/app/mail/pop_message_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A copy of the reader's final state, needed because the reader itself is local to FeedPopReader
// and gone when that returns.
struct PopReaderRun {
    std::string message;
    size_t used = 0;
    bool done = false;
    size_t longLine = 0;
    bool overLimit = false;
};

// Feeds the wire bytes in pieces of the given size, as reads may cut them.
PopReaderRun FeedPopReader(const std::string& wire, size_t piece, int64_t limit = 0,
                           int64_t announced = 0) {
    CNBPopMessageReader reader(announced, limit);
    PopReaderRun run;
    while (run.used < wire.size() && !reader.IsDone()) {
        const size_t n = std::min(piece, wire.size() - run.used);
        const size_t took = reader.Feed(wire.data() + run.used, n);
        run.used += took;
        // Using fewer bytes than offered means the end line fell inside this piece, so run.used
        // now marks where the untouched rest begins.
        if (took < n) {
            break;
        }
    }
    run.done = reader.IsDone();
    run.message = reader.GetMessage();
    run.longLine = reader.GetLongLineLength();
    run.overLimit = reader.IsOverLimit();
    return run;
}

TEST(PopMessageReaderTest, LinesAreUnstuffedAndTheEndLineLeavesTheRestWhateverTheCuts) {
    const std::string wire =
        "Subject: dots\r\n"
        "..leading dot\r\n"
        "...two\r\n"
        ". not the end\r\n"
        "\r\n"
        ".\r\n"
        "+OK next status\r\n";
    const std::string expected = "Subject: dots\r\n.leading dot\r\n..two\r\n. not the end\r\n\r\n";
    // A piece of 1 splits every CR from its LF and every dot from its line, while wire.size()
    // hands over everything, next status line included, in one call.
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{16}, wire.size()}) {
        SCOPED_TRACE(piece);
        const PopReaderRun run = FeedPopReader(wire, piece);
        EXPECT_TRUE(run.done);
        EXPECT_EQ(run.message, expected);
        // The status line after the message is not taken.
        EXPECT_EQ(wire.substr(run.used), "+OK next status\r\n");
    }
}

TEST(PopMessageReaderTest, BadMailIsReadToItsEndButNotKept) {
    const std::string longLine(1001, 'x');  // 1001 with its CR: still allowed
    const std::string tooLong(1001, 'y');   // 1002 with its CR
    // The byte cases count line ends but not the end line: 12 + 12 = 24 bytes pass a limit of 20,
    // while 12 + 9 = 21 bytes just fit a limit of 21. The cases with limit 0 expect no cap.
    struct Case {
        const char* what;
        std::string wire;
        int64_t limit;
        size_t longLine;
        bool overLimit;
        std::string kept;
    } cases[] = {
        {"line at the limit", longLine.substr(1) + "\r\n.\r\n", 0, 0, false,
         longLine.substr(1) + "\r\n"},
        {"LF line at the limit", longLine + "\n.\r\n", 0, 0, false, longLine + "\n"},
        {"line past the limit", "a\r\n" + tooLong + "\r\nb\r\n.\r\n", 0, 1002, false, ""},
        {"data past the byte limit", "0123456789\r\n0123456789\r\n.\r\n", 20, 0, true, ""},
        {"data at the byte limit", "0123456789\r\n0123456\r\n.\r\n", 21, 0, false,
         "0123456789\r\n0123456\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of 300 spread a line of about 1000 characters over several Feed calls, and the
        // added "+OK" must stay unused.
        const PopReaderRun run = FeedPopReader(c.wire + "+OK", 300, c.limit);
        EXPECT_TRUE(run.done);
        EXPECT_EQ(run.longLine, c.longLine);
        EXPECT_EQ(run.overLimit, c.overLimit);
        EXPECT_EQ(run.message, c.kept);
        EXPECT_EQ(c.wire.size(), run.used);
    }
}

TEST(PopMessageReaderTest, AnnouncedSizeIsNotTrusted) {
    // A server announcing far more or far less than it sends changes nothing.
    const std::string wire = "Subject: s\r\n\r\nbody\r\n.\r\n";
    for (const int64_t announced : {int64_t{0}, int64_t{3}, int64_t{1} << 40}) {
        const PopReaderRun run = FeedPopReader(wire, 5, 0, announced);
        EXPECT_TRUE(run.done);
        EXPECT_EQ(run.message, "Subject: s\r\n\r\nbody\r\n");
    }
    // Data without its end line is not a message yet.
    EXPECT_FALSE(FeedPopReader("Subject: s\r\n..\r\n", 4).done);
}

}  // namespace
