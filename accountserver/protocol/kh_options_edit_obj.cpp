/*
 * Checks the edited account server settings and reports the first problem as a text for the user.
 * Validate runs the password rules first and looks at the connection validation period only when
 * they pass. The rules check is static and takes any set of rules, so it can be used without an
 * edit object. Both return true with an empty message when nothing is wrong.
 */
#include "accountserver/protocol/kh_options_edit_obj.h"

#include <cstdlib>

#include "model/options/password_options.h"

namespace kh_options_edit_obj {

constexpr int32_t kMaxPasswordCount = 32;
constexpr long kMinValidateMinutes = 1;
constexpr long kMaxValidateMinutes = 60;

bool InCountRange(int32_t value) {
    return value >= 0 && value <= kMaxPasswordCount;
}

}  // namespace kh_options_edit_obj

bool CKHOptionsEditObj::ValidatePasswordRules(const CNBPasswordOptions& rules, CNBString& message) {
    using namespace kh_options_edit_obj;
    // Clears any earlier text, so success leaves the message empty. Validate relies on this too,
    // as it never clears the message itself.
    message.Assign("");
    if (!InCountRange(rules.m_nMinLength)) {
        message.Assign(
            "The \"Minimum password length\" field must be an integer between 0 and 32.");
        return false;
    }
    if (!InCountRange(rules.m_nMinLetters)) {
        message.Assign(
            "The \"Minimum number of letter characters in password\" field must be an integer "
            "between 0 and 32.");
        return false;
    }
    if (!InCountRange(rules.m_nMinDigits)) {
        message.Assign(
            "The \"Minimum number of numeric characters in password\" field must be an integer "
            "between 0 and 32.");
        return false;
    }
    if (!InCountRange(rules.m_nMinOther)) {
        message.Assign(
            "The \"Minimum number of non-alphanumeric characters in password\" field must be an "
            "integer between 0 and 32.");
        return false;
    }
    // Each count is already known to be 0 to 32, so the sum is at most 96 and cannot overflow.
    // Letters 10, digits 11 and other 11 give 32 and pass; 20, 13 and 0 give 33 and are refused
    // although each is in range.
    if (rules.m_nMinLetters + rules.m_nMinDigits + rules.m_nMinOther > kMaxPasswordCount) {
        message.Assign(
            "The sum of the \"Minimum number of letter characters in password,\" \n\"Minimum "
            "number of numeric characters in password,\" and \n\"Minimum number of "
            "non-alphanumeric characters in password\" fields \nmust be less than or equal to "
            "32.");
        return false;
    }
    return true;
}

bool CKHOptionsEditObj::Validate(CNBString& message) {
    using namespace kh_options_edit_obj;
    if (!ValidatePasswordRules(m_options.GetPasswordOptions(), message)) {
        return false;
    }
    // Trims the member itself, so the object keeps the trimmed text whether or not the check
    // passes. A text of spaces becomes empty here and counts as blank.
    m_strValidatePooledConnectionMinutes.Trim();
    if (m_strValidatePooledConnectionMinutes.IsEmpty()) {
        return true;
    }
    // strtol reads a text that is no number as 0, which is out of range too.
    const long minutes = std::strtol(m_strValidatePooledConnectionMinutes.GetText(), nullptr, 10);
    if (minutes < kMinValidateMinutes || minutes > kMaxValidateMinutes) {
        // The limits in the text come from the same constants as the test above, so changing the
        // range changes the message with it.
        message.Assign("Please either enter a connection validation value between ");
        message.AppendInt(static_cast<int32_t>(kMinValidateMinutes));
        message.Append(" and ");
        message.AppendInt(static_cast<int32_t>(kMaxValidateMinutes));
        message.Append(", or leave it blank.");
        return false;
    }
    return true;
}
