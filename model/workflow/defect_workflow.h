#pragma once
// The issue workflow: issues ('dfct') are the record type that has a
// workflow, and these classes decide which records its lists create. Every
// holder of a plain workflow (the project cache, messages, upgrade and
// import) creates a CDefectWorkflow.
//
//     CDefectWorkflow workflow;                  // its three lists exist
//     if (!workflow.ReadMembersFromReqBuffer(buffer)) return false;

#include <memory>

#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

class CDefectStateDefinition : public CStateDefinition {};

class CDefectEventDefinition : public CEventDefinition {};

class CDefectStateDefinitionList : public CStateDefinitionList {
public:
    // A CDefectStateDefinition with the list's record type.
    std::unique_ptr<CWorkflowDefinition> CreateDefinition() const override;
};

class CDefectEventDefinitionList : public CEventDefinitionList {
public:
    // A CDefectEventDefinition with the list's record type.
    std::unique_ptr<CWorkflowDefinition> CreateDefinition() const override;
};

class CDefectWorkflow : public CWorkflow {
public:
    // Record type 'dfct', with its lists.
    CDefectWorkflow();
    ~CDefectWorkflow() override = default;

    // Replaces the three lists by empty issue lists stamped with the
    // workflow's record type. Allocation failure ends the program rather
    // than leaving a workflow without lists, so this always succeeds.
    bool CreateLists() override;
};
