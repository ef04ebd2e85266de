#pragma once
// The issue workflow's editing copy: the editable issue records and lists,
// the issue events' custom fields, the usage marks set from the project's
// issues, filters and reports before the copy is handed out, and the checks
// run when it comes back.
//
//     CDefectWorkflowEditObj copy;               // its three editable lists exist
//     copy.ReadMembersFromReqBuffer(buffer);
//     copy.MarkUsageFromItems(defects);

#include <cstdint>
#include <memory>
#include <vector>

#include "common/req_buffer.h"
#include "model/workflow/workflow_edit.h"

class CDefectList;
class CItemToZazizList;
class CNBFieldDefinitionList;
class CNBString;

class CDefectStateDefinitionEditObj : public CStateDefinitionEditObj {};

class CDefectEventDefinitionEditObj : public CEventDefinitionEditObj {
public:
    // ---- event fields
    bool LoadFields(const CNBFieldDefinitionList& projectFields) override;
    bool AddCustomField(std::unique_ptr<CNBFieldDefinitionEditObj> definition) override;
    bool CreateCustomField(CNBFieldDefinitionEditObj** out, const char* label, int16_t controlType,
                           int32_t dataType, int32_t defaultValue, bool flag2, bool flag3,
                           int16_t maxSize, bool flag4, const char* fieldCode) override;
    // ---- end of event fields
};

class CDefectStateDefinitionListEditObj : public CStateDefinitionListEditObj {
public:
    // A CDefectStateDefinitionEditObj with the list's record type.
    std::unique_ptr<CWorkflowDefinition> CreateDefinition() const override;
};

class CDefectEventDefinitionListEditObj : public CEventDefinitionListEditObj {
public:
    // A CDefectEventDefinitionEditObj with the list's record type.
    std::unique_ptr<CWorkflowDefinition> CreateDefinition() const override;
};

class CDefectWorkflowEditObj : public CWorkflowEditObj {
public:
    // Record type 'dfct', with its editable lists.
    CDefectWorkflowEditObj();
    ~CDefectWorkflowEditObj() override = default;

    // Replaces the three lists by empty editable issue lists stamped with
    // the workflow's record type; always succeeds (allocation failure ends
    // the program).
    bool CreateLists() override;

    // ---- usage marks and save checks
    // The plain warnings, the stranded-states section, under the heading;
    // true when there is no warning.
    bool CheckWorkflow(CNBString& message) const override;
    // Marks are only set, never cleared.
    virtual void MarkUsageFromItems(const CDefectList& defects);
    virtual void MarkEventFieldsUsedInFilters(const CItemToZazizList& filters);
    virtual void MarkEventFieldsUsedInReports(const CItemToZazizList& reports);

    // The server's copy: emptied, the stored workflow read in, every event's
    // fields loaded from the project's definitions, then with markUsage the
    // marks from the issues, reports and filters given. The item count is the
    // number of issues given (0 without). Any list may be null. False, the
    // copy emptied, when a stored record cannot be copied.
    bool BuildWorkflowEditObj(const CWorkflow& stored, const CNBFieldDefinitionList* projectFields,
                              const CDefectList* defects, const CItemToZazizList* reports,
                              const CItemToZazizList* filters, bool markUsage);
    // Run on a copy a client sends back to be saved: its in-use marks came
    // from the client, so they are checked against serverCopy, built and
    // marked by the server (BuildWorkflowEditObj). Refuses, with the text of
    // CanDeleteState / CanDeactivateState / CanDeleteEvent judged on
    // serverCopy, a deletion or deactivation of a stored state and a deletion
    // of a stored event, and refuses any record claiming a stored id that
    // serverCopy lacks ("The object was invalid."). On success the marks and
    // item count of serverCopy replace this copy's; on refusal this copy is
    // unchanged. serverCopy's default state is moved to this copy's default
    // for the checks and put back afterwards.
    bool CheckAgainstServerCopy(CDefectWorkflowEditObj& serverCopy, CNBString& message);
    // ---- end of usage marks and save checks

    // ---- the assignment rules of one state, as an editor of them opened
    // The state's two assignment values and, when given, the transition's
    // resulting-state priorities, kept for one state at a time: Snapshot
    // replaces what was kept, IsAssignRulesChanged compares the present form
    // with it, Restore reads it back only for the state it was taken of
    // (false otherwise).
    bool SnapshotAssignRules(const CStateDefinition* state, const CTransition* transition);
    bool IsAssignRulesChanged(const CStateDefinition* state, const CTransition* transition) const;
    bool RestoreAssignRules(CStateDefinition* state, CTransition* transition);
    // Byte only assigned users, int16 multiple-assignment rule, then the
    // priorities' id-list form (an empty list's form without a transition).
    static bool WriteAssignRulesToReqBuffer(CNBReqBuffer& buffer, const CStateDefinition& state,
                                            const CTransition* transition);
    // Rewinds the buffer first.
    static bool ReadAssignRulesFromReqBuffer(CNBReqBuffer& buffer, CStateDefinition& state,
                                             CTransition* transition);

private:
    CNBReqBuffer m_assignRulesSnapshot;
    bool m_bHasAssignRulesSnapshot = false;
    int32_t m_nAssignRulesSnapshotState = 0;
};

// Appends every event of the copy that is new, not deleted and not enabled
// for all groups; returns the number appended.
int32_t CollectNewEventsWithoutGroups(const CWorkflowEditObj& workflow,
                                      std::vector<CEventDefinitionEditObj*>& events);
