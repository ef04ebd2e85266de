#pragma once
// The native issue tables (serverbase/tables/issue_tables.h), each walking the
// member list of serverbase/tables/issue_columns.h over its description. The
// records keep their members private, so every walk goes through copies.
//
// DEFECTS decides itself what a write stamps: a new issue gets the current
// time as its creation and its number, an update never changes them, and a
// conversion (insert-with-given-id) stores the issue exactly as it is.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/issue_columns.h"
#include "serverbase/tables/issue_tables.h"

// A table whose rows belong to an owner record: the owner's id is the
// write's context and goes into the parent column; D::kParentTag orders the
// owner's rows. A row without an owner (-1) could never be found again.
template <class D, class R, class Table>
class CCbDbTblIssueChild : public CCbDbTblParentRows<D, R, Table, D::kParentTag, true> {};

class CCbDbTblDefect : public CCbDbTblRows<CDefectsDesc, CDefect, CCbDbTblDefect>,
                       public CDefectTblGeneric,
                       public CDefectColumns {
public:
    using D = CDefectsDesc;

    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override;
    using CCbDbTblRows::WriteEachField;
    // The next issue number from the highest one stored.
    bool InitializeNextAvailableValues() override;

    static constexpr int32_t kNoNumberLeft = CDefectNumberCounter::kNoNumberLeft;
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
    // Native issues are read one by one.
    bool ReadAllDefectsIntoList(CDefectList*, const CIssueIdRange&) override { return false; }
    bool ReadAllDefectRecordIds(std::vector<int32_t>&) override { return false; }

private:
    // The DefectNum of the last undeleted row in number order, 0 for none;
    // false when the number tag cannot be used.
    bool FindHighestDefectNum(int32_t& highest);
    int32_t GetColumnLong(int32_t column);
    bool SetColumnLong(int32_t column, int32_t value);

    CDefectNumberCounter m_counter;
};

class CCbDbTblDefectEvent
    : public CCbDbTblIssueChild<CDefectEventsDesc, CDefectEvent, CCbDbTblDefectEvent>,
      public CDefectEventTblGeneric,
      public CDefectEventColumns {
public:
    using D = CDefectEventsDesc;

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
    bool ReadAllEventsIntoEventList(CDefectEventLoadList*, const CIssueIdRange&) override {
        return false;
    }
};

class CCbDbTblDefectLog
    : public CCbDbTblIssueChild<CDefectLogDesc, CDefectHistoryEvent, CCbDbTblDefectLog>,
      public CDefectLogTblGeneric,
      public CDefectLogColumns {
public:
    using D = CDefectLogDesc;

    CHVDateTime& GetLogDateTime(CHVDateTime& target) override;
    int32_t GetUserID() override;
    bool SetUserID(int32_t id) override;
    bool ReadAllLogEntriesIntoDefects(CDefectList*, const CIssueIdRange&) override { return false; }
};

// What CUSTMVAL and CSTDEVTVAL share: the three value columns, the walk and
// the interface. D names the table and its parent column and tag.
template <class D>
class CbDbTblCustomFieldValueBase
    : public CCbDbTblIssueChild<D, CCustomValue, CbDbTblCustomFieldValueBase<D>>,
      public CCustomFieldValueTblGeneric,
      public CustomFieldValueBaseColumns<D> {
public:
    const char* GetStrValue(CNBString& target) override;
    bool SetStrValue(const char* text) override;
    int32_t GetCustomFieldDefinitionRecID() override;
    // Bulk reads belong to the relational twins.
    bool ReadAllCustomFieldValuesIntoDefects(CDefectList*, const CIssueIdRange&) override {
        return false;
    }
    bool ReadAllCustomFieldValuesIntoEvents(CDefectEventLoadList*, const CIssueIdRange&) override {
        return false;
    }
};

class CCbDbTblCustomFieldValue : public CbDbTblCustomFieldValueBase<CCustomFieldValuesDesc> {};

class CbDbTblCustomDefectEventFields
    : public CbDbTblCustomFieldValueBase<CCustomDefectEventFieldsDesc> {};
