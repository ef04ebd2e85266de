/*
 * Checks the field conditions through small concrete subclasses: their bytes in a message, how
 * text attributes are taken in, the Validate codes, the value tests, the descriptions and the date
 * bounds. Bytes are compared with messages built by hand, where Head writes the common start and
 * each test appends the members of its kind. Value tests mostly follow the order set up, Prepare,
 * test, because the folded search text, the sorted ids and the date bounds are made by Prepare and
 * are not sent. Date tests also fix the time zone with ZoneGuard and pass "now" in, so the results
 * do not depend on the machine's clock or zone.
 */
#include "model/filters/field_restrictions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/wire_test_builder.h"
#include "model/fields/hv_lookup.h"
#include "model/items/tracked_item.h"

namespace {

// Head writes this same code after the kind, so the expected bytes and the subclasses' GetItemType
// have to agree on it.
constexpr int32_t kRestrictionDfct = NBKindCode("dfct");

// The issue classes supply item type, evaluation and copies.
template <class Base>
class Concrete : public Base {
public:
    int32_t GetItemType() const override { return kRestrictionDfct; }
    // A fixed answer is enough, because the tests call TestText, TestInt and the like directly and
    // never go through Evaluate.
    bool Evaluate(const CItemToZaziz&, int32_t, CHVLookup*) const override { return false; }
    // Passing *this from here hands over the concrete type. Tests rely on that when they cast the
    // copy back to Contains or Items.
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
};

using Contains = Concrete<CStringContainsRestriction>;
using TextRange = Concrete<CStringRangeRestriction>;
using IntRange = Concrete<CIntRangeRestriction>;
using DoubleRange = Concrete<CDoubleRangeRestriction>;
using Items = Concrete<CItemsRestriction>;
using Bistate = Concrete<CBistateRestriction>;

// Dates cannot use Concrete because they also need IsDateOnly, which is pure in the base.
class DateRange : public CDateRangeRestriction {
public:
    int32_t GetItemType() const override { return kRestrictionDfct; }
    bool Evaluate(const CItemToZaziz&, int32_t, CHVLookup*) const override { return false; }
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
    bool IsDateOnly() const override { return m_bDateOnly; }
    // Prepare uses this when it makes the bounds, so a test that changes it must call Prepare
    // again before it looks at them. It is not one of the members sent, so a copy read from a
    // message needs it set by hand.
    bool m_bDateOnly = true;
};

// Field 5 is "Severity", field 6 has an empty name, others are unknown.
class FakeLookup : public CHVLookup {
public:
    bool GetFieldLabelText(int32_t fieldKey, CNBString& text) const override {
        text = "??";
        if (fieldKey == 5) {
            text = "Severity";
            return true;
        }
        if (fieldKey == 6) {
            text = "";
            return true;
        }
        return false;
    }
};

// Sets TZ for the test and restores the old value afterwards.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        m_bHadZone = old != nullptr;
        if (old) {
            // Copies the text, since the pointer from getenv may no longer be valid once setenv
            // has changed the variable.
            m_strOld = old;
        }
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ value; setting the variable alone need not affect
        // later local time conversions.
        tzset();
    }
    ~ZoneGuard() {
        // An unset TZ and an empty one mean different things, so a variable that was not there is
        // removed again instead of being set to an empty text.
        if (m_bHadZone) {
            setenv("TZ", m_strOld.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_bHadZone = false;
    std::string m_strOld;
};

// Takes the calendar year and a month from 1 to 12, and shifts them to the years since 1900 and
// months from 0 that struct tm uses. timegm reads the parts as UTC, so the result is the same
// whatever zone a ZoneGuard has set.
time_t Utc(int year, int month, int day, int hour, int minute = 0) {
    struct tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    return timegm(&parts);
}

// "yyyymmddhh:mm:ss", or "unset".
std::string Stamp(const CHVBaseDateTime& value) {
    CNBString text;
    return value.GetStorageText(text) ? std::string(text.GetText()) : "unset";
}

// The array of 5 is four characters and the closing null, so a code literal of any other length
// does not compile.
void Set(CFieldRestriction& r, const char (&code)[5], const char* text) {
    r.SetAttribute(NBKindCode(code), CNBString(text));
}

std::vector<uint8_t> Written(const CRestriction& r) {
    CNBReqBuffer buffer;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(r.WriteMembersToReqBuffer(buffer));
    return NBBodyBytes(buffer);
}

// Reads a restriction as the filter's factory does: kind and item type
// first, then the members.
template <class T>
bool ReadBack(const NBWireBuilder& bytes, T& target) {
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);
    // Kind and item type are only skipped, not checked. They have to be consumed first because
    // ReadMembersFromReqBuffer starts at the not flag.
    buffer.ReadShort();
    buffer.ReadLong();
    return target.ReadMembersFromReqBuffer(buffer);
}

// The common start in wire order: kind, item type, not flag, field key, negate flag. The two flags
// are not neighbours, since the field key lies between them. Callers append the members of the
// kind in the order its Members function lists them.
NBWireBuilder Head(int16_t kind, bool notFlag, int32_t fieldKey, bool negate) {
    NBWireBuilder b;
    b.Short(kind).Long(kRestrictionDfct).Byte(notFlag ? 1 : 0).Long(fieldKey).Byte(negate ? 1 : 0);
    return b;
}

// ---- wire ------------------------------------------------------------------

TEST(FieldRestrictionWire, GoldenBytesPerKind) {
    // The expected bytes are spelled out by hand, not read back by the same code, so a change in
    // member order or width fails here even if writing and reading still agree with each other.
    Contains contains;
    contains.SetFieldKey(54);
    contains.SetNegateFlag(true);
    Set(contains, "CONT", "crash");
    EXPECT_EQ(Written(contains), Head(4, false, 54, true).Text("crash").Bytes());

    TextRange range;
    range.SetNotFlag(true);
    range.SetFieldKey(12);
    range.SetRange("1.0", "2.0");
    EXPECT_EQ(Written(range), Head(5, true, 12, false).Text("1.0").Text("2.0").Bytes());

    DateRange dates;
    dates.SetFieldKey(8);
    dates.SetRange(CHVDate(2004, 2, 29), CHVDate());
    dates.SetAttribute(kRestrictionCodeExclude, "1");
    // A date is sent as seconds: its day number times 86400. An unset date is written by NoDate
    // instead of by a special number.
    const double leapDay = CHVBaseDateTime::DayNumberOf(2004, 2, 29) * 86400.0;
    // The four shorts are period, last count, last unit and mode, here still at their defaults of
    // 1. The negate byte is set because 'EXCL' was "1".
    EXPECT_EQ(Written(dates), Head(6, false, 8, true)
                                  .Date(true, leapDay)
                                  .NoDate()
                                  .Short(1)
                                  .Short(1)
                                  .Short(1)
                                  .Short(1)
                                  .Bytes());
    // The setter changes count, unit and mode only. The from date and the period stay and are
    // still sent, so the shorts become 1, 30, 2, 3 behind the same leap day.
    dates.SetLastPeriod(30, 2);
    EXPECT_EQ(Written(dates), Head(6, false, 8, true)
                                  .Date(true, leapDay)
                                  .NoDate()
                                  .Short(1)
                                  .Short(30)
                                  .Short(2)
                                  .Short(3)
                                  .Bytes());

    IntRange ints;
    ints.SetFieldKey(26);
    ints.SetRange(-1, 7);
    EXPECT_EQ(Written(ints), Head(7, false, 26, false).Long(-1).Long(7).Bytes());

    DoubleRange doubles;
    doubles.SetFieldKey(90);
    doubles.SetRange(1.5, -1.0);
    EXPECT_EQ(Written(doubles), Head(8, false, 90, false).Double(1.5).Double(-1.0).Bytes());

    Items items;
    items.SetFieldKey(6);
    // The list is its item size, its count and then the items. A new restriction already holds an
    // empty list of 4-byte items, so even an unused one sends 4 and 0.
    EXPECT_EQ(Written(items), Head(9, false, 6, false).Long(4).Long(0).Bytes());
    Set(items, "LIST", "3, 1,2");
    // Ids go out in the order they were entered, 3, 1, 2. The sorted copy that Prepare makes must
    // not replace the list, or these bytes would change.
    EXPECT_EQ(Written(items),
              Head(9, false, 6, false).Long(4).Long(3).Long(3).Long(1).Long(2).Bytes());

    Bistate yesNo;
    yesNo.SetFieldKey(34);
    // This kind has no members beyond the common start. Choice 2 is state 1 and travels as the
    // negate byte.
    Set(yesNo, "BUTN", "2");
    EXPECT_EQ(Written(yesNo), Head(10, false, 34, true).Bytes());
}

TEST(FieldRestrictionWire, ReadsGoldenBytes) {
    DateRange dates;
    const double day = CHVBaseDateTime::DayNumberOf(2026, 3, 1) * 86400.0;
    // The second date is four days of 86400 seconds after March 1, which gives March 5. The shorts
    // 9, 2, 3, 2 land in period, last count, last unit and mode.
    ASSERT_TRUE(ReadBack(Head(6, true, 8, false)
                             .Date(true, day)
                             .Date(true, day + 86400.0 * 4)
                             .Short(9)
                             .Short(2)
                             .Short(3)
                             .Short(2),
                         dates));
    EXPECT_TRUE(dates.GetNotFlag());
    EXPECT_EQ(dates.GetFieldKey(), 8);
    EXPECT_EQ(Stamp(dates.GetFromDate()), "2026030100:00:00");
    EXPECT_EQ(Stamp(dates.GetThroughDate()), "2026030500:00:00");
    EXPECT_EQ(dates.GetNamedPeriod(), 9);
    EXPECT_EQ(dates.GetLastCount(), 2);
    EXPECT_EQ(dates.GetLastUnit(), 3);
    EXPECT_EQ(dates.GetMode(), 2);

    Items items;
    ASSERT_TRUE(ReadBack(Head(9, false, 6, true).Long(4).Long(2).Long(7).Long(-4), items));
    EXPECT_TRUE(items.GetNegateFlag());
    EXPECT_EQ(items.GetItemList().GetCount(), 2u);
    // GetValue counts from 1, so 2 is the second and last item. FindValue likewise answers 0 for
    // "not found".
    EXPECT_EQ(items.GetItemList().GetValue(2), -4);
}

TEST(FieldRestrictionWire, RefusesBadItemLists) {
    const NBWireBuilder bad[] = {
        Head(9, false, 6, false).Long(4).Long(1000000).Long(1),  // more than the message holds
        Head(9, false, 6, false).Long(4).Long(-2),
        Head(9, false, 6, false).Long(3).Long(1).Long(1),  // no such item size
        Head(9, false, 6, false),                          // cut before the list
    };
    for (const auto& bytes : bad) {
        Items items;
        // Fills the list first, so that a count of 0 after the failed read shows the old ids were
        // dropped and not merely that none were ever there.
        Set(items, "LIST", "1,2");
        EXPECT_FALSE(ReadBack(bytes, items));
        EXPECT_EQ(items.GetItemList().GetCount(), 0u);
        EXPECT_EQ(items.Validate(), kRestrictionNoItemSelected);
        // The empty list left behind still takes new items.
        Set(items, "LIST", "5");
        EXPECT_TRUE(items.TestItem(5));
    }
}

TEST(FieldRestrictionWire, RefusesBadTextCounts) {
    // A text is a 32-bit count followed by its bytes. The first message promises 1000 bytes and
    // holds one; the second gives a negative count for the from text.
    const NBWireBuilder bad[] = {
        Head(5, false, 12, false).Text("a").Long(1000).Raw("b", 1),
        Head(5, false, 12, false).Long(-1),
    };
    for (const auto& bytes : bad) {
        TextRange range;
        EXPECT_FALSE(ReadBack(bytes, range));
    }
    // A message that ends before a count reads the rest as empty, as peers expect.
    TextRange cut;
    EXPECT_TRUE(ReadBack(Head(5, false, 12, false).Text("a"), cut));
    EXPECT_TRUE(cut.GetThroughText().IsEmpty());
    Contains contains;
    // The count is the largest positive 32-bit number, so adding to it would overflow. The read
    // must fail and leave the search text empty, while a count of 0 in the last case is an
    // ordinary empty text.
    EXPECT_FALSE(ReadBack(Head(4, false, 54, false).Long(0x7FFFFFFF), contains));
    EXPECT_TRUE(contains.GetSearchText().IsEmpty());
    EXPECT_TRUE(ReadBack(Head(4, false, 54, false).Text(""), contains));
}

// After a copy through a message buffer and Prepare a condition tests the
// same: the prepared search text and the date bounds are rebuilt.
TEST(FieldRestrictionWire, CopyTestsTheSameAfterPrepare) {
    ZoneGuard zone("America/New_York");
    const time_t now = Utc(2026, 3, 11, 19);

    Contains contains;
    contains.SetFieldKey(54);
    // Mixed case on both sides, so the match needs the folding as well as the text itself to
    // survive the copy.
    Set(contains, "CONT", "CrAsH");
    auto containsCopy = contains.Clone();
    ASSERT_TRUE(containsCopy);
    ASSERT_TRUE(containsCopy->Prepare(now));
    const CNBString value("a CRASH here");
    EXPECT_TRUE(static_cast<Contains&>(*containsCopy).TestText(&value));

    DateRange dates;
    dates.m_bDateOnly = false;
    dates.SetNamedPeriod(CDateRangeRestriction::kPeriodLastMonth);
    ASSERT_TRUE(dates.Prepare(now));
    CNBReqBuffer buffer;
    dates.WriteMembersToReqBuffer(buffer);
    // Does by hand what ReadBack does, because this buffer was filled by the restriction itself:
    // go back to the start of the body, then skip kind and item type.
    buffer.RewindToBody();
    buffer.ReadShort();
    buffer.ReadLong();
    DateRange copy;
    copy.m_bDateOnly = false;
    ASSERT_TRUE(copy.ReadMembersFromReqBuffer(buffer));
    // The original was prepared before it was written, yet the copy has no bounds: they are not
    // among the members, and a reader has to call Prepare before testing dates.
    EXPECT_FALSE(copy.GetLowerBound().IsSet());
    ASSERT_TRUE(copy.Prepare(now));
    // Last month in New York, as UTC: February 2026 (UTC-5).
    EXPECT_EQ(Stamp(dates.GetLowerBound()), "2026020105:00:00");
    EXPECT_EQ(Stamp(dates.GetUpperBound()), "2026030104:59:59");
    EXPECT_EQ(Stamp(copy.GetLowerBound()), "2026020105:00:00");
    EXPECT_EQ(Stamp(copy.GetUpperBound()), "2026030104:59:59");
    CHVDateTime inside;
    inside.SetDateTime(2026, 2, 14, 12, 0, 0);
    EXPECT_TRUE(copy.TestDate(inside));
    EXPECT_TRUE(dates.TestDate(inside));

    Items items;
    Set(items, "LIST", "4,9");
    Set(items, "EXCL", "1");
    // No Prepare is called on this copy, so HoldsItem walks the list. With the negate flag copied
    // too, 9 is held and fails, while 3 is not held and passes.
    auto itemsCopy = items.Clone();
    ASSERT_TRUE(itemsCopy);
    const auto& sameItems = static_cast<Items&>(*itemsCopy);
    EXPECT_FALSE(sameItems.TestItem(9));
    EXPECT_TRUE(sameItems.TestItem(3));
}

// ---- attributes and setters ----------------------------------------------------

TEST(FieldRestrictionAttributes, NumberBounds) {
    // An entered -5 becomes 0, while an empty text becomes -1, the value for no bound. A negative
    // entry is therefore not taken for an open end.
    IntRange ints;
    Set(ints, "FROM", "-5");
    Set(ints, "THRU", "");
    EXPECT_EQ(ints.GetMinimum(), 0);
    EXPECT_EQ(ints.GetMaximum(), -1);
    Set(ints, "THRU", "42");
    EXPECT_EQ(ints.GetMaximum(), 42);

    // Empty text is no bound. Numbers outside 0 to 999999 become 0 and are not cut to the nearest
    // limit: 1000000 gives 0, while 999999 itself is kept.
    struct Case {
        const char* text;
        double bound;
    } cases[] = {{"", -1.0}, {"-0.5", 0.0}, {"1000000", 0.0}, {"999999", 999999.0}, {"2.25", 2.25}};
    for (const auto& c : cases) {
        DoubleRange doubles;
        Set(doubles, "FROM", c.text);
        Set(doubles, "THRU", c.text);
        // Exact comparison works because each of these bounds, 2.25 included, has an exact binary
        // form.
        EXPECT_EQ(doubles.GetMinimum(), c.bound) << c.text;
        EXPECT_EQ(doubles.GetMaximum(), c.bound) << c.text;
    }
}

TEST(FieldRestrictionAttributes, ExcludeAndUnknownCodes) {
    Contains contains;
    Set(contains, "EXCL", "1");
    EXPECT_TRUE(contains.GetNegateFlag());
    Set(contains, "EXCL", "0");
    EXPECT_FALSE(contains.GetNegateFlag());
    Set(contains, "FROM", "x");  // not a code of this kind
    EXPECT_TRUE(contains.GetSearchText().IsEmpty());

    // The yes/no kind keeps its state in the negate byte: 'EXCL' is ignored.
    Bistate yesNo;
    Set(yesNo, "EXCL", "1");
    EXPECT_EQ(yesNo.GetState(), 0);
    const struct {
        const char* text;
        int32_t state;
    } states[] = {{"1", 0}, {"2", 1}, {"3", 0}, {"0", 0}, {"", 0}};
    for (const auto& c : states) {
        // Starts each case from state 1, so that falling back to 0 for "3", "0" and an empty text
        // is a visible change.
        Set(yesNo, "BUTN", "2");
        Set(yesNo, "BUTN", c.text);
        EXPECT_EQ(yesNo.GetState(), c.state) << c.text;
    }
}

TEST(FieldRestrictionAttributes, DateAttributesFollowTheMode) {
    DateRange dates;
    // A new restriction is in mode 1, the one that takes dates. The text is read month first, so
    // this is March 1.
    Set(dates, "FROM", "3/1/2026");
    Set(dates, "THRU", "not a date");
    EXPECT_EQ(Stamp(dates.GetFromDate()), "2026030100:00:00");
    EXPECT_FALSE(dates.GetThroughDate().IsSet());

    // 'WHEN' before 'BUTN' does not survive the mode change.
    Set(dates, "WHEN", "8");
    Set(dates, "BUTN", "2");
    EXPECT_EQ(dates.GetMode(), 2);
    EXPECT_EQ(dates.GetNamedPeriod(), 1);
    // In mode 2 no from date is left, neither the one entered in mode 1 nor this new one. The
    // setters differ: SetLastPeriod leaves an earlier from date in place, as the golden bytes
    // show.
    Set(dates, "FROM", "3/1/2026");
    EXPECT_FALSE(dates.GetFromDate().IsSet());

    const struct {
        const char* text;
        int16_t period;
    } periods[] = {{"8", 8}, {"11", 11}, {"0", 1}, {"12", 1}, {"-3", 1}};
    for (const auto& c : periods) {
        Set(dates, "WHEN", c.text);
        EXPECT_EQ(dates.GetNamedPeriod(), c.period) << c.text;
    }
    Set(dates, "BUTN", "4");  // not a mode: unchanged
    EXPECT_EQ(dates.GetMode(), 2);
    // Count and unit belong to mode 3. Sent in mode 2 they change nothing and both stay at 1.
    Set(dates, "LAST", "5");
    Set(dates, "PERI", "3");
    EXPECT_EQ(dates.GetLastCount(), 1);
    EXPECT_EQ(dates.GetLastUnit(), 1);

    Set(dates, "BUTN", "3");
    // A count outside 0 to 9999 becomes 0 and a unit outside 1 to 4 becomes 1. The count 70000
    // shows that the check comes before the cut to 16 bits: cut first, it would be 4464 and pass
    // as valid.
    const struct {
        const char* count;
        const char* unit;
        int16_t countHeld;
        int16_t unitHeld;
    } lasts[] = {{"5", "3", 5, 3},
                 {"9999", "4", 9999, 4},
                 {"10000", "5", 0, 1},
                 {"-1", "0", 0, 1},
                 {"70000", "2", 0, 2}};
    for (const auto& c : lasts) {
        Set(dates, "LAST", c.count);
        Set(dates, "PERI", c.unit);
        EXPECT_EQ(dates.GetLastCount(), c.countHeld) << c.count;
        EXPECT_EQ(dates.GetLastUnit(), c.unitHeld) << c.unit;
    }
    Set(dates, "WHEN", "5");
    EXPECT_EQ(dates.GetNamedPeriod(), 1);
}

TEST(FieldRestrictionAttributes, DateSetters) {
    DateRange dates;
    const struct {
        int16_t period;
        int16_t held;
    } periods[] = {{1, 1}, {11, 11}, {0, 1}, {-1, 1}, {12, 1}};
    // The setter switches to mode 2 by itself, unlike 'WHEN', which needs 'BUTN' sent before it.
    // The row with 11 comes before the bad values, so their fall to 1 shows.
    for (const auto& c : periods) {
        dates.SetNamedPeriod(c.period);
        EXPECT_EQ(dates.GetMode(), 2);
        EXPECT_EQ(dates.GetNamedPeriod(), c.held) << c.period;
    }
    // Out-of-range arguments are treated as the attributes treat them: count 10000 becomes 0 and
    // unit 0 becomes 1, and the mode still changes to 3.
    dates.SetLastPeriod(10000, 0);
    EXPECT_EQ(dates.GetMode(), 3);
    EXPECT_EQ(dates.GetLastCount(), 0);
    EXPECT_EQ(dates.GetLastUnit(), 1);
    dates.SetLastPeriod(-4, 4);
    EXPECT_EQ(dates.GetLastCount(), 0);
    EXPECT_EQ(dates.GetLastUnit(), 4);
    dates.SetRange(CHVDate(2026, 1, 2), CHVDate());
    EXPECT_EQ(dates.GetMode(), 1);
    EXPECT_EQ(Stamp(dates.GetFromDate()), "2026010200:00:00");
}

TEST(FieldRestrictionAttributes, ItemListReplacesTheList) {
    Items items;
    Set(items, "LIST", "12, 7,,12");
    EXPECT_EQ(items.GetItemList().GetCount(), 3u);
    // A second 'LIST' replaces the ids and does not add to them, so 12 is no longer held
    // afterwards.
    Set(items, "LIST", "3");
    EXPECT_EQ(items.GetItemList().GetCount(), 1u);
    EXPECT_TRUE(items.HoldsItem(3));
    EXPECT_FALSE(items.HoldsItem(12));

    auto list = std::make_unique<CAdvDynamicArray>(4u);
    list->AddUnique(8);
    items.SetItemList(std::move(list));
    EXPECT_TRUE(items.HoldsItem(8));
    EXPECT_FALSE(items.HoldsItem(3));
    // Null is allowed and leaves an empty list, not a null pointer, so Validate can still look at
    // the list and report that nothing is selected.
    items.SetItemList(nullptr);
    EXPECT_EQ(items.Validate(), kRestrictionNoItemSelected);
}

// ---- Validate ----------------------------------------------------------------

TEST(FieldRestrictionValidate, Codes) {
    // An empty search text is valid because it has a meaning of its own, "is blank".
    Contains contains;
    EXPECT_EQ(contains.Validate(), 0);
    Bistate yesNo;
    EXPECT_EQ(yesNo.Validate(), 0);

    // Order is checked without case. "b" to "D" is valid although the byte for "b" is larger than
    // the one for "D", "d" to "B" is reversed, and "B" to "b" counts as equal and passes.
    const struct {
        const char* from;
        const char* through;
        int32_t code;
    } texts[] = {{"", "", 4},   {"b", "", 0},  {"", "b", 0},
                 {"b", "D", 0}, {"d", "B", 4}, {"B", "b", 0}};
    for (const auto& c : texts) {
        TextRange range;
        range.SetRange(c.from, c.through);
        EXPECT_EQ(range.Validate(), c.code) << c.from << ".." << c.through;
    }

    // One open end is valid, two are not. In the row 5, -1 the second number is smaller than the
    // first, so a missing bound has to be recognised before the two are compared. The decimal kind
    // takes the same rows, since -1 converts exactly to its own no-bound value.
    const struct {
        int32_t minimum;
        int32_t maximum;
        int32_t code;
    } ints[] = {{-1, -1, 1}, {5, -1, 0}, {-1, 5, 0}, {5, 4, 1}, {4, 4, 0}};
    for (const auto& c : ints) {
        IntRange range;
        range.SetRange(c.minimum, c.maximum);
        EXPECT_EQ(range.Validate(), c.code) << c.minimum << ".." << c.maximum;
        DoubleRange doubles;
        doubles.SetRange(c.minimum, c.maximum);
        EXPECT_EQ(doubles.Validate(), c.code) << c.minimum << ".." << c.maximum;
    }

    DateRange dates;
    EXPECT_EQ(dates.Validate(), 3);  // mode 1, both dates unset
    dates.SetRange(CHVDate(2026, 3, 2), CHVDate(2026, 3, 1));
    EXPECT_EQ(dates.Validate(), 3);
    dates.SetRange(CHVDate(2026, 3, 1), CHVDate(2026, 3, 1));
    EXPECT_EQ(dates.Validate(), 0);
    dates.SetRange(CHVDate(), CHVDate(2026, 3, 1));
    EXPECT_EQ(dates.Validate(), 0);
    // Clears both dates, which would fail in mode 1, to show that the named period and last-units
    // modes do not look at them. A count of 0 is valid too and means today alone.
    dates.SetRange(CHVDate(), CHVDate());
    dates.SetNamedPeriod(3);
    EXPECT_EQ(dates.Validate(), 0);
    dates.SetLastPeriod(0, 1);
    EXPECT_EQ(dates.Validate(), 0);

    Items items;
    EXPECT_EQ(items.Validate(), 5);
    Set(items, "LIST", "1");
    EXPECT_EQ(items.Validate(), 0);
}

// ---- value tests ---------------------------------------------------------------

TEST(FieldRestrictionValues, Contains) {
    Contains blank;
    // The time passed does not matter for a text condition; Prepare only makes the folded search
    // text.
    blank.Prepare(0);
    const CNBString empty;
    const CNBString some("x");
    EXPECT_TRUE(blank.TestText(nullptr));
    EXPECT_TRUE(blank.TestText(&empty));
    EXPECT_FALSE(blank.TestText(&some));

    Contains letter;
    Set(letter, "CONT", "e");
    letter.Prepare(0);
    const struct {
        const char* value;
        bool matched;
    } cases[] = {{"HELLO", true},
                 {"e", true},
                 {"", false},
                 {"abc", false},
                 // E acute folds to e acute, not to e.
                 {"caf\xC9", false}};
    for (const auto& c : cases) {
        const CNBString value(c.value);
        EXPECT_EQ(letter.TestText(&value), c.matched) << c.value;
    }
    EXPECT_FALSE(letter.TestText(nullptr));

    Contains accented;
    // Each hex escape ends at the letter t because that is no hex digit. Folding turns C9 into E9
    // and T into t, so the text matches from its third byte on.
    Set(accented, "CONT", "\xE9t\xE9");
    accented.Prepare(0);
    const CNBString summer("L'\xC9T\xC9");
    EXPECT_TRUE(accented.TestText(&summer));

    Contains longer;
    // The search text has 10 characters. "crash" is too short to hold it, "crash dum" lacks one
    // character, and in "a CRASH DUMP" the match sits at the last possible position, ending with
    // the text.
    Set(longer, "CONT", "Crash Dump");
    longer.Prepare(0);
    const CNBString shorter("crash");
    const CNBString atEnd("a CRASH DUMP");
    const CNBString nearly("crash dum");
    EXPECT_FALSE(longer.TestText(&shorter));
    EXPECT_TRUE(longer.TestText(&atEnd));
    EXPECT_FALSE(longer.TestText(&nearly));
    // Unprepared: the search text folds as it is compared.
    Contains unprepared;
    Set(unprepared, "CONT", "DUMP");
    EXPECT_TRUE(unprepared.TestText(&atEnd));

    // Flags are applied when a value is tested, so they can change after Prepare. For the matching
    // text the raw true becomes false with the negate flag, and true again once the not flag is
    // added.
    Set(longer, "EXCL", "1");
    EXPECT_TRUE(longer.TestText(&shorter));
    EXPECT_FALSE(longer.TestText(&atEnd));
    longer.SetNotFlag(true);
    EXPECT_TRUE(longer.TestText(&atEnd));
}

TEST(FieldRestrictionValues, ContainsOneOfSeveralTexts) {
    Contains contains;
    Set(contains, "CONT", "linux");
    contains.Prepare(0);
    CNBStringList values;
    // Both an empty list and a missing one fail, since there is no entry that could contain the
    // text.
    EXPECT_FALSE(contains.TestTexts(&values));
    EXPECT_FALSE(contains.TestTexts(nullptr));
    values.AddText("Windows");
    EXPECT_FALSE(contains.TestTexts(&values));
    values.AddText("Debian Linux");
    EXPECT_TRUE(contains.TestTexts(&values));

    Contains blank;
    blank.Prepare(0);
    CNBStringList none;
    EXPECT_FALSE(blank.TestTexts(&none));  // an empty list fails even "is blank"
    none.AddText("");
    EXPECT_TRUE(blank.TestTexts(&none));
}

TEST(FieldRestrictionValues, TextRange) {
    TextRange range;
    // Both ends belong to the range and case is ignored, so "b" and "D" pass. An empty value sorts
    // before "B" and fails.
    range.SetRange("B", "D");
    const struct {
        const char* value;
        bool matched;
    } cases[] = {{"c", true}, {"D", true}, {"b", true}, {"E", false}, {"a", false}, {"", false}};
    for (const auto& c : cases) {
        const CNBString value(c.value);
        EXPECT_EQ(range.TestText(&value, false), c.matched) << c.value;
    }

    TextRange versions;
    // Character by character "build 10" comes before "build 9", because 1 is less than 9; in
    // natural order 10 is greater than 9. The same value therefore falls on opposite sides of the
    // bound, and the open upper and lower ends mirror each other.
    versions.SetRange("build 9", "");
    const CNBString ten("build 10");
    EXPECT_FALSE(versions.TestText(&ten, false));
    EXPECT_TRUE(versions.TestText(&ten, true));
    versions.SetRange("", "build 9");
    EXPECT_TRUE(versions.TestText(&ten, false));
    EXPECT_FALSE(versions.TestText(&ten, true));

    TextRange neither;
    EXPECT_FALSE(neither.TestText(&ten, false));

    CNBStringList values;
    values.AddText("A");
    values.AddText("C");
    EXPECT_TRUE(range.TestTexts(&values, false));
    // The flag inverts the answer for the whole list, not for each entry. C lies in B to D, so the
    // raw answer is true and becomes false. Inverted entry by entry, A alone would have made it
    // true.
    Set(range, "EXCL", "1");
    EXPECT_FALSE(range.TestTexts(&values, false));
}

TEST(FieldRestrictionValues, NumberRanges) {
    IntRange ints;
    // The minimum -1 is no bound, not the number -1, so -3 passes.
    ints.SetRange(-1, 5);
    EXPECT_TRUE(ints.TestInt(-3));
    EXPECT_TRUE(ints.TestInt(5));
    EXPECT_FALSE(ints.TestInt(6));
    ints.SetNegateFlag(true);
    EXPECT_TRUE(ints.TestInt(6));
    EXPECT_FALSE(ints.TestInt(5));
    ints.SetNotFlag(true);
    EXPECT_TRUE(ints.TestInt(5));

    IntRange both;
    both.SetRange(2, 4);
    EXPECT_FALSE(both.TestInt(1));
    EXPECT_TRUE(both.TestInt(2));
    EXPECT_TRUE(both.TestInt(4));
    EXPECT_FALSE(both.TestInt(5));
    both.SetRange(2, -1);
    EXPECT_TRUE(both.TestInt(1000));
    EXPECT_FALSE(both.TestInt(1));
    // With no bound at all a number fails, even 0. Date ranges do the opposite: without bounds
    // they pass every date that is set.
    both.SetRange(-1, -1);
    EXPECT_FALSE(both.TestInt(0));

    DoubleRange doubles;
    doubles.SetRange(0.5, 2.5);
    EXPECT_TRUE(doubles.TestDouble(0.5));
    EXPECT_TRUE(doubles.TestDouble(2.5));
    EXPECT_FALSE(doubles.TestDouble(2.51));
    // -1.0 is again an open end, so -7.0 passes although it is smaller.
    doubles.SetRange(-1.0, 2.5);
    EXPECT_TRUE(doubles.TestDouble(-7.0));
    doubles.SetRange(-1.0, -1.0);
    EXPECT_FALSE(doubles.TestDouble(0.0));
}

TEST(FieldRestrictionValues, ItemsAndYesNo) {
    Items items;
    EXPECT_FALSE(items.TestItem(0));
    // Negative ids are ordinary ids here; there is no value reserved for "none" as in the number
    // ranges.
    Set(items, "LIST", "4,-2");
    EXPECT_TRUE(items.TestItem(-2));
    EXPECT_FALSE(items.TestItem(5));
    Set(items, "EXCL", "1");
    EXPECT_TRUE(items.TestItem(5));

    // The eight rows are every combination of state, not flag and value 0 or 1. For state 1, not
    // flag set and value 1, the value equals the negate byte, which gives false, and the not flag
    // turns that into true.
    const struct {
        int32_t state;
        bool notFlag;
        int32_t value;
        bool matched;
    } cases[] = {{0, false, 1, true},  {0, false, 0, false}, {1, false, 0, true},
                 {1, false, 1, false}, {0, true, 1, false},  {0, true, 0, true},
                 {1, true, 0, false},  {1, true, 1, true}};
    for (const auto& c : cases) {
        Bistate yesNo;
        yesNo.SetState(c.state);
        yesNo.SetNotFlag(c.notFlag);
        EXPECT_EQ(yesNo.TestState(c.value), c.matched)
            << c.state << " " << c.notFlag << " " << c.value;
    }
}

// Prepare keeps a sorted copy of the ids; every answer must stay the one the
// list itself gives, for 32- and 16-bit lists (ids cut to 16 bits), lists
// read from a message and lists changed after Prepare.
TEST(FieldRestrictionValues, PreparedItemsAnswerAsTheList) {
    // Some probes are equal only after the cut to 16 bits: 70000 becomes 4464, -65532 becomes 4
    // and 65535 becomes -1. They must be found in the 16-bit list, but not in a 32-bit list that
    // lacks the full number.
    const int32_t probes[] = {-70000, -65532, -2, -1, 0, 1, 4, 5, 7, 9, 4464, 70000, 65535};
    const auto sameAnswers = [&](const Items& items, const char* what) {
        for (int32_t id : probes) {
            EXPECT_EQ(items.HoldsItem(id), items.GetItemList().FindValue(id) != 0)
                << what << ", id " << id;
        }
    };
    // A 32-bit list with a repeated 7, a 16-bit list, and two empty ones. Item size 0 is accepted
    // with a count of 0, unlike the size 3 refused earlier. HoldsItem compares prepared lists of
    // up to 8 ids whole, and these hold at most 6.
    const NBWireBuilder lists[] = {
        Head(9, false, 6, false)
            .Long(4)
            .Long(6)
            .Long(7)
            .Long(-2)
            .Long(4)
            .Long(0)
            .Long(7)
            .Long(70000),
        Head(9, false, 6, false).Long(2).Long(4).Short(4).Short(-1).Short(4464).Short(9),
        Head(9, false, 6, false).Long(0).Long(0),
        Head(9, false, 6, false).Long(4).Long(0),
    };
    for (const NBWireBuilder& bytes : lists) {
        Items items;
        ASSERT_TRUE(ReadBack(bytes, items));
        const std::string what = "item size " + std::to_string(items.GetItemList().GetItemSize());
        // The 16-bit list holds 70000 as 4464 and -65532 as 4.
        Items walked;
        // Read from the same bytes but never prepared, so it answers by walking its list and
        // serves as the reference for the sorted copy.
        ASSERT_TRUE(ReadBack(bytes, walked));
        ASSERT_TRUE(items.Prepare(0));
        for (int32_t id : probes) {
            EXPECT_EQ(items.HoldsItem(id), walked.HoldsItem(id)) << what << ", id " << id;
        }
    }

    Items items;
    Set(items, "LIST", "3,1");
    ASSERT_TRUE(items.Prepare(0));
    EXPECT_TRUE(items.HoldsItem(3));
    // Changing the list has to drop the sorted copy. If the old copy stayed in use, 3 would still
    // be found and 5 would not.
    Set(items, "LIST", "5");
    EXPECT_FALSE(items.HoldsItem(3));
    EXPECT_TRUE(items.HoldsItem(5));
    ASSERT_TRUE(items.Prepare(0));
    auto replaced = std::make_unique<CAdvDynamicArray>(4u);
    replaced->ParseCommaList("9");
    items.SetItemList(std::move(replaced));
    EXPECT_FALSE(items.HoldsItem(5));
    EXPECT_TRUE(items.HoldsItem(9));
    // Prepares again, so that the read below meets a sorted copy holding only 9. Were that copy
    // still used, 4 and -1 from the new list would be missed.
    ASSERT_TRUE(items.Prepare(0));
    ASSERT_TRUE(ReadBack(lists[1], items));
    sameAnswers(items, "read after Prepare");
}

// ---- descriptions -----------------------------------------------------------------

TEST(FieldRestrictionDescription, EveryPhrase) {
    FakeLookup lookup;
    Contains contains;
    TextRange texts;
    DateRange dates;
    IntRange ints;
    DoubleRange doubles;
    // A row names a shared restriction, how to set it, and its text without and with the negate
    // flag. The setup runs in the loop, not when the table is built, so rows can reuse one object,
    // and each setup must replace whatever the row before it left.
    struct Case {
        CFieldRestriction* restriction;
        std::function<void()> setup;
        const char* plain;
        const char* negated;
    };
    // The texts are compared to the last space. Negating a one-sided range also drops "or equal
    // to". Decimals have two places and fill at least five characters: 1.5 is written with a
    // leading space, 20.0 needs none, and 123.456 is rounded to 123.46.
    const Case cases[] = {
        {&contains, [&] { Set(contains, "CONT", "dump"); }, "Severity contains the string \"dump\"",
         "Severity does not contain the string \"dump\""},
        {&contains, [&] { Set(contains, "CONT", ""); }, "Severity is blank",
         "Severity is not blank"},
        {&texts, [&] { texts.SetRange("a", "c"); }, "Severity is between \"a\" and \"c\"",
         "Severity is not between \"a\" and \"c\""},
        {&texts, [&] { texts.SetRange("", "c"); }, "Severity is less than or equal to \"c\"",
         "Severity is not less than \"c\""},
        {&texts, [&] { texts.SetRange("a", ""); }, "Severity is greater than or equal to \"a\"",
         "Severity is not greater than \"a\""},
        {&dates, [&] { dates.SetRange(CHVDate(2026, 3, 1), CHVDate(2026, 3, 5)); },
         "Severity is from 3/1/2026 through 3/5/2026",
         "Severity is not from 3/1/2026 through 3/5/2026"},
        {&dates, [&] { dates.SetRange(CHVDate(2026, 3, 1), CHVDate()); },
         "Severity is greater than or equal to 3/1/2026", "Severity is not greater than 3/1/2026"},
        {&dates, [&] { dates.SetRange(CHVDate(), CHVDate(2026, 3, 5)); },
         "Severity is less than or equal to 3/5/2026", "Severity is not less than 3/5/2026"},
        {&dates, [&] { dates.SetNamedPeriod(9); }, "Severity is Last Month to Date",
         "Severity is not Last Month to Date"},
        {&dates, [&] { dates.SetLastPeriod(3, 1); }, "Severity in the last 3 days",
         "Severity not  in the last 3 days"},
        {&dates, [&] { dates.SetLastPeriod(2, 2); }, "Severity in the last 2 weeks",
         "Severity not  in the last 2 weeks"},
        {&dates, [&] { dates.SetLastPeriod(0, 3); }, "Severity in the last 0 months",
         "Severity not  in the last 0 months"},
        {&dates, [&] { dates.SetLastPeriod(10, 4); }, "Severity in the last 10 years",
         "Severity not  in the last 10 years"},
        {&ints, [&] { ints.SetRange(2, 9); }, "Severity is between 2 and 9",
         "Severity is not between 2 and 9"},
        {&ints, [&] { ints.SetRange(-1, 9); }, "Severity is less than or equal to 9",
         "Severity is not less than 9"},
        {&ints, [&] { ints.SetRange(2, -1); }, "Severity is greater than or equal to 2",
         "Severity is not greater than 2"},
        {&doubles, [&] { doubles.SetRange(1.5, 20.0); }, "Severity is between  1.50 and 20.00",
         "Severity is not between  1.50 and 20.00"},
        {&doubles, [&] { doubles.SetRange(-1.0, 2.0); }, "Severity is less than or equal to  2.00",
         "Severity is not less than  2.00"},
        {&doubles, [&] { doubles.SetRange(123.456, -1.0); },
         "Severity is greater than or equal to 123.46", "Severity is not greater than 123.46"},
    };
    for (const auto& c : cases) {
        c.setup();
        c.restriction->SetFieldKey(5);
        for (bool negate : {false, true}) {
            // Set in both passes, because the object still carries the negate flag from the second
            // pass of an earlier row and the setups do not touch it.
            c.restriction->SetNegateFlag(negate);
            // Starts with some text to prove that the description is added at the end and does not
            // replace what is there.
            CNBString text("> ");
            c.restriction->AppendDescription(text, &lookup);
            EXPECT_EQ(std::string(text.GetText()),
                      std::string("> ") + (negate ? c.negated : c.plain));
        }
    }
}

TEST(FieldRestrictionDescription, FieldName) {
    FakeLookup lookup;
    IntRange ints;
    ints.SetRange(1, 2);
    const struct {
        int32_t key;
        CHVLookup* lookup;
        const char* text;
    } cases[] = {{-1, &lookup, ""},
                 {6, &lookup, ""},  // a field whose name is empty
                 {77, &lookup, "?? is between 1 and 2"},
                 {77, nullptr, "?? is between 1 and 2"}};
    for (const auto& c : cases) {
        ints.SetFieldKey(c.key);
        CNBString text;
        ints.AppendDescription(text, c.lookup);
        EXPECT_EQ(std::string(text.GetText()), c.text) << c.key;
    }
}

// ---- date bounds ---------------------------------------------------------------------

// Local dates of New York; "now" is Wednesday 2026-03-11 15:00 EDT, three days
// after the change to daylight-saving time (Sunday 2026-03-08 02:00 EST).
class FieldRestrictionDateBounds : public ::testing::Test {
protected:
    // The test framework makes a new fixture for each test, so the zone is set before the test
    // body runs and put back after it.
    ZoneGuard m_zone{"America/New_York"};
    const time_t m_now = Utc(2026, 3, 11, 19);

    // Bounds as "lower - upper" storage texts.
    static std::string Bounds(const DateRange& dates) {
        return Stamp(dates.GetLowerBound()) + " - " + Stamp(dates.GetUpperBound());
    }
    // Uses a new restriction for each call, so no bounds from an earlier period can be left over.
    // Last does the same.
    std::string Period(int16_t period, bool dateOnly, time_t now) {
        DateRange dates;
        dates.m_bDateOnly = dateOnly;
        dates.SetNamedPeriod(period);
        EXPECT_TRUE(dates.Prepare(now));
        return Bounds(dates);
    }
    std::string Last(int16_t count, int16_t unit, bool dateOnly) {
        DateRange dates;
        dates.m_bDateOnly = dateOnly;
        dates.SetLastPeriod(count, unit);
        EXPECT_TRUE(dates.Prepare(m_now));
        return Bounds(dates);
    }
};

TEST_F(FieldRestrictionDateBounds, NamedPeriods) {
    // Weeks run from Sunday to Saturday. The to-date periods end on the matching day: Wednesday of
    // last week, February 11, or March 11 of last year. Each bound uses the offset of its own
    // date, so this week starts at 05:00 UTC, before the clock change on March 8, and ends at
    // 03:59:59 UTC, after it.
    const struct {
        int16_t period;
        const char* date;      // local days
        const char* dateTime;  // UTC
    } cases[] = {
        {1, "2026031100:00:00 - 2026031123:59:59", "2026031104:00:00 - 2026031203:59:59"},
        {2, "2026030800:00:00 - 2026031423:59:59", "2026030805:00:00 - 2026031503:59:59"},
        {3, "2026030100:00:00 - 2026033123:59:59", "2026030105:00:00 - 2026040103:59:59"},
        {4, "2026010100:00:00 - 2026123123:59:59", "2026010105:00:00 - 2027010104:59:59"},
        {5, "2026031000:00:00 - 2026031023:59:59", "2026031004:00:00 - 2026031103:59:59"},
        {6, "2026030100:00:00 - 2026030723:59:59", "2026030105:00:00 - 2026030804:59:59"},
        {7, "2026030100:00:00 - 2026030423:59:59", "2026030105:00:00 - 2026030504:59:59"},
        {8, "2026020100:00:00 - 2026022823:59:59", "2026020105:00:00 - 2026030104:59:59"},
        {9, "2026020100:00:00 - 2026021123:59:59", "2026020105:00:00 - 2026021204:59:59"},
        {10, "2025010100:00:00 - 2025123123:59:59", "2025010105:00:00 - 2026010104:59:59"},
        {11, "2025010100:00:00 - 2025031123:59:59", "2025010105:00:00 - 2025031203:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Period(c.period, true, m_now), c.date) << c.period;
        EXPECT_EQ(Period(c.period, false, m_now), c.dateTime) << c.period;
    }
}

TEST_F(FieldRestrictionDateBounds, ToDateEndsOnADayThatExists) {
    // March 31: one month back is the last day of February.
    const time_t march31 = Utc(2026, 3, 31, 16);
    EXPECT_EQ(Period(9, true, march31), "2026020100:00:00 - 2026022823:59:59");
    EXPECT_EQ(Period(9, false, march31), "2026020105:00:00 - 2026030104:59:59");
    // February 29: one year back is February 28, not an open end.
    const time_t leapDay = Utc(2028, 2, 29, 17);
    EXPECT_EQ(Period(11, true, leapDay), "2027010100:00:00 - 2027022823:59:59");
    // Local date, not UTC date: 23:30 EDT on March 11 is March 12 in UTC.
    EXPECT_EQ(Period(1, true, Utc(2026, 3, 12, 3, 30)), "2026031100:00:00 - 2026031123:59:59");
}

TEST_F(FieldRestrictionDateBounds, LastUnits) {
    // The span ends today and starts the given number of units earlier, so it covers one day more
    // than the count: 3 days back from March 11 is March 8, four local days in all. A count of 0
    // leaves today alone.
    const struct {
        int16_t count;
        int16_t unit;
        const char* date;
        const char* dateTime;
    } cases[] = {
        {0, 1, "2026031100:00:00 - 2026031123:59:59", "2026031104:00:00 - 2026031203:59:59"},
        {3, 1, "2026030800:00:00 - 2026031123:59:59", "2026030805:00:00 - 2026031203:59:59"},
        {2, 2, "2026022500:00:00 - 2026031123:59:59", "2026022505:00:00 - 2026031203:59:59"},
        {1, 3, "2026021100:00:00 - 2026031123:59:59", "2026021105:00:00 - 2026031203:59:59"},
        {1, 4, "2025031100:00:00 - 2026031123:59:59", "2025031104:00:00 - 2026031203:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Last(c.count, c.unit, true), c.date) << c.count << " " << c.unit;
        EXPECT_EQ(Last(c.count, c.unit, false), c.dateTime) << c.count << " " << c.unit;
    }
}

TEST_F(FieldRestrictionDateBounds, ExplicitRanges) {
    DateRange dates;
    dates.SetRange(CHVDate(2026, 3, 1), CHVDate(2026, 3, 8));
    dates.Prepare(m_now);
    EXPECT_EQ(Bounds(dates), "2026030100:00:00 - 2026030823:59:59");
    dates.m_bDateOnly = false;
    dates.Prepare(m_now);
    // The last day is the day of the change: it ends at 23:59:59 EDT.
    EXPECT_EQ(Bounds(dates), "2026030105:00:00 - 2026030903:59:59");

    // The maximum date: kept under the date rules, an open end for date-times.
    dates.SetRange(CHVDate(), CHVDate(CHVBaseDateTime::kKindMaxDate));
    dates.m_bDateOnly = true;
    dates.Prepare(m_now);
    EXPECT_EQ(Bounds(dates), "unset - 9999123100:00:00");
    dates.m_bDateOnly = false;
    dates.Prepare(m_now);
    EXPECT_EQ(Bounds(dates), "unset - unset");

    // A mode no sender uses has no bounds.
    DateRange odd;
    // Reading accepts the unknown mode 4 as it stands. Prepare still succeeds and leaves both ends
    // open, and the period 1 in the message is ignored because only mode 2 uses it.
    ASSERT_TRUE(ReadBack(
        Head(6, false, 8, false).NoDate().NoDate().Short(1).Short(1).Short(1).Short(4), odd));
    EXPECT_TRUE(odd.Prepare(m_now));
    EXPECT_EQ(Bounds(odd), "unset - unset");
    EXPECT_FALSE(odd.DependsOnToday());
}

TEST_F(FieldRestrictionDateBounds, TestsAgainstTheBounds) {
    DateRange dates;
    dates.m_bDateOnly = false;
    dates.SetNamedPeriod(1);
    dates.Prepare(m_now);
    EXPECT_TRUE(dates.DependsOnToday());
    CHVDateTime value;
    // Values are UTC while the day is local. 03:59:59 is still 23:59:59 on March 10 in New York,
    // and 04:00:00 is the first second of March 11.
    const struct {
        int hour;
        int minute;
        int second;
        bool matched;
    } cases[] = {{3, 59, 59, false}, {4, 0, 0, true}, {23, 0, 0, true}};
    for (const auto& c : cases) {
        value.SetDateTime(2026, 3, 11, c.hour, c.minute, c.second);
        EXPECT_EQ(dates.TestDate(value), c.matched) << c.hour;
    }
    value.SetDateTime(2026, 3, 12, 3, 59, 59);
    EXPECT_TRUE(dates.TestDate(value));
    value.SetDateTime(2026, 3, 12, 4, 0, 0);
    EXPECT_FALSE(dates.TestDate(value));
    EXPECT_FALSE(dates.TestDate(CHVDateTime()));
    // The value is now one second past the end of the day, so negating makes it pass. The bounds
    // from the earlier Prepare still hold, since the flag has no part in them.
    Set(dates, "EXCL", "1");
    EXPECT_TRUE(dates.TestDate(value));
    EXPECT_TRUE(dates.TestDate(CHVDateTime()));  // "is not Today" holds a missing date

    // No bound set: every set value passes, an unset one fails.
    DateRange open;
    open.SetRange(CHVDate(), CHVDate());
    open.Prepare(m_now);
    EXPECT_FALSE(open.DependsOnToday());
    EXPECT_TRUE(open.TestDate(value));
    EXPECT_FALSE(open.TestDate(CHVDateTime()));

    // The same condition prepared on a later day moves with the date.
    dates.SetNegateFlag(false);
    // One day later is again 15:00 in New York, since the clocks do not change in between. Today
    // now covers March 12, so noon UTC, which lay outside the old bounds, passes.
    dates.Prepare(m_now + 86400);
    value.SetDateTime(2026, 3, 12, 12, 0, 0);
    EXPECT_TRUE(dates.TestDate(value));
}

}  // namespace
