// The issue's wire form: its member list, written and read through the
// archive interface, with one slot for each collection it owns.

#include <cstdint>
#include <memory>

#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/defect_history_event.h"
#include "model/items/electronic_signature.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"

namespace {

// Fewest wire bytes of one event: record part, three ids, date, notes,
// add order, hours, state, temporary key, release version, generated-by,
// creator, total hours, override flag and user, effect, empty assigned
// users, custom values and attachments.
constexpr int32_t kMinEventWireBytes = CItemWithDBRecordId::kMinWireBytes + 3 * 4 + 9 + 4 + 2 + 8 +
                                       4 + 4 + 4 + 2 + 4 + 8 + 1 + 4 + 2 + 8 + 4 + 4;
// Record part, user, date, text.
constexpr int32_t kMinHistoryWireBytes = CItemWithDBRecordId::kMinWireBytes + 4 + 9 + 4;

}  // namespace

// Each collection of the issue is one slot of the member list: the writer
// writes it, the reader rebuilds it through the issue's own add operations.
struct CDefectWireSlots {
    // The count travels as a 16-bit number, followed by the records in list order, first at
    // position 1. The reading overload below mirrors this layout, so the two must change together.
    static void ReportedBy(CDefect& issue, CNBArchiveWriter& ar) {
        CNBReqBuffer& buffer = ar.Buffer();
        const CReportedByRecordList& list = *issue.m_pReportedBy;
        buffer.WriteShort(static_cast<int16_t>(list.GetEntryCount()));
        for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
            list.GetAt(i)->WriteAllMembersToReqBuffer(buffer);
        }
    }
    static bool ReportedBy(CDefect& issue, CNBArchiveReader& ar) {
        CNBReqBuffer& buffer = ar.Buffer();
        const int16_t count = buffer.ReadShort();
        // The count comes from the wire, so it is checked before a record is created: a negative
        // count is refused, as is one whose records could not fit the buffer even at their
        // smallest size.
        if (count < 0 || !buffer.CanHold(count, CReportedByRecord::kMinWireBytes)) {
            return false;
        }
        bool ok = true;
        for (int16_t i = 0; i < count && ok; ++i) {
            auto record = std::make_unique<CReportedByRecord>();
            ok = record->ReadMembersFromReqBuffer(buffer);
            // The record joins the list even when its own read failed. The loop then ends, and
            // ReadMembersFromReqBuffer deletes the whole list again because this slot answers
            // false.
            issue.AddReportedByRecord(std::move(record), false);
        }
        issue.CopyFirstReportedByFields();
        return ok;
    }

    static void Events(CDefect& issue, CNBArchiveWriter& ar) {
        CNBReqBuffer& buffer = ar.Buffer();
        const CDefectEventList& events = *issue.m_pEvents;
        // The list's summary goes ahead of the count, and the reader takes it in that order before
        // it looks at the events.
        events.WriteSummaryToReqBuffer(buffer);
        buffer.WriteShort(static_cast<int16_t>(events.GetCount()));
        for (ArrayIndexT i = 1; i <= events.GetCount(); ++i) {
            events.GetEventAt(i)->WriteMembersToReqBuffer(buffer);
        }
    }
    static bool Events(CDefect& issue, CNBArchiveReader& ar) {
        CNBReqBuffer& buffer = ar.Buffer();
        if (!issue.m_pEvents->ReadSummaryFromReqBuffer(buffer)) {
            return false;
        }
        const int16_t count = buffer.ReadShort();
        if (count < 0 || !buffer.CanHold(count, kMinEventWireBytes)) {
            return false;
        }
        bool ok = true;
        for (int16_t i = 0; i < count && ok; ++i) {
            auto event = std::make_unique<CDefectEvent>();
            ok = event->ReadMembersFromReqBuffer(buffer);
            // Numbered: a received issue's events count 1, 2, 3, ... again.
            issue.AddEvent(std::move(event), true, nullptr);
        }
        return ok;
    }

    static void History(CDefect& issue, CNBArchiveWriter& ar) {
        CNBReqBuffer& buffer = ar.Buffer();
        const CDefectHistoryList& history = *issue.m_pHistory;
        const bool send = issue.m_bSendHistory != 0;
        // With sending switched off the slot still holds a count, 0, and no events follow. The
        // reader then finds an empty history and the members after it stay in step.
        buffer.WriteShort(send ? static_cast<int16_t>(history.GetCount()) : 0);
        for (ArrayIndexT i = 1; send && i <= history.GetCount(); ++i) {
            history.GetEventAt(i)->WriteMembersToReqBuffer(buffer);
        }
    }
    static bool History(CDefect& issue, CNBArchiveReader& ar) {
        CNBReqBuffer& buffer = ar.Buffer();
        const int16_t count = buffer.ReadShort();
        if (count < 0 || !buffer.CanHold(count, kMinHistoryWireBytes)) {
            return false;
        }
        bool ok = true;
        for (int16_t i = 0; i < count && ok; ++i) {
            auto event = std::make_unique<CDefectHistoryEvent>();
            ok = event->ReadMembersFromReqBuffer(buffer);
            issue.AddHistoryEvent(std::move(event));
        }
        return ok;
    }

    static void Notify(CDefect& issue, CNBArchiveWriter& ar) {
        if (issue.m_pNotifyList) {
            issue.m_pNotifyList->WriteToReqBuffer(ar.Buffer());
        } else {
            // An issue without a list writes an empty one in its place, since the reader expects
            // an array in this slot whether or not anybody is to be notified.
            CAdvDynamicArray(4).WriteToReqBuffer(ar.Buffer());
        }
    }
    static bool Notify(CDefect& issue, CNBArchiveReader& ar) {
        auto list = std::make_unique<CAdvDynamicArray>(4);
        const bool ok = list->ReadFromReqBuffer(ar.Buffer());
        // Once this slot has run, the issue owns a list even if the read failed. A partly filled
        // list is dropped in favour of an empty one.
        issue.m_pNotifyList = ok ? std::move(list) : std::make_unique<CAdvDynamicArray>(4);
        return ok;
    }

    static void Signature(CDefect& issue, CNBArchiveWriter& ar) {
        CNBReqBuffer& buffer = ar.Buffer();
        // The slot has three forms: a single 0 when the signature is not to be written, 1 then 0
        // when it is to be written but the issue has none, and 1, 1 and the members when there is
        // one.
        if (!issue.m_bWriteSignature) {
            buffer.WriteLong(0);
            return;
        }
        buffer.WriteLong(1);
        if (!issue.m_pSignature) {
            buffer.WriteLong(0);
            return;
        }
        buffer.WriteLong(1);
        issue.m_pSignature->WriteMembersToReqBuffer(buffer);
    }
    static bool Signature(CDefect& issue, CNBArchiveReader& ar) {
        CNBReqBuffer& buffer = ar.Buffer();
        issue.m_pSignature.reset();
        // The short-circuit matters. After a first 0 the writer put no second flag, so reading one
        // here would eat the four bytes that belong to whatever follows. Both forms without a
        // signature count as success and leave the pointer null.
        if (buffer.ReadLong() == 0 || buffer.ReadLong() == 0) {
            return true;
        }
        auto signature = std::make_unique<CElectronicSignature>();
        const bool ok = signature->ReadMembersFromReqBuffer(buffer);
        if (ok) {
            issue.m_pSignature = std::move(signature);
        }
        return ok;
    }
};

// One list serves both directions: the archive type decides whether a line writes or reads its
// member and which slot overload is called. The order of the lines is the wire order, so moving,
// adding or removing one changes the format for both sides.
template <class Ar>
bool CDefect::Members(Ar& ar) {
    bool ok = true;
    // Once a slot fails while reading, the position in the buffer can no longer be relied on, so
    // later slots are skipped and build nothing from it. The writing overloads in CDefectWireSlots
    // return void and could not stand in a condition, which is why the choice is made with if
    // constexpr.
    auto slot = [&](auto fn) {
        if constexpr (Ar::kReading) {
            if (ok && !fn()) {
                ok = false;
            }
        } else {
            fn();
        }
    };
    CItemToZaziz::Members(ar);
    ar.Long(m_nDefectNum);
    ar.Text(m_strSummary);
    ar.Long(m_nCurrentState);
    ar.Long(m_nInitialState);
    ar.Long(m_nDisposition);
    ar.Long(m_nType);
    ar.Long(m_nPriority);
    ar.Long(m_nProduct);
    ar.Long(m_nComponent);
    ar.Text(m_strReference);
    ar.Long(m_nSeverity);
    ar.Long(m_nEnteredBy);
    NBDateMember(ar, m_dateEntered);
    ar.Long(m_nTicket);
    ar.Double(m_dSpareNumber);
    ar.Byte(m_bClosed);
    slot([&] { return CDefectWireSlots::ReportedBy(*this, ar); });
    slot([&] {
        if constexpr (Ar::kReading) {
            return m_assignedUsers.ReadFromReqBuffer(ar.Buffer());
        } else {
            return m_assignedUsers.WriteToReqBuffer(ar.Buffer());
        }
    });
    ar.Short(m_nCreationMethod);
    NBDateMember(ar, m_dateCreated);
    NBDateMember(ar, m_dateModified);
    ar.Long(m_nCreatedBy);
    ar.Long(m_nModifiedBy);
    slot([&] { return CDefectWireSlots::Events(*this, ar); });
    slot([&] { return CDefectWireSlots::History(*this, ar); });
    ar.Text(m_strWorkaround);
    ar.Long(m_nSpareCount);
    ar.Byte(m_bEditFlag);
    slot([&] { return CDefectWireSlots::Notify(*this, ar); });
    slot([&] {
        if constexpr (Ar::kReading) {
            return NBReadListOrAbsent(m_customValues, ar.Buffer());
        } else {
            return m_customValues.WriteToReqBuffer(ar.Buffer());
        }
    });
    slot([&] {
        if constexpr (Ar::kReading) {
            return NBReadListOrAbsent(*m_pSccFiles, ar.Buffer());
        } else {
            return m_pSccFiles->WriteToReqBuffer(ar.Buffer());
        }
    });
    ar.Byte(m_bHasLinks);
    ar.Byte(m_bLinkFlagA);
    ar.Byte(m_bLinkFlagB);
    slot([&] { return CDefectWireSlots::Signature(*this, ar); });
    // Slot failures are gathered in ok, while the plain members between the slots report through
    // the archive's own state. Both must hold for the issue to count as read.
    return ok && ar.Ok();
}

bool CDefect::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    // The member list is shared with the reader, so it cannot be const.
    return const_cast<CDefect*>(this)->Members(writer);
}

bool CDefect::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // The slots add to the collections the issue already has, so earlier contents must go first or
    // they would mix with the received ones. The two order counters restart at 1 for the same
    // reason.
    m_pNotifyList.reset();
    DeleteEvents();
    DeleteHistory();
    DeleteReportedByRecords();
    m_nNextEventAddOrder = 1;
    m_nNextReportedByOrder = 1;
    CNBArchiveReader reader(buffer);
    if (Members(reader)) {
        return true;
    }
    // A refused part leaves no half-read collections behind.
    DeleteEvents();
    DeleteHistory();
    DeleteReportedByRecords();
    // This comes after the records are deleted, so that it works from the emptied list and not
    // from the refused records.
    CopyFirstReportedByFields();
    m_pSccFiles->EmptyListAndDeleteContents();
    m_customValues.EmptyListAndDeleteContents();
    m_assignedUsers.RemoveAllItems();
    m_pSignature.reset();
    // The list is null here if an earlier slot failed, because Notify was then skipped and the
    // pointer was reset at the start. It must exist before RemoveAllItems is called on it.
    if (!m_pNotifyList) {
        m_pNotifyList = std::make_unique<CAdvDynamicArray>(4);
    }
    m_pNotifyList->RemoveAllItems();
    return false;
}
