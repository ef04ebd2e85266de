// Merging one issue into another: the source's events, reported-by records,
// notify list and source-control files move over, and each differing value
// becomes a line in the merged reported-by descriptions.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "model/defects/defect.h"
#include "model/defects/defect_internal.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"

using namespace nb_defect_internal;

namespace {

// One row per built-in pop-up field that the merge compares: the label opening its line, the kind
// code handed on when the value is turned into text, and the getter.
struct CMergePopup {
    const char* label;
    int32_t code;
    // Pointer to member, so one row reads the same field from the source issue and from this one.
    int32_t (CDefect::*get)() const;
};

// Row order is line order in the merged description. Each label starts with its own line break,
// since the code that adds a line puts none in front.
const CMergePopup kMergePopups[] = {
    {"\r\n%TYPE_L% value was ", NBKindCode("type"), &CDefect::GetTypeID},
    {"\r\n%PRIO_L% value was ", NBKindCode("prio"), &CDefect::GetPriorityID},
    {"\r\n%PROD_L% value was ", NBKindCode("prod"), &CDefect::GetProductID},
    {"\r\n%COMP_L% value was ", NBKindCode("comp"), &CDefect::GetComponentID},
    {"\r\n%DISP_L% value was ", NBKindCode("usta"), &CDefect::GetDispositionID},
    {"\r\n%SEVR_L% value was ", NBKindCode("sevr"), &CDefect::GetSeverityID},
};

// A revision as the numbers of its dotted parts ("1.4" is 1, 4); empty for
// a text that is not one, which sorts after the numbered ones by its text.
struct CRevision {
    std::string text;
    // Stays empty unless each dotted part is a number; operator< and MergeRevisionNumbers both
    // take empty to mean "not a revision".
    std::vector<int64_t> parts;

    explicit CRevision(std::string token) : text(std::move(token)) {
        size_t start = 0;
        // The bound includes text.size() so that a closing dot still yields a last, empty part:
        // "1." gives "1" and then "", and is turned down. An empty text is turned down the same
        // way.
        while (start <= text.size()) {
            const size_t end = std::min(text.find('.', start), text.size());
            const std::string part = text.substr(start, end - start);
            // At most 18 digits pass, so strtoll cannot overflow 64 bits.
            if (part.empty() || part.size() > 18 ||
                part.find_first_not_of("0123456789") != std::string::npos) {
                // Drops the parts already read, so "1.4.x" ends up with none rather than with 1,
                // 4.
                parts.clear();
                return;
            }
            parts.push_back(std::strtoll(part.c_str(), nullptr, 10));
            start = end + 1;
        }
    }
    bool operator<(const CRevision& other) const {
        if (parts.empty() != other.parts.empty()) {
            return !parts.empty();
        }
        // Parts compare number by number, so 1.9 sorts before 1.10, and 1.4 before 1.4.1, although
        // text order would put 1.10 first.
        return parts.empty() ? text < other.text : parts < other.parts;
    }
};

// The revisions of both texts, ascending, ", " between; a whole number is
// written as a number.
CNBString MergeRevisionNumbers(const CNBString& a, const CNBString& b) {
    std::vector<CRevision> revisions;
    for (const CNBString* text : {&a, &b}) {
        const std::string whole(text->GetText());
        size_t start = 0;
        // Skips a whole run of commas and spaces, so ", " counts as one separator and no empty
        // token arises.
        while ((start = whole.find_first_not_of(" ,", start)) != std::string::npos) {
            const size_t end = std::min(whole.find_first_of(" ,", start), whole.size());
            revisions.emplace_back(whole.substr(start, end - start));
            start = end;
        }
    }
    // Stable, because "1.4" and "1.04" have equal parts; such a pair keeps the order in which the
    // texts gave it.
    std::stable_sort(revisions.begin(), revisions.end());
    CNBString joined;
    for (size_t i = 0; i < revisions.size(); ++i) {
        if (i > 0) {
            joined.Append(", ");
        }
        const CRevision& revision = revisions[i];
        if (revision.parts.size() == 1) {
            joined.AppendInt(static_cast<int32_t>(revision.parts[0]));
        } else {
            joined.Append(revision.text.c_str());
        }
    }
    return joined;
}

}  // namespace

// ---------------------------------------------------------------- merge

bool CDefect::MergeFrom(const CDefect& source, const CNBLookup* lookup, const CWorkflow* workflow) {
    CHVDate today;
    today.SetToday();
    return MergeFrom(source, lookup, workflow, today);
}

// Returns true when no conflict was found. This issue's own differing values stay as they are; the
// source's go into the text added to the copied reported-by records. The comparisons therefore
// come first, before those records are copied.
bool CDefect::MergeFrom(const CDefect& source, const CNBLookup* lookup, const CWorkflow* workflow,
                        const CHVDate& today) {
    const CHistoryTexts texts(lookup);
    CNBString suffix = texts.Expand(" before %DFLP_L% were merged on ");
    suffix.AppendString(texts.Date(today));
    // This break plus the one opening each label leaves a blank line between a record's own
    // description and the merge lines.
    CNBString merge("\r\n");
    // Needed beside noConflict: a differing summary, entry date or entering user adds a line
    // without counting as a conflict, and the text is not empty even without lines.
    bool anyLine = false;
    bool noConflict = true;
    auto line = [&](const CNBString& label, const CNBString& value) {
        merge.AppendString(label);
        merge.Append("\"");
        merge.AppendString(value);
        merge.Append("\"");
        merge.AppendString(suffix);
        anyLine = true;
    };

    if (!(source.GetSummary() == GetSummary())) {
        line(texts.Expand("\r\n%SUMM_L% value was "), source.GetSummary());
    }
    for (const CMergePopup& popup : kMergePopups) {
        const int32_t theirs = (source.*popup.get)();
        // Zero means no value, so a blank in the source adds nothing. A value in the source
        // against a blank here is a conflict, and the blank is not filled.
        if (theirs != 0 && theirs != (this->*popup.get)()) {
            line(texts.Expand(popup.label), texts.Popup(popup.code, theirs));
            noConflict = false;
        }
    }
    for (const CNBFieldDefinition* field : IssueCustomFields(lookup, INT32_MAX)) {
        const CCustomValue* theirs = source.GetCustomValues().FindValue(field->GetFieldID());
        const CCustomValue* ours = GetCustomValues().FindValue(field->GetFieldID());
        bool conflicts;
        // Pop-ups compare by ID, so a missing value and a stored 0 are the same; other types
        // compare the stored text, with a missing or empty source value ignored.
        if (field->GetFieldType() == kFieldControlPopup) {
            const int32_t id = theirs ? theirs->GetIntValue() : 0;
            conflicts = id != 0 && id != (ours ? ours->GetIntValue() : 0);
        } else {
            conflicts = theirs && !theirs->GetValue().IsEmpty() &&
                        (!ours || !(ours->GetValue() == theirs->GetValue()));
        }
        if (conflicts) {
            CNBString label("\r\n");
            label.AppendString(field->GetShortName());
            label.Append(" value was ");
            CNBString value;
            texts.Custom(source, *field, value);
            line(label, value);
            noConflict = false;
        }
    }
    // An empty reference takes over the source's without a line or a conflict; two different ones
    // keep ours and record theirs.
    if (GetReference().IsEmpty()) {
        if (!source.GetReference().IsEmpty()) {
            SetReference(source.GetReference().GetText());
        }
    } else if (!source.GetReference().IsEmpty() && !(source.GetReference() == GetReference())) {
        line(texts.Expand("\r\n%REFR_L% value was "), source.GetReference());
        noConflict = false;
    }
    if (source.GetDateEntered().IsSet() &&
        source.GetDateEntered().IsDifferentDay(GetDateEntered())) {
        line(texts.Expand("\r\n%ENTD_L% value was "), texts.Date(source.GetDateEntered()));
    }
    if (source.GetEnteredByID() != 0 && source.GetEnteredByID() != GetEnteredByID()) {
        line(texts.Expand("\r\n%ENTB_L% value was "), texts.User(source.GetEnteredByID()));
    }

    if (GetTicketID() == 0) {
        SetTicketID(source.GetTicketID());
    }
    // The source's text goes behind ours after a carriage return: "W" and "X" become "W\rX".
    if (!source.GetWorkaround().IsEmpty()) {
        CNBString workaround(GetWorkaround());
        workaround.Append("\r");
        workaround.AppendString(source.GetWorkaround());
        SetWorkaround(workaround.GetText());
    }

    for (int32_t i = 1; i <= source.GetEventCount(); ++i) {
        const CDefectEvent* event = source.GetEvent(i);
        if (!event) {
            continue;
        }
        std::unique_ptr<CHVEvent> copy = event->Clone();
        // Clone returns the base type. Ownership moves to the typed pointer just when the cast
        // succeeds; otherwise copy still owns the object and frees it.
        if (auto* typed = dynamic_cast<CDefectEvent*>(copy.get())) {
            copy.release();
            std::unique_ptr<CDefectEvent> owned(typed);
            owned->SetRecordID(event->GetRecordID());
            AddEvent(std::move(owned), true, workflow);
        }
    }
    // Runs once, after the last event is in, so that the state reflects both issues' events
    // together.
    UpdateStateFromEvents(workflow);

    for (int32_t i = 1; i <= source.GetReportedByCount(); ++i) {
        const CReportedByRecord* record = source.GetReportedByRecord(i);
        if (!record) {
            continue;
        }
        std::unique_ptr<CReportedByRecord> copy = record->CreateCopy();
        if (!copy) {
            continue;
        }
        copy->SetRecordID(record->GetRecordID());
        // Every copied record gets the full set of merge lines; records this issue already had are
        // left as they were.
        if (anyLine) {
            CNBString description(copy->GetDescription());
            description.AppendString(merge);
            copy->SetDescription(description.GetText());
        }
        AddReportedByRecord(std::move(copy), true);
    }

    if (const CAdvDynamicArray* theirs = source.GetNotifyList()) {
        // A list is created just when there is something to add. If none exists after this, the
        // source's count is 0 and the loop below does not dereference null.
        if (!GetNotifyList() && theirs->GetCount() > 0) {
            SetNotifyList(std::make_unique<CAdvDynamicArray>(4));
        }
        for (ArrayIndexT i = 1; i <= theirs->GetCount(); ++i) {
            GetNotifyList()->AddUnique(theirs->GetValue(i));
        }
    }
    // Has to follow the loop over the records: an issue that had none may now have a first one to
    // copy from.
    CopyFirstReportedByFields();

    SCCFileList& files = GetSCCFileList();
    const SCCFileList& theirFiles = source.GetSCCFileList();
    // With no files of our own there is nothing to match, so the whole list is copied and the
    // merge ends here.
    if (theirFiles.GetCount() > 0 && files.GetCount() == 0) {
        files.CopyFrom(theirFiles);
        return noConflict;
    }
    for (ArrayIndexT i = 1; i <= theirFiles.GetCount(); ++i) {
        const SCCFileRecord* theirs = theirFiles.GetAt(i);
        SCCFileRecord* ours = files.FindFileByName(theirs->GetFileName().GetText());
        if (!ours) {
            AddSCCFile(theirs->CreateCopy());
            continue;
        }
        // The later date wins, and this happens before the revision check so that a file without a
        // revision still passes on its date.
        if (theirs->GetDateFixed().IsLater(ours->GetDateFixed())) {
            ours->SetDateFixed(theirs->GetDateFixed());
        }
        const CNBString& theirRevision = theirs->GetRevisionFixed();
        if (theirRevision.IsEmpty()) {
            continue;
        }
        if (ours->GetRevisionFixed().IsEmpty()) {
            ours->SetRevisionFixed(theirRevision.GetText());
        } else {
            ours->SetRevisionFixed(
                MergeRevisionNumbers(ours->GetRevisionFixed(), theirRevision).GetText());
        }
    }
    return noConflict;
}
