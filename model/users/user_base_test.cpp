/*
 * Checks the light user record, its list and the name splitter. The wire tests read hand-built
 * bytes and compare what is written back; the name tests compare full texts, and one of them holds
 * CompareFullNames to the texts GetFullName builds for each pair in a set of awkward names. The
 * list tests turn the resulting order into a string of record ids, so an expected value such as "2
 * 4 1 3 " is the sort order itself.
 */
#include "model/users/user_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/compare.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/hv_lookup.h"

namespace {

// Follows the order of CUserBase::Members, so the two must change together. Each flag except the
// e-mail one is the opposite of its value at construction, so a flag that was never read shows up
// as a failed check.
std::vector<uint8_t> UserBaseBytes(uint8_t canReceiveEmail) {
    NBWireBuilder b;
    b.RecordPart(5, false, true).Text("Ann").Text("Lee").Text("alee");
    b.Byte(1);  // customer
    b.Text("Acme");
    b.Byte(0).Byte(1);                                // enabled, global
    b.Long(12);                                       // group
    b.Byte(1).Byte(0).Byte(canReceiveEmail).Byte(0);  // beta, active, e-mail, change password
    return b.Bytes();
}

TEST(CUserBaseTest, WireFormAndCopy) {
    CUserBase user;
    CNBReqBuffer buffer;
    NBWireBuilder().Append(UserBaseBytes(1)).LoadInto(buffer);
    ASSERT_TRUE(user.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(user.GetRecordID(), 5);
    EXPECT_TRUE(user.IsDeleted());
    EXPECT_EQ(Text(user.GetLoginName()), "alee");
    EXPECT_TRUE(user.IsCustomer());
    EXPECT_FALSE(user.IsEnabled());
    EXPECT_TRUE(user.IsGlobal());
    EXPECT_EQ(user.GetGroupId(), 12);
    EXPECT_TRUE(user.IsBetaSite());
    EXPECT_FALSE(user.IsActive());
    EXPECT_TRUE(user.CanReceiveEmail(false));
    EXPECT_FALSE(user.CanChangePassword());

    CNBReqBuffer again;
    user.WriteMembersToReqBuffer(again);
    // Compared with the hand-built bytes, not with a second read, so reading and writing cannot
    // drift together unnoticed.
    EXPECT_EQ(NBBodyBytes(again), UserBaseBytes(1));
    std::unique_ptr<CUserBase> copy = user.CreateCopy();
    CNBReqBuffer copied;
    copy->WriteMembersToReqBuffer(copied);
    // Comparing bytes covers each member of the wire form at once, without a list of getters to
    // keep up to date.
    EXPECT_EQ(NBBodyBytes(copied), UserBaseBytes(1));
}

// A record that computes its own answer sends that in the e-mail position.
class CMailableUser : public CUserBase {
public:
    bool CanReceiveEmail(bool) const override { return false; }
};

TEST(CUserBaseTest, WritesTheComputedEmailAnswer) {
    CMailableUser user;
    CNBReqBuffer buffer;
    NBWireBuilder().Append(UserBaseBytes(1)).LoadInto(buffer);
    ASSERT_TRUE(user.ReadMembersFromReqBuffer(buffer));
    CNBReqBuffer again;
    user.WriteMembersToReqBuffer(again);
    // The record was read with the flag at 1, yet 0 goes out because Members asks the virtual
    // CanReceiveEmail when writing. The rest of the bytes must pass through unchanged.
    EXPECT_EQ(NBBodyBytes(again), UserBaseBytes(0));
}

TEST(CUserBaseTest, FullNames) {
    struct Case {
        const char* first;
        const char* last;
        const char* firstLast;
        const char* lastFirst;
    } cases[] = {
        {"John", "Doe", "John Doe", "Doe, John"},
        {"", "Doe", "Doe", "Doe"},
        {"John", "", "John", "John"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        CUserBase user;
        user.SetFirstName(c.first);
        user.SetLastName(c.last);
        CNBString text;
        user.GetFullName(text, kNameOrderFirstLast);
        EXPECT_EQ(Text(text), c.firstLast);
        // 7 stands for an arbitrary order other than 0, which must act as last-first.
        user.GetFullName(text, 7);
        EXPECT_EQ(Text(text), c.lastFirst);
        // text still holds the last-first name here, so this also shows that the old content is
        // replaced, not added to.
        const char* shown = user.GetDisplayName(text);
        if (*c.firstLast) {
            EXPECT_STREQ(shown, c.firstLast);
        } else {
            EXPECT_EQ(shown, nullptr);
        }
    }

    CUserBase user;
    user.SetFirstName("John");
    user.SetLastName("Doe");
    CNBString text;
    EXPECT_STREQ(user.GetDisplayNameForSettings(text, nullptr), "John Doe");
    CHVLookup lookup;
    lookup.SetNameFormat(kNameOrderLastFirst);
    // The same record gives the other order as soon as a lookup supplies its name format.
    EXPECT_STREQ(user.GetDisplayNameForSettings(text, &lookup), "Doe, John");
}

CUserBase* Person(int32_t id, const char* first, const char* last, const char* company,
                  const char* login = "") {
    auto* user = new CUserBase;
    user->SetRecordID(id);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetCompany(company);
    user->SetLoginName(login);
    return user;
}

std::string IdsText(const CItemToZazizList& list) {
    std::string ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        // List positions start at 1, and each id is followed by a blank, the last one too, hence
        // the blank that ends the expected strings.
        ids += std::to_string(list.GetItemAt(i)->GetRecordID()) + " ";
    }
    return ids;
}

TEST(CUserBaseListTest, SortsWithNameTieBreak) {
    // By company; equal companies fall back to the full name (last name
    // first without a lookup), in the primary direction.
    CUserBaseList list;
    // Set before the first item goes in; no sort is requested afterwards, so the order read back
    // is the one the list keeps by itself.
    list.SetPrimarySortField(5);
    list.AddItem(Person(1, "Zoe", "Adams", "Beta"));
    list.AddItem(Person(2, "Amy", "Young", "Alpha"));
    list.AddItem(Person(3, "Bob", "Brown", "beta"));
    list.AddItem(Person(4, "Al", "Adams", "BETA"));
    // "Alpha" puts 2 first. The other three companies are equal without case, so the names decide:
    // "Adams, Al" (4), "Adams, Zoe" (1), "Brown, Bob" (3).
    EXPECT_EQ(IdsText(list), "2 4 1 3 ");

    CUserBaseList down;
    down.SetPrimarySortField(5);
    down.SetPrimarySortDirection(kSortDescending);
    down.AddItem(Person(1, "Zoe", "Adams", "Beta"));
    down.AddItem(Person(2, "Amy", "Young", "Alpha"));
    down.AddItem(Person(3, "Bob", "Brown", "beta"));
    // The name tie-break turns round with the company: "Brown, Bob" (3) now precedes "Adams, Zoe"
    // (1), and "Alpha" comes last.
    EXPECT_EQ(IdsText(down), "3 1 2 ");

    // A set secondary field decides ties instead, in its own direction.
    CUserBaseList second;
    second.SetPrimarySortField(5);
    second.SetSecondarySortField(kSortByRecordId);
    second.SetSecondarySortDirection(kSortDescending);
    second.AddItem(Person(1, "Zoe", "Adams", "Beta"));
    second.AddItem(Person(4, "Al", "Adams", "Beta"));
    second.AddItem(Person(3, "Bob", "Brown", "Beta"));
    // All three companies tie, so the ids run downwards; falling back to the names would have
    // given 4 1 3.
    EXPECT_EQ(IdsText(second), "4 3 1 ");
}

TEST(CUserBaseListTest, NameOrderComesFromTheLookup) {
    CUserBaseList list;
    list.AddItem(Person(1, "Adam", "Zed", ""));
    list.AddItem(Person(2, "Zack", "Able", ""));
    // No lookup yet, so "Able, Zack" sorts before "Zed, Adam".
    EXPECT_EQ(IdsText(list), "2 1 ");
    CHVLookup lookup;
    lookup.SetNameFormat(kNameOrderFirstLast);
    list.SortWithLookup(&lookup);
    // First name first, "Adam Zed" now precedes "Zack Able", which reverses the list.
    EXPECT_EQ(IdsText(list), "1 2 ");
}

// Reduces a comparison result to -1, 0 or 1, since the two functions compared below need to agree
// in sign, not in size.
int Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

// Runs all 16 names against each other in both orders, 512 comparisons, including each name with
// itself and each pair both ways round. Some build one text from different parts: {"Ann", "Doe"}
// and {"Ann Doe", ""} both read "Ann Doe" in first-last order and must compare equal, although
// their part boundaries differ.
TEST(CUserBaseTest, FullNamesCompareAsTheirBuiltTexts) {
    // Names whose order turns on the separator, an empty part, case, a
    // prefix or a byte above 127.
    const std::pair<const char*, const char*> names[] = {
        {"Ann", "Doe"},    {"ann", "DOE"},      {"", "Doe"},         {"Ann", ""},
        {"", ""},          {"Ann", "Doe Jr"},   {"An", "Doe"},       {"Ann", "Doe,"},
        {"Bob", "Doe"},    {"\xE9mile", "Doe"}, {"\xC9MILE", "doe"}, {"Zed", "\xE9"},
        {"A", "Doe, Ann"}, {"Ann", "Doe!"},     {"Ann Doe", ""},     {"", "Doe, Ann"},
    };
    std::vector<std::unique_ptr<CUserBase>> users;
    for (const auto& [first, last] : names) {
        auto user = std::make_unique<CUserBase>();
        user->SetFirstName(first);
        user->SetLastName(last);
        users.push_back(std::move(user));
    }
    for (const int16_t order : {kNameOrderFirstLast, kNameOrderLastFirst}) {
        for (const auto& a : users) {
            for (const auto& b : users) {
                CNBString x;
                CNBString y;
                a->GetFullName(x, order);
                b->GetFullName(y, order);
                EXPECT_EQ(Sign(CUserBase::CompareFullNames(*a, *b, order)),
                          Sign(CompareStringsNoCase(x, y)))
                    << Text(x) << " / " << Text(y) << " order " << order;
            }
        }
    }
}

TEST(CUserBaseListTest, FindByLoginNameWithoutCase) {
    CUserBaseList list;
    list.AddItem(Person(1, "A", "A", "", "jdoe"));
    list.AddItem(Person(2, "B", "B", "", "Admin"));
    ASSERT_NE(list.FindUserByLoginName("ADMIN"), nullptr);
    EXPECT_EQ(list.FindUserByLoginName("ADMIN")->GetRecordID(), 2);
    // A prefix of "Admin" is not enough; the whole login name has to match.
    EXPECT_EQ(list.FindUserByLoginName("adm"), nullptr);
    // Null is searched as an empty text, and neither record has an empty login name, so nothing is
    // found.
    EXPECT_EQ(list.FindUserByLoginName(nullptr), nullptr);
    std::unique_ptr<CItemToZazizList> empty = list.CreateEmptyList();
    // The empty list has to hold the same kind of item as the list that made it.
    EXPECT_EQ(empty->GetItemKind(), kItemKindUserBase);
}

TEST(SplitPersonNameTest, Cases) {
    const std::string long40(40, 'x');
    const std::string cut32(32, 'x');
    struct Case {
        const char* text;
        bool result;
        std::string first;
        std::string last;
    } cases[] = {
        {"Doe, John", true, "John", "Doe"},
        {"John Doe", true, "John", "Doe"},
        // The whole part before the comma is the family name.
        {"Van Dyke, Dick", true, "Dick", "Van Dyke"},
        {"Dick Van Dyke", true, "Dick", "Van Dyke"},
        {"  John    Doe  ", true, "John", "Doe"},
        {"Cher", true, "Cher", ""},
        {"Doe,", true, "", "Doe"},
        {",John", true, ",John", ""},
        {"Doe ,  John ", true, "John", "Doe"},
        {"Unknown", false, "", ""},
        {"UNKNOWN", false, "", ""},
        {"   ", false, "", ""},
        {"", false, "", ""},
        {nullptr, false, "", ""},
    };
    for (const Case& c : cases) {
        // Old content in both outputs shows that the false cases really empty them.
        CNBString first("stale");
        CNBString last("stale");
        EXPECT_EQ(SplitPersonName(c.text, first, last), c.result) << (c.text ? c.text : "null");
        EXPECT_EQ(Text(first), c.first) << (c.text ? c.text : "null");
        EXPECT_EQ(Text(last), c.last) << (c.text ? c.text : "null");
    }

    CNBString first;
    CNBString last;
    // Each part is cut to 32 by itself, first through the blank-separated branch and then through
    // the comma branch. 40 characters make sure that the limit is passed.
    ASSERT_TRUE(SplitPersonName((long40 + " " + long40).c_str(), first, last));
    EXPECT_EQ(Text(first), cut32);
    EXPECT_EQ(Text(last), cut32);
    ASSERT_TRUE(SplitPersonName((long40 + ", " + long40).c_str(), first, last));
    EXPECT_EQ(Text(first), cut32);
    EXPECT_EQ(Text(last), cut32);
}

}  // namespace
