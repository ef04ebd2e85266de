#pragma once
// Applying a bulk field change to issues, one at a time. The applier takes a
// copy of the change (a change that is edited further between saves is
// worked out afresh each time), works out once which fields each group
// changes and drops those the user's field security leaves not editable, so
// a save over many issues does that work once and each issue only takes the
// values.
//
//     CBulkChangeApplier applier(change, &fieldSecurity, &lookup);
//     for (CDefect* issue : issues) {
//         applier.Apply(*issue);
//     }
//
// Order on each issue: the general group, the reported-by group, the steps
// group, the test-configuration group (each to every reported-by record
// with its all-records flag, else to the first), the custom fields, then
// each event change to the events of its definition (all of them with the
// all-records flag, else the last). An event is marked modified only when
// its values changed, so a change an issue already holds leaves the issue's
// form as it was.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/adv_dynamic_array.h"

class CBulkFieldChange;
class CCustomFieldBulkChange;
class CDefect;
class CDefectEvent;
class CDefectEventBulkChange;
class CFieldSecurityList;
class CHVLookup;
class CMultiBulkChange;
class CReportedByRecord;

class CBulkChangeApplier {
public:
    // The security and the lookup (version texts, the definitions of event
    // custom fields) must outlive the applier; null security leaves every
    // field editable, and without a lookup no event custom field changes.
    CBulkChangeApplier(const CBulkFieldChange& change, const CFieldSecurityList* security,
                       const CHVLookup* lookup);
    ~CBulkChangeApplier();
    CBulkChangeApplier(const CBulkChangeApplier&) = delete;
    CBulkChangeApplier& operator=(const CBulkChangeApplier&) = delete;

    // Whether any group is left with a field to change.
    bool ChangesAnything() const;
    void Apply(CDefect& issue) const;

private:
    struct SEventGroup {
        explicit SEventGroup(const CDefectEventBulkChange* eventChange) : change(eventChange) {}
        const CDefectEventBulkChange* change;
        CAdvDynamicArray fields{4};
    };

    void ApplyGeneral(CDefect& issue) const;
    void ApplyReportedBy(CReportedByRecord& record) const;
    void ApplySteps(CReportedByRecord& record) const;
    void ApplyTestConfig(CReportedByRecord& record) const;
    void ApplyCustomField(CDefect& issue, const CCustomFieldBulkChange& change) const;
    void ApplyEventGroup(CDefect& issue, const SEventGroup& group) const;
    void ApplyEventFields(CDefectEvent& event, const CDefectEventBulkChange& change,
                          const CAdvDynamicArray& fields) const;

    std::unique_ptr<CBulkFieldChange> m_pChange;
    const CHVLookup* m_pLookup;
    CAdvDynamicArray m_generalFields{4};
    CAdvDynamicArray m_reportedByFields{4};
    CAdvDynamicArray m_stepsFields{4};
    CAdvDynamicArray m_testConfigFields{4};
    std::vector<const CCustomFieldBulkChange*> m_customChanges;
    std::vector<std::unique_ptr<SEventGroup>> m_eventGroups;
};
