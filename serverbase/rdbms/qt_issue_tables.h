#pragma once
// The relational issue tables (serverbase/tables/issue_tables.h): DEFECTS,
// DEFECTEVTS, DEFLOG, CUSTMVAL and CSTDEVTVAL, walking the member lists of
// serverbase/tables/issue_columns.h. Loading a project reads each table with one
// selection of the project's rows (the bulk reads) and hands the children to
// their issues and events by record id: the issue list sorted by record id,
// the event load list sorted before the event values are read.
//
//     CQtDbTblDefect issues;            // initialized, opened, project set
//     issues.ReadAllDefectsIntoList(&list);
//     list.Sort();
//     logTable.ReadAllLogEntriesIntoDefects(&list);

#include <cstdint>
#include <memory>
#include <vector>

#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "serverbase/tables/issue_columns.h"
#include "serverbase/tables/issue_tables.h"

// A project table of the issue family: its bulk read walks the project's rows
// with one selection, each row read through the member list.
template <class D, class R, class Table>
class CQtDbTblIssueRows : public CQtDbTblRows<D, R, Table> {
public:
    using CQtDbTblRows<D, R, Table>::CQtDbTblRows;

protected:
    // take(std::unique_ptr<R>, owner) for every row of the project the
    // clause keeps (all without one), owner being what the row holds in the
    // member a write takes from the first context. A selection that cannot
    // run marks the connection broken, leaves its sentence and answers true
    // with nothing taken.
    template <class Take>
    bool ReadProjectRows(const char* className, const char* operation, CHVQSqlCursor::Clause clause,
                         Take&& take);
};

// The clause keeping the rows of the issues in the range: column holds the
// issue's record id, or, with a parent table, the id of the project's row
// there whose parentColumn holds it. Empty for the whole project.
CHVQSqlCursor::Clause QtIssueRangeClause(const CIssueIdRange& range, const char* column,
                                         const char* parentTable = nullptr,
                                         const char* parentColumn = nullptr, int32_t projectId = 0);

// A table whose rows belong to an owner record, sought by the parent column;
// a write without an owner is refused.
template <class D, class R, class Table, int32_t kParentColumn>
class CQtDbTblIssueChild
    : public CQtDbTblParentRows<D, R, Table, kParentColumn,
                                CQtDbTblOwnedRows<D, R, Table, CQtDbTblIssueRows<D, R, Table>>> {
    using Base = CQtDbTblParentRows<D, R, Table, kParentColumn,
                                    CQtDbTblOwnedRows<D, R, Table, CQtDbTblIssueRows<D, R, Table>>>;

public:
    using Base::Base;
};

class CQtDbTblDefect : public CQtDbTblIssueRows<CDefectsDesc, CDefect, CQtDbTblDefect>,
                       public CDefectTblGeneric,
                       public CDefectColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblDefect";

    // A write stamps the issue's change (and a new issue's creation) with the
    // current time, except in conversion mode.
    template <class Ar>
    void WriteColumns(Ar& ar, CDefect& r) {
        WriteStamped(ar, r, GetInsertWithGivenID());
    }
    // The next issue number from the highest one stored.
    bool InitializeAfterOpen() override;
    // The project's highest issue number, 0 without issues; numbers stored
    // in the unsigned form of a negative one do not count.
    bool GetHighestDefectNum(int32_t* highest);

    int32_t GetNextDefectNum() override { return m_counter.Next(); }
    bool SetNextDefectNum(int32_t number, bool scanTable) override;
    int32_t GetAndIncrementNextDefectNum() override { return m_counter.Take(); }
    int32_t GetProductID() override;
    int32_t GetDispositionID() override;
    int32_t GetTypeID() override;
    int32_t GetPriorityID() override;
    int32_t GetComponentID() override;
    int32_t GetSeverityID() override;
    int32_t GetEnteredByID() override;
    int32_t GetCreatedByUserID() override;
    int32_t GetModifiedByUserID() override;
    bool SetTypeID(int32_t id) override;
    bool SetProductID(int32_t id) override;
    bool SetDispositionID(int32_t id) override;
    bool SetPriorityID(int32_t id) override;
    bool SetComponentID(int32_t id) override;
    bool SetSeverityID(int32_t id) override;
    bool SetCreatedByUserID(int32_t id) override;
    bool SetEnteredByID(int32_t id) override;
    bool SetModifiedByUserID(int32_t id) override;
    bool SetDefectNum(int32_t number) override;
    // Appends every issue of the project in the range, in no order.
    bool ReadAllDefectsIntoList(CDefectList* list, const CIssueIdRange& range = {}) override;
    bool ReadAllDefectRecordIds(std::vector<int32_t>& ids) override;

private:
    int32_t GetLong(const char* operation, int32_t column);
    bool SetLong(const char* operation, int32_t column, int32_t value);

    CDefectNumberCounter m_counter;
};

class CQtDbTblDefectEvent
    : public CQtDbTblIssueChild<CDefectEventsDesc, CDefectEvent, CQtDbTblDefectEvent,
                                CDefectEventsDesc::ParentID>,
      public CDefectEventTblGeneric,
      public CDefectEventColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblDefectEvent";

    const char* GetReleaseNotesVersion(CNBString& target) override;
    int32_t GetEnteredByUserID() override;
    int32_t GetOverrideWorkflowUserID() override;
    const char* GetStrAssignedUsers(CNBString& target) override;
    bool SetDefectRecID(int32_t id) override;
    bool SetReleaseNotesVersion(const char* text) override;
    bool SetEnteredByUserID(int32_t id) override;
    bool SetOverrideWorkflowUserID(int32_t id) override;
    bool SetStrAssignedUsers(const char* text) override;
    bool SetEventAddOrder(int16_t order) override;
    // Adds every event of the project's issues in the range, its issue link
    // set, to the load list, which borrows them.
    bool ReadAllEventsIntoEventList(CDefectEventLoadList* list,
                                    const CIssueIdRange& range = {}) override;
};

class CQtDbTblDefectLog : public CQtDbTblIssueChild<CDefectLogDesc, CDefectHistoryEvent,
                                                    CQtDbTblDefectLog, CDefectLogDesc::idDefRec>,
                          public CDefectLogTblGeneric,
                          public CDefectLogColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblDefectLog";

    CHVDateTime& GetLogDateTime(CHVDateTime& target) override;
    int32_t GetUserID() override;
    bool SetUserID(int32_t id) override;
    // Each entry to the history of its issue in the (record-id sorted) list;
    // an entry whose issue is not there is dropped.
    bool ReadAllLogEntriesIntoDefects(CDefectList* list, const CIssueIdRange& range = {}) override;
};

// What CUSTMVAL and CSTDEVTVAL share: the value columns and the interface;
// each gives its own bulk read, the other one answering false.
template <class D, class Table>
class QtDbTblCustomFieldValueBase : public CQtDbTblIssueChild<D, CCustomValue, Table, D::Parent>,
                                    public CCustomFieldValueTblGeneric,
                                    public CustomFieldValueBaseColumns<D> {
public:
    static constexpr char kClassName[] = "QtDbTblCustomFieldValueBase";

    const char* GetStrValue(CNBString& target) override;
    // The text as given: not cut, an empty one stays empty.
    bool SetStrValue(const char* text) override;
    int32_t GetCustomFieldDefinitionRecID() override;
    bool ReadAllCustomFieldValuesIntoDefects(CDefectList*, const CIssueIdRange& = {}) override {
        return false;
    }
    bool ReadAllCustomFieldValuesIntoEvents(CDefectEventLoadList*,
                                            const CIssueIdRange& = {}) override {
        return false;
    }
};

class CQtDbTblCustomFieldValue
    : public QtDbTblCustomFieldValueBase<CCustomFieldValuesDesc, CQtDbTblCustomFieldValue> {
public:
    // Appends each value to its issue's values, a second one of the same
    // field included; a value whose issue is not in the list is dropped.
    bool ReadAllCustomFieldValuesIntoDefects(CDefectList* list,
                                             const CIssueIdRange& range = {}) override;
};

class QtDbTblCustomDefectEventFields
    : public QtDbTblCustomFieldValueBase<CCustomDefectEventFieldsDesc,
                                         QtDbTblCustomDefectEventFields> {
public:
    // Adds each value to its event's values, replacing one of the same
    // field; the list must be sorted by record id.
    bool ReadAllCustomFieldValuesIntoEvents(CDefectEventLoadList* list,
                                            const CIssueIdRange& range = {}) override;
};
