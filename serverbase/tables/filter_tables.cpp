/*
 * Turns a filter condition into one line of comma-separated text and back. The text opens with
 * four header values (kind, not flag, field key, negate flag), and the kind decides how many
 * values follow and in what form. FormatValues writes those values and
 * CRestrictionTextReader::ReadValues reads them; nothing in the text names a value, so both must
 * keep the same order for each kind. The reader moves through the text with one shared position,
 * which makes the sequence of its calls part of the format.
 */
#include "serverbase/tables/filter_tables.h"

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/filters/field_restrictions.h"
#include "model/filters/filter.h"
#include "serverbase/tables/comma_text.h"
#include "serverbase/tables/tbl_generic.h"

namespace {

// The longest 32-bit value, -2147483648, takes 11 characters and so stays within the 16.
void AppendNumber(CNBString& text, int32_t value) {
    CNBString number;
    number.Format(16, "%d", value);
    text += number;
}

void AppendDecimal(CNBString& text, double value) {
    CNBString number;
    number.Format(64, "%g", value);
    text += number;
}

// Because an unset date is written as blanks and not left out, a range open at one end still has
// both its date fields and the values after them keep their places.
void AppendDate(CNBString& text, const CHVBaseDateTime& date) {
    CNBString stored;
    date.GetStorageText(stored);  // an unset date is its 16 blanks
    text += stored;
}

// Appends the values behind the header, with commas only between them and none at the end. The
// kind picks the case and the cast then confirms the class, so an object whose kind and class
// disagree gives false, as an unknown kind does. The text then still ends with the header's comma.
bool FormatValues(const CFieldRestriction& restriction, CNBString& text) {
    switch (restriction.GetRestrictionKind()) {
        case kRestrictionStringContains: {
            const auto* r = dynamic_cast<const CStringContainsRestriction*>(&restriction);
            if (r == nullptr) {
                return false;
            }
            // A search text may contain a comma, which is the separator here, so it goes in
            // escaped and not as a plain append.
            AppendEscapedText(text, r->GetSearchText().GetText());
            return true;
        }
        case kRestrictionStringRange: {
            const auto* r = dynamic_cast<const CStringRangeRestriction*>(&restriction);
            if (r == nullptr) {
                return false;
            }
            AppendEscapedText(text, r->GetFromText().GetText());
            text += ",";
            AppendEscapedText(text, r->GetThroughText().GetText());
            return true;
        }
        case kRestrictionDateRange: {
            const auto* r = dynamic_cast<const CDateRangeRestriction*>(&restriction);
            if (r == nullptr) {
                return false;
            }
            AppendDate(text, r->GetFromDate());
            text += ",";
            AppendDate(text, r->GetThroughDate());
            // With the two dates these make six values. ReadDates takes them in this same order:
            // period, count, unit, mode.
            for (int16_t value :
                 {r->GetNamedPeriod(), r->GetLastCount(), r->GetLastUnit(), r->GetMode()}) {
                text += ",";
                AppendNumber(text, value);
            }
            return true;
        }
        case kRestrictionIntRange: {
            const auto* r = dynamic_cast<const CIntRangeRestriction*>(&restriction);
            if (r == nullptr) {
                return false;
            }
            AppendNumber(text, r->GetMinimum());
            text += ",";
            AppendNumber(text, r->GetMaximum());
            return true;
        }
        case kRestrictionDoubleRange: {
            const auto* r = dynamic_cast<const CDoubleRangeRestriction*>(&restriction);
            if (r == nullptr) {
                return false;
            }
            AppendDecimal(text, r->GetMinimum());
            text += ",";
            AppendDecimal(text, r->GetMaximum());
            return true;
        }
        case kRestrictionItems: {
            const auto* r = dynamic_cast<const CItemsRestriction*>(&restriction);
            if (r == nullptr) {
                return false;
            }
            CNBString ids;
            // The ids are separated by blanks, not commas, so the whole list counts as one value
            // and the reader fetches it with a single String call.
            CTblGeneric::IDListToText(&r->GetItemList(), ids);
            text += ids;
            return true;
        }
        // This kind has no values of its own, so the negate flag is written a second time. That
        // gives the reader a last value to find, as with the other kinds.
        case kRestrictionBistate:
            if (dynamic_cast<const CBistateRestriction*>(&restriction) == nullptr) {
                return false;
            }
            AppendNumber(text, restriction.GetNegateFlag() ? 1 : 0);
            return true;
        default:
            return false;
    }
}

// The values of the kind into the restriction; found tells whether the
// kind's last value was there. Null when the restriction is not of the
// kind's class.
class CRestrictionTextReader {
public:
    // Only the pointer is kept, so the text must outlive the reader.
    explicit CRestrictionTextReader(const char* text) : m_pText(text) {}

    // Each read moves the shared position and overwrites m_bFound, so Found speaks for the latest
    // read alone. Ask it right after the value that matters.
    int32_t Long() { return ReadCommaDelimitedLong(m_pText, m_nPosition, &m_bFound); }
    bool Bool() { return ReadCommaDelimitedBool(m_pText, m_nPosition, &m_bFound); }
    double Double() { return ReadCommaDelimitedDouble(m_pText, m_nPosition, &m_bFound); }
    CNBString String() {
        CNBString value;
        ReadCommaDelimitedString(m_pText, m_nPosition, &m_bFound, value);
        return value;
    }
    CHVDate Date() {
        CHVDate date;
        ReadCommaDelimitedStorageDate(m_pText, m_nPosition, m_bFound, date);
        return date;
    }
    bool Found() const { return m_bFound; }

    bool ReadValues(CFieldRestriction& restriction, int16_t kind) {
        switch (kind) {
            case kRestrictionStringContains:
                return As<CStringContainsRestriction>(restriction,
                                                      [&](auto& r) { r.SetSearchText(String()); });
            case kRestrictionStringRange:
                return As<CStringRangeRestriction>(restriction, [&](auto& r) {
                    // The first bound goes into a local because C++ does not fix the order in
                    // which arguments are evaluated. With two String calls inside SetRange the
                    // bounds could be swapped; the number ranges below do the same for the same
                    // reason.
                    const CNBString from = String();
                    r.SetRange(from, String());
                });
            case kRestrictionDateRange:
                return As<CDateRangeRestriction>(restriction, [&](auto& r) { ReadDates(r); });
            case kRestrictionIntRange:
                return As<CIntRangeRestriction>(restriction, [&](auto& r) {
                    const int32_t from = Long();
                    r.SetRange(from, Long());
                });
            case kRestrictionDoubleRange:
                return As<CDoubleRangeRestriction>(restriction, [&](auto& r) {
                    const double from = Double();
                    r.SetRange(from, Double());
                });
            case kRestrictionItems:
                return As<CItemsRestriction>(restriction, [&](auto& r) {
                    // The temporary string lives until the end of the full expression, so the
                    // pointer from GetText stays valid during the call.
                    r.SetItemList(CTblGeneric::NewIDArrayFromText(String().GetText()));
                });
            case kRestrictionBistate:
                // The header's exclude flag is the state; this copy is only read past.
                return As<CBistateRestriction>(restriction, [&](auto&) { Bool(); });
            default:
                return false;
        }
    }

private:
    // The fill runs only once the cast has succeeded, so for a wrong class nothing is read and the
    // position does not move.
    template <class R, class Fill>
    static bool As(CFieldRestriction& restriction, Fill&& fill) {
        R* r = dynamic_cast<R*>(&restriction);
        if (r == nullptr) {
            return false;
        }
        fill(*r);
        return true;
    }

    // Through the restriction's setters, so that values out of their ranges
    // are corrected as they are anywhere else; the stored mode has the last
    // word.
    void ReadDates(CDateRangeRestriction& r) {
        const CHVDate from = Date();
        const CHVDate through = Date();
        r.SetRange(from, through);
        r.SetNamedPeriod(static_cast<int16_t>(Long()));
        // Held in a local so that the count is read before the unit, as they are stored.
        const auto count = static_cast<int16_t>(Long());
        r.SetLastPeriod(count, static_cast<int16_t>(Long()));
        CNBString mode;
        // The mode is the last of the six values, so Found answers for it once this kind is read.
        // A text that ends after the unit is therefore refused by ParseRestrictionText.
        mode.Format(16, "%d", static_cast<int16_t>(Long()));
        r.SetAttribute(kRestrictionCodeButton, mode);
    }

    const char* m_pText;
    int32_t m_nPosition = 0;
    bool m_bFound = false;
};

}  // namespace

// The target is emptied first, so one string can serve several calls. An integer range from 5 to
// 10 on field key 12, with the not flag off and the negate flag on, gives the kind number followed
// by ,0,12,1,5,10. After false the text still holds the header and must not be stored.
bool FormatRestrictionText(const CFieldRestriction& restriction, CNBString& text) {
    text.Empty();
    AppendNumber(text, restriction.GetRestrictionKind());
    text += ",";
    AppendNumber(text, restriction.GetNotFlag() ? 1 : 0);
    text += ",";
    AppendNumber(text, restriction.GetFieldKey());
    text += ",";
    AppendNumber(text, restriction.GetNegateFlag() ? 1 : 0);
    text += ",";
    return FormatValues(restriction, text);
}

// Gives null for a null text, a short header, a kind out of range, an object of another class or a
// missing last value. The maker is only asked to create the restriction and is not changed.
std::unique_ptr<CFieldRestriction> ParseRestrictionText(const CFilter& maker, const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    CRestrictionTextReader reader(text);
    // Checked before it is cut to 16 bits: 65540 is no kind 4.
    const int32_t storedKind = reader.Long();
    const bool notFlag = reader.Bool();
    const int32_t fieldKey = reader.Long();
    const bool exclude = reader.Bool();
    // A free text reads as found even at the end: the header must be whole.
    if (!reader.Found()) {
        return nullptr;
    }
    // The check takes the kinds as one range between these two constants. A new kind has to lie
    // inside it and needs a case in both FormatValues and ReadValues, or it ends in their default
    // and is refused.
    if (storedKind < kRestrictionStringContains || storedKind > kRestrictionBistate) {
        return nullptr;
    }
    const auto kind = static_cast<int16_t>(storedKind);
    std::unique_ptr<CRestriction> created = maker.CreateRestriction(kind, 0);
    auto* field = dynamic_cast<CFieldRestriction*>(created.get());
    // The order of the tests matters: the cast is checked before the pointer is used, and Found is
    // asked only after ReadValues, when it speaks for the kind's last value and no longer for the
    // header. Until the release below, created still owns the object, so this return also deletes
    // it.
    if (field == nullptr || !reader.ReadValues(*field, kind) || !reader.Found()) {
        return nullptr;
    }
    // Ownership moves from the base-class pointer to one of the derived type. Releasing first
    // keeps a single owner, so the object is not deleted twice.
    created.release();
    std::unique_ptr<CFieldRestriction> restriction(field);
    // The header values wait in locals until here because the kind had to be read and checked
    // before there was an object to set them on.
    restriction->SetNotFlag(notFlag);
    restriction->SetFieldKey(fieldKey);
    restriction->SetNegateFlag(exclude);
    return restriction;
}
