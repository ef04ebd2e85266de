/*
 * Exercises AssocArray and NamedPair through their public calls: which duplicate wins, how names
 * compare, what an empty or null argument does, and growth beyond the reserved storage. Outputs
 * are preset to a marker text where a failed call has to leave them alone or a successful one has
 * to empty them.
 */
#include "common/assoc_array.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AssocArrayTest, DuplicateNamesResolveToTheLastAdded) {
    AssocArray a;
    ASSERT_TRUE(a.Add("Port", "1"));
    ASSERT_TRUE(a.Add("Host", "h"));
    ASSERT_TRUE(a.Add("Port", "2"));
    EXPECT_EQ(a.GetCount(), 3u);

    CNBString value;
    ASSERT_TRUE(a.Lookup("Port", value));
    EXPECT_EQ(Text(value), "2");

    // Only the third pair goes, so the first "Port" becomes visible again and "Host" keeps index
    // 2.
    ASSERT_TRUE(a.Remove("Port"));
    EXPECT_EQ(a.GetCount(), 2u);
    ASSERT_TRUE(a.Lookup("Port", value));
    EXPECT_EQ(Text(value), "1");
    EXPECT_EQ(Text(*a.GetAt(2)->GetNamePtr()), "Host");

    ASSERT_TRUE(a.Remove("Port"));
    EXPECT_FALSE(a.Remove("Port"));
    EXPECT_FALSE(a.Lookup("Port", value));
}

TEST(AssocArrayTest, NamesMatchExactly) {
    AssocArray a;
    a.Add("Port", "p");
    // The explicit length 3 keeps the NUL and the byte after it in the name.
    a.Add(CNBString("a\0b", 3), "nul");
    struct Case {
        CNBString name;
        bool found;
    } cases[] = {
        {"Port", true},
        {"port", false},
        {"PORT", false},
        {"Port ", false},
        {"Por", false},
        {CNBString("a\0b", 3), true},
        // Same up to the NUL: a compare that stops there would match.
        {CNBString("a\0c", 3), false},
        {"a", false},
    };
    for (const auto& c : cases) {
        CNBString value("untouched");
        EXPECT_EQ(a.Lookup(c.name, value), c.found) << Text(c.name);
        if (!c.found) {
            EXPECT_EQ(Text(value), "untouched") << Text(c.name);
        }
    }
}

TEST(AssocArrayTest, EmptyNamesAreRefusedEverywhere) {
    AssocArray a;
    CNBString value("kept");
    EXPECT_FALSE(a.Add("", "x"));
    EXPECT_FALSE(a.SetValue("", "x"));
    EXPECT_FALSE(a.SetValueText("", "x"));
    EXPECT_FALSE(a.SetValueText(nullptr, "x"));
    EXPECT_EQ(a.GetCount(), 0u);

    // A pair made directly with an empty name must stay unreachable.
    a.AppendItem(reinterpret_cast<ListValue>(new NamedPair("", "hidden")));
    // The pair is in the list, but FindLast turns an empty name away before comparing, so neither
    // Lookup nor Remove gets to it.
    EXPECT_FALSE(a.Lookup("", value));
    EXPECT_EQ(Text(value), "kept");
    EXPECT_FALSE(a.Remove(""));
    EXPECT_EQ(a.GetCount(), 1u);
}

TEST(AssocArrayTest, SetValueChangesTheLastPairOrAddsOne) {
    AssocArray a;
    a.Add("k", "first");
    a.Add("k", "second");
    ASSERT_TRUE(a.SetValue("k", "changed"));
    // The older duplicate keeps its value, since only the last match is changed.
    EXPECT_EQ(Text(*a.GetAt(1)->GetValuePtr()), "first");
    EXPECT_EQ(Text(*a.GetAt(2)->GetValuePtr()), "changed");

    ASSERT_TRUE(a.SetValueText("new", nullptr));
    ASSERT_EQ(a.GetCount(), 3u);
    // Starting from "x" shows that the null value was stored as an empty text and copied out.
    CNBString value("x");
    ASSERT_TRUE(a.Lookup("new", value));
    EXPECT_TRUE(value.IsEmpty());
}

TEST(AssocArrayTest, GrowsPastItsReservationAndOwnsEveryPair) {
    AssocArray a;
    EXPECT_EQ(a.GetStorageSize(), 20 * sizeof(ListValue));
    // 25 pairs exceed the 20 reserved, so the storage has to grow; the last one is "n24" with 24 *
    // 10 = 240.
    for (int i = 0; i < 25; ++i) {
        CNBString name("n");
        name.AppendInt(i);
        CNBString value;
        value.AppendInt(i * 10);
        ASSERT_TRUE(a.Add(name, value));
    }
    CNBString value;
    ASSERT_TRUE(a.Lookup("n24", value));
    EXPECT_EQ(Text(value), "240");
    // With 25 pairs the valid indexes are 1 to 25, so 0 and 26 give null, while kArrayLastIndex is
    // accepted as an index.
    EXPECT_EQ(a.GetAt(0), nullptr);
    EXPECT_EQ(a.GetAt(26), nullptr);
    EXPECT_NE(a.GetAt(kArrayLastIndex), nullptr);
    // The leak checker confirms the destructor deletes every pair.
}

TEST(AssocArrayNamedPairTest, NamelessPairHasNoReadableValue) {
    // The constructor accepts an empty name, unlike Set, and the value is stored though GetValue
    // won't give it out.
    NamedPair nameless("", "secret");
    CNBString out("stale");
    EXPECT_FALSE(nameless.GetValue(out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(nameless.SetValue("v"));
    EXPECT_EQ(Text(*nameless.GetValuePtr()), "secret");

    NamedPair pair("a", "1");
    // Set checks the name before assigning anything, so a refusal leaves both the old name and the
    // old value.
    EXPECT_FALSE(pair.Set("", "2"));
    EXPECT_TRUE(pair.HasName("a"));
    EXPECT_EQ(Text(*pair.GetValuePtr()), "1");
    ASSERT_TRUE(pair.Set("b", "3"));
    EXPECT_TRUE(pair.HasName("b"));
    EXPECT_FALSE(pair.HasName("B"));
    ASSERT_TRUE(pair.GetValue(out));
    EXPECT_EQ(Text(out), "3");
}

}  // namespace
