/*
 * Checks the owned string list through its joins, its byte form, tokenising, removal and
 * comparators. Most lists come from ListOf; the serialisation tests write to a buffer, then rewind
 * it before reading. The expected texts and bytes are exact, so a change in separators or layout
 * fails here.
 */
#include "common/string_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/nb_string.h"
#include "common/req_buffer.h"

namespace {

// The list cannot be copied, so it is built on the heap; the caller owns it and wraps it in a
// unique_ptr.
CNBStringList* ListOf(std::initializer_list<const char*> texts) {
    auto* list = new CNBStringList;
    for (const char* t : texts) {
        list->AddText(t);
    }
    return list;
}

TEST(CNBStringListTest, JoinAsSentence) {
    struct Case {
        std::initializer_list<const char*> texts;
        bool pair;
        const char* expected;
    } cases[] = {
        {{"a", "b", "c"}, false, "a, b, and c"},
        {{"a", "b"}, true, "a and b"},
        {{"a", "b"}, false, "a, and b"},
        {{"a", "", "b"}, true, "a and b"},
        {{"a"}, false, "a"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CNBStringList> list(ListOf(c.texts));
        CNBString out;
        // The third and fourth cases differ from the second by one thing each: without the pair
        // form two strings keep the comma, and an empty string between them does not count.
        list->JoinAsSentence(out, c.pair, nullptr, nullptr);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(CNBStringListTest, JoinTakesTheFirstEvenWhenEmpty) {
    std::unique_ptr<CNBStringList> list(ListOf({"", "x", "", "y"}));
    CNBString out("=");
    EXPECT_EQ(list->Join(out, "|", "[", "]", false, nullptr), 3);
    EXPECT_EQ(out, "=[|x|y]");
    CNBString all;
    // With includeEmpty all four strings count, and the null separator puts "\r\n" between them;
    // "or " lands directly before "y".
    EXPECT_EQ(list->Join(all, nullptr, nullptr, nullptr, true, "or "), 4);
    EXPECT_EQ(all, "\r\nx\r\n\r\nor y");
}

TEST(CNBStringListTest, WireFormAndCopyToAppends) {
    std::unique_ptr<CNBStringList> list(ListOf({"ab", ""}));
    CNBReqBuffer b;
    list->WriteToReqBuffer(b);
    // Little-endian count 2, then length 2 with "ab", then length 0 with no text: 4 + 4 + 2 + 4 =
    // 14 bytes, found at offset 11 of the buffer.
    const uint8_t expected[] = {2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0};
    ASSERT_EQ(b.GetLength(), 11 + 14);
    EXPECT_EQ(0, memcmp(b.GetData() + 11, expected, sizeof(expected)));

    std::unique_ptr<CNBStringList> other(ListOf({"z"}));
    list->CopyTo(*other);
    ASSERT_EQ(other->GetCount(), 3u);
    // "z" keeps index 1, so the first copied string is at 2.
    EXPECT_EQ(*other->GetAt(2), "ab");

    CNBReqBuffer none;
    CNBStringList::WriteToReqBuffer(nullptr, none);
    none.RewindToBody();
    EXPECT_FALSE(other->ReadFromReqBuffer(none));
    EXPECT_EQ(other->GetCount(), 3u);
}

TEST(CNBStringListTest, CountLargerThanTheMessageReadsNothing) {
    CNBReqBuffer b;
    b.WriteLong(50);
    b.WriteString("one");
    b.RewindToBody();
    CNBStringList list;
    // 50 strings would need at least 50 * 4 = 200 bytes, far more than follows. The result is
    // still true, as false is kept for the count -1.
    EXPECT_TRUE(list.ReadFromReqBuffer(b));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(CNBStringListTest, TokensFindAndRemove) {
    CNBStringList list;
    // Runs of delimiters and those at either end give no empty pieces, which leaves "a", "b" and
    // "c".
    list.AddTokens(CNBString(",a,,b;c,"), ",;");
    ASSERT_EQ(list.GetCount(), 3u);
    ArrayIndexT at = 0;
    EXPECT_TRUE(list.Find("B", true, at));
    EXPECT_EQ(at, 2u);
    EXPECT_FALSE(list.Find("B", false, at));
    EXPECT_TRUE(list.RemoveText("A", true));
    EXPECT_FALSE(list.RemoveText("A", true));
    EXPECT_EQ(*list.GetAt(1), "b");
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_FALSE(list.AddText(nullptr));
}

TEST(CNBStringListTest, ComparatorsOrderWithoutCase) {
    CNBStringList list;
    list.SetComparator(new CNBStringListAscendingComparator);
    for (const char* t : {"b", "C", "a"}) {
        list.AddText(t);
    }
    list.Sort();
    // Ignoring case puts "C" last; by character code it would come before "a".
    EXPECT_EQ(*list.GetAt(1), "a");
    EXPECT_EQ(*list.GetAt(3), "C");
    list.SetComparator(new CNBStringListDescendingComparator);
    list.Sort();
    EXPECT_EQ(*list.GetAt(1), "C");
    CNBString probe("b");
    CNBString* p = &probe;
    // IndexOf is given the address of the pointer, the same shape as a list slot, because the
    // comparators read a pointer from what they receive.
    EXPECT_EQ(list.IndexOf(&p), 2u);
}

}  // namespace
