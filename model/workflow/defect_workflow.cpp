/*
 * Chooses the concrete record classes of an issue workflow, once for the plain workflow and once
 * for its editing copy. Each constructor sets the record type first and then builds three lists
 * stamped with it. The state and event lists pass that type on to every record they create through
 * CreateDefinition. The two halves run step for step alike and differ only in the classes they
 * instantiate.
 */
#include "model/workflow/defect_workflow.h"

#include "model/workflow/defect_workflow_edit.h"

std::unique_ptr<CWorkflowDefinition> CDefectStateDefinitionList::CreateDefinition() const {
    auto state = std::make_unique<CDefectStateDefinition>();
    state->SetRecordType(GetRecordType());
    return state;
}

std::unique_ptr<CWorkflowDefinition> CDefectEventDefinitionList::CreateDefinition() const {
    auto event = std::make_unique<CDefectEventDefinition>();
    event->SetRecordType(GetRecordType());
    return event;
}

CDefectWorkflow::CDefectWorkflow() {
    SetRecordType(kWorkflowRecordTypeDefect);
    // During construction this virtual call runs this class's own version, never one from a
    // derived class.
    CreateLists();
}

bool CDefectWorkflow::CreateLists() {
    m_pStates = std::make_unique<CDefectStateDefinitionList>();
    m_pEvents = std::make_unique<CDefectEventDefinitionList>();
    m_pTransitions = std::make_unique<CTransitionList>();
    m_pStates->SetRecordType(m_nRecordType);
    m_pEvents->SetRecordType(m_nRecordType);
    m_pTransitions->SetRecordType(m_nRecordType);
    return true;
}

// ---------------------------------------------------------------- editing copy

std::unique_ptr<CWorkflowDefinition> CDefectStateDefinitionListEditObj::CreateDefinition() const {
    auto state = std::make_unique<CDefectStateDefinitionEditObj>();
    state->SetRecordType(GetRecordType());
    return state;
}

std::unique_ptr<CWorkflowDefinition> CDefectEventDefinitionListEditObj::CreateDefinition() const {
    auto event = std::make_unique<CDefectEventDefinitionEditObj>();
    event->SetRecordType(GetRecordType());
    return event;
}

CDefectWorkflowEditObj::CDefectWorkflowEditObj() {
    SetRecordType(kWorkflowRecordTypeDefect);
    CreateLists();
}

bool CDefectWorkflowEditObj::CreateLists() {
    // Needs m_nRecordType to be set already, because the new lists are stamped from it below.
    m_pStates = std::make_unique<CDefectStateDefinitionListEditObj>();
    m_pEvents = std::make_unique<CDefectEventDefinitionListEditObj>();
    m_pTransitions = std::make_unique<CTransitionListEditObj>();
    m_pStates->SetRecordType(m_nRecordType);
    m_pEvents->SetRecordType(m_nRecordType);
    m_pTransitions->SetRecordType(m_nRecordType);
    return true;
}
