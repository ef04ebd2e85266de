/*
 * Checks sealing and password hashing through their public functions. The sealed-column tests
 * share a fixture that sets the password store key around each test; the hashing tests need no key
 * and compare against forms built with OpenSSL's own PBKDF2, so that two separate derivations have
 * to agree. Between them they pin down exact stored lengths, the column width limit, what is
 * logged, and how strictly a stored hash is parsed.
 */
#include "serverbase/tables/secret_columns.h"

#include <openssl/evp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/crypto/scramble.h"
#include "common/log_test_support.h"

namespace nb_secretcolumns_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Sealing and opening must use the same strength; the end of the tampering test shows that a value
// does not open under the next one.
constexpr int32_t kStrength = 11;

// Each test seals under a key of its own and puts the shipped one back.
class SecretColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { SetPasswordStoreKey("tables test key"); }
    void TearDown() override { SetPasswordStoreKey(CNBString()); }
};

TEST_F(SecretColumnsTest, ASealedValueHoldsNoClearTextAndOpensBack) {
    // storedLength is the exact length expected for each clear text of the row. The texts are all
    // shorter than the minimum length, so padding brings even the empty one to the same size and
    // the length does not give the text away.
    struct Column {
        int32_t minimumLength;
        int32_t width;
        int32_t storedLength;
    };
    // SERVUSER's columns, RDBMSCNCTS's password, a scrambled server option.
    const Column columns[] = {{32, 89, 89}, {64, 255, 177}, {90, 255, 241}};
    for (const Column& column : columns) {
        SCOPED_TRACE(column.minimumLength);
        for (const char* clear : {"hunter2", "", "p\xe4ss w;rd"}) {
            CNBString stored;
            ASSERT_TRUE(
                SealSecretColumn(clear, column.minimumLength, kStrength, column.width, stored));
            EXPECT_EQ(stored.GetLength(), column.storedLength);
            // The empty string is found in every text, so this search only makes sense for the
            // others.
            if (*clear != '\0') {
                EXPECT_THAT(stored.GetText(), Not(HasSubstr(clear)));
            }
            nb_log_test::LogCapture log;
            // Starting with other text shows that the call really replaces its output, above all
            // where the expected result is empty.
            CNBString back("left over");
            EXPECT_TRUE(OpenSealedColumn(stored, kStrength, "RDBMSCNCTS", "Password", back));
            EXPECT_EQ(back, clear);
            EXPECT_THAT(log.Lines(), IsEmpty());
        }
    }
}

TEST_F(SecretColumnsTest, AValueTooLongForItsColumnFailsTheWrite) {
    // 33 characters are the most whose sealed form fits in 89.
    CNBString stored;
    EXPECT_TRUE(SealSecretColumn(std::string(33, 'k').c_str(), 32, kStrength, 89, stored));
    EXPECT_EQ(stored.GetLength(), 89);
    EXPECT_FALSE(SealSecretColumn(std::string(34, 'k').c_str(), 32, kStrength, 89, stored));
    // The successful call before left 89 characters in this variable, so the refused one must have
    // cleared it.
    EXPECT_TRUE(stored.IsEmpty());
}

TEST_F(SecretColumnsTest, ATamperedValueOpensEmptyAndLogsWithoutTheStoredText) {
    CNBString stored;
    ASSERT_TRUE(SealSecretColumn("hunter2", 32, kStrength, 89, stored));
    std::string tampered = stored.GetText();
    // Choosing between two letters makes sure the character really changes, whatever the sealing
    // put there.
    tampered[20] = tampered[20] == 'B' ? 'C' : 'B';
    // Three kinds of damage: one altered letter, a text that was never sealed, and a value cut off
    // after 40 characters.
    for (const std::string& bad : {tampered, std::string("not sealed at all"),
                                   std::string(stored.GetText()).substr(0, 40)}) {
        SCOPED_TRACE(bad);
        nb_log_test::LogCapture log;
        CNBString clear("left over");
        EXPECT_FALSE(OpenSealedColumn(bad.c_str(), kStrength, "SERVUSER", "UserName", clear));
        EXPECT_TRUE(clear.IsEmpty());
        EXPECT_THAT(log.Lines(),
                    ElementsAre("2 Unable to read the sealed column UserName of table "
                                "SERVUSER because its stored value failed its check."));
        EXPECT_THAT(log.Lines()[0], Not(HasSubstr(bad.substr(0, 8))));
    }

    // Another strength is another key.
    CNBString clear;
    EXPECT_FALSE(OpenSealedColumn(stored, kStrength + 1, "SERVUSER", "UserName", clear));
}

TEST_F(SecretColumnsTest, AnEmptyStoredValueReadsEmptyWithoutComplaint) {
    nb_log_test::LogCapture log;
    CNBString clear("left over");
    // An empty value means that nothing was stored and is no failed check: the answer is true, the
    // output is cleared and no line is logged.
    EXPECT_TRUE(OpenSealedColumn("", kStrength, "SERVOPTN", "OptValue", clear));
    EXPECT_TRUE(clear.IsEmpty());
    EXPECT_TRUE(OpenSealedColumn(nullptr, kStrength, "SERVOPTN", "OptValue", clear));
    EXPECT_THAT(log.Lines(), IsEmpty());
}

// A stored form made with OpenSSL alone, for any iteration count.
std::string HandMadeHash(const char* password, int iterations) {
    // The fixed salt makes the form repeatable for a given password and count, which the tests
    // with altered texts build on.
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char hash[32];
    EXPECT_EQ(PKCS5_PBKDF2_HMAC(password, static_cast<int>(strlen(password)), salt, sizeof salt,
                                iterations, EVP_sha256(), sizeof hash, hash),
              1);
    // EVP_EncodeBlock ends its output with a NUL. The salt needs 24 + 1 characters and the hash 44
    // + 1, so both fit and can be joined as C strings below.
    unsigned char saltText[32];
    unsigned char hashText[64];
    EVP_EncodeBlock(saltText, salt, sizeof salt);
    EVP_EncodeBlock(hashText, hash, sizeof hash);
    return "$pbkdf2-sha256$" + std::to_string(iterations) + "$" +
           reinterpret_cast<char*>(saltText) + "$" + reinterpret_cast<char*>(hashText);
}

TEST(LoginPasswordTest, AHashVerifiesOnlyItsOwnPassword) {
    // Each derivation at the full count is slow under the sanitizers: few of them.
    CNBString stored;
    ASSERT_TRUE(HashLoginPassword("Tr0ub4dor&3", stored));
    const std::string form = stored.GetText();
    EXPECT_THAT(form, ::testing::StartsWith("$pbkdf2-sha256$600000$"));
    // Fits SERVOPTN's 255-character value column.
    EXPECT_EQ(form.size(), 91u);
    EXPECT_TRUE(VerifyLoginPassword("Tr0ub4dor&3", stored));
    EXPECT_FALSE(VerifyLoginPassword("Tr0ub4dor&4", stored));

    // A new salt each time.
    CNBString again;
    ASSERT_TRUE(HashLoginPassword("Tr0ub4dor&3", again));
    // The salt starts at 22, after the 15 characters of the prefix, six digits and a '$', and is
    // 24 characters long. Comparing this part alone shows that the salt itself is new.
    EXPECT_NE(form.substr(22, 24), std::string(again.GetText()).substr(22, 24));
    EXPECT_NE(form, again.GetText());
}

TEST(LoginPasswordTest, TheIterationCountIsReadFromTheStoredForm) {
    const std::string form = HandMadeHash("secret", 1000);
    EXPECT_TRUE(VerifyLoginPassword("secret", form.c_str()));
    EXPECT_FALSE(VerifyLoginPassword("Secret", form.c_str()));
    EXPECT_TRUE(VerifyLoginPassword(nullptr, HandMadeHash("", 1000).c_str()));
    // Keys of a block and longer (a longer one is hashed first), and one round.
    for (const std::string& password :
         {std::string(64, 'k'), std::string(65, 'k'), std::string(200, 'x')}) {
        // 64 bytes is the longest key used as it is and 65 the shortest that is hashed first.
        // Three rounds are quick and still run the derivation's loop.
        EXPECT_TRUE(
            VerifyLoginPassword(password.c_str(), HandMadeHash(password.c_str(), 3).c_str()))
            << password.size();
    }
    // With a count of 1 the first MAC is the whole result and the loop does not run.
    EXPECT_TRUE(VerifyLoginPassword("secret", HandMadeHash("secret", 1).c_str()));
}

TEST(LoginPasswordTest, AnAlteredOrForeignStoredTextNeverVerifies) {
    const std::string good = HandMadeHash("secret", 1000);
    // The unaltered form has to verify first, or the refusals below would prove nothing.
    ASSERT_TRUE(VerifyLoginPassword("secret", good.c_str()));
    // Position 15 is the first digit of the count. With the count 1000 the next '$' is at 19, so
    // the salt starts at 20 and the hash at 45.
    const size_t saltAt = good.find('$', 15) + 1;
    const size_t hashAt = good.find('$', saltAt) + 1;
    auto changed = [&good](size_t at, char c) {
        std::string text = good;
        text[at] = c;
        return text;
    };
    auto replaced = [&good](size_t at, size_t n, const std::string& with) {
        std::string text = good;
        text.replace(at, n, with);
        return text;
    };
    // Some entries break the prefix, the count, a length or a separator and fail in parsing;
    // others are well formed with a different salt, hash or count, and only the derivation can
    // refuse them. For the spare bits: 32 bytes end in a group of three letters and '=', and the
    // third letter has two unused bits. Raising it by one, such as 'A' to 'B', changes only those,
    // so the check that encodes again must catch it.
    const std::string bad[] = {
        "",
        "secret",
        "$pbkdf2-sha256$",
        changed(hashAt + 5, good[hashAt + 5] == 'A' ? 'B' : 'A'),
        changed(saltAt + 3, good[saltAt + 3] == 'A' ? 'B' : 'A'),
        replaced(15, 4, "1001"),
        replaced(15, 4, "01000"),
        replaced(15, 4, "0"),
        replaced(15, 4, "-1000"),
        replaced(15, 4, "99999999999"),
        replaced(0, 8, "$PBKDF2-"),
        "$pbkdf2-sha1$" + good.substr(15),
        good + "A",
        good.substr(0, good.size() - 1),
        // The last letter's spare bits would decode to the same bytes.
        changed(good.size() - 2, good[good.size() - 2] + 1),
        good.substr(0, hashAt - 1),
        replaced(hashAt - 1, 1, "#"),
        good + "$",
    };
    // The password is the right one each time, so a refusal can only come from the altered text.
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(VerifyLoginPassword("secret", text.c_str()));
    }
    EXPECT_FALSE(VerifyLoginPassword("secret", nullptr));
}

}  // namespace nb_secretcolumns_test
