#include "model/options/password_options.h"

#include <gtest/gtest.h>

#include "common/req_buffer.h"
#include "common/wire_test_builder.h"

namespace {

TEST(CNBPasswordOptions, WireOrderAndRoundTrip) {
    CNBPasswordOptions options;
    options.m_nMinLength = 8;
    options.m_nMinLetters = 2;
    options.m_nMinDigits = 1;
    options.m_nMinOther = 3;
    options.m_bNotUserName = 1;
    options.m_bNotContainNames = 0;
    options.m_nRuleValue1 = 5;
    options.m_nRuleValue2 = -6;
    options.m_nReuseDays = 90;
    CNBReqBuffer buffer;
    ASSERT_TRUE(options.WriteToReqBuffer(buffer));
    NBWireBuilder expected;
    expected.Long(8).Long(2).Long(1).Long(3).Byte(1).Byte(0).Short(5).Short(-6).Short(90);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    buffer.RewindToBody();
    CNBPasswordOptions read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    CNBReqBuffer again;
    read.WriteToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), expected.Bytes());

    read.Clear();
    CNBReqBuffer cleared;
    read.WriteToReqBuffer(cleared);
    EXPECT_EQ(NBBodyBytes(cleared), std::vector<uint8_t>(4 * 4 + 2 + 3 * 2, 0));
}

}  // namespace
