// The account server's options against bytes built by hand.

#include "accountserver/protocol/kh_db_options.h"

#include <gtest/gtest.h>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace kh_db_options_test {

// 1980-01-01 02:00:00 in seconds from year 0.
constexpr double kSyncTime = 62167219200.0 + 315532800.0 + 7200.0;

// Gives the same bytes on each call, so a test can load them as input and later compare them with
// what the options write. The calls follow the wire order of the members. Several values are the
// opposite of a new object's, such as 0 for the service warning that starts as true, so a flag the
// reader skipped would show.
NBWireBuilder OptionsBytes() {
    NBWireBuilder b;
    b.Short(4).Short(1);              // log levels
    b.Byte(1).Byte(0).Byte(1);        // start-up log, service, encryption
    b.Short(9999).Text("comm pass");  // port, communication password
    b.Byte(0).Byte(1);                // administrator, communication warnings
    b.Long(2).Short(7).Date(true, kSyncTime).Byte(1);
    b.Long(8).Long(2).Long(3).Long(1);  // lengths and counts
    b.Byte(1).Byte(0);                  // not the name, no names
    b.Short(90).Short(2).Short(30);     // expiry, reuse rule, reuse days
    return b;
}

TEST(CKHDbOptionsTest, NewOptionsHaveTheirInitialValues) {
    CKHDbOptions options;
    EXPECT_EQ(options.GetMessageLogLevel(), 0);
    EXPECT_FALSE(options.GetWriteAllToStartupLog());
    EXPECT_TRUE(options.GetWarnIfNotService());
    EXPECT_TRUE(options.GetUseTransactionEncryption());
    EXPECT_TRUE(options.GetWarnNoAdminPassword());
    EXPECT_TRUE(options.GetWarnNoCommPassword());
    EXPECT_FALSE(options.GetLDAPSyncTime().IsSet());
    EXPECT_EQ(options.GetPasswordOptions().m_nMinLength, 0);
    // The signature names the wire type of each member in the order it is visited, 23 here.
    // Reordering members of different types, or changing a width, fails this check even though the
    // values are still the initial ones. The "byte double" pair is the sync time: a set flag, then
    // the seconds.
    EXPECT_EQ(NBMemberSignature(options),
              "int16 int16 byte byte byte int16 text byte byte int32 int16 byte double byte "
              "int32 int32 int32 int32 byte byte int16 int16 int16");
}

TEST(CKHDbOptionsTest, ReadsWritesAndCopiesItsWireForm) {
    CNBReqBuffer buffer;
    OptionsBytes().LoadInto(buffer);
    CKHDbOptions options;
    // A failed read ends the test here, since the getters below would then say nothing about the
    // wire form.
    ASSERT_TRUE(options.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(options.GetMessageLogLevel(), 4);
    EXPECT_EQ(options.GetEventLogLevel(), 1);
    EXPECT_TRUE(options.GetWriteAllToStartupLog());
    EXPECT_FALSE(options.GetWarnIfNotService());
    EXPECT_EQ(options.GetPort(), 9999);
    EXPECT_EQ(options.GetCommPassword(), "comm pass");
    EXPECT_FALSE(options.GetWarnNoAdminPassword());
    EXPECT_EQ(options.GetLDAPSupportMode(), kKHLDAPSupportLDAPOnly);
    EXPECT_EQ(options.GetLDAPSyncFrequency(), 7);
    // Exact comparison of doubles works because the value is a whole number of seconds,
    // 62482759200, which a double holds without rounding.
    EXPECT_EQ(options.GetLDAPSyncTime().GetValue(), kSyncTime);
    EXPECT_TRUE(options.GetUsernameRenameEnabled());
    const CNBPasswordOptions& rules = options.GetPasswordOptions();
    EXPECT_EQ(rules.m_nMinLength, 8);
    EXPECT_EQ(rules.m_nMinOther, 1);
    EXPECT_EQ(rules.m_bNotUserName, 1);
    EXPECT_EQ(rules.m_nReuseDays, 30);

    CNBReqBuffer again;
    ASSERT_TRUE(options.WriteMembersToReqBuffer(again));
    // Comparing the whole body also covers members that no getter above checks, such as the
    // encryption flag and the communication warning.
    EXPECT_EQ(NBBodyBytes(again), OptionsBytes().Bytes());

    // The copy is judged by the bytes it writes, so a member that is on the wire but left out of
    // CopyTo makes the two differ.
    CKHDbOptions copy;
    ASSERT_TRUE(options.CopyTo(copy));
    CNBReqBuffer copied;
    copy.WriteMembersToReqBuffer(copied);
    EXPECT_EQ(NBBodyBytes(copied), OptionsBytes().Bytes());
}

TEST(CKHDbOptionsTest, ShortOptionsAreRefused) {
    CNBReqBuffer buffer;
    // Cut short inside the communication password.
    NBWireBuilder().Short(4).Short(1).Byte(1).Byte(0).Byte(1).Short(9999).Long(40).LoadInto(buffer);
    CKHDbOptions options;
    // The password's count promises 40 bytes and the message ends right after it, so the read has
    // to report failure and not return a shortened text.
    EXPECT_FALSE(options.ReadMembersFromReqBuffer(buffer));
}

}  // namespace kh_db_options_test
