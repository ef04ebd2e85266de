// The event dialog's field relationships: the release version and the
// custom pop-ups show what their parents' values allow, and a choice in a
// parent refills its children, keeping or forcing their values as the
// project says.

#include <functional>
#include <memory>

#include <QComboBox>
#include <QSignalBlocker>

#include "client/issues/event_dlg.h"
#include "client/issues/field_relations.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/dropdown_data.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/custom_value.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"

namespace {

// The first report holds the issue's reported-by fields.
constexpr int32_t kEvRelReport = 1;

// The event's pop-up values while the dialog is open: custom fields from
// the page's values, version fields as the id of the text they show.
class CEvRelEventValues : public CNBLookup::CFieldValueAccess {
public:
    CEvRelEventValues(const CNBLookup& lookup, CCustomValueList* values,
                      std::function<bool(int32_t, CNBString&)> versionText)
        : m_lookup(lookup), m_pValues(values), m_versionText(std::move(versionText)) {}

    // Answers a version field by looking up its displayed text by name, so a half-typed or unknown
    // version depends on what that lookup finds. Empty text answers 0 without a lookup. The second
    // argument, the report, plays no part because event fields have no reported-by rows here.
    int32_t GetValueId(int32_t fieldKey, int32_t) const override {
        CNBString text;
        if (m_versionText(fieldKey, text)) {
            return text.IsEmpty() ? 0
                                  : m_lookup.FindItemIdByName(NBKindCode("vrsn"), text.GetText());
        }
        // Other fields come from the page's values. A missing list, a missing value and a stored
        // -1 are all answered as 0, so the relationship code sees one form of "no value".
        const char* stored = m_pValues != nullptr ? m_pValues->GetValueText(fieldKey) : nullptr;
        const int32_t id = stored != nullptr ? CustomValueTextToInt32(stored) : 0;
        return id == -1 ? 0 : id;
    }
    // A version keeps its text: the version list decides what it shows.
    void SetValueId(int32_t fieldKey, int32_t, int32_t id) override {
        CNBString text;
        // The callback serves here only as a test for a version field; the text it fetches is
        // dropped. For other fields the id is written straight into the page's values, which is
        // how a refill can change a child's stored value.
        if (!m_versionText(fieldKey, text) && m_pValues != nullptr) {
            m_pValues->SetValueFromInt(fieldKey, id);
        }
    }

private:
    // Held by reference, so the lookup has to outlive this object. FillFieldChoices builds one on
    // the stack for a single call.
    const CNBLookup& m_lookup;
    CCustomValueList* m_pValues;
    std::function<bool(int32_t, CNBString&)> m_versionText;
};

// The issue's values, or for an event on many issues the values they share;
// the dialog never changes them.
class CEvRelIssueValues : public CNBLookup::CFieldValueAccess {
public:
    CEvRelIssueValues(const CDefect* issue, const CParentFieldValuesList* parents)
        : m_pIssue(issue), m_pParents(parents) {}

    int32_t GetValueId(int32_t fieldKey, int32_t reportedBy) const override {
        if (m_pIssue != nullptr) {
            return m_pIssue->GetValueId(fieldKey, reportedBy);
        }
        // The shared values count only when there is no issue. With neither the answer is 0, and a
        // negative shared value becomes 0 too, so both read as having no value for the parent.
        const int32_t value = m_pParents != nullptr ? m_pParents->GetValueForField(fieldKey) : 0;
        return value < 0 ? 0 : value;
    }
    void SetValueId(int32_t, int32_t, int32_t) override {}

private:
    const CDefect* m_pIssue;
    const CParentFieldValuesList* m_pParents;
};

void EvRelLoadChoices(QComboBox& control, const CNBDropdownData& choices) {
    if (auto* menu = qobject_cast<CNBDropdownDataMenu*>(&control)) {
        menu->LoadDropdownData(&choices);
        return;
    }
    // A plain combo box gets its rows by hand: items count from 1, and the id goes into the item
    // data. A missing text still adds an empty row. Clearing and adding move the current index and
    // emit signals, so callers block them first.
    control.clear();
    for (int32_t i = 1; i <= choices.GetCount(); ++i) {
        const CNBString* text = choices.GetItemTextPtr(i);
        control.addItem(text != nullptr ? NBToQString(*text) : QString(),
                        QVariant(choices.GetItemId(i)));
    }
}

// The changed pop-up's id goes into the values the children are read from.
void EvRelStoreParent(QComboBox* control, CCustomValueList* values, int32_t fieldKey) {
    const auto* menu = qobject_cast<const CNBDropdownDataMenu*>(control);
    // With no row selected, the index is -1 and the previous stored value stays. A list that is
    // not a dropdown data menu is left alone as well, since its id could not be read here.
    if (menu != nullptr && values != nullptr && menu->currentIndex() >= 0) {
        values->SetValueFromInt(fieldKey, menu->GetSelectedId());
    }
}

}  // namespace

void CEventCustomFieldTab::ConnectFieldChanges() {
    // Stops at the last control id set aside for fields, even if the page holds more controls. The
    // offset captured by the lambda is turned back into a control id, which OnFieldSelChange
    // undoes.
    for (int32_t at = 0; at < GetControlCount() && kFirstControlId + at <= kLastFieldControlId;
         ++at) {
        if (auto* list = qobject_cast<QComboBox*>(GetFieldCtrl(at).pControl)) {
            // Activated: the person's choice, never a refill.
            connect(list, &QComboBox::activated, this,
                    [this, at](int) { OnFieldSelChange(kFirstControlId + at); });
        }
    }
}

void CEventCustomFieldTab::OnFieldSelChange(int32_t controlId) {
    const int32_t at = controlId - kFirstControlId;
    // The range check guards the index recovered from the control id. For example, kFirstControlId
    // + 2 gives index 2, which is passed on only if the page has at least three controls.
    if (m_pOwner != nullptr && at >= 0 && at < GetControlCount()) {
        m_pOwner->OnParentFieldChanged(GetFieldCtrl(at).pDefinition);
    }
}

// ---------------------------------------------------------------- values

const CNBFieldDefinition* CAddEditEventDlg::FindFieldByKey(int32_t fieldKey) const {
    return m_pFields != nullptr ? m_pFields->FindFieldByKey(kRecordKindDefect, fieldKey) : nullptr;
}

// Two kinds count: the event's built-in release version and custom pop-ups of the version type.
// Both are handled by text rather than by id throughout the dialog. A null definition is simply
// not a version.
bool CAddEditEventDlg::IsVersionKind(const CNBFieldDefinition* definition) const {
    return definition != nullptr && (definition->GetFieldID() == kEventFieldReleaseVersion ||
                                     definition->GetFieldType() == kFieldControlVersionPopup);
}

// Copies the event's custom values into a working list under other keys: the event files them by
// definition record id, the page by field key. The event itself is untouched until SavePageValues.
// The event and the field definitions must be set before this is called.
void CAddEditEventDlg::LoadPageValues() {
    m_pPageValues = std::make_unique<CCustomValueList>();
    const CCustomValueList& values = m_pEvent->GetCustomValueList();
    for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
        const CCustomValue* value = values.GetValueAt(i);
        for (ArrayIndexT f = 1; value != nullptr && f <= m_pFields->GetCount(); ++f) {
            const CNBFieldDefinition* field = m_pFields->GetDefinitionAt(f);
            // The first definition with the matching record id wins. A value with no matching
            // definition is not copied, but it stays in the event, because saving sets values one
            // by one and does not clear the list.
            if (field != nullptr && field->GetRecordID() == value->GetFieldId()) {
                m_pPageValues->SetValue(field->GetFieldKey(), value->GetValue().GetText());
                break;
            }
        }
    }
}

// Reverses the key change made by LoadPageValues, from field key back to record id. Without a
// prior load there is nothing to write and the event keeps its values.
void CAddEditEventDlg::SavePageValues() {
    if (m_pPageValues == nullptr) {
        return;
    }
    for (ArrayIndexT i = 1; i <= m_pPageValues->GetCount(); ++i) {
        const CCustomValue* value = m_pPageValues->GetValueAt(i);
        const CNBFieldDefinition* field =
            value != nullptr ? FindFieldByKey(value->GetFieldId()) : nullptr;
        if (field != nullptr) {
            m_pEvent->GetCustomValueList().SetValue(field->GetRecordID(),
                                                    value->GetValue().GetText());
        }
    }
}

QComboBox* CAddEditEventDlg::FindChoiceControl(int32_t fieldKey) const {
    if (m_pEvent == nullptr) {
        return nullptr;
    }
    // The release version lives on the dialog itself, not on the custom page, so its key is
    // compared first. While that field is hidden the result is null, which makes refills skip it.
    if (fieldKey == MakeFieldKey(m_pEvent->GetEventDefinitionID(), kEventFieldReleaseVersion)) {
        return IsFieldShown(kEventDlgFieldVersion) ? GetVersionControl() : nullptr;
    }
    return m_pCustomTab != nullptr
               ? qobject_cast<QComboBox*>(m_pCustomTab->FindFieldControl(fieldKey))
               : nullptr;
}

// Besides filling the choices, this hands the lookup a writable view of the page's values, so a
// child's stored id may differ afterwards. Callers that need the old value must read it before the
// call. Returns false if the lookup or the definition is missing.
bool CAddEditEventDlg::FillFieldChoices(int32_t fieldKey, CNBDropdownData& choices,
                                        bool keepCurrent) {
    CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CNBFieldDefinition* definition = FindFieldByKey(fieldKey);
    if (lookup == nullptr || definition == nullptr) {
        return false;
    }
    // Returns whether the field is a version at all, not whether it has text: a version with
    // nothing to show yields true and an empty text.
    const auto versionText = [this](int32_t key, CNBString& text) {
        if (!IsVersionKind(FindFieldByKey(key))) {
            return false;
        }
        // Before its list is filled the release version is the event's.
        const QComboBox* control = FindChoiceControl(key);
        if (key == MakeFieldKey(m_pEvent->GetEventDefinitionID(), kEventFieldReleaseVersion) &&
            !m_bVersionFilled) {
            text = m_pEvent->GetReleaseVersion();
        } else if (control != nullptr) {
            // The control's current text comes before the stored one, so a version just typed or
            // picked already narrows its children. The stored value serves when the field has no
            // control.
            text = NBFromQString(control->currentText().trimmed());
        } else if (const char* stored =
                       m_pPageValues != nullptr ? m_pPageValues->GetValueText(key) : nullptr) {
            text.Assign(stored);
        }
        return true;
    };
    // Both views hold plain pointers and references into the dialog and live only for the fill
    // below.
    CEvRelEventValues event(*lookup, m_pPageValues.get(), versionText);
    CEvRelIssueValues issue(m_pIssue, m_pParentValues);
    lookup->FillIssueFieldValueDropdown(choices, definition, issue, &event, keepCurrent,
                                        kEvRelReport);
    return true;
}

// ---------------------------------------------------------------- relationships

bool CAddEditEventDlg::KeepsChildValues() const {
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    if (options == nullptr) {
        return true;
    }
    // New and stored events follow separate project options. Without an event the add option
    // applies, and without options values are kept.
    const bool stored = m_pEvent != nullptr && !m_pEvent->IsNew();
    return !options->GetFlag(stored ? kOptEditForceRelNotSet : kOptAddForceRelNotSet);
}

// Entry point for a choice made in a list. A read-only dialog ignores it, so its values cannot be
// altered by a refill.
void CAddEditEventDlg::OnParentFieldChanged(const CNBFieldDefinition* definition) {
    if (definition == nullptr || m_pEvent == nullptr || m_bReadOnly) {
        return;
    }
    if (KeepsChildValues()) {
        RefillChildFields(definition);
    } else {
        ForceChildFields(definition);
    }
}

void CAddEditEventDlg::RefillChildFields(const CNBFieldDefinition* definition) {
    const int32_t key = definition->GetFieldKey();
    // The new parent value has to be stored before the children are filled, because their choices
    // are worked out from the page's values. A version needs no storing, as its text is read from
    // the control.
    if (!IsVersionKind(definition)) {
        EvRelStoreParent(FindChoiceControl(key), m_pPageValues.get(), key);
    }
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CRelationalFieldRecordList* relations =
        lookup != nullptr ? lookup->GetRelationalFieldRecords() : nullptr;
    const auto children =
        relations != nullptr ? relations->GetRelationsForParentField(key) : nullptr;
    // Goes through the direct children only. As their values are kept, nothing further down needs
    // a refill, and the results are not reported.
    for (ArrayIndexT i = 1; children != nullptr && i <= children->GetCount(); ++i) {
        RefillChildField(*children->GetAt(i), true);
    }
}

void CAddEditEventDlg::ForceChildFields(const CNBFieldDefinition* definition) {
    const int32_t key = definition->GetFieldKey();
    if (IsVersionKind(definition)) {
        // A version's choice is its own text; only its list is refilled.
        RefillVersionField(key, KeepsChildValues());
        return;
    }
    EvRelStoreParent(FindChoiceControl(key), m_pPageValues.get(), key);
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CRelationalFieldRecordList* relations =
        lookup != nullptr ? lookup->GetRelationalFieldRecords() : nullptr;
    if (relations == nullptr) {
        return;
    }
    // The callback tells the walk whether a child has just lost its value. If Cause changes to
    // Docs, Area goes from 1 to 0 and answers true, and the version below Area is refilled in
    // turn. The fields the walk returns are reported together.
    ReportForcedNotSet(
        NBWalkForcedChildFields(*relations, key, [this](const CRelationalFieldRecord& relation) {
            return RefillChildField(relation, false);
        }));
}

void CAddEditEventDlg::ReportForcedNotSet(const std::vector<int32_t>& fields) {
    NBReportForcedNotSet(m_pDocument, fields);
}

// Refills one child's list and returns true only if it had a value and now has none. A child
// without a definition or control returns false, so it is not reported as forced.
bool CAddEditEventDlg::RefillChildField(const CRelationalFieldRecord& relation, bool keep) {
    const int32_t child = relation.GetChildFieldKey();
    const CNBFieldDefinition* definition = FindFieldByKey(child);
    auto* menu = qobject_cast<CNBDropdownDataMenu*>(FindChoiceControl(child));
    if (definition == nullptr || FindChoiceControl(child) == nullptr) {
        return false;
    }
    // Versions branch off before the menu check, because their control may be a plain combo box
    // that fails the cast above.
    if (IsVersionKind(definition)) {
        return RefillVersionField(child, keep);
    }
    if (menu == nullptr || m_pPageValues == nullptr) {
        return false;
    }
    const char* stored = m_pPageValues->GetValueText(child);
    // Has to be read before the fill, which may overwrite the stored value. With Area at 1 and
    // Parser no longer allowed, before is 1 and after is 0, so the result is true.
    const int32_t before = stored != nullptr ? CustomValueTextToInt32(stored) : 0;
    CNBDropdownData choices;
    if (!FillFieldChoices(child, choices, keep)) {
        return false;
    }
    const int32_t after = m_pPageValues->GetValueAsInt(child);
    const QSignalBlocker quiet(menu);
    menu->LoadDropdownData(&choices);
    // A value missing from the new list leaves the list blank. The stored value is not touched
    // here, and EvRelStoreParent skips a blank list.
    if (!menu->SelectId(after)) {
        menu->setCurrentIndex(-1);
    }
    return before > 0 && after == 0;
}

bool CAddEditEventDlg::RefillVersionField(int32_t fieldKey, bool keep) {
    QComboBox* control = FindChoiceControl(fieldKey);
    if (control == nullptr) {
        return false;
    }
    // Taken before the reload, which may clear or replace the shown text. The text is what gets
    // reselected, so the fill below does not ask to keep the current value.
    const QString text = control->currentText().trimmed();
    CNBDropdownData choices;
    if (!FillFieldChoices(fieldKey, choices, false)) {
        return false;
    }
    const QSignalBlocker quiet(control);
    EvRelLoadChoices(*control, choices);
    // An editable box and a pick list differ here: when forced, a typed "1.9" may stay although
    // the list lacks it, while a pick list goes blank.
    return NBReselectVersionText(*control, text, !control->isEditable(), keep);
}

// Narrows the page's lists to their parents' present values while keeping what is stored, so no
// value is forced and no message appears. The release version is not a page control and is not
// covered here.
void CAddEditEventDlg::NarrowPageChildren() {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    const CRelationalFieldRecordList* relations =
        lookup != nullptr ? lookup->GetRelationalFieldRecords() : nullptr;
    for (int32_t at = 0;
         relations != nullptr && m_pCustomTab != nullptr && at < m_pCustomTab->GetControlCount();
         ++at) {
        if (const CRelationalFieldRecord* relation =
                relations->FindRelationForChildField(m_pCustomTab->GetFieldCtrl(at).nFieldKey)) {
            RefillChildField(*relation, true);
        }
    }
}
