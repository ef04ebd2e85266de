/*
 * Applies one bulk change to issue after issue. The constructor does the work that is the same for
 * each issue: it copies the change, finds the changed fields of each group and drops those the
 * user may not edit. Apply then only reads these prepared lists and writes the values into the
 * issue, its reported-by records, its custom values and its events. The prepared custom changes
 * and event groups point into the private copy, so they are valid only as long as that copy. The
 * lookup is borrowed and has to outlive the applier.
 */
#include "model/bulk/bulk_apply.h"

#include "common/req_buffer.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/hv_lookup.h"
#include "model/items/reported_by.h"
#include "model/items/wire_copy.h"

namespace {

// The changed fields of a group the user may edit; owner as for
// RemoveFieldsNotEditable.
void EditableFields(CBulkChange* change, int32_t owner, const CFieldSecurityList* security,
                    CAdvDynamicArray& fields) {
    // ComputeChangedFields has to run before GetChangedFields, which reads its result. For a
    // missing group or one without changes the list stays as it was passed in, which is empty for
    // the callers here, and an empty list means that the group is not applied.
    if (change == nullptr || !change->ComputeChangedFields()) {
        return;
    }
    change->GetChangedFields(fields);
    CBulkFieldChange::RemoveFieldsNotEditable(fields, owner, security);
}

bool Has(const CAdvDynamicArray& fields, int32_t field) {
    // Positions in these arrays count from 1, so 0 is free to mean "not found".
    return fields.FindValue(field) != 0;
}

// A text field of a record through its setter.
template <class Set>
void ChangeText(const CMultiBulkChange& change, const CNBString& text, Set set) {
    // The change edits a string in place, so it gets a copy, and the record's text is replaced
    // only through its setter.
    CNBString changed(text);
    change.ApplyTextChange(changed);
    set(changed.GetText());
}

// Every reported-by record with the all-records flag, else the first.
template <class Apply>
void ForRecords(CDefect& issue, const CMultiBulkChange* change, const CAdvDynamicArray& fields,
                Apply apply) {
    if (change == nullptr || fields.GetCount() == 0) {
        return;
    }
    // Without the all-records flag the loop runs once, for record 1. An issue with three records
    // gets three calls with the flag and one without it. The null check in the loop skips a
    // position that has no record, so an issue without reported-by records is left alone.
    const int32_t last = change->IsAllRecords() ? issue.GetReportedByCount() : 1;
    for (int32_t n = 1; n <= last; ++n) {
        if (CReportedByRecord* record = issue.GetReportedByRecord(n)) {
            apply(*record);
        }
    }
}

// A custom value in the form the issue stores; empty when the change
// leaves the field as it is.
CNBString CustomValueText(const CCustomFieldBulkChange& change) {
    // Empty is the answer for "no change" throughout, and the constructor drops such a change. A
    // custom text that is itself empty is therefore dropped as well.
    CNBString text;
    switch (change.GetFieldType()) {
        case kBulkCustomPopup:
            // -1 stands for no choice; another value is stored as its decimal text, so 12 becomes
            // "12".
            if (change.GetPopupValue() != -1) {
                text.SetInt(change.GetPopupValue());
            }
            break;
        case kBulkCustomText:
            text = change.GetTextValue();
            break;
        case kBulkCustomNumber:
            // A number change holds a yes/no value here: 1 becomes "Y", 0 becomes "N", and any
            // other number leaves the text empty.
            if (change.GetNumberValue() == 1) {
                text.Assign("Y");
            } else if (change.GetNumberValue() == 0) {
                text.Assign("N");
            }
            break;
        case kBulkCustomDate: {
            // The kind decides which of the two stored values counts. The cast to the common base
            // gives both branches of the choice one type, so the value is bound by reference.
            const bool withTime = change.GetDateKind() == kBulkDateKindDateTime;
            const CHVBaseDateTime& value =
                withTime ? static_cast<const CHVBaseDateTime&>(change.GetDateTimeValue())
                         : change.GetDateValue();
            // A date that is not set, or that has no storage text, ends up empty and so counts as
            // no change.
            if (!value.IsSet() || !value.GetStorageText(text)) {
                text.Empty();
            }
            break;
        }
        default:
            break;
    }
    return text;
}

}  // namespace

// The change is copied first because computing the changed fields needs groups that can be
// modified, and because pointers into it are kept. The caller's object may then change or go away.
// If the copy fails, the lists stay empty, ChangesAnything is false and Apply does nothing. The
// security list is used only during construction.
CBulkChangeApplier::CBulkChangeApplier(const CBulkFieldChange& change,
                                       const CFieldSecurityList* security, const CHVLookup* lookup)
    : m_pChange(NBCopyThroughWire(change)), m_pLookup(lookup) {
    if (m_pChange == nullptr) {
        return;
    }
    const CBulkFieldChange& copy = *m_pChange;
    // Owner 0 stands for the fields of the issue itself; event fields further down are checked
    // under their event definition's id instead.
    EditableFields(copy.GetGeneralChange(), 0, security, m_generalFields);
    EditableFields(copy.GetReportedByChange(), 0, security, m_reportedByFields);
    EditableFields(copy.GetStepsChange(), 0, security, m_stepsFields);
    EditableFields(copy.GetTestConfigChange(), 0, security, m_testConfigFields);
    const NBOwningList<CCustomFieldBulkChange>& customs = copy.GetCustomFieldChanges();
    for (int32_t i = 1; i <= customs.GetEntryCount(); ++i) {
        const CCustomFieldBulkChange* custom = customs.GetAt(i);
        if (custom == nullptr || CustomValueText(*custom).IsEmpty()) {
            continue;
        }
        // The editing check works on arrays, so the single field goes into an array of its own. If
        // it is still there afterwards, the user may edit it.
        CAdvDynamicArray field(4);
        field.AppendItem(custom->GetRecordID());
        CBulkFieldChange::RemoveFieldsNotEditable(field, 0, security);
        if (field.GetCount() > 0) {
            m_customChanges.push_back(custom);
        }
    }
    const CBulkEventChangesList& events = copy.GetEventChanges();
    for (int32_t i = 1; i <= events.GetEntryCount(); ++i) {
        CDefectEventBulkChange* event = events.GetAt(i);
        if (event == nullptr || event->IsDeleted()) {
            continue;
        }
        // The group keeps a plain pointer to the event change inside the copy, next to the
        // editable fields found for it.
        auto group = std::make_unique<SEventGroup>(event);
        EditableFields(event, event->GetEventDefinitionId(), security, group->fields);
        // A group with no editable field left is dropped, so ApplyEventGroup does not have to test
        // for it.
        if (group->fields.GetCount() > 0) {
            m_eventGroups.push_back(std::move(group));
        }
    }
}

CBulkChangeApplier::~CBulkChangeApplier() = default;

// Tells whether any change is left after the editing check, not whether a given issue will differ:
// setting a priority that an issue already has still counts.
bool CBulkChangeApplier::ChangesAnything() const {
    return m_generalFields.GetCount() > 0 || m_reportedByFields.GetCount() > 0 ||
           m_stepsFields.GetCount() > 0 || m_testConfigFields.GetCount() > 0 ||
           !m_customChanges.empty() || !m_eventGroups.empty();
}

void CBulkChangeApplier::Apply(CDefect& issue) const {
    if (m_pChange == nullptr) {
        return;
    }
    ApplyGeneral(issue);
    ForRecords(issue, m_pChange->GetReportedByChange(), m_reportedByFields,
               [this](CReportedByRecord& record) { ApplyReportedBy(record); });
    ForRecords(issue, m_pChange->GetStepsChange(), m_stepsFields,
               [this](CReportedByRecord& record) { ApplySteps(record); });
    ForRecords(issue, m_pChange->GetTestConfigChange(), m_testConfigFields,
               [this](CReportedByRecord& record) { ApplyTestConfig(record); });
    for (const CCustomFieldBulkChange* custom : m_customChanges) {
        ApplyCustomField(issue, *custom);
    }
    // Groups run in the order of the change's list. If two of them reach the same event and field,
    // the later one works on the result of the earlier.
    for (const auto& group : m_eventGroups) {
        ApplyEventGroup(issue, *group);
    }
}

void CBulkChangeApplier::ApplyGeneral(CDefect& issue) const {
    const CGeneralBulkChange* change = m_pChange->GetGeneralChange();
    const CAdvDynamicArray& fields = m_generalFields;
    if (change == nullptr || fields.GetCount() == 0) {
        return;
    }
    if (Has(fields, kBulkFieldSummary)) {
        // The summary is edited as text, starting from the issue's current one, whereas the fields
        // below are simply replaced by the change's value.
        CNBString summary(issue.GetSummary());
        change->ApplySummaryChange(summary);
        issue.SetSummary(summary.GetText());
    }
    if (Has(fields, kBulkFieldProduct)) {
        issue.SetProductID(change->GetProduct());
    }
    if (Has(fields, kBulkFieldType)) {
        issue.SetTypeID(change->GetType());
    }
    if (Has(fields, kBulkFieldPriority)) {
        issue.SetPriorityID(change->GetPriority());
    }
    if (Has(fields, kBulkFieldComponent)) {
        issue.SetComponentID(change->GetComponent());
    }
    if (Has(fields, kBulkFieldDateEntered)) {
        issue.SetDateEntered(change->GetDateEntered());
    }
    if (Has(fields, kBulkFieldEnteredBy)) {
        issue.SetEnteredByID(change->GetEnteredBy());
    }
    if (Has(fields, kBulkFieldSeverity)) {
        issue.SetSeverityID(change->GetSeverity());
    }
    if (Has(fields, kBulkFieldDisposition)) {
        issue.SetDispositionID(change->GetDisposition());
    }
}

void CBulkChangeApplier::ApplyReportedBy(CReportedByRecord& record) const {
    // The group may be dereferenced without a test because ForRecords returns early when it is
    // null. ApplySteps and ApplyTestConfig rely on the same.
    const CReportedByBulkChange& change = *m_pChange->GetReportedByChange();
    const CAdvDynamicArray& fields = m_reportedByFields;
    if (Has(fields, kBulkFieldDateFound)) {
        record.SetDateFound(change.GetDateFound());
    }
    if (Has(fields, kBulkFieldFoundBy)) {
        record.SetFoundByID(change.GetFoundBy());
    }
    // The record keeps the version as text, not as an id, so the item is looked up and its display
    // name written. With no lookup the text stays as it is, too.
    if (Has(fields, kBulkFieldVersionFound)) {
        // A version item the project no longer has leaves the text alone.
        const CItemToZaziz* version =
            m_pLookup != nullptr ? m_pLookup->FindItem(NBKindCode("vrsn"), change.GetVersionFound())
                                 : nullptr;
        if (version != nullptr) {
            CNBString text;
            version->GetDisplayName(text);
            record.SetVersionFound(text.GetText());
        }
    }
    if (Has(fields, kBulkFieldDescription)) {
        ChangeText(change, record.GetDescription(),
                   [&record](const char* text) { record.SetDescription(text); });
    }
}

void CBulkChangeApplier::ApplySteps(CReportedByRecord& record) const {
    const CStepsToReproduceBulkChange& change = *m_pChange->GetStepsChange();
    if (Has(m_stepsFields, kBulkFieldReproduced)) {
        record.SetReproducedID(change.GetReproduced());
    }
    if (Has(m_stepsFields, kBulkFieldStepsToReproduce)) {
        ChangeText(change, record.GetStepsToReproduce(),
                   [&record](const char* text) { record.SetStepsToReproduce(text); });
    }
}

void CBulkChangeApplier::ApplyTestConfig(CReportedByRecord& record) const {
    const CComputerConfigBulkChange& change = *m_pChange->GetTestConfigChange();
    if (Has(m_testConfigFields, kBulkFieldTestConfig)) {
        // -3 is the record's own configuration.
        const int32_t id = change.GetTestConfig();
        record.SetConfigType(id == -3 ? CReportedByRecord::kConfigOwn
                                      : CReportedByRecord::kConfigStandard);
        // The id is stored in both cases: -3 together with kConfigOwn, and for example 7 together
        // with kConfigStandard.
        record.SetConfigID(id);
    }
    if (Has(m_testConfigFields, kBulkFieldOtherHwSw)) {
        ChangeText(change, record.GetOtherHwSw(),
                   [&record](const char* text) { record.SetOtherHwSw(text); });
    }
}

void CBulkChangeApplier::ApplyCustomField(CDefect& issue,
                                          const CCustomFieldBulkChange& change) const {
    // This is the same conversion as in the constructor, which let only non-empty results through,
    // so a value is never cleared here.
    const CNBString text = CustomValueText(change);
    issue.GetCustomValueList()->SetValue(change.GetRecordID(), text.GetText());
}

void CBulkChangeApplier::ApplyEventGroup(CDefect& issue, const SEventGroup& group) const {
    const int32_t definition = group.change->GetEventDefinitionId();
    const bool all = group.change->IsAllRecords();
    // The walk goes from the last event to the first, so without the all-records flag only the
    // highest-numbered match is changed. With matching events at 2 and 4, event 4 is changed and 2
    // is not; if 4 is deleted it is passed over and 2 is changed.
    for (int32_t n = issue.GetEventCount(); n >= 1; --n) {
        CDefectEvent* event = issue.GetEvent(n);
        if (event == nullptr || event->IsDeleted() || event->GetEventDefinitionID() != definition) {
            continue;
        }
        // The setters run even when the new value equals the old one, so the event's written
        // members are compared before and after. Only a real difference marks it as modified, and
        // a mark it already has is not removed here.
        CNBReqBuffer before;
        event->WriteMembersToReqBuffer(before);
        ApplyEventFields(*event, *group.change, group.fields);
        CNBReqBuffer after;
        event->WriteMembersToReqBuffer(after);
        if (!after.IsEqual(before)) {
            event->SetModified(true);
        }
        // The first match ends the search even if its values turned out the same; an earlier event
        // does not take its place.
        if (!all) {
            return;
        }
    }
}

void CBulkChangeApplier::ApplyEventFields(CDefectEvent& event, const CDefectEventBulkChange& change,
                                          const CAdvDynamicArray& fields) const {
    // Fields are handled one by one from position 1, and the list holds only those that passed the
    // editing check.
    for (ArrayIndexT i = 1; i <= static_cast<ArrayIndexT>(fields.GetCount()); ++i) {
        const int32_t field = fields.GetValue(i);
        switch (field) {
            case kBulkEventFieldBy:
                event.SetUserID(change.GetEventBy());
                break;
            case kBulkEventFieldDate:
                event.SetDate(change.GetEventDate());
                break;
            case kBulkEventFieldNotes:
                ChangeText(change, event.GetNotes(),
                           [&event](const char* text) { event.SetNotes(text); });
                break;
            case kBulkEventFieldTime:
                event.SetTimeSpent(change.GetTime().ToDouble());
                break;
            case kBulkEventFieldResultingState:
                event.SetResultingState(change.GetResultingState());
                break;
            case kBulkEventFieldAssignedUsers:
                event.SetAssignedUsers(change.GetAssignedUsers());
                break;
            case kBulkEventFieldReleaseNotes:
                event.SetReleaseVersion(change.GetReleaseNotes().GetText());
                break;
            default: {
                // The change names the field by its number; the event keeps
                // the value under the definition's record id.
                const CCustomValue* value = change.GetCustomValues().FindValue(field);
                // A number not named above is taken as a custom field. It is skipped when the
                // change has no value for it, when there is no lookup, or when the event
                // definition has no such field.
                const CNBFieldDefinition* definition =
                    value != nullptr && m_pLookup != nullptr
                        ? m_pLookup->FindFieldDefinition(kRecordKindDefect,
                                                         change.GetEventDefinitionId(), field)
                        : nullptr;
                if (definition != nullptr) {
                    // If field 5 has a definition with record id 31, the value goes in under 31.
                    // Unlike the issue's own custom values, it is written even when its text is
                    // empty.
                    event.GetCustomValueList().SetValue(definition->GetRecordID(),
                                                        value->GetValue().GetText());
                }
                break;
            }
        }
    }
}
