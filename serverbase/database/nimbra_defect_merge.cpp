// Renumbering stored issues and merging issues into one, with the lists
// the project cache fills for them.

#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/hv_lookup.h"
#include "model/items/defect_history_event.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "serverbase/database/defect_merge_lists.h"
#include "serverbase/database/nimbra_database.h"

namespace {

// Once only; empty entries, or false when memory is short.
template <class Entry>
bool AllocateEntries(std::unique_ptr<Entry[]>& entries, int32_t count) {
    // A second call is refused, so pointers handed out by GetEntry are never left dangling by a
    // new array.
    if (entries || count < 0) {
        return false;
    }
    // The nothrow form returns null when memory is short. A count of 0 still yields a non-null
    // array, so an empty list also counts as allocated.
    entries.reset(new (std::nothrow) Entry[static_cast<size_t>(count)]);
    return entries != nullptr;
}

}  // namespace

// The count covers all entries at once, still blank; the caller fills them in through GetEntry. On
// failure the count stays as it was.
bool CRenumberList::Allocate(int32_t count) {
    if (!AllocateEntries(m_pEntries, count)) {
        return false;
    }
    m_nCount = count;
    return true;
}

// Can only shrink the list. After going from 5 entries to 3, a request for 4 is refused even
// though the array still has room for 5.
bool CRenumberList::SetCount(int32_t count) {
    if (count > m_nCount || count < 0) {
        return false;
    }
    m_nCount = count;
    return true;
}

// Counts from 0 and answers nullptr outside the current count, including for entries cut off by
// SetCount. The entry stays owned by the list.
CRenumberEntry* CRenumberList::GetEntry(int32_t index) const {
    return index >= 0 && index < m_nCount ? &m_pEntries[index] : nullptr;
}

// A linear search; if a record id occurs twice, the first entry is returned.
CRenumberEntry* CRenumberList::FindEntry(int32_t recordId) const {
    for (int32_t i = 0; i < m_nCount; ++i) {
        if (m_pEntries[i].m_nRecordId == recordId) {
            return &m_pEntries[i];
        }
    }
    return nullptr;
}

// Sets the room and not the count: unlike a CRenumberList, this list starts empty and grows
// through Append and AddDefect.
bool CMergeList::Allocate(int32_t capacity) {
    if (!AllocateEntries(m_pEntries, capacity)) {
        return false;
    }
    m_nCapacity = capacity;
    return true;
}

bool CMergeList::Append(const CMergeEntry& entry) {
    if (m_nCount >= m_nCapacity) {
        return false;
    }
    m_pEntries[m_nCount++] = entry;
    return true;
}

// Keeps the issue with the lowest non-zero number aside in m_held and appends the others. Numbers
// 7, 0 and 3 in that order: 7 is held, 0 is appended, then 3 takes over and 7 is appended, leaving
// 0 and 7 in the list. Equal numbers, two zeros included, are decided by the lower record id.
bool CMergeList::AddDefect(CDefect* issue, int32_t value) {
    // Checked even for an issue that will be held, which guarantees a slot for the one it
    // displaces. Three issues need a capacity of two; with a capacity of zero even the first is
    // refused.
    if (issue == nullptr || m_nCount >= m_nCapacity) {
        return false;
    }
    const CMergeEntry entry{issue->GetRecordID(), issue->GetDefectNum(), value, issue};
    // Compared as unsigned, so a negative number counts as very large: -1 becomes 4294967295 and
    // loses to any positive number.
    const auto number = static_cast<uint32_t>(entry.m_nNumber);
    const auto held = static_cast<uint32_t>(m_held.m_nNumber);
    const bool wins = !m_bHeld || (held == 0 && number != 0) ||
                      (held != 0 && number != 0 && number < held) ||
                      (number == held && static_cast<uint32_t>(entry.m_nRecordId) <
                                             static_cast<uint32_t>(m_held.m_nRecordId));
    if (!wins) {
        return Append(entry);
    }
    if (m_bHeld) {
        // Cannot fail, because the capacity was checked on entry. The displaced issue keeps the
        // value it was added with.
        Append(m_held);
    }
    m_held = entry;
    m_bHeld = true;
    return true;
}

// The held issue is not among these entries, so a loop over the list does not meet it.
CMergeEntry* CMergeList::GetEntry(int32_t index) const {
    return index >= 0 && index < m_nCount ? &m_pEntries[index] : nullptr;
}

namespace {

// Start of each message about a failed renumbering; the reason is appended, so the reasons are
// worded to follow "because".
constexpr const char* kRenumber = "Unable to renumber defect records because ";
constexpr const char* kMerge = "Unable to merge defect records because ";

// The reasons of one kind of row a merge moves under its target.
struct CMoveTexts {
    // For a record pointer that is null, before any table is touched.
    const char* invalid;
    // The seek itself failed, as opposed to notFound, where it worked but there was no such row.
    const char* seekError;
    const char* notFound;
    const char* editError;
};

constexpr CMoveTexts kReportTexts{
    "a reported by record was invalid.", "of an error seeking for one of the reported by records",
    "an inability to find one of the reported by records in the project",
    "of an error editting a reported by record"};
constexpr CMoveTexts kSccTexts{"an SCC file record was invalid.",
                               "of an error seeking for one of the SCC file records",
                               "an inability to find one of the SCC file records in the project",
                               "of an error editting an SCC file record"};
constexpr CMoveTexts kEventTexts{
    "a defect event record was invalid.", "of an error seeking for one of the defect event records",
    "an inability to find one of the defect event records in the project",
    "of an error editting a defect event record"};

// Finds the record's row and edits it in place; logs the kind's reason.
bool MoveRow(CHalvornDatabase& db, CTblMgr& manager, const CItemWithDBRecordId* record,
             const CMoveTexts& texts, const std::function<bool()>& edit) {
    // The checks run in order and stop at the first that fails. The edit is called only after the
    // seek has found the row, because the setters it uses act on the manager's current row.
    const char* reason = nullptr;
    bool found = false;
    if (record == nullptr) {
        reason = texts.invalid;
    } else if (!manager.SeekByRecordID(record->GetRecordID(), found)) {
        reason = texts.seekError;
    } else if (!found) {
        reason = texts.notFound;
    } else if (!edit()) {
        reason = texts.editError;
    }
    if (reason != nullptr) {
        db.LogDatabaseMessageWithReason(kLogError, kMerge, reason, manager.GetLastErrorCode());
        return false;
    }
    return true;
}

}  // namespace

// For each entry, finds the row by record id, sets its new number and, if asked, writes a history
// row. The first failure is logged and ends the run with false. The next-number counter is touched
// only after the whole operation has succeeded.
bool CNimbraDatabase::RenumberDefectRecord(CRenumberList* list, int32_t userId,
                                           const CHVLookup* lookup, bool writeHistory,
                                           bool hadNumbers) {
    // Taken once, so the history rows of one renumbering share the same date.
    CHVDateTime now;
    now.SetNow();
    int32_t highest = 0;
    const bool ok =
        RunRecordOperation(kRenumber, "CNimbraDatabase::RenumberDefectRecord", true, [&] {
            // A null list counts as empty: the operation runs, changes no row and succeeds.
            const int32_t count = list != nullptr ? list->GetCount() : 0;
            for (int32_t i = 0; i < count; ++i) {
                CRenumberEntry* entry = list->GetEntry(i);
                if (entry == nullptr) {
                    LogDatabaseMessageWithReason(kLogError, kRenumber, "of an internal list error");
                    return false;
                }
                bool found = false;
                if (!m_DefectTblMgr.SeekByRecordID(entry->m_nRecordId, found)) {
                    LogDatabaseMessageWithReason(kLogError, kRenumber,
                                                 "of an error seeking for one of the record IDs",
                                                 m_DefectTblMgr.GetLastErrorCode());
                    return false;
                }
                if (!found) {
                    LogDatabaseMessageWithReason(
                        kLogError, kRenumber,
                        "an inability to find one of the records in the project");
                    return false;
                }
                // Works on the row the seek has just made current, so no other use of
                // m_DefectTblMgr may come between the two.
                if (!m_DefectTblMgr.SetDefectNum(entry->m_nNewNumber)) {
                    LogDatabaseMessageWithReason(kLogError, kRenumber,
                                                 "of an error editting a defect record",
                                                 m_DefectTblMgr.GetLastErrorCode());
                    return false;
                }
                if (writeHistory) {
                    auto history = std::make_unique<CDefectHistoryEvent>();
                    CNBString text;
                    if (hadNumbers) {
                        // In a format string %% stands for one percent sign, so the text comes out
                        // as "%DFUS_L% was renumbered from #12 to #40". The macros between percent
                        // signs are left for the lookup to replace.
                        text.Format(256, "%%DFUS_L%% was renumbered from #%d to #%d",
                                    entry->m_nOldNumber, entry->m_nNewNumber);
                    } else {
                        text.Format(256, "%%DFUS_L%% was assigned a %%DFLS_L%% number of #%d",
                                    entry->m_nNewNumber);
                    }
                    // Without a lookup the text is stored with its macros unreplaced.
                    if (lookup != nullptr) {
                        lookup->ReplaceLabelMacros(text);
                    }
                    history->SetText(text.GetText());
                    history->SetUserId(userId);
                    history->SetDate(now);
                    int32_t written = -1;
                    if (!m_DefectLogTblMgr.WriteRecordToDatabase(history.get(), written,
                                                                 entry->m_nRecordId)) {
                        LogLastTableError(kRenumber, m_DefectLogTblMgr);
                        return false;
                    }
                    // Gives the object the id of its stored row and clears its flags, so it does
                    // not look like a change still waiting to be saved.
                    history->SetRecordID(written);
                    history->SetModified(false);
                    history->SetDeleted(false);
                    // The issue takes over ownership of the event. With no issue in the entry, the
                    // object is freed at the end of this pass and just the stored row remains.
                    if (entry->m_pDefect != nullptr) {
                        entry->m_pDefect->AddHistoryEvent(std::move(history));
                    }
                }
                // Entries may come in any order, so the highest number is tracked along the way:
                // 12, 40 and 31 give 40, and the counter is then offered 41.
                if (entry->m_nNewNumber > highest) {
                    highest = entry->m_nNewNumber;
                }
            }
            return true;
        });
    if (ok) {
        // The counter only rises: a lower number leaves it. The largest
        // number has no next one; the counter stays at it.
        m_DefectTblMgr.SetNextDefectNum(
            highest < std::numeric_limits<int32_t>::max() ? highest + 1 : highest, false);
    }
    return ok;
}

// Expects a target that already carries the merged contents. Its row is written first, then the
// rows of its parts are moved under its id, and only then are the merged issues deleted. The order
// matters: the clean-up deletes by the merged issue's id and would take any part not yet moved.
bool CNimbraDatabase::MergeDefectRecords(CDefect* target, CMergeList* mergeList,
                                         CFileAttachmentConverter* converter) {
    if (target == nullptr || mergeList == nullptr) {
        LogUnexpectedError(kLogError, "CNimbraDatabase::MergeDefectRecords", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
    return RunRecordOperation(kMerge, "CNimbraDatabase::MergeDefectRecords", true, [&] {
        const int32_t targetId = target->GetRecordID();
        int32_t written = -1;
        if (!m_DefectTblMgr.WriteRecordToDatabase(target, written, 0)) {
            LogLastTableError(kMerge, m_DefectTblMgr);
            return false;
        }
        // The target's lists count from 1, while the merge list further down counts from 0.
        for (int32_t i = 1; i <= target->GetReportedByCount(); ++i) {
            const CReportedByRecord* record = target->GetReportedByRecord(i);
            // A null record is caught inside MoveRow before the edit runs, so the lambda may use
            // it unchecked. Order and description are stored again because they can differ in the
            // merged issue.
            if (!MoveRow(*this, m_ReportedByTblMgr, record, kReportTexts, [&] {
                    return m_ReportedByTblMgr.SetDefectRecID(targetId) &&
                           m_ReportedByTblMgr.SetShowOrder(record->GetOrderNumber()) &&
                           m_ReportedByTblMgr.SetStrDescription(record->GetDescription().GetText());
                })) {
                return false;
            }
        }
        for (int32_t i = 1; i <= target->GetSCCFileCount(); ++i) {
            if (!MoveRow(*this, m_SCCFileTblMgr, target->GetSCCFile(i), kSccTexts,
                         [&] { return m_SCCFileTblMgr.SetDefectRecID(targetId); })) {
                return false;
            }
        }
        // A file both issues named holds the merged revisions and date.
        if (!SaveSCCFiles(target, targetId)) {
            return false;
        }
        for (int32_t i = 1; i <= target->GetEventCount(); ++i) {
            const CDefectEvent* event = target->GetEvent(i);
            // The merged issue has its own order of events, so the add order is stored along with
            // the new owner.
            if (!MoveRow(*this, m_DefectEventTblMgr, event, kEventTexts, [&] {
                    return m_DefectEventTblMgr.SetDefectRecID(targetId) &&
                           m_DefectEventTblMgr.SetEventAddOrder(event->GetAddOrder());
                })) {
                return false;
            }
        }
        // Saved before the deletions, since the merged issues' own history rows are removed there.
        if (!SaveDefectHistory(target, targetId)) {
            return false;
        }
        // The target must not be in this list, or its row and the parts just moved under it would
        // be deleted.
        for (int32_t i = 0; i < mergeList->GetCount(); ++i) {
            const CMergeEntry* entry = mergeList->GetEntry(i);
            if (entry == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kMerge, "of an internal list error");
                return false;
            }
            // Copied out because it is needed again after the issue's row is gone. The clean-up
            // calls are chained with &&, so the first that fails skips the rest for this issue,
            // and the loop goes on to the next one.
            const int32_t mergedId = entry->m_nRecordId;
            if (!m_DefectTblMgr.DeleteRecordFromDatabase(mergedId)) {
                LogDatabaseMessageWithReason(kLogError, kMerge,
                                             "of an error removing a defect record",
                                             m_DefectTblMgr.GetLastErrorCode());
                return false;
            }
            // What is left of the merged issue; these do not decide the outcome.
            (void)(DeleteDefectEvents(mergedId, converter) &&
                   DeleteReportedByRecords(mergedId, converter) && DeleteSCCFiles(mergedId) &&
                   DeleteDefectHistoryRecordByDefectID(mergedId) &&
                   DeleteDefectCustomValues(mergedId));
        }
        return true;
    });
}
