// CNBString's in-place edits: trimming, case, truncation, markup and line
// breaks, masks and password checks.

#include "common/nb_string.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "common/codepage.h"

const CNBString PasswordPlaceholder("********");

namespace {

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// What ends a tag before its ">" and leaves the "<" in the text.
bool BreaksTag(char c) {
    return c == '<' || c == '\n' || c == '\0';
}

const char kReservedPassword[] =
    "The entered password is a reserved password and cannot be used.\r\n"
    "Please enter a new password.";
const char kRetypePassword[] = "You must retype and confirm the password for security purposes.";
const char kPasswordMismatch[] =
    "The entered password is not the same as the confirmed password.\r\n"
    "Make sure you have typed in the correct password to confirm the password.";

}  // namespace

// ---- trimming, case and truncation ------------------------------------------

CNBString& CNBString::Trim() {
    return TrimRight().TrimLeft();
}

// A text made only of white space becomes empty, as with TrimRight.
CNBString& CNBString::TrimLeft() {
    const char* text = GetText();
    int32_t skip = 0;
    while (skip < m_nLength && IsBlank(text[skip])) {
        ++skip;
    }
    if (skip > 0) {
        std::memmove(TextPtr(), TextPtr() + skip, static_cast<size_t>(m_nLength - skip));
        SetLengthFields(m_nLength - skip);
    }
    return *this;
}

CNBString& CNBString::TrimRight() {
    const char* text = GetText();
    int32_t n = m_nLength;
    while (n > 0 && IsBlank(text[n - 1])) {
        --n;
    }
    if (n != m_nLength) {
        SetLengthFields(n);
    }
    return *this;
}

CNBString& CNBString::TrimRightChars(const char* set) {
    if (!set || !*set) {
        return *this;
    }
    // memchr rather than strchr: strchr would find the set's own NUL.
    size_t setLength = std::strlen(set);
    const char* text = GetText();
    int32_t n = m_nLength;
    while (n > 0 && std::memchr(set, text[n - 1], setLength)) {
        --n;
    }
    if (n != m_nLength) {
        SetLengthFields(n);
    }
    return *this;
}

CNBString& CNBString::MakeUpper() {
    char* text = m_pData ? TextPtr() : nullptr;
    for (int32_t i = 0; i < m_nLength; ++i) {
        text[i] = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(text[i])));
    }
    return *this;
}

CNBString& CNBString::MakeLower() {
    char* text = m_pData ? TextPtr() : nullptr;
    for (int32_t i = 0; i < m_nLength; ++i) {
        text[i] = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(text[i])));
    }
    return *this;
}

bool CNBString::Truncate(int32_t n) {
    if (n >= m_nLength) {
        return false;
    }
    SetLengthFields(std::max(n, 0));
    return true;
}

bool CNBString::TruncateWithEllipsis(int32_t n) {
    n = std::max(n, 4);
    if (m_nLength > n) {
        SetLengthFields(n);
        std::memcpy(TextPtr() + n - 3, "...", 3);
    }
    return true;
}

// ---- markup and line breaks ---------------------------------------------------

// The result is never longer than the text, so it is written in place.
CNBString& CNBString::StripTags() {
    char* text = m_pData ? TextPtr() : nullptr;
    int32_t out = 0;
    int32_t i = 0;
    while (i < m_nLength) {
        if (text[i] != '<') {
            text[out++] = text[i++];
            continue;
        }
        int32_t end = i + 1;
        while (end < m_nLength && text[end] != '>' && !BreaksTag(text[end])) {
            ++end;
        }
        if (end < m_nLength && text[end] == '>') {
            i = end + 1;
        } else {
            text[out++] = text[i++];
        }
    }
    if (out != m_nLength) {
        SetLengthFields(out);
    }
    return *this;
}

CNBString& CNBString::ToCRLF() {
    std::string_view text(GetText(), static_cast<size_t>(m_nLength));
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            result += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            result += c;
        }
    }
    if (result.size() != text.size()) {
        SetBytes(result.data(), result.size());
    }
    return *this;
}

CNBString& CNBString::CRLFToCR() {
    char* text = m_pData ? TextPtr() : nullptr;
    int32_t out = 0;
    for (int32_t i = 0; i < m_nLength; ++i) {
        if (text[i] == '\r' && i + 1 < m_nLength && text[i + 1] == '\n') {
            ++i;
            text[out++] = '\r';
        } else {
            text[out++] = text[i];
        }
    }
    if (out != m_nLength) {
        SetLengthFields(out);
    }
    return *this;
}

// Backslashes first, so the ones added for quotes are not doubled again.
CNBString& CNBString::EscapeForScript() {
    Replace("\\", "\\\\");
    Replace("\"", "\\\"");
    Replace("'", "\\'");
    if (!Replace("\r\n", "\\n")) {
        Replace("\n", "\\n");
    }
    return *this;
}

// The replacements cannot fail short of memory, which throws.
bool CNBString::EncodeHtmlChars() {
    Replace("'", "&#39;");
    Replace("<", "&lt;");
    Replace(">", "&gt;");
    Replace("\"", "&quot;");
    return true;
}

bool CNBString::DecodeHtmlChars() {
    Replace("&#39;", "'");
    Replace("&#039;", "'");
    Replace("&lt;", "<");
    Replace("&gt;", ">");
    Replace("&quot;", "\"");
    return true;
}

// One pass doing what the table of replacements does in order: the "&" of the
// entities added is never escaped again.
CNBString& CNBString::EscapeXml() {
    std::string_view text(GetText(), static_cast<size_t>(m_nLength));
    std::string result;
    result.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '&') {
            result += "&amp;";
        } else if (c == '<') {
            result += "&lt;";
        } else if (c == '>') {
            result += "&gt;";
        } else if (c >= 128) {
            // A reference names the Unicode character; the bytes Windows-1252
            // leaves undefined have none.
            const char32_t u = Cp1252ToUnicode(c);
            if (u < 0xA0) {
                result += '?';
            } else {
                result += "&#" + std::to_string(static_cast<uint32_t>(u)) + ";";
            }
        } else if (c >= 32 || c == '\t' || c == '\n' || c == '\r') {
            result += ch;
        }
    }
    if (result != text) {
        SetBytes(result.data(), result.size());
    }
    return *this;
}

CNBString& CNBString::EscapeXmlAttribute(bool doubleQuoted) {
    EscapeXml();
    if (doubleQuoted) {
        Replace("\"", "&quot;");
    } else {
        Replace("'", "&apos;");
    }
    return *this;
}

// ---- masks and passwords --------------------------------------------------------

CNBString* CNBString::GetMask() const {
    std::string mask(static_cast<size_t>(m_nLength), '*');
    return new CNBString(mask.data(), m_nLength);
}

CNBString& CNBString::MakeMask() {
    if (m_pData) {
        std::memset(TextPtr(), '*', static_cast<size_t>(m_nLength));
    }
    return *this;
}

bool CNBString::DiffersFromMask(const char* text) const {
    if (!text) {
        return true;
    }
    size_t n = std::strlen(text);
    return n != static_cast<size_t>(m_nLength) || std::strspn(text, "*") != n;
}

CNBString& CNBString::AssignUnlessMask(const char* text) {
    if (DiffersFromMask(text)) {
        Assign(text);
    }
    return *this;
}

CNBString& CNBString::AssignUnlessPlaceholder(const CNBString& other) {
    if (!other.Equals(PasswordPlaceholder)) {
        AssignString(other);
    }
    return *this;
}

bool CheckPasswordConfirmation(const CNBString& oldPassword, const CNBString& newPassword,
                               const CNBString& confirmation, CNBString* message) {
    const char* refusal = nullptr;
    if (newPassword.Equals(PasswordPlaceholder)) {
        // The field was left as shown: an empty confirmation keeps the password.
        if (confirmation.IsEmpty()) {
            return true;
        }
        if (confirmation.Equals(PasswordPlaceholder)) {
            refusal = kReservedPassword;
        } else if (!confirmation.Equals(oldPassword)) {
            refusal = kRetypePassword;
        }
    } else if (!newPassword.Equals(confirmation)) {
        refusal = kPasswordMismatch;
    }
    if (refusal && message) {
        message->Assign(refusal);
    }
    return refusal == nullptr;
}

bool CNBString::CheckPasswordConfirmation(const CNBString& newPassword,
                                          const CNBString& confirmation, CNBString* message) const {
    return ::CheckPasswordConfirmation(*this, newPassword, confirmation, message);
}

// ---- entry checks -------------------------------------------------------------

bool CNBString::CheckLength(CNBString* message, const char* name, uint32_t minimum,
                            uint32_t maximum, bool checkMinimum) const {
    uint32_t length = static_cast<uint32_t>(m_nLength);
    bool fits = length <= maximum && (!checkMinimum || length >= minimum);
    if (fits) {
        return true;
    }
    if (message) {
        const char* field = name ? name : "";
        message->Append("The ").Append(field);
        if (checkMinimum) {
            message->Append(" must be between ").AppendUnsigned(minimum).Append(" and ");
        } else {
            message->Append(" cannot be larger than ");
        }
        message->AppendUnsigned(maximum)
            .Append(" character(s). Please enter a valid ")
            .Append(field)
            .Append(".");
    }
    return false;
}
