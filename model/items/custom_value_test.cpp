/*
 * Pins down the number parsing, the one-value-a-field rule and the wire form of the custom value
 * list. Values are put in through the list's own setters or through hand-built messages, then
 * checked by text, position and count. The wire tests compare whole message bodies, so a change in
 * member order or size shows up here.
 */
#include "model/items/custom_value.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(CustomValue, TextToNumberWrapsToThirtyTwoBits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // The cases cover both stored forms of a negative id, the first value past INT32_MAX, leading
    // blanks with trailing text, and texts without digits.
    const Case cases[] = {
        {"12", 12},
        {"-3", -3},
        {"4294967293", -3},  // written as an unsigned decimal
        {"4294967295", -1},
        {"2147483648", INT32_MIN},
        {"  +7x", 7},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"99999999999999999999999", -1},  // past 64 bits: saturated, then wrapped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CustomValueTextToInt32(c.text), c.value) << c.text;
    }
    EXPECT_EQ(CustomValueTextToInt32(nullptr), 0);
}

TEST(CustomValue, NegativeIdsSurviveTheStoredForm) {
    CCustomValueList list;
    ASSERT_TRUE(list.SetValueFromInt(301, -3));
    // -3 is stored as 2^32 - 3, and reading it back wraps to -3 again.
    EXPECT_STREQ(list.GetValueText(301), "4294967293");
    EXPECT_EQ(list.GetValueAsInt(301), -3);
    list.SetValueFromInt(302, 12);
    EXPECT_STREQ(list.GetValueText(302), "12");
    EXPECT_EQ(list.GetValueAsInt(303), 0);
    EXPECT_EQ(list.GetValueText(303), nullptr);
    EXPECT_EQ(list.GetValueString(303), nullptr);
}

TEST(CustomValue, OneValueAFieldReplacedInPlace) {
    CCustomValueList list;
    ASSERT_TRUE(list.AddValue(std::make_unique<CCustomValue>(301, "a")));
    ASSERT_TRUE(list.AddValue(std::make_unique<CCustomValue>(302, "b")));
    ASSERT_TRUE(list.AddValue(std::make_unique<CCustomValue>(301, "c")));
    ASSERT_EQ(list.GetCount(), 2u);
    ArrayIndexT at = 0;
    ASSERT_NE(list.FindValue(301, &at), nullptr);
    // The third add reuses slot 1, so 302 stays second and the count stays 2.
    EXPECT_EQ(at, 1u);
    EXPECT_STREQ(list.GetValueText(301), "c");

    EXPECT_FALSE(list.AddValue(std::make_unique<CCustomValue>(-1, "x")));
    EXPECT_FALSE(list.AddValue(nullptr));
    EXPECT_EQ(list.GetCount(), 2u);

    list.SetValue(302, "d");
    list.SetValue(305, "e");
    EXPECT_STREQ(list.GetValueAt(2)->GetValue().GetText(), "d");
    EXPECT_STREQ(list.GetValueAt(3)->GetValue().GetText(), "e");
    EXPECT_EQ(list.GetValueAt(4), nullptr);
    list.RemoveValue(302);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.FindValue(302, &at), nullptr);
    // A failed search also resets the position, which still held 1 from the search above.
    EXPECT_EQ(at, 0u);
}

TEST(CustomValue, WireFormAndRepeatedFieldOnRead) {
    CCustomValueList list;
    list.SetValue(301, "Y");
    CNBReqBuffer buffer;
    list.WriteToReqBuffer(buffer);
    EXPECT_EQ(NBBodyBytes(buffer),
              NBWireBuilder().Long(1).RecordPart(-1, false, false).Long(301).Text("Y").Bytes());

    NBWireBuilder wire;
    wire.Long(3);
    wire.RecordPart(1, false, false).Long(301).Text("old");
    wire.RecordPart(2, false, false).Long(310).Text("x");
    // Repeats field 301 with another record id, to show that the whole value is replaced and not
    // just its text.
    wire.RecordPart(3, true, false).Long(301).Text("new");
    CNBReqBuffer in;
    wire.LoadInto(in);
    CCustomValueList read;
    read.SetValue(320, "kept");
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_STREQ(read.GetValueText(320), "kept");
    EXPECT_STREQ(read.GetValueText(301), "new");
    EXPECT_EQ(read.FindValue(301)->GetRecordID(), 3);
    // "kept" was there before the read and holds slot 1, so field 301 takes slot 2 and its
    // replacement stays there.
    EXPECT_STREQ(read.GetValueAt(2)->GetValue().GetText(), "new");

    CNBReqBuffer missing;
    CCustomValueList::WriteToReqBuffer(nullptr, missing);
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
    // Writing left the position at the end of the body, so it must go back before the same buffer
    // can be read.
    missing.RewindToBody();
    EXPECT_FALSE(read.ReadFromReqBuffer(missing));
}

TEST(CustomValue, BadCountsAreRefused) {
    // The message holds one value: -2 is negative without being the missing-list mark, 2 is one
    // more than is there, and 1 << 28 would need far more bytes than follow.
    for (int32_t count : {-2, 2, 1 << 28}) {
        NBWireBuilder wire;
        wire.Long(count).RecordPart(1, false, false).Long(301).Text("a");
        CNBReqBuffer in;
        wire.LoadInto(in);
        CCustomValueList list;
        EXPECT_FALSE(list.ReadFromReqBuffer(in)) << count;
        EXPECT_EQ(list.GetCount(), 0u) << count;
    }
}

}  // namespace
