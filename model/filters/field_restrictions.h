#pragma once
// The conditions on one field that a filter row holds (kinds 4 to 10). They
// do not know where a record keeps a field's value: the issue restrictions
// derive from them, fetch the value and hand it to the Test... functions
// here, which apply the negate and not flags.
//
//     CIssueIntRange r;                     // an issue class deriving from CIntRangeRestriction
//     r.SetAttribute(kRestrictionCodeFrom, "");      // no minimum
//     r.SetAttribute(kRestrictionCodeThrough, "5");
//     r.Prepare(NBFilterNow());
//     r.TestInt(-3);                        // true
//     r.TestInt(6);                         // false
//
// Evaluate, GetItemType, Clone and (for dates) IsDateOnly come from the
// issue classes, so every class here is abstract.

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/filters/restriction.h"
#include "model/items/date_member.h"
#include "model/items/tracked_item.h"

class CNBStringList;

// Attribute codes.
inline constexpr int32_t kRestrictionCodeContains = NBKindCode("CONT");
inline constexpr int32_t kRestrictionCodeFrom = NBKindCode("FROM");
inline constexpr int32_t kRestrictionCodeThrough = NBKindCode("THRU");
inline constexpr int32_t kRestrictionCodeButton = NBKindCode("BUTN");
inline constexpr int32_t kRestrictionCodeWhen = NBKindCode("WHEN");
inline constexpr int32_t kRestrictionCodeLast = NBKindCode("LAST");
inline constexpr int32_t kRestrictionCodePeriod = NBKindCode("PERI");
inline constexpr int32_t kRestrictionCodeList = NBKindCode("LIST");
inline constexpr int32_t kRestrictionCodeExclude = NBKindCode("EXCL");

// Validate answers.
inline constexpr int32_t kRestrictionValid = 0;
inline constexpr int32_t kRestrictionBadNumberRange = 1;
inline constexpr int32_t kRestrictionBadDateRange = 3;
inline constexpr int32_t kRestrictionBadTextRange = 4;
inline constexpr int32_t kRestrictionNoItemSelected = 5;

// The raw result of a field test inverted by the negate flag, then by the
// not flag.
inline bool NBFinishFieldTest(const CFieldRestriction& restriction, bool matched) {
    return (matched != restriction.GetNegateFlag()) != restriction.GetNotFlag();
}

// Kind 4: a text contains a text, or (empty search text) is blank.
class CStringContainsRestriction : public CFieldRestriction {
public:
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // Drops the prepared copy; Prepare makes it again.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    template <class Ar>
    void Members(Ar& ar) {
        CFieldRestriction::Members(ar);
        ar.Text(m_strSearch);
    }

    int16_t GetRestrictionKind() const override { return kRestrictionStringContains; }
    void SetAttribute(int32_t code, const CNBString& text) override;
    bool Prepare(time_t now) override;
    void AppendDescription(CNBString& text, CHVLookup* lookup) const override;

    // The one-text test; a missing value counts as empty.
    bool TestText(const CNBString* value) const;
    bool TestText(const char* value, int32_t length) const;
    // One text per entry: some entry passes; an empty or missing list fails.
    bool TestTexts(const CNBStringList* values) const;
    // The raw test before the flags; byte-wise Windows-1252 case folding.
    bool Contains(const char* value, int32_t length) const;

    const CNBString& GetSearchText() const { return m_strSearch; }
    void SetSearchText(const CNBString& text);

protected:
    CNBString m_strSearch;
    // Made by Prepare; not sent.
    CNBString m_strFolded;
};

// Kind 5: a text between two texts.
class CStringRangeRestriction : public CFieldRestriction {
public:
    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        CFieldRestriction::Members(ar);
        ar.Text(m_strFrom);
        ar.Text(m_strThrough);
    }

    int16_t GetRestrictionKind() const override { return kRestrictionStringRange; }
    void SetAttribute(int32_t code, const CNBString& text) override;
    int32_t Validate() const override;
    void AppendDescription(CNBString& text, CHVLookup* lookup) const override;

    // With the natural flag texts compare as people read numbered names,
    // otherwise without case. A missing value counts as empty.
    bool TestText(const CNBString* value, bool natural) const;
    bool TestTexts(const CNBStringList* values, bool natural) const;
    bool InRange(const CNBString* value, bool natural) const;

    const CNBString& GetFromText() const { return m_strFrom; }
    const CNBString& GetThroughText() const { return m_strThrough; }
    void SetRange(const CNBString& from, const CNBString& through) {
        m_strFrom = from;
        m_strThrough = through;
    }

protected:
    CNBString m_strFrom;
    CNBString m_strThrough;
};

// Kind 6: a date in an explicit range, a named period or the last N units.
class CDateRangeRestriction : public CFieldRestriction {
public:
    static constexpr int16_t kModeRange = 1;
    static constexpr int16_t kModeNamedPeriod = 2;
    static constexpr int16_t kModeLast = 3;

    static constexpr int16_t kPeriodToday = 1;
    static constexpr int16_t kPeriodThisWeek = 2;
    static constexpr int16_t kPeriodThisMonth = 3;
    static constexpr int16_t kPeriodThisYear = 4;
    static constexpr int16_t kPeriodYesterday = 5;
    static constexpr int16_t kPeriodLastWeek = 6;
    static constexpr int16_t kPeriodLastWeekToDate = 7;
    static constexpr int16_t kPeriodLastMonth = 8;
    static constexpr int16_t kPeriodLastMonthToDate = 9;
    static constexpr int16_t kPeriodLastYear = 10;
    static constexpr int16_t kPeriodLastYearToDate = 11;

    static constexpr int16_t kUnitDays = 1;
    static constexpr int16_t kUnitWeeks = 2;
    static constexpr int16_t kUnitMonths = 3;
    static constexpr int16_t kUnitYears = 4;

    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        CFieldRestriction::Members(ar);
        NBDateMember(ar, m_from);
        NBDateMember(ar, m_through);
        ar.Short(m_nPeriod);
        ar.Short(m_nLastCount);
        ar.Short(m_nLastUnit);
        ar.Short(m_nMode);
    }

    int16_t GetRestrictionKind() const override { return kRestrictionDateRange; }
    // 'BUTN' first: the date attributes depend on the mode.
    void SetAttribute(int32_t code, const CNBString& text) override;
    int32_t Validate() const override;
    // Computes the bounds for the local date at `now`; false when a relative
    // span needs the local date and it cannot be read.
    bool Prepare(time_t now) override;
    bool DependsOnToday() const override {
        return m_nMode == kModeNamedPeriod || m_nMode == kModeLast;
    }
    void AppendDescription(CNBString& text, CHVLookup* lookup) const override;
    // True when the field's values are dates, false for date-times (UTC).
    virtual bool IsDateOnly() const = 0;

    void SetRange(const CHVDate& from, const CHVDate& through);
    // Periods 1 to 11; anything else becomes 1 ("Today").
    void SetNamedPeriod(int16_t period);
    void SetLastPeriod(int16_t count, int16_t unit);

    // An unset value fails; with no bound set every set value passes.
    bool TestDate(const CHVBaseDateTime& value) const;
    bool InRange(const CHVBaseDateTime& value) const;

    int16_t GetMode() const { return m_nMode; }
    int16_t GetNamedPeriod() const { return m_nPeriod; }
    int16_t GetLastCount() const { return m_nLastCount; }
    int16_t GetLastUnit() const { return m_nLastUnit; }
    const CHVDate& GetFromDate() const { return m_from; }
    const CHVDate& GetThroughDate() const { return m_through; }
    // Unset until Prepare.
    const CHVDateTime& GetLowerBound() const { return m_lower; }
    const CHVDateTime& GetUpperBound() const { return m_upper; }

    // The first and last local day of the span of modes 1 to 3 at `now`.
    bool ComputeLocalSpan(time_t now, CHVDate& first, CHVDate& last) const;

protected:
    CHVDate m_from;
    CHVDate m_through;
    int16_t m_nPeriod = kPeriodToday;
    int16_t m_nLastCount = 1;
    int16_t m_nLastUnit = kUnitDays;
    int16_t m_nMode = kModeRange;
    // Made by Prepare; not sent.
    CHVDateTime m_lower;
    CHVDateTime m_upper;
};

// Kind 7: an integer in a range; -1 is no bound.
class CIntRangeRestriction : public CFieldRestriction {
public:
    static constexpr int32_t kNoBound = -1;

    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        CFieldRestriction::Members(ar);
        ar.Long(m_nMinimum);
        ar.Long(m_nMaximum);
    }

    int16_t GetRestrictionKind() const override { return kRestrictionIntRange; }
    void SetAttribute(int32_t code, const CNBString& text) override;
    int32_t Validate() const override;
    void AppendDescription(CNBString& text, CHVLookup* lookup) const override;

    // Without either bound the test fails.
    bool TestInt(int32_t value) const { return NBFinishFieldTest(*this, InRange(value)); }
    bool InRange(int32_t value) const;

    int32_t GetMinimum() const { return m_nMinimum; }
    int32_t GetMaximum() const { return m_nMaximum; }
    void SetRange(int32_t minimum, int32_t maximum) {
        m_nMinimum = minimum;
        m_nMaximum = maximum;
    }

protected:
    int32_t m_nMinimum = 0;
    int32_t m_nMaximum = 0;
};

// Kind 8: a decimal number in a range; -1.0 is no bound.
class CDoubleRangeRestriction : public CFieldRestriction {
public:
    static constexpr double kNoBound = -1.0;
    static constexpr double kLargestBound = 999999.0;

    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        CFieldRestriction::Members(ar);
        ar.Double(m_dMinimum);
        ar.Double(m_dMaximum);
    }

    int16_t GetRestrictionKind() const override { return kRestrictionDoubleRange; }
    void SetAttribute(int32_t code, const CNBString& text) override;
    int32_t Validate() const override;
    // Bounds as the project lookup writes decimal values.
    void AppendDescription(CNBString& text, CHVLookup* lookup) const override;

    bool TestDouble(double value) const { return NBFinishFieldTest(*this, InRange(value)); }
    bool InRange(double value) const;

    double GetMinimum() const { return m_dMinimum; }
    double GetMaximum() const { return m_dMaximum; }
    void SetRange(double minimum, double maximum) {
        m_dMinimum = minimum;
        m_dMaximum = maximum;
    }

protected:
    double m_dMinimum = 0.0;
    double m_dMaximum = 0.0;
};

// Kind 9: the value is one of the selected ids. Its description comes from
// the issue classes.
class CItemsRestriction : public CFieldRestriction {
public:
    CItemsRestriction();

    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        CFieldRestriction::Members(ar);
        CItemsWire items{m_pItems, m_bSortedIdsValid};
        ar.Record(items);
    }

    int16_t GetRestrictionKind() const override { return kRestrictionItems; }
    // 'LIST': the comma-separated ids replace the list.
    void SetAttribute(int32_t code, const CNBString& text) override;
    int32_t Validate() const override;

    // An empty list never holds the value.
    bool TestItem(int32_t id) const { return NBFinishFieldTest(*this, HoldsItem(id)); }
    // Bisects the copy Prepare made; before Prepare, and after the list
    // changed, walks the list.
    bool HoldsItem(int32_t id) const {
        if (!m_bSortedIdsValid) {
            return m_pItems->FindValue(id) != 0;
        }
        // 16-bit lists compare the id cut to 16 bits, as the list does.
        const int32_t key = m_bSortedIdsShort ? static_cast<int16_t>(id) : id;
        // A short list is compared whole: no branch on the value, which a
        // bisection mispredicts on about every other record.
        if (m_sortedIds.size() <= kShortItemList) {
            bool held = false;
            for (const int32_t item : m_sortedIds) {
                held |= item == key;
            }
            return held;
        }
        return std::binary_search(m_sortedIds.begin(), m_sortedIds.end(), key);
    }
    bool Prepare(time_t now) override;

    const CAdvDynamicArray& GetItemList() const { return *m_pItems; }
    // Takes the list and deletes the one held; null gives an empty list.
    void SetItemList(std::unique_ptr<CAdvDynamicArray> items);

protected:
    // The id list inside a member list. A new list replaces the old one; a
    // list that cannot be read leaves an empty one and fails the read.
    struct CItemsWire {
        std::unique_ptr<CAdvDynamicArray>& m_pItems;
        bool& m_bSortedIdsValid;
        bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
            return m_pItems->WriteToReqBuffer(buffer);
        }
        bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
        template <class Ar>
        void Members(Ar& ar) {
            ar.List(m_pItems.get());
        }
    };

    // Never null.
    std::unique_ptr<CAdvDynamicArray> m_pItems;
    // Made by Prepare from the list; not sent.
    static constexpr size_t kShortItemList = 8;
    std::vector<int32_t> m_sortedIds;
    bool m_bSortedIdsValid = false;
    bool m_bSortedIdsShort = false;
};

// Kind 10: a yes/no value. The negate byte holds the selected state (0 the
// first choice, 1 the second), so only the not flag inverts the test. Its
// description comes from the issue classes.
class CBistateRestriction : public CFieldRestriction {
public:
    int16_t GetRestrictionKind() const override { return kRestrictionBistate; }
    // 'BUTN' n selects state n - 1; 'EXCL' is not an attribute of this kind.
    void SetAttribute(int32_t code, const CNBString& text) override;

    // State 0 selects value 1, state 1 selects value 0; any value other
    // than 0 counts as 1.
    bool TestState(int32_t value) const { return ((value != 0) != m_bNegate) != m_bNot; }

    int32_t GetState() const { return m_bNegate ? 1 : 0; }
    void SetState(int32_t state) { m_bNegate = state == 1; }
};
