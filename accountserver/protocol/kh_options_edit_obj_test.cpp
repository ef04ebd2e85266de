// The checks the options dialog runs on OK: the password rules first, then
// the connection-validation period.

#include "accountserver/protocol/kh_options_edit_obj.h"

#include <gtest/gtest.h>

#include <string>

#include "model/options/password_options.h"

namespace nb_kh_options_edit_obj_test {

// The expected texts are written out in full and not taken from the code under test, so any change
// of wording or limits there fails these tests.
constexpr char kLengthMessage[] =
    "The \"Minimum password length\" field must be an integer between 0 and 32.";
constexpr char kLettersMessage[] =
    "The \"Minimum number of letter characters in password\" field must be an integer between 0 "
    "and 32.";
constexpr char kDigitsMessage[] =
    "The \"Minimum number of numeric characters in password\" field must be an integer between 0 "
    "and 32.";
constexpr char kOtherMessage[] =
    "The \"Minimum number of non-alphanumeric characters in password\" field must be an integer "
    "between 0 and 32.";
// The line breaks inside this text are part of the expected message.
constexpr char kSumMessage[] =
    "The sum of the \"Minimum number of letter characters in password,\" \n\"Minimum number of "
    "numeric characters in password,\" and \n\"Minimum number of non-alphanumeric characters in "
    "password\" fields \nmust be less than or equal to 32.";
constexpr char kPeriodMessage[] =
    "Please either enter a connection validation value between 1 and 60, or leave it blank.";

// One set of counts with the text it should produce. The expected return value is not stored,
// because an empty message already stands for success.
struct RulesCase {
    int32_t length, letters, digits, other;
    const char* message;  // empty: accepted
};

// Rows with several bad counts fix the order of the checks: length, letters, digits, other, then
// the sum. With digits 33 and other 99, for example, only the digits message may appear.
TEST(KHOptionsEditObjTest, PasswordRulesStopAtTheFirstFailureInOrder) {
    const RulesCase cases[] = {
        {0, 0, 0, 0, ""},
        {32, 32, 0, 0, ""},
        {8, 10, 11, 11, ""},            // the sum 32 is allowed
        {0, 20, 13, 0, kSumMessage},    // 33: the length is not part of the sum
        {40, 0, 0, 0, kLengthMessage},  // whatever the other counts are
        {40, 99, 99, 99, kLengthMessage},
        {-1, 0, 0, 0, kLengthMessage},
        {0, 33, 0, 0, kLettersMessage},
        {0, 0, 33, 99, kDigitsMessage},
        {0, 0, 0, -1, kOtherMessage},
        {0, 11, 11, 11, kSumMessage},
    };
    for (const RulesCase& c : cases) {
        CNBPasswordOptions rules;
        rules.m_nMinLength = c.length;
        rules.m_nMinLetters = c.letters;
        rules.m_nMinDigits = c.digits;
        rules.m_nMinOther = c.other;
        // Starts with a text in place, so the accepted rows also prove that the check clears the
        // message.
        CNBString message("left over");
        const bool ok = CKHOptionsEditObj::ValidatePasswordRules(rules, message);
        // True is expected exactly when the row's message is empty. The counts are printed on
        // failure because the rows have no names.
        EXPECT_EQ(ok, *c.message == '\0')
            << c.length << " " << c.letters << " " << c.digits << " " << c.other;
        EXPECT_EQ(std::string(message.GetText()), c.message);
    }
}

// Covers both ends of the range and the values just outside them: 1 and 60 pass, 0 and 61 do not.
// "abc" is refused because it converts to 0.
TEST(KHOptionsEditObjTest, ValidationPeriodIsTrimmedAndBlankOrOneToSixty) {
    struct PeriodCase {
        const char* typed;
        bool ok;
        const char* kept;  // the text after the check
    } const cases[] = {
        {"", true, ""},      {"   ", true, ""},   {" 7 ", true, "7"},
        {"1", true, "1"},    {"60", true, "60"},  {"0", false, "0"},
        {"61", false, "61"}, {"-5", false, "-5"}, {"abc", false, "abc"},
    };
    for (const PeriodCase& c : cases) {
        // The password rules keep their initial values, which must pass, or the period would never
        // be looked at.
        CKHOptionsEditObj options;
        options.m_strValidatePooledConnectionMinutes.Assign(c.typed);
        CNBString message;
        EXPECT_EQ(options.Validate(message), c.ok) << "'" << c.typed << "'";
        EXPECT_EQ(std::string(message.GetText()), c.ok ? "" : kPeriodMessage) << c.typed;
        // The kept text is checked for refused rows as well: a bad entry stays as typed, so the
        // user can correct it.
        EXPECT_EQ(std::string(options.m_strValidatePooledConnectionMinutes.GetText()), c.kept);
    }
}

TEST(KHOptionsEditObjTest, PasswordRulesAreCheckedBeforeThePeriod) {
    CKHOptionsEditObj options;
    CNBPasswordOptions& rules = options.m_options.GetPasswordOptions();
    rules.m_nMinLength = 40;
    // Zeroing the other counts leaves the length as the only broken password rule.
    rules.m_nMinLetters = rules.m_nMinDigits = rules.m_nMinOther = 0;
    // 75 is out of range too, so both checks would fail on their own. Getting the length message
    // shows that the password rules come first and that the period's text does not replace theirs.
    options.m_strValidatePooledConnectionMinutes.Assign("75");
    CNBString message;
    EXPECT_FALSE(options.Validate(message));
    EXPECT_EQ(std::string(message.GetText()), kLengthMessage);
}

}  // namespace nb_kh_options_edit_obj_test
