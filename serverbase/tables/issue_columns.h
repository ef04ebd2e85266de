#pragma once
// The member lists of the issue tables (serverbase/tables/issue_tables.h), one
// for both back ends: each table class of either back end inherits its
// struct here, and its row archives walk the same Columns. IDRECORD and
// PROJECTID are the frame's; a child table's owner comes from the write's
// first context. A read starts from blank values, so nothing of the record's
// old values survives a column the row leaves empty.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "serverbase/tables/issue_tables.h"
#include "serverbase/tables/tbl_generic.h"

struct CDefectColumns {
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
        CNBString summary(WalkStart<Ar>(r.GetSummary()));
        int32_t status = WalkStart<Ar>(r.GetCurrentState());
        int32_t initial = WalkStart<Ar>(r.GetInitialState());
        int32_t type = WalkStart<Ar>(r.GetTypeID());
        int32_t product = WalkStart<Ar>(r.GetProductID());
        CNBString reference(WalkStart<Ar>(r.GetReference()));
        int32_t enteredBy = WalkStart<Ar>(r.GetEnteredByID());
        int32_t disposition = WalkStart<Ar>(r.GetDispositionID());
        int16_t addLocation = WalkStart<Ar>(r.GetCreationMethod());
        int32_t priority = WalkStart<Ar>(r.GetPriorityID());
        int32_t component = WalkStart<Ar>(r.GetComponentID());
        int32_t severity = WalkStart<Ar>(r.GetSeverityID());
        CHVDate entered(WalkStart<Ar>(r.GetDateEntered()));
        CNBString workaround(WalkStart<Ar>(r.GetWorkaround()));
        int32_t ticket = WalkStart<Ar>(r.GetTicketID());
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
        ar.IdList(D::Notify, notify, CIdListForm::kBlank, CTblGeneric::kMaxIdListTextLength);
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

    // What a write stores of the stamp: a conversion keeps the issue's own;
    // otherwise the change is now, a new issue's creation too, and an update
    // leaves the creation and the number as stored. The issue takes the times
    // written, so a copy kept in memory says what the row says even when the
    // clock ticked since the caller stamped it.
    template <class Ar>
    static void WriteStamped(Ar& ar, CDefect& r, bool conversion) {
        Stamp stamp = StampOf(r);
        bool withCreation = true;
        if (!conversion) {
            const CHVDateTime now(CHVBaseDateTime::kKindNow);
            withCreation = r.GetRecordID() == -1;
            stamp.created = now;
            stamp.modified = now;
            if (withCreation) {
                r.SetDateCreated(now);
            }
            r.SetDateModified(now);
        }
        StampColumns(ar, stamp, withCreation);
        Fields(ar, r);
    }

    static Stamp StampOf(const CDefect& r) {
        return {r.GetDateCreated(), r.GetCreatedByID(), r.GetDateModified(), r.GetModifiedByID(),
                r.GetDefectNum()};
    }
};

// The project's issue-number counter, kept in the table object and started
// from the highest stored number when the table opens.
class CDefectNumberCounter {
public:
    // The counter stops here: that number is never handed out, so a stored
    // 2147483647 leaves no next number rather than a wrapped one.
    static constexpr int32_t kNoNumberLeft = 2147483647;

    int32_t Next() const { return m_nNext; }
    void StartAfter(int32_t highest) { m_nNext = NumberAfter(highest); }
    // 0, taking nothing, once no number is left.
    int32_t Take() { return m_nNext == kNoNumberLeft ? 0 : m_nNext++; }
    // A number at or above the counter becomes it; a lower one only with the
    // scan (findHighest(int32_t&) answering whether it found the highest),
    // and then never at or below a stored number. 0 becomes 1.
    template <class Find>
    void MoveTo(int32_t number, bool scanTable, Find&& findHighest) {
        int32_t highest = 0;
        if (number >= m_nNext) {
            m_nNext = number;
        } else if (scanTable && findHighest(highest)) {
            m_nNext = highest < number ? number : NumberAfter(highest);
        }
        if (m_nNext == 0) {
            m_nNext = 1;
        }
    }

private:
    static int32_t NumberAfter(int32_t highest) {
        return static_cast<int32_t>(std::min<int64_t>(int64_t{highest} + 1, kNoNumberLeft));
    }
    int32_t m_nNext = 1;
};

struct CDefectEventColumns {
    using D = CDefectEventsDesc;

    // The owning issue comes from the write's context and is not read back.
    template <class Ar>
    static void Columns(Ar& ar, CDefectEvent& r) {
        int32_t issue = 0;
        int32_t definition = WalkStart<Ar>(r.GetEventDefinitionID());
        int16_t order = WalkStart<Ar>(r.GetAddOrder());
        int32_t multiUserParent = WalkStart<Ar>(r.GetMultiUserParent());
        int32_t user = WalkStart<Ar>(r.GetUserID());
        CHVDate date(WalkStart<Ar>(r.GetDate()));
        CNBString notes(WalkStart<Ar>(r.GetNotes()));
        CAdvDynamicArray assigned(4);
        if constexpr (!Ar::kReading) {
            assigned.CopyFrom(r.GetAssignedUsers());
        }
        double timeSpent = WalkStart<Ar>(r.GetTimeSpent());
        int32_t state = WalkStart<Ar>(r.GetResultingState());
        CNBString version(WalkStart<Ar>(r.GetReleaseVersion()));
        int16_t generatedBy = WalkStart<Ar>(r.GetGeneratedBy());
        int32_t creator = WalkStart<Ar>(r.GetCreatorID());
        int16_t effect = WalkStart<Ar>(r.GetAssignmentEffect());
        bool overrideWorkflow = WalkStart<Ar>(r.IsOverrideWorkflow());
        int32_t overrideUser = WalkStart<Ar>(r.GetOverrideUserID());
        ar.Long(D::ParentID, ar.Context1(issue));
        ar.Long(D::EvtDefID, definition);
        ar.Short(D::OrderNum, order);
        ar.Long(D::EvtMUParnt, multiUserParent);
        ar.Long(D::idUser, user);
        ar.Date(D::dateEvent, date);
        ar.Text(D::Notes, notes);
        ar.IdList(D::AsgndUsers, assigned, CIdListForm::kBlank, CTblGeneric::kMaxIdListTextLength);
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
            r.TakeNotes(TakenText(notes));
            r.SetAssignedUsers(assigned);
            r.SetTimeSpent(timeSpent);
            r.SetResultingState(state);
            r.TakeReleaseVersion(TakenText(version));
            r.SetGeneratedBy(generatedBy);
            r.SetCreatorID(creator);
            r.SetAssignmentEffect(effect);
            r.SetOverrideWorkflow(overrideWorkflow);
            r.SetOverrideUserID(overrideUser);
        }
    }
};

struct CDefectLogColumns {
    using D = CDefectLogDesc;

    template <class Ar>
    static void Columns(Ar& ar, CDefectHistoryEvent& r) {
        int32_t issue = 0;
        int32_t user = WalkStart<Ar>(r.GetUserId());
        CHVDateTime when(WalkStart<Ar>(r.GetDate()));
        CNBString text(WalkStart<Ar>(r.GetText()));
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
};

// CUSTMVAL and CSTDEVTVAL: D names the table and its parent column.
template <class D>
struct CustomFieldValueBaseColumns {
    // The value is stored as the record holds it: dates in their storage
    // form, numbers as text; nothing is converted here.
    template <class Ar>
    static void Columns(Ar& ar, CCustomValue& r) {
        int32_t owner = 0;
        int32_t field = WalkStart<Ar>(r.GetFieldId());
        CNBString value(WalkStart<Ar>(r.GetValue()));
        ar.Long(D::Parent, ar.Context1(owner));
        ar.Long(D::idCustRec, field);
        ar.Text(D::CustValue, value);
        if constexpr (Ar::kReading) {
            r.SetFieldId(field);
            r.TakeValue(TakenText(value));
        }
    }
};
