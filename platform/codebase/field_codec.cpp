/*
 * Converts single fixed-width record fields between raw bytes and C++ values, choosing the layout
 * from the descriptor's type letter. Numbers become text that PutRight aligns or replaces with
 * '*', and date-times go through JulianDay into two little-endian integers. The readers run the
 * other way: Trimmed strips the padding, then a digit loop or FastDecimal parses what is left.
 * Nothing is kept between calls. The descriptor's width is taken as the size of the buffer, so a
 * descriptor should pass CheckFieldDesc before it is used.
 */
#include "platform/codebase/field_codec.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/codebase/byte_order.h"

namespace nbcb {

namespace {

constexpr int64_t kMsPerDay = 86400000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsNumeric(char type) {
    return type == 'N' || type == 'F';
}

// The field without blanks (and NULs, which foreign writers pad with) at both ends.
void Trimmed(const char* field, size_t width, const char*& begin, const char*& end) {
    begin = field;
    end = field + width;
    while (begin < end && (*begin == ' ' || *begin == '\0')) {
        ++begin;
    }
    // In an all-blank field the first loop has already moved begin to end, so this one stops at
    // once and callers get an empty range.
    while (end > begin && (end[-1] == ' ' || end[-1] == '\0')) {
        --end;
    }
}

void Overflow(const CNBFieldDesc& desc, char* field) {
    std::memset(field, '*', desc.m_nWidth);
}

// Right-aligns `length` bytes in the field, '*' when they do not fit.
int32_t PutRight(const CNBFieldDesc& desc, char* field, const char* text, size_t length) {
    if (length > desc.m_nWidth) {
        Overflow(desc, field);
        return kErrOverflow;
    }
    // The width check above keeps this subtraction from wrapping. Width 6 and "42" give a pad of
    // 4; an empty text leaves the whole field blank.
    const size_t pad = desc.m_nWidth - length;
    std::memset(field, ' ', pad);
    std::memcpy(field + pad, text, length);
    return kOk;
}

// Counts in years that start in March, so that the leap day comes last. January and February get a
// = 1 and become months 10 and 11 of the year before. (153 * m + 2) / 5 is the number of days
// before month m: 31 for April (m = 1), 61 for May (m = 2). 1970-01-01 gives 2440588.
int64_t JulianDay(int year, int month, int day) {
    const int a = (14 - month) / 12;
    const int64_t y = int64_t{year} + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Inverse of JulianDay. b counts centuries (four of them are 146097 days), d the years within the
// century (four are 1461 days) and e the days since 1 March. m / 10 is 1 for January and February,
// which belong to the next calendar year.
void CivilFromJulian(int64_t jd, int& year, int& month, int& day) {
    const int64_t a = jd + 32044;
    const int64_t b = (4 * a + 3) / 146097;
    const int64_t c = a - 146097 * b / 4;
    const int64_t d = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * d / 4;
    const int64_t m = (5 * e + 2) / 153;
    day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    month = static_cast<int>(m + 3 - 12 * (m / 10));
    year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

// The month must be 1..12, since it indexes the table unchecked.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Returns -1 for a sign, blank or other non-digit, which no digit string can produce. The calls
// here pass 2 or 4 digits, so int cannot overflow.
int Digits(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsDigit(text[i])) {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// `count` decimal digits of a value below 10^count, zero-filled.
void PutDigits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Exact decimal parse for the common case (sign, up to 15 digits, optional
// fraction): an integer below 2^53 divided by an exact power of ten is
// correctly rounded, so it equals what strtod gives.
bool FastDecimal(const char* begin, const char* end, double& value) {
    static const double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    bool negative = false;
    if (begin < end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    int64_t mantissa = 0;
    int digits = 0;
    int fraction = -1;
    for (const char* p = begin; p < end; ++p) {
        if (IsDigit(*p)) {
            // Leading zeros count too, so a 16-digit text is refused even when its value is small.
            if (++digits > 15) {
                return false;
            }
            mantissa = mantissa * 10 + (*p - '0');
            if (fraction >= 0) {
                ++fraction;
            }
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    // Refuses an empty range, a lone sign and a lone point.
    if (digits == 0) {
        return false;
    }
    // "12.75" arrives as mantissa 1275 with fraction 2 and gives 1275 / 100. fraction is -1 when
    // there was no point and at most 15, the table's last index.
    value = static_cast<double>(mantissa) / kPow10[fraction < 0 ? 0 : fraction];
    if (negative) {
        value = -value;
    }
    return true;
}

}  // namespace

CNBFieldDesc MakeFieldDesc(const char* name, char type, uint16_t width, uint8_t decimals) {
    CNBFieldDesc desc;
    // The bytes not written stay zero from the member initialiser, so a cut name is still
    // terminated. A null name gives an empty one, which CheckFieldDesc rejects.
    for (size_t i = 0; name != nullptr && name[i] != '\0' && i < kFieldNameMax; ++i) {
        const char c = name[i];
        desc.m_szName[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    desc.m_cType = (type >= 'a' && type <= 'z') ? static_cast<char>(type - 'a' + 'A') : type;
    desc.m_nWidth = width;
    desc.m_nDecimals = decimals;
    return desc;
}

int32_t CheckFieldDesc(const CNBFieldDesc& desc) {
    const char* name = desc.m_szName;
    // A name without a terminator counts 11 here and fails the length test.
    const size_t length = strnlen(name, sizeof desc.m_szName);
    if (length == 0 || length > kFieldNameMax || !(name[0] >= 'A' && name[0] <= 'Z')) {
        return kErrLayout;
    }
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_')) {
            return kErrLayout;
        }
    }
    const uint16_t width = desc.m_nWidth;
    bool ok = false;
    switch (desc.m_cType) {
        case 'C':
            ok = width >= 1 && width <= 255 && desc.m_nDecimals == 0;
            break;
        case 'N':
        case 'F':
            // Decimals need room for the point and one digit before it: 20.2 passes, width 3 with
            // 2 decimals fails because 4 > 3.
            ok = width >= 1 && width <= 254 &&
                 (desc.m_nDecimals == 0 || desc.m_nDecimals + 2 <= width);
            break;
        case 'L':
            ok = width == 1;
            break;
        case 'T':
        case 'D':
            ok = width == 8;
            break;
        case 'M':
            ok = width == 10;
            break;
        default:
            break;
    }
    return ok ? kOk : kErrLayout;
}

int32_t AssignText(const CNBFieldDesc& desc, char* field, const char* text, size_t length) {
    if (text == nullptr) {
        length = 0;
    }
    if (desc.m_cType == 'T') {
        // AssignDateTime reads 16 characters whatever length was given, hence the blank-filled
        // copy. Empty text clears the field, and short text that is not blank is refused.
        char storage[kDateTimeTextLen];
        std::memset(storage, ' ', sizeof storage);
        if (length > 0) {
            std::memcpy(storage, text, std::min(length, sizeof storage));
        }
        return AssignDateTime(field, storage);
    }
    if (IsNumeric(desc.m_cType)) {
        const char* begin;
        const char* end;
        Trimmed(text == nullptr ? "" : text, length, begin, end);
        return PutRight(desc, field, begin, static_cast<size_t>(end - begin));
    }
    // Longer text is cut without an error; a number is never cut, since that would change its
    // value.
    const size_t take = std::min<size_t>(length, desc.m_nWidth);
    if (take > 0) {
        std::memcpy(field, text, take);
    }
    std::memset(field + take, ' ', desc.m_nWidth - take);
    return kOk;
}

int32_t AssignLong(const CNBFieldDesc& desc, char* field, int32_t value) {
    // Every int32_t converts to double exactly, so 7 in a 10.2 field becomes "7.00" without loss.
    if (desc.m_nDecimals > 0 && IsNumeric(desc.m_cType)) {
        return AssignDouble(desc, field, value);
    }
    if (desc.m_cType != 'C' && !IsNumeric(desc.m_cType)) {
        return kErrParam;
    }
    char text[16];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    return PutRight(desc, field, text, static_cast<size_t>(end - text));
}

int32_t AssignDouble(const CNBFieldDesc& desc, char* field, double value) {
    if (desc.m_cType != 'C' && !IsNumeric(desc.m_cType)) {
        return kErrParam;
    }
    // Non-finite values have to stop here: to_chars would spell them "inf" or "nan", which could
    // fit the field.
    if (!std::isfinite(value) || std::fabs(value) >= 1e254) {
        Overflow(desc, field);
        return kErrOverflow;
    }
    const int decimals = IsNumeric(desc.m_cType) ? desc.m_nDecimals : 0;
    // A value that rounds to zero is written without a sign ("0.00", not "-0.00").
    if (std::fabs(value) < 0.5 && std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) {
        value = 0.0;
    }
    // Fixed notation as "%.*f" writes it, without the formatter's cost.
    char text[320];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // 320 bytes is more than the widest field CheckFieldDesc accepts, so text too long for this
    // buffer would not fit the field either.
    if (error != std::errc()) {
        Overflow(desc, field);
        return kErrOverflow;
    }
    return PutRight(desc, field, text, static_cast<size_t>(end - text));
}

int32_t ReadLong(const CNBFieldDesc& desc, const char* field) {
    if (desc.m_cType != 'C' && !IsNumeric(desc.m_cType)) {
        return 0;
    }
    const char* begin;
    const char* end;
    Trimmed(field, desc.m_nWidth, begin, end);
    bool negative = false;
    if (begin < end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    int64_t value = 0;
    for (; begin < end && IsDigit(*begin); ++begin) {
        value = value * 10 + (*begin - '0');
        // The cap is one above INT32_MAX so that -2147483648 is still reachable after negation.
        // Further digits are capped again on each pass, which keeps value far inside int64_t.
        if (value > int64_t{INT32_MAX} + 1) {
            value = int64_t{INT32_MAX} + 1;  // saturated; keep reading nothing more
        }
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

double ReadDouble(const CNBFieldDesc& desc, const char* field) {
    if (desc.m_cType != 'C' && !IsNumeric(desc.m_cType)) {
        return 0.0;
    }
    const char* begin;
    const char* end;
    Trimmed(field, desc.m_nWidth, begin, end);
    double value = 0.0;
    if (FastDecimal(begin, end, value)) {
        return value;
    }
    // strtod needs a terminator, which the field does not have. This path takes what FastDecimal
    // refuses: exponents, longer digit strings and text that is no number.
    char text[256];
    const size_t length = std::min<size_t>(static_cast<size_t>(end - begin), sizeof text - 1);
    std::memcpy(text, begin, length);
    text[length] = '\0';
    value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

bool ReadLogical(const char* field) {
    const char c = field[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

int32_t AssignDateTime(char* field, const char* text16) {
    if (text16 == nullptr) {
        return kErrParam;
    }
    bool blank = true;
    for (size_t i = 0; i < kDateTimeTextLen; ++i) {
        blank = blank && text16[i] == ' ';
    }
    if (blank) {
        std::memset(field, ' ', 8);
        return kOk;
    }
    const int year = Digits(text16, 4);
    const int month = Digits(text16 + 4, 2);
    const int day = Digits(text16 + 6, 2);
    const int hour = Digits(text16 + 8, 2);
    const int minute = Digits(text16 + 11, 2);
    const int second = Digits(text16 + 14, 2);
    // The month is tested before DaysInMonth uses it as an index. Nothing is stored until the
    // whole text has passed, so a refused text leaves the field as it was.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        text16[10] != ':' || text16[13] != ':' || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59) {
        return kErrParam;
    }
    internal::StoreLe(field, static_cast<uint32_t>(JulianDay(year, month, day)), 4);
    internal::StoreLe(field + 4, static_cast<uint32_t>((hour * 3600 + minute * 60 + second) * 1000),
                      4);
    return kOk;
}

bool IsDateTimeEmpty(const char* field) {
    bool zero = true;
    bool blank = true;
    for (int i = 0; i < 8; ++i) {
        zero = zero && field[i] == '\0';
        blank = blank && field[i] == ' ';
    }
    return zero || blank;
}

void ReadDateTime(const char* field, char* text16) {
    std::memset(text16, ' ', kDateTimeTextLen);
    if (IsDateTimeEmpty(field)) {
        return;
    }
    const int64_t jd = internal::GetLe(field, 4);
    const int64_t ms = internal::GetLe(field + 4, 4);
    // Checked before converting, because PutDigits has four places for the year and would drop a
    // fifth digit. 86400000 ms is already the next day.
    if (jd < JulianDay(0, 1, 1) || jd > JulianDay(9999, 12, 31) || ms >= kMsPerDay) {
        return;
    }
    int year;
    int month;
    int day;
    CivilFromJulian(jd, year, month, day);
    const int seconds = static_cast<int>(ms / 1000);
    // "YYYYMMDDhh:mm:ss"; every part is in range here.
    PutDigits(text16, year, 4);
    PutDigits(text16 + 4, month, 2);
    PutDigits(text16 + 6, day, 2);
    PutDigits(text16 + 8, seconds / 3600, 2);
    text16[10] = ':';
    PutDigits(text16 + 11, seconds / 60 % 60, 2);
    text16[13] = ':';
    PutDigits(text16 + 14, seconds % 60, 2);
}

size_t FieldTextCapacity(const CNBFieldDesc& desc) {
    // A T field takes 8 bytes in the record but 16 as text, so its width alone would be too small.
    return std::max<size_t>(desc.m_nWidth, kDateTimeTextLen);
}

size_t FieldText(const CNBFieldDesc& desc, const char* field, char* out) {
    if (desc.m_cType == 'T') {
        ReadDateTime(field, out);
        return kDateTimeTextLen;
    }
    std::memcpy(out, field, desc.m_nWidth);
    return desc.m_nWidth;
}

bool ReadMemoBlock(const CNBFieldDesc& desc, const char* field, uint32_t& block) {
    block = 0;
    const char* begin;
    const char* end;
    Trimmed(field, desc.m_nWidth, begin, end);
    uint64_t value = 0;
    for (; begin < end; ++begin) {
        if (!IsDigit(*begin)) {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(*begin - '0');
        // Tested after each digit, so value is at most UINT32_MAX before the next multiplication
        // and cannot wrap. On failure block keeps the 0 set above.
        if (value > UINT32_MAX) {
            return false;
        }
    }
    block = static_cast<uint32_t>(value);
    return true;
}

void WriteMemoBlock(const CNBFieldDesc& desc, char* field, uint32_t block) {
    if (block == 0) {
        std::memset(field, ' ', desc.m_nWidth);
        return;
    }
    // Ten places hold the largest block number, 4294967295; a narrower field would lose the
    // leading digits.
    for (size_t i = desc.m_nWidth; i > 0; --i) {
        field[i - 1] = static_cast<char>('0' + block % 10);
        block /= 10;
    }
}

}  // namespace nbcb
