/*
 * Pins down the wire layout of the password options, the code CheckPassword gives for each broken
 * rule, the reuse rules and the message texts. The check tests are mostly tables of inputs with an
 * expected code, and the reuse test builds a user with dated former passwords. A last test covers
 * three helpers that classify a text of denied commands.
 */
#include "model/options/password_options.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "common/wire_test_builder.h"
#include "model/users/hv_user.h"

namespace {

// Neighbouring fields of the same width get different values, so two swapped fields would change
// the bytes.
TEST(CNBPasswordOptions, WireOrderAndRoundTrip) {
    CNBPasswordOptions options;
    options.m_nMinLength = 8;
    options.m_nMinLetters = 2;
    options.m_nMinDigits = 1;
    options.m_nMinOther = 3;
    options.m_bNotUserName = 1;
    options.m_bNotContainNames = 0;
    options.m_nExpiryDays = 5;
    // A negative value that names no rule shows that the sign survives and that the wire code
    // passes unknown rules through.
    options.m_nReuseRule = -6;
    options.m_nReuseDays = 90;
    CNBReqBuffer buffer;
    ASSERT_TRUE(options.WriteToReqBuffer(buffer));
    NBWireBuilder expected;
    // The widths and order are spelled out by hand here, independent of Members, so an accidental
    // change there fails the test.
    expected.Long(8).Long(2).Long(1).Long(3).Byte(1).Byte(0).Short(5).Short(-6).Short(90);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    // The same buffer is read back, so its position must return to the start of the body first.
    buffer.RewindToBody();
    CNBPasswordOptions read;
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    // Writing the read object again compares all nine fields at once; a field lost in reading
    // would show up as different bytes.
    CNBReqBuffer again;
    read.WriteToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), expected.Bytes());

    read.Clear();
    CNBReqBuffer cleared;
    read.WriteToReqBuffer(cleared);
    // Four int32, two bytes and three int16 make 24 bytes, all zero after Clear.
    EXPECT_EQ(NBBodyBytes(cleared), std::vector<uint8_t>(4 * 4 + 2 + 3 * 2, 0));
}

}  // namespace

namespace password_options_test {

CNBString Str(const char* text) {
    return CNBString(text);
}

// Expiry and reuse fields stay at the 0 set by the constructor, so only the rules passed in can
// fail.
CNBPasswordOptions Rules(int32_t length, int32_t letters, int32_t digits, int32_t other,
                         bool notName, bool noNames) {
    CNBPasswordOptions rules;
    rules.m_nMinLength = length;
    rules.m_nMinLetters = letters;
    rules.m_nMinDigits = digits;
    rules.m_nMinOther = other;
    rules.m_bNotUserName = notName ? 1 : 0;
    rules.m_bNotContainNames = noNames ? 1 : 0;
    return rules;
}

// Each row switches on just the rules it needs; the last one breaks several at once to prove the
// order of the tests.
TEST(CNBPasswordOptionsCheck, GivesTheFirstRuleBroken) {
    struct Case {
        CNBPasswordOptions rules;
        const char* password;
        const char* first;
        int32_t code;
    };
    // A hex escape takes in every hex digit that follows it, so in a new row the character after
    // one such as \xE9 must not be 0-9 or a-f, unless the literal is split there.
    const Case cases[] = {
        {Rules(6, 0, 0, 0, false, false), "abcdef", "Ann", 0},
        {Rules(6, 0, 0, 0, false, false), "abcde", "Ann", 1},
        {Rules(0, 3, 0, 0, false, false), "\xE9t\xE9", "Ann", 0},  // "été": three letters
        {Rules(0, 3, 0, 0, false, false), "a1!b", "Ann", 2},
        {Rules(0, 0, 2, 0, false, false), "abc1", "Ann", 3},
        {Rules(0, 0, 0, 2, false, false), "ab1\xE9!", "Ann", 4},
        {Rules(0, 0, 0, 0, true, false), "JSMITH", "Ann", 5},
        {Rules(0, 0, 0, 0, true, false), "jsmith2", "Ann", 0},
        {Rules(0, 0, 0, 0, false, true), "xxJSmithxx", "Ann", 6},
        {Rules(0, 0, 0, 0, false, true), "myannie", "Ann", 6},
        {Rules(0, 0, 0, 0, false, true), "lee-\xC9MILE", "\xE9mile", 6},  // É folds to é
        {Rules(0, 0, 0, 0, false, true), "anything", "", 0},              // empty first name
        {Rules(9, 0, 0, 0, true, true), "jsmith", "Ann", 1},              // length comes first
    };
    // The user name "jsmith" and last name "Lee" are the same for all rows. The null user and
    // false keep the reuse rules out.
    for (const Case& c : cases) {
        EXPECT_EQ(c.rules.CheckPassword(Str(c.password), Str("jsmith"), Str(c.first), Str("Lee"),
                                        nullptr, false),
                  c.code)
            << c.password;
    }
}

// Uses dates relative to now, so the outcome does not depend on the day the test runs.
TEST(CNBPasswordOptionsCheck, FormerPasswordsFollowTheReuseRule) {
    CHVUser user;
    auto addFormer = [&user](const char* password, int32_t daysAgo) {
        auto entry = std::make_unique<COldPassword>();
        entry->SetPassword(password);
        CHVDateTime when;
        when.SetNow();
        when.AddDays(-daysAgo);
        entry->SetLastUsed(when);
        // The list takes a raw pointer, so the unique_ptr gives up the entry at the moment it is
        // handed over.
        user.GetOldPasswords().AddItem(entry.release());
    };
    // The two ages lie on either side of the 30-day limit set below: 29 is still blocked, 30 is
    // not.
    addFormer("recent", 29);
    addFormer("older", 30);

    CNBPasswordOptions rules;
    rules.m_nReuseRule = CNBPasswordOptions::kReuseAfterDays;
    rules.m_nReuseDays = 30;
    // Captures the rules by reference, so the changes to the reuse rule further down apply to
    // later calls.
    auto check = [&](const char* password, const CHVUser* who, bool reuse) {
        return rules.CheckPassword(Str(password), Str("u"), Str(""), Str(""), who, reuse);
    };
    EXPECT_EQ(check("recent", &user, true), 8);
    EXPECT_EQ(check("older", &user, true), 0);
    EXPECT_EQ(check("RECENT", &user, true), 0);  // passwords keep their case
    // Either a false flag or a null user is enough to skip the reuse search.
    EXPECT_EQ(check("recent", &user, false), 0);
    EXPECT_EQ(check("recent", nullptr, true), 0);

    // Under this rule age no longer matters: "older", which passed above, is now refused, while
    // "fresh" was never used and passes.
    rules.m_nReuseRule = CNBPasswordOptions::kReuseNever;
    EXPECT_EQ(check("older", &user, true), 7);
    EXPECT_EQ(check("fresh", &user, true), 0);
    // 3 is none of the named rules, so a former password is accepted.
    rules.m_nReuseRule = 3;
    EXPECT_EQ(check("older", &user, true), 0);
}

TEST(CNBPasswordOptionsCheck, MessagesNameTheirRule) {
    CNBPasswordOptions rules = Rules(8, 2, 3, 4, true, true);
    rules.m_nReuseDays = 30;
    // Indexed by code. The first and last entries stand for 0 and 9, just outside the valid range.
    const char* expected[] = {
        "",
        "Passwords entered in this project must be at least 8 character(s) long.",
        "Passwords entered in this project must contain at least 2 letter character(s) (eg. A - "
        "z).",
        "Passwords entered in this project must contain at least 3 numeric character(s). (eg. 0 - "
        "9).",
        "Passwords entered in this project must contain at least 4 non-alphanumeric character(s) "
        "(eg. !, @, #, $, etc...).",
        "The password entered in this project cannot be the same as the username.",
        "The password entered in this project cannot contain the username, first name, or last "
        "name.",
        "The password has been used previously by this user and cannot be reused.",
        "The password has been used previously by this user and cannot be reused for 30 days.",
        "",
    };
    for (int32_t code = 0; code <= 9; ++code) {
        // Starts with text in it, so codes 0 and 9 prove that the old content is replaced and not
        // merely left alone.
        CNBString text("stale");
        rules.GetErrorText(code, text);
        EXPECT_STREQ(text.GetText(), expected[code]) << code;
    }
}

TEST(CNBPasswordOptionsCheck, DeniedCommandTestsAreExact) {
    struct Case {
        const char* text;
        bool all;
        bool second;
        bool none;
    };
    // The texts are matched literally: "2,1" in the other order and " 2" with a leading space
    // satisfy none of the three helpers, and only the empty text counts as none denied.
    const Case cases[] = {
        {"1,2", true, false, false}, {"2,1", false, false, false}, {"2", false, true, false},
        {"", false, false, true},    {" 2", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCommandsDeniedAll(Str(c.text)), c.all) << c.text;
        EXPECT_EQ(IsCommandsDeniedSecondOnly(Str(c.text)), c.second) << c.text;
        EXPECT_EQ(IsCommandsDeniedNone(Str(c.text)), c.none) << c.text;
    }
}

}  // namespace password_options_test
