/*
 * Checks the comma text of a filter row's condition in both directions. Restrictions built by hand
 * are formatted and compared with typed-in strings, and a filter acting as maker parses those same
 * strings back. Further tests only parse: they look at the values read, at how date settings are
 * corrected, and at texts or makers that must yield no restriction.
 */
#include "serverbase/tables/filter_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"

namespace filter_tables_test {

// Callers must name R, since a lambda gives no std::function signature to deduce it from. The
// reference cast before fill throws std::bad_cast if the kind's restriction is not an R, so a
// mismatched case fails at once.
template <class R>
std::unique_ptr<CFieldRestriction> Make(int16_t kind, int32_t fieldKey, bool notFlag, bool exclude,
                                        const std::function<void(R&)>& fill) {
    std::unique_ptr<CFieldRestriction> r = NBCreateDefectRestriction(kind);
    r->SetFieldKey(fieldKey);
    r->SetNotFlag(notFlag);
    r->SetNegateFlag(exclude);
    fill(dynamic_cast<R&>(*r));
    return r;
}

CNBString Text(const char* text) {
    CNBString s;
    s.Assign(text);
    return s;
}

// A failed format does not stop here: the expectation is recorded and the text written so far is
// returned, so the caller's comparison shows it too.
std::string Format(const CFieldRestriction& r) {
    CNBString text;
    EXPECT_TRUE(FormatRestrictionText(r, text));
    return text.GetText();
}

// make is a factory, so each restriction is built inside the loop, where the trace already carries
// the label.
struct TextCase {
    const char* label;
    std::function<std::unique_ptr<CFieldRestriction>()> make;
    const char* stored;
};

// Each kind's stored text, typed in by hand, and the text a read of it
// writes again.
TEST(RestrictionTextTest, EveryKindIsStoredAndReadBackInItsTextForm) {
    const TextCase cases[] = {
        {"contains, with a comma and a backslash",
         [] {
             // The value a,b\c is stored as a\,b\\c; the C++ literals double each backslash once
             // more.
             return Make<CStringContainsRestriction>(
                 4, 12, true, false, [](auto& r) { r.SetSearchText(Text("a,b\\c")); });
         },
         "4,1,12,0,a\\,b\\\\c"},
        {"empty contains text",
         [] { return Make<CStringContainsRestriction>(4, 12, false, false, [](auto&) {}); },
         "4,0,12,0,"},
        {"text range",
         [] {
             // The first text ends in a backslash, stored as two. The comma after them is
             // therefore a separator, although a backslash stands right before it.
             return Make<CStringRangeRestriction>(
                 5, 3, false, true, [](auto& r) { r.SetRange(Text("A\\"), Text("M,z")); });
         },
         "5,0,3,1,A\\\\,M\\,z"},
        {"date range in the last 14 weeks",
         [] {
             return Make<CDateRangeRestriction>(6, 8, false, false, [](auto& r) {
                 // The dates remain in the text although the later call selects the last-period
                 // mode. The four closing numbers are named period, count, unit and mode: 1, 14,
                 // 2, 3.
                 r.SetRange(CHVDate(2026, 3, 1), CHVDate(2026, 12, 31));
                 r.SetLastPeriod(14, CDateRangeRestriction::kUnitWeeks);
             });
         },
         "6,0,8,0,2026030100:00:00,2026123100:00:00,1,14,2,3"},
        {"date range without dates",
         [] {
             return Make<CDateRangeRestriction>(6, 8, false, false, [](auto& r) {
                 // Unset dates are written as 16 blanks, the width of a set one such as
                 // 2026030100:00:00. The count and unit not set here go out as 1 and 1.
                 r.SetNamedPeriod(CDateRangeRestriction::kPeriodLastMonth);
             });
         },
         "6,0,8,0,                ,                ,8,1,1,2"},
        {"integer range",
         [] {
             return Make<CIntRangeRestriction>(7, 5, false, false,
                                               [](auto& r) { r.SetRange(-1, 2147483647); });
         },
         "7,0,5,0,-1,2147483647"},
        {"decimal range, six significant digits",
         [] {
             // Storing loses digits: 0.1234567 comes back as 0.123457. That is why the loop below
             // compares texts and not the original values.
             return Make<CDoubleRangeRestriction>(8, 40, false, false,
                                                  [](auto& r) { r.SetRange(0.1234567, 1e7); });
         },
         "8,0,40,0,0.123457,1e+07"},
        {"item list",
         [] {
             return Make<CItemsRestriction>(9, 6, false, true, [](auto& r) {
                 auto ids = std::make_unique<CAdvDynamicArray>(4);
                 // The ids are stored with blanks between them, because a comma would end the
                 // value. The 0 is an ordinary entry and must survive.
                 ids->ParseCommaList("3,0,42");
                 r.SetItemList(std::move(ids));
             });
         },
         "9,0,6,1,3 0 42"},
        {"empty item list",
         [] { return Make<CItemsRestriction>(9, 6, false, false, [](auto&) {}); }, "9,0,6,0,"},
        {"yes/no, second state",
         [] { return Make<CBistateRestriction>(10, 17, true, true, [](auto&) {}); }, "10,1,17,1,1"},
    };
    CDefectFilter maker;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<CFieldRestriction> written = c.make();
        EXPECT_EQ(Format(*written), c.stored);
        // Parses the typed-in text, not the formatted one, so an error in writing cannot cancel
        // out a matching error in reading.
        const std::unique_ptr<CFieldRestriction> back = ParseRestrictionText(maker, c.stored);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetRestrictionKind(), written->GetRestrictionKind());
        EXPECT_EQ(back->GetNotFlag(), written->GetNotFlag());
        EXPECT_EQ(back->GetFieldKey(), written->GetFieldKey());
        EXPECT_EQ(back->GetNegateFlag(), written->GetNegateFlag());
        EXPECT_EQ(Format(*back), c.stored);
    }
}

TEST(RestrictionTextTest, ReadValuesKeepTheirMeaning) {
    CDefectFilter maker;
    auto text = ParseRestrictionText(maker, "4,0,12,0,a\\,b\\\\c");
    ASSERT_TRUE(text);
    EXPECT_STREQ(dynamic_cast<CStringContainsRestriction&>(*text).GetSearchText().GetText(),
                 "a,b\\c");

    auto decimal = ParseRestrictionText(maker, "8,0,40,0,0.123457,-1");
    ASSERT_TRUE(decimal);
    EXPECT_DOUBLE_EQ(dynamic_cast<CDoubleRangeRestriction&>(*decimal).GetMinimum(), 0.123457);
    EXPECT_DOUBLE_EQ(dynamic_cast<CDoubleRangeRestriction&>(*decimal).GetMaximum(), -1.0);

    // Nothing after the header is a valid empty list for kind 9, while a range of kind 7 with the
    // same ending is refused.
    auto items = ParseRestrictionText(maker, "9,0,6,0,");
    ASSERT_TRUE(items);
    EXPECT_EQ(dynamic_cast<CItemsRestriction&>(*items).GetItemList().GetCount(), 0u);

    // The header's exclude flag is the state, whatever the copy after it says.
    auto bistate = ParseRestrictionText(maker, "10,0,17,1,0");
    ASSERT_TRUE(bistate);
    EXPECT_EQ(dynamic_cast<CBistateRestriction&>(*bistate).GetState(), 1);
}

TEST(RestrictionTextTest, DateValuesGoThroughTheRestrictionsSetters) {
    CDefectFilter maker;
    // The mode comes first here but last in the text. In the first case 99,20000,9,2 gives period
    // 1, count 0, unit 1 and mode 2.
    struct DateCase {
        const char* text;
        int16_t mode;
        int16_t period;
        int16_t count;
        int16_t unit;
    };
    const DateCase cases[] = {
        // Out-of-range values are corrected as the setters correct them.
        {"6,0,8,0,                ,                ,99,20000,9,2", 2, 1, 0, 1},
        // An unknown mode leaves the last setter's.
        {"6,0,8,0,                ,                ,3,5,4,7", 3, 3, 5, 4},
        {"6,0,8,0,2026030100:00:00,                ,3,5,4,1", 1, 3, 5, 4},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = ParseRestrictionText(maker, c.text);
        ASSERT_TRUE(r);
        auto& dates = dynamic_cast<CDateRangeRestriction&>(*r);
        EXPECT_EQ(dates.GetMode(), c.mode);
        EXPECT_EQ(dates.GetNamedPeriod(), c.period);
        EXPECT_EQ(dates.GetLastCount(), c.count);
        EXPECT_EQ(dates.GetLastUnit(), c.unit);
    }
    // The loop has already asserted that this text parses, so the result is used directly. A blank
    // date must stay unset beside one that is set.
    auto r = ParseRestrictionText(maker, cases[2].text);
    const auto& dates = dynamic_cast<CDateRangeRestriction&>(*r);
    EXPECT_TRUE(dates.GetFromDate().IsSet());
    EXPECT_FALSE(dates.GetThroughDate().IsSet());
}

TEST(RestrictionTextTest, TextsThatDoNotHoldARestrictionAreRefused) {
    CDefectFilter maker;
    // A kind must be checked before it is narrowed: 65540 - 65536 = 4 would otherwise pass as a
    // contains text. The yes/no entry shows that the state's copy must be present even though its
    // value is not used.
    for (const char* text : {
             "",                                                 // nothing at all
             "4",                                                // the header cut short
             "4,0,12",                                           //
             "7,0,12,0,",                                        // ends after the header
             "7,0,12,0,5",                                       // ends before the last value
             "8,0,40,0,1.5",                                     //
             "10,0,17,1,",                                       //
             "6,0,8,0,2026030100:00:00,20261231",                // a date cut short
             "6,0,8,0,                ,                ,1,1,1",  // no mode
             "2,0,0,0,",                                         // an AND group has no text form
             "1,0,0,0,",                                         //
             "11,0,6,0,3 4",                                     // beyond the stored kinds
             "0,0,0,0,",                                         //
             "65540,0,12,0,abc",                                 // kind 4 only once cut to 16 bits
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseRestrictionText(maker, text));
    }
    EXPECT_FALSE(ParseRestrictionText(maker, nullptr));
}

// A maker that hands out another class than the kind names.
class CWrongClassFilter : public CDefectFilter {
public:
    // Ignores the kind asked for, so only a text of kind 7 gets a restriction of the class it
    // needs.
    std::unique_ptr<CRestriction> CreateRestriction(int16_t, int32_t itemType) const override {
        return CDefectFilter::CreateRestriction(kRestrictionIntRange, itemType);
    }
};

TEST(RestrictionTextTest, ARestrictionOfAnotherClassThanItsKindIsRefused) {
    CWrongClassFilter maker;
    EXPECT_FALSE(ParseRestrictionText(maker, "4,0,12,0,abc"));
    // The same maker succeeds here, which shows that the mismatch caused the refusal above, not
    // the maker itself.
    EXPECT_TRUE(ParseRestrictionText(maker, "7,0,12,0,1,2"));
}

}  // namespace filter_tables_test
