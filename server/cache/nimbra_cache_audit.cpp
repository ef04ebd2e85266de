// The audit trail of issues: what one entry records of a change, and how it
// is stored. Callers hold the cache's write lock and database mutex.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/files/mem_file.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/items/audit_event.h"
#include "model/items/electronic_signature.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/user_base.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/xml/xml_output_file.h"

namespace {

// Limits the finished text, label and number together.
constexpr int32_t kMaxNumberTextLength = 255;
// An initial entry is the server's own doing.
constexpr int32_t kInitialEntrySource = 11;
constexpr int32_t kInitialEntryType = 18;
// The merge's deletion of a merged issue.
constexpr int32_t kModificationMergedDeletion = 9;

// The macro is replaced with the project's own label when the entry is built; with the label
// "Defect" the text ends in "initial Defect entry."
constexpr const char* kInitialDescription =
    "This record added automatically for initial %DFUS_L% entry.";

// Types count from 1, so type 1 reads index 0 and type 16 the last text, while 0 or 17 gets the
// general sentence. The position in the table is the type: a new text belongs at the end, as
// inserting one would shift the meaning of those after it.
const char* DescriptionOfModificationType(int32_t type) {
    static constexpr const char* kDescriptions[] = {
        "%DFUS_L% was saved from the defect edit screen.",
        "%DFUS_L% had event added from list window.",
        "%DFUS_L% was renumbered.",
        "%DFUS_L% was changed via Bulk Change function.",
        "%DFUS_L% was merged with another %DFUS_L%.",
        "%DFUS_L% was duplicated from another %DFUS_L%.",
        "%DFUS_L% was deleted from the list window.",
        "%DFUS_L% had its historical information deleted.",
        "%DFUS_L% was deleted after being merged with another %DFUS_L%.",
        "%DFUS_L% was added from XML Import function.",
        "%DFUS_L% was added from Text Import function.",
        "%DFUS_L% was added manually from a Fenlark file.",
        "%DFUS_L% was added automatically from an e-mail import.",
        "%DFUS_L% was added automatically from a Fenlark file.",
        "%DFUS_L% was added from Postrill entry.",
        "%DFUS_L% was assigned a number.",
    };
    constexpr int32_t count = static_cast<int32_t>(std::size(kDescriptions));
    return type >= 1 && type <= count ? kDescriptions[type - 1] : "%DFUS_L% record was saved";
}

// The deleted issue is gone: its snapshot would say nothing.
bool IsDeletionType(int32_t type) {
    return type == kSignedOperationDelete || type == kModificationMergedDeletion;
}

}  // namespace

// Replaces whatever out held, which lets callers reuse one string for several texts.
void CNimbraDbCache::ExpandAuditLabels(const char* text, CNBString& out) const {
    out.Assign(text);
    m_pLookup->ReplaceLabelMacros(out);
}

// Writes who made the change and which issue it concerns. An id without a user still gives a
// complete entry, with "Unknown User" and an empty login name. Issue 7 under the label "Defect" is
// identified as "Defect Number: 7".
void CNimbraDbCache::FillAuditUserAndRecord(CAuditEvent& event, const CDefect& issue,
                                            int32_t userId) const {
    const CUserBase* user = m_pLookup->FindUser(userId);
    CNBString fullName;
    if (user) {
        user->GetFullNameLastFirst(fullName);
        event.SetLoginName(user->GetLoginName());
    } else {
        fullName.Assign("Unknown User");
        event.SetLoginName("");
    }
    event.SetFullName(fullName);
    event.SetEntityType(kItemKindDefect);
    event.SetEntityId(issue.GetRecordID());
    // The labels go in first: a label holding '%' must not act as a format.
    CNBString number;
    ExpandAuditLabels("%DFUS_L% Number: ", number);
    number.AppendInt(issue.GetDefectNum());
    // Cut after the number is appended, so a very long label pushes the number out: a label of 300
    // characters leaves its first 255 and no number.
    number.Truncate(kMaxNumberTextLength);
    event.SetEntityIdentification(number);
}

// Renders one issue as XML, either whole when includedFields is null or limited to the listed
// fields. The result is assigned only after the footer is written, so a failure leaves xml empty
// and never half a document.
bool CNimbraDbCache::WriteDefectAuditXml(const CDefect& issue,
                                         const CAdvDynamicArray* includedFields, CNBString& xml) {
    xml.Empty();
    // The issue alone as the writer's record list: the version written may
    // not be (or no longer be) the cached one.
    CItemToZazizList records(kItemKindDefect, 0);
    // The issue belongs to the caller; a list that owned it would delete it when this function
    // returns.
    records.SetOwnsItems(false);
    records.AddItem(const_cast<CDefect*>(&issue));
    CNBMemFile memory;
    if (!memory.Open(kNBOpenEmpty)) {
        return false;
    }
    CXMLOutputFile writer(&memory, *this, nullptr, false, nullptr, includedFields, nullptr,
                          &records, false, nullptr, true);
    // The three parts must be written in this order, and the first failure stops the rest.
    // WriteDefects reports failure as a negative number, the other two as false.
    if (!writer.WriteFileHeader() || writer.WriteDefects() < 0 || !writer.WriteFileFooter()) {
        return false;
    }
    // The length comes from the memory file, so the bytes need no terminator.
    xml.AssignBytes(reinterpret_cast<const char*>(memory.GetBytes()),
                    static_cast<int32_t>(memory.GetLength()));
    return true;
}

// Stores the previous version whole, as the starting point of the trail. The entry carries the
// user and time of the change that prompted it, not those of the previous version's own last
// change.
int32_t CNimbraDbCache::StoreInitialAuditEvent(const CDefect& previous, int32_t userId,
                                               const CHVBaseDateTime& when) {
    CAuditEvent initial;
    FillAuditUserAndRecord(initial, previous, userId);
    CNBString text;
    WriteDefectAuditXml(previous, nullptr, text);
    initial.SetChanges(text);
    CNBLookup::GetModificationSourceName(kInitialEntrySource, text);
    initial.SetModSource(text);
    CNBLookup::GetModificationTypeName(kInitialEntryType, text);
    initial.SetModType(text);
    ExpandAuditLabels(kInitialDescription, text);
    initial.SetAutoReason(text);
    initial.SetDateTime(when);
    return SaveAuditLogEvent(&initial);
}

// Fills the entry for a change, with the whole issue or only its changed fields. It can also write
// to the database, through the initial entry, so it needs the callers' locks even when the
// finished event is never stored.
void CNimbraDbCache::BuildDefectAuditEvent(CAuditEvent& event, const CDefect& issue,
                                           const CDefect* previous, int32_t userId, bool isNew,
                                           CNBUserSession* /*session*/) {
    const CNBDbOptions& options = *m_pOptions;
    // Before the trail was switched on nothing recorded the previous
    // version: an initial entry does, and this one holds the whole issue.
    std::unique_ptr<CAdvDynamicArray> changedFields;
    // Equal dates count as before the trail, so a version last changed exactly at its start gets
    // an initial entry too. That entry is saved here, ahead of the caller's, so it comes first in
    // the log.
    if (previous &&
        previous->GetDateModified().Compare(options.GetDate(kOptAuditTrailStart), true) <= 0) {
        StoreInitialAuditEvent(*previous, userId, issue.GetDateModified());
    } else if (previous && !isNew && !options.GetFlag(kOptLogAllDefectData)) {
        // Allocated only when the entry may be limited to the changed fields. In the other cases
        // the pointer stays null, which makes the XML writer put out the whole issue.
        changedFields = std::make_unique<CAdvDynamicArray>(sizeof(int32_t));
        CNBString changes;
        bool wholeRecord = false;
        CDefect::BuildDefectChangeText(m_pLookup.get(), *previous, issue, changes,
                                       m_pWorkflow.get(), wholeRecord, changedFields.get());
        // The comparison can ask for the whole issue after all; dropping the list brings that
        // about.
        if (wholeRecord) {
            changedFields.reset();
        }
    }

    FillAuditUserAndRecord(event, issue, userId);
    const CElectronicSignature* signature = issue.GetElectronicSignature();
    CNBString text;
    // For a signed deletion the text stays empty, and the entry is stored without a snapshot.
    if (!signature || !IsDeletionType(signature->GetReservedB())) {
        WriteDefectAuditXml(issue, changedFields.get(), text);
    }
    event.SetChanges(text);

    // A signature's date comes first. Without a signature the issue's modification date serves,
    // unless the project requires signatures: then the date is left unset.
    if (signature) {
        event.SetDateTime(signature->GetDateSigned());
    } else if (!options.GetFlag(kOptSignaturesRequired)) {
        event.SetDateTime(issue.GetDateModified());
    } else {
        event.SetDateTime(CHVDateTime());
    }
    // The remaining fields all come from the signature, so an unsigned change leaves the hash,
    // reasons, source and type as they were in the event.
    if (!signature) {
        return;
    }
    event.SetHash(signature->GetSignatureText());
    event.SetManualReason(signature->GetMeaning());
    // The signature carries the source of the change in its completion flag and the type in
    // GetReservedB, which also selects the description below.
    CNBLookup::GetModificationSourceName(signature->GetCompletionFlag(), text);
    event.SetModSource(text);
    CNBLookup::GetModificationTypeName(signature->GetReservedB(), text);
    event.SetModType(text);
    ExpandAuditLabels(DescriptionOfModificationType(signature->GetReservedB()), text);
    event.SetAutoReason(text);
}

// Returns 0 on success, the database status if the save failed and 1 after an exception, so
// nothing is thrown at the caller.
int32_t CNimbraDbCache::SaveAuditLogEvent(CAuditEvent* event) {
    try {
        int32_t rows = -1;
        if (!m_database.SaveAuditLogEvent(event, rows)) {
            return GetDatabaseStatus();
        }
        // The new entry's id counts the rows; no limit is -1, which no count
        // exceeds when both are read unsigned.
        if (static_cast<uint32_t>(rows) >
            static_cast<uint32_t>(m_pOptions->GetMaxAuditTrailRows())) {
            // With a limit of 1000 the entry with id 1000 passes quietly and 1001 wakes the
            // thread. The entry is stored by then, so the result is still 0.
            WakeMaintThread();
        }
        return 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::SaveAuditLogEvent");
        return 1;
    }
}

// Builds and saves in one step. The previous version may be null; the entry then holds the whole
// issue and no initial entry is made.
int32_t CNimbraDbCache::StoreDefectAuditEvent(const CDefect& issue, const CDefect* previous,
                                              int32_t userId, bool isNew, CNBUserSession* session) {
    try {
        CAuditEvent event;
        BuildDefectAuditEvent(event, issue, previous, userId, isNew, session);
        return SaveAuditLogEvent(&event);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::StoreDefectAuditEvent");
        return 1;
    }
}
