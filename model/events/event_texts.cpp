// The texts of one event for the issue history and notifications: the detail
// text, and the change text and change summary between two versions.

#include <cstring>
#include <vector>

#include "common/files/nb_file.h"
#include "model/events/event_field_support.h"
#include "model/events/hv_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/fields/hv_lookup.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

using namespace nb_event_fields;

namespace {

// Id of the label shown for a popup value that has no item name; "<not set>" stands in when the
// lookup cannot supply it.
constexpr int32_t kNotSetLabel = 24710;

// Fills text in both cases: from the lookup when it has the label, otherwise with the fallback, so
// callers need no check of their own.
void GetLabel(const CHVLookup* lookup, int32_t labelId, const char* fallback, CNBString& text) {
    if (!lookup || !lookup->GetFieldLabel(text, labelId, 0)) {
        text.Assign(fallback);
    }
}

// A missing field empties the text, so a name left in it by an earlier call does not leak through.
void GetShortName(const CNBFieldDefinition* field, CNBString& text) {
    if (field) {
        text.AssignString(field->GetShortName());
    } else {
        text.Empty();
    }
}

// No lookup, no such field and no stored value all read as empty text. The result is a reference,
// so use it before the event's values change.
const CNBString& ValueText(const CHVEvent& event, const CHVLookup* lookup, int32_t number) {
    static const CNBString kEmpty;
    const CCustomValue* value = event.GetCustomFieldInt(lookup, number);
    return value ? value->GetValue() : kEmpty;
}

// Replaces the text with the names in list order. Users Ann and Bob give "Ann; Bob"; an empty list
// gives empty text.
void JoinUserNames(const CHVLookup* lookup, const CAdvDynamicArray& users, CNBString& text) {
    text.Empty();
    CNBString name;
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        GetUserName(lookup, users.GetValue(i), name);
        if (i > 1) {
            text.Append("; ");
        }
        text.AppendString(name);
    }
}

// Writes "label: value" lines for one event definition and leaves out the fields that the security
// list hides. It keeps a reference to the file and a pointer to the list, so both must outlive it.
class CDetailWriter {
public:
    CDetailWriter(CNBFile& file, const CFieldSecurityList* security, int32_t definitionId)
        : m_file(file), m_security(security), m_nDefinitionId(definitionId) {}

    // A null field means no line at all. WriteDetailText relies on this and passes on lookup
    // results without checking them.
    void Line(const CNBFieldDefinition* field, const CNBString& value) {
        // Security is keyed by definition and field together, so the same field number can be
        // hidden for one event type and shown for another. A null security list hides nothing.
        if (!field || (m_security && m_security->IsFieldHidden(
                                         MakeFieldKey(m_nDefinitionId, field->GetFieldID())))) {
            return;
        }
        CNBString label;
        label.Format(256, "%s: ", field->GetShortName().GetText());
        // The cap of 255 bytes covers the label with its ": ", not the value written after it.
        if (label.GetLength() > 255) {
            label.AssignBytes(label.GetText(), 255);
        }
        m_file.WritePaddedString(label, 0);
        m_file.WritePaddedString(value, 0);
        m_file.WritePadded("\r\n", 0);
    }

private:
    CNBFile& m_file;
    const CFieldSecurityList* m_security;
    int32_t m_nDefinitionId;
};

// One difference between two versions of an event.
struct CEventChange {
    // Field number within the event definition; BuildChangeText turns it into a key, and
    // BuildChangeSummary uses it to spot assignment changes.
    int32_t number = 0;
    // Short name of the field, empty when the field is not found. The summary prints this part.
    CNBString label;
    // Complete sentence with its line end, ready to be appended to the change text.
    CNBString line;
};

// Compares two versions of one event and lists the differences in a fixed order. BuildChangeText
// and BuildChangeSummary both draw on it, so they agree on what changed in the fields; attachments
// are left to them. Both events must outlive the collector.
class CChangeCollector {
public:
    CChangeCollector(const CHVEvent& older, const CHVEvent& newer, const CHVLookup* lookup,
                     const CWorkflow* workflow)
        : m_older(older),
          m_newer(newer),
          m_lookup(lookup),
          m_workflow(workflow),
          m_definition(FindDefinition(workflow, older.GetEventDefinitionID())) {}

    // Belongs to the older version and may be null; both callers test it before looking at
    // attachments.
    const CEventDefinition* Definition() const { return m_definition; }

    // Call it once per collector: the list is moved out at the end, and a second call would start
    // from a moved-from vector.
    std::vector<CEventChange> Collect() {
        const CHVEvent& o = m_older;
        const CHVEvent& n = m_newer;
        // Dates are compared by day, so a different time on the same day is not reported.
        if (o.GetDate().IsDifferentDay(n.GetDate())) {
            CNBString a, b;
            FormatDateOrNotSet(m_lookup, &o.GetDate(), a);
            FormatDateOrNotSet(m_lookup, &n.GetDate(), b);
            ChangedFrom(kEventFieldDate, a, b);
        }
        if (o.GetUserID() != n.GetUserID()) {
            CNBString a, b;
            GetUserName(m_lookup, o.GetUserID(), a);
            GetUserName(m_lookup, n.GetUserID(), b);
            ChangedFrom(kEventFieldBy, a, b);
        }
        // Notes and release version are compared whatever the definition says. Assigned users and
        // hours further down need a definition that uses them.
        if (!(o.GetNotes() == n.GetNotes())) {
            ChangedFrom(kEventFieldNotes, o.GetNotes(), n.GetNotes());
        }
        if (!(o.GetReleaseVersion() == n.GetReleaseVersion())) {
            ChangedFrom(kEventFieldReleaseVersion, o.GetReleaseVersion(), n.GetReleaseVersion());
        }
        if (m_definition && m_definition->GetAssignmentEffect() == kAssignEffectAssigns) {
            // Two one-way passes make up the comparison. Going from users {1, 2} to {2, 3} gives a
            // removal line for 1, then an added line for 3; the same users in another order give
            // nothing.
            UserChanges(o.GetAssignedUsers(), n.GetAssignedUsers(), "%s was removed from %s\r\n");
            UserChanges(n.GetAssignedUsers(), o.GetAssignedUsers(), "%s was added to %s\r\n");
        }
        if (m_definition && m_definition->IsTimeTracking() &&
            o.GetTimeSpent() != n.GetTimeSpent()) {
            CNBString a, b;
            FormatHours(o.GetTimeSpent(), true, a);
            FormatHours(n.GetTimeSpent(), true, b);
            ChangedFrom(kEventFieldHours, a, b);
        }
        if (o.GetResultingState() != n.GetResultingState()) {
            CNBString a, b;
            // Without a workflow both names stay empty, but the change is still recorded and
            // counts as a difference.
            if (m_workflow) {
                m_workflow->GetStateName(a, o.GetResultingState());
                m_workflow->GetStateName(b, n.GetResultingState());
            }
            ChangedFrom(kEventFieldResultingState, a, b);
        }
        // The fields come from the older version's kind and definition, so fields that belong to a
        // different definition in the newer version are not visited.
        for (const CNBFieldDefinition* field :
             CustomFieldsByPosition(m_lookup, o.GetItemKind(), o.GetEventDefinitionID())) {
            CustomChange(*field);
        }
        // A member is not moved on return by itself; std::move avoids copying all the strings.
        return std::move(m_changes);
    }

private:
    CNBString Label(int32_t number) const {
        CNBString label;
        GetShortName(
            FindField(m_lookup, m_older.GetItemKind(), m_older.GetEventDefinitionID(), number),
            label);
        return label;
    }

    // Common form for a field with one value before and one after; assigned users have their own
    // wording in UserChanges.
    void ChangedFrom(int32_t number, const CNBString& before, const CNBString& after) {
        CEventChange change;
        change.number = number;
        change.label = Label(number);
        // The limit grows with both values, and the extra 256 leaves room for the label and the
        // fixed words. A fixed limit would not suit long notes.
        change.line.Format(before.GetLength() + after.GetLength() + 256,
                           "%s changed from [%s] to [%s]\r\n", change.label.GetText(),
                           before.GetText(), after.GetText());
        m_changes.push_back(std::move(change));
    }

    // A line for each user of `from` that `other` lacks.
    void UserChanges(const CAdvDynamicArray& from, const CAdvDynamicArray& other,
                     const char* format) {
        CNBString name;
        for (ArrayIndexT i = 1; i <= from.GetCount(); ++i) {
            // FindValue returns a position counted from 1, so 0 means the other version lacks this
            // user.
            if (other.FindValue(from.GetValue(i)) != 0) {
                continue;
            }
            CEventChange change;
            change.number = kEventFieldAssignTo;
            change.label = Label(kEventFieldAssignTo);
            GetUserName(m_lookup, from.GetValue(i), name);
            // The format takes the user name first and the field label second; both formats passed
            // by Collect keep that order.
            change.line.Format(256, format, name.GetText(), change.label.GetText());
            m_changes.push_back(std::move(change));
        }
    }

    // What counts as a change depends on the field type, because stored texts can differ while
    // meaning the same.
    void CustomChange(const CNBFieldDefinition& field) {
        const int32_t number = field.GetFieldID();
        const CNBString& a = ValueText(m_older, m_lookup, number);
        const CNBString& b = ValueText(m_newer, m_lookup, number);
        switch (field.GetFieldType()) {
            // Popup values are stored as item numbers in text form. Comparing the numbers ignores
            // differences in spelling, and the line shows item names in place of the numbers.
            case kFieldControlPopup: {
                const int32_t x = CustomValueTextToInt32(a.GetText());
                const int32_t y = CustomValueTextToInt32(b.GetText());
                if (x != y) {
                    CNBString nameA, nameB;
                    GetPopupItemName(field, x, nameA);
                    GetPopupItemName(field, y, nameB);
                    ChangedFrom(number, nameA, nameB);
                }
                return;
            }
            case kFieldControlCheckBox: {
                // Empty and "N" both mean not ticked. Going from empty to "N" is therefore no
                // change, while "N" to "Y" is one.
                auto ticked = [](const CNBString& t) { return !t.IsEmpty() && !(t == "N"); };
                if ((ticked(a) || ticked(b)) && !(a == b)) {
                    ChangedFrom(number, a, b);
                }
                return;
            }
            // These types are compared and shown exactly as stored.
            case kFieldControlEdit:
            case kFieldControlDate:
            case kFieldControlVersionPopup:
                if (!(a == b)) {
                    ChangedFrom(number, a, b);
                }
                return;
            // Changes in other field types are not reported; a new type needs a case here to
            // appear in the change text and summary.
            default:
                return;
        }
    }

    const CHVEvent& m_older;
    const CHVEvent& m_newer;
    const CHVLookup* m_lookup;
    const CWorkflow* m_workflow;
    // Null when the older version's definition cannot be found; the user and hours comparisons are
    // then skipped.
    const CEventDefinition* m_definition;
    std::vector<CEventChange> m_changes;
};

// Matches by key and does not look at the deleted mark or the name, so a renamed attachment still
// counts as the same one.
bool HasAttachmentWithKey(const CHVEvent& event, int32_t key) {
    for (int32_t i = 1; i <= event.GetFileAttachmentCount(); ++i) {
        const CFileAttachment* attachment = event.GetFileAttachment(i);
        if (attachment && attachment->GetKey() == key) {
            return true;
        }
    }
    return false;
}

// With liveOnly set, attachments marked as deleted do not count as a match; without it they do.
bool HasAttachmentNamed(const CHVEvent& event, const CNBString& name, bool liveOnly) {
    for (int32_t i = 1; i <= event.GetFileAttachmentCount(); ++i) {
        const CFileAttachment* attachment = event.GetFileAttachment(i);
        if (attachment && !(liveOnly && attachment->IsDeleted()) &&
            attachment->GetFileName() == name) {
            return true;
        }
    }
    return false;
}

// Lists what `from` has and `other` lacks. The caller runs it in both directions, once for
// removals and once for additions.
void AppendAttachmentLines(const CHVEvent& from, const CHVEvent& other, const char* format,
                           CNBString& text) {
    for (int32_t i = 1; i <= from.GetFileAttachmentCount(); ++i) {
        const CFileAttachment* attachment = from.GetFileAttachment(i);
        if (attachment && !HasAttachmentWithKey(other, attachment->GetKey())) {
            CNBString line;
            line.Format(256, format, attachment->GetFileName().GetText());
            text.AppendString(line);
        }
    }
}

// With unique set, a key already in the array is not added again; otherwise it is appended without
// a search.
void AppendKey(CAdvDynamicArray& keys, int32_t key, bool unique) {
    if (unique) {
        keys.AddUnique(key);
    } else {
        // The step through uint32_t keeps a negative key from being sign-extended if ListValue is
        // wider than 32 bits.
        keys.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(key)));
    }
}

}  // namespace

// Writes the lines in a fixed order, with custom fields and attachments last. When the definition
// is not found, what remains is user, date, notes and custom fields, since the other parts depend
// on its settings.
void CHVEvent::WriteDetailText(CNBFile& file, const CHVLookup* lookup, int32_t,
                               const CFieldSecurityList* security,
                               const CWorkflow* workflow) const {
    const int32_t kind = GetItemKind();
    const CEventDefinition* definition = FindDefinition(workflow, m_nEventDefinition);
    auto field = [&](int32_t number) {
        return FindField(lookup, kind, m_nEventDefinition, number);
    };
    CDetailWriter out(file, security, m_nEventDefinition);
    CNBString value;

    GetUserName(lookup, m_nUser, value);
    out.Line(field(kEventFieldBy), value);
    // The buffer still holds the user name here; without this an unset date would print that name.
    value.Empty();
    if (m_date.IsSet()) {
        m_date.FormatForDisplay(value, true, false, false, false, false);
    }
    out.Line(field(kEventFieldDate), value);
    if (definition && definition->GetAssignmentEffect() == kAssignEffectAssigns) {
        JoinUserNames(lookup, m_assignedUsers, value);
        out.Line(field(kEventFieldAssignTo), value);
    }
    // Empty notes get no line, unlike the user and date, whose lines appear even with an empty
    // value.
    if (!m_strNotes.IsEmpty()) {
        out.Line(field(kEventFieldNotes), m_strNotes);
    }
    if (definition && definition->IsTimeTracking()) {
        FormatHours(m_dTimeSpent, false, value);
        out.Line(field(kEventFieldHours), value);
    }
    if (definition && definition->GetResultingStates().GetCount() > 0) {
        // The workflow is used without a null check because the definition was looked up through
        // it.
        workflow->GetStateName(value, m_nResultingState);
        out.Line(field(kEventFieldResultingState), value);
    }
    if (definition && definition->IsIncludeInReleaseNotes()) {
        out.Line(field(kEventFieldReleaseVersion), m_strReleaseVersion);
    }
    for (const CNBFieldDefinition* custom :
         CustomFieldsByPosition(lookup, kind, m_nEventDefinition)) {
        const CNBString& stored = ValueText(*this, lookup, custom->GetFieldID());
        switch (custom->GetFieldType()) {
            case kFieldControlPopup:
                GetPopupItemName(*custom, CustomValueTextToInt32(stored.GetText()), value);
                // No item name, whether nothing was chosen or the item is unknown, shows as the
                // "not set" label.
                if (value.IsEmpty()) {
                    GetLabel(lookup, kNotSetLabel, "<not set>", value);
                }
                break;
            case kFieldControlEdit:
            case kFieldControlCheckBox:
            case kFieldControlDate:
            case kFieldControlVersionPopup:
                value.AssignString(stored);
                break;
            // Other field types still get their label, with an empty value; clearing also drops
            // the text of the field before.
            default:
                value.Empty();
                break;
        }
        out.Line(custom, value);
    }
    if (definition && definition->IsAllowAttachments()) {
        file.WritePadded("Attachments: ", 0);
        // Counts the attachments printed rather than those stored. If all of them are deleted, the
        // heading is followed by "None" on the same line.
        int32_t shown = 0;
        for (int32_t i = 1; i <= m_attachments.GetEntryCount(); ++i) {
            const CFileAttachment* attachment = m_attachments.GetAt(i);
            if (attachment && !attachment->IsDeleted()) {
                file.WritePadded("\r\n  ", 0);
                file.WritePaddedString(attachment->GetFileName(), 0);
                ++shown;
            }
        }
        if (shown == 0) {
            GetLabel(lookup, kLabelIdNone, "None", value);
            file.WritePaddedString(value, 0);
        }
        file.WritePadded("\r\n", 0);
    }
}

// Call it on the older version. The text is replaced and gets its heading even when nothing
// differs, so callers must go by the result. Keys are appended to changedKeys without clearing it.
bool CHVEvent::BuildChangeText(const CHVLookup* lookup, const CHVEvent& newer, CNBString& text,
                               const CWorkflow* workflow, CAdvDynamicArray* changedKeys) const {
    // This name stays in the heading when there is no workflow.
    CNBString name("Unknown Event");
    if (workflow) {
        workflow->GetEventName(name, m_nEventDefinition);
    }
    CNBString date;
    FormatDateOrNotSet(lookup, &m_date, date);
    text.Format(256, "**** Changed %s dated %s ****\r\n", name.GetText(), date.GetText());

    CChangeCollector collector(*this, newer, lookup, workflow);
    const std::vector<CEventChange> changes = collector.Collect();
    for (const CEventChange& change : changes) {
        text.AppendString(change.line);
        if (changedKeys) {
            // Assigned users can yield several lines under one field: two users added and one
            // removed make three lines but a single key.
            AppendKey(
                *changedKeys, MakeFieldKey(m_nEventDefinition, change.number),
                change.number == kEventFieldAssignTo || change.number > kEventFieldFirstCustom);
        }
    }
    bool changed = !changes.empty();
    const CEventDefinition* definition = collector.Definition();
    if (definition && definition->IsAllowAttachments()) {
        // Growth of the text past this length shows that an attachment line was written.
        // Attachment changes add no key to changedKeys.
        const int32_t before = text.GetLength();
        AppendAttachmentLines(*this, newer, "file attachment %s was removed\r\n", text);
        AppendAttachmentLines(newer, *this, "file attachment %s was added\r\n", text);
        changed = changed || text.GetLength() != before;
    }
    return changed;
}

// Appends the labels of the changed fields to the text without clearing it. The result tells
// whether anything was added.
bool CHVEvent::BuildChangeSummary(const CHVLookup* lookup, const CHVEvent& newer, CNBString& text,
                                  const CWorkflow* workflow) const {
    CChangeCollector collector(*this, newer, lookup, workflow);
    const std::vector<CEventChange> changes = collector.Collect();
    bool any = false;
    auto add = [&](const CNBString& label) {
        if (any) {
            text.Append(", ");
        }
        text.AppendString(label);
        any = true;
    };
    // There is one change per user, but the summary names the field once: three users moved still
    // give one label.
    bool usersListed = false;
    for (const CEventChange& change : changes) {
        if (change.number == kEventFieldAssignTo) {
            if (usersListed) {
                continue;
            }
            usersListed = true;
        }
        add(change.label);
    }
    const CEventDefinition* definition = collector.Definition();
    if (definition && definition->IsAllowAttachments()) {
        bool attachmentsDiffer = false;
        // Attachments are matched by name here, not by key as in the change text. A live one in
        // this version needs a live one of the same name in the newer version.
        for (int32_t i = 1; i <= GetFileAttachmentCount() && !attachmentsDiffer; ++i) {
            const CFileAttachment* attachment = GetFileAttachment(i);
            attachmentsDiffer = attachment && !attachment->IsDeleted() &&
                                !HasAttachmentNamed(newer, attachment->GetFileName(), true);
        }
        for (int32_t i = 1; i <= newer.GetFileAttachmentCount() && !attachmentsDiffer; ++i) {
            const CFileAttachment* attachment = newer.GetFileAttachment(i);
            // A new attachment counts even if this version has a file of that name, so replacing a
            // file shows as a change.
            attachmentsDiffer =
                attachment && (attachment->IsNew() ||
                               !HasAttachmentNamed(*this, attachment->GetFileName(), false));
        }
        if (attachmentsDiffer) {
            add(CNBString("File Attachments"));
        }
    }
    return any;
}
