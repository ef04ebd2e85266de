// What a product-server peer changes: issues added for help-desk tickets,
// fix events and checked-in files. Every change is made on a copy of the
// issue and saved by the cache after the read lock is given up (the save
// takes the write lock, which waits for every reader).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/log_hook.h"
#include "messages/peer/peer_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/server_session.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/database/server_db_host.h"

namespace {

// Carries out the write requests of a peer and turns the outcome of a save into an answer's status
// and text. Each handler prepares its own CDefect, calls UnlockDbCache, looks the cache up again
// through FindProjectCache and then calls SaveDefectRecord; the issue found in the cache's list is
// not touched after that unlock. The two handlers that change existing issues also hold a record
// lock from LockDefect, taken before the copy and given up after the save. The helpers supply a
// missing summary, map save codes to texts and name event fields whose numbers are out of range.
constexpr const char kLockedByOtherText[] = "One or more records are locked by another user.";
constexpr const char kNoSummaryText[] = "---No summary or description provided---";
// The cut used when the description has no carriage return. The dots come on top, so such a
// summary can reach 128 characters.
constexpr int32_t kSummaryFromDescriptionChars = 125;
constexpr int32_t kSummaryMaxChars = 255;
constexpr int32_t kNamesWaitMs = 25000;

}  // namespace

// The summary a help-desk issue without one takes from its description.
void NBSummaryFromDescription(const char* description, CNBString& summary) {
    // The text before the first carriage return becomes the summary, or the first 125 characters
    // if there is none. A description of 200 characters without a carriage return gives 125 plus
    // three dots; one of 125 or fewer is taken whole. Null and empty both give the fixed text.
    const size_t length = description != nullptr ? std::strlen(description) : 0;
    if (length == 0) {
        summary = kNoSummaryText;
        return;
    }
    const char* cr = std::strchr(description, '\r');
    size_t cut = cr != nullptr ? static_cast<size_t>(cr - description)
                               : std::min<size_t>(length, kSummaryFromDescriptionChars);
    // A first line has no length limit of its own, so a carriage return at position 300 still cuts
    // at 255.
    cut = std::min<size_t>(cut, kSummaryMaxChars);
    std::string text(description, cut);
    // The dots show that something follows the cut, even if that is the carriage return alone:
    // "Bug\r" has a cut of 3 and a length of 4 and becomes "Bug...".
    if (cut < length) {
        text += "...";
    }
    // The dots can push the text over the limit again: a cut of 254 makes 257 characters, which
    // are brought back to 255.
    if (text.size() > static_cast<size_t>(kSummaryMaxChars)) {
        text.resize(kSummaryMaxChars);
    }
    summary = text.c_str();
}

// Returns the status for the answer and leaves the message in text. Codes outside the known list
// get a generic text with the number and status 12; the others take both from GetRecordErrorText,
// so a code handled there must also be listed here to reach a help-desk peer.
uint8_t CNBServerSession::GetDefectAddErrorText(int32_t code, CNBString& text) const {
    // The help-desk add knows fewer codes than the session's table, and the
    // first sentence of its texts only.
    static constexpr int32_t kKnown[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15};
    if (std::find(std::begin(kKnown), std::end(kKnown), code) == std::end(kKnown)) {
        text.Format(50, "Save error [%d] occurred.", static_cast<int>(code));
        return 12;
    }
    const uint8_t status = GetRecordErrorText(code, text);
    // These texts hold more than one sentence, separated by a period and two spaces. For "Abc.
    // Def" the period is found at index 3, and adding 1 keeps it, which gives "Abc.".
    if (code >= 5 && code <= 7) {
        const std::string full(text.GetText());
        text = full.substr(0, full.find(".  ") + 1).c_str();
    }
    return status;
}

// Builds a new issue from defaults and the field values sent, fills in a summary if none arrived,
// and saves it. No record lock is involved because the issue does not exist in the cache yet.
std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleServerDefectAddRequest(
    CNBRequest& request) {
    auto& in = static_cast<CNBRequestServerDefectAdd&>(request);
    std::unique_ptr<CNBRequestResponse> response =
        nb_server_session::StartAnswer<CNBRequestServerDefectAddResp>(request);
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return nb_server_session::Finish(std::move(response), 12);
    }
    if (!HasSecurityRight(1)) {
        LogRefusal("adding an issue");
        return nb_server_session::Finish(std::move(response), 5);
    }
    SetUpLookup();
    auto issue = std::make_unique<CDefect>();
    issue->SetCreationMethod(kDefectAddedByIntegration);
    issue->SetTicketID(in.m_nTicketId);
    // The reported-by record is attached before defaults and field values are applied, so that
    // record 1 is there when the summary is later taken from its description.
    auto reporter = std::make_unique<CReportedByRecord>();
    issue->AddReportedByRecord(std::move(reporter), true);
    issue->ApplyFieldDefaults(&m_lookup, m_nServerUserId, false);
    // The peer's values are set after the defaults, so the order of these two steps matters. Items
    // count from 1, and one that cannot be read is passed over. A code that arrives as 0x05000000
    // is field 5 once its bytes are swapped.
    for (int32_t i = 1; i <= in.m_fieldValues.GetCount(); ++i) {
        int32_t code = 0;
        CNBString text;
        if (!in.m_fieldValues.GetItem(i, &code, &text)) {
            continue;
        }
        // Field codes travel in network byte order.
        const int32_t field = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(code)));
        issue->SetFieldFromText(field, text.GetText(), 1, 0, &m_lookup, false);
    }
    if (issue->GetSummary().IsEmpty()) {
        const CReportedByRecord* first = issue->GetReportedByRecord(1);
        CNBString summary;
        NBSummaryFromDescription(first != nullptr ? first->GetDescription().GetText() : nullptr,
                                 summary);
        issue->SetSummary(summary.GetText());
    }
    // The save takes the write lock: no read lock may be held meanwhile.
    UnlockDbCache();
    // The pointer obtained under the read lock is not reused; the project is looked up afresh. If
    // it is not found, code 1 stands for the failure and takes the same path to a status and text
    // as a code returned by the save.
    cache = static_cast<CNimbraDbCache*>(FindProjectCache(GetDatabaseID()));
    const int32_t code = cache != nullptr ? cache->SaveDefectRecord(*issue, 0, 0, nullptr) : 1;
    if (code == 0) {
        return nb_server_session::Finish(std::move(response), 0);
    }
    CNBString text;
    const uint8_t status = GetDefectAddErrorText(code, text);
    // The macros are resolved through the cache's own lookup, so without a cache the text goes out
    // as it is.
    if (cache != nullptr) {
        cache->GetLookup().ReplaceLabelMacros(text);
    }
    return nb_server_session::Finish(std::move(response), status, text.GetText());
}

// Checks run from cheap to costly: lookup, event present, number ranges, record ID, then the
// record lock. Returns before LockDefect succeeds have nothing to unlock; after it, all outcomes
// run down to the one UnlockDefect call, so do not add a return in between.
std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleServerSaveDefectEvent(
    CNBRequest& request) {
    auto& in = static_cast<CNBRequestServerSaveDefectEvent&>(request);
    auto response = std::make_unique<CNBRequestResponse>(request);
    response->CopyHeaderFrom(request);
    response->SetStatus(0);
    // Stays 0 until LockDefect has succeeded, and is declared outside the try so that the catch
    // block can see it.
    int32_t lockedId = 0;
    std::unique_ptr<CDefectEvent> event;
    try {
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            CNBString project;
            CNBString user;
            GetDatabaseAndUserName(project, user, kNamesWaitMs);
            CNBString text;
            text.Format(300, "Unable to save a defect event because the server was busy.");
            LogServerMessageForProject(kLogUnusualActivity, text.GetText(), 0, GetDatabaseID(),
                                       user.GetText());
            return nb_server_session::Finish(std::move(response), 106);
        }
        // Takes ownership out of the request; the event is later moved into the copy, or freed on
        // return if a check fails.
        event = in.m_event.Release();
        if (event == nullptr) {
            return nb_server_session::Finish(std::move(response), 11);
        }
        CNBString ranges;
        // True means that no number was out of range, whatever the method's name suggests; false
        // comes with the field names to show.
        if (!CollectOutOfRangeFields(*event, ranges)) {
            CNBString text("Error: Invalid number range.");
            text += ranges.GetText();
            return nb_server_session::Finish(std::move(response), 23, text.GetText());
        }
        if (in.m_nDefectRecordId == 0) {
            return nb_server_session::Finish(std::move(response), 11);
        }
        if (!LockDefect(in.m_nDefectRecordId)) {
            return nb_server_session::Finish(std::move(response), 44);
        }
        lockedId = in.m_nDefectRecordId;
        // The issue is looked up only once its record lock is held, so the copy is made from a
        // state that other holders of the lock cannot be changing.
        CNimbraDbCache* cache = GetNimbraDbCache();
        const auto* issue =
            cache != nullptr
                ? static_cast<const CDefect*>(cache->GetDefectList().FindItemByRecordID(lockedId))
                : nullptr;
        uint8_t status = 0;
        const char* text = nullptr;
        std::unique_ptr<CDefect> copy;
        if (issue == nullptr) {
            // A missing issue is no lock conflict.
            status = 12;
            text = "Record not found.";
        } else if ((copy = issue->CreateCopy()) == nullptr) {
            status = 16;
        } else if (!MayAddEvent(event->GetEventDefinitionID(), *issue)) {
            status = 5;
            text = "You do not have permission to access this field item.";
        }
        // The permission check above needs the cached issue and therefore comes before this
        // unlock. From here on only the copy is used.
        if (status == 0) {
            CDefectWorkflow* workflow = &cache->GetWorkflow();
            UnlockDbCache();
            cache = static_cast<CNimbraDbCache*>(FindProjectCache(GetDatabaseID()));
            if (cache == nullptr) {
                status = 12;
                text = kLockedByOtherText;
            } else {
                copy->AddEvent(std::move(event), true, workflow);
                if (cache->SaveDefectRecord(*copy, m_nServerUserId, GetSessionID(), nullptr) != 0) {
                    status = 16;
                    text = "Unable to save defect event.";
                }
            }
        }
        // The record lock is given up last, after the save has been tried and the copy freed.
        copy.reset();
        UnlockDefect(lockedId);
        return nb_server_session::Finish(std::move(response), status, text);
    } catch (...) {
        LogServerMessageForProject(kLogError, "Exception encountered while saving a defect action.",
                                   0, GetDatabaseID(), GetLoginText().GetText());
        UnlockDbCache();
        UnlockDefect(lockedId);
        return nb_server_session::Finish(std::move(response), 16);
    }
}

// Turns the peer's list of files, each naming its issues, into one change per issue, so that an
// issue named by several files is locked, copied and saved once. One issue's failure does not stop
// the rest; the status keeps the last failure recorded.
std::unique_ptr<CNBRequestResponse> CNBServerSession::HandleServerAttachSCMFileToDefectActions(
    CNBRequest& request) {
    auto& in = static_cast<CNBRequestServerAttachSCMFileToDefectActions&>(request);
    auto response =
        nb_server_session::StartAnswer<CNBRequestServerAttachSCMFileToDefectActionsResp>(request);
    // Made before the first check, so an answer without a cache also carries the list, empty.
    CNBStringList& notAttached = response->m_lockedFiles.Make();
    if (GetNimbraDbCache() == nullptr) {
        return nb_server_session::Finish(std::move(response), 12);
    }
    // The issues in order of first mention.
    std::vector<int32_t> issueIds;
    // Duplicates are dropped here: files naming issues 7, 9 and then 9, 3 give 7, 9, 3. Locking
    // the same issue twice in one request is thereby avoided.
    for (ArrayIndexT e = 1; e <= in.m_files.GetCount(); ++e) {
        const CAttachSCMFileToDefect* entry = in.m_files.GetAt(e);
        for (int32_t i = 1; entry != nullptr && i <= entry->GetIssueCount(); ++i) {
            const int32_t id = entry->GetIssueID(i);
            if (std::find(issueIds.begin(), issueIds.end(), id) == issueIds.end()) {
                issueIds.push_back(id);
            }
        }
    }
    auto entriesOf = [&](int32_t id, auto&& fn) {
        for (ArrayIndexT e = 1; e <= in.m_files.GetCount(); ++e) {
            const CAttachSCMFileToDefect* entry = in.m_files.GetAt(e);
            if (entry != nullptr && entry->HasIssueID(id)) {
                fn(*entry);
            }
        }
    };
    uint8_t status = 0;
    const char* text = nullptr;
    for (int32_t id : issueIds) {
        // The cache is asked for in each turn, because an earlier turn may have given up the read
        // lock before saving.
        CNimbraDbCache* cache = GetNimbraDbCache();
        const auto* issue =
            cache != nullptr
                ? static_cast<const CDefect*>(cache->GetDefectList().FindItemByRecordID(id))
                : nullptr;
        // The peer's user must be allowed to change the issue at all.
        const bool allowed = issue != nullptr && HasSecurityRight(3) &&
                             issue->IsEditAllowed(&m_security, m_nServerUserId);
        // Permission is tested first, so a refused issue is never locked. The names of all files
        // meant for this issue are reported back; an issue that was not found leaves the status as
        // it was.
        if (!allowed || !LockDefect(id)) {
            entriesOf(id, [&](const CAttachSCMFileToDefect& entry) {
                notAttached.AddText(entry.GetFileName().GetText());
            });
            if (issue != nullptr && !allowed) {
                status = 5;
                LogRefusal("attaching files to an issue");
            } else if (issue != nullptr) {
                status = 44;
            }
            continue;
        }
        std::unique_ptr<CDefect> copy = issue->CreateCopy();
        UnlockDbCache();
        if (copy != nullptr) {
            entriesOf(id, [&](const CAttachSCMFileToDefect& entry) {
                // A file already recorded on the issue gets the new revision appended to its
                // record, and a new record is made only for an unknown name. With several entries
                // for one file, the date of the last one stays.
                SCCFileRecord* record =
                    copy->GetSCCFileList().FindFileByName(entry.GetFileName().GetText());
                if (record == nullptr) {
                    auto created = std::make_unique<SCCFileRecord>();
                    created->SetFileName(entry.GetFileName().GetText());
                    // The raw pointer is taken before ownership moves to the copy, since created
                    // is empty afterwards.
                    record = created.get();
                    copy->AddSCCFile(std::move(created));
                }
                CNBString revision;
                revision.Format(16, "%d", static_cast<int>(entry.GetRevision()));
                record->AppendRevisionText(revision.GetText());
                record->SetDateFixed(entry.GetDate());
            });
            cache = static_cast<CNimbraDbCache*>(FindProjectCache(GetDatabaseID()));
            if (cache == nullptr ||
                cache->SaveDefectRecord(*copy, m_nServerUserId, GetSessionID(), nullptr) != 0) {
                status = 16;
                text = "Unable to attach SCM Files to Defects.";
            }
        }
        UnlockDefect(id);
    }
    return nb_server_session::Finish(std::move(response), status, text);
}

// Compares the event's custom values before and after its own check, since the check reports only
// that something was wrong and not which field. The event may come back altered, so the caller
// must not save it after a false result.
bool CNBServerSession::CollectOutOfRangeFields(CDefectEvent& event, CNBString& names) {
    // The event's own check rewrites what is out of range; a field whose
    // value it changed is one the peer sent out of range.
    const CNBFieldDefinitionList* fields = m_lookup.GetFieldDefinitions();
    std::vector<std::pair<const CNBFieldDefinition*, std::string>> before;
    for (ArrayIndexT i = 1; fields != nullptr && i <= fields->GetCount(); ++i) {
        const CNBFieldDefinition* field = fields->GetDefinitionAt(i);
        if (field == nullptr || !field->IsCustomField() ||
            field->GetEntityRID() != event.GetEventDefinitionID()) {
            continue;
        }
        // The text is copied into a std::string because the check may change the value in place.
        // If a field held 500 and the check made it 100, the two texts differ and the field is
        // named.
        const CCustomValue* value = event.GetCustomFieldInt(&m_lookup, field->GetFieldID());
        before.emplace_back(field, value != nullptr ? value->GetValue().GetText() : "");
    }
    if (event.CheckNumericCustomValues(&m_lookup)) {
        return true;
    }
    for (const auto& [field, was] : before) {
        const CCustomValue* value = event.GetCustomFieldInt(&m_lookup, field->GetFieldID());
        if (value != nullptr && was != value->GetValue().GetText()) {
            // The separator leads each name, so the list can be appended straight to the caller's
            // sentence: "Error: Invalid number range. <BR> Cost <BR> Hours".
            names += " <BR> ";
            CNBString name;
            m_lookup.GetFieldName(NBKindCode("dfct"), field->GetFieldKey(), name, false);
            names += name.IsEmpty() ? field->GetLongName().GetText() : name.GetText();
        }
    }
    return false;
}
