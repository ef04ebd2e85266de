/*
 * Checks what is typed into a line edit and, for number ranges, rewrites it. The character and
 * length rules answer only Invalid or Acceptable. The range validator runs them first, so its
 * number parsing sees nothing but digits, with a leading minus where the minimum is negative. An
 * unfinished text gets Intermediate, which a line edit lets stand until FixupLineEdit has the
 * validator's fixup settle it. Validation and fixup read the number through the same function, so
 * both agree on the bounds.
 */
#include "accountserver/admin/kh_validators.h"

#include <cstdint>
#include <limits>

#include <QLineEdit>

#include "client/widgets/control_text.h"

namespace kh_validators {

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool TooLong(const QString& text, int maxLength) {
    // Compared unsigned, so -1 is no maximum.
    return static_cast<uint32_t>(NBCp1252Length(text)) > static_cast<uint32_t>(maxLength);
}

// The number as atol reads it (a sign, then digits), held at the int64
// bounds so a number too large for 32 bits is above any maximum.
int64_t ReadNumber(const QString& text) {
    int at = 0;
    bool negative = false;
    if (at < text.length() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    // Below this bound one more digit still fits: the largest value let through is
    // 922337203685477570, and ten times that plus 9 stays under the int64 maximum.
    constexpr int64_t kBound = std::numeric_limits<int64_t>::max() / 10 - 9;
    int64_t value = 0;
    // Once the bound is reached, further digits are walked over but dropped: twenty nines stop at
    // eighteen, still beyond any int. A text without digits gives 0.
    for (; at < text.length() && IsAsciiDigit(text[at]); ++at) {
        if (value < kBound) {
            value = value * 10 + (text[at].unicode() - '0');
        }
    }
    return negative ? -value : value;
}

}  // namespace kh_validators

using namespace kh_validators;

CHVLineEditValidator::CHVLineEditValidator(QObject* parent, int kind, int maxLength,
                                           const char* name)
    : QValidator(parent), m_nKind(kind), m_nMaxLength(maxLength) {
    if (name != nullptr) {
        setObjectName(QString::fromLatin1(name));
    }
}

QValidator::State CHVLineEditValidator::validate(QString& text, int& position) const {
    (void)position;
    // Tested before the kind, so a kind without character rules is still held to its length.
    if (m_nMaxLength != -1 && TooLong(text, m_nMaxLength)) {
        return Invalid;
    }
    switch (m_nKind) {
        case kAlphanumeric:
        case kDigits:
        case kLetters:
        case kSignedDigits:
            // An empty text never enters the loop and is accepted. So is a lone "-" of the signed
            // kind, which the range validator has to catch itself.
            for (int i = 0; i < text.length(); ++i) {
                const QChar c = text[i];
                const bool accepted = m_nKind == kAlphanumeric ? IsAsciiLetter(c) || IsAsciiDigit(c)
                                      : m_nKind == kLetters    ? IsAsciiLetter(c)
                                      : m_nKind == kDigits
                                          ? IsAsciiDigit(c)
                                          : IsAsciiDigit(c) || (i == 0 && c == QLatin1Char('-'));
                if (!accepted) {
                    return Invalid;
                }
            }
            return Acceptable;
        case kExcluding: {
            // Converted once, so that both sides compare as QChar; the comparison is
            // case-sensitive.
            const QString excluded = NBToQString(m_strExcludedCharacters);
            for (const QChar c : text) {
                if (excluded.contains(c)) {
                    return Invalid;
                }
            }
            return Acceptable;
        }
        default:
            return Acceptable;
    }
}

void CHVLineEditValidator::fixup(QString& text) const {
    (void)text;
}

// Only the excluding kind reads this set. It counts from the next validate on; a text already in
// the field is not checked again here.
void CHVLineEditValidator::SetExcludedCharacters(const CNBString& characters) {
    m_strExcludedCharacters = characters;
}

CHVLineEditNumericRangeValidator::CHVLineEditNumericRangeValidator(QObject* parent, int minimum,
                                                                   int maximum, const char* name)
    : CHVLineEditValidator(parent, kDigits, -1, name), m_nMinimum(minimum), m_nMaximum(maximum) {
    // No length limit goes to the base, so overlong numbers reach the range check and are
    // corrected instead of refused. The minus sign is let in only when the range has negative
    // numbers.
    if (minimum < 0) {
        m_nKind = kSignedDigits;
    }
}

QValidator::State CHVLineEditNumericRangeValidator::validate(QString& text, int& position) const {
    if (CHVLineEditValidator::validate(text, position) == Invalid) {
        return Invalid;
    }
    // Lets the user clear the field before typing another number.
    if (text.isEmpty()) {
        return Intermediate;
    }
    const int64_t number = ReadNumber(text);
    if (number < m_nMinimum) {
        // '1' may be on its way to a minimum of 10.
        if (number > 0) {
            return Intermediate;
        }
        // What remains is zero or negative, and more digits cannot raise it: "0" in 1..65535
        // becomes "1". The cursor moves along because the new text may be shorter than the old
        // position.
        text = QString::number(m_nMinimum);
        position = static_cast<int>(text.length());
        return Acceptable;
    }
    if (number > m_nMaximum) {
        text = QString::number(m_nMaximum);
        position = static_cast<int>(text.length());
        return Acceptable;
    }
    // A lone minus reads as 0, which may lie in the range, but it is only the start of a number.
    if (number == 0 && text == QLatin1String("-")) {
        return Intermediate;
    }
    return Acceptable;
}

void CHVLineEditNumericRangeValidator::fixup(QString& text) const {
    // Unlike validate, a positive number below the minimum is raised here: "3" in 10..99 becomes
    // "10". Numbers in range keep their spelling, so "007" stays, while an empty text, "-" or
    // "000" becomes "0" if the range holds 0.
    const int64_t number = ReadNumber(text);
    if (number < m_nMinimum) {
        text = QString::number(m_nMinimum);
    } else if (number > m_nMaximum) {
        text = QString::number(m_nMaximum);
    } else if (number == 0) {
        text = QStringLiteral("0");
    }
}

CQtLengthValidator::CQtLengthValidator(int maxLength, QObject* parent)
    : QValidator(parent), m_nMaxLength(maxLength) {}

QValidator::State CQtLengthValidator::validate(QString& text, int& position) const {
    (void)position;
    return TooLong(text, m_nMaxLength) ? Invalid : Acceptable;
}

void FixupLineEdit(QLineEdit* edit) {
    // The null tests must come first. An acceptable text is not set again, so its spelling is
    // untouched.
    if (edit == nullptr || edit->validator() == nullptr || edit->hasAcceptableInput()) {
        return;
    }
    // fixup works on a copy, which is written back even if the validator's fixup changes nothing.
    QString text = edit->text();
    edit->validator()->fixup(text);
    edit->setText(text);
}
