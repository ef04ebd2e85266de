// Display texts from the Windows-style pictures of the date settings, and the
// lenient parser that reads what people type into date fields: numeric dates
// in the settings' order, month and day names, two-digit years, times with or
// without seconds and an AM/PM marker.

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/time/date_time.h"

namespace {

// --- Settings -------------------------------------------------------------

std::mutex& SettingsMutex() {
    // A function-local static is built on first use, so callers do not depend on the order in
    // which files initialise their globals.
    static std::mutex mutex;
    return mutex;
}

// Holds the current settings and is never null, as it starts with default ones. Touch it only with
// SettingsMutex held. The object it points to is const and is replaced as a whole, never edited,
// so a reader that copied the pointer keeps a consistent set.
std::shared_ptr<const CHVDateSettings>& SettingsSlot() {
    static std::shared_ptr<const CHVDateSettings> settings =
        std::make_shared<const CHVDateSettings>();
    return settings;
}

// --- Pictures -------------------------------------------------------------

struct PictureToken {
    char m_cField = 0;  // 0 for literal text
    // Length of the run, which selects the form: "dddd" becomes field 'd' with count 4. Stays 0
    // for literal text.
    int32_t m_nCount = 0;
    std::string m_strLiteral;
};

// Case matters: M is the month and m the minute, H the 24-hour and h the 12-hour hour.
bool IsPictureField(char c) {
    return c == 'd' || c == 'M' || c == 'y' || c == 'g' || c == 'h' || c == 'H' || c == 'm' ||
           c == 's' || c == 't';
}

// Extends the last token if it is literal, so neighbouring literal characters share one token.
// RemoveField relies on this to drop a whole separator such as ", " by erasing one element.
void AddLiteral(std::vector<PictureToken>& tokens, char c) {
    if (tokens.empty() || tokens.back().m_cField != 0) {
        tokens.emplace_back();
    }
    tokens.back().m_strLiteral += c;
}

// Runs of a field letter; text in single quotes; '' is a quote, inside or out.
std::vector<PictureToken> TokenizePicture(const char* picture) {
    // For example "h:mm tt" gives h with count 1, ":", m with count 2, " " and t with count 2.
    std::vector<PictureToken> tokens;
    const char* p = picture;
    while (*p) {
        // Must be tested before the single quote; otherwise the pair would open and close an empty
        // quoted part and the quote would be lost.
        if (*p == '\'' && p[1] == '\'') {
            AddLiteral(tokens, '\'');
            p += 2;
        } else if (*p == '\'') {
            // A quoted part that is never closed runs to the end of the picture.
            for (++p; *p; ++p) {
                if (*p == '\'' && p[1] == '\'') {
                    // Steps onto the second quote and adds it; the loop's own increment then moves
                    // past the pair.
                    AddLiteral(tokens, *++p);
                } else if (*p == '\'') {
                    ++p;
                    break;
                } else {
                    AddLiteral(tokens, *p);
                }
            }
        } else if (IsPictureField(*p)) {
            PictureToken token;
            token.m_cField = *p;
            while (*p == token.m_cField) {
                ++token.m_nCount;
                ++p;
            }
            tokens.push_back(token);
        } else {
            AddLiteral(tokens, *p++);
        }
    }
    return tokens;
}

// Drops a field together with the separator that goes with it: the literal
// before it, or after it when the field comes first.
void RemoveField(std::vector<PictureToken>& tokens, char field) {
    // With "h:mm:ss tt" and 's', the second ":" and the seconds go together and "h:mm tt" remains.
    // Every match is removed, not just the first.
    for (size_t i = 0; i < tokens.size();) {
        if (tokens[i].m_cField != field) {
            ++i;
            continue;
        }
        if (i > 0 && tokens[i - 1].m_cField == 0) {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) - 1,
                         tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            // One of the two erased tokens stood before i, so the next token to look at is now at
            // i - 1.
            --i;
        } else if (i + 1 < tokens.size() && tokens[i + 1].m_cField == 0) {
            // For a leading field: "tt h:mm" without 't' becomes "h:mm", with no blank left in
            // front.
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                         tokens.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void AppendNumber(CNBString& out, int32_t value, bool twoDigits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, twoDigits ? "%02d" : "%d", value);
    out.Append(buffer);
}

void AppendField(CNBString& out, const PictureToken& token, const CHVDateParts& p,
                 const CHVDateSettings& s) {
    int32_t n = token.m_nCount;
    switch (token.m_cField) {
        case 'd':
            // One letter gives 5, two give 05, three the abbreviation and four or more the full
            // name. Months work the same way.
            if (n <= 2) {
                AppendNumber(out, p.m_nDay, n == 2);
            } else {
                out.AppendString(n == 3 ? s.m_astrDayAbbreviations[p.m_nWeekday]
                                        : s.m_astrDayNames[p.m_nWeekday]);
            }
            break;
        case 'M':
            if (n <= 2) {
                // m_nMonth counts from 0, so it indexes the name arrays directly but needs 1 added
                // when shown as a number.
                AppendNumber(out, p.m_nMonth + 1, n == 2);
            } else {
                out.AppendString(n == 3 ? s.m_astrMonthAbbreviations[p.m_nMonth]
                                        : s.m_astrMonthNames[p.m_nMonth]);
            }
            break;
        case 'y':
            // For 2005, "yy" gives 05 and "y" gives 5; three or more letters give the whole year.
            if (n <= 2) {
                AppendNumber(out, p.m_nYear % 100, n == 2);
            } else {
                out.AppendInt(p.m_nYear);
            }
            break;
        case 'g':
            out.Append("A.D.");
            break;
        case 'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            AppendNumber(out, p.m_nHour % 12 == 0 ? 12 : p.m_nHour % 12, n >= 2);
            break;
        case 'H':
            AppendNumber(out, p.m_nHour, n >= 2);
            break;
        case 'm':
            AppendNumber(out, p.m_nMinute, n >= 2);
            break;
        case 's':
            AppendNumber(out, p.m_nSecond, n >= 2);
            break;
        case 't': {
            const CNBString& marker = p.m_nHour < 12 ? s.m_strAM : s.m_strPM;
            if (n >= 2) {
                out.AppendString(marker);
            } else if (!marker.IsEmpty()) {
                out.AppendChar(marker.GetAt(0));
            }
            break;
        }
        default:
            break;
    }
}

void AppendPicture(CNBString& out, const std::vector<PictureToken>& tokens,
                   const CHVDateParts& parts, const CHVDateSettings& settings) {
    for (const PictureToken& token : tokens) {
        if (token.m_cField == 0) {
            out.AppendText(token.m_strLiteral.data(),
                           static_cast<int32_t>(token.m_strLiteral.size()));
        } else {
            AppendField(out, token, parts, settings);
        }
    }
}

void AppendTime(CNBString& out, const CHVDateParts& parts, const CHVDateSettings& settings,
                bool withSeconds, bool use24Hour) {
    std::vector<PictureToken> tokens = TokenizePicture(settings.m_strTime.GetText());
    // Seconds are removed from the token list rather than from the finished text, so their
    // separator goes with them wherever the picture puts them.
    if (!withSeconds) {
        RemoveField(tokens, 's');
    }
    // Drops the marker and turns h into H while keeping the run length, so "h:mm tt" at five past
    // three in the afternoon gives 15:05. When use24Hour is false the picture decides, and one
    // written with H still shows 24-hour time.
    if (use24Hour) {
        RemoveField(tokens, 't');
        for (PictureToken& token : tokens) {
            if (token.m_cField == 'h') {
                token.m_cField = 'H';
            }
        }
    }
    AppendPicture(out, tokens, parts, settings);
}

}  // namespace

// Returns a copy of the pointer made under the lock. The caller can go on using that snapshot
// without the lock, even if SetDateSettings replaces the settings meanwhile.
std::shared_ptr<const CHVDateSettings> GetDateSettings() {
    std::lock_guard<std::mutex> guard(SettingsMutex());
    return SettingsSlot();
}

void SetDateSettings(const CHVDateSettings& settings) {
    // Copied before the lock is taken, so the lock covers only the exchange, and a copy that
    // throws leaves the current settings in place.
    auto copy = std::make_shared<const CHVDateSettings>(settings);
    std::lock_guard<std::mutex> guard(SettingsMutex());
    SettingsSlot() = std::move(copy);
}

// --- Display --------------------------------------------------------------

bool CHVBaseDateTime::FormatForDisplay(CNBString& text, bool withDate, bool withTime, bool longDate,
                                       bool withSeconds, bool use24Hour) const {
    // Emptied first, so a value that cannot be split leaves an empty text together with the false
    // result.
    text.Empty();
    CHVDateParts parts;
    if (!SplitParts(parts)) {
        return false;
    }
    // One snapshot serves both date and time, so a change of settings in between cannot mix two
    // styles in one text.
    std::shared_ptr<const CHVDateSettings> settings = GetDateSettings();
    if (withDate) {
        // The system's date formatting starts in 1601.
        if (parts.m_nYear <= 1600) {
            // These years ignore the settings and longDate: the order is fixed as month, day,
            // year, without leading zeros.
            text.Format(16, "%d/%d/%d", parts.m_nMonth + 1, parts.m_nDay, parts.m_nYear);
        } else {
            const CNBString& picture =
                longDate ? settings->m_strLongDate : settings->m_strShortDate;
            AppendPicture(text, TokenizePicture(picture.GetText()), parts, *settings);
        }
    }
    if (withTime) {
        // The blank is added only after a date, so a time on its own does not start with one.
        if (!text.IsEmpty()) {
            text.AppendChar(' ');
        }
        AppendTime(text, parts, *settings, withSeconds, use24Hour);
    }
    return true;
}

// Shows the value as stored. FormatLocal and its wrappers take a LocalCopy() first and then use
// the same formatter.
bool CHVDateTime::FormatDate(CNBString& text) const {
    return FormatForDisplay(text, true, false, false, false, false);
}

bool CHVDateTime::FormatTime(CNBString& text, bool withSeconds, bool use24Hour) const {
    return FormatForDisplay(text, false, true, false, withSeconds, use24Hour);
}

bool CHVDateTime::FormatDateTime(CNBString& text, bool withSeconds, bool use24Hour) const {
    return FormatForDisplay(text, true, true, false, withSeconds, use24Hour);
}

bool CHVDateTime::FormatLocal(CNBString& text, bool withDate, bool withTime, bool longDate,
                              bool withSeconds, bool use24Hour) const {
    return LocalCopy().FormatForDisplay(text, withDate, withTime, longDate, withSeconds, use24Hour);
}

bool CHVDateTime::FormatLocalDate(CNBString& text) const {
    return FormatLocal(text, true, false, false, false, false);
}

bool CHVDateTime::FormatLocalTime(CNBString& text, bool withSeconds, bool use24Hour) const {
    return FormatLocal(text, false, true, false, withSeconds, use24Hour);
}

bool CHVDateTime::FormatLocalDateTime(CNBString& text, bool withSeconds, bool use24Hour) const {
    return FormatLocal(text, true, true, false, withSeconds, use24Hour);
}

// Passes true for longDate, so the date follows m_strLongDate instead of m_strShortDate.
bool CHVDateTime::FormatLocalLongDateTime(CNBString& text, bool withSeconds, bool use24Hour) const {
    return FormatLocal(text, true, true, true, withSeconds, use24Hour);
}

bool CHVDateTime::FormatWithOffset(CNBString& text, int32_t offsetSeconds, bool withDate,
                                   bool withTime, bool longDate, bool withSeconds,
                                   bool use24Hour) const {
    // The offset is applied to a copy, so this object keeps its value. An offset of 3600 moves the
    // time an hour ahead, which can also change the date shown.
    CHVDateTime moved(*this);
    moved.AddSecondsCount(offsetSeconds);
    return moved.FormatForDisplay(text, withDate, withTime, longDate, withSeconds, use24Hour);
}

bool CHVDateTime::FormatDateTimeWithOffset(CNBString& text, int32_t offsetSeconds, bool withSeconds,
                                           bool use24Hour) const {
    return FormatWithOffset(text, offsetSeconds, true, true, false, withSeconds, use24Hour);
}

// --- Parsing --------------------------------------------------------------

namespace {

struct TextToken {
    enum Kind { kNumber, kWord, kColon } m_eKind = kNumber;
    int32_t m_nValue = 0;
    // Kept beside the value because "5" and "005" are the same number, but IsYearLike takes three
    // or more digits as a year.
    int32_t m_nDigits = 0;
    std::string m_strWord;
};

// Nine digits always fit in int32_t, the largest being 999999999, so m_nValue cannot overflow
// while it is built.
constexpr int32_t kMaxNumberDigits = 9;

// All separators count the same, so 2/3/2001, 2-3-2001 and 2.3.2001 give the same tokens. A hyphen
// is never read as a minus sign.
bool IsDateSeparator(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '-' || c == '.' ||
           c == ',';
}

// Numbers, words and colons; separators only split them. False for any other
// character and for numbers too long to be a date part.
bool TokenizeText(const char* text, std::vector<TextToken>& tokens) {
    // Read as unsigned bytes, because accented Windows-1252 letters lie above 127 and would be
    // negative in a signed char.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        TextToken token;
        if (IsDateSeparator(*p)) {
            ++p;
            continue;
        }
        if (*p == ':') {
            token.m_eKind = TextToken::kColon;
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            for (; *p >= '0' && *p <= '9'; ++p) {
                // Counts before it multiplies, so a tenth digit is refused before it reaches
                // m_nValue.
                if (++token.m_nDigits > kMaxNumberDigits) {
                    return false;
                }
                token.m_nValue = token.m_nValue * 10 + (*p - '0');
            }
        } else if (IsCp1252Letter(*p)) {
            token.m_eKind = TextToken::kWord;
            for (; IsCp1252Letter(*p); ++p) {
                // Words are stored in upper case, as SameWord expects. A word ends at the first
                // byte that is not a letter and a number at the first that is not a digit, so
                // "10am" splits into 10 and AM without a blank.
                token.m_strWord += static_cast<char>(Cp1252ToUpper(*p));
            }
        } else {
            return false;
        }
        tokens.push_back(token);
    }
    return true;
}

// upperWord must already be in upper case; only the name from the settings is converted here. An
// empty name matches nothing, so names left blank in the settings are passed over.
bool SameWord(const std::string& upperWord, const CNBString& name) {
    if (name.IsEmpty() || static_cast<size_t>(name.GetLength()) != upperWord.size()) {
        return false;
    }
    for (size_t i = 0; i < upperWord.size(); ++i) {
        if (static_cast<char>(Cp1252ToUpper(name.GetByteAt(static_cast<int32_t>(i)))) !=
            upperWord[i]) {
            return false;
        }
    }
    return true;
}

// 1 AM, 2 PM, 0 neither; a marker's first letter alone also counts.
int32_t MatchMarker(const std::string& word, const CHVDateSettings& s) {
    const CNBString* markers[2] = {&s.m_strAM, &s.m_strPM};
    for (int32_t i = 0; i < 2; ++i) {
        const CNBString& marker = *markers[i];
        // With the markers AM and PM, "a" alone counts as AM. If both markers began with the same
        // letter, that letter alone would mean AM, which is tried first.
        if (SameWord(word, marker) ||
            (word.size() == 1 && !marker.IsEmpty() &&
             static_cast<char>(Cp1252ToUpper(marker.GetByteAt(0))) == word[0])) {
            return i + 1;
        }
    }
    return 0;
}

// 1-12, or 0.
int32_t MatchMonth(const std::string& word, const CHVDateSettings& s) {
    for (int32_t i = 0; i < 12; ++i) {
        if (SameWord(word, s.m_astrMonthNames[i]) ||
            SameWord(word, s.m_astrMonthAbbreviations[i])) {
            return i + 1;
        }
    }
    return 0;
}

// Used to let weekday names through. The name is then dropped and not compared with the date that
// results.
bool IsDayName(const std::string& word, const CHVDateSettings& s) {
    for (int32_t i = 0; i < 7; ++i) {
        if (SameWord(word, s.m_astrDayNames[i]) || SameWord(word, s.m_astrDayAbbreviations[i])) {
            return true;
        }
    }
    return false;
}

// Collects what ReadTokens finds. Up to three plain numbers keep the order in which they were
// typed, apart from the numbers of the time. A month name or marker of 0 means none was given.
struct ParsedText {
    TextToken m_aNumbers[3];
    int32_t m_nNumbers = 0;
    int32_t m_nMonthName = 0;
    bool m_bTime = false;
    int32_t m_nHour = 0;
    int32_t m_nMinute = 0;
    int32_t m_nSecond = 0;
    int32_t m_nMarker = 0;
};

// Reads "h:mm[:ss] [marker]" or "h marker" starting at a number.
bool ReadTime(const std::vector<TextToken>& t, size_t& i, ParsedText& out,
              const CHVDateSettings& s) {
    // A second time in the same text makes the whole text invalid.
    if (out.m_bTime) {
        return false;
    }
    out.m_bTime = true;
    out.m_nHour = t[i++].m_nValue;
    int32_t* later[2] = {&out.m_nMinute, &out.m_nSecond};
    // For "10:30:15" the first pass stores 30 and the second 15, each stepping over a colon and
    // its number. A missing part keeps its 0.
    for (int32_t k = 0; k < 2 && i + 1 < t.size() && t[i].m_eKind == TextToken::kColon; ++k) {
        if (t[i + 1].m_eKind != TextToken::kNumber) {
            return false;
        }
        *later[k] = t[i + 1].m_nValue;
        i += 2;
    }
    if (i < t.size() && t[i].m_eKind == TextToken::kWord) {
        out.m_nMarker = MatchMarker(t[i].m_strWord, s);
        // A word that is no marker is left for the caller, so a month name may follow the time, as
        // in "10:30 Feb 3".
        if (out.m_nMarker != 0) {
            ++i;
        }
    }
    // A colon still standing here means a dangling one, as in "10:", or a fourth part, as in
    // "1:2:3:4".
    return i >= t.size() || t[i].m_eKind != TextToken::kColon;
}

bool ReadTokens(const std::vector<TextToken>& t, ParsedText& out, const CHVDateSettings& s) {
    for (size_t i = 0; i < t.size();) {
        const TextToken& token = t[i];
        // Only what comes after a number makes it an hour: in "2/3/2001 5 pm" the 5 is followed by
        // a marker, while the first three stay date numbers.
        bool timeFollows =
            i + 1 < t.size() &&
            (t[i + 1].m_eKind == TextToken::kColon ||
             (t[i + 1].m_eKind == TextToken::kWord && MatchMarker(t[i + 1].m_strWord, s) != 0));
        if (token.m_eKind == TextToken::kNumber && timeFollows) {
            if (!ReadTime(t, i, out, s)) {
                return false;
            }
        } else if (token.m_eKind == TextToken::kNumber) {
            if (out.m_nNumbers == 3) {
                return false;
            }
            out.m_aNumbers[out.m_nNumbers++] = token;
            ++i;
        } else if (token.m_eKind == TextToken::kWord) {
            int32_t month = MatchMonth(token.m_strWord, s);
            // One month name is allowed. A second one fails, as does any word that is neither a
            // month nor a weekday name.
            if (month != 0 && out.m_nMonthName == 0) {
                out.m_nMonthName = month;
            } else if (month != 0 || !IsDayName(token.m_strWord, s)) {
                return false;
            }
            ++i;
        } else {
            // Only a colon with no number directly before it gets here.
            return false;
        }
    }
    return true;
}

// Three or more digits, or a value no day can have, mark a year: 2001 and 99 qualify, 05 and 31 do
// not.
bool IsYearLike(const TextToken& number) {
    return number.m_nDigits >= 3 || number.m_nValue > 31;
}

int32_t ExpandYear(const TextToken& number, const CHVDateSettings& s) {
    if (number.m_nDigits > 2) {
        return number.m_nValue;
    }
    // Places two digits in the hundred years that end with m_nTwoDigitYearMax. With a maximum of
    // 2029, 25 becomes 2025, while 45 first gives 2045 and is moved back to 1945.
    int32_t year = s.m_nTwoDigitYearMax / 100 * 100 + number.m_nValue;
    return year > s.m_nTwoDigitYearMax ? year - 100 : year;
}

bool CurrentLocalYear(int32_t& year) {
    time_t now = time(nullptr);
    struct tm local {};
    if (!localtime_r(&now, &local)) {
        return false;
    }
    // tm_year counts from 1900.
    year = local.tm_year + 1900;
    return true;
}

// The month runs from 1 to 12 here, unlike m_nMonth in CHVDateParts, which starts at 0.
struct DateFields {
    int32_t m_nYear = 0;
    int32_t m_nMonth = 0;
    int32_t m_nDay = 0;
};

// A month name with one or two numbers: the day and the year.
bool AssembleWithMonthName(const ParsedText& in, char order, const CHVDateSettings& s,
                           DateFields& out) {
    const TextToken* n = in.m_aNumbers;
    out.m_nMonth = in.m_nMonthName;
    // "Feb 2001" means the first of that month, while "Feb 3" is a day in the current local year.
    if (in.m_nNumbers == 1 && IsYearLike(n[0])) {
        out.m_nYear = ExpandYear(n[0], s);
        out.m_nDay = 1;
        return true;
    }
    if (in.m_nNumbers == 1) {
        out.m_nDay = n[0].m_nValue;
        return CurrentLocalYear(out.m_nYear);
    }
    if (in.m_nNumbers != 2) {
        return false;
    }
    // If exactly one number looks like a year, that settles it: "Feb 3 2001" has the year last.
    // Otherwise, as in "Feb 3 01", the year comes first only with order '2'.
    bool yearFirst = IsYearLike(n[0]) != IsYearLike(n[1]) ? IsYearLike(n[0]) : order == '2';
    out.m_nYear = ExpandYear(n[yearFirst ? 0 : 1], s);
    out.m_nDay = n[yearFirst ? 1 : 0].m_nValue;
    return true;
}

bool AssembleNumeric(const ParsedText& in, char order, const CHVDateSettings& s, DateFields& out) {
    const TextToken* n = in.m_aNumbers;
    if (in.m_nNumbers == 2) {
        // Month and year, or month and day of this year.
        if (IsYearLike(n[0]) || IsYearLike(n[1])) {
            // Both "2/2001" and "2001-2" give 1 February 2001.
            bool yearFirst = IsYearLike(n[0]);
            out.m_nYear = ExpandYear(n[yearFirst ? 0 : 1], s);
            out.m_nMonth = n[yearFirst ? 1 : 0].m_nValue;
            out.m_nDay = 1;
            return true;
        }
        // Order '1' puts the day first; with the others the month comes first. So "3/2" is 3
        // February under '1' and 2 March otherwise.
        out.m_nMonth = n[order == '1' ? 1 : 0].m_nValue;
        out.m_nDay = n[order == '1' ? 0 : 1].m_nValue;
        return CurrentLocalYear(out.m_nYear);
    }
    // Text with no date numbers at all, such as a time alone, also ends here and is refused.
    if (in.m_nNumbers != 3) {
        return false;
    }
    // A year written in full decides where it stands, whatever the order.
    if (IsYearLike(n[0]) || (order == '2' && !IsYearLike(n[2]))) {
        out = {ExpandYear(n[0], s), n[1].m_nValue, n[2].m_nValue};
    } else if (order == '1') {
        out = {ExpandYear(n[2], s), n[1].m_nValue, n[0].m_nValue};
    } else {
        // Order '2' also gets here when the last number looks like a year, so 2/3/2001 is then
        // read as 3 February 2001.
        out = {ExpandYear(n[2], s), n[0].m_nValue, n[1].m_nValue};
    }
    // A month above 12 that works as a day: the parts were typed the other way round.
    if (out.m_nMonth > 12 && out.m_nDay >= 1 && out.m_nDay <= 12) {
        // With order '0', 25/2/2001 first gives month 25 and day 2, and becomes 25 February. When
        // both are above 12 nothing is exchanged and SetParts gets the values as they are.
        std::swap(out.m_nMonth, out.m_nDay);
    }
    return true;
}

bool ResolveTime(ParsedText& in) {
    if (in.m_nMarker != 0) {
        if (in.m_nHour > 12) {
            return false;
        }
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM is 0, 12 PM is
        // 12 and 3 PM is 15.
        in.m_nHour = in.m_nHour % 12 + (in.m_nMarker == 2 ? 12 : 0);
    }
    // Upper limits are enough, since the tokenizer cannot produce a negative number. Text without
    // a time passes with all three at 0.
    return in.m_nHour <= 23 && in.m_nMinute <= 59 && in.m_nSecond <= 59;
}

}  // namespace

bool CHVBaseDateTime::ParseText(int32_t flags, const char* text) {
    Clear();
    if (!text) {
        return false;
    }
    try {
        std::shared_ptr<const CHVDateSettings> settings = GetDateSettings();
        const CHVDateSettings& s = *settings;
        // Without an order in the settings, numbers are read as month, day, year.
        char order = s.m_strDateOrder.IsEmpty() ? '0' : s.m_strDateOrder.GetAt(0);
        std::vector<TextToken> tokens;
        ParsedText parsed;
        DateFields date;
        // The order matters: each step works on what the one before it filled in, and the first
        // failure stops the rest.
        if (!TokenizeText(text, tokens) || !ReadTokens(tokens, parsed, s) || !ResolveTime(parsed)) {
            return false;
        }
        bool assembled = parsed.m_nMonthName != 0 ? AssembleWithMonthName(parsed, order, s, date)
                                                  : AssembleNumeric(parsed, order, s, date);
        if (!assembled) {
            return false;
        }
        // With kParseDateOnly a time in the text is still read and must be valid, but it is then
        // dropped. The largest value is 23:59:59, or 86399 seconds.
        int64_t seconds = (flags & kParseDateOnly) != 0
                              ? 0
                              : parsed.m_nHour * 3600 + parsed.m_nMinute * 60 + parsed.m_nSecond;
        return SetParts(date.m_nYear, date.m_nMonth, date.m_nDay, seconds);
    } catch (...) {
        // Whatever was thrown, the caller gets false and a cleared value, not an exception.
        Clear();
        return false;
    }
}

bool CHVDateTime::ParseLocaleText(const char* text) {
    return ParseText(0, text);
}

// --- Start-up check -------------------------------------------------------

bool CheckShortDateConfiguration(CNBString& text) {
    try {
        CHVDateTime written;
        // Year 01, month 2 and day 3 are all different and all small enough to be mistaken for one
        // another. If the picture writes 03/02/01 while the order is '0', it reads back as 2
        // March, and the mismatch shows.
        written.SetDateTime(2001, 2, 3, 0, 0, 0);
        CNBString shown;
        written.FormatDate(shown);
        CHVDate read;
        read.ParseText(shown.GetText());
        if (read.Compare(written, true) == 0) {
            return true;
        }
        std::shared_ptr<const CHVDateSettings> settings = GetDateSettings();
        // The precisions limit how much of each setting is quoted, so an overlong value cannot
        // crowd out the rest of the message. The text is written only when the two dates differ.
        text.Format(300,
                    "There is a problem with the short date configuration.  The current iDate "
                    "registry value is set to %.3s and the sShortDate registry value is set to "
                    "%.81s.  Please modify these values to correspond with each other.",
                    settings->m_strDateOrder.GetText(), settings->m_strShortDate.GetText());
        text.Truncate(300);
        return false;
    } catch (...) {
        // An exception counts as a pass, so being unable to run the check is not reported as a
        // configuration problem.
        return true;
    }
}
