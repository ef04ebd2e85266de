/*
 * Checks the stored byte layout and the size and cascade arithmetic against literal values,
 * without creating a window. Expected bytes come from the Bytes helper, so an error made alike in
 * Encode and Decode still shows up. The table-driven tests run their cases through one loop, and
 * where a case has a label or a length it is traced to identify a failure.
 */
#include "client/shell/bases/window_position.h"

#include <gtest/gtest.h>

#include <string>

namespace nb_window_position_test {

// Little-endian bytes written out by hand, not by the code under test.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        // The cast keeps the low eight bits, so callers can write 0xFF or 0x80 as plain ints
        // whether or not char is signed.
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

TEST(WindowPositionTest, EncodesTwentyTwoLittleEndianBytes) {
    struct Case {
        const char* what;
        CNBWindowPosition position;
        std::string bytes;
    };
    const Case cases[] = {
        {"maximised, visible",
         {1, CNBWindowPosition::kMaximised, QRect(QPoint(10, 20), QPoint(309, 219))},
         Bytes({1, 0, 0, 0, 1, 0, 10, 0, 0, 0, 20, 0, 0, 0, 0x36, 1, 0, 0, 0xDC, 0, 0, 0})},
        {"minimised, hidden, wide",
         {0, CNBWindowPosition::kMinimised, QRect(300, 2, 70000, 8)},
         Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0x2C, 1, 0, 0, 2, 0, 0, 0, 0x9C, 0x12, 1, 0, 10, 0, 0, 0})},
        // The far edges stay where they were: the rectangle grows.
        {"negative left and top stored as 0",
         {1, 0, QRect(-30, -5, 100, 50)},
         Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70, 0, 0, 0, 45, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.position.Encode(), c.bytes);
        // Only the visible value and the state are compared after decoding. The rectangle need not
        // survive the round trip: a left of -30 is stored as 0 and comes back as 0.
        CNBWindowPosition back;
        ASSERT_TRUE(CNBWindowPosition::Decode(c.bytes, back));
        EXPECT_EQ(back.nVisible, c.position.nVisible);
        EXPECT_EQ(back.nState, c.position.nState);
    }
}

TEST(WindowPositionTest, DecodesOnlyTwentyTwoBytes) {
    const std::string good =
        Bytes({2, 0, 0, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 105, 0, 0, 0, 56, 0, 0, 0});
    CNBWindowPosition position;
    ASSERT_TRUE(CNBWindowPosition::Decode(good, position));
    // Decode passes the visible value through as a number, so 2 is not reduced to 1.
    EXPECT_EQ(position.nVisible, 2);
    // The stored far edges are exclusive: 105 - 5 gives width 100 and 56 - 6 gives height 50.
    EXPECT_EQ(position.rect, QRect(5, 6, 100, 50));

    // Lengths 0, 21, 23 and 4. Four bytes would be enough for the visible field alone, so that
    // case catches a decoder that writes fields before it checks the length.
    for (const std::string& bad :
         {std::string(), good.substr(0, 21), good + '\0', std::string(4, '\1')}) {
        SCOPED_TRACE(bad.size());
        CNBWindowPosition untouched;
        untouched.nVisible = 7;
        EXPECT_FALSE(CNBWindowPosition::Decode(bad, untouched));
        EXPECT_EQ(untouched.nVisible, 7);
    }
}

TEST(WindowPositionTest, ReversedOrHugeEdgesDecodeAsEmpty) {
    // Right short of left; bottom 2^31 - 1 from top -2^31.
    const std::string bytes =
        Bytes({1, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0x80, 50, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    CNBWindowPosition position;
    ASSERT_TRUE(CNBWindowPosition::Decode(bytes, position));
    // 50 - 100 is -50, which is raised to 0.
    EXPECT_EQ(position.rect.width(), 0);
    EXPECT_EQ(position.rect.top(), INT32_MIN);
    // The true difference is 2^32 - 1, cut to INT32_MAX. Taken in 32 bits it would wrap to -1 and
    // the height would come out as 0.
    EXPECT_EQ(position.rect.height(), INT32_MAX);
}

TEST(WindowPositionTest, DefaultSizeTakesTheMiddleValues) {
    struct Case {
        QSize defaultSize, client, current, expected;
    };
    // Width and height are chosen separately. In the third case the width is the middle of 620,
    // 500 and 700, the height that of 430, 900 and 100, and both happen to be the default.
    const Case cases[] = {
        {{620, 430}, {500, 300}, {200, 100}, {500, 300}},   // the client limits
        {{620, 430}, {1200, 900}, {200, 100}, {620, 430}},  // the default fits
        {{620, 430}, {500, 900}, {700, 100}, {620, 430}},   // the window is larger
        {{620, 430}, {0, 0}, {200, 100}, {200, 100}},       // no client yet
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NBDefaultWindowSize(c.defaultSize, c.client, c.current), c.expected);
    }
}

TEST(WindowPositionTest, CascadeStepsAndWrapsByTheClient) {
    struct Case {
        const char* what;
        QRect window;
        QSize client;
        uint16_t count;
        QPoint expected;
    };
    // With count 20 the offset is 480: it stays 480 within a width of 500 and wraps to 180 in a
    // height of 300. With count 65535 it is 1572840, which leaves 840 and 640; an offset held in
    // 16 bits would give other remainders.
    const Case cases[] = {
        {"first stays", {30, 40, 200, 100}, {800, 600}, 0, {30, 40}},
        {"second", {30, 40, 200, 100}, {800, 600}, 1, {54, 64}},
        {"fifth", {0, 0, 200, 100}, {800, 600}, 4, {96, 96}},
        {"wraps each way", {0, 0, 200, 100}, {500, 300}, 20, {480, 180}},
        {"wraps past the width", {490, 10, 200, 100}, {500, 300}, 1, {14, 34}},
        {"counts past 16 bits of offset", {0, 0, 10, 10}, {1000, 700}, 65535, {840, 640}},
        {"no client width", {30, 40, 200, 100}, {0, 600}, 3, {30, 40}},
        {"no client at all", {30, 40, 200, 100}, {0, 0}, 3, {30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NBCascadePosition(c.window, c.client, c.count), c.expected);
    }
}

}  // namespace nb_window_position_test
