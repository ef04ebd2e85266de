#pragma once
// CDefectList: the issues of a project as list windows, reports and the
// server's cache hold them, sorted by one or two issue fields (field keys as
// CDefect::GetFieldValue takes them). Comparisons that need names, item
// orders or the workflow go through the list's project lookup (SetLookup or
// SortWithLookup); without one they answer 0.
//
//     CDefectList issues(projectId);
//     issues.SetPrimarySortField(5);            // priority, by item order
//     issues.SetSecondarySortField(2);          // then summary
//     issues.SortWithLookup(&lookup);
//
// Ties on both fields fall back to the record ids compared unsigned, so a
// new issue (record id -1) sorts after every stored one in ascending order.

#include <cstdint>
#include <memory>

#include "model/items/tracked_item.h"

class CDefect;
class CHVLookup;
class CNBLookup;
class LList;

// The test SelectDefectsVisibleToUser puts to each issue.
using DefectSelectFn = bool (*)(CDefect* issue, void* userData, int32_t userId, CHVLookup* lookup);

class CDefectList : public CNBItemToZazizList {
public:
    // Primary field 1 (issue number) ascending, secondary field 4 (type).
    explicit CDefectList(int32_t ownerValue = 0);
    // Deletes the issues when the list owns them.
    ~CDefectList() override;

    // Keeps the project form of the lookup for the comparisons.
    void SetLookup(CHVLookup* lookup) override;
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    // Primary field and direction; on a tie the secondary field, then the
    // record ids unsigned, both under the secondary direction. Without a
    // secondary field, a tie on field 1 stays a tie, any other falls back to
    // the record ids under the primary direction.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    // The order CompareValues gives, from keys built once per issue (item
    // orders, user names, folded texts) instead of per comparison; the
    // secondary field's keys only for issues that tie on the primary one.
    void Sort() override;

    // The issues, in list order, for which test answers true and that the
    // user may see: when the lookup knows the user, its group may limit it
    // to issues it found and may give a default filter the issue must
    // match. A new non-owning list of the issues (as CItemToZaziz
    // pointers); null without a test. The walk stops at
    // the first position that holds no issue.
    // A group default filter that cannot be had as a filter of its own
    // (unknown id, or a list entry without rows) selects nothing.
    virtual std::unique_ptr<LList> SelectDefectsVisibleToUser(DefectSelectFn test, void* userData,
                                                              int32_t userId,
                                                              CHVLookup* lookup) const;

    // The issue not marked deleted with the earliest date found (with the
    // time; the first of equals); null when none has one.
    CDefect* FindEarliestFoundDefect() const;

    // Null outside 1..count.
    CDefect* GetDefectAt(ArrayIndexT index) const;

    // The comparison of one field between two issues with a given lookup
    // (null: the lookup-based fields compare equal).
    static int32_t CompareDefectsByField(int32_t field, const CDefect& a, const CDefect& b,
                                         const CNBLookup* lookup);

private:
    const CNBLookup* m_pProjectLookup = nullptr;
};
