#pragma once
// The native issue tables (server/tables/issue_tables.h), each a member list
// over its description. The records keep their members private, so every
// walk goes through copies; a read starts from blank copies, so nothing of
// the record's old values survives a column the row leaves empty.
//
// DEFECTS decides itself what a write stamps: a new issue gets the current
// time as its creation and its number, an update never changes them, and a
// conversion (insert-with-given-id) stores the issue exactly as it is.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "server/codebase/cb_row_archive.h"
#include "server/tables/issue_tables.h"

// A table whose rows belong to an owner record: the owner's id is the
// write's context and goes into the parent column; D::kParentTag orders the
// owner's rows. A row without an owner (-1) could never be found again.
template <class D, class R, class Table>
class CCbDbTblIssueChild : public CCbDbTblParentRows<D, R, Table, D::kParentTag, true> {};

class CCbDbTblDefect : public CCbDbTblRows<CDefectsDesc, CDefect, CCbDbTblDefect>,
                       public CDefectTblGeneric {
public:
    using D = CDefectsDesc;

    // What a row says of the issue's creation and last change.
    struct Stamp {
        CHVDateTime created;
        int32_t createdBy = 0;
        CHVDateTime modified;
        int32_t modifiedBy = 0;
        int32_t number = 0;
    };

    template <class Ar>
    static void Columns(Ar& ar, CDefect& r) {
        Stamp stamp;
        if constexpr (!Ar::kReading) {
            stamp = StampOf(r);
        }
        StampColumns(ar, stamp, true);
        Fields(ar, r);
        if constexpr (Ar::kReading) {
            r.SetDateCreated(stamp.created);
            r.SetCreatedByID(stamp.createdBy);
            r.SetDateModified(stamp.modified);
            r.SetModifiedByID(stamp.modifiedBy);
            r.SetDefectNum(stamp.number);
        }
    }

    // An update leaves out the creation and the number.
    template <class Ar>
    static void StampColumns(Ar& ar, Stamp& stamp, bool withCreation) {
        if (withCreation) {
            ar.DateTime(D::dateCreate, stamp.created);
            ar.Long(D::idCreateBy, stamp.createdBy);
        }
        ar.DateTime(D::dateModify, stamp.modified);
        ar.Long(D::idModifyBy, stamp.modifiedBy);
        if (withCreation) {
            ar.Long(D::DefectNum, stamp.number);
        }
    }

    template <class Ar>
    static void Fields(Ar& ar, CDefect& r) {
        CNBString summary(CbWalkStart<Ar>(r.GetSummary()));
        int32_t status = CbWalkStart<Ar>(r.GetCurrentState());
        int32_t initial = CbWalkStart<Ar>(r.GetInitialState());
        int32_t type = CbWalkStart<Ar>(r.GetTypeID());
        int32_t product = CbWalkStart<Ar>(r.GetProductID());
        CNBString reference(CbWalkStart<Ar>(r.GetReference()));
        int32_t enteredBy = CbWalkStart<Ar>(r.GetEnteredByID());
        int32_t disposition = CbWalkStart<Ar>(r.GetDispositionID());
        int16_t addLocation = CbWalkStart<Ar>(r.GetCreationMethod());
        int32_t priority = CbWalkStart<Ar>(r.GetPriorityID());
        int32_t component = CbWalkStart<Ar>(r.GetComponentID());
        int32_t severity = CbWalkStart<Ar>(r.GetSeverityID());
        CHVDate entered(CbWalkStart<Ar>(r.GetDateEntered()));
        CNBString workaround(CbWalkStart<Ar>(r.GetWorkaround()));
        int32_t ticket = CbWalkStart<Ar>(r.GetTicketID());
        CAdvDynamicArray notify(4);
        if (!Ar::kReading && r.GetNotifyList() != nullptr) {
            notify.CopyFrom(*r.GetNotifyList());
        }
        ar.Text(D::Summary, summary);
        ar.Long(D::Status, status);
        ar.Long(D::InitStatus, initial);
        ar.Long(D::idType, type);
        ar.Long(D::idProduct, product);
        ar.Text(D::Reference, reference);
        ar.Long(D::idEnterBy, enteredBy);
        ar.Long(D::idDisposit, disposition);
        ar.Short(D::AddLocat, addLocation);
        ar.Long(D::idPriority, priority);
        ar.Long(D::idCompon, component);
        ar.Long(D::idSeverity, severity);
        ar.Date(D::dateEnter, entered);
        ar.Text(D::Workaround, workaround);
        ar.Long(D::idTicket, ticket);
        ar.IdList(D::Notify, notify, CbIdListForm::kBlank, CTblGeneric::kMaxIdListTextLength);
        if constexpr (Ar::kReading) {
            r.SetSummary(summary.GetText());
            r.SetCurrentState(status);
            r.SetInitialStateID(initial);
            r.SetTypeID(type);
            r.SetProductID(product);
            r.SetReference(reference.GetText());
            r.SetEnteredByID(enteredBy);
            r.SetDispositionID(disposition);
            r.SetCreationMethod(addLocation);
            r.SetPriorityID(priority);
            r.SetComponentID(component);
            r.SetSeverityID(severity);
            if (entered.IsSet()) {
                r.SetDateEntered(entered);
            } else {
                r.ClearDateEntered();
            }
            r.SetWorkaround(workaround.GetText());
            r.SetTicketID(ticket);
            auto list = std::make_unique<CAdvDynamicArray>(4);
            list->TakeFrom(notify);
            r.SetNotifyList(std::move(list));
        }
    }

    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override;
    using CCbDbTblRows::WriteEachField;
    // The next issue number from the highest one stored.
    bool InitializeNextAvailableValues() override;

    // The counter stops at kNoNumberLeft: that number is never handed out,
    // so a stored 2147483647 leaves no next number rather than a wrapped one.
    static constexpr int32_t kNoNumberLeft = 2147483647;
    int32_t GetNextDefectNum() override { return m_nNextDefectNum; }
    bool SetNextDefectNum(int32_t number, bool scanTable) override;
    // 0, taking nothing, once no number is left.
    int32_t GetAndIncrementNextDefectNum() override;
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
    bool ReadAllDefectsIntoList(CDefectList*) override { return false; }

private:
    static Stamp StampOf(const CDefect& r) {
        return {r.GetDateCreated(), r.GetCreatedByID(), r.GetDateModified(), r.GetModifiedByID(),
                r.GetDefectNum()};
    }
    // The DefectNum of the last undeleted row in number order, 0 for none;
    // false when the number tag cannot be used.
    bool FindHighestDefectNum(int32_t& highest);
    static int32_t NumberAfter(int32_t highest);
    int32_t GetColumnLong(int32_t column);
    bool SetColumnLong(int32_t column, int32_t value);

    int32_t m_nNextDefectNum = 1;
};

class CCbDbTblDefectEvent
    : public CCbDbTblIssueChild<CDefectEventsDesc, CDefectEvent, CCbDbTblDefectEvent>,
      public CDefectEventTblGeneric {
public:
    using D = CDefectEventsDesc;

    // The owning issue comes from the write's context and is not read back.
    template <class Ar>
    static void Columns(Ar& ar, CDefectEvent& r) {
        int32_t issue = 0;
        int32_t definition = CbWalkStart<Ar>(r.GetEventDefinitionID());
        int16_t order = CbWalkStart<Ar>(r.GetAddOrder());
        int32_t multiUserParent = CbWalkStart<Ar>(r.GetMultiUserParent());
        int32_t user = CbWalkStart<Ar>(r.GetUserID());
        CHVDate date(CbWalkStart<Ar>(r.GetDate()));
        CNBString notes(CbWalkStart<Ar>(r.GetNotes()));
        CAdvDynamicArray assigned(4);
        if constexpr (!Ar::kReading) {
            assigned.CopyFrom(r.GetAssignedUsers());
        }
        double timeSpent = CbWalkStart<Ar>(r.GetTimeSpent());
        int32_t state = CbWalkStart<Ar>(r.GetResultingState());
        CNBString version(CbWalkStart<Ar>(r.GetReleaseVersion()));
        int16_t generatedBy = CbWalkStart<Ar>(r.GetGeneratedBy());
        int32_t creator = CbWalkStart<Ar>(r.GetCreatorID());
        int16_t effect = CbWalkStart<Ar>(r.GetAssignmentEffect());
        bool overrideWorkflow = CbWalkStart<Ar>(r.IsOverrideWorkflow());
        int32_t overrideUser = CbWalkStart<Ar>(r.GetOverrideUserID());
        ar.Long(D::ParentID, ar.Context1(issue));
        ar.Long(D::EvtDefID, definition);
        ar.Short(D::OrderNum, order);
        ar.Long(D::EvtMUParnt, multiUserParent);
        ar.Long(D::idUser, user);
        ar.Date(D::dateEvent, date);
        ar.Text(D::Notes, notes);
        ar.IdList(D::AsgndUsers, assigned, CbIdListForm::kBlank, CTblGeneric::kMaxIdListTextLength);
        ar.Double(D::TimeSpent, timeSpent);
        ar.Long(D::RsltState, state);
        ar.Text(D::RelVersion, version);
        ar.Short(D::GenByType, generatedBy);
        ar.Long(D::CreatorID, creator);
        ar.Short(D::DefAsgEff, effect);
        ar.Byte(D::OvrWF, overrideWorkflow);
        ar.Long(D::OvrWFUsrID, overrideUser);
        if constexpr (Ar::kReading) {
            r.SetEventDefinitionID(definition);
            r.SetAddOrder(order);
            r.SetMultiUserParent(multiUserParent);
            r.SetUserID(user);
            r.SetDate(date);
            r.SetNotes(notes.GetText());
            r.SetAssignedUsers(assigned);
            r.SetTimeSpent(timeSpent);
            r.SetResultingState(state);
            r.SetReleaseVersion(version.GetText());
            r.SetGeneratedBy(generatedBy);
            r.SetCreatorID(creator);
            r.SetAssignmentEffect(effect);
            r.SetOverrideWorkflow(overrideWorkflow);
            r.SetOverrideUserID(overrideUser);
        }
    }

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
    bool ReadAllEventsIntoEventList(CDefectEventLoadList*) override { return false; }
};

class CCbDbTblDefectLog
    : public CCbDbTblIssueChild<CDefectLogDesc, CDefectHistoryEvent, CCbDbTblDefectLog>,
      public CDefectLogTblGeneric {
public:
    using D = CDefectLogDesc;

    template <class Ar>
    static void Columns(Ar& ar, CDefectHistoryEvent& r) {
        int32_t issue = 0;
        int32_t user = CbWalkStart<Ar>(r.GetUserId());
        CHVDateTime when(CbWalkStart<Ar>(r.GetDate()));
        CNBString text(CbWalkStart<Ar>(r.GetText()));
        if constexpr (!Ar::kReading) {
            text.Truncate(D::kMaxNotesLength);
        }
        ar.Long(D::idDefRec, ar.Context1(issue));
        ar.Long(D::idUser, user);
        ar.DateTime(D::dateLog, when);
        ar.Text(D::Notes, text);
        if constexpr (Ar::kReading) {
            r.SetUserId(user);
            r.SetDate(when);
            r.SetText(text.GetText());
        }
    }

    CHVDateTime& GetLogDateTime(CHVDateTime& target) override;
    int32_t GetUserID() override;
    bool SetUserID(int32_t id) override;
    bool ReadAllLogEntriesIntoDefects(CDefectList*) override { return false; }
};

// What CUSTMVAL and CSTDEVTVAL share: the three value columns, the walk and
// the interface. D names the table and its parent column and tag.
template <class D>
class CbDbTblCustomFieldValueBase
    : public CCbDbTblIssueChild<D, CCustomValue, CbDbTblCustomFieldValueBase<D>>,
      public CCustomFieldValueTblGeneric {
public:
    // The value is stored as the record holds it: dates in their storage
    // form, numbers as text; nothing is converted here.
    template <class Ar>
    static void Columns(Ar& ar, CCustomValue& r) {
        int32_t owner = 0;
        int32_t field = CbWalkStart<Ar>(r.GetFieldId());
        CNBString value(CbWalkStart<Ar>(r.GetValue()));
        ar.Long(D::Parent, ar.Context1(owner));
        ar.Long(D::idCustRec, field);
        ar.Text(D::CustValue, value);
        if constexpr (Ar::kReading) {
            r.SetFieldId(field);
            r.SetValue(value.GetText());
        }
    }

    const char* GetStrValue(CNBString& target) override;
    bool SetStrValue(const char* text) override;
    int32_t GetCustomFieldDefinitionRecID() override;
    // Bulk reads belong to the relational twins.
    bool ReadAllCustomFieldValuesIntoDefects(CDefectList*) override { return false; }
    bool ReadAllCustomFieldValuesIntoEvents(CDefectEventLoadList*) override { return false; }
};

class CCbDbTblCustomFieldValue : public CbDbTblCustomFieldValueBase<CCustomFieldValuesDesc> {};

class CbDbTblCustomDefectEventFields
    : public CbDbTblCustomFieldValueBase<CCustomDefectEventFieldsDesc> {};
