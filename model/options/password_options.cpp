/*
 * Tests a candidate password against configured limits and flags, and turns the resulting code
 * into a message. CheckPassword goes from character counts to case-folded name comparisons and
 * then to a search of the user's former passwords. It returns at the first failure, so the order
 * of its tests decides which code a caller sees. GetErrorText has to run on the same options as
 * the check, because it puts their current limits into the text.
 */
#include "model/options/password_options.h"

#include <string>

#include "common/codepage.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "model/users/hv_user.h"

namespace password_rules {

// Only the ten ASCII digits count; a superscript two, 0xB2 in Windows-1252, is not one.
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Counts bytes, which equals counting characters because Windows-1252 uses one byte for each.
template <class Test>
int32_t CountCharacters(const CNBString& text, Test test) {
    int32_t count = 0;
    const char* bytes = text.GetText();
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        // Where plain char is signed, 0xE9 reads as -23; the cast gives the test 233.
        if (test(static_cast<unsigned char>(bytes[i]))) {
            ++count;
        }
    }
    return count;
}

// Returns an upper-cased copy of the same length. Compare it only with other folded text.
std::string Folded(const CNBString& text) {
    // The conversion writes through data(), so the string needs its full length beforehand.
    std::string folded(static_cast<size_t>(text.GetLength()), '\0');
    Cp1252ToUpperBytes(text.GetText(), folded.size(), folded.data());
    return folded;
}

// The password must already be folded; the name is folded here. An empty name has to be ruled out
// first, since find locates an empty string at position 0 and every password would then seem to
// contain it.
bool ContainsName(const std::string& password, const CNBString& name) {
    return !name.IsEmpty() && password.find(Folded(name)) != std::string::npos;
}

// The fewest whole days since the password was last used, or -1 when it
// is not among the user's former passwords.
int32_t DaysSinceLastUse(const CHVUser& user, const CNBString& password) {
    // Taken once, so that every entry is measured against the same moment.
    CHVDateTime now;
    now.SetNow();
    int32_t fewest = -1;
    const COldPasswordList& former = user.GetOldPasswords();
    for (ArrayIndexT i = 1; i <= former.GetCount(); ++i) {
        const COldPassword* entry = former.GetEntry(i);
        if (!entry || !entry->GetPassword().Equals(password)) {
            continue;
        }
        // An entry without a date counts as used today, the strictest reading.
        const int32_t days = entry->GetLastUsed().IsSet() ? now.DaysSince(entry->GetLastUsed()) : 0;
        // A last use in the future gives negative days and is stored as 0, which keeps -1 free to
        // mean "not found". Entries of 40 and 12 days give 12.
        if (fewest < 0 || days < fewest) {
            fewest = days < 0 ? 0 : days;
        }
    }
    return fewest;
}

}  // namespace password_rules

int32_t CountLetterCharacters(const CNBString& text) {
    return password_rules::CountCharacters(text, IsCp1252Letter);
}

int32_t CountDigitCharacters(const CNBString& text) {
    return password_rules::CountCharacters(text, password_rules::IsDigit);
}

// Whatever is neither letter nor digit counts, spaces included. "ab1!" gives 1.
int32_t CountNonAlphanumericCharacters(const CNBString& text) {
    return password_rules::CountCharacters(
        text, [](unsigned char c) { return !IsCp1252Letter(c) && !password_rules::IsDigit(c); });
}

// Field order and widths come from Members in the header, so a change there alters reading and
// writing together.
bool CNBPasswordOptions::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadMembers(*this, buffer);
}

bool CNBPasswordOptions::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

// Zero switches each rule off, so a cleared object accepts any password.
void CNBPasswordOptions::Clear() {
    m_nMinLength = 0;
    m_nMinLetters = 0;
    m_nMinDigits = 0;
    m_nMinOther = 0;
    m_bNotUserName = 0;
    m_bNotContainNames = 0;
    m_nExpiryDays = 0;
    m_nReuseRule = 0;
    m_nReuseDays = 0;
}

int32_t CNBPasswordOptions::CheckPassword(const CNBString& password, const CNBString& userName,
                                          const CNBString& firstName, const CNBString& lastName,
                                          const CHVUser* user, bool checkReuse) const {
    // A limit of 0 or less turns its test off, here and in the three counts below.
    if (m_nMinLength > 0 && password.GetLength() < m_nMinLength) {
        return 1;
    }
    if (m_nMinLetters > 0 && CountLetterCharacters(password) < m_nMinLetters) {
        return 2;
    }
    if (m_nMinDigits > 0 && CountDigitCharacters(password) < m_nMinDigits) {
        return 3;
    }
    if (m_nMinOther > 0 && CountNonAlphanumericCharacters(password) < m_nMinOther) {
        return 4;
    }
    // Folded once for both name rules. The reuse search further down takes the unfolded password,
    // because former passwords are compared with their case.
    const std::string folded = password_rules::Folded(password);
    if (m_bNotUserName && folded == password_rules::Folded(userName)) {
        return 5;
    }
    // A name is found anywhere in the password: "myannie" fails for the first name "Ann".
    if (m_bNotContainNames && (password_rules::ContainsName(folded, userName) ||
                               password_rules::ContainsName(folded, firstName) ||
                               password_rules::ContainsName(folded, lastName))) {
        return 6;
    }
    if (!checkReuse || !user) {
        return 0;
    }
    // Any result from 0 up means the password was found, however long ago.
    if (m_nReuseRule == kReuseNever && password_rules::DaysSinceLastUse(*user, password) >= 0) {
        return 7;
    }
    // With 30 reuse days, a password last used 29 days ago gives 8 and one used 30 days ago
    // passes.
    if (m_nReuseRule == kReuseAfterDays && m_nReuseDays != 0) {
        const int32_t days = password_rules::DaysSinceLastUse(*user, password);
        if (days >= 0 && days < m_nReuseDays) {
            return 8;
        }
    }
    // A reuse rule with an unknown value ends here too and blocks nothing.
    return 0;
}

void CNBPasswordOptions::GetErrorText(int32_t code, CNBString& text) const {
    const std::string mustContain = "Passwords entered in this project must contain at least ";
    std::string message;
    switch (code) {
        case 1:
            message = "Passwords entered in this project must be at least " +
                      std::to_string(m_nMinLength) + " character(s) long.";
            break;
        case 2:
            message =
                mustContain + std::to_string(m_nMinLetters) + " letter character(s) (eg. A - z).";
            break;
        case 3:
            message =
                mustContain + std::to_string(m_nMinDigits) + " numeric character(s). (eg. 0 - 9).";
            break;
        case 4:
            message = mustContain + std::to_string(m_nMinOther) +
                      " non-alphanumeric character(s) (eg. !, @, #, $, etc...).";
            break;
        case 5:
            message = "The password entered in this project cannot be the same as the username.";
            break;
        case 6:
            message =
                "The password entered in this project cannot contain the username, first name, or "
                "last name.";
            break;
        case 7:
            message = "The password has been used previously by this user and cannot be reused.";
            break;
        case 8:
            message =
                "The password has been used previously by this user and cannot be reused "
                "for " +
                std::to_string(m_nReuseDays) + " days.";
            break;
        default:
            break;
    }
    // Runs for every code, so an unknown one replaces the caller's old text with an empty string.
    text.Assign(message.c_str());
}
