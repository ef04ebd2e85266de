/*
 * Runs one table of text pairs through the comparison, covering case folding beyond ASCII, texts
 * of unequal length and null pointers.
 */
#include "common/crypto/password_compare.h"

#include <gtest/gtest.h>

TEST(PasswordCompareTest, IgnoresWindows1252CaseOnly) {
    struct Case {
        const char* first;
        const char* second;
        bool equal;
    };
    const Case cases[] = {
        {"Secret", "sECRET", true},
        {"\xC9t\xE9", "\xE9T\xC9", true},  // accented letters fold both ways
        {"\x8A", "\x9A", true},            // S caron, outside Latin-1
        {"secret", "secre", false},
        {"secret", "secreu", false},
        {"a\xE9", "a\xC8", false},
        {"", nullptr, true},
        {nullptr, "x", false},
    };
    for (const Case& c : cases) {
        // The conditionals matter: streaming a null char pointer is undefined, and two of the
        // cases hold one.
        EXPECT_EQ(PasswordsEqualIgnoringCase(c.first, c.second), c.equal)
            << (c.first ? c.first : "(null)") << " / " << (c.second ? c.second : "(null)");
    }
}
