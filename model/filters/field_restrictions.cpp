/*
 * Implements field conditions for text, dates, numbers, item lists and two-state values: filling
 * them from coded attributes, checking them, testing values and describing them in words.
 * SetAttribute or the setters fill a condition, and Validate reports missing or reversed bounds or
 * an empty item list. Prepare then derives what the tests read: folded search text, date bounds in
 * the form the field's values have, or a sorted ID copy. InRange and Contains give the plain
 * answer, and the Test methods pass it with the condition to NBFinishFieldTest. A date condition
 * has no effective bounds until Prepare has run, and its mode must be set before its other
 * attributes.
 */
#include "model/filters/field_restrictions.h"

#include <array>

#include "common/codepage.h"
#include "common/compare.h"
#include "common/string_list.h"
#include "model/fields/hv_lookup.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Room for one formatted number phrase. The longest, " is not between %d and %d", needs 43
// characters when both numbers take 11, so nothing is cut.
constexpr int32_t kPhraseRoom = 100;
// Shared by SetAttribute and SetLastPeriod so both refuse the same counts; it also fits the 16-bit
// member.
constexpr int32_t kLargestLastCount = 9999;

// Windows-1252 case folding, the same as CNBString::MakeLower, so that a value
// and the prepared search text fold alike; byte-wise, independent of the
// process locale. ASCII folds as the C run-time does.
const std::array<uint8_t, 256> kFold = [] {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        // The table is indexed by unsigned bytes. A plain char may be signed, and a byte such as
        // 0xC4 would then become a negative index.
        table[c] = Cp1252ToLower(static_cast<unsigned char>(c));
    }
    return table;
}();

// 'EXCL': the negate flag. True when the code was handled.
bool SetExclude(CFieldRestriction& restriction, int32_t code, const CNBString& text) {
    // A false result tells the caller the code was not the negate flag. The SetAttribute methods
    // that end here ignore that result, so codes unknown to them change nothing.
    if (code != kRestrictionCodeExclude) {
        return false;
    }
    restriction.SetNegateFlag(text.ToInt() != 0);
    return true;
}

// Appends the field's display name; false, with nothing appended, for no
// field and for a name that is empty. A field the lookup does not know is "??".
bool AppendFieldName(const CFieldRestriction& restriction, CNBString& text, CHVLookup* lookup) {
    // Key -1 stands for no field. The callers then add no phrase at all, rather than a condition
    // without a subject.
    if (restriction.GetFieldKey() == -1) {
        return false;
    }
    CNBString name("??");
    const bool known = lookup && lookup->GetFieldLabelText(restriction.GetFieldKey(), name);
    // The lookup receives the name by reference and may empty it while failing, so the placeholder
    // is put back. A known field with an empty name is a different case and ends in the false
    // return below.
    if (!known && name.IsEmpty()) {
        name = "??";
    }
    if (name.IsEmpty()) {
        return false;
    }
    text += name;
    return true;
}

void AppendQuoted(CNBString& text, const CNBString& value) {
    text += '"';
    text += value;
    text += '"';
}

void AppendDate(CNBString& text, const CHVDate& date) {
    CNBString formatted;
    CHVDateTime(date).FormatDate(formatted);
    text += formatted;
}

// The same day n years back; a 29 February that the year lacks becomes
// 28 February instead of no date.
CHVDate YearsBack(const CHVDate& date, int32_t n) {
    CHVDate result(date);
    result.AddYears(-n);
    // An unset result from a set date means the target day does not exist. Stepping by months
    // starts again from the original date, because the failed result holds nothing to adjust.
    if (!result.IsSet() && date.IsSet()) {
        result = date;
        result.AddMonths(-12 * n);
    }
    return result;
}

}  // namespace

// ---- kind 4 ----------------------------------------------------------------

bool CStringContainsRestriction::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteRestriction(*this, buffer);
}

bool CStringContainsRestriction::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // The message replaces the search text, so the folded copy of the old text must go before the
    // read, whether or not the read succeeds.
    m_strFolded.Empty();
    return NBReadMembers(*this, buffer);
}

void CStringContainsRestriction::SetAttribute(int32_t code, const CNBString& text) {
    if (code == kRestrictionCodeContains) {
        SetSearchText(text);
        return;
    }
    SetExclude(*this, code, text);
}

// Drops the folded copy along with the old text. A leftover copy of equal length would pass the
// length check in Contains and search for the old text.
void CStringContainsRestriction::SetSearchText(const CNBString& text) {
    m_strSearch = text;
    m_strFolded.Empty();
}

// Folds the search text once per run instead of once per value. The time is not needed here, and
// there is nothing that can fail.
bool CStringContainsRestriction::Prepare(time_t) {
    m_strFolded = m_strSearch;
    m_strFolded.MakeLower();
    return true;
}

// Plain substring search without regard to case, before any negation. It works on a pointer and a
// length, so the value needs no terminator and may contain zero bytes.
bool CStringContainsRestriction::Contains(const char* value, int32_t length) const {
    const int32_t needed = m_strSearch.GetLength();
    // An empty search text is the "is blank" condition: it matches a null or empty value and
    // nothing else, instead of being found in every text.
    if (needed == 0) {
        return value == nullptr || length <= 0;
    }
    if (value == nullptr || length < needed) {
        return false;
    }
    // The prepared copy saves folding the search text; without it the search
    // text folds as it is compared.
    const bool prepared = m_strFolded.GetLength() == needed;
    // Equal length marks the folded copy as usable, since folding is byte for byte and the setters
    // empty the copy. Either source gives the same answer because the search bytes go through the
    // table again below.
    const auto* search =
        reinterpret_cast<const uint8_t*>(prepared ? m_strFolded.GetText() : m_strSearch.GetText());
    const auto* text = reinterpret_cast<const uint8_t*>(value);
    const uint8_t first = kFold[search[0]];
    // The last start position still leaves room for the whole search text. For "ab" in "xAB" that
    // is 3 - 2 = 1: position 0 fails on the first byte, position 1 matches. The earlier length
    // check keeps this from going below zero.
    for (int32_t i = 0, last = length - needed; i <= last; ++i) {
        if (kFold[text[i]] != first) {
            continue;
        }
        // Byte 0 has already matched, so the comparison goes on from byte 1; a one-byte search
        // text succeeds without entering the loop.
        int32_t j = 1;
        while (j < needed && kFold[text[i + j]] == kFold[search[j]]) {
            ++j;
        }
        if (j == needed) {
            return true;
        }
    }
    return false;
}

bool CStringContainsRestriction::TestText(const char* value, int32_t length) const {
    return NBFinishFieldTest(*this, Contains(value, length));
}

bool CStringContainsRestriction::TestText(const CNBString* value) const {
    // A null string takes the same path as a missing buffer, so it counts as blank.
    return value ? TestText(value->GetText(), value->GetLength()) : TestText(nullptr, 0);
}

bool CStringContainsRestriction::TestTexts(const CNBStringList* values) const {
    bool matched = false;
    if (values) {
        // The list counts from 1. One matching entry is enough and ends the loop; a null entry is
        // tested as a blank text.
        for (ArrayIndexT i = 1; i <= values->GetCount() && !matched; ++i) {
            const CNBString* value = values->GetAt(i);
            matched = value ? Contains(value->GetText(), value->GetLength()) : Contains(nullptr, 0);
        }
    }
    // Finishing is done once on the combined answer, not per entry, so the condition speaks about
    // the list as a whole.
    return NBFinishFieldTest(*this, matched);
}

void CStringContainsRestriction::AppendDescription(CNBString& text, CHVLookup* lookup) const {
    if (!AppendFieldName(*this, text, lookup)) {
        return;
    }
    // Mirrors the special case in Contains: an empty search text is worded as a test for blank.
    if (m_strSearch.IsEmpty()) {
        text += m_bNegate ? " is not blank" : " is blank";
        return;
    }
    text += m_bNegate ? " does not contain the string " : " contains the string ";
    AppendQuoted(text, m_strSearch);
}

// ---- kind 5 ----------------------------------------------------------------

void CStringRangeRestriction::SetAttribute(int32_t code, const CNBString& text) {
    if (code == kRestrictionCodeFrom) {
        m_strFrom = text;
    } else if (code == kRestrictionCodeThrough) {
        m_strThrough = text;
    } else {
        SetExclude(*this, code, text);
    }
}

// At least one end must be given; one open end is allowed. With both given, the start may equal
// the end but not sort after it, compared without regard to case.
int32_t CStringRangeRestriction::Validate() const {
    if (m_strFrom.IsEmpty() && m_strThrough.IsEmpty()) {
        return kRestrictionBadTextRange;
    }
    if (!m_strFrom.IsEmpty() && !m_strThrough.IsEmpty() &&
        CompareStringsNoCase(&m_strFrom, &m_strThrough) > 0) {
        return kRestrictionBadTextRange;
    }
    return kRestrictionValid;
}

// Tests both ends inclusively; an empty end is open. A null value is compared as an empty text
// instead of being rejected outright.
bool CStringRangeRestriction::InRange(const CNBString* value, bool natural) const {
    static const CNBString kEmpty;
    const CNBString& v = value ? *value : kEmpty;
    // The caller chooses the order per field: natural order is meant for texts with numbers in
    // them, the other ignores case. Both ends use the same order within one test.
    auto compare = [natural](const CNBString& a, const CNBString& b) {
        return natural ? CompareNatural(a.GetText(), b.GetText()) : CompareStringsNoCase(&a, &b);
    };
    const bool hasFrom = !m_strFrom.IsEmpty();
    const bool hasThrough = !m_strThrough.IsEmpty();
    // Without this, two open ends would accept every value. Validate refuses such a condition too,
    // but the test does not depend on Validate having been called.
    if (!hasFrom && !hasThrough) {
        return false;
    }
    if (hasFrom && compare(v, m_strFrom) < 0) {
        return false;
    }
    return !hasThrough || compare(v, m_strThrough) <= 0;
}

bool CStringRangeRestriction::TestText(const CNBString* value, bool natural) const {
    return NBFinishFieldTest(*this, InRange(value, natural));
}

bool CStringRangeRestriction::TestTexts(const CNBStringList* values, bool natural) const {
    bool matched = false;
    if (values) {
        // Each entry is checked against both ends by itself, so one entry above the start and
        // another below the end do not add up to a match.
        for (ArrayIndexT i = 1; i <= values->GetCount() && !matched; ++i) {
            matched = InRange(values->GetAt(i), natural);
        }
    }
    return NBFinishFieldTest(*this, matched);
}

void CStringRangeRestriction::AppendDescription(CNBString& text, CHVLookup* lookup) const {
    if (!AppendFieldName(*this, text, lookup)) {
        return;
    }
    if (!m_strFrom.IsEmpty() && !m_strThrough.IsEmpty()) {
        text += m_bNegate ? " is not between " : " is between ";
        AppendQuoted(text, m_strFrom);
        text += " and ";
        AppendQuoted(text, m_strThrough);
    } else if (m_strFrom.IsEmpty()) {
        text += m_bNegate ? " is not less than " : " is less than or equal to ";
        AppendQuoted(text, m_strThrough);
    } else {
        text += m_bNegate ? " is not greater than " : " is greater than or equal to ";
        AppendQuoted(text, m_strFrom);
    }
}

// ---- kind 6 ----------------------------------------------------------------

void CDateRangeRestriction::SetAttribute(int32_t code, const CNBString& text) {
    const int32_t number = text.ToInt();
    if (code == kRestrictionCodeButton) {
        // A mode outside the known ones leaves the current mode alone. The codes below read the
        // mode, so this code has to arrive before them.
        if (number >= kModeRange && number <= kModeLast) {
            m_nMode = static_cast<int16_t>(number);
        }
    } else if (code == kRestrictionCodeFrom || code == kRestrictionCodeThrough) {
        CHVDate& date = code == kRestrictionCodeFrom ? m_from : m_through;
        // Cleared first so that a bound sent in another mode ends up unset and does not keep an
        // earlier date.
        date.Clear();
        if (m_nMode == kModeRange) {
            date.ParseText(text.GetText());
        }
    } else if (code == kRestrictionCodeWhen) {
        // A period sent in another mode, or one outside the table, becomes "Today" rather than
        // being left as it was.
        const bool valid = m_nMode == kModeNamedPeriod && number >= kPeriodToday &&
                           number <= kPeriodLastYearToDate;
        m_nPeriod = valid ? static_cast<int16_t>(number) : kPeriodToday;
    } else if (code == kRestrictionCodeLast) {
        if (m_nMode != kModeLast) {
            m_nLastCount = 1;
        } else {
            // Checked before the 16-bit cut, so 70000 is refused, not 4464.
            m_nLastCount =
                number < 0 || number > kLargestLastCount ? 0 : static_cast<int16_t>(number);
        }
    } else if (code == kRestrictionCodePeriod) {
        // The unit counts only in the "last" mode; otherwise, or when it is out of range, it falls
        // back to days.
        const bool valid = m_nMode == kModeLast && number >= kUnitDays && number <= kUnitYears;
        m_nLastUnit = valid ? static_cast<int16_t>(number) : kUnitDays;
    } else {
        SetExclude(*this, code, text);
    }
}

// Takes the dates as given, in any order and even unset; Validate is what reports a reversed or
// missing pair.
void CDateRangeRestriction::SetRange(const CHVDate& from, const CHVDate& through) {
    m_nMode = kModeRange;
    m_from = from;
    m_through = through;
}

void CDateRangeRestriction::SetNamedPeriod(int16_t period) {
    m_nMode = kModeNamedPeriod;
    // Period 0 has no span, and a condition without bounds matches every
    // record: it is "Today" like any other period outside the table.
    m_nPeriod = period >= kPeriodToday && period <= kPeriodLastYearToDate ? period : kPeriodToday;
}

void CDateRangeRestriction::SetLastPeriod(int16_t count, int16_t unit) {
    m_nMode = kModeLast;
    // A refused count becomes 0, which ComputeLocalSpan turns into a span of today alone.
    m_nLastCount = count < 0 || count > kLargestLastCount ? 0 : count;
    m_nLastUnit = unit >= kUnitDays && unit <= kUnitYears ? unit : kUnitDays;
}

// The relative modes are always valid because their setters replace bad input with usable values.
// An explicit range needs at least one end, and both ends may fall on the same day.
int32_t CDateRangeRestriction::Validate() const {
    if (m_nMode != kModeRange) {
        return kRestrictionValid;
    }
    if (!m_from.IsSet() && !m_through.IsSet()) {
        return kRestrictionBadDateRange;
    }
    if (m_from.IsSet() && m_through.IsSet() && m_from.IsLaterDay(m_through)) {
        return kRestrictionBadDateRange;
    }
    return kRestrictionValid;
}

// Turns the condition into a first and last local day, both inclusive. An explicit range is copied
// as it is, open ends included, and needs no clock. The other modes are worked out from the given
// time and fail when today's date cannot be found.
bool CDateRangeRestriction::ComputeLocalSpan(time_t now, CHVDate& first, CHVDate& last) const {
    if (m_nMode == kModeRange) {
        first = m_from;
        last = m_through;
        return true;
    }
    CHVDate today;
    if (!today.SetCalendarPoint(HVCalendarPoint::kStartOfToday, now)) {
        return false;
    }
    auto span = [&](HVCalendarPoint start, HVCalendarPoint end) {
        first.SetCalendarPoint(start, now);
        last.SetCalendarPoint(end, now);
    };
    using P = HVCalendarPoint;
    if (m_nMode == kModeLast) {
        // Both ends start as today and only the first moves back. The last 7 days, seen on 10
        // June, run from 3 June through 10 June, which is eight calendar days.
        first = today;
        last = today;
        switch (m_nLastUnit) {
            case kUnitWeeks:
                first.AddWeeks(-m_nLastCount);
                break;
            case kUnitMonths:
                first.AddMonths(-m_nLastCount);
                break;
            case kUnitYears:
                first = YearsBack(today, m_nLastCount);
                break;
            // Days are also the fallback for a unit outside the table.
            default:
                first.AddDays(-m_nLastCount);
                break;
        }
        return true;
    }
    switch (m_nPeriod) {
        case kPeriodThisWeek:
            span(P::kStartOfThisWeek, P::kEndOfThisWeek);
            break;
        case kPeriodThisMonth:
            span(P::kStartOfThisMonth, P::kEndOfThisMonth);
            break;
        case kPeriodThisYear:
            span(P::kStartOfThisYear, P::kEndOfThisYear);
            break;
        case kPeriodYesterday:
            // A one-day span uses the same point for both ends; Prepare stretches the last day to
            // its end.
            span(P::kStartOfYesterday, P::kStartOfYesterday);
            break;
        case kPeriodLastWeek:
            span(P::kStartOfLastWeek, P::kEndOfLastWeek);
            break;
        case kPeriodLastWeekToDate:
            first.SetCalendarPoint(P::kStartOfLastWeek, now);
            // The end is the same weekday one week ago, so the span covers as much of last week as
            // has passed of this one, today included.
            last = today;
            last.AddDays(-7);
            break;
        case kPeriodLastMonth:
            span(P::kStartOfLastMonth, P::kEndOfLastMonth);
            break;
        case kPeriodLastMonthToDate:
            first.SetCalendarPoint(P::kStartOfLastMonth, now);
            last = today;
            last.AddMonths(-1);
            break;
        case kPeriodLastYear:
            span(P::kStartOfLastYear, P::kEndOfLastYear);
            break;
        case kPeriodLastYearToDate:
            first.SetCalendarPoint(P::kStartOfLastYear, now);
            // Goes through YearsBack so that on 29 February the end is still a date. An unset end
            // would leave the span open and let in everything since the start of last year.
            last = YearsBack(today, 1);
            break;
        // Today, and a period outside the table read from a message.
        default:
            first = today;
            last = today;
            break;
    }
    return true;
}

// Converts the local days into the bounds InRange compares with. It must run again when the date
// or the condition changes, as relative spans are fixed to the time passed in. An unset bound
// means that side is open.
bool CDateRangeRestriction::Prepare(time_t now) {
    // Cleared first, so an early return or an open side cannot leave a bound from a previous run.
    m_lower.Clear();
    m_upper.Clear();
    if (m_nMode != kModeRange && m_nMode != kModeNamedPeriod && m_nMode != kModeLast) {
        // A mode read from a message that none of ours sends: no bounds.
        return true;
    }
    CHVDate first;
    CHVDate last;
    if (!ComputeLocalSpan(now, first, last)) {
        // Without the local date a relative span would become no bounds at
        // all and match every record.
        return false;
    }
    // Date-only values get no time zone conversion; shifting the bounds to UTC could move them to
    // a neighbouring day.
    if (IsDateOnly()) {
        m_lower = first;
        m_upper = last;
        // The upper bound moves to the last second of its day: 10 June becomes 10 June 23:59:59.
        // The maximum date is left alone because it has no next day to step to.
        if (m_upper.IsSet() && !m_upper.IsMaxDate()) {
            m_upper.AddDays(1);
            m_upper.AddSecondsCount(-1);
        }
        return true;
    }
    // Local midnights to UTC; the end is one second before the next day's
    // local midnight, so a day stays whole across a daylight-saving change.
    // The day after the maximum date does not exist: an open end.
    if (first.IsSet()) {
        m_lower.FromLocal(first);
    }
    if (last.IsSet()) {
        CHVDate next(last);
        next.AddDays(1);
        if (next.IsSet()) {
            // With local time five hours behind UTC, a last day of 10 June gives local midnight of
            // 11 June, which is 05:00 UTC, and so a bound of 04:59:59 UTC on 11 June. Converting
            // before taking off the second is what picks up the right offset.
            m_upper.FromLocal(next);
            m_upper.AddSecondsCount(-1);
        }
    }
    return true;
}

bool CDateRangeRestriction::InRange(const CHVBaseDateTime& value) const {
    // A record without a date is outside every range, even one with both sides open.
    if (!value.IsSet()) {
        return false;
    }
    if (m_lower.IsSet() && value.Compare(m_lower, true) < 0) {
        return false;
    }
    return !m_upper.IsSet() || value.Compare(m_upper, true) <= 0;
}

bool CDateRangeRestriction::TestDate(const CHVBaseDateTime& value) const {
    return NBFinishFieldTest(*this, InRange(value));
}

void CDateRangeRestriction::AppendDescription(CNBString& text, CHVLookup* lookup) const {
    if (!AppendFieldName(*this, text, lookup)) {
        return;
    }
    // The wording comes from the stored settings, not from the prepared bounds, so a description
    // can be made before Prepare and shows the local dates as entered.
    if (m_nMode == kModeRange) {
        if (m_from.IsSet() && m_through.IsSet()) {
            text += m_bNegate ? " is not from " : " is from ";
            AppendDate(text, m_from);
            text += " through ";
            AppendDate(text, m_through);
        } else if (m_from.IsSet()) {
            text += m_bNegate ? " is not greater than " : " is greater than or equal to ";
            AppendDate(text, m_from);
        } else {
            text += m_bNegate ? " is not less than " : " is less than or equal to ";
            AppendDate(text, m_through);
        }
    } else if (m_nMode == kModeNamedPeriod) {
        text += " is ";
        if (m_bNegate) {
            text += "not ";
        }
        text += CHVLookup::GetDateRangeName(m_nPeriod);
    } else if (m_nMode == kModeLast) {
        if (m_bNegate) {
            text += " not ";
        }
        text += " in the last ";
        text.AppendInt(m_nLastCount);
        static const char* const kUnits[] = {" days", " weeks", " months", " years"};
        // A unit read from a message may lie outside the table; the check keeps it from indexing
        // past the names, and the phrase then ends with the number.
        if (m_nLastUnit >= kUnitDays && m_nLastUnit <= kUnitYears) {
            text += kUnits[m_nLastUnit - kUnitDays];
        }
    }
}

// ---- kind 7 ----------------------------------------------------------------

void CIntRangeRestriction::SetAttribute(int32_t code, const CNBString& text) {
    if (code != kRestrictionCodeFrom && code != kRestrictionCodeThrough) {
        SetExclude(*this, code, text);
        return;
    }
    // Empty text leaves the side open, while a negative number is raised to 0. "-5" as the start
    // therefore means "from 0", not "no start".
    int32_t value = kNoBound;
    if (!text.IsEmpty()) {
        value = text.ToInt();
        if (value < 0) {
            value = 0;
        }
    }
    (code == kRestrictionCodeFrom ? m_nMinimum : m_nMaximum) = value;
}

// One open side is fine, two are not. Equal ends are valid and select a single number.
int32_t CIntRangeRestriction::Validate() const {
    if (m_nMinimum == kNoBound && m_nMaximum == kNoBound) {
        return kRestrictionBadNumberRange;
    }
    if (m_nMinimum != kNoBound && m_nMaximum != kNoBound && m_nMaximum < m_nMinimum) {
        return kRestrictionBadNumberRange;
    }
    return kRestrictionValid;
}

bool CIntRangeRestriction::InRange(int32_t value) const {
    const bool hasMinimum = m_nMinimum != kNoBound;
    const bool hasMaximum = m_nMaximum != kNoBound;
    // Two open sides match nothing, in step with Validate, instead of matching every number.
    if (!hasMinimum && !hasMaximum) {
        return false;
    }
    // Both ends belong to the range: with 3 and 7, the values 3 and 7 match while 2 and 8 do not.
    // An open side is skipped, so its marker value is not compared as a number.
    return (!hasMinimum || value >= m_nMinimum) && (!hasMaximum || value <= m_nMaximum);
}

void CIntRangeRestriction::AppendDescription(CNBString& text, CHVLookup* lookup) const {
    if (!AppendFieldName(*this, text, lookup)) {
        return;
    }
    CNBString phrase;
    if (m_nMinimum != kNoBound && m_nMaximum != kNoBound) {
        phrase.Format(kPhraseRoom,
                      m_bNegate ? " is not between %d and %d" : " is between %d and %d", m_nMinimum,
                      m_nMaximum);
    } else if (m_nMinimum == kNoBound) {
        phrase.Format(kPhraseRoom,
                      m_bNegate ? " is not less than %d" : " is less than or equal to %d",
                      m_nMaximum);
    } else {
        phrase.Format(kPhraseRoom,
                      m_bNegate ? " is not greater than %d" : " is greater than or equal to %d",
                      m_nMinimum);
    }
    text += phrase;
}

// ---- kind 8 ----------------------------------------------------------------

void CDoubleRangeRestriction::SetAttribute(int32_t code, const CNBString& text) {
    if (code != kRestrictionCodeFrom && code != kRestrictionCodeThrough) {
        SetExclude(*this, code, text);
        return;
    }
    // As for whole numbers, empty text means an open side, whereas a refused number becomes a real
    // bound of 0.
    double value = kNoBound;
    if (!text.IsEmpty()) {
        value = text.ToDouble();
        // Also refuses a text that reads as not-a-number.
        if (!(value >= 0.0 && value <= kLargestBound)) {
            value = 0.0;
        }
    }
    (code == kRestrictionCodeFrom ? m_dMinimum : m_dMaximum) = value;
}

// Open sides are recognised by exact comparison with the marker. That works because the marker is
// stored unchanged and not calculated.
int32_t CDoubleRangeRestriction::Validate() const {
    const bool hasMinimum = m_dMinimum != kNoBound;
    const bool hasMaximum = m_dMaximum != kNoBound;
    if (!hasMinimum && !hasMaximum) {
        return kRestrictionBadNumberRange;
    }
    if (hasMinimum && hasMaximum && m_dMinimum > m_dMaximum) {
        return kRestrictionBadNumberRange;
    }
    return kRestrictionValid;
}

bool CDoubleRangeRestriction::InRange(double value) const {
    const bool hasMinimum = m_dMinimum != kNoBound;
    const bool hasMaximum = m_dMaximum != kNoBound;
    if (!hasMinimum && !hasMaximum) {
        return false;
    }
    // A value that is not a number fails every comparison, and at least one side is set here, so
    // it does not match.
    return (!hasMinimum || value >= m_dMinimum) && (!hasMaximum || value <= m_dMaximum);
}

void CDoubleRangeRestriction::AppendDescription(CNBString& text, CHVLookup* lookup) const {
    if (!AppendFieldName(*this, text, lookup)) {
        return;
    }
    // Goes through the lookup's decimal formatting, and the phrase is put together piece by piece,
    // so no fixed phrase length applies.
    auto format = [](double number) {
        CNBString formatted;
        CNBLookup::FormatDecimal(number, formatted);
        return formatted;
    };
    if (m_dMinimum != kNoBound && m_dMaximum != kNoBound) {
        text += m_bNegate ? " is not between " : " is between ";
        text += format(m_dMinimum);
        text += " and ";
        text += format(m_dMaximum);
    } else if (m_dMinimum == kNoBound) {
        text += m_bNegate ? " is not less than " : " is less than or equal to ";
        text += format(m_dMaximum);
    } else {
        text += m_bNegate ? " is not greater than " : " is greater than or equal to ";
        text += format(m_dMinimum);
    }
}

// ---- kind 9 ----------------------------------------------------------------

CItemsRestriction::CItemsRestriction() : m_pItems(std::make_unique<CAdvDynamicArray>(4u)) {}

// Reads into a separate list, so a failed read leaves an empty list and not a half-filled one. The
// pointer is non-null either way, which Validate and Prepare rely on. The sorted copy is marked
// stale before anything else.
bool CItemsRestriction::CItemsWire::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    m_bSortedIdsValid = false;
    auto items = std::make_unique<CAdvDynamicArray>(4u);
    const bool ok = items->ReadFromReqBuffer(buffer);
    m_pItems = ok ? std::move(items) : std::make_unique<CAdvDynamicArray>(4u);
    return ok;
}

void CItemsRestriction::SetAttribute(int32_t code, const CNBString& text) {
    if (code == kRestrictionCodeList) {
        // A fresh list: one read from a message may have no item size and
        // would refuse the appends.
        auto items = std::make_unique<CAdvDynamicArray>(4u);
        items->ParseCommaList(text.GetText());
        m_pItems = std::move(items);
        // The sorted copy still describes the old list until Prepare runs again.
        m_bSortedIdsValid = false;
        return;
    }
    SetExclude(*this, code, text);
}

int32_t CItemsRestriction::Validate() const {
    return m_pItems->GetCount() == 0 ? kRestrictionNoItemSelected : kRestrictionValid;
}

// Takes ownership of the list. Null is accepted and becomes an empty list, so the member can be
// used without a null check; Validate then reports that nothing is selected.
void CItemsRestriction::SetItemList(std::unique_ptr<CAdvDynamicArray> items) {
    m_pItems = items ? std::move(items) : std::make_unique<CAdvDynamicArray>(4u);
    m_bSortedIdsValid = false;
}

// Copies the IDs into a sorted array so that a lookup need not walk the list, then lets the base
// class prepare. Must run again after the list changes, since those paths mark the copy stale.
bool CItemsRestriction::Prepare(time_t now) {
    m_sortedIds.clear();
    // Item size 0 holds nothing, so the empty copy answers as the list does.
    const uint32_t size = m_pItems->GetItemSize();
    // The copy loses the width of the original items, so it is noted here whether they were two
    // bytes wide.
    m_bSortedIdsShort = size == 2;
    if (size == 2 || size == 4) {
        m_sortedIds.reserve(m_pItems->GetCount());
        for (ArrayIndexT i = 1; i <= m_pItems->GetCount(); ++i) {
            m_sortedIds.push_back(m_pItems->GetValue(i));
        }
        std::sort(m_sortedIds.begin(), m_sortedIds.end());
    }
    // Set after the copy is filled and sorted, and also for an empty list, where the empty copy is
    // a valid answer.
    m_bSortedIdsValid = true;
    return CFieldRestriction::Prepare(now);
}

// ---- kind 10 ---------------------------------------------------------------

void CBistateRestriction::SetAttribute(int32_t code, const CNBString& text) {
    // The button number counts from 1 and the state from 0: "2" gives state 1, "1" gives state 0,
    // and any other number also falls to 0. Other codes, the negate flag among them, are ignored
    // here.
    if (code == kRestrictionCodeButton) {
        const int32_t state = text.ToInt() - 1;
        SetState(state == 1 ? 1 : 0);
    }
}
