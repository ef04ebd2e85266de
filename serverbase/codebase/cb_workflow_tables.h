#pragma once
// The native workflow and link tables (serverbase/tables/workflow_tables.h), each
// a member list (serverbase/tables/workflow_columns.h) over its description.

#include <cstdint>

#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/workflow_columns.h"
#include "serverbase/tables/workflow_tables.h"

// A table of records of class R whose description may narrow the record-id
// range (kMinRecordId, kMaxRecordId) and may name a parent tag (kParentTag):
// the rows of one parent are found through it, rows marked deleted passed over.
template <class D>
constexpr int32_t CbWorkflowParentTag() {
    if constexpr (requires { D::kParentTag; }) {
        return D::kParentTag;
    } else {
        return -1;  // no such tag: the parent seeks answer false
    }
}

template <class D, class R, class Table>
class CCbDbTblWorkflowRows : public CCbDbTblParentRows<D, R, Table, CbWorkflowParentTag<D>()> {
public:
    CCbDbTblWorkflowRows() {
        if constexpr (requires { D::kMinRecordId; }) {
            this->m_nMinRecId = D::kMinRecordId;
            this->m_nMaxRecId = D::kMaxRecordId;
        }
    }
};

class CbDbTblStateDefinitions
    : public CCbDbTblWorkflowRows<CStateDefinitionsDesc, CStateDefinition, CbDbTblStateDefinitions>,
      public CStateDefinitionsColumns {
public:
    using D = CStateDefinitionsDesc;
};

class CbDbTblEventDefinitions
    : public CCbDbTblWorkflowRows<CEventDefinitionsDesc, CEventDefinition, CbDbTblEventDefinitions>,
      public CEventDefinitionsColumns {
public:
    using D = CEventDefinitionsDesc;
};

class CbDbTblTransitions
    : public CCbDbTblWorkflowRows<CTransitionsDesc, CTransition, CbDbTblTransitions>,
      public CTransitionsColumns {
public:
    using D = CTransitionsDesc;
};

class CCbDbTblLinkDefinition
    : public CCbDbTblWorkflowRows<CLinkDefinitionDesc, CLinkDefinition, CCbDbTblLinkDefinition>,
      public CLinkDefinitionColumns {
public:
    using D = CLinkDefinitionDesc;
};

class CCbDbTblLinkWorkflow
    : public CCbDbTblWorkflowRows<CLinkWorkflowDesc, CLinkWorkflowBehavior, CCbDbTblLinkWorkflow>,
      public CLinkWorkflowTblGeneric,
      public CLinkWorkflowColumns {
public:
    using D = CLinkWorkflowDesc;

    int32_t GetLinkDefID() override;
};

class CCbDbTblLinks : public CCbDbTblWorkflowRows<CLinksDesc, CLink, CCbDbTblLinks>,
                      public CLinksColumns {
public:
    using D = CLinksDesc;
};

class CCbDbTblLinkItem : public CCbDbTblWorkflowRows<CLinkItemDesc, CLinkedItem, CCbDbTblLinkItem>,
                         public CLinkItemColumns {
public:
    using D = CLinkItemDesc;
};

class CCbDbTblLinkHistory
    : public CCbDbTblWorkflowRows<CLinkHistoryDesc, CLinkHistoryItem, CCbDbTblLinkHistory>,
      public CLinkHistoryColumns {
public:
    using D = CLinkHistoryDesc;
};
