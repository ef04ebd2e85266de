/*
 * Checks how LDAP entries are read from and written to the wire, and how CopyToUser turns one into
 * a CHVUser. The wire tests build bytes by hand, load them into a request buffer and read them as
 * a list or as a single record. The mapping tests start from Entry, which fills a record for
 * server 3, and then look at the user's names, address, phones and e-mails. Phones flattens the
 * phone list so that number and type can be compared row by row.
 */
#include "accountserver/protocol/ldap_data_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/users/hv_user.h"

namespace {

// A record of server 7 "Corp" with attributes cn ("Ann Lee") and mail (no
// value), user-name attribute "uid", e-mail attribute "mail".
NBWireBuilder OneRecordBytes() {
    NBWireBuilder b;
    b.Long(7).Text("Corp");
    b.Long(2);
    b.Text("cn").Long(1).Text("Ann Lee");
    b.Text("mail").Long(0);
    b.Text("uid").Text("mail");
    return b;
}

TEST(CHVLDAPDataRecordTest, ListReadsAndWritesItsBytes) {
    NBWireBuilder bytes;
    bytes.Long(1).Cat(OneRecordBytes());
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    CHVLDAPDataRecordList list;
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    ASSERT_EQ(list.GetEntryCount(), 1);
    const CHVLDAPDataRecord& record = *list.GetAt(1);
    EXPECT_EQ(record.GetServerId(), 7);
    EXPECT_EQ(Text(record.GetServerName()), "Corp");
    EXPECT_EQ(Text(record.GetUserNameAttribute()), "uid");
    EXPECT_EQ(Text(record.GetEmailAttribute()), "mail");
    ASSERT_NE(record.GetCommonName(), nullptr);
    EXPECT_EQ(Text(record.GetCommonName()->GetFirstValue()), "Ann Lee");
    // The lookup ignores letter case, and an attribute that came with a value count of 0 is still
    // in the list, only with nothing in it.
    EXPECT_EQ(record.GetAttributes().FindAttribute("MAIL")->GetValues().GetCount(), 0u);

    CNBReqBuffer again;
    list.WriteToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), bytes.Bytes());
}

TEST(CHVLDAPDataRecordTest, RefusesCountsItCannotHold) {
    // Each case breaks one count or length. With a values count of 50000, just the texts "uid" and
    // "mail" follow, far too few for that many values. In the last case the 40 is taken as the
    // length of a value's text, and no bytes follow it.
    const std::map<std::string, NBWireBuilder> cases = {
        {"list count -1", NBWireBuilder().Long(-1)},
        {"list count beyond the message", NBWireBuilder().Long(1000).Cat(OneRecordBytes())},
        {"attribute list -1",
         NBWireBuilder().Long(1).Long(7).Text("Corp").Long(-1).Text("uid").Text("mail")},
        {"values count -1",
         NBWireBuilder().Long(1).Long(7).Text("Corp").Long(1).Text("cn").Long(-1).Text("uid").Text(
             "mail")},
        {"values count beyond the message", NBWireBuilder()
                                                .Long(1)
                                                .Long(7)
                                                .Text("Corp")
                                                .Long(1)
                                                .Text("cn")
                                                .Long(50000)
                                                .Text("uid")
                                                .Text("mail")},
        {"cut inside a value",
         NBWireBuilder().Long(1).Long(7).Text("Corp").Long(1).Text("cn").Long(1).Long(40)},
    };
    for (const auto& [name, bytes] : cases) {
        CNBReqBuffer buffer;
        bytes.LoadInto(buffer);
        CHVLDAPDataRecordList list;
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << name;
        EXPECT_EQ(list.GetEntryCount(), 0) << name;
    }
}

TEST(CHVLDAPDataRecordTest, ARecordForAServerAsksForTheFixedAttributesAndItsTwo) {
    CHVLDAPDataRecord record(3, "Corp", "uid", "mail");
    const CHVLDAPAttributeList& attributes = record.GetAttributes();
    // 20 fixed attributes come first, cn at 1 through employeeType at 20, then the user-name
    // attribute at 21 and the e-mail attribute at 22.
    ASSERT_EQ(attributes.GetEntryCount(), 22);
    EXPECT_EQ(Text(attributes.GetAt(1)->GetName()), "cn");
    EXPECT_EQ(Text(attributes.GetAt(20)->GetName()), "employeeType");
    EXPECT_EQ(Text(attributes.GetAt(21)->GetName()), "uid");
    EXPECT_EQ(Text(attributes.GetAt(22)->GetName()), "mail");

    const char* values[] = {"a", "b", nullptr};
    const char* none[] = {nullptr};
    EXPECT_TRUE(record.SetAttributeValues("GIVENNAME", values));
    EXPECT_EQ(record.GetGivenName()->GetValues().GetCount(), 2u);
    // objectClass is not among the record's attributes, and values are taken only for names
    // already in the list. For sn the name is fine, but an empty array and a null array are
    // refused alike.
    EXPECT_FALSE(record.SetAttributeValues("objectClass", values));
    EXPECT_FALSE(record.SetAttributeValues("sn", none));
    EXPECT_FALSE(record.SetAttributeValues("sn", nullptr));
}

// A record of server 3 with the given first values; uid is the user name.
std::unique_ptr<CHVLDAPDataRecord> Entry(const std::map<std::string, std::string>& values) {
    auto record = std::make_unique<CHVLDAPDataRecord>(3, "Corp", "uid", "mail");
    for (const auto& [name, value] : values) {
        // The array lives for one pass of the loop, and the IsSameUser test reads the record after
        // the map itself is gone, so the record has to keep its own copy of the text.
        const char* list[] = {value.c_str(), nullptr};
        record->SetAttributeValues(name.c_str(), list);
    }
    return record;
}

// One phone entry in comparable form. The expectations below pair the types with attributes: 1
// telephoneNumber, 2 facsimileTelephoneNumber, 4 pager, 5 mobile, and 0 for an empty slot.
struct PhoneRow {
    std::string m_strNumber;
    int32_t m_nType;
};

std::vector<PhoneRow> Phones(const CHVUser& user) {
    std::vector<PhoneRow> rows;
    for (ArrayIndexT i = 1; i <= user.GetPhones().GetCount(); ++i) {
        const CPhoneNumber* phone = user.GetPhones().GetEntry(i);
        rows.push_back({Text(phone->GetText()), phone->GetType()});
    }
    return rows;
}

TEST(CHVLDAPDataRecordTest, CopyToUserMapsTheEntry) {
    CHVUser user;
    // The password and its two flags start with values the copy must not leave, so the later
    // checks show that it clears them. The record id 12 has to reappear as the user id of the
    // phone and e-mail entries.
    user.SetRecordID(12);
    user.SetPassword("stored");
    user.SetMustChangePassword(true);
    user.SetCanChangePassword(true);
    CNBString error;
    // cn holds the surname twice and no givenName is set, so the first name is what remains of
    // "Lee Ann Lee" once both are taken off: "Ann". Both company and o are set to show that o
    // wins.
    ASSERT_TRUE(Entry({{"uid", "alee"},
                       {"cn", "Lee Ann Lee"},
                       {"sn", "Lee"},
                       {"employeeType", "CUSTOMER"},
                       {"company", "Other"},
                       {"o", "Nimbra"},
                       {"postOfficeBox", "12"},
                       {"streetAddress", "1 Main St"},
                       {"l", "Oslo"},
                       {"st", "OS"},
                       {"postalCode", "0150"},
                       {"pager", "555-4"},
                       {"mail", "ann@nimbra.test"}})
                    ->CopyToUser(user, true, error));
    EXPECT_EQ(Text(user.GetLoginName()), "alee");
    EXPECT_EQ(Text(user.GetFirstName()), "Ann");
    EXPECT_EQ(Text(user.GetLastName()), "Lee");
    EXPECT_TRUE(user.IsEnabled());
    EXPECT_TRUE(user.IsGlobal());
    EXPECT_TRUE(user.IsCustomer());
    EXPECT_EQ(user.GetLdapServerId(), 3);
    EXPECT_EQ(Text(user.GetPassword()), "");
    EXPECT_FALSE(user.MustChangePassword());
    EXPECT_FALSE(user.CanChangePassword());
    EXPECT_EQ(Text(user.GetCompany()), "Nimbra");
    EXPECT_EQ(Text(user.GetAddress()), "P.O. Box 12\n1 Main St\nOslo, OS 0150");
    const std::vector<PhoneRow> phones = Phones(user);
    ASSERT_EQ(phones.size(), 2u);
    EXPECT_EQ(phones[0].m_strNumber, "555-4");
    EXPECT_EQ(phones[0].m_nType, 4);
    // Only a pager number was given, so it fills the first slot and the second stays as an empty
    // entry of type 0, which still gets the user id.
    EXPECT_EQ(phones[1].m_strNumber, "");
    EXPECT_EQ(phones[1].m_nType, 0);
    EXPECT_EQ(user.GetPhones().GetEntry(2)->GetUserId(), 12);
    ASSERT_EQ(user.GetEmails().GetCount(), 1u);
    EXPECT_EQ(Text(user.GetEmails().GetEntry(1)->GetText()), "ann@nimbra.test");
    EXPECT_EQ(user.GetEmails().GetEntry(1)->GetType(), 1);
    EXPECT_EQ(user.GetEmails().GetEntry(1)->GetUserId(), 12);
}

TEST(CHVLDAPDataRecordTest, PhoneSlotsTakeTheFirstTwoNumbersInTheirOrder) {
    struct Case {
        std::map<std::string, std::string> m_values;
        std::vector<PhoneRow> m_expected;
    };
    // The order of preference is telephoneNumber, mobile, pager, facsimileTelephoneNumber. In the
    // first case all four are set, and the last two find no slot. The map iterates
    // facsimileTelephoneNumber first, so the expected rows cannot come from the map's own order.
    const std::vector<Case> cases = {
        {{{"telephoneNumber", "1"},
          {"mobile", "5"},
          {"pager", "4"},
          {"facsimileTelephoneNumber", "2"}},
         {{"1", 1}, {"5", 5}}},
        {{{"mobile", "5"}, {"facsimileTelephoneNumber", "2"}}, {{"5", 5}, {"2", 2}}},
        {{{"pager", "4"}, {"facsimileTelephoneNumber", "2"}}, {{"4", 4}, {"2", 2}}},
        {{}, {{"", 0}, {"", 0}}},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> values = c.m_values;
        values["uid"] = "u";
        values["sn"] = "S";
        CHVUser user;
        // Existing entries are overwritten, not added to.
        CNBString error;
        ASSERT_TRUE(Entry(values)->CopyToUser(user, false, error));
        ASSERT_TRUE(Entry(values)->CopyToUser(user, false, error));
        const std::vector<PhoneRow> phones = Phones(user);
        ASSERT_EQ(phones.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(phones[i].m_strNumber, c.m_expected[i].m_strNumber) << i;
            EXPECT_EQ(phones[i].m_nType, c.m_expected[i].m_nType) << i;
        }
    }
}

TEST(CHVLDAPDataRecordTest, AddressAndCompanyFollowWhatIsSet) {
    struct Case {
        std::map<std::string, std::string> m_values;
        std::string m_strAddress;
    };
    // A postalAddress replaces the address built from parts, and street is taken before
    // streetAddress. With no city or state the last line is the postal code alone, so the second
    // case gives two lines, Main and 9.
    const std::vector<Case> cases = {
        {{{"postalAddress", "Box 1, Oslo"}, {"street", "Main"}, {"l", "Oslo"}}, "Box 1, Oslo"},
        {{{"street", "Main"}, {"streetAddress", "Other"}, {"postalCode", "9"}}, "Main\n9"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> values = c.m_values;
        values["uid"] = "u";
        values["sn"] = "S";
        CHVUser user;
        // Without address attributes the old address is cleared to an empty text, while the
        // company is kept when neither o nor company is set.
        user.SetAddress("old");
        user.SetCompany("Kept");
        CNBString error;
        ASSERT_TRUE(Entry(values)->CopyToUser(user, false, error));
        EXPECT_EQ(Text(user.GetAddress()), c.m_strAddress);
        EXPECT_EQ(Text(user.GetCompany()), "Kept");
    }
}

TEST(CHVLDAPDataRecordTest, CopyToUserFailsWithoutAUserNameOrAName) {
    // An empty message stands for success. In the third case removing the surname from cn leaves
    // no first name, yet the last name alone is enough.
    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
        {{{"sn", "Lee"}}, "LDAP username is not available"},
        {{{"uid", "alee"}}, "Both first name and last name are blank"},
        {{{"uid", "alee"}, {"cn", "Lee"}, {"sn", "Lee"}}, ""},
    };
    for (const auto& [values, expected] : cases) {
        CHVUser user;
        user.SetEnabled(false);
        CNBString error;
        EXPECT_EQ(Entry(values)->CopyToUser(user, false, error), expected.empty()) << expected;
        EXPECT_EQ(Text(error), expected);
        EXPECT_FALSE(user.IsEnabled());
    }
    // The login name is set before the names are found missing.
    CHVUser user;
    CNBString error;
    Entry({{"uid", "alee"}})->CopyToUser(user, true, error);
    EXPECT_EQ(Text(user.GetLoginName()), "alee");

    // A record read from a peer may lack its user-name attribute.
    CNBReqBuffer buffer;
    NBWireBuilder().Long(3).Text("Corp").Long(0).Text("uid").Text("mail").LoadInto(buffer);
    CHVLDAPDataRecord bare;
    ASSERT_TRUE(bare.ReadMembersFromReqBuffer(buffer));
    // error still holds the message about blank names from the call before, so the next check also
    // shows that it is replaced.
    EXPECT_FALSE(bare.CopyToUser(user, false, error));
    EXPECT_EQ(Text(error), "LDAP username is not available");
}

TEST(CHVLDAPDataRecordTest, EmployeeTypeMakesACustomerOnlyWhenItSaysCustomer) {
    for (const auto& [type, customer] : std::vector<std::pair<std::string, bool>>{
             {"customer", true}, {"Customer", true}, {"customers", false}, {"", false}}) {
        CHVUser user;
        // Starting from the opposite value proves that the flag is written in both directions; an
        // empty type clears it too.
        user.SetCustomer(!customer);
        CNBString error;
        ASSERT_TRUE(Entry({{"uid", "u"}, {"sn", "S"}, {"employeeType", type}})
                        ->CopyToUser(user, false, error));
        EXPECT_EQ(user.IsCustomer(), customer) << type;
    }
}

TEST(CHVLDAPDataRecordTest, IsSameUserNeedsTheServerAndTheExactLoginName) {
    std::unique_ptr<CHVLDAPDataRecord> entry = Entry({{"uid", "alee"}});
    const CHVLDAPDataRecord& record = *entry;
    CHVUser user;
    user.SetLoginName("alee");
    user.SetLdapServerId(3);
    EXPECT_TRUE(record.IsSameUser(user, false));
    user.SetLdapServerId(4);
    EXPECT_FALSE(record.IsSameUser(user, false));
    // With true the server id is left out of the comparison, so a user of server 4 matches the
    // entry of server 3, but the login name must still agree in letter case.
    EXPECT_TRUE(record.IsSameUser(user, true));
    user.SetLoginName("ALEE");
    EXPECT_FALSE(record.IsSameUser(user, true));
}

}  // namespace
