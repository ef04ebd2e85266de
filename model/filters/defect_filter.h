#pragma once
// Issue filters and the issue restrictions (kinds 4 to 11).
//
// CDefectFilter is the concrete CFilter whose rows hold issue restrictions;
// CDefectFilterList is a project's list of them. The restriction classes add
// to the field restriction kinds where an issue keeps each field's value
// (own members, reported-by records, workflow events, custom values, link
// attributes), what a condition on a field costs and whether an attribute
// suits the field's definition.
//
//     CDefectFilter filter;
//     auto status = filter.CreateRestrictionForField(6, &lookup);   // kind 9
//     status->SetFieldKey(6);
//     status->SetAttribute(kRestrictionCodeList, "3,4");
//     ... put it in a row ...
//     filter.Matches(issue, currentUserId, &lookup);
//
// Evaluation: a prepared tree is shared by threads, so a restriction keeps no
// scratch state. The field definition of a custom or event field is found in
// the lookup's definition list once and its place remembered (an atomic
// index, checked against the live list at every use, so a refilled list is
// never read through a stale pointer). Kinds 5 to 10 allocate nothing; kind
// 4 only for a field whose text the lookup formats and for field 106, kind
// 11 only for the Hours sums.
//
// Kind 11 (CDefectDateRangeItemsRestriction, the age and hours list of the
// distribution report) is written as kind 9: a receiver reads a plain item
// list without its dates and field lists.

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/filters/field_restrictions.h"
#include "model/filters/filter.h"

class CDefect;
class CFieldSecurityList;
class CHVLookup;
class CNBFieldDefinition;
class CNBListboxData;
class CNBLookup;

inline constexpr int16_t kRestrictionDateRangeItems = 11;
inline constexpr int16_t kDefectFilterType = 1;

// The restriction kind that suits an issue field; 0 when none does.
int16_t NBDefectRestrictionKindForField(int32_t fieldKey, const CHVLookup* lookup);
// The evaluation cost of a kind (4 to 11) on a field key.
uint16_t NBDefectEvaluationCost(int16_t kind, int32_t fieldKey);
// How much of an issue a kind reads on a field key: the first lines for a
// plain number the issue holds itself, the whole issue for the rest.
uint32_t NBDefectRecordReadBytes(int16_t kind, int32_t fieldKey);
// The values of an items restriction on the field, those of the selection
// marked (kind 1): users, states, creation methods, a value list or a custom
// field's values; empty for a field without values or without a lookup.
void NBFillRestrictionValueListbox(CNBListboxData& listbox, int32_t fieldKey,
                                   const CAdvDynamicArray& selection, CHVLookup* lookup);
// The link definition's name put in for the sentence's one "%s", as text
// and never as a format.
void NBPutInLinkName(CNBString& sentence, const CNBString& name);
// A new issue restriction of kind 4 to 11; null for any other kind.
[[nodiscard]] std::unique_ptr<CFieldRestriction> NBCreateDefectRestriction(int16_t kind);

// Where a restriction remembers its field's definition between evaluations.
class CDefectDefinitionSlot {
public:
    CDefectDefinitionSlot() = default;
    CDefectDefinitionSlot(const CDefectDefinitionSlot&) = delete;
    CDefectDefinitionSlot& operator=(const CDefectDefinitionSlot&) = delete;

    // The issue ('dfct') definition of the key; null without one.
    const CNBFieldDefinition* Find(const CHVLookup* lookup, int32_t fieldKey) const;

private:
    // 1-based place in the definition list; 0 unknown.
    mutable std::atomic<int32_t> m_nIndex{0};
};

// 3 for an empty text the kind refuses, 2 when the field's definition does
// not suit the kind (4 to 10), else the attribute is set and 0.
int32_t NBSetCheckedDefectAttribute(CFieldRestriction& restriction, int16_t kind, int32_t code,
                                    const CNBString& text, const CHVLookup* lookup);

// What every issue restriction adds to its field restriction kind: the item
// type, the cost, the attribute check and the remembered definition.
template <class TBase, int16_t TKind>
class CDefectRestrictionOf : public TBase {
public:
    int32_t GetItemType() const override { return kItemKindDefect; }
    uint16_t GetEvaluationCost() const override {
        return NBDefectEvaluationCost(TKind, this->m_nFieldKey);
    }
    uint32_t GetRecordReadBytes() const override {
        return NBDefectRecordReadBytes(TKind, this->m_nFieldKey);
    }
    int32_t SetAttributeChecked(int32_t code, const CNBString& text, CHVLookup* lookup) override {
        return NBSetCheckedDefectAttribute(*this, TKind, code, text, lookup);
    }

protected:
    CDefectDefinitionSlot m_definition;
};

class CDefectStringContainsRestriction
    : public CDefectRestrictionOf<CStringContainsRestriction, kRestrictionStringContains> {
public:
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
};

class CDefectStringRangeRestriction
    : public CDefectRestrictionOf<CStringRangeRestriction, kRestrictionStringRange> {
public:
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
};

class CDefectFilterDateRangeRestriction
    : public CDefectRestrictionOf<CDateRangeRestriction, kRestrictionDateRange> {
public:
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
    // False for Date Modified (37) and Date Created (50).
    bool IsDateOnly() const override;
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
};

class CDefectIntRangeRestriction
    : public CDefectRestrictionOf<CIntRangeRestriction, kRestrictionIntRange> {
public:
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
};

class CDefectDoubleRangeRestriction
    : public CDefectRestrictionOf<CDoubleRangeRestriction, kRestrictionDoubleRange> {
public:
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }
};

class CDefectItemsRestriction : public CDefectRestrictionOf<CItemsRestriction, kRestrictionItems> {
public:
    // Forward to the two operations below.
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
    void AppendDescription(CNBString& text, CHVLookup* lookup) const override;
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }

    // "<name> is in list {a; b }"; nothing for field key -1 or an empty name.
    virtual void AppendItemsDescription(CNBString& text, CHVLookup* lookup) const;
    virtual bool EvaluateItems(const CDefect& issue, int32_t currentUserId,
                               CHVLookup* lookup) const;
    // Also notes whether the field is a plain id the issue holds, which
    // Evaluate then reads without the per-field dispatch.
    bool Prepare(time_t now) override;

protected:
    // Membership of a user id: -1 and ids the lookup does not know count as
    // 0; the current user's id is also a member when -2 is selected.
    bool HoldsUser(int32_t userId, int32_t currentUserId, const CHVLookup* lookup) const;
    bool EvaluateEventField(const CDefect& issue, int32_t currentUserId,
                            const CHVLookup* lookup) const;

private:
    enum class DirectField : uint8_t {
        kNone,
        kProduct,
        kType,
        kPriority,
        kStatus,
        kComponent,
        kSeverity,
        kDisposition,
        kCreationMethod
    };
    // The plain id field the key names; kNone for every other key.
    static DirectField DirectFieldOf(int32_t fieldKey);
    static int32_t DirectValue(const CDefect& issue, DirectField field);

    // Valid while the field key is the one Prepare saw.
    DirectField m_direct = DirectField::kNone;
    int32_t m_nDirectKey = 0;
};

// Kind 11: fields 89 (Open Age buckets between two dates) and 90 (Hours of an
// issue closed between two dates). Created as kind 11, written as kind 9; the
// dates and field lists are not sent.
class CDefectDateRangeItemsRestriction : public CDefectItemsRestriction {
public:
    CDefectDateRangeItemsRestriction();

    bool EvaluateItems(const CDefect& issue, int32_t currentUserId,
                       CHVLookup* lookup) const override;
    // Keeps the field lists, not the dates (the clone gets the minimum date
    // and today).
    std::unique_ptr<CFieldRestriction> Clone() const override;

    // Copies of the given lists replace the held ones; null keeps a list.
    void SetFieldLists(const CAdvDynamicArray* first, const CAdvDynamicArray* second);
    void SetDates(const CHVDate& first, const CHVDate& second) {
        m_firstDate = first;
        m_secondDate = second;
    }
    const CHVDate& GetFirstDate() const { return m_firstDate; }
    const CHVDate& GetSecondDate() const { return m_secondDate; }
    const CAdvDynamicArray& GetFirstFieldList() const { return m_firstFields; }
    const CAdvDynamicArray& GetSecondFieldList() const { return m_secondFields; }

private:
    CHVDate m_firstDate;
    CHVDate m_secondDate;
    CAdvDynamicArray m_firstFields{4};
    CAdvDynamicArray m_secondFields{4};
};

class CDefectBistateRestriction
    : public CDefectRestrictionOf<CBistateRestriction, kRestrictionBistate> {
public:
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
    // Forwards to AppendStateDescription.
    void AppendDescription(CNBString& text, CHVLookup* lookup) const override;
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }

    virtual void AppendStateDescription(CNBString& text, CHVLookup* lookup) const;
};

class CDefectFilter : public CFilter {
public:
    CDefectFilter();
    ~CDefectFilter() override;

    // 'NAME', 'DESC', 'SHAR' (1 for any text not starting with NUL, else 3);
    // 2 for another code, else 3 for an empty text and 0.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    void CopyInto(CFilter& other) const override;
    [[nodiscard]] std::unique_ptr<CFilter> CloneFilter() const override;
    // Kinds 1-3 as the base, 4-11 the issue restrictions, else null.
    [[nodiscard]] std::unique_ptr<CRestriction> CreateRestriction(int16_t kind,
                                                                  int32_t itemType) const override;
    int16_t GetRestrictionKindForField(int32_t fieldKey, CHVLookup* lookup) const override;
    void AppendFieldName(CNBString& text, int32_t fieldKey, CHVLookup* lookup) const override;

    // "[name]"; nothing for an empty name.
    static void AppendBracketedFieldName(CNBString& text, int32_t fieldKey, CHVLookup* lookup);
    // Some row's field is hidden by the list; false for a missing list.
    bool UsesHiddenField(const CFieldSecurityList* security) const;
    // Null when no kind suits; the caller sets the field key.
    [[nodiscard]] std::unique_ptr<CFieldRestriction> CreateRestrictionForField(
        int32_t fieldKey, CHVLookup* lookup) const;
};

class CDefectFilterList : public CFilterList {
public:
    explicit CDefectFilterList(int32_t ownerValue = 0);
    ~CDefectFilterList() override;

    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;

    CDefectFilter* FindDefectFilter(int32_t id) const {
        return static_cast<CDefectFilter*>(FindItemByRecordID(id));
    }
};
