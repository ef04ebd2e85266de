#pragma once
// Filters: a named, owned and shareable grid of rows, each row one condition
// on one field, joined by NOT, parentheses, AND and OR as a user lays them
// out. A filter turns its rows into a tree of restrictions and evaluates it.
//
// CFilterBase is the header (the part that filter lists in pop-ups carry);
// CFilter adds the description and the rows. Wire forms (after the record
// part: int32 id, byte modified, byte deleted):
//
//     CFilterBase: int16 FilterType, string Name, int32 idOwner, int16 AccessStat
//     CFilter:     the CFilterBase part, string FilterDesc, int32 row count, then
//                  per row: byte not, int16 open parentheses, the restriction
//                  (restriction.h), int16 close parentheses, int16 connector
//
// The tree. Built once under the filter's guard and never changed after: a
// rebuild makes a new tree and swaps it in, so an evaluation holding the old
// one finishes on it. Matches prepares a new tree when the local date has
// moved on since the tree was prepared and the tree holds relative dates.
//
//     filter.Matches(issue, userId, lookup);   // builds the tree on first use
//
// A pass over many records takes the guard, the day check and the tree once
// (CFilterScan) instead of once per record:
//
//     CFilterScan scan = filter.BeginScan(userId, lookup);
//     scan.SelectFrom(issues, matching);       // or scan.Matches(issue)

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "common/nb_string.h"
#include "model/filters/restriction.h"
#include "model/items/tracked_item.h"

class CHVLookup;
class CNBReqBuffer;
class CAdvDynamicArray;
class LList;

// Filter field numbers.
inline constexpr int32_t kFilterFieldName = 1;
inline constexpr int32_t kFilterFieldDescription = 2;
inline constexpr int32_t kFilterFieldOwner = 3;
inline constexpr int32_t kFilterFieldAccess = 4;

// Access states.
inline constexpr int16_t kFilterSharedWithEveryone = 1;
inline constexpr int16_t kFilterPrivate = 3;
inline constexpr int16_t kFilterSharedWithUsers = 4;
inline constexpr int16_t kFilterSharedWithCustomers = 5;

// Row connectors.
inline constexpr int16_t kFilterConnectorAnd = 2;
inline constexpr int16_t kFilterConnectorOr = 3;

// The most rows a filter holds, and the deepest nesting of parentheses.
inline constexpr int32_t kFilterMaxRows = 12;
inline constexpr int16_t kFilterMaxParentheses = 4;

// Answers of ValidateRows.
inline constexpr int32_t kFilterRowsValid = 0;
inline constexpr int32_t kFilterRowsUnclosedParenthesis = 1;
inline constexpr int32_t kFilterRowsUnopenedParenthesis = 2;
inline constexpr int32_t kFilterRowsMissingConnector = 3;
inline constexpr int32_t kFilterRowsMissingRestriction = 4;

// Codes of CheckPrependRestriction.
inline constexpr int32_t kPrependRefused = 2;
inline constexpr int32_t kPrependFilterFull = 3;
inline constexpr int32_t kPrependTooDeep = 4;

// One grid row, owned by its filter.
struct CFilterRow {
    bool m_bNot = false;
    int16_t m_nOpenParen = 0;
    // Null only while the row is incomplete.
    std::unique_ptr<CFieldRestriction> m_pRestriction;
    int16_t m_nCloseParen = 0;
    int16_t m_nConnector = kFilterConnectorAnd;
};

class CFilterBase : public CItemToZaziz {
public:
    // Record part, FilterType, the name's count, idOwner, AccessStat.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 2 + 4 + 4 + 2;

    CFilterBase() = default;
    ~CFilterBase() override = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemToZaziz::Members(ar);
        ar.Short(m_nFilterType);
        ar.Text(m_strName);
        ar.Long(m_idOwner);
        ar.Short(m_nAccessStat);
    }

    // True unless id, name (byte for byte), type, owner and access all match.
    bool Differs(const CFilterBase& other) const;
    // A new header holding this filter's header part.
    [[nodiscard]] std::unique_ptr<CFilterBase> CreateHeaderCopy() const;

    const char* GetDisplayName(CNBString& text) const override;
    bool GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                       CHVLookup* lookup) const override;
    bool GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const override;
    bool WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                    CHVLookup* lookup, int32_t maxLength) const override;
    // Makes the filter private.
    void ClearFieldGroup(int32_t group) override;

    int16_t GetFilterType() const { return m_nFilterType; }
    void SetFilterType(int16_t type) { m_nFilterType = type; }
    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* text) { m_strName.Assign(text); }
    int32_t GetOwnerId() const { return m_idOwner; }
    void SetOwnerId(int32_t id) { m_idOwner = id; }
    int16_t GetAccessStat() const { return m_nAccessStat; }
    void SetAccessStat(int16_t access) { m_nAccessStat = access; }

protected:
    // The description; empty in a header.
    virtual const CNBString* GetDescriptionText() const { return nullptr; }

    int16_t m_nFilterType = 0;
    CNBString m_strName;
    int32_t m_idOwner = 0;
    int16_t m_nAccessStat = kFilterSharedWithEveryone;
};

// One pass of a filter over many records, with the answers Matches gives.
// It keeps the tree it took when it began, so neither a rebuild meanwhile
// nor a local midnight during the pass changes its answers. Used on one
// thread (the tree by any number); the list must not change during a pass.
class CFilterScan {
public:
    // A scan that matches nothing.
    CFilterScan() = default;

    // False when the filter's guard could not be had; then nothing matches.
    bool IsReady() const { return m_bReady; }
    bool Matches(const CItemToZaziz& record) const {
        return m_bReady && (!m_pTree || m_pTree->Evaluate(record, m_nCurrentUserId, m_pLookup));
    }
    // Calls onMatch(record) for each matching record of the list, in list
    // order; stops at the first position that holds no record. Answers how
    // many matched.
    template <class Fn>
    int32_t ForEachMatch(const CItemToZazizList& records, Fn&& onMatch) const;
    // Appends the matching records to the list (not owned), in list order.
    int32_t SelectFrom(const CItemToZazizList& records, LList& matching) const;

    // Records are large and scattered in memory: asking for the one this
    // far ahead lets its cache misses overlap the evaluation of this one.
    // Every walk that reads each record of a long list does the same.
    static constexpr uint32_t kPrefetchDistance = 8;
    static constexpr uint32_t kPrefetchBytes = 256;

    static void Prefetch(const void* record, uint32_t bytes = kPrefetchBytes) {
        for (uint32_t offset = 0; offset < bytes; offset += 64) {
            __builtin_prefetch(static_cast<const char*>(record) + offset);
        }
    }

private:
    friend class CFilter;

    std::shared_ptr<const CRestriction> m_pTree;
    int32_t m_nCurrentUserId = 0;
    CHVLookup* m_pLookup = nullptr;
    // What the tree reads of each record: fields held apart from the
    // record's first lines (lists, custom values) want more of it ahead.
    uint32_t m_nPrefetchBytes = kPrefetchBytes;
    bool m_bReady = false;
};

template <class Fn>
int32_t CFilterScan::ForEachMatch(const CItemToZazizList& records, Fn&& onMatch) const {
    if (!m_bReady) {
        return 0;
    }
    const uint32_t count = records.GetCount();
    int32_t matched = 0;
    // The slotBlock are one contiguous block of pointers; read it directly
    // rather than through the out-of-line per-index access.
    const auto* slotBlock = count > 0 && records.GetItemSize() == sizeof(ListValue)
                                ? static_cast<const ListValue*>(records.GetItemAddress(1))
                                : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const CItemToZaziz* record;
        if (slotBlock) {
            if (i + kPrefetchDistance < count && slotBlock[i + kPrefetchDistance] != 0) {
                Prefetch(reinterpret_cast<const void*>(slotBlock[i + kPrefetchDistance]),
                         m_nPrefetchBytes);
            }
            record = reinterpret_cast<const CItemToZaziz*>(slotBlock[i]);
        } else {
            record = records.GetItemAt(i + 1);
        }
        if (!record) {
            break;
        }
        if (Matches(*record)) {
            ++matched;
            onMatch(*record);
        }
    }
    return matched;
}

class CFilter : public CFilterBase {
public:
    CFilter() = default;
    ~CFilter() override;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // False, and the filter left empty, for a row count the message cannot
    // hold and for a row restriction the filter cannot create.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    // Another filter takes this one's content; the base does nothing.
    virtual void CopyInto(CFilter& other) const;
    // A copy of the same class; null in the base.
    [[nodiscard]] virtual std::unique_ptr<CFilter> CloneFilter() const;
    std::unique_ptr<CItemToZaziz> Clone() const override;
    // The factory of the restrictions a read creates. The base makes the
    // tree nodes (kinds 1-3) and nothing else.
    [[nodiscard]] virtual std::unique_ptr<CRestriction> CreateRestriction(int16_t kind,
                                                                          int32_t itemType) const;
    // Builds the tree when there is none or when forced, then prepares it;
    // answers what Prepare answers (true without rows).
    virtual bool BuildRestrictionTree(bool force);
    // The restriction kind that suits a field; 0 when none does.
    virtual int16_t GetRestrictionKindForField(int32_t fieldKey, CHVLookup* lookup) const = 0;
    virtual void AppendFieldName(CNBString& text, int32_t fieldKey, CHVLookup* lookup) const = 0;
    // Whether a condition may not be put in front of this filter's rows.
    virtual bool RefusesRestriction(const CFieldRestriction& restriction) const;

    int32_t GetFieldMaxLength(int32_t field, bool asText) const;
    int32_t GetFieldValueKind(int32_t field) const;

    // Rows, 1-based. Null for 0 and past the end.
    CFilterRow* GetRow(int32_t position) const;
    int32_t GetRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    // Before the position; one past the end appends. False (row not taken)
    // for another position or a null row.
    bool InsertRow(int32_t position, std::unique_ptr<CFilterRow> row);
    void RemoveRow(int32_t position);
    bool ReplaceRow(int32_t position, std::unique_ptr<CFilterRow> row);
    void RemoveAllRows();
    int32_t ValidateRows() const;
    bool CheckPrependRestriction(const CFieldRestriction& restriction, int32_t& code,
                                 bool& wrap) const;
    void PrependRestriction(std::unique_ptr<CFieldRestriction> restriction, bool wrap);
    bool HasOrConnector() const;
    // Appends each row's field key the list lacks.
    void CollectFieldKeys(CAdvDynamicArray& keys) const override;
    // The rows as "([1]&![2])|[3]".
    void BuildExpression(CNBString& text) const;
    void BuildDescription(CNBString& text, CHVLookup* lookup) const;

    // Builds the tree when there is none; true for a filter without rows.
    bool Matches(const CItemToZaziz& record, int32_t currentUserId, CHVLookup* lookup);
    // Builds the tree when there is none, as Matches does, once for the
    // whole scan.
    [[nodiscard]] CFilterScan BeginScan(int32_t currentUserId, CHVLookup* lookup);
    // The current tree (null before a build and for a filter without rows).
    std::shared_ptr<const CRestriction> GetRestrictionTree() const;

    const CNBString& GetDescription() const { return m_strFilterDesc; }
    void SetDescription(const char* text) { m_strFilterDesc.Assign(text); }

protected:
    const CNBString* GetDescriptionText() const override { return &m_strFilterDesc; }

    CNBString m_strFilterDesc;
    std::vector<std::unique_ptr<CFilterRow>> m_rows;

private:
    // A new prepared tree from the rows (null without rows); ok is Prepare's answer.
    std::shared_ptr<const CRestriction> MakeTree(time_t now, bool& ok) const;
    // The tree to evaluate, built or prepared again first when needed; false
    // when the guard could not be had.
    bool CurrentTree(std::shared_ptr<const CRestriction>& tree);
    // Under the guard: a new tree replaces the old one, so evaluations
    // holding the old one finish on it.
    void RebuildLocked(time_t now);

    mutable std::timed_mutex m_treeGuard;
    std::shared_ptr<const CRestriction> m_pTree;
    bool m_bTreeBuilt = false;
    bool m_bPrepareOk = true;
    bool m_bTreeDependsOnToday = false;
    // The local day the tree was prepared on, as [start, next start): a
    // moment outside it needs a new tree when the tree holds relative dates.
    time_t m_preparedDayStart = 0;
    time_t m_nextDayStart = 0;
};

class CFilterBaseList : public CNBItemToZazizList {
public:
    CFilterBaseList(int32_t itemKind = kItemKindFilterBase, int32_t ownerValue = 0);
    ~CFilterBaseList() override;

    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    int32_t GetMinItemWireBytes() const override { return CFilterBase::kMinWireBytes; }

    CFilterBase* FindFilter(int32_t id) const {
        return static_cast<CFilterBase*>(FindItemByRecordID(id));
    }
    CFilterBase* GetFilterAt(ArrayIndexT index) const { return GetRecordAt<CFilterBase>(index); }
};

class CFilterList : public CNBItemToZazizList {
public:
    CFilterList(int32_t itemKind, int32_t ownerValue = 0);
    ~CFilterList() override;

    // Null: the concrete lists create their filters.
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    // Record part, header, description count, row count.
    int32_t GetMinItemWireBytes() const override { return CFilterBase::kMinWireBytes + 4 + 4; }

    // The list as a CFilterBaseList: item kind 'fltb', each filter's header
    // part only; a missing list as the count -1.
    static bool WriteAsBaseList(const CFilterList* list, CNBReqBuffer& buffer);

    CFilter* FindFilter(int32_t id) const { return static_cast<CFilter*>(FindItemByRecordID(id)); }
    CFilter* GetFilterAt(ArrayIndexT index) const { return GetRecordAt<CFilter>(index); }
};
