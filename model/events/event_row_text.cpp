// What the desktop client shows of an event and asks before a save: the
// event table's one-line text, and the list of new attachments whose local
// files have gone.

#include <memory>

#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/events/event_field_support.h"
#include "model/events/hv_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/fields/hv_lookup.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

using namespace nb_event_fields;

namespace {

constexpr const char* kMissingFilesHeading = "The following files do not exist:\r\n";
constexpr const char* kMissingFilesQuestion = "Do you want to save without these attachments?";
// The lookup's value kind that writes an id list as user names.
constexpr int32_t kUserNamesValueKind = 42;
constexpr int32_t kMaxOverridePrefixLength = 255;

bool IsMissingUpload(const CFileAttachment* attachment) {
    return attachment && attachment->IsAwaitingUpload() && !attachment->LocalFileExists();
}

// Appends the missing uploads of one owner, last attachment first; how many.
int32_t ListMissingOfOwner(const CFileAttachmentList& attachments, int32_t ownerIndex,
                           int32_t ownerKind, bool firstOfText, CNBString& text,
                           CMissingAttachmentFileList* missing) {
    int32_t listed = 0;
    for (int32_t i = attachments.GetEntryCount(); i >= 1; --i) {
        const CFileAttachment* attachment = attachments.GetAt(i);
        if (!IsMissingUpload(attachment)) {
            continue;
        }
        if (listed > 0 || !firstOfText) {
            text += ", \r\n";
        }
        text += attachment->GetFileName();
        if (missing) {
            missing->push_back(CMissingAttachmentFile{ownerIndex, i, 0, ownerKind});
        }
        ++listed;
    }
    return listed;
}

class CEventRowTextWriter {
public:
    CEventRowTextWriter(const CHVEvent& event, const CHVLookup* lookup,
                        const CFieldSecurityList* security, CNBString& text)
        : m_event(event), m_lookup(lookup), m_security(security), m_text(text) {}

    bool IsShown(int32_t number) const {
        return !m_security ||
               !m_security->IsFieldHidden(MakeFieldKey(m_event.GetEventDefinitionID(), number));
    }

    const CNBFieldDefinition* Field(int32_t number) const {
        return FindField(m_lookup, m_event.GetItemKind(), m_event.GetEventDefinitionID(), number);
    }

    // " label: " (the label empty without a definition), then the value.
    void Part(const CNBFieldDefinition* field, const CNBString& value) {
        Label(field ? field->GetShortName().GetText() : "");
        m_text += value;
    }

    void Label(const char* label) {
        CNBString part;
        part.Format(256, " %s: ", label);
        m_text += part;
    }

private:
    const CHVEvent& m_event;
    const CHVLookup* m_lookup;
    const CFieldSecurityList* m_security;
    CNBString& m_text;
};

void CustomValueText(const CNBFieldDefinition& field, const CNBString& stored,
                     const CHVLookup* lookup, CNBString& value) {
    value.Empty();
    switch (field.GetFieldType()) {
        case kFieldControlPopup:
            GetPopupItemName(field, CustomValueTextToInt32(stored.GetText()), value);
            if (value.IsEmpty() && (!lookup || !lookup->GetFieldLabel(value, kLabelIdNotSet, 0))) {
                value.Assign("<not set>");
            }
            return;
        case kFieldControlEdit:
        case kFieldControlCheckBox:
        case kFieldControlVersionPopup:
            value.AssignString(stored);
            return;
        case kFieldControlDate: {
            CHVDateTime when;
            if (!when.SetFromStorageText(stored.GetText(), true) || !when.IsSet()) {
                return;
            }
            if (field.GetFieldOpts() != kFieldValueDateTime) {
                when.FormatDate(value);
                return;
            }
            CHVDateTime shown;
            if (lookup) {
                lookup->ConvertToUserTime(when, shown);
            } else {
                when.ToLocal(shown);
            }
            shown.FormatDateTime(value, false, false);
            return;
        }
        default:
            return;
    }
}

}  // namespace

bool CHVEvent::ListMissingAttachmentFiles(CNBString& text, CMissingAttachmentFileList* missing,
                                          int32_t eventIndex) const {
    const bool alone = text.IsEmpty();
    if (alone) {
        text.Assign(kMissingFilesHeading);
    }
    // A text an issue began may already hold names of its own: this event's
    // first name still starts a line of its own after the ".\r\n".
    const int32_t listed = ListMissingOfOwner(m_attachments, eventIndex, kItemKindDefectEventLoad,
                                              true, text, missing);
    if (listed == 0) {
        if (alone) {
            text.Empty();
        }
        return true;
    }
    text += ".\r\n";
    if (alone) {
        text += kMissingFilesQuestion;
    }
    return false;
}

bool CDefect::ListMissingAttachmentFiles(CNBString& text,
                                         CMissingAttachmentFileList* missing) const {
    text.Assign(kMissingFilesHeading);
    int32_t listed = 0;
    for (int32_t r = 1; r <= GetReportedByCount(); ++r) {
        const CReportedByRecord* record = GetReportedByRecord(r);
        if (record) {
            listed += ListMissingOfOwner(record->GetFileAttachments(), r, kItemKindDefect,
                                         listed == 0, text, missing);
        }
    }
    if (listed > 0) {
        text += ".\r\n";
    }
    bool nothingMissing = listed == 0;
    for (int32_t e = 1; e <= GetEventCount(); ++e) {
        const CDefectEvent* event = GetEvent(e);
        if (event && !event->ListMissingAttachmentFiles(text, missing, e)) {
            nothingMissing = false;
        }
    }
    if (nothingMissing) {
        text.Empty();
    } else {
        text += kMissingFilesQuestion;
    }
    return nothingMissing;
}

void CHVEvent::FormatEventText(CNBString& text, const CHVLookup* lookup,
                               const CFieldSecurityList* security,
                               const CWorkflow* workflow) const {
    text.Empty();
    const CEventDefinition* definition = FindDefinition(workflow, m_nEventDefinition);
    if (!definition) {
        text.Assign("Undefined event type");
        return;
    }
    CEventRowTextWriter out(*this, lookup, security, text);
    CNBString value;

    if (m_bOverrideWorkflow) {
        CNBString prefix("OVERRIDE; ");
        if (out.IsShown(kEventFieldBy)) {
            GetUserName(lookup, m_nOverrideUser, value);
            prefix.Format(256, "OVERRIDE; by: %s; ", value.IsEmpty() ? "Unknown" : value.GetText());
            if (prefix.GetLength() > kMaxOverridePrefixLength) {
                prefix.AssignBytes(prefix.GetText(), kMaxOverridePrefixLength);
            }
        }
        text += prefix;
    }
    if (out.IsShown(kEventFieldAssignTo) &&
        definition->GetAssignmentEffect() == kAssignEffectAssigns &&
        m_assignedUsers.GetCount() > 0) {
        CNBFieldValue users;
        auto ids = std::make_unique<CNBIdListValue>();
        ids->m_ids.AppendAll(m_assignedUsers);
        users.m_pObject = std::move(ids);
        value.Empty();
        if (lookup) {
            lookup->GetItemText(value, users, kUserNamesValueKind, false);
        }
        if (const CNBFieldDefinition* field = out.Field(kEventFieldAssignTo)) {
            out.Label(field->GetShortName().GetText());
        }
        text += value;
    }
    if (out.IsShown(kEventFieldHours) && definition->IsTimeTracking()) {
        // -1 stands for "not entered": the label alone.
        FormatHours(m_dTimeSpent, false, value);
        out.Part(out.Field(kEventFieldHours), value);
    }
    if (out.IsShown(kEventFieldResultingState) &&
        (definition->GetResultingStates().GetCount() > 1 || m_nUser == kEventUserSystem)) {
        value.Empty();
        workflow->GetStateName(value, m_nResultingState);
        out.Part(out.Field(kEventFieldResultingState), value);
    }
    if (out.IsShown(kEventFieldReleaseVersion) && definition->IsIncludeInReleaseNotes()) {
        out.Part(out.Field(kEventFieldReleaseVersion), m_strReleaseVersion);
    }
    for (const CNBFieldDefinition* custom :
         CustomFieldsByPosition(lookup, GetItemKind(), m_nEventDefinition)) {
        if (!out.IsShown(custom->GetFieldID())) {
            continue;
        }
        const CCustomValue* stored = GetCustomFieldInt(lookup, custom->GetFieldID());
        CustomValueText(*custom, stored ? stored->GetValue() : CNBString(), lookup, value);
        out.Part(custom, value);
    }
}
