// The texts that describe what happened to an issue: the change description
// for notification mail and the short history events of the history tab.
// Field names come from the project's labels and values from the lookup, so a
// renamed field appears under the project's name.

#include <vector>

#include "common/files/mem_file.h"
#include "model/defects/defect.h"
#include "model/defects/defect_internal.h"
#include "model/events/defect_event.h"
#include "model/events/hv_event.h"
#include "model/fields/field_definition.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/workflow/workflow.h"

using namespace nb_defect_internal;

namespace {

// Field numbers of the issue and of its reported-by records.
enum : int32_t {
    // Besides naming fields, these numbers are what BuildDefectChangeText hands back in its list
    // of changed fields. A reported-by record's fields go into that same list, without the id of
    // the record they belong to.
    kHistoryFieldNumber = 1,
    kHistoryFieldSummary = 2,
    kHistoryFieldProduct = 3,
    kHistoryFieldType = 4,
    kHistoryFieldPriority = 5,
    kHistoryFieldDateFound = 8,
    kHistoryFieldFoundBy = 9,
    kHistoryFieldReproduced = 11,
    kHistoryFieldVersionFound = 12,
    kHistoryFieldConfig = 13,
    kHistoryFieldComponent = 24,
    kHistoryFieldReference = 25,
    kHistoryFieldDateEntered = 27,
    kHistoryFieldEnteredBy = 28,
    kHistoryFieldSeverity = 33,
    kHistoryFieldDisposition = 43,
    kHistoryFieldDescription = 54,
    kHistoryFieldWorkaround = 55,
    kHistoryFieldSteps = 58,
    kHistoryFieldOtherHwSw = 64,
};

// The change text compares at most this many custom fields.
constexpr int32_t kMaxComparedCustomFields = 100;
constexpr int32_t kValueKindCustom = 43;

// Ties a popup field's label, field number and item list code to its getter. The getter is a
// member pointer, so one loop can read the same field from both issues.
struct CPopupField {
    int32_t label;
    int32_t field;
    int32_t code;
    int32_t (CDefect::*get)() const;
};

// The change text's order.
const CPopupField kChangePopups[] = {
    {kLabelType, kHistoryFieldType, NBKindCode("type"), &CDefect::GetTypeID},
    {kLabelPriority, kHistoryFieldPriority, NBKindCode("prio"), &CDefect::GetPriorityID},
    {kLabelProduct, kHistoryFieldProduct, NBKindCode("prod"), &CDefect::GetProductID},
    {kLabelComponent, kHistoryFieldComponent, NBKindCode("comp"), &CDefect::GetComponentID},
    {kLabelDisposition, kHistoryFieldDisposition, NBKindCode("usta"), &CDefect::GetDispositionID},
};

bool IsEmptyOr(const CNBString& text, const char* same) {
    return text.IsEmpty() || text == same;
}

// An unset check box reads "No" and an unset date "<not set>": neither
// counts as a change from the empty text.
bool CustomTextsDiffer(const CNBFieldDefinition& field, const CNBString& a, const CNBString& b) {
    // Both sides have to be empty or "No" for the change to be ignored. From "" to "No" is no
    // change, while from "" to "Yes" falls through to the plain comparison and counts.
    if (field.GetFieldType() == kFieldControlCheckBox && IsEmptyOr(a, "No") && IsEmptyOr(b, "No")) {
        return false;
    }
    if (field.GetFieldType() == kFieldControlDate && IsEmptyOr(a, "<not set>") &&
        IsEmptyOr(b, "<not set>")) {
        return false;
    }
    return !(a == b);
}

// A caller that does not need the list of changed fields passes null, so the places that report a
// key need no check of their own.
void AppendKey(CAdvDynamicArray* keys, int32_t key) {
    if (keys) {
        // Going through uint32_t keeps a key with its top bit set from being sign-extended, should
        // ListValue be wider than 32 bits.
        keys->AppendItem(static_cast<ListValue>(static_cast<uint32_t>(key)));
    }
}

// The length goes along with the bytes, since nothing here puts a terminating zero at the end of
// the file. An empty file gives an empty text.
CNBString TextOfMemFile(CNBMemFile& file) {
    const int64_t length = file.GetLength();
    if (length <= 0 || !file.GetBytes()) {
        return CNBString();
    }
    return CNBString(reinterpret_cast<const char*>(file.GetBytes()), static_cast<int32_t>(length));
}

// The detail writer produces a file, so it gets one in memory whose bytes are then read back as
// text. Added and deleted records are described this way; a record present on both sides gets
// change lines instead.
CNBString ReportedByDetailText(const CReportedByRecord& record, const CNBLookup* lookup) {
    CNBMemFile file;
    file.OpenCreate();
    // The detail writer takes a mutable lookup; it only reads through it.
    record.WriteDetailText(&file, const_cast<CNBLookup*>(lookup), 0, nullptr);
    return TextOfMemFile(file);
}

CNBString EventDetailText(const CHVEvent& event, const CNBLookup* lookup,
                          const CWorkflow* workflow) {
    CNBMemFile file;
    file.OpenCreate();
    event.WriteDetailText(file, lookup, 0, nullptr, workflow);
    return TextOfMemFile(file);
}

CNBString EventName(const CWorkflow* workflow, int32_t definitionId) {
    // The name starts as the fallback, so an event still has something to be called when there is
    // no workflow to ask.
    CNBString name("Unknown Event");
    if (workflow) {
        workflow->GetEventName(name, definitionId);
    }
    return name;
}

// Records are matched by id and not by position, because a deletion shifts the positions of those
// behind it. BuildDefectChangeText keeps new records away from this search.
CReportedByRecord* FindReportedBy(const CDefect& issue, int32_t recordId) {
    for (int32_t i = 1; i <= issue.GetReportedByCount(); ++i) {
        CReportedByRecord* record = issue.GetReportedByRecord(i);
        if (record && record->GetRecordID() == recordId) {
            return record;
        }
    }
    return nullptr;
}

// A never-stored file (record id -1) is in no other list.
const SCCFileRecord* FindStoredFile(const SCCFileList* list, const SCCFileRecord& file) {
    // The && binds tighter than the ?:, so both a null list and a new file lead to null, which
    // callers read as "not on the other side".
    return list && !file.IsNew() ? list->FindFileByRecordID(file.GetRecordID()) : nullptr;
}

// A stored event of the other issue with the same record id.
CHVEvent* FindEvent(const CDefect& issue, const CHVEvent& event) {
    // A new event has no counterpart by definition. Answering null makes BuildDefectChangeText
    // list it as added.
    if (event.IsNew()) {
        return nullptr;
    }
    ArrayIndexT position = 0;
    return issue.GetEventList().FindEventByRecordID(event.GetRecordID(), position);
}

// "label: [old] to [new]"
void AppendFromTo(CNBString& text, const CNBString& label, const CNBString& before,
                  const CNBString& after) {
    // This form is for the issue's own fields; a reported-by record's changes use
    // AppendChangedFrom under a header.
    CNBString line;
    line.Format(600, "%s: [%s] to [%s]\r\n", label.GetText(), before.GetText(), after.GetText());
    text.AppendString(line);
}

// "label changed from [old] to [new]"
void AppendChangedFrom(CNBString& text, const CNBString& label, const CNBString& before,
                       const CNBString& after) {
    CNBString line;
    line.Format(600, "%s changed from [%s] to [%s]\r\n", label.GetText(), before.GetText(),
                after.GetText());
    text.AppendString(line);
}

// The form for long texts, each on lines of its own.
void AppendChangedFromBlock(CNBString& text, const CNBString& label, const CNBString& before,
                            const CNBString& after) {
    // The pieces are appended directly, without the size that the Format calls above are given,
    // since descriptions and steps can be long. Inside the block a lone \r breaks the lines, and
    // \r\n closes it.
    text.AppendString(label);
    text.Append(" changed from...\r[");
    text.AppendString(before);
    text.Append("]\r to...\r[");
    text.AppendString(after);
    text.Append("]\r\n");
}

// `format` must hold exactly one %s, which takes the date.
void AppendHeader(CNBString& text, const char* format, const CNBString& date) {
    CNBString line;
    line.Format(256, format, date.GetText());
    text.AppendString(line);
}

// The lines of one reported-by record's changes; attachment changes set the flag.
CNBString ReportedByChangeLines(const CHistoryTexts& texts, const CReportedByRecord& b,
                                const CReportedByRecord& a, bool& attachmentsChanged,
                                CAdvDynamicArray* keys) {
    // An empty result means that the two records show no difference, and the caller then leaves
    // out the record's header. Field changes are reported through `keys`, attachment changes
    // through the flag.
    CNBString lines;
    // Dates are compared by day, the precision that is printed, so a different time of day is no
    // change.
    if (b.GetDateFound().IsDifferentDay(a.GetDateFound())) {
        AppendChangedFrom(lines, texts.Label(kLabelDateFound), texts.Date(b.GetDateFound()),
                          texts.Date(a.GetDateFound()));
        AppendKey(keys, kHistoryFieldDateFound);
    }
    if (b.GetFoundByID() != a.GetFoundByID()) {
        AppendChangedFrom(lines, texts.Label(kLabelFoundBy), texts.User(b.GetFoundByID()),
                          texts.User(a.GetFoundByID()));
        AppendKey(keys, kHistoryFieldFoundBy);
    }
    if (b.GetVersionFound().CompareString(a.GetVersionFound(), true) != 0) {
        AppendChangedFrom(lines, texts.Label(kLabelVersionFound), b.GetVersionFound(),
                          a.GetVersionFound());
        AppendKey(keys, kHistoryFieldVersionFound);
    }
    if (!(b.GetDescription() == a.GetDescription())) {
        AppendChangedFromBlock(lines, texts.Label(kLabelDescription), b.GetDescription(),
                               a.GetDescription());
        AppendKey(keys, kHistoryFieldDescription);
    }
    if (b.GetReproducedID() != a.GetReproducedID()) {
        AppendChangedFrom(lines, texts.Label(kLabelReproduced),
                          texts.Popup(NBKindCode("rpro"), b.GetReproducedID()),
                          texts.Popup(NBKindCode("rpro"), a.GetReproducedID()));
        AppendKey(keys, kHistoryFieldReproduced);
    }
    // Comparing ids is enough to notice a switch between a standard and an own configuration,
    // since own ones carry negative ids.
    if (b.GetConfigID() != a.GetConfigID()) {
        AppendChangedFrom(lines, texts.Label(kLabelComputerConfig), texts.Config(b.GetConfigID()),
                          texts.Config(a.GetConfigID()));
        AppendKey(keys, kHistoryFieldConfig);
    }
    if (!(b.GetStepsToReproduce() == a.GetStepsToReproduce())) {
        AppendChangedFromBlock(lines, texts.Label(kLabelSteps), b.GetStepsToReproduce(),
                               a.GetStepsToReproduce());
        AppendKey(keys, kHistoryFieldSteps);
    }
    if (!(b.GetOtherHwSw() == a.GetOtherHwSw())) {
        AppendChangedFromBlock(lines, texts.Label(kLabelOtherHwSw), b.GetOtherHwSw(),
                               a.GetOtherHwSw());
        AppendKey(keys, kHistoryFieldOtherHwSw);
    }
    // Attachments have no from and to, so they are just counted by record id. With stored files 5
    // and 6 before, and 6 plus a new file after, 5 is removed and the new file added: one line
    // each.
    int32_t removed = 0;
    for (int32_t i = 1; i <= b.GetFileAttachmentCount(); ++i) {
        const CFileAttachment* attachment = b.GetFileAttachment(i);
        if (attachment && !a.FindFileAttachmentByRecordID(attachment->GetRecordID())) {
            ++removed;
        }
    }
    int32_t added = 0;
    for (int32_t i = 1; i <= a.GetFileAttachmentCount(); ++i) {
        const CFileAttachment* attachment = a.GetFileAttachment(i);
        // A new attachment counts as added without a search, because it has no stored id to look
        // for.
        if (attachment &&
            (attachment->IsNew() || !b.FindFileAttachmentByRecordID(attachment->GetRecordID()))) {
            ++added;
        }
    }
    CNBString line;
    if (removed > 0) {
        lines.AppendString(line.Format(64, "Removed %d attachments\r\n", removed));
    }
    if (added > 0) {
        lines.AppendString(line.Format(64, "Added %d attachments\r\n", added));
    }
    // The flag is set but never cleared here, so one variable can collect the answer over several
    // records.
    if (removed > 0 || added > 0) {
        attachmentsChanged = true;
    }
    return lines;
}

// "n name(s) added to ...: A, B" for the ids of `from` that `other` lacks.
bool AppendNotifyLine(CNBString& text, const CHistoryTexts& texts, const CAdvDynamicArray* from,
                      const CAdvDynamicArray* other, const char* verb) {
    // The direction comes from the arguments: after against before finds the added names, before
    // against after the removed ones. A null `from` has nothing to list, while a null `other`
    // makes every id in `from` count.
    if (!from) {
        return false;
    }
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= from->GetCount(); ++i) {
        const int32_t id = from->GetValue(i);
        // Positions in these arrays start at 1, which leaves 0 free to mean "not found".
        if (!other || other->FindValue(id) == 0) {
            ids.push_back(id);
        }
    }
    if (ids.empty()) {
        return false;
    }
    const int32_t count = static_cast<int32_t>(ids.size());
    CNBString line;
    line.Format(256, "%d name%s %s the notification list: ", count, count > 1 ? "s" : "", verb);
    // The separator depends on whether a name has been written and not on the index, so a skipped
    // empty name in first place leaves no leading comma.
    bool first = true;
    for (int32_t id : ids) {
        const CNBString name = texts.User(id);
        if (name.IsEmpty()) {
            continue;
        }
        if (!first) {
            line.Append(", ");
        }
        line.AppendString(name);
        first = false;
    }
    line.Append("\r\n");
    text.AppendString(line);
    return true;
}

// Each list has to be contained in the other, so order and repeats do not matter: {1, 2, 2} equals
// {2, 1}. A null list behaves like an empty one.
bool SameIdSet(const CAdvDynamicArray* a, const CAdvDynamicArray* b) {
    auto contained = [](const CAdvDynamicArray* from, const CAdvDynamicArray* in) {
        for (ArrayIndexT i = 1; from && i <= from->GetCount(); ++i) {
            if (!in || in->FindValue(from->GetValue(i)) == 0) {
                return false;
            }
        }
        return true;
    };
    return contained(a, b) && contained(b, a);
}

// New history entries are all made here, and the issue takes ownership of them. Entries carried
// over from an earlier history are cloned instead.
void AddHistory(CDefect& issue, int32_t userId, const CHVDateTime& when, const CNBString& text) {
    auto event = std::make_unique<CDefectHistoryEvent>();
    event->SetUserId(userId);
    event->SetDate(when);
    event->SetText(text.GetText());
    issue.AddHistoryEvent(std::move(event));
}

CNBString SccPrefix(const CHistoryTexts& texts, int32_t userId, const CHVDateTime& when) {
    // Callers build the prefix once and reuse it for their files. It ends in a space, so the
    // action can follow directly, as in "...) Attached file, main.cpp".
    CNBString prefix("Modified source code control ( ");
    prefix.AppendString(texts.UserOrUnknown(userId));
    prefix.Append(" - ");
    prefix.AppendString(texts.DateTime(when));
    prefix.Append(") ");
    return prefix;
}

void AddSccHistory(CDefect& issue, int32_t userId, const CHVDateTime& when, const CNBString& prefix,
                   const char* action, const SCCFileRecord& file) {
    // Works on a copy, because the caller's prefix has to stay unchanged for the next file.
    CNBString text(prefix);
    text.Append(action);
    text.AppendString(file.GetFileName());
    AddHistory(issue, userId, when, text);
}

// "(user - date)" of a reported-by record or an event.
CNBString Whom(const CHistoryTexts& texts, int32_t userId, const CHVBaseDateTime& date) {
    // Prints the day alone, where SccPrefix prints date and time. The parameter is the common base
    // type, so found dates and event dates both fit.
    CNBString text("(");
    text.AppendString(texts.UserOrUnknown(userId));
    text.Append(" - ");
    text.AppendString(texts.Date(date));
    text.Append(")");
    return text;
}

// The labels of the changed fields of a reported-by record, ", " between.
CNBString ReportedByChangedLabels(const CHistoryTexts& texts, const CReportedByRecord& b,
                                  const CReportedByRecord& a) {
    // Makes the same field comparisons as ReportedByChangeLines but keeps just the labels. A field
    // added to one of them has to be added to the other, or mail and history will disagree.
    CNBString labels;
    auto add = [&](int32_t label) {
        if (!labels.IsEmpty()) {
            labels.Append(", ");
        }
        labels.AppendString(texts.Label(label));
    };
    if (b.GetDateFound().IsDifferentDay(a.GetDateFound())) {
        add(kLabelDateFound);
    }
    if (b.GetFoundByID() != a.GetFoundByID()) {
        add(kLabelFoundBy);
    }
    if (b.GetVersionFound().CompareString(a.GetVersionFound(), true) != 0) {
        add(kLabelVersionFound);
    }
    if (!(b.GetDescription() == a.GetDescription())) {
        add(kLabelDescription);
    }
    if (b.GetReproducedID() != a.GetReproducedID()) {
        add(kLabelReproduced);
    }
    if (!(b.GetStepsToReproduce() == a.GetStepsToReproduce())) {
        add(kLabelSteps);
    }
    if (b.GetConfigID() != a.GetConfigID()) {
        add(kLabelComputerConfig);
    }
    if (!(b.GetOtherHwSw() == a.GetOtherHwSw())) {
        add(kLabelOtherHwSw);
    }
    // Here attachments are judged by the marks on the newer record's own files and not by
    // comparing ids with the older record. Deleted files are still in that list at this point,
    // marked as deleted.
    for (int32_t i = 1; i <= a.GetFileAttachmentCount(); ++i) {
        const CFileAttachment* attachment = a.GetFileAttachment(i);
        if (attachment && (attachment->IsDeleted() || attachment->IsNew())) {
            if (!labels.IsEmpty()) {
                labels.Append(", ");
            }
            labels.Append("File Attachments");
            // One mention is enough, however many files changed.
            break;
        }
    }
    return labels;
}

}  // namespace

// ---------------------------------------------------------------- change text

bool CDefect::BuildDefectChangeText(const CNBLookup* lookup, const CDefect& before,
                                    const CDefect& after, CNBString& text,
                                    const CWorkflow* workflow, bool& changedRecords,
                                    CAdvDynamicArray* changedFields) {
    // The issue's fields come first, then source files, reported-by records, the notification list
    // and events. `text` starts empty, but changedRecords is only ever set to true and
    // changedFields only appended to, so the caller has to initialise both. changedFields may be
    // null.
    const CHistoryTexts texts(lookup);
    text.Empty();

    // A new number is reported as a key without a line of text, so the call can answer false
    // although changedFields has grown.
    if (before.GetDefectNum() != after.GetDefectNum()) {
        AppendKey(changedFields, kHistoryFieldNumber);
    }
    for (const CPopupField& field : kChangePopups) {
        // The parentheses around before.*field.get are required, since a call binds tighter than
        // the .* operator.
        const int32_t b = (before.*field.get)();
        const int32_t a = (after.*field.get)();
        // The ids decide, not the names, so a change between two items that share a name still
        // gets its line.
        if (b != a) {
            AppendFromTo(text, texts.Label(field.label), texts.Popup(field.code, b),
                         texts.Popup(field.code, a));
            AppendKey(changedFields, field.field);
        }
    }
    if (!(before.GetReference() == after.GetReference())) {
        AppendFromTo(text, texts.Label(kLabelReference), before.GetReference(),
                     after.GetReference());
        AppendKey(changedFields, kHistoryFieldReference);
    }
    if (before.GetSeverityID() != after.GetSeverityID()) {
        AppendFromTo(text, texts.Label(kLabelSeverity),
                     texts.Popup(NBKindCode("sevr"), before.GetSeverityID()),
                     texts.Popup(NBKindCode("sevr"), after.GetSeverityID()));
        AppendKey(changedFields, kHistoryFieldSeverity);
    }
    if (before.GetEnteredByID() != after.GetEnteredByID()) {
        AppendFromTo(text, texts.Label(kLabelEnteredBy), texts.User(before.GetEnteredByID()),
                     texts.User(after.GetEnteredByID()));
        AppendKey(changedFields, kHistoryFieldEnteredBy);
    }
    if (before.GetDateEntered().IsDifferentDay(after.GetDateEntered())) {
        AppendFromTo(text, texts.Label(kLabelDateEntered), texts.Date(before.GetDateEntered()),
                     texts.Date(after.GetDateEntered()));
        AppendKey(changedFields, kHistoryFieldDateEntered);
    }
    if (!(before.GetSummary() == after.GetSummary())) {
        AppendFromTo(text, texts.Label(kLabelSummary), before.GetSummary(), after.GetSummary());
        AppendKey(changedFields, kHistoryFieldSummary);
    }
    if (!(before.GetWorkaround() == after.GetWorkaround())) {
        AppendFromTo(text, CNBString("Workaround"), before.GetWorkaround(), after.GetWorkaround());
        AppendKey(changedFields, kHistoryFieldWorkaround);
    }
    // Custom fields are compared by their displayed texts, which is why CustomTextsDiffer has to
    // know how an unset value reads. A field whose text cannot be had from both issues is passed
    // over.
    for (const CNBFieldDefinition* field : IssueCustomFields(lookup, kMaxComparedCustomFields)) {
        CNBString b, a;
        if (texts.Custom(before, *field, b) && texts.Custom(after, *field, a) &&
            CustomTextsDiffer(*field, b, a)) {
            AppendFromTo(text, field->GetShortName(), b, a);
            AppendKey(changedFields, field->GetFieldKey());
        }
    }
    // Needs a string of its own: BuildSCCChangeText empties the one it is given and would wipe out
    // the lines collected so far.
    CNBString scc;
    if (BuildSCCChangeText(&before.GetSCCFileList(), &after.GetSCCFileList(), scc)) {
        text.AppendString(scc);
    }

    for (int32_t i = 1; i <= before.GetReportedByCount(); ++i) {
        const CReportedByRecord* b = before.GetReportedByRecord(i);
        // A missing record ends the whole text, the later sections included. The answer then tells
        // whether anything was collected up to this point.
        if (!b) {
            return !text.IsEmpty();
        }
        const CReportedByRecord* a = b->IsNew() ? nullptr : FindReportedBy(after, b->GetRecordID());
        if (a) {
            // Changed fields of a record do not set changedRecords by themselves; they are
            // reported as keys. Only attachment changes set it here.
            const CNBString lines =
                ReportedByChangeLines(texts, *b, *a, changedRecords, changedFields);
            // The header carries the older found date, so a record whose date was changed is
            // announced under the date the reader knows.
            if (!lines.IsEmpty()) {
                AppendHeader(text, "**** Changed reported by dated %s ****\r\n",
                             texts.Date(b->GetDateFound()));
                text.AppendString(lines);
            }
        } else {
            // The newer issue no longer has this record, so its full details are written out.
            AppendHeader(text, "**** Deleted reported by dated %s ****\r\n",
                         texts.Date(b->GetDateFound()));
            text.AppendString(ReportedByDetailText(*b, lookup));
            changedRecords = true;
        }
    }
    for (int32_t i = 1; i <= after.GetReportedByCount(); ++i) {
        const CReportedByRecord* a = after.GetReportedByRecord(i);
        if (!a) {
            return !text.IsEmpty();
        }
        // Records found on both sides were dealt with in the loop above, so this pass is left with
        // those that are new or unknown to the older issue.
        if (a->IsNew() || !FindReportedBy(before, a->GetRecordID())) {
            AppendHeader(text, "**** Added reported by dated %s ****\r\n",
                         texts.Date(a->GetDateFound()));
            text.AppendString(ReportedByDetailText(*a, lookup));
            changedRecords = true;
        }
    }

    // Swapping the two lists turns "added to" into "removed from". A null list on one side makes
    // the other side's names appear as added or removed.
    if (AppendNotifyLine(text, texts, after.GetNotifyList(), before.GetNotifyList(), "added to")) {
        changedRecords = true;
    }
    if (AppendNotifyLine(text, texts, before.GetNotifyList(), after.GetNotifyList(),
                         "removed from")) {
        changedRecords = true;
    }

    const CDefectEventList& beforeEvents = before.GetEventList();
    for (ArrayIndexT i = 1; i <= beforeEvents.GetCount(); ++i) {
        const CHVEvent* b = beforeEvents.GetEventAt(i);
        if (!b) {
            return !text.IsEmpty();
        }
        if (const CHVEvent* a = FindEvent(after, *b)) {
            CNBString change;
            // A list of its own is needed because the number of keys decides changedRecords, and
            // the caller's changedFields may be null or already filled.
            CAdvDynamicArray keys(4);
            if (b->BuildChangeText(lookup, *a, change, workflow, &keys)) {
                text.AppendString(change);
                text.Append("\r\n");
                if (keys.GetCount() > 0) {
                    changedRecords = true;
                }
                if (changedFields) {
                    changedFields->AppendAll(keys);
                }
            }
        } else {
            CNBString line;
            // The texts behind these GetText pointers are temporaries. They live until the end of
            // the full statement, so the pointers must not be kept for later use.
            line.Format(256, "**** Deleted %s dated %s ****\r\n",
                        EventName(workflow, b->GetEventDefinitionID()).GetText(),
                        texts.Date(b->GetDate()).GetText());
            text.AppendString(line);
            text.AppendString(EventDetailText(*b, lookup, workflow));
            changedRecords = true;
        }
    }
    const CDefectEventList& afterEvents = after.GetEventList();
    for (ArrayIndexT i = 1; i <= afterEvents.GetCount(); ++i) {
        const CHVEvent* a = afterEvents.GetEventAt(i);
        if (!a) {
            return !text.IsEmpty();
        }
        // FindEvent answers null both for a new event and for a stored id that the older issue
        // lacks, so both are listed as added.
        if (!FindEvent(before, *a)) {
            CNBString line;
            line.Format(256, "**** Added %s dated %s ****\r\n",
                        EventName(workflow, a->GetEventDefinitionID()).GetText(),
                        texts.Date(a->GetDate()).GetText());
            text.AppendString(line);
            text.AppendString(EventDetailText(*a, lookup, workflow));
            changedRecords = true;
        }
    }
    return !text.IsEmpty();
}

bool CDefect::BuildSCCChangeText(const SCCFileList* before, const SCCFileList* after,
                                 CNBString& text) {
    // Gives counts and no file names. Both lists may be null, which the loop conditions treat as
    // empty.
    text.Empty();
    int32_t attached = 0;
    int32_t detached = 0;
    int32_t updated = 0;
    for (ArrayIndexT i = 1; after && i <= after->GetCount(); ++i) {
        const SCCFileRecord* a = after->GetAt(i);
        const SCCFileRecord* b = FindStoredFile(before, *a);
        // A file without a stored counterpart is attached, and if it already has a fixed revision
        // it counts as updated too. A single new file with a revision therefore gives "Attached 1"
        // and "Updated 1".
        if (!b) {
            ++attached;
            if (!a->GetRevisionFixed().IsEmpty()) {
                ++updated;
            }
        } else if (!(a->GetRevisionFixed() == b->GetRevisionFixed())) {
            ++updated;
        }
    }
    for (ArrayIndexT i = 1; before && i <= before->GetCount(); ++i) {
        const SCCFileRecord* b = before->GetAt(i);
        if (!FindStoredFile(after, *b)) {
            ++detached;
        }
    }
    // Without changes the text stays empty, so the heading never stands alone.
    if (attached == 0 && detached == 0 && updated == 0) {
        return false;
    }
    text = "**** The following changes were made to source code file(s) ****\r\n";
    // A count of 0 gets no line, so the text names just the kinds of change that took place.
    auto add = [&text](const char* verb, int32_t count) {
        if (count != 0) {
            text.Append(verb);
            text.AppendInt(count);
            text.Append(" source code file(s)\r\n");
        }
    };
    add("Attached ", attached);
    add("Detached ", detached);
    add("Updated ", updated);
    return true;
}

// ---------------------------------------------------------------- history events

bool CDefect::BuildDefectChangeSummary(const CNBLookup* lookup, CDefect& after,
                                       const CDefect& before, int32_t userId,
                                       const CHVDateTime& when, bool logFieldChanges,
                                       const CWorkflow* workflow) {
    // Mind the order: here `after` comes first, the reverse of BuildDefectChangeText. The newer
    // issue's history is rebuilt from clones of the older one's before anything is added, so a
    // repeated call does not pile up entries. The two must be different objects, or this line
    // would empty the history that is about to be copied. Both exits answer true, so the result
    // does not say whether entries were added.
    after.GetHistoryList().RemoveAll();
    for (int32_t i = 1; i <= before.GetHistoryEventCount(); ++i) {
        if (const CDefectHistoryEvent* event = before.GetHistoryEvent(i)) {
            after.AddHistoryEvent(event->Clone());
        }
    }
    // The old history has to be carried over even when changes are not logged, so this test comes
    // after the copy.
    if (!logFieldChanges) {
        return true;
    }
    const CHistoryTexts texts(lookup);

    // The issue's own field changes share one entry, such as "Changed the following fields:
    // Summary, Priority", without old or new values. Reports, files and events get entries of
    // their own.
    CNBString labels;
    auto add = [&labels](const CNBString& label) {
        if (!labels.IsEmpty()) {
            labels.Append(", ");
        }
        labels.AppendString(label);
    };
    if (!(before.GetSummary() == after.GetSummary())) {
        add(texts.Label(kLabelSummary));
    }
    // The order here differs from the one in kChangePopups: disposition comes first. A popup field
    // added there needs an entry here as well.
    const std::pair<int32_t, int32_t (CDefect::*)() const> popups[] = {
        {kLabelDisposition, &CDefect::GetDispositionID}, {kLabelType, &CDefect::GetTypeID},
        {kLabelPriority, &CDefect::GetPriorityID},       {kLabelProduct, &CDefect::GetProductID},
        {kLabelComponent, &CDefect::GetComponentID},
    };
    for (const auto& [label, get] : popups) {
        if ((before.*get)() != (after.*get)()) {
            add(texts.Label(label));
        }
    }
    if (!(before.GetReference() == after.GetReference())) {
        add(texts.Label(kLabelReference));
    }
    if (before.GetSeverityID() != after.GetSeverityID()) {
        add(texts.Label(kLabelSeverity));
    }
    if (before.GetEnteredByID() != after.GetEnteredByID()) {
        add(texts.Label(kLabelEnteredBy));
    }
    if (before.GetDateEntered().IsDifferentDay(after.GetDateEntered())) {
        add(texts.Label(kLabelDateEntered));
    }
    for (const CNBFieldDefinition* field : IssueCustomFields(lookup, kMaxComparedCustomFields)) {
        CNBString b, a;
        if (texts.Custom(before, *field, b) && texts.Custom(after, *field, a) &&
            CustomTextsDiffer(*field, b, a)) {
            add(field->GetShortName());
        }
    }
    // "Workaround" and "Notification List" are fixed words; they do not follow the project's
    // labels.
    if (!(before.GetWorkaround() == after.GetWorkaround())) {
        add(CNBString("Workaround"));
    }
    if (!SameIdSet(before.GetNotifyList(), after.GetNotifyList())) {
        add(CNBString("Notification List"));
    }
    if (!labels.IsEmpty()) {
        CNBString text("Changed the following fields: ");
        text.AppendString(labels);
        AddHistory(after, userId, when, text);
    }

    for (int32_t i = 1; i <= before.GetReportedByCount(); ++i) {
        const CReportedByRecord* b = before.GetReportedByRecord(i);
        // A missing record is skipped here, whereas BuildDefectChangeText ends its text at one.
        if (!b) {
            continue;
        }
        const CReportedByRecord* a = FindReportedBy(after, b->GetRecordID());
        // Names the finder and date from before the change, so the entry points to the record as
        // it was known until now.
        const CNBString whom = Whom(texts, b->GetFoundByID(), b->GetDateFound());
        CNBString text;
        // A deleted record can be gone from the newer issue or still be in it with a deletion
        // mark; both count as deleted.
        if (!a || a->IsDeleted()) {
            text = "Deleted reported by record ";
            text.AppendString(whom);
            AddHistory(after, userId, when, text);
            continue;
        }
        const CNBString changed = ReportedByChangedLabels(texts, *b, *a);
        if (!changed.IsEmpty()) {
            text = "Changed reported by record ";
            text.AppendString(whom);
            text.Append(" fields:");
            text.AppendString(changed);
            AddHistory(after, userId, when, text);
        }
    }

    AddSCCChangeHistoryEvents(lookup, after, before, userId, when);

    for (int32_t i = 1; i <= after.GetReportedByCount(); ++i) {
        const CReportedByRecord* a = after.GetReportedByRecord(i);
        // Additions are recognised by the new mark alone, with no search by id, so this must run
        // while the added records still count as new.
        if (a && a->IsNew()) {
            CNBString text("Added reported by record ");
            text.AppendString(Whom(texts, a->GetFoundByID(), a->GetDateFound()));
            AddHistory(after, userId, when, text);
        }
    }

    const CDefectEventList& beforeEvents = before.GetEventList();
    for (ArrayIndexT i = 1; i <= beforeEvents.GetCount(); ++i) {
        const CHVEvent* b = beforeEvents.GetEventAt(i);
        if (!b) {
            continue;
        }
        const CHVEvent* a = FindEvent(after, *b);
        const CNBString name = EventName(workflow, b->GetEventDefinitionID());
        const CNBString whom = Whom(texts, b->GetUserID(), b->GetDate());
        CNBString text;
        if (!a || a->IsDeleted()) {
            text = "Deleted ";
            text.AppendString(name);
            text.Append(" event ");
            text.AppendString(whom);
            AddHistory(after, userId, when, text);
            continue;
        }
        // The opening of the sentence is built before it is known whether the event changed.
        // BuildChangeSummary works on this text, and when it answers false the text is dropped
        // without an entry.
        text = "Changed ";
        text.AppendString(name);
        text.Append(" event ");
        text.AppendString(whom);
        text.Append(" fields: ");
        if (b->BuildChangeSummary(lookup, *a, text, workflow)) {
            AddHistory(after, userId, when, text);
        }
    }

    // Collected first: AddHistory never touches the events, but the list is
    // after's own.
    std::vector<CNBString> added;
    const CDefectEventList& afterEvents = after.GetEventList();
    for (ArrayIndexT i = 1; i <= afterEvents.GetCount(); ++i) {
        const CHVEvent* a = afterEvents.GetEventAt(i);
        // As with the reports, the new mark decides and not a comparison with the older event
        // list.
        if (a && a->IsNew()) {
            CNBString text("Added ");
            text.AppendString(EventName(workflow, a->GetEventDefinitionID()));
            text.Append(" event ");
            text.AppendString(Whom(texts, a->GetUserID(), a->GetDate()));
            added.push_back(text);
        }
    }
    for (const CNBString& text : added) {
        AddHistory(after, userId, when, text);
    }
    return true;
}

bool CDefect::BuildDefectAddedItemsText(const CNBLookup* lookup, CDefect& issue, int32_t userId,
                                        const CHVDateTime& when, const CWorkflow* workflow) {
    // Unlike BuildDefectChangeSummary, this has no older issue to compare with: it writes an
    // "Added" entry for the events and further reports it finds, whether or not they are marked as
    // new.
    const CHistoryTexts texts(lookup);
    bool complete = true;
    for (int32_t i = 1; i <= issue.GetEventCount(); ++i) {
        const CDefectEvent* event = issue.GetEvent(i);
        // A gap ends this loop and makes the final answer false, but the files and reports below
        // still get their entries.
        if (!event) {
            complete = false;
            break;
        }
        CNBString text("Added ");
        text.AppendString(EventName(workflow, event->GetEventDefinitionID()));
        text.Append(" event ");
        text.AppendString(Whom(texts, event->GetUserID(), event->GetDate()));
        AddHistory(issue, userId, when, text);
    }
    AddSCCAttachHistoryEvents(lookup, issue, userId, when);
    // Starts at the second record, so an issue with a single report gets no "Added reported by"
    // entry. The first report also supplies the issue's date found cell.
    for (int32_t i = 2; i <= issue.GetReportedByCount(); ++i) {
        const CReportedByRecord* record = issue.GetReportedByRecord(i);
        if (!record) {
            complete = false;
            break;
        }
        CNBString text("Added reported by record ");
        text.AppendString(Whom(texts, record->GetFoundByID(), record->GetDateFound()));
        AddHistory(issue, userId, when, text);
    }
    return complete;
}

void CDefect::AddSCCAttachHistoryEvents(const CNBLookup* lookup, CDefect& issue, int32_t userId,
                                        const CHVDateTime& when) {
    const CNBString prefix = SccPrefix(CHistoryTexts(lookup), userId, when);
    for (int32_t i = 1; i <= issue.GetSCCFileCount(); ++i) {
        const SCCFileRecord* file = issue.GetSCCFile(i);
        // A file that is both new and deleted was attached and dropped again before it was stored,
        // so it leaves no trace.
        if (!file || (file->IsNew() && file->IsDeleted())) {
            continue;
        }
        if (file->IsNew()) {
            AddSccHistory(issue, userId, when, prefix, "Attached file, ", *file);
        }
        // Independent of the test above: a new file with a fixed revision gets two entries,
        // attached and then checked in, while a stored file with a revision gets just the second.
        if (!file->GetRevisionFixed().IsEmpty()) {
            AddSccHistory(issue, userId, when, prefix, "Checked in file, ", *file);
        }
    }
}

void CDefect::AddSCCChangeHistoryEvents(const CNBLookup* lookup, CDefect& after,
                                        const CDefect& before, int32_t userId,
                                        const CHVDateTime& when) {
    const CNBString prefix = SccPrefix(CHistoryTexts(lookup), userId, when);
    for (int32_t i = 1; i <= after.GetSCCFileCount(); ++i) {
        const SCCFileRecord* file = after.GetSCCFile(i);
        if (!file || (file->IsNew() && file->IsDeleted())) {
            continue;
        }
        // A new file has no stored counterpart whose date could be compared, so it gets its one
        // entry and the rest is skipped.
        if (file->IsNew()) {
            AddSccHistory(after, userId, when, prefix, "Attached file, ", *file);
            continue;
        }
        if (file->IsDeleted()) {
            AddSccHistory(after, userId, when, prefix, "Detached file, ", *file);
        }
        // A check-in is recognised by a changed fixed date, where BuildSCCChangeText compares
        // revisions. A file that the older issue does not have gives null and no check-in entry.
        const SCCFileRecord* old = FindStoredFile(&before.GetSCCFileList(), *file);
        if (old && old->GetDateFixed().Compare(file->GetDateFixed(), true) != 0) {
            AddSccHistory(after, userId, when, prefix, "Checked in file, ", *file);
        }
    }
}
