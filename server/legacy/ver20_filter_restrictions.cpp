// The Restrict text of a 2.0 filter: entries of an old field code, a flag
// and the code's values, each value ended by a comma and each entry by "&".

#include <cstdlib>
#include <memory>
#include <string>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/filters/defect_filter.h"
#include "server/legacy/pro_db_reader.h"
#include "server/legacy/ver20_tables.h"
#include "serverbase/tables/tbl_generic.h"

namespace nb_ver20_filter_restrictions {

constexpr size_t kDateLength = 16;

// A forward-only cursor over the text. The read methods take values one after another from m_nAt,
// so callers must ask for them in stored order. The last value needs no closing comma: the end of
// the text ends it too, and the read after it answers false.
class CRestrictText {
public:
    // A std::string cannot be built from a null pointer, so null is replaced first. The text is
    // copied, and the caller's buffer need not outlive this object.
    explicit CRestrictText(const char* text) : m_text(text != nullptr ? text : "") {}

    bool AtEnd() const { return m_nAt >= m_text.size(); }

    // A decimal number as 16 bits, ended by a comma (taken) or "&" (left).
    bool Number(int32_t& value) {
        std::string token;
        if (!Token(token)) {
            return false;
        }
        // The narrowing keeps the low 16 bits with their sign: "65535" gives -1, which an integer
        // range takes for "not set", and "40000" gives -25536. An empty token, as found when the
        // cursor stands on "&", gives 0 and still counts as read.
        value = static_cast<int16_t>(std::atoi(token.c_str()));
        return true;
    }

    bool Decimal(double& value) {
        std::string token;
        if (!Token(token)) {
            return false;
        }
        // Not narrowed as in Number, so fractions survive. Text that is no number gives 0 without
        // a failure.
        value = std::atof(token.c_str());
        return true;
    }

    // Up to the next comma or "&" that no backslash escapes.
    bool Text(CNBString& value) {
        // Only the end of the text is a failure. Two commas in a row give an empty value and true.
        if (AtEnd()) {
            return false;
        }
        std::string text;
        while (!AtEnd() && m_text[m_nAt] != ',' && m_text[m_nAt] != '&') {
            // The backslash is dropped and the character after it is taken as it is, so "a\,b,"
            // gives "a,b". A backslash that ends the whole text has nothing to escape and is kept.
            if (m_text[m_nAt] == '\\' && m_nAt + 1 < m_text.size()) {
                ++m_nAt;
            }
            text.push_back(m_text[m_nAt++]);
        }
        TakeComma();
        value.Assign(text.c_str());
        return true;
    }

    // 16 characters of the storage form (16 blanks: no date), then one
    // separator.
    bool Date(CHVDate& value) {
        // The subtraction is unsigned and relies on m_nAt not being past the end; otherwise it
        // would wrap and let the test pass.
        if (m_text.size() - m_nAt < kDateLength) {
            return false;
        }
        const std::string stored = m_text.substr(m_nAt, kDateLength);
        CHVDateTime read;
        // Only a blank field stands for "no date". Text that parses but leaves the date unset is a
        // failure, so a damaged date does not turn into an open end of the range.
        if (stored.find_first_not_of(' ') == std::string::npos) {
            read.Clear();
        } else if (!read.SetFromStorageText(stored.c_str(), true) || !read.IsSet()) {
            return false;
        }
        value = CHVDate(read);
        m_nAt += kDateLength;
        if (!AtEnd()) {
            ++m_nAt;
        }
        return true;
    }

    // Past the next "&", or to the end.
    void SkipEntry() {
        // Backslashes are not looked at here, so an entry's texts must be read first: an escaped
        // "&" still ahead of the cursor would be taken for the end of the entry.
        const size_t amp = m_text.find('&', m_nAt);
        m_nAt = amp == std::string::npos ? m_text.size() : amp + 1;
    }

private:
    bool Token(std::string& token) {
        if (AtEnd()) {
            return false;
        }
        // Unlike Text, this knows no escapes, which is enough for numbers. A "&" stays in place so
        // that SkipEntry can still find the end of this entry and not that of the next.
        const size_t end = m_text.find_first_of(",&", m_nAt);
        const size_t stop = end == std::string::npos ? m_text.size() : end;
        token = m_text.substr(m_nAt, stop - m_nAt);
        m_nAt = stop;
        TakeComma();
        return true;
    }
    void TakeComma() {
        if (!AtEnd() && m_text[m_nAt] == ',') {
            ++m_nAt;
        }
    }

    std::string m_text;
    // Index of the next unread character, at most m_text.size(). Every step forward is checked
    // against the size first, and Date relies on that.
    size_t m_nAt = 0;
};

// The kind fixes how many values follow the flag: two for the ranges, one for kContains and
// kItems, five for kDate and none for kYesNo.
enum class NBRestrictKind { kIntRange, kDoubleRange, kContains, kTextRange, kDate, kYesNo, kItems };

// How the ids of an "is in list" entry are changed.
enum class NBItemMap { kAsIs, kStates, kFixedResolutions, kUnsetUsers };

// Ties an old field code to the way its values are read. eItems matters only for kItems; the other
// kinds carry kAsIs.
struct CRestrictCode {
    int32_t nCode;
    NBRestrictKind eKind;
    NBItemMap eItems;
};

// Each code stands here once, so the order is free. A code without a line, such as 12 or 19, makes
// the conversion of the whole text fail.
constexpr CRestrictCode kCodes[] = {
    {1, NBRestrictKind::kIntRange, NBItemMap::kAsIs},
    {39, NBRestrictKind::kDoubleRange, NBItemMap::kAsIs},
    {40, NBRestrictKind::kDoubleRange, NBItemMap::kAsIs},
    {2, NBRestrictKind::kContains, NBItemMap::kAsIs},
    {9, NBRestrictKind::kContains, NBItemMap::kAsIs},
    {26, NBRestrictKind::kContains, NBItemMap::kAsIs},
    {23, NBRestrictKind::kTextRange, NBItemMap::kAsIs},
    {24, NBRestrictKind::kTextRange, NBItemMap::kAsIs},
    {42, NBRestrictKind::kTextRange, NBItemMap::kAsIs},
    {10, NBRestrictKind::kDate, NBItemMap::kAsIs},
    {14, NBRestrictKind::kDate, NBItemMap::kAsIs},
    {21, NBRestrictKind::kDate, NBItemMap::kAsIs},
    {27, NBRestrictKind::kDate, NBItemMap::kAsIs},
    {29, NBRestrictKind::kDate, NBItemMap::kAsIs},
    {31, NBRestrictKind::kDate, NBItemMap::kAsIs},
    {34, NBRestrictKind::kDate, NBItemMap::kAsIs},
    {41, NBRestrictKind::kDate, NBItemMap::kAsIs},
    {16, NBRestrictKind::kYesNo, NBItemMap::kAsIs},
    {17, NBRestrictKind::kYesNo, NBItemMap::kAsIs},
    {32, NBRestrictKind::kYesNo, NBItemMap::kAsIs},
    {33, NBRestrictKind::kYesNo, NBItemMap::kAsIs},
    {38, NBRestrictKind::kYesNo, NBItemMap::kAsIs},
    {4, NBRestrictKind::kItems, NBItemMap::kStates},
    {5, NBRestrictKind::kItems, NBItemMap::kFixedResolutions},
    {11, NBRestrictKind::kItems, NBItemMap::kUnsetUsers},
    {13, NBRestrictKind::kItems, NBItemMap::kUnsetUsers},
    {15, NBRestrictKind::kItems, NBItemMap::kUnsetUsers},
    {28, NBRestrictKind::kItems, NBItemMap::kUnsetUsers},
    {30, NBRestrictKind::kItems, NBItemMap::kUnsetUsers},
    {35, NBRestrictKind::kItems, NBItemMap::kUnsetUsers},
    {3, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {6, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {7, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {8, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {18, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {20, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {22, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {25, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {36, NBRestrictKind::kItems, NBItemMap::kAsIs},
    {37, NBRestrictKind::kItems, NBItemMap::kAsIs},
};

const CRestrictCode* FindCode(int32_t code) {
    for (const CRestrictCode& entry : kCodes) {
        if (entry.nCode == code) {
            return &entry;
        }
    }
    return nullptr;
}

// The ids of the list with the entry's map applied. A state code without a
// state of the default workflow is dropped: kept, it could name any state.
std::unique_ptr<CAdvDynamicArray> MapItems(const CNBString& text, NBItemMap map,
                                           CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CAdvDynamicArray> read = CTblGeneric::NewIDArrayFromText(text.GetText());
    auto items = std::make_unique<CAdvDynamicArray>(4);
    // The array counts from 1, so the last id is at GetCount() and inserting at GetCount() + 1
    // appends, which keeps the order of the list.
    for (ArrayIndexT i = 1; i <= read->GetCount(); ++i) {
        int32_t id = read->GetValue(i);
        switch (map) {
            case NBItemMap::kStates: {
                // No record id is 0: it stays so when the state is missing.
                int32_t state = 0;
                if (!driver.MapOldStateCode(id, &state) || state == 0) {
                    // Goes on with the next id of the for loop, past the insert below, so the
                    // result can be shorter than the list read, or empty.
                    continue;
                }
                id = state;
                break;
            }
            case NBItemMap::kFixedResolutions:
                id = driver.FindMappedFieldItem(7, id);
                break;
            case NBItemMap::kUnsetUsers:
                // Only -1 changes, to -2; the list "-1" thus becomes -2, while real ids pass
                // through.
                id = id == -1 ? -2 : id;
                break;
            case NBItemMap::kAsIs:
                break;
        }
        items->InsertItems(1, items->GetCount() + 1, &id);
    }
    return items;
}

// The entry's restriction from its values; null when the values make none.
// False when a value cannot be read.
bool ReadRestriction(CRestrictText& text, const CRestrictCode& code, int32_t flag,
                     CVerIndependentNimbraProDB& driver,
                     std::unique_ptr<CFieldRestriction>& restriction) {
    switch (code.eKind) {
        case NBRestrictKind::kIntRange: {
            int32_t low = 0;
            int32_t high = 0;
            // The || works from left to right, which matches the stored order of low and high.
            if (!text.Number(low) || !text.Number(high)) {
                return false;
            }
            // Both ends at -1 mean no limit and leave restriction null. With one end set, as in -1
            // and 20, the range is made and the -1 is handed on to SetRange.
            if (low != -1 || high != -1) {
                auto range = std::make_unique<CDefectIntRangeRestriction>();
                range->SetRange(low, high);
                restriction = std::move(range);
            }
            return true;
        }
        case NBRestrictKind::kDoubleRange: {
            double low = 0;
            double high = 0;
            if (!text.Decimal(low) || !text.Decimal(high)) {
                return false;
            }
            if (low != -1 || high != -1) {
                auto range = std::make_unique<CDefectDoubleRangeRestriction>();
                range->SetRange(low, high);
                restriction = std::move(range);
            }
            return true;
        }
        case NBRestrictKind::kContains: {
            CNBString value;
            if (!text.Text(value)) {
                return false;
            }
            auto contains = std::make_unique<CDefectStringContainsRestriction>();
            contains->SetSearchText(value);
            restriction = std::move(contains);
            return true;
        }
        case NBRestrictKind::kTextRange: {
            CNBString from;
            CNBString through;
            if (!text.Text(from) || !text.Text(through)) {
                return false;
            }
            if (!from.IsEmpty() || !through.IsEmpty()) {
                auto range = std::make_unique<CDefectStringRangeRestriction>();
                range->SetRange(from, through);
                restriction = std::move(range);
            }
            return true;
        }
        case NBRestrictKind::kDate: {
            CHVDate from;
            CHVDate through;
            int32_t period = 0;
            int32_t count = 0;
            int32_t unit = 0;
            // All five values are read whatever the flag says, since the flag only picks which of
            // them are used below.
            if (!text.Date(from) || !text.Date(through) || !text.Number(period) ||
                !text.Number(count) || !text.Number(unit)) {
                return false;
            }
            auto date = std::make_unique<CDefectFilterDateRangeRestriction>();
            if (flag == 1) {
                if (!from.IsSet() && !through.IsSet()) {
                    // Succeeds with restriction still null, so the caller adds no row. One set
                    // date is enough to keep the range.
                    return true;
                }
                date->SetRange(from, through);
            } else if (flag == 2) {
                date->SetNamedPeriod(static_cast<int16_t>(period));
            } else {
                // Reached for every flag but 1 and 2. The casts here and above lose nothing,
                // because Number has already cut the values to 16 bits.
                date->SetLastPeriod(static_cast<int16_t>(count), static_cast<int16_t>(unit));
            }
            restriction = std::move(date);
            return true;
        }
        case NBRestrictKind::kYesNo: {
            auto yesNo = std::make_unique<CDefectBistateRestriction>();
            // The flag itself is the answer and no values are read: 1 keeps the plain test,
            // anything else negates it. The caller has already dropped flag 0.
            yesNo->SetNegateFlag(flag != 1);
            restriction = std::move(yesNo);
            return true;
        }
        case NBRestrictKind::kItems: {
            CNBString ids;
            if (!text.Text(ids)) {
                return false;
            }
            auto items = std::make_unique<CDefectItemsRestriction>();
            // The ids are a single Text value, so commas between them must be escaped to arrive
            // here. The restriction is made even if the mapping leaves no ids.
            items->SetItemList(MapItems(ids, code.eItems, driver));
            restriction = std::move(items);
            return true;
        }
    }
    return false;
}

}  // namespace nb_ver20_filter_restrictions

// Appends one row per entry that yields a restriction. "1,1,5,20,&2,1,abc,&" gives two: code 1
// with the range 5 to 20, then code 2 containing "abc". On false, the rows of earlier entries stay
// in the filter, so the caller must not take it as unchanged.
bool AppendVer20FilterRestrictions(CDefectFilter& filter, const char* restrict,
                                   CVerIndependentNimbraProDB& driver) {
    using namespace nb_ver20_filter_restrictions;
    CRestrictText text(restrict);
    while (!text.AtEnd()) {
        int32_t oldCode = 0;
        int32_t flag = 0;
        if (!text.Number(oldCode)) {
            return false;
        }
        const CRestrictCode* code = FindCode(oldCode);
        if (code == nullptr) {
            return false;
        }
        int32_t field = 0;
        driver.ConvertOldFieldCode(oldCode, &field);
        if (!text.Number(flag)) {
            return false;
        }
        if (flag == 0) {
            continue;
        }
        std::unique_ptr<CFieldRestriction> restriction;
        if (!ReadRestriction(text, *code, flag, driver, restriction)) {
            return false;
        }
        // Needed even when no restriction was made: with the cursor left on "&", the next code
        // would read as 0, which kCodes lacks, and the conversion would fail.
        text.SkipEntry();
        if (restriction) {
            // ReadRestriction sees only the old code, so the converted field is set here, once for
            // all kinds.
            restriction->SetFieldKey(field);
            auto row = std::make_unique<CFilterRow>();
            row->m_pRestriction = std::move(restriction);
            row->m_nConnector = kFilterConnectorAnd;
            filter.InsertRow(filter.GetRowCount() + 1, std::move(row));
        }
    }
    return true;
}
