#pragma once
// The nodes of a filter's condition tree.
//
// CRestriction is one node; CComplexRestriction (kind 1, a NOT node with one
// child), CAndRestriction (2) and COrRestriction (3) combine children they
// own; CFieldRestriction is the base of every condition on one field (kinds
// 4 and up).
//
// Wire form of every restriction: int16 kind, int32 item type, byte not flag;
// a field restriction then int32 field key, byte negate flag and the members
// of its kind. The kind and item type are read by whoever creates the object
// (the filter's factory), so ReadMembersFromReqBuffer starts at the not flag.
//
// A tree is prepared once (Prepare) and is then only read: Evaluate is const
// and keeps no scratch state, so one prepared tree serves many threads.
//
// A concrete field restriction describes its members once:
//
//     class CMyRestriction : public CFieldRestriction {
//     public:
//         NB_RESTRICTION_IO
//         template <class Ar> void Members(Ar& ar) {
//             CFieldRestriction::Members(ar);
//             ar.Text(m_strText);
//         }
//         std::unique_ptr<CFieldRestriction> Clone() const override {
//             return NBCloneRestriction(*this);
//         }
//         ...
//     };

#include <cstdint>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "common/archive.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

class CHVLookup;
class CItemToZaziz;

// Restriction kinds.
inline constexpr int16_t kRestrictionNot = 1;
inline constexpr int16_t kRestrictionAnd = 2;
inline constexpr int16_t kRestrictionOr = 3;
inline constexpr int16_t kRestrictionStringContains = 4;
inline constexpr int16_t kRestrictionStringRange = 5;
inline constexpr int16_t kRestrictionDateRange = 6;
inline constexpr int16_t kRestrictionIntRange = 7;
inline constexpr int16_t kRestrictionDoubleRange = 8;
inline constexpr int16_t kRestrictionItems = 9;
inline constexpr int16_t kRestrictionBistate = 10;

// How far into a record a condition reads when nothing tells more: the
// record's first lines, where its own plain fields are.
inline constexpr uint32_t kRestrictionRecordBytes = 256;

// The clock that relative dates ("Today", "Last Month", the last N days) are
// computed from. Tests set their own; null restores the real clock.
using NBFilterClockFn = time_t (*)();
void NBSetFilterClock(NBFilterClockFn clock);
time_t NBFilterNow();
// The local calendar day of a moment as yyyymmdd; 0 when it cannot be read.
int32_t NBLocalDayKey(time_t now);

class CRestriction {
public:
    CRestriction() = default;
    virtual ~CRestriction() = default;
    CRestriction(const CRestriction&) = delete;
    CRestriction& operator=(const CRestriction&) = delete;

    // Reads from the not flag on.
    virtual bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    // Writes kind, item type, not flag and the members.
    virtual bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // The four-letter kind of record whose field the node tests; 0 for the
    // tree nodes.
    virtual int32_t GetItemType() const = 0;
    virtual int16_t GetRestrictionKind() const = 0;
    // The record is an issue for every issue restriction; the lookup is the
    // project lookup.
    virtual bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                          CHVLookup* lookup) const = 0;
    virtual void AppendDescription(CNBString& text, CHVLookup* lookup) const;
    // Called once before evaluation, with the moment relative dates are
    // computed from. Answers whether the node can be evaluated.
    virtual bool Prepare(time_t now);
    // Whether Prepare's result depends on the local date, so that a tree
    // holding such a node is prepared again when the date changes.
    virtual bool DependsOnToday() const { return false; }
    // Work one evaluation takes; cheaper children are evaluated first.
    virtual uint16_t GetEvaluationCost() const { return 0; }
    // How many bytes from a record's start its evaluation reads, so that a
    // pass over many records asks the memory for as much ahead. Only a hint:
    // no answer depends on it.
    virtual uint32_t GetRecordReadBytes() const { return kRestrictionRecordBytes; }

    bool GetNotFlag() const { return m_bNot; }
    void SetNotFlag(bool on) { m_bNot = on; }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Byte(m_bNot);
    }

protected:
    bool m_bNot = false;
};

// Kind, item type, then the member list.
template <class T>
bool NBWriteRestriction(const T& item, CNBReqBuffer& buffer) {
    buffer.WriteShort(item.GetRestrictionKind());
    buffer.WriteLong(item.GetItemType());
    return NBWriteMembers(item, buffer);
}

#define NB_RESTRICTION_IO                                               \
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override { \
        return NBWriteRestriction(*this, buffer);                       \
    }                                                                   \
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override {      \
        return NBReadMembers(*this, buffer);                            \
    }

// Kind 1. Owns its children; also the base of the AND and OR nodes.
class CComplexRestriction : public CRestriction {
public:
    CComplexRestriction() = default;
    ~CComplexRestriction() override = default;

    int32_t GetItemType() const override { return 0; }
    int16_t GetRestrictionKind() const override { return kRestrictionNot; }
    // With exactly one child its result, inverted by the not flag; with any
    // other number of children the not flag itself.
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
    // Prepares every child, then orders them by cost, cheapest first.
    bool Prepare(time_t now) override;
    bool DependsOnToday() const override;
    // The 16-bit sum of the children's costs.
    uint16_t GetEvaluationCost() const override;
    // The most any child reads; the default without children.
    uint32_t GetRecordReadBytes() const override;
    virtual int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }

    // Takes ownership; null is ignored.
    void AddChild(std::unique_ptr<CRestriction> child);
    // 1-based; null outside 1..count.
    const CRestriction* GetChildAt(int32_t position) const;

protected:
    std::vector<std::unique_ptr<CRestriction>> m_children;
};

class CAndRestriction : public CComplexRestriction {
public:
    int16_t GetRestrictionKind() const override { return kRestrictionAnd; }
    // All children true (true without children), stopping at the first false.
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
};

class COrRestriction : public CComplexRestriction {
public:
    int16_t GetRestrictionKind() const override { return kRestrictionOr; }
    // Some child true (false without children), stopping at the first true.
    bool Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                  CHVLookup* lookup) const override;
};

// Sorts by unsigned cost, lowest first, with the gap sequence 1, 4, 13, 40...
// Equal costs keep no guaranteed order.
void NBSortRestrictionsByCost(std::vector<std::unique_ptr<CRestriction>>& items);

class CFieldRestriction : public CRestriction {
public:
    // Kind, item type, not flag, field key, negate flag.
    static constexpr int32_t kMinWireBytes = 2 + 4 + 1 + 4 + 1;

    CFieldRestriction() = default;
    ~CFieldRestriction() override = default;

    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        CRestriction::Members(ar);
        ar.Long(m_nFieldKey);
        ar.Byte(m_bNegate);
    }

    // 0 when the condition is complete, else a code.
    virtual int32_t Validate() const { return 0; }
    // A new restriction of the same class and content, through the wire form
    // (NBCloneRestriction); null when it cannot be made.
    [[nodiscard]] virtual std::unique_ptr<CFieldRestriction> Clone() const = 0;
    // Sets one member from an attribute text; unknown codes are ignored.
    virtual void SetAttribute(int32_t code, const CNBString& text);
    // Checks the attribute against the field's definition, then sets it;
    // 0, 2 or 3. The base only sets it and answers 0.
    virtual int32_t SetAttributeChecked(int32_t code, const CNBString& text, CHVLookup* lookup);

    int32_t GetFieldKey() const { return m_nFieldKey; }
    void SetFieldKey(int32_t key) { m_nFieldKey = key; }
    bool GetNegateFlag() const { return m_bNegate; }
    void SetNegateFlag(bool on) { m_bNegate = on; }

protected:
    int32_t m_nFieldKey = -1;
    bool m_bNegate = false;
};

// A copy of a field restriction written into a buffer and read into a new
// object of the same class. The kind and item type are skipped as the
// factory would read them.
template <class T>
std::unique_ptr<CFieldRestriction> NBCloneRestriction(const T& item) {
    std::unique_ptr<T> copy(new (std::nothrow) T);
    if (!copy) {
        return nullptr;
    }
    CNBReqBuffer buffer;
    if (!item.WriteMembersToReqBuffer(buffer)) {
        return nullptr;
    }
    buffer.RewindToBody();
    buffer.ReadShort();
    buffer.ReadLong();
    if (!copy->ReadMembersFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}
