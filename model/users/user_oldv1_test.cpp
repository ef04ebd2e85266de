// The version-1 user records against bytes built by hand, and their
// conversion to and from the global user.

#include "model/users/user_oldv1.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/options/password_options.h"

namespace user_oldv1_test {

// The two dates lie 10,000,000 apart, so code that mixed up the logout date and the password dates
// would fail the byte comparisons below.
constexpr double kLogout = 63800000000.0;
constexpr double kChanged = 63810000000.0;

// A version-1 user; `unused` texts stand in element 21.
NBWireBuilder OldUserBytes(std::vector<const char*> unused) {
    NBWireBuilder b;
    b.RecordPart(12, true, false).Text("Ann").Text("Lee").Text("alee").Text("pw1").Text("notes");
    b.Byte(1).Date(true, kLogout).Text("Acme").Text("1 Main St");
    // The single zero is the flag that reads back as not global. The ones cover customer, LDAP
    // user, enabled and must-change-password.
    b.Byte(1).Byte(1).Byte(0).Text("2").Date(true, kChanged).Byte(1);
    // The phone, e-mail and password lists are each a count followed by that many records, and
    // each record repeats the user's id 12 after its own record part. Phones and e-mails go on
    // with a type and a text, an old password with a text and a date.
    b.Long(1).RecordPart(4).Long(12).Long(5).Text("555-0100");         // phones
    b.Long(1).RecordPart(5).Long(12).Long(1).Text("ann@example.org");  // e-mails
    // The count is there even for an empty list: {} gives a bare zero, {"x", "yz"} gives 2 and
    // then both texts.
    b.Long(static_cast<int32_t>(unused.size()));
    for (const char* text : unused) {
        b.Text(text);
    }
    b.Long(1).RecordPart(6).Long(12).Text("old").Date(true, kChanged);  // passwords
    return b;
}

// The old password is the real check on the unused list. It stands after that list, so "old" is
// read correctly only if both texts were consumed at their full length.
TEST(CHVUserOldv1Test, ReadsItsFormAndDropsTheUnusedList) {
    CNBReqBuffer buffer;
    OldUserBytes({"x", "yz"}).LoadInto(buffer);
    CHVUser_Oldv1 old;
    ASSERT_TRUE(old.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(old.GetRecordID(), 12);
    EXPECT_EQ(old.GetLoginName(), "alee");
    EXPECT_EQ(old.GetPassword(), "pw1");
    EXPECT_TRUE(old.IsCustomer());
    EXPECT_TRUE(old.IsLdapUser());
    EXPECT_TRUE(old.IsEnabled());
    EXPECT_FALSE(old.IsGlobal());
    EXPECT_EQ(old.GetCommandsDenied(), "2");
    EXPECT_TRUE(old.MustChangePassword());
    ASSERT_EQ(old.GetPhones().GetCount(), 1u);
    EXPECT_EQ(old.GetPhones().GetEntry(1)->GetType(), 5);
    ASSERT_EQ(old.GetOldPasswords().GetCount(), 1u);
    EXPECT_EQ(old.GetOldPasswords().GetEntry(1)->GetPassword(), "old");

    // Writing puts a zero count where the two texts were, so the result equals the form built with
    // an empty list, not the bytes that were read.
    CNBReqBuffer again;
    old.WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), OldUserBytes({}).Bytes());
}

TEST(CHVUserOldv1Test, CopiesToAndFromTheGlobalUser) {
    CNBReqBuffer buffer;
    OldUserBytes({}).LoadInto(buffer);
    CHVUser_Oldv1 old;
    ASSERT_TRUE(old.ReadMembersFromReqBuffer(buffer));

    CHVUser user;
    // These three members get values other than their defaults first, so the checks below show
    // that the copy resets them and does not merely leave them alone.
    user.SetLdapServerId(3);
    user.SetReserved(1);
    user.AddOldUsername("previous");
    user.CopyFromOldv1(old);
    EXPECT_EQ(user.GetRecordID(), 12);
    EXPECT_EQ(user.GetLdapServerId(), -1);  // whatever the LDAP flag says
    EXPECT_EQ(user.GetReserved(), 0);
    EXPECT_EQ(user.GetOldUserNames().GetCount(), 0u);
    EXPECT_EQ(user.GetAddress(), "1 Main St");
    EXPECT_EQ(user.GetEmails().GetEntry(1)->GetText(), "ann@example.org");
    EXPECT_FALSE(user.DiffersFromOldv1(old));

    // The copy left the server id at -1, but the source bytes have the LDAP flag set. An id of 4
    // turns into that flag on the way back, which the byte comparison needs.
    user.SetLdapServerId(4);
    CHVUser_Oldv1 back(user);
    EXPECT_TRUE(back.IsLdapUser());
    CNBReqBuffer written;
    back.WriteMembersToReqBuffer(written);
    EXPECT_EQ(NBBodyBytes(written), OldUserBytes({}).Bytes());
}

TEST(CHVUserOldv1Test, DiffersOnlyInTheComparedMembers) {
    CNBReqBuffer buffer;
    OldUserBytes({}).LoadInto(buffer);
    CHVUser_Oldv1 base;
    ASSERT_TRUE(base.ReadMembersFromReqBuffer(buffer));
    // Each case makes one change to a version-1 copy and says whether the comparison must notice
    // it. Login name, company and notes are ignored, while a change of letter case in the first
    // name counts.
    struct Case {
        const char* what;
        std::function<void(CHVUser_Oldv1&)> change;
        bool differs;
    };
    const Case cases[] = {
        {"login name", [](CHVUser_Oldv1& o) { o.SetLoginName("other"); }, false},
        {"company", [](CHVUser_Oldv1& o) { o.SetCompany("Other"); }, false},
        {"notes", [](CHVUser_Oldv1& o) { o.SetNotes("other"); }, false},
        {"password", [](CHVUser_Oldv1& o) { o.SetPassword("pw2"); }, true},
        {"first name case", [](CHVUser_Oldv1& o) { o.SetFirstName("ANN"); }, true},
        {"customer", [](CHVUser_Oldv1& o) { o.SetCustomer(false); }, true},
        {"address", [](CHVUser_Oldv1& o) { o.SetAddress("2 Main St"); }, true},
        {"e-mail text", [](CHVUser_Oldv1& o) { o.GetEmails().GetEntry(1)->SetText("a@b"); }, true},
        {"phone deleted", [](CHVUser_Oldv1& o) { o.GetPhones().GetEntry(1)->SetDeleted(); }, true},
        {"phone added", [](CHVUser_Oldv1& o) { o.GetPhones().AddItem(new CPhoneNumber); }, true},
    };
    for (const Case& c : cases) {
        // Both objects are built anew for each case, so a change made by one case cannot carry
        // over into the next.
        CHVUser user;
        user.CopyFromOldv1(base);
        CHVUser_Oldv1 changed(user);
        c.change(changed);
        EXPECT_EQ(user.DiffersFromOldv1(changed), c.differs) << c.what;
    }
}

// "short" has 5 characters against a minimum of 10, yet it passes while the login name is empty.
// Setting the login name alone makes the same password fail.
TEST(CHVUserOldv1Test, PasswordRulesSkipAUserWithoutLoginName) {
    CNBPasswordOptions rules;
    rules.m_nMinLength = 10;
    CHVUser user;
    user.SetPassword("short");
    CNBString message;
    EXPECT_TRUE(user.CheckPasswordRules(message, rules));
    user.SetLoginName("alee");
    EXPECT_FALSE(user.CheckPasswordRules(message, rules));
    EXPECT_EQ(message, "Passwords entered in this project must be at least 10 character(s) long.");

    // With the minimum at 0 the length rule no longer refuses the 3-character password "old", so
    // the refusal below comes from the reuse rule. The password matches the entry in the
    // old-password list.
    rules.m_nMinLength = 0;
    rules.m_nReuseRule = CNBPasswordOptions::kReuseNever;
    CNBReqBuffer buffer;
    OldUserBytes({}).LoadInto(buffer);
    CHVUser_Oldv1 old;
    ASSERT_TRUE(old.ReadMembersFromReqBuffer(buffer));
    old.SetPassword("old");
    EXPECT_FALSE(old.CheckPasswordRules(message, rules));
    EXPECT_EQ(message, "The password has been used previously by this user and cannot be reused.");
}

TEST(CHVUserOldv1Test, ListReadsCountsAndRefusesBadOnes) {
    CHVUserList_Oldv1 list;
    CNBReqBuffer empty;
    NBWireBuilder().Long(0).LoadInto(empty);
    EXPECT_TRUE(list.ReadFromReqBuffer(empty));
    EXPECT_EQ(list.GetCount(), 0u);

    CNBReqBuffer two;
    // The first record carries an unused text and the second does not, so the second is found only
    // if the first was consumed exactly. Both are written back with empty unused lists.
    NBWireBuilder().Long(2).Cat(OldUserBytes({"a"})).Cat(OldUserBytes({})).LoadInto(two);
    ASSERT_TRUE(list.ReadFromReqBuffer(two));
    EXPECT_EQ(list.GetCount(), 2u);
    CNBReqBuffer written;
    list.WriteToReqBuffer(written);
    EXPECT_EQ(NBBodyBytes(written),
              NBWireBuilder().Long(2).Cat(OldUserBytes({})).Cat(OldUserBytes({})).Bytes());

    // One complete record follows either count. The list must still refuse a negative count and
    // one far beyond the bytes present, and must not keep that record.
    for (int32_t count : {-1, 400000}) {
        CHVUserList_Oldv1 target;
        CNBReqBuffer in;
        NBWireBuilder().Long(count).Cat(OldUserBytes({})).LoadInto(in);
        EXPECT_FALSE(target.ReadFromReqBuffer(in)) << count;
        EXPECT_EQ(target.GetCount(), 0u);
    }
}

TEST(CHVOldUsernameTest, ReadsAndWritesItsWireForm) {
    NBWireBuilder bytes;
    // The last flag of the record part is the deleted mark, which is set here and must survive
    // both reading and writing.
    bytes.RecordPart(9, false, true).Long(12).Text("annlee");
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    CHVOldUsername name;
    ASSERT_TRUE(name.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(name.GetUserId(), 12);
    EXPECT_EQ(name.GetUserName(), "annlee");
    EXPECT_TRUE(name.IsDeleted());
    CNBReqBuffer again;
    name.WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), bytes.Bytes());
    EXPECT_EQ(CHVOldUsername().GetUserId(), -1);
}

}  // namespace user_oldv1_test
