/*
 * Expands templates and replaces text in one growable, NUL-terminated buffer. ExpandTemplate, like
 * SetText, starts the buffer over and then only appends; AppendBytes is where appended text ends
 * up, and it asks EnsureCapacity for room first. ReplaceAll repeats ReplaceNext, which finds its
 * place with FindText and shifts the tail. Apart from the two that start the buffer, the
 * operations that change the text need one to exist and otherwise return kFormNoBuffer.
 */
#include "model/fields/record_form.h"

#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "common/codepage.h"
#include "common/nb_string.h"
#include "model/items/tracked_item.h"

namespace {

constexpr int32_t kBlockSize = 512;
constexpr int32_t kDateRoom = 128;

// Has no bounds check: the caller makes sure that n bytes can be read from both texts. The casts
// keep bytes above 127 from reaching the case conversion as negative numbers.
bool MatchesAt(const char* text, const char* find, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (Cp1252ToUpper(static_cast<unsigned char>(text[i])) !=
            Cp1252ToUpper(static_cast<unsigned char>(find[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The sum is taken in 64 bits so that a text near the int32_t limit is refused rather than
// wrapped. On failure the old text and capacity stay as they were.
int32_t CRecordForm::EnsureCapacity(int64_t needed) {
    if (!m_pText) {
        return kFormNoBuffer;
    }
    if (needed + 1 <= m_nCapacity) {
        return kFormOk;
    }
    // Rounds up with the NUL counted in: 511 bytes still fit the first block of 512, while 512
    // bytes give (513 + 511) / 512 = 2 blocks, or 1024.
    int64_t capacity = (needed + 1 + kBlockSize - 1) / kBlockSize * kBlockSize;
    if (capacity > INT32_MAX) {
        return kFormNoMemory;
    }
    std::unique_ptr<char[]> grown(new (std::nothrow) char[static_cast<size_t>(capacity)]);
    if (!grown) {
        return kFormNoMemory;
    }
    // The extra byte takes the NUL along.
    std::memcpy(grown.get(), m_pText.get(), static_cast<size_t>(m_nLength) + 1);
    m_pText = std::move(grown);
    m_nCapacity = static_cast<int32_t>(capacity);
    return kFormOk;
}

// Any earlier text is given up even when the allocation fails; the form then has no buffer and
// length 0.
int32_t CRecordForm::StartBuffer() {
    m_pText.reset(new (std::nothrow) char[kBlockSize]);
    m_nCapacity = m_pText ? kBlockSize : 0;
    m_nLength = 0;
    if (!m_pText) {
        return kFormNoMemory;
    }
    m_pText[0] = '\0';
    return kFormOk;
}

int32_t CRecordForm::SetText(const char* text) {
    int32_t result = StartBuffer();
    return result == kFormOk ? AppendText(text) : result;
}

// The missing buffer is reported before the empty input is accepted, so appending nothing to an
// unstarted form still returns kFormNoBuffer.
int32_t CRecordForm::AppendBytes(const char* bytes, int32_t n) {
    if (!m_pText) {
        return kFormNoBuffer;
    }
    if (!bytes || n <= 0) {
        return kFormOk;
    }
    int32_t result = EnsureCapacity(static_cast<int64_t>(m_nLength) + n);
    if (result != kFormOk) {
        return result;
    }
    std::memcpy(m_pText.get() + m_nLength, bytes, static_cast<size_t>(n));
    m_nLength += n;
    m_pText[m_nLength] = '\0';
    return kFormOk;
}

int32_t CRecordForm::AppendChar(char c) {
    return AppendBytes(&c, 1);
}

int32_t CRecordForm::AppendText(const char* text) {
    if (!m_pText) {
        return kFormNoBuffer;
    }
    return text ? AppendBytes(text, static_cast<int32_t>(std::strlen(text))) : kFormOk;
}

// Gives an unresolved placeholder back as it was typed: the percent sign and the characters
// gathered so far, in their own case. With n = 0 only the percent sign is written.
int32_t CRecordForm::AppendOpenCode(const char* code, int32_t n) {
    int32_t result = AppendChar('%');
    return result == kFormOk ? AppendBytes(code, n) : result;
}

int32_t CRecordForm::AppendValue(const CNBString& value, bool html) {
    if (!html) {
        return AppendBytes(value.GetText(), value.GetLength());
    }
    // The order matters. Escaping comes first, or the brackets of "<br>" would be escaped too;
    // then line breaks are made uniform, so that one Replace reaches them all.
    CNBString markup(value);
    markup.EscapeXml();
    markup.ToCRLF();
    markup.Replace("\r\n", "<br>\r\n");
    return AppendBytes(markup.GetText(), markup.GetLength());
}

// Works as a scanner with two states: outside a code characters are copied, inside one they are
// gathered in code until a percent sign, a line break or the length limit ends it. The first
// append that fails ends the loop and is returned.
int32_t CRecordForm::ExpandTemplate(const CItemToZaziz* record, const char* templateText,
                                    int32_t templateLength, CHVLookup* context, bool html) {
    int32_t result = StartBuffer();
    if (result != kFormOk) {
        return result;
    }
    if (!templateText) {
        return kFormOk;
    }
    if (templateLength < 0) {
        templateLength = static_cast<int32_t>(std::strlen(templateText));
    }
    bool inCode = false;
    // Holds up to 64 characters, the 64th being the one that shows the code is too long. The NUL
    // is written only while 63 or fewer are held.
    char code[kMaxCodeLength + 2];
    int32_t codeLength = 0;
    for (int32_t i = 0; i < templateLength && result == kFormOk; ++i) {
        char c = templateText[i];
        if (c == '\0') {
            continue;
        }
        if (!inCode) {
            if (c == '%') {
                inCode = true;
                codeLength = 0;
            } else {
                result = AppendChar(c);
            }
            continue;
        }
        if (c == '%') {
            if (codeLength == 0) {
                inCode = false;
                result = AppendChar('%');
                continue;
            }
            code[codeLength] = '\0';
            CNBString upper(code, codeLength);
            upper.MakeUpper();
            CNBString value;
            // The form's own codes are asked first, so a record cannot supply a code that begins
            // with DATL or DATS. A null record is skipped.
            bool found = GetSpecialValue(upper.GetText(), value) ||
                         (record && record->GetFieldValueAsStringByCode(context, upper.GetText(),
                                                                        value, this));
            if (found) {
                inCode = false;
                result = AppendValue(value, html);
            } else {
                // The closing percent sign may open the next placeholder.
                result = AppendOpenCode(code, codeLength);
                // inCode stays true. In "%XYZ%SUMM%" the unknown XYZ is written as "%XYZ", and the
                // percent sign after it opens SUMM.
                codeLength = 0;
            }
            continue;
        }
        // A code cannot span lines, so a lone percent sign as in "50% of" affects no placeholder
        // on a later line.
        if (IsLineBreakChar(c)) {
            inCode = false;
            result = AppendOpenCode(code, codeLength);
            if (result == kFormOk) {
                result = AppendChar(c);
            }
            continue;
        }
        code[codeLength++] = c;
        if (codeLength > kMaxCodeLength) {
            inCode = false;
            result = AppendOpenCode(code, codeLength);
        }
    }
    // Writes what is still held back at the end. After "%NOPE%" that is the last percent sign
    // alone, with codeLength 0.
    if (result == kFormOk && inCode) {
        result = AppendOpenCode(code, codeLength);
    }
    return result;
}

// Compares in upper case only, which ExpandTemplate has already provided. A date that cannot be
// formatted gives an empty value and still true, so the placeholder disappears instead of staying
// in the text.
bool CRecordForm::GetSpecialValue(const char* code, CNBString& value) const {
    if (!code) {
        return false;
    }
    const char* format = nullptr;
    if (std::strncmp(code, "DATL", 4) == 0) {
        format = "%b %d, %Y";
    } else if (std::strncmp(code, "DATS", 4) == 0) {
        format = "%m/%d/%y";
    } else {
        return false;
    }
    time_t now = std::time(nullptr);
    struct tm local {};
    char text[kDateRoom] = {};
    if (!localtime_r(&now, &local) || std::strftime(text, sizeof(text), format, &local) == 0) {
        value.Empty();
        return true;
    }
    value = text;
    return true;
}

// ---------------------------------------------------------------- replacing

int32_t CRecordForm::FindText(const char* text, int32_t from, bool backwards) const {
    if (!m_pText || !text || !*text) {
        return -1;
    }
    auto n = static_cast<int32_t>(std::strlen(text));
    if (n > m_nLength) {
        return -1;
    }
    if (backwards) {
        // A backward match must end at or before from. In "xAbxab", looking for "ab" from 5 starts
        // at offset 3 and finds 1; from 6 it starts at 4 and matches there.
        int32_t start = from - n;
        if (start > m_nLength - n) {
            start = m_nLength - n;
        }
        for (int32_t at = start; at >= 0; --at) {
            if (MatchesAt(m_pText.get() + at, text, static_cast<size_t>(n))) {
                return at;
            }
        }
        return -1;
    }
    for (int32_t at = from < 0 ? 0 : from; at <= m_nLength - n; ++at) {
        if (MatchesAt(m_pText.get() + at, text, static_cast<size_t>(n))) {
            return at;
        }
    }
    return -1;
}

int32_t CRecordForm::ReplaceNext(const char* find, const char* replacement, int32_t& position) {
    if (!m_pText) {
        return kFormNoBuffer;
    }
    int32_t at = FindText(find, position, false);
    if (at < 0) {
        return kFormNotFound;
    }
    // The replacement may lie in the text that is about to move.
    const std::string inserted(replacement ? replacement : "");
    // find is neither null nor empty here, because FindText would have returned -1.
    auto findLength = static_cast<int32_t>(std::strlen(find));
    auto newLength = static_cast<int32_t>(inserted.size());
    int64_t total = static_cast<int64_t>(m_nLength) - findLength + newLength;
    int32_t result = EnsureCapacity(total);
    if (result != kFormOk) {
        return result;
    }
    // Fetched after EnsureCapacity, which may have put the text into a new buffer.
    char* text = m_pText.get();
    // The ranges can overlap, hence memmove; the extra byte moves the NUL. Putting 5 characters
    // for the 2 at offset 4 of a text of 6 moves just the NUL, from 6 to 9.
    std::memmove(text + at + newLength, text + at + findLength,
                 static_cast<size_t>(m_nLength - at - findLength) + 1);
    if (newLength > 0) {
        std::memcpy(text + at, inserted.data(), inserted.size());
    }
    m_nLength = static_cast<int32_t>(total);
    position = at + newLength;
    return kFormOk;
}

// Ends because position moves behind each insertion and a match takes at least one character of
// the rest. If memory runs out midway, the replacements already made remain. Finding nothing is a
// success.
int32_t CRecordForm::ReplaceAll(const char* find, const char* replacement) {
    if (!m_pText) {
        return kFormNoBuffer;
    }
    int32_t position = 0;
    for (;;) {
        int32_t result = ReplaceNext(find, replacement, position);
        if (result == kFormNotFound) {
            return kFormOk;
        }
        if (result != kFormOk) {
            return result;
        }
    }
}
