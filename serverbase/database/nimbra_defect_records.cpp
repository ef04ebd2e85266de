// The storage of issues: one save writes the DEFECTS row and every
// dependent row in one transaction; the deletes and reads walk the parent
// tags of the child tables.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/tables/connection_types.h"

namespace {

constexpr const char* kNoTransaction = "could not start a transaction.";
constexpr const char* kInvalidId = "record ID is invalid.";

// These first parts end in "because " so that a reason can follow: the delete text and kInvalidId
// together read "Unable to delete defect record because record ID is invalid."
constexpr const char* kSaveDefect = "Unable to save defect record because ";
constexpr const char* kDeleteDefect = "Unable to delete defect record because ";
constexpr const char* kReadDefects = "Unable to read the list of defects from the project because ";
constexpr const char* kDeleteLog = "Unable to delete defect log events because ";
constexpr const char* kSaveEvent = "Unable to save a defect event record because ";
constexpr const char* kSaveValue = "Unable to save a custom value because ";
constexpr const char* kSaveEventValue = "Unable to save a custom value for an event because ";
constexpr const char* kSaveReport = "Unable to save a reported by record because ";
constexpr const char* kSaveScc = "Unable to save an SCC file record because ";
constexpr const char* kSaveHistory = "Unable to save a defect history record because ";
constexpr const char* kReadEvent = "Unable to read a defect event record because ";

// Top answers false for an empty table too; only an error text tells a
// failure. Logs it after the first part.
bool MoveToTop(CHalvornDatabase& db, CTblMgr& manager, const char* firstPart) {
    // A true result does not promise a current row. Callers must still test for the end of the
    // table before they read, as an empty one passes here.
    if (manager.Top()) {
        return true;
    }
    bool hasError = false;
    CNBString error;
    const int32_t errorNumber = manager.GetLastErrorCode();
    manager.GetLastError(error, &hasError);
    if (hasError) {
        db.LogDatabaseMessageWithReason(kLogError, firstPart, error.GetText(), errorNumber);
    }
    return !hasError;
}

// The add locations whose issues bring their own number.
bool KeepsItsNumber(int16_t addLocation) {
    // For an issue from one of these sources, a save without number assignment leaves the number
    // alone and afterwards moves the counter past it. From elsewhere such an issue is stored with
    // number 0.
    return addLocation == kDefectAddedByTextImport || addLocation == kDefectAddedByXmlImport ||
           addLocation == kDefectAddedBySoap;
}

}  // namespace

// Returns the issue's record id, or -1 when anything failed. The work is in the write lambda,
// which runs inside the record operation with its table writes deferred. The number counter is
// adjusted for a kept number only after the operation has succeeded.
int32_t CNimbraDatabase::SaveDefectRecord(CDefect* issue, bool assignNumber,
                                          CFileAttachmentConverter* converter,
                                          int32_t sizeLimitMegabytes) {
    int32_t recordId = -1;
    // Carries the decision out of the lambda. Once the save has ended the issue has its record id,
    // so IsNew can no longer tell that it was added just now.
    bool keptNumber = false;
    const auto write = [&] {
        if (issue == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kSaveDefect,
                                         "an invalid object was encountered in the list.");
            return false;
        }
        // Only a new issue has its number decided here; a stored one is written with the number it
        // holds. The assignNumber flag comes first, so even an imported issue takes a number from
        // the counter when it is set.
        if (issue->IsNew()) {
            if (assignNumber) {
                // The counter's last value would overflow on the next issue.
                issue->SetDefectNum(m_DefectTblMgr.GetNextDefectNum() > 2147483646
                                        ? 0
                                        : m_DefectTblMgr.GetAndIncrementNextDefectNum());
            } else if (KeepsItsNumber(issue->GetCreationMethod())) {
                keptNumber = true;
            } else {
                issue->SetDefectNum(0);
            }
        }
        int32_t written = -1;
        // The last argument is the parent id, which is 0 because an issue has no parent. For a new
        // issue the id of the row comes back in written.
        if (!m_DefectTblMgr.WriteRecordToDatabase(issue, written, 0)) {
            int32_t errorNumber = 0;
            const std::string error = TakeLastError(m_DefectTblMgr, errorNumber);
            LogDatabaseMessageWithReason(kLogError, kSaveDefect, error.c_str(), errorNumber);
            return false;
        }
        // The id has to be in place before the dependent rows are written, since each of them
        // stores it as its parent.
        if (issue->IsNew()) {
            issue->SetRecordID(written);
        }
        issue->SetModified(false);
        issue->SetDeleted(false);
        recordId = issue->GetRecordID();
        // The first part that fails stops the chain, and the result makes the operation fail as a
        // whole, so a half-written issue is not kept.
        return SaveDefectEvents(issue, recordId, converter, sizeLimitMegabytes) &&
               SaveDefectCustomValues(issue, recordId) &&
               SaveReportedByRecords(issue, recordId, converter, sizeLimitMegabytes) &&
               SaveSCCFiles(issue, recordId) && SaveDefectHistory(issue, recordId);
    };
    const bool ok = RunRecordOperation(kSaveDefect, "CNimbraDatabase::SaveDefectRecord", true, [&] {
        // The save's rows travel to a relational database together.
        m_DefectTblMgr.DeferWrites();
        return SendDefectWrites(write());
    });
    if (!ok) {
        return -1;
    }
    if (keptNumber) {
        // An issue imported with number 120 asks for a counter of 121, so that the next assigned
        // number does not repeat it. This waits for success, as a failed import must not use up
        // numbers.
        m_DefectTblMgr.SetNextDefectNum(issue->GetDefectNum() + 1, false);
    }
    return recordId;
}

// Ends the deferral begun by SaveDefectRecord and gives the final verdict on the save: true only
// if the writes were made without error and the sending succeeded too.
bool CNimbraDatabase::SendDefectWrites(bool written) {
    // Sent after a failure too: without the deferral they would have run.
    if (m_DefectTblMgr.SendDeferredWrites() && written) {
        return true;
    }
    // A deferred write that failed is logged as its own failure would have
    // been when it ran.
    const std::pair<CTblMgr*, const char*> parts[] = {
        {&m_DefectTblMgr, kSaveDefect},
        {&m_DefectEventTblMgr, kSaveEvent},
        {&m_CustomEventValueTblMgr, kSaveEventValue},
        {&m_CustomFieldValueTblMgr, kSaveValue},
        {&m_ReportedByTblMgr, kSaveReport},
        {&m_SCCFileTblMgr, kSaveScc},
        {&m_DefectLogTblMgr, kSaveHistory},
    };
    for (const auto& [manager, firstPart] : parts) {
        // A write that was deferred looked successful to the code that made it, so its error turns
        // up only here. Each manager keeps its own failure, and the pairing gives it the text its
        // own save function would have used. If no manager has one, the cause was already logged
        // while writing.
        if (manager->TakeDeferredWriteFailure()) {
            LogLastTableError(firstPart, *manager);
        }
    }
    LogDeferredAttachmentFailure();
    return false;
}

namespace {

// Writes one record under its id (or as new) with the parent as context; a
// new record takes the id the write gave and both flags are cleared.
bool WriteChild(CTblMgr& manager, CItemWithDBRecordId* record, int32_t parentId) {
    // On failure the record keeps its id and flags and nothing is logged; callers log, because
    // they know which text fits the table. IsNew is asked after the write and before the id is
    // set, since setting the id is what ends the new state.
    int32_t written = -1;
    if (!manager.WriteRecordToDatabase(record, written, parentId)) {
        return false;
    }
    if (record->IsNew()) {
        record->SetRecordID(written);
    }
    record->SetModified(false);
    record->SetDeleted(false);
    return true;
}

// The events in the order the issue added them (stable: equal add orders
// keep their record-id order). A multi-user response stays where its
// insertion put it, so only the cache's own insertion order gives back the
// cache's list, after a merge too.
template <class Event>
void SortByAddOrder(std::vector<Event>& events) {
    // The comparison uses only the arrow operator, so the same template sorts owning and plain
    // pointers. Rows 11, 12 and 13 with add orders 1, 3 and 2 come out as 11, 13, 12. If all three
    // add orders were equal, the rows would stay as they came.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a->GetAddOrder() < b->GetAddOrder();
    });
}

}  // namespace

// Works in two passes. The first goes forward and writes or deletes rows while the list keeps its
// length, so the count taken at the start stays right. The second takes the deleted events out of
// the list, and is reached only when every row operation went through.
bool CNimbraDatabase::SaveDefectEvents(CDefect* issue, int32_t recordId,
                                       CFileAttachmentConverter* converter,
                                       int32_t sizeLimitMegabytes) {
    const int32_t count = issue->GetEventCount();
    for (int32_t i = 1; i <= count; ++i) {
        CDefectEvent* event = issue->GetEvent(i);
        if (event == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kSaveEvent,
                                         "a defect event record was invalid.");
            return false;
        }
        if (event->IsDeleted()) {
            const int32_t id = event->GetRecordID();
            // An event added and deleted before any save has no row to remove. It is passed over
            // here and still leaves the list in the second pass.
            if (event->IsNew()) {
                continue;
            }
            if (!m_DefectEventTblMgr.DeleteRecordFromDatabase(id)) {
                LogLastTableError(kSaveEvent, m_DefectEventTblMgr);
                return false;
            }
            // The values and attachments are found by the event's id, which was taken from the
            // event and so stays usable after its row has gone.
            if (!DeleteEventCustomValues(id) ||
                !DeleteFileAttachmentsForOwner(id, kAttachmentOwnerEvent, converter)) {
                return false;
            }
            continue;
        }
        // Outside a conversion an unchanged stored event is skipped together with its values and
        // attachments. A change to one of those is therefore written only if the event itself is
        // marked modified. A conversion mode other than 0 writes every event that is not deleted.
        if (m_nConversionMode == 0 && !event->IsNew() && !event->IsModified()) {
            continue;
        }
        // Must be read before WriteChild, which gives the event its id and so ends its new state.
        const bool wasNew = event->IsNew();
        if (!WriteChild(m_DefectEventTblMgr, event, recordId)) {
            LogLastTableError(kSaveEvent, m_DefectEventTblMgr);
            return false;
        }
        // Responses made before their assignment was stored name its
        // temporary key; they take its record id before they are written.
        if (wasNew && event->GetTemporaryKey() != -1) {
            issue->GetEventList().ReplaceParentEventID(event->GetTemporaryKey(),
                                                       event->GetRecordID());
        }
        // The id is read from the event again because a new one received it only in WriteChild
        // above.
        if (!SaveEventCustomValues(event, event->GetRecordID()) ||
            !SaveEventAttachments(event, event->GetRecordID(), converter, sizeLimitMegabytes)) {
            return false;
        }
    }
    // Runs from the end so that a removal does not shift entries still to be visited. With events
    // 2 and 3 deleted, going forward would remove 2, move 3 into its place and step over it.
    for (int32_t i = count; i >= 1; --i) {
        if (CDefectEvent* event = issue->GetEvent(i); event != nullptr && event->IsDeleted()) {
            issue->RemoveEvent(i);
        }
    }
    return true;
}

// Serves issues and events alike: the manager picks the table, parentId the owner and firstPart
// the log text. Every value in the list is written without a look at its flags, so there is no
// skip for unchanged ones. An empty list succeeds without touching the table.
bool CNimbraDatabase::SaveCustomValueList(CCustomValueList& values, CTblMgr& manager,
                                          int32_t parentId, const char* firstPart) {
    for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
        CCustomValue* value = values.GetValueAt(i);
        if (value == nullptr) {
            LogDatabaseMessageWithReason(kLogError, firstPart,
                                         "a custom value record was invalid.");
            return false;
        }
        if (!WriteChild(manager, value, parentId)) {
            LogLastTableError(firstPart, manager);
            return false;
        }
    }
    return true;
}

bool CNimbraDatabase::SaveDefectCustomValues(CDefect* issue, int32_t recordId) {
    return SaveCustomValueList(*issue->GetCustomValueList(), m_CustomFieldValueTblMgr, recordId,
                               kSaveValue);
}

// The parent of these values is the event and not the issue, so the event must have its record id
// before this is called.
bool CNimbraDatabase::SaveEventCustomValues(CHVEvent* event, int32_t recordId) {
    return SaveCustomValueList(event->GetCustomValueList(), m_CustomEventValueTblMgr, recordId,
                               kSaveEventValue);
}

// Follows the two passes of SaveDefectEvents with one difference: there is no test for changes, so
// every report that is not deleted is written on each save, and its attachments are handed on for
// saving too.
bool CNimbraDatabase::SaveReportedByRecords(CDefect* issue, int32_t recordId,
                                            CFileAttachmentConverter* converter,
                                            int32_t sizeLimitMegabytes) {
    const int32_t count = issue->GetReportedByCount();
    for (int32_t i = 1; i <= count; ++i) {
        CReportedByRecord* record = issue->GetReportedByRecord(i);
        if (record == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kSaveReport,
                                         "a reported by record was invalid.");
            return false;
        }
        if (record->IsDeleted()) {
            // The delete is tried only for a stored record. One that was never stored has no row
            // and is simply dropped from the list below.
            if (!record->IsNew() && !DeleteReportedByRecord(record->GetRecordID(), converter)) {
                return false;
            }
            continue;
        }
        if (!WriteChild(m_ReportedByTblMgr, record, recordId)) {
            LogLastTableError(kSaveReport, m_ReportedByTblMgr);
            return false;
        }
        // Attachments are stored under the report's own id, which a new report gets from
        // WriteChild just before.
        if (!SaveReportedByAttachments(record, record->GetRecordID(), converter,
                                       sizeLimitMegabytes)) {
            return false;
        }
    }
    // Backwards again, so that removing one report does not move another past the index.
    for (int32_t i = count; i >= 1; --i) {
        if (CReportedByRecord* record = issue->GetReportedByRecord(i);
            record != nullptr && record->IsDeleted()) {
            issue->RemoveReportedByRecord(i);
        }
    }
    return true;
}

// Source files have no dependents of their own, so a row is written or deleted and nothing follows
// it. As with reports, each file that is not deleted is written on every save, changed or not.
bool CNimbraDatabase::SaveSCCFiles(CDefect* issue, int32_t recordId) {
    const int32_t count = issue->GetSCCFileCount();
    for (int32_t i = 1; i <= count; ++i) {
        SCCFileRecord* record = issue->GetSCCFile(i);
        if (record == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kSaveScc, "an SCC file record was invalid.");
            return false;
        }
        if (record->IsDeleted()) {
            if (!record->IsNew() && !DeleteSCCFileRecord(record->GetRecordID())) {
                LogLastTableError(kSaveScc, m_SCCFileTblMgr);
                return false;
            }
            continue;
        }
        if (!WriteChild(m_SCCFileTblMgr, record, recordId)) {
            LogLastTableError(kSaveScc, m_SCCFileTblMgr);
            return false;
        }
    }
    // Reached only after all rows were handled. A failure above returns with the deleted files
    // still in the list.
    for (int32_t i = count; i >= 1; --i) {
        if (SCCFileRecord* record = issue->GetSCCFile(i);
            record != nullptr && record->IsDeleted()) {
            issue->RemoveSCCFile(i);
        }
    }
    return true;
}

// History only grows: outside a conversion, only new entries are written, so editing a stored one
// in memory has no effect on its row. Deletion flags are not looked at here; removing history is
// the work of the delete functions further down.
bool CNimbraDatabase::SaveDefectHistory(CDefect* issue, int32_t recordId) {
    const int32_t count = issue->GetHistoryEventCount();
    for (int32_t i = 1; i <= count; ++i) {
        CDefectHistoryEvent* entry = issue->GetHistoryEvent(i);
        if (entry == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kSaveHistory,
                                         " a defect history record was invalid.");
            return false;
        }
        // A stored entry is never rewritten.
        if (m_nConversionMode == 0 && !entry->IsNew()) {
            continue;
        }
        if (!WriteChild(m_DefectLogTblMgr, entry, recordId)) {
            LogLastTableError(kSaveHistory, m_DefectLogTblMgr);
            return false;
        }
    }
    return true;
}

// Deletes by seeking the parent's first live row again after each deletion, until none is found.
// With rows 4 and 9 the seeks find 4, then 9, then nothing. A parent without rows succeeds at
// once. Nothing is logged here on failure.
bool CNimbraDatabase::DeleteRowsOfParent(CTblMgr& manager, int32_t parentId,
                                         const std::function<bool(int32_t)>& dependents) {
    bool found = false;
    if (!manager.SeekByParentID(parentId, found)) {
        return false;
    }
    while (found) {
        // The id is taken before the deletion because it names the row to delete and is then the
        // owner id that dependents searches by.
        const int32_t id = manager.GetRecordID();
        // An empty function means that the rows own nothing. Otherwise it runs after the row has
        // been deleted, and its failure ends the whole deletion.
        if (!manager.DeleteCurrentRecordFromDatabase(id) || (dependents && !dependents(id))) {
            return false;
        }
        // The seek skips the rows already marked deleted.
        if (!manager.SeekByParentID(parentId, found)) {
            return false;
        }
    }
    return true;
}

// Each deleted event takes its custom values and attachments with it. Those tables know only the
// event's id, so they cannot be cleared by the issue's id.
bool CNimbraDatabase::DeleteDefectEvents(int32_t recordId, CFileAttachmentConverter* converter) {
    return DeleteRowsOfParent(m_DefectEventTblMgr, recordId, [&](int32_t eventId) {
        return DeleteEventCustomValues(eventId) &&
               DeleteFileAttachmentsForOwner(eventId, kAttachmentOwnerEvent, converter);
    });
}

bool CNimbraDatabase::DeleteReportedByRecords(int32_t recordId,
                                              CFileAttachmentConverter* converter) {
    // Has its own loop because DeleteRowsOfParent handles dependents after the row, and here they
    // come first. Each round deletes the report just found and seeks again; the loop ends when the
    // parent has no live row left.
    bool found = false;
    if (!m_ReportedByTblMgr.SeekByParentID(recordId, found)) {
        return false;
    }
    while (found) {
        // Its attachments go before the row.
        if (!DeleteReportedByRecord(m_ReportedByTblMgr.GetRecordID(), converter) ||
            !m_ReportedByTblMgr.SeekByParentID(recordId, found)) {
            return false;
        }
    }
    return true;
}

bool CNimbraDatabase::DeleteReportedByRecord(int32_t recordId,
                                             CFileAttachmentConverter* converter) {
    // The && keeps the row when its attachments could not be deleted, so they are not left without
    // an owner.
    return DeleteFileAttachmentsForOwner(recordId, kAttachmentOwnerReportedBy, converter) &&
           m_ReportedByTblMgr.DeleteRecordFromDatabase(recordId);
}

bool CNimbraDatabase::DeleteSCCFiles(int32_t recordId) {
    return DeleteRowsOfParent(m_SCCFileTblMgr, recordId, nullptr);
}

bool CNimbraDatabase::DeleteSCCFileRecord(int32_t recordId) {
    // An id of -1 belongs to a record that was never stored, and is refused before the table is
    // asked.
    return recordId != -1 && m_SCCFileTblMgr.DeleteRecordFromDatabase(recordId);
}

bool CNimbraDatabase::DeleteDefectCustomValues(int32_t recordId) {
    return DeleteRowsOfParent(m_CustomFieldValueTblMgr, recordId, nullptr);
}

bool CNimbraDatabase::DeleteEventCustomValues(int32_t recordId) {
    // The id is that of an event, in contrast to DeleteDefectCustomValues, which is given the id
    // of an issue.
    return DeleteRowsOfParent(m_CustomEventValueTblMgr, recordId, nullptr);
}

bool CNimbraDatabase::DeleteDefectRecord(int32_t recordId, CFileAttachmentConverter* converter) {
    // The third argument of RunRecordOperation is false here, as it is for the reads, because
    // nothing will be written. The operation is still entered so that its own checks run before
    // the id is reported.
    if (recordId == -1) {
        // Checked after the connection, as every operation does.
        return RunRecordOperation(kDeleteDefect, "CNimbraDatabase::DeleteDefectRecord", false, [&] {
            LogDatabaseMessageWithReason(kLogError, kDeleteDefect, kInvalidId);
            return false;
        });
    }
    return RunRecordOperation(kDeleteDefect, "CNimbraDatabase::DeleteDefectRecord", true, [&] {
        // The dependents go first and the issue's own row last. The history part is a record
        // operation of its own, called from inside this one, so RunRecordOperation has to allow
        // nesting.
        if (!DeleteDefectEvents(recordId, converter) ||
            !DeleteReportedByRecords(recordId, converter) || !DeleteSCCFiles(recordId) ||
            !DeleteDefectHistoryRecordByDefectID(recordId) || !DeleteDefectCustomValues(recordId)) {
            return false;
        }
        if (!m_DefectTblMgr.DeleteRecordFromDatabase(recordId)) {
            LogLastTableError(kDeleteDefect, m_DefectTblMgr);
            return false;
        }
        return true;
    });
}

namespace {

// With a day, a row of a later day stays.
bool IsDeletedByDay(CDefectLogTblMgr& log, const CHVBaseDateTime* day) {
    if (day == nullptr) {
        return true;
    }
    CHVDateTime logged;
    log.GetLogDateTime(logged);
    // The given day itself is included: with 10 March, entries logged on 9 and 10 March go and one
    // from 11 March stays. The time of day plays no part.
    return !day->IsEarlierDay(logged);
}

}  // namespace

// Serves two uses. Without a day it clears an issue's whole history, as DeleteDefectRecord needs;
// with one it keeps the entries of later days. The id is checked inside the operation, so a bad
// one fails only after the operation's own checks.
bool CNimbraDatabase::DeleteDefectHistoryRecordByDefectID(int32_t recordId,
                                                          const CHVBaseDateTime* day) {
    const bool valid = recordId != -1;
    return RunRecordOperation(
        kDeleteLog, "CNimbraDatabase::DeleteDefectHistoryRecordByDefectID", valid, [&] {
            if (!valid) {
                LogDatabaseMessageWithReason(kLogError, kDeleteLog, kInvalidId);
                return false;
            }
            bool found = false;
            if (!m_DefectLogTblMgr.SeekByParentID(recordId, found)) {
                LogLastTableError(kDeleteLog, m_DefectLogTblMgr);
                return false;
            }
            while (found) {
                if (IsDeletedByDay(m_DefectLogTblMgr, day) &&
                    !m_DefectLogTblMgr.DeleteCurrentRecordFromDatabase(
                        m_DefectLogTblMgr.GetRecordID())) {
                    LogLastTableError(kDeleteLog, m_DefectLogTblMgr);
                    return false;
                }
                // Moves on from the current row instead of seeking the parent afresh as
                // DeleteRowsOfParent does. A row kept because of its day would be found by every
                // fresh seek, and the loop would not end.
                if (!m_DefectLogTblMgr.SeekToNextByParentID(recordId, found)) {
                    LogLastTableError(kDeleteLog, m_DefectLogTblMgr);
                    return false;
                }
            }
            return true;
        });
}

// Applies the same day rule to the history of all issues. It walks the table row by row, whatever
// the parent, and needs no seek.
bool CNimbraDatabase::DeleteAllDefectHistory(const CHVBaseDateTime* day) {
    return RunRecordOperation(kDeleteLog, "CNimbraDatabase::DeleteAllDefectHistory", true, [&] {
        if (!MoveToTop(*this, m_DefectLogTblMgr, kDeleteLog)) {
            return false;
        }
        while (!m_DefectLogTblMgr.Eof()) {
            // The walk also meets rows already marked deleted, so these are passed over before
            // their date is looked at.
            if (!m_DefectLogTblMgr.IsDeleted() && IsDeletedByDay(m_DefectLogTblMgr, day) &&
                !m_DefectLogTblMgr.DeleteCurrentRecordFromDatabase(
                    m_DefectLogTblMgr.GetRecordID())) {
                LogLastTableError(kDeleteLog, m_DefectLogTblMgr);
                return false;
            }
            if (!m_DefectLogTblMgr.Skip(1)) {
                break;
            }
        }
        return true;
    });
}

// ---- Reading

namespace {

// The walk over one parent's live rows: each is made, read and handed on.
template <class Record>
bool ReadRowsOfParent(CHalvornDatabase& db, CTblMgr& manager, int32_t parentId,
                      const char* seekFailure, const char* nextFailure,
                      const std::function<void(std::unique_ptr<Record>)>& hand) {
    // Each record is filled before it is handed on, and the callback then owns it. The callback
    // must leave this manager on its row, since the next seek continues from there. After a
    // failure the records already handed on stay with their owner.
    bool found = false;
    if (!manager.SeekByParentID(parentId, found)) {
        db.LogDatabaseMessage(kLogError, seekFailure, manager.GetLastErrorCode());
        return false;
    }
    while (found) {
        auto record = std::make_unique<Record>();
        if (!manager.ReadCurrentRecord(record.get())) {
            db.LogTableErrors({&manager});
            return false;
        }
        hand(std::move(record));
        if (!manager.SeekToNextByParentID(parentId, found)) {
            db.LogDatabaseMessage(kLogError, nextFailure, manager.GetLastErrorCode());
            return false;
        }
    }
    return true;
}

// A parent's values, its list grown once to its final size.
void AddValues(CCustomValueList& values, std::vector<std::unique_ptr<CCustomValue>>& read) {
    // Moving the values out leaves null pointers in the vector, so a caller that uses it again has
    // to clear it first.
    values.Reserve(static_cast<uint32_t>(read.size()));
    for (std::unique_ptr<CCustomValue>& value : read) {
        values.AddValue(std::move(value));
    }
}

// A parent's custom values, all read before the first goes to its list, so
// the list grows once to its final size.
bool ReadCustomValuesOfParent(CHalvornDatabase& db, CTblMgr& manager, int32_t parentId,
                              const char* seekFailure, const char* nextFailure,
                              CCustomValueList& list) {
    // Kept between parents: a load reads millions of values.
    thread_local std::vector<std::unique_ptr<CCustomValue>> read;
    // Clearing keeps the vector's capacity, which is the point of holding on to it between
    // parents. Being thread_local, it is not shared between threads, but this function must not be
    // entered again from within its own read.
    read.clear();
    if (!ReadRowsOfParent<CCustomValue>(
            db, manager, parentId, seekFailure, nextFailure,
            [&](std::unique_ptr<CCustomValue> value) { read.push_back(std::move(value)); })) {
        // Frees the values read so far. The parent's list has not been touched yet, so it gets
        // either all of its values or none.
        read.clear();
        return false;
    }
    AddValues(list, read);
    read.clear();
    return true;
}

// The owners hand their attachment lists out read-only; the reader fills
// the list of an owner it holds itself.
CFileAttachmentList* Filled(const CFileAttachmentList& list) {
    // Dropping the const is allowed because the lists belong to records that were not created
    // const. Use it only for owners this code may change.
    return const_cast<CFileAttachmentList*>(&list);
}

}  // namespace

// Reads all event rows first, then sorts them, then adds them, so a failed row read leaves the
// issue without events. Values and attachments follow in a second pass over the issue's list, once
// the events are in place.
bool CNimbraDatabase::ReadDefectEvents(CDefect* issue) {
    bool found = false;
    const int32_t issueId = issue->GetRecordID();
    if (!m_DefectEventTblMgr.SeekByParentID(issueId, found)) {
        LogDatabaseMessage(kLogError, "Unable to seek on the defect event table",
                           m_DefectEventTblMgr.GetLastErrorCode());
        return false;
    }
    std::vector<std::unique_ptr<CDefectEvent>> read;
    while (found) {
        auto event = std::make_unique<CDefectEvent>();
        if (!m_DefectEventTblMgr.ReadCurrentRecord(event.get())) {
            LogDatabaseMessageWithReason(kLogError, kReadEvent, "reading a defect event failed");
            return false;
        }
        // The rows were found by their parent, and the issue's id is set on the event here by the
        // reader.
        event->SetDefectID(issueId);
        read.push_back(std::move(event));
        if (!m_DefectEventTblMgr.SeekToNextByParentID(issueId, found)) {
            LogDatabaseMessage(kLogError, "Unable to seek next on the defect event table",
                               m_DefectEventTblMgr.GetLastErrorCode());
            return false;
        }
    }
    SortByAddOrder(read);
    for (std::unique_ptr<CDefectEvent>& event : read) {
        issue->AddEvent(std::move(event), false, nullptr);
    }
    // Goes by the issue's list, because the pointers in the local vector were moved from when the
    // events were added.
    for (int32_t i = 1; i <= issue->GetEventCount(); ++i) {
        CDefectEvent* event = issue->GetEvent(i);
        if (!ReadEventCustomValues(event) ||
            !ReadFileAttachments(Filled(event->GetFileAttachments()), event->GetRecordID(),
                                 kAttachmentOwnerEvent)) {
            LogDatabaseMessageWithReason(kLogError, kReadEvent,
                                         "reading the defect event's child objects failed");
            return false;
        }
    }
    return true;
}

bool CNimbraDatabase::ReadReportedByRecords(CDefect* issue) {
    if (!ReadRowsOfParent<CReportedByRecord>(*this, m_ReportedByTblMgr, issue->GetRecordID(),
                                             "Unable to seek on the reported by table",
                                             "Unable to seek next on the reported by table",
                                             [&](std::unique_ptr<CReportedByRecord> record) {
                                                 issue->AddReportedByRecord(std::move(record),
                                                                            false);
                                             })) {
        return false;
    }
    // Attachments wait until the walk over the report rows is complete, and are then found by each
    // report's id and the owner kind.
    for (int32_t i = 1; i <= issue->GetReportedByCount(); ++i) {
        CReportedByRecord* record = issue->GetReportedByRecord(i);
        if (!ReadFileAttachments(Filled(record->GetFileAttachments()), record->GetRecordID(),
                                 kAttachmentOwnerReportedBy)) {
            return false;
        }
    }
    return true;
}

bool CNimbraDatabase::ReadDefectCustomValues(CDefect* issue) {
    return ReadCustomValuesOfParent(*this, m_CustomFieldValueTblMgr, issue->GetRecordID(),
                                    "Unable to seek on the custom value table",
                                    "Unable to seek next on the custom value table",
                                    *issue->GetCustomValueList());
}

bool CNimbraDatabase::ReadEventCustomValues(CHVEvent* event) {
    return ReadCustomValuesOfParent(*this, m_CustomEventValueTblMgr, event->GetRecordID(),
                                    "Unable to seek on the defect event custom value table",
                                    "Unable to seek next on the defect event custom value table",
                                    event->GetCustomValueList());
}

bool CNimbraDatabase::ReadSCCFiles(CDefect* issue) {
    return ReadRowsOfParent<SCCFileRecord>(
        *this, m_SCCFileTblMgr, issue->GetRecordID(), "Unable to seek on the SCC file table",
        "Unable to seek next on the SCC file table",
        [&](std::unique_ptr<SCCFileRecord> record) { issue->AddSCCFile(std::move(record)); });
}

bool CNimbraDatabase::ReadDefectHistory(CDefect* issue) {
    return ReadRowsOfParent<CDefectHistoryEvent>(*this, m_DefectLogTblMgr, issue->GetRecordID(),
                                                 "Unable to seek on the defect history table",
                                                 "Unable to seek to next on the defect log table ",
                                                 [&](std::unique_ptr<CDefectHistoryEvent> entry) {
                                                     issue->AddHistoryEvent(std::move(entry));
                                                 });
}

// A default range stands for the whole project, so this takes the path that reads the child tables
// in one walk each.
bool CNimbraDatabase::ReadAllDefectsIntoDefectList(CDefectList* list, const CWorkflow* workflow) {
    return ReadDefectsInIdRange(list, workflow, CIssueIdRange());
}

bool CNimbraDatabase::ReadDefectRecordIds(std::vector<int32_t>& ids) {
    // Emptied before the operation starts, so that a failure to get that far does not leave ids
    // from an earlier call.
    ids.clear();
    return RunRecordOperation(kReadDefects, "CNimbraDatabase::ReadDefectRecordIds", false, [&] {
        if (!IsNativeConnectionType(m_nConnectionType)) {
            if (!m_DefectTblMgr.ReadAllDefectRecordIds(ids)) {
                LogTableErrors({&m_DefectTblMgr});
                return false;
            }
            return true;
        }
        if (!MoveToTop(*this, m_DefectTblMgr, kReadDefects)) {
            return false;
        }
        // Returning true keeps the walk going. Only live rows reach the callback, so ids of
        // deleted issues are not listed.
        ForEachLiveRowFromHere(m_DefectTblMgr, [&] {
            ids.push_back(m_DefectTblMgr.GetRecordID());
            return true;
        });
        // The native walk gives the rows in table order, which need not be id order, so the ids
        // are sorted here. The relational branch above returns them as its query gave them.
        std::sort(ids.begin(), ids.end());
        return true;
    });
}

// Checks the list, sets its sort order and then leaves the reading to the native or the relational
// reader. Both rely on that order, since they sort the list and look issues up in it by record id.
bool CNimbraDatabase::ReadDefectsInIdRange(CDefectList* list, const CWorkflow* workflow,
                                           const CIssueIdRange& range) {
    return RunRecordOperation(kReadDefects, "CNimbraDatabase::ReadDefectsInIdRange", false, [&] {
        // Null and non-empty lists share one refusal. Issues already present would be mixed with
        // those read and finished a second time.
        if (list == nullptr || list->GetCount() != 0) {
            LogDatabaseMessageWithReason(kLogError, kReadDefects,
                                         "the specified list is not empty.");
            return false;
        }
        // Counting the table's rows for each batch would cost a walk of it.
        if (range.IsWhole()) {
            ReserveListCapacity(&m_DefectTblMgr, list, 100, 10);
        }
        // Must be set before either reader runs: their own Sort calls use these fields, and
        // FindItemByRecordID then depends on the result.
        list->SetPrimarySortField(kSortByRecordId);
        list->SetPrimarySortDirection(1);
        list->SetSecondarySortField(kSortByRecordId);
        list->SetSecondarySortDirection(1);
        const bool ok = IsNativeConnectionType(m_nConnectionType)
                            ? ReadNativeDefects(list, workflow, range)
                            : ReadRDBMSDefects(list, workflow, range);
        // Sorts after a failure as well, so a list holding only part of the issues is still in
        // record-id order for the caller.
        list->Sort();
        return ok;
    });
}

namespace {

// Records by record id, for the children that name them.
template <class Record>
class CById {
public:
    // Takes no ownership. The id is copied at this moment, so a record must already have its final
    // id when it is added.
    void Add(Record* record) { m_records.emplace_back(record->GetRecordID(), record); }
    void Sort() {
        std::sort(m_records.begin(), m_records.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // Needs a Sort after the last Add. With ids 3, 8 and 12, a search for 8 lands on it. A search
    // for 9 lands on 12, whose id differs, and one for 20 runs off the end; both give null.
    Record* Find(int32_t id) const {
        const auto found = std::lower_bound(m_records.begin(), m_records.end(), id,
                                            [](const std::pair<int32_t, Record*>& entry,
                                               int32_t key) { return entry.first < key; });
        return found != m_records.end() && found->first == id ? found->second : nullptr;
    }

private:
    std::vector<std::pair<int32_t, Record*>> m_records;
};

// One walk of a child table in its parent tag's order: each live row is
// made and read, and each parent's rows go together to hand with the
// parent's id. A parent's rows come in the order its seeks give them.
template <class Record>
bool ReadRowsByParent(
    CHalvornDatabase& db, CTblMgr& manager,
    const std::function<void(int32_t, std::vector<std::unique_ptr<Record>>&)>& hand) {
    // Collects rows until the parent changes. For parents 5, 5, 8 the third row hands over the two
    // rows of 5, and the single row of 8 goes after the walk.
    std::vector<std::unique_ptr<Record>> rows;
    int32_t parent = -1;
    bool read = true;
    const bool walked = manager.ForEachRowByParent([&](int32_t parentId) {
        // The test for empty rows keeps the first row from handing over a group for the starting
        // value -1.
        if (parentId != parent && !rows.empty()) {
            hand(parent, rows);
            rows.clear();
        }
        parent = parentId;
        auto record = std::make_unique<Record>();
        if (!manager.ReadCurrentRecord(record.get())) {
            // The failed read is kept in a flag of its own, since returning false is also the way
            // to stop the walk and its result alone might not tell the two apart.
            read = false;
            return false;
        }
        rows.push_back(std::move(record));
        return true;
    });
    if (!walked || !read) {
        db.LogTableErrors({&manager});
        return false;
    }
    // No further row follows to announce the end of the last parent, so its group is handed over
    // here.
    if (!rows.empty()) {
        hand(parent, rows);
    }
    return true;
}

}  // namespace

// Reads every child table once instead of seeking for each issue. The first stage covers rows
// owned by issues and notes each event and report by id; the second uses those notes to place
// custom values and attachments. The list must already be sorted by record id.
bool CNimbraDatabase::ReadNativeChildrenOfAll(CDefectList& list) {
    // The list is sorted by record id, so its issues are found by bisection.
    const auto issueOf = [&](int32_t id) {
        return static_cast<CDefect*>(list.FindItemByRecordID(id));
    };
    CById<CDefectEvent> events;
    CById<CReportedByRecord> reports;
    const bool issueRows =
        ReadRowsByParent<CDefectEvent>(
            *this, m_DefectEventTblMgr,
            [&](int32_t parent, std::vector<std::unique_ptr<CDefectEvent>>& read) {
                CDefect* issue = issueOf(parent);
                if (issue == nullptr) {
                    // A parent that is not in the list, such as a deleted issue, has its rows
                    // dropped without an error. ReadRowsByParent clears the vector and so frees
                    // them.
                    return;
                }
                SortByAddOrder(read);
                for (std::unique_ptr<CDefectEvent>& event : read) {
                    event->SetDefectID(parent);
                    // Noted before the move below, which would leave a null pointer here. The
                    // event itself stays at its address when the issue takes it over, so the noted
                    // pointer remains good.
                    events.Add(event.get());
                    issue->AddEvent(std::move(event), false, nullptr);
                }
            }) &&
        ReadRowsByParent<CCustomValue>(
            *this, m_CustomFieldValueTblMgr,
            [&](int32_t parent, std::vector<std::unique_ptr<CCustomValue>>& read) {
                if (CDefect* issue = issueOf(parent)) {
                    AddValues(*issue->GetCustomValueList(), read);
                }
            }) &&
        ReadRowsByParent<CReportedByRecord>(
            *this, m_ReportedByTblMgr,
            [&](int32_t parent, std::vector<std::unique_ptr<CReportedByRecord>>& read) {
                if (CDefect* issue = issueOf(parent)) {
                    for (std::unique_ptr<CReportedByRecord>& record : read) {
                        reports.Add(record.get());
                        issue->AddReportedByRecord(std::move(record), false);
                    }
                }
            }) &&
        ReadRowsByParent<SCCFileRecord>(
            *this, m_SCCFileTblMgr,
            [&](int32_t parent, std::vector<std::unique_ptr<SCCFileRecord>>& read) {
                if (CDefect* issue = issueOf(parent)) {
                    for (std::unique_ptr<SCCFileRecord>& record : read) {
                        issue->AddSCCFile(std::move(record));
                    }
                }
            }) &&
        ReadRowsByParent<CDefectHistoryEvent>(
            *this, m_DefectLogTblMgr,
            [&](int32_t parent, std::vector<std::unique_ptr<CDefectHistoryEvent>>& read) {
                if (CDefect* issue = issueOf(parent)) {
                    for (std::unique_ptr<CDefectHistoryEvent>& entry : read) {
                        issue->AddHistoryEvent(std::move(entry));
                    }
                }
            });
    if (!issueRows) {
        return false;
    }
    // Both indexes are complete now and must be sorted before the first Find below.
    events.Sort();
    reports.Sort();
    const bool ownedRows = ReadRowsByParent<CCustomValue>(
        *this, m_CustomEventValueTblMgr,
        [&](int32_t parent, std::vector<std::unique_ptr<CCustomValue>>& read) {
            if (CDefectEvent* event = events.Find(parent)) {
                AddValues(event->GetCustomValueList(), read);
            }
        });
    if (!ownedRows) {
        return false;
    }
    // An attachment's owner is an event or a report, told by its kind.
    bool read = true;
    // Attachments are placed row by row and not through ReadRowsByParent, since an event and a
    // report may both have id 7. Grouping by owner id alone would put their attachments together.
    const bool walked = m_FileAttachmentTblMgr.ForEachRowByParent([&](int32_t owner) {
        const int32_t kind = m_FileAttachmentTblMgr.GetEntityType();
        CHVEvent* event = kind == kAttachmentOwnerEvent ? events.Find(owner) : nullptr;
        CReportedByRecord* report =
            kind == kAttachmentOwnerReportedBy ? reports.Find(owner) : nullptr;
        // An owner of another kind, or one that was not loaded, has its row passed over; returning
        // true goes on to the next.
        if (event == nullptr && report == nullptr) {
            return true;
        }
        auto attachment = std::make_unique<CFileAttachment>();
        // The && appends only an attachment that was read properly. A failure in either step sets
        // read to false, which stops the walk and is reported below.
        read = m_FileAttachmentTblMgr.ReadCurrentRecord(attachment.get()) &&
               Filled(event != nullptr ? event->GetFileAttachments() : report->GetFileAttachments())
                   ->Append(std::move(attachment));
        return read;
    });
    if (!walked || !read) {
        LogTableErrors({&m_FileAttachmentTblMgr});
        return false;
    }
    return true;
}

bool CNimbraDatabase::ReadNativeDefects(CDefectList* list, const CWorkflow* workflow,
                                        const CIssueIdRange& range) {
    // A range is walked in record-id order from its first id.
    const bool whole = range.IsWhole();
    // A whole project starts at the top of the table. A range from 101 to 200 seeks the first row
    // after id 100, because that seek excludes the id it is given. The 1 is not taken off when the
    // range starts at the default's first id, which has nothing below it to seek from.
    if (whole) {
        if (!MoveToTop(*this, m_DefectTblMgr, kReadDefects)) {
            return false;
        }
    } else if (!m_DefectTblMgr.SeekToFirstAfterRecordID(
                   range.first > CIssueIdRange().first ? range.first - 1 : range.first)) {
        LogTableErrors({&m_DefectTblMgr});
        return false;
    }
    while (!m_DefectTblMgr.Eof()) {
        // Leaving at the first id past the range is right only because a range is walked in id
        // order. The whole walk has no such order and runs to the end.
        if (!whole && m_DefectTblMgr.GetRecordID() > range.last) {
            break;
        }
        if (!m_DefectTblMgr.IsDeleted()) {
            auto issue = std::make_unique<CDefect>();
            if (!m_DefectTblMgr.ReadCurrentRecord(issue.get())) {
                LogDatabaseMessageWithReason(kLogError, kReadDefects,
                                             "reading the defect object failed");
                return false;
            }
            // A whole project's children are read afterwards, a table at a time.
            if (!whole && !ReadChildrenOfDefect(issue.get())) {
                return false;
            }
            if (!whole) {
                // For a range the children are complete at this point, so the issue can be
                // finished before it goes to the list.
                FinishReadDefect(*issue, workflow);
            }
            // The list takes over the issue, and release keeps the unique_ptr from deleting it as
            // well.
            list->AddItem(issue.release());
        }
        if (!m_DefectTblMgr.Skip(1)) {
            break;
        }
    }
    if (!whole) {
        return true;
    }
    // The child reader finds issues by bisection, so the list is sorted before it runs; the
    // caller's Sort would come too late.
    list->Sort();
    if (!ReadNativeChildrenOfAll(*list)) {
        LogDatabaseMessageWithReason(kLogError, kReadDefects,
                                     "reading the defect's child objects failed");
        return false;
    }
    // The finishing step needs events and reports, so for a whole project it waits until every
    // table has been read.
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        FinishReadDefect(*list->GetDefectAt(i), workflow);
    }
    return true;
}

bool CNimbraDatabase::ReadChildrenOfDefect(CDefect* issue) {
    // Any part that fails gives the same general message here, after whatever the part logged
    // itself.
    if (!ReadDefectEvents(issue) || !ReadDefectCustomValues(issue) ||
        !ReadReportedByRecords(issue) || !ReadSCCFiles(issue) || !ReadDefectHistory(issue)) {
        LogDatabaseMessageWithReason(kLogError, kReadDefects,
                                     "reading the defect's child objects failed");
        return false;
    }
    return true;
}

// Sets what follows from the children, so call it only after events and reports are in the issue.
// Without a workflow the state stays as it was read.
void CNimbraDatabase::FinishReadDefect(CDefect& issue, const CWorkflow* workflow) {
    if (workflow != nullptr) {
        issue.UpdateStateFromEvents(workflow);
    }
    issue.CopyFirstReportedByFields();
}

// Each table read once; the children find their issue by record id in the
// list sorted by it.
bool CNimbraDatabase::ReadRDBMSDefects(CDefectList* list, const CWorkflow* workflow,
                                       const CIssueIdRange& range) {
    // The issues own the reported-by records this list only collects.
    CReportedByRecordList reports;
    // Empties the borrowed list on every way out of the function. It is declared after reports and
    // therefore destroyed before it, so the list has no records left when it goes, and they stay
    // with their issues.
    struct CBorrowed {
        CReportedByRecordList& list;
        ~CBorrowed() {
            if (list.GetCount() > 0) {
                list.RemoveItems(list.GetCount(), 1);
            }
        }
    } borrowed{reports};
    if (!m_DefectTblMgr.ReadAllDefectsIntoList(list, range)) {
        LogTableErrors({&m_DefectTblMgr});
        return false;
    }
    // The reads below attach their rows to issues looked up by record id, so the order has to be
    // right before the first of them.
    list->Sort();
    // Reports are read here, ahead of the attachments, because the attachment read further down
    // looks for its owners in the list this call fills.
    if (!m_ReportedByTblMgr.ReadAllReportedByIntoDefects(*list, reports, range) ||
        !m_DefectLogTblMgr.ReadAllLogEntriesIntoDefects(list, range) ||
        !m_SCCFileTblMgr.ReadAllSCCFilesIntoDefects(*list, range) ||
        !m_CustomFieldValueTblMgr.ReadAllCustomFieldValuesIntoDefects(list, range)) {
        LogTableErrors(
            {&m_ReportedByTblMgr, &m_DefectLogTblMgr, &m_SCCFileTblMgr, &m_CustomFieldValueTblMgr});
        return false;
    }
    CDefectEventLoadList events;
    if (!m_DefectEventTblMgr.ReadAllEventsIntoEventList(&events, range)) {
        LogTableErrors({&m_DefectEventTblMgr});
        return false;
    }
    // Values and attachments find their event by record id, so the events are put in that order
    // before they are read.
    events.SetPrimarySortField(kSortByRecordId);
    events.Sort();
    if (!m_CustomEventValueTblMgr.ReadAllCustomFieldValuesIntoEvents(&events, range) ||
        !m_FileAttachmentTblMgr.ReadAllFileAttachmentsIntoLists(reports, events, range)) {
        LogTableErrors({&m_CustomEventValueTblMgr, &m_FileAttachmentTblMgr});
        // The load list does not own its events.
        for (ArrayIndexT i = 1; i <= events.GetCount(); ++i) {
            // No issue has taken the events yet at this point, so they have to be deleted by hand.
            delete events.GetEventAt(i);
        }
        return false;
    }
    // Copies the pointers out in record-id order, so the stable sort below leaves events with
    // equal add orders in that order, as on the native path.
    std::vector<CDefectEvent*> ordered;
    ordered.reserve(events.GetCount());
    for (ArrayIndexT i = 1; i <= events.GetCount(); ++i) {
        ordered.push_back(events.GetEventAt(i));
    }
    SortByAddOrder(ordered);
    for (CDefectEvent* loaded : ordered) {
        // Takes ownership before the parent is looked up, so an event without a parent is freed
        // when the loop goes on to the next.
        std::unique_ptr<CDefectEvent> event(loaded);
        auto* issue = static_cast<CDefect*>(list->FindItemByRecordID(event->GetDefectID()));
        // An event whose issue is not in the list costs only a warning; the load goes on and can
        // still succeed.
        if (issue == nullptr) {
            CNBString text;
            text.Format(80, "Unable to find the parent defect for event with ID %d",
                        event->GetDefectID());
            LogDatabaseMessage(kLogWarning, text.GetText());
            continue;
        }
        issue->AddEvent(std::move(event), false, nullptr);
    }
    // Comes last because the state and the copied report fields depend on the events and reports
    // added above.
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        FinishReadDefect(*list->GetDefectAt(i), workflow);
    }
    return true;
}
