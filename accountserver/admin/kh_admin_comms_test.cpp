// What the connection keeps of a password: wiped in place, not left for
// the allocator to hand out again.

#include <gtest/gtest.h>

#include <cstring>

#include "accountserver/admin/kh_admin_comms.h"
#include "common/wire/connect_messages.h"

namespace nb_kh_admin_comms_test {

TEST(KhAdminCommsTest, AWipedTextLeavesOnlyZeroBytesInItsBlock) {
    CNBString secret("Harbour7-secret");
    const int32_t length = secret.GetLength();
    const char* bytes = secret.GetText();
    NBWipeString(secret);
    EXPECT_TRUE(secret.IsEmpty());
    ASSERT_EQ(secret.GetText(), bytes) << "the block stays, so the check below reads it";
    for (int32_t i = 0; i < length; ++i) {
        EXPECT_EQ(bytes[i], '\0') << i;
    }
}

TEST(KhAdminCommsTest, APasswordSetToItselfStays) {
    CKHAdminComms comms;
    comms.SetPassword("first");
    comms.SetPassword(comms.GetPassword());
    EXPECT_STREQ(comms.GetPassword().GetText(), "first");
}

// The account server reads the version code the connect message carries
// for this program's kind.
TEST(KhAdminCommsTest, TheProgramConnectsAsKind22WithItsVersionCode) {
    EXPECT_EQ(kKHAdminClientKind, 22);
    EXPECT_EQ(GetClientKindCode(kKHAdminClientKind), 25472);
}

}  // namespace nb_kh_admin_comms_test
