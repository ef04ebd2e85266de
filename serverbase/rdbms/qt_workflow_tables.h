#pragma once
// The relational workflow and link tables (serverbase/tables/workflow_tables.h),
// each a member list (serverbase/tables/workflow_columns.h) over its description.
// States, events and transitions are sought by their EntityType, behaviours
// by their LinkDefID, a link's items and history by their LinkID.

#include <cstdint>

#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/workflow_columns.h"
#include "serverbase/tables/workflow_tables.h"

// A table of a record type's workflow, sought by that record type, in the
// record-id range of its description when it narrows one.
template <class D, class R, class Table>
class CQtDbTblWorkflowRows : public CQtDbTblParentRows<D, R, Table, D::EntityType> {
public:
    CQtDbTblWorkflowRows() {
        if constexpr (requires { D::kMinRecordId; }) {
            this->SetRecordIdRange(D::kMinRecordId, D::kMaxRecordId);
        }
    }
};

// A link table whose rows belong to a parent row (kParentColumn), which the
// caller passes to every write.
template <class D, class R, class Table, int32_t kParentColumn>
class CQtDbTblLinkChildRows : public CQtDbTblParentRows<D, R, Table, kParentColumn> {
public:
    // A row written without its parent id would lose it.
    bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) override {
        if (list.GetParentIdCount() < list.GetCount()) {
            return false;
        }
        return CQtDbTblParentRows<D, R, Table, kParentColumn>::WriteAllRecordsFromList(list);
    }

protected:
    // The current row's parent id; -1 off a row.
    int32_t CurrentParentId() {
        return this->GuardOperation(Table::kClassName, "GetLinkDefID", int32_t{-1}, [&] {
            QVariant value;
            if (!this->GetCurrentValue(QtColumnName<D>(kParentColumn), value)) {
                return int32_t{-1};
            }
            return QtDbLongFromValue(value);
        });
    }
};

class QtDbTblStateDefinitions
    : public CQtDbTblWorkflowRows<CStateDefinitionsDesc, CStateDefinition, QtDbTblStateDefinitions>,
      public CStateDefinitionsColumns {
public:
    using D = CStateDefinitionsDesc;
    static constexpr char kClassName[] = "QtDbTblStateDefinitions";
};

class QtDbTblEventDefinitions
    : public CQtDbTblWorkflowRows<CEventDefinitionsDesc, CEventDefinition, QtDbTblEventDefinitions>,
      public CEventDefinitionsColumns {
public:
    using D = CEventDefinitionsDesc;
    static constexpr char kClassName[] = "QtDbTblEventDefinitions";
};

// The id lists are cut at the generic length here.
class QtDbTblTransitions
    : public CQtDbTblWorkflowRows<CTransitionsDesc, CTransition, QtDbTblTransitions>,
      public CTransitionsColumnsCut<CTblGeneric::kMaxIdListTextLength> {
public:
    using D = CTransitionsDesc;
    static constexpr char kClassName[] = "QtDbTblTransitions";
};

class CQtDbTblLinkDefinition
    : public CQtDbTblRows<CLinkDefinitionDesc, CLinkDefinition, CQtDbTblLinkDefinition>,
      public CLinkDefinitionColumns {
public:
    using D = CLinkDefinitionDesc;
    static constexpr char kClassName[] = "CQtDbTblLinkDefinition";

    CQtDbTblLinkDefinition() { SetRecordIdRange(D::kMinRecordId, D::kMaxRecordId); }
};

class CQtDbTblLinkWorkflow
    : public CQtDbTblLinkChildRows<CLinkWorkflowDesc, CLinkWorkflowBehavior, CQtDbTblLinkWorkflow,
                                   CLinkWorkflowDesc::LkDefID>,
      public CLinkWorkflowTblGeneric,
      public CLinkWorkflowColumns {
public:
    using D = CLinkWorkflowDesc;
    static constexpr char kClassName[] = "CQtDbTblLinkWorkflow";

    int32_t GetLinkDefID() override { return CurrentParentId(); }
};

class CQtDbTblLinks : public CQtDbTblRows<CLinksDesc, CLink, CQtDbTblLinks>, public CLinksColumns {
public:
    using D = CLinksDesc;
    static constexpr char kClassName[] = "CQtDbTblLinks";
};

class CQtDbTblLinkItem : public CQtDbTblLinkChildRows<CLinkItemDesc, CLinkedItem, CQtDbTblLinkItem,
                                                      CLinkItemDesc::LinkID>,
                         public CLinkItemColumns {
public:
    using D = CLinkItemDesc;
    static constexpr char kClassName[] = "CQtDbTblLinkItem";

    // The LinkID of the current row; -1 off a row.
    virtual int32_t GetLinkDefID() { return CurrentParentId(); }
};

class CQtDbTblLinkHistory
    : public CQtDbTblLinkChildRows<CLinkHistoryDesc, CLinkHistoryItem, CQtDbTblLinkHistory,
                                   CLinkHistoryDesc::LinkID>,
      public CLinkHistoryColumns {
public:
    using D = CLinkHistoryDesc;
    static constexpr char kClassName[] = "CQtDbTblLinkHistory";

    // The LinkID of the current row; -1 off a row.
    virtual int32_t GetLinkDefID() { return CurrentParentId(); }
};
