// The line edits' input limits: the character classes, the corrected
// number ranges, the length limit and the repair on leaving a field.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "accountserver/admin/kh_validators.h"
#include "client/widgets/widget_test_input.h"

namespace kh_validators_test {

using State = QValidator::State;

// One text against one validator. The kinds are written as the enum's numbers, so the table also
// pins those values; 0 and 9 belong to no kind and leave only the length check.
struct CharacterCase {
    int kind;
    int maxLength;
    // Handed over as stored bytes, whereas the text is decoded from UTF-8. That is why the same é
    // is one byte in this column and two in the next.
    const char* excluded;
    const char* text;
    State expected;
};

// Covers both sides of each rule: five digits pass a maximum of 5 and six do not, a minus passes
// in front but not in the middle or twice, and an empty text passes even a maximum of 0.
TEST(KHValidatorsTest, EachKindAcceptsItsCharactersWithinTheLength) {
    const CharacterCase cases[] = {
        {2, 5, "", "12345", QValidator::Acceptable},
        {2, 5, "", "123456", QValidator::Invalid},
        {2, 5, "", "12a", QValidator::Invalid},
        {2, 5, "", "", QValidator::Acceptable},
        {1, -1, "", "abcXYZ019", QValidator::Acceptable},
        {1, -1, "", "ab_c", QValidator::Invalid},
        {1, -1, "", "\xc3\xa9", QValidator::Invalid},  // é is no ASCII letter
        {3, -1, "", "Name", QValidator::Acceptable},
        {3, -1, "", "Name1", QValidator::Invalid},
        {5, -1, "", "-12", QValidator::Acceptable},
        {5, -1, "", "1-2", QValidator::Invalid},
        {5, -1, "", "--1", QValidator::Invalid},
        {4, -1, "/:", "a/b", QValidator::Invalid},
        {4, -1, "/:", "a:b", QValidator::Invalid},
        {4, -1, "/:", "ab", QValidator::Acceptable},
        {4, -1, "\xe9", "caf\xc3\xa9", QValidator::Invalid},  // a Windows-1252 é excluded
        {0, 0, "", "x", QValidator::Invalid},
        {2, 0, "", "", QValidator::Acceptable},
        {9, 3, "", "any text", QValidator::Invalid},
        {9, -1, "", "any text", QValidator::Acceptable},
        // The length counts the stored bytes: "€" is one.
        {4, 2, "", "\xe2\x82\xac\xe2\x82\xac", QValidator::Acceptable},
    };
    for (const CharacterCase& c : cases) {
        CHVLineEditValidator validator(nullptr, c.kind, c.maxLength, "v");
        validator.SetExcludedCharacters(CNBString(c.excluded));
        QString text = QString::fromUtf8(c.text);
        int position = 0;
        EXPECT_EQ(validator.validate(text, position), c.expected)
            << "kind " << c.kind << " max " << c.maxLength << " text " << c.text;
        // validate takes the text by reference and could change it; the plain character validator
        // must not, whether it accepts or refuses.
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << "the text stays as typed";
    }
}

// Shared by the typing test and the fixup test. The second compares only the resulting text, as
// fixup returns no state.
struct RangeCase {
    int minimum;
    int maximum;
    const char* text;
    State expected;
    // The text after the call, equal to the input where nothing is corrected.
    const char* after;
};

// Separates the three outcomes outside plain acceptance. Wrong characters are refused with the
// text unchanged, unfinished input such as "1" in 10..99 waits, and a number past a bound is
// replaced and accepted. 4294967297 is 2^32 + 1, so cut to 32 bits it would read as 1 and wrongly
// pass 1..65535.
TEST(KHValidatorsTest, ANumberOutOfRangeBecomesTheBoundAsItIsTyped) {
    const RangeCase cases[] = {
        {1, 65535, "0", QValidator::Acceptable, "1"},
        {1, 65535, "70000", QValidator::Acceptable, "65535"},
        {1, 65535, "", QValidator::Intermediate, ""},
        {1, 65535, "007", QValidator::Acceptable, "007"},
        {1, 65535, "-1", QValidator::Invalid, "-1"},
        {1, 65535, "12a", QValidator::Invalid, "12a"},
        // Beyond 32 bits is above the maximum, not a wrapped number.
        {1, 65535, "99999999999999999999", QValidator::Acceptable, "65535"},
        {1, 65535, "4294967297", QValidator::Acceptable, "65535"},
        {10, 99, "1", QValidator::Intermediate, "1"},
        {0, 99, "100", QValidator::Acceptable, "99"},
        {0, 99, "0", QValidator::Acceptable, "0"},
        {-5, 5, "-", QValidator::Intermediate, "-"},
        {-5, 5, "-7", QValidator::Acceptable, "-5"},
        {-5, 5, "--1", QValidator::Invalid, "--1"},
        {-5, 5, "-3", QValidator::Acceptable, "-3"},
        {-5, 5, "6", QValidator::Acceptable, "5"},
        {-5, 5, "-99999999999", QValidator::Acceptable, "-5"},
    };
    for (const RangeCase& c : cases) {
        CHVLineEditNumericRangeValidator validator(nullptr, c.minimum, c.maximum, "range");
        QString text = QString::fromLatin1(c.text);
        int position = 0;
        EXPECT_EQ(validator.validate(text, position), c.expected)
            << c.minimum << ".." << c.maximum << " '" << c.text << "'";
        EXPECT_EQ(text.toStdString(), c.after) << c.minimum << ".." << c.maximum;
        // The position is checked only after a correction, since a text left alone leaves the
        // cursor alone too.
        if (text != QString::fromLatin1(c.text)) {
            EXPECT_EQ(position, text.length()) << "the cursor goes to the end of a correction";
        }
    }
}

// Takes up the inputs that typing leaves unfinished. An empty text reads as 0, so 1..60 raises it
// to "1" while 0..99 reaches the branch that writes "0"; "3" in 10..99, still waiting while typed,
// becomes "10".
TEST(KHValidatorsTest, FixupPutsTheNearestNumberOfTheRange) {
    const RangeCase cases[] = {
        {0, 99, "", QValidator::Acceptable, "0"},    {1, 60, "", QValidator::Acceptable, "1"},
        {10, 99, "3", QValidator::Acceptable, "10"}, {0, 99, "150", QValidator::Acceptable, "99"},
        {-5, 5, "-", QValidator::Acceptable, "0"},   {0, 99, "42", QValidator::Acceptable, "42"},
    };
    for (const RangeCase& c : cases) {
        CHVLineEditNumericRangeValidator validator(nullptr, c.minimum, c.maximum, "range");
        QString text = QString::fromLatin1(c.text);
        validator.fixup(text);
        EXPECT_EQ(text.toStdString(), c.after) << c.minimum << ".." << c.maximum << " '" << c.text;
    }
}

TEST(KHValidatorsTest, ALineEditTakesTheCorrectionsAndRefusesTheRest) {
    QLineEdit edit;
    // setValidator does not take ownership; the edit as parent deletes the validator.
    edit.setValidator(new CHVLineEditNumericRangeValidator(&edit, 1, 65535, "port"));
    nb_widget_input::ShowNow(&edit);
    edit.setFocus();
    // The text grows as 7, 70, 700, 7000, with "7x" refused on the way, and the last zero makes
    // 70000, which is replaced by 65535.
    nb_widget_input::KeyClicks(&edit, QStringLiteral("7x0000"));
    EXPECT_EQ(edit.text(), QStringLiteral("65535")) << "x refused, 70000 held at the maximum";

    // Emptied and left: the empty field is repaired to the minimum.
    QLineEdit minutes;
    minutes.setValidator(new CHVLineEditNumericRangeValidator(&minutes, 1, 60, "minutes"));
    // The empty text is Intermediate, so it does not count as acceptable input and goes through
    // fixup.
    FixupLineEdit(&minutes);
    EXPECT_EQ(minutes.text(), QStringLiteral("1"));
    minutes.setText(QStringLiteral("30"));
    // 30 lies in the range, so the call returns before any fixup.
    FixupLineEdit(&minutes);
    EXPECT_EQ(minutes.text(), QStringLiteral("30"));
    // Neither a null edit nor one without a validator may be touched or crash the call.
    FixupLineEdit(nullptr);
    QLineEdit plain;
    plain.setText(QStringLiteral("left alone"));
    FixupLineEdit(&plain);
    EXPECT_EQ(plain.text(), QStringLiteral("left alone"));
}

// Tries the boundary itself, 32 against 33 characters, then the same rule through a real edit.
TEST(KHValidatorsTest, TheLengthValidatorRefusesOnlyLongerTexts) {
    CQtLengthValidator validator(32, nullptr);
    int position = 0;
    QString fits(32, QLatin1Char('a'));
    QString longer(33, QLatin1Char('a'));
    QString empty;
    EXPECT_EQ(validator.validate(fits, position), QValidator::Acceptable);
    EXPECT_EQ(validator.validate(longer, position), QValidator::Invalid);
    EXPECT_EQ(validator.validate(empty, position), QValidator::Acceptable);

    QLineEdit edit;
    edit.setValidator(new CQtLengthValidator(3, &edit));
    nb_widget_input::ShowNow(&edit);
    edit.setFocus();
    // The fourth key would make the length 4 with a maximum of 3, so it is refused and the first
    // three letters stay.
    nb_widget_input::KeyClicks(&edit, QStringLiteral("abcd"));
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

}  // namespace kh_validators_test
