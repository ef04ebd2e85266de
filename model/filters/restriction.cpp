/*
 * Supplies the shared behaviour of a filter's condition tree: a replaceable clock, the AND, OR and
 * NOT nodes, the cost sort and the defaults that conditions inherit. Prepare runs down the tree
 * with one moment and reorders each tree node's children, so it must finish before threads start
 * to call Evaluate, which only reads. Evaluate then asks the children in that order and applies
 * the node's own not flag last.
 */
#include "model/filters/restriction.h"

#include <atomic>
#include <utility>

namespace {

time_t RealNow() {
    return time(nullptr);
}

// Atomic so that one thread can replace the clock while others read it.
std::atomic<NBFilterClockFn> g_filterClock{&RealNow};

}  // namespace

void NBSetFilterClock(NBFilterClockFn clock) {
    g_filterClock.store(clock ? clock : &RealNow);
}

time_t NBFilterNow() {
    return g_filterClock.load()();
}

int32_t NBLocalDayKey(time_t now) {
    struct tm parts {};
    if (!localtime_r(&now, &parts)) {
        return 0;
    }
    // tm_year counts from 1900 and tm_mon from 0, so 3 February 2004 (104, 1, 3) gives 20040000 +
    // 200 + 3 = 20040203.
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

bool CRestriction::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Here the member list is CRestriction's own, just the not flag: Members is a template and
    // cannot be virtual, so a class with more members needs NB_RESTRICTION_IO.
    return NBReadMembers(*this, buffer);
}

bool CRestriction::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteRestriction(*this, buffer);
}

void CRestriction::AppendDescription(CNBString&, CHVLookup*) const {}

bool CRestriction::Prepare(time_t) {
    return true;
}

bool CComplexRestriction::Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                                   CHVLookup* lookup) const {
    if (m_children.size() != 1) {
        return m_bNot;
    }
    return m_children.front()->Evaluate(record, currentUserId, lookup) != m_bNot;
}

bool CComplexRestriction::Prepare(time_t now) {
    bool ok = true;
    for (auto& child : m_children) {
        // Prepare stands left of && so that a child is prepared even after another has refused.
        ok = child->Prepare(now) && ok;
    }
    // This moves children, so a GetChildAt position taken before Prepare may name another node
    // afterwards.
    NBSortRestrictionsByCost(m_children);
    return ok;
}

bool CComplexRestriction::DependsOnToday() const {
    for (const auto& child : m_children) {
        if (child->DependsOnToday()) {
            return true;
        }
    }
    return false;
}

uint16_t CComplexRestriction::GetEvaluationCost() const {
    uint16_t sum = 0;
    for (const auto& child : m_children) {
        sum = static_cast<uint16_t>(sum + child->GetEvaluationCost());
    }
    return sum;
}

uint32_t CComplexRestriction::GetRecordReadBytes() const {
    uint32_t most = m_children.empty() ? kRestrictionRecordBytes : 0;
    for (const auto& child : m_children) {
        const uint32_t bytes = child->GetRecordReadBytes();
        most = bytes > most ? bytes : most;
    }
    return most;
}

void CComplexRestriction::AddChild(std::unique_ptr<CRestriction> child) {
    if (child) {
        m_children.push_back(std::move(child));
    }
}

const CRestriction* CComplexRestriction::GetChildAt(int32_t position) const {
    if (position < 1 || position > GetChildCount()) {
        return nullptr;
    }
    return m_children[static_cast<size_t>(position - 1)].get();
}

bool CAndRestriction::Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                               CHVLookup* lookup) const {
    bool all = true;
    for (const auto& child : m_children) {
        if (!child->Evaluate(record, currentUserId, lookup)) {
            all = false;
            break;
        }
    }
    return all != m_bNot;
}

bool COrRestriction::Evaluate(const CItemToZaziz& record, int32_t currentUserId,
                              CHVLookup* lookup) const {
    bool some = false;
    for (const auto& child : m_children) {
        if (child->Evaluate(record, currentUserId, lookup)) {
            some = true;
            break;
        }
    }
    return some != m_bNot;
}

void NBSortRestrictionsByCost(std::vector<std::unique_ptr<CRestriction>>& items) {
    // Positions are 1-based as in the gap sequence's usual statement.
    const size_t n = items.size();
    auto at = [&items](size_t position) -> std::unique_ptr<CRestriction>& {
        return items[position - 1];
    };
    // h climbs to the first gap above n, and the loop below divides before each pass: for n = 15
    // it goes 4, 13, 40, then the passes use 13, 4 and 1. Below four items only the pass with 1
    // runs.
    size_t h = 4;
    while (h <= n) {
        h = 3 * h + 1;
    }
    do {
        h /= 3;
        for (size_t i = h + 1; i <= n; ++i) {
            // Leaves an empty slot at i that moves down with j. The comparison looks only at(j -
            // h), never at the empty slot, which would be a null dereference.
            std::unique_ptr<CRestriction> taken = std::move(at(i));
            const uint16_t cost = taken->GetEvaluationCost();
            size_t j = i;
            while (j > h && at(j - h)->GetEvaluationCost() > cost) {
                at(j) = std::move(at(j - h));
                j -= h;
            }
            at(j) = std::move(taken);
        }
    } while (h > 1);
}

void CFieldRestriction::SetAttribute(int32_t, const CNBString&) {}

int32_t CFieldRestriction::SetAttributeChecked(int32_t code, const CNBString& text, CHVLookup*) {
    SetAttribute(code, text);
    return 0;
}
