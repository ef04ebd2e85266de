// The issue window's dependent lists: a parent's change refills or clears
// its children under the project's field relationships, and the lists are
// refilled when the project's lookups change.

#include <algorithm>
#include <vector>

#include <QComboBox>

#include "client/issues/defect_pages.h"
#include "client/issues/defect_view.h"
#include "client/issues/field_relations.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/dropdown_data.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"

namespace {

// The project's lookup-change flags the window answers.
enum : int32_t {
    // Each value is a single bit, so one call can announce several changes at once.
    // kRelationsLookupAll is a bit of its own and not the union of the others, which is why
    // OnLookupsChanged tests for it separately.
    kRelationsLookupTestConfigs = 0x1,
    kRelationsLookupUsers = 0x4,
    kRelationsLookupTypes = 0x10,
    kRelationsLookupPriorities = 0x40,
    kRelationsLookupProducts = 0x80,
    kRelationsLookupReproduced = 0x100,
    kRelationsLookupComponents = 0x200,
    kRelationsLookupSeverities = 0x400,
    kRelationsLookupDispositions = 0x800,
    kRelationsLookupStates = 0x1000,
    kRelationsLookupCustomPopups = 0x2000,
    kRelationsLookupVersions = 0x4000,
    kRelationsLookupAll = 0x10000,
    kRelationsLookupRights = 0x80000,
    kRelationsLookupPeople = 0x20000000,
    kRelationsLookupWorkflow = 0x40000000,
};

// The field lists the flags refill, in the order they are refilled.
constexpr struct {
    // Versions, test configurations, people and custom pop-ups are not in this table because
    // OnLookupsChanged refills them in steps of their own.
    int32_t flag;
    int32_t field;
} kRelationsFieldLists[] = {
    {kRelationsLookupTypes, 4},         {kRelationsLookupPriorities, 5},
    {kRelationsLookupProducts, 3},      {kRelationsLookupComponents, 24},
    {kRelationsLookupReproduced, 11},   {kRelationsLookupSeverities, 33},
    {kRelationsLookupDispositions, 43},
};

// The version is kept as text in a reported-by record and not as a pop-up id, so the functions
// below give this field its own branch.
constexpr int32_t kRelationsVersionField = 12;

// The version text's item id; -1 for a text the list does not hold.
int32_t RelationsVersionId(const CNBLookup& lookup, const CNBString& text) {
    // Empty text gives 0, which ClearDisallowedChild takes as nothing to test. A text the list
    // does not hold gives -1 and is still put to the relation.
    return text.IsEmpty() ? 0 : lookup.FindItemIdByName(NBKindCode("vrsn"), text.GetText());
}

}  // namespace

// Both branches use the issue and its lookup without testing them again, so a window lacking
// either stops here.
void CDefectView::OnFieldChanged(int32_t field) {
    if (GetDefect() == nullptr || GetFieldLookup() == nullptr) {
        return;
    }
    // The page's pop-ups reach the issue only when collected; its children
    // are tested and reselected from the values.
    if (m_pCustomFieldsPage != nullptr) {
        m_pCustomFieldsPage->CollectFieldValues();
    }
    // Where invalid child values may stay, the direct children are just refilled around them.
    // Otherwise the values that no longer fit are cleared and the person is told which fields were
    // forced.
    if (KeepsInvalidChildValue()) {
        RefillDependentLists(field);
    } else {
        EnforceFieldRelations(field);
    }
}

// Moves the changed control's value into the issue. A version goes to the reported-by record on
// display, and without such a record nothing is stored.
void CDefectView::StoreChangedField(int32_t field) {
    if (field != kRelationsVersionField) {
        StoreFieldMenu(field);
        return;
    }
    CDefect* defect = GetDefect();
    if (CReportedByRecord* record =
            defect != nullptr ? defect->GetReportedByRecord(m_nCurrentReportedBy) : nullptr) {
        record->SetVersionFound(GetVersionText().GetText());
    }
}

void CDefectView::RefillDependentLists(int32_t field) {
    CNBLookup* lookup = GetFieldLookup();
    // The new parent value must be in the issue before any child is filled, since the child lists
    // are worked out from the issue's values.
    StoreChangedField(field);
    const CRelationalFieldRecordList* relations = lookup->GetRelationalFieldRecords();
    const auto children =
        relations != nullptr ? relations->GetRelationsForParentField(field) : nullptr;
    // Positions run from 1 to GetCount() inclusive. A field without relations gives null, which
    // the loop condition tests first.
    for (ArrayIndexT i = 1; children != nullptr && i <= children->GetCount(); ++i) {
        const int32_t child = children->GetAt(i)->GetChildFieldKey();
        if (child == kRelationsVersionField) {
            RefreshVersionList();
        } else {
            FillFieldMenu(child, true);
        }
    }
}

// Returns true only if a value was really cleared. It handles three kinds of child: the version
// text, other reported-by fields, and fields held once per issue.
bool CDefectView::ClearDisallowedChild(const CRelationalFieldRecord& relation, int32_t parent) {
    CDefect* defect = GetDefect();
    CNBLookup* lookup = GetFieldLookup();
    const int32_t child = relation.GetChildFieldKey();
    bool changed = false;
    if (child == kRelationsVersionField) {
        // Every reported-by record; the one on display is then refreshed.
        for (int32_t n = 1; n <= defect->GetReportedByCount(); ++n) {
            CReportedByRecord* record = defect->GetReportedByRecord(n);
            // Parent and version are read from the same record n, so each record is judged by its
            // own pair. If the parent allows the version in record 2 but not in 1 and 3, only 1
            // and 3 are emptied.
            const int32_t version = RelationsVersionId(*lookup, record->GetVersionFound());
            if (version != 0 &&
                !relation.IsChildAllowed(defect->GetPopupValue(lookup, parent, n), version)) {
                record->SetVersionFound("");
                changed = true;
                if (n == m_nCurrentReportedBy) {
                    // The refresh that follows takes the combo's text back
                    // into the record: what is shown must be cleared too.
                    ClearVersionControlText();
                }
            }
        }
        return changed;
    }
    if (IsReportedByField(child)) {
        for (int32_t n = 1; n <= defect->GetReportedByCount(); ++n) {
            const int32_t value = defect->GetPopupValue(lookup, child, n);
            // A value of 0 means no choice was made; it is never tested, so an empty child is not
            // reported as cleared.
            if (value != 0 &&
                !relation.IsChildAllowed(defect->GetPopupValue(lookup, parent, n), value)) {
                defect->SetPopupValue(lookup, child, 0, n);
                changed = true;
            }
        }
        return changed;
    }
    const int32_t value = defect->GetPopupValue(lookup, child, 0);
    // The child is held once per issue, at index 0, but its parent may be a reported-by field, so
    // the parent's index is asked for separately.
    const int32_t parentValue = defect->GetPopupValue(lookup, parent, GetMenuFieldIndex(parent));
    if (value != 0 && !relation.IsChildAllowed(parentValue, value)) {
        defect->SetPopupValue(lookup, child, 0, 0);
        changed = true;
    }
    return changed;
}

void CDefectView::EnforceFieldRelations(int32_t field) {
    CNBLookup* lookup = GetFieldLookup();
    // The version is treated as the end of a chain: it is stored and its list refreshed, and no
    // children are looked for.
    if (field == kRelationsVersionField) {
        StoreChangedField(field);
        RefreshVersionList();
        return;
    }
    StoreChangedField(field);
    const CRelationalFieldRecordList* relations = lookup->GetRelationalFieldRecords();
    if (relations == nullptr) {
        return;
    }
    // The callback returns true when the child lost its value. It takes the parent from the
    // relation because that need not be the field the person changed.
    const std::vector<int32_t> forced =
        NBWalkForcedChildFields(*relations, field, [this](const CRelationalFieldRecord& relation) {
            const int32_t child = relation.GetChildFieldKey();
            // Clearing comes before the refill, so that the list is reselected from the corrected
            // value and not from the disallowed one.
            bool cleared = ClearDisallowedChild(relation, relation.GetParentFieldKey());
            if (child == kRelationsVersionField) {
                // The refresh stands on the left of || on purpose: with cleared first, a true
                // value would skip the call and leave the old items in the list.
                cleared = RefreshVersionList() || cleared;
            } else {
                FillFieldMenu(child, false);
            }
            return cleared;
        });
    ReportForcedFields(forced);
}

void CDefectView::ClearVersionControlText() {
    auto* control = qobject_cast<QComboBox*>(GetVersionControl());
    if (control == nullptr) {
        return;
    }
    // Signals are held back so that clearing by code is not announced as a change made by the
    // person.
    const QSignalBlocker quiet(control);
    control->setCurrentIndex(-1);
    if (control->isEditable()) {
        control->setEditText(QString());
    }
}

// Rebuilds the version list for the reported-by record on display and returns true if the shown
// text had to be reset. With no control, record or lookup it changes nothing and returns false.
bool CDefectView::RefreshVersionList() {
    CDefect* defect = GetDefect();
    CNBLookup* lookup = GetFieldLookup();
    auto* control = qobject_cast<QComboBox*>(GetVersionControl());
    CReportedByRecord* record =
        defect != nullptr ? defect->GetReportedByRecord(m_nCurrentReportedBy) : nullptr;
    if (control == nullptr || record == nullptr || lookup == nullptr) {
        return false;
    }
    CNBDropdownData data;
    lookup->FillRelationalFieldDropdown(data, kRelationsVersionField, *defect, true,
                                        m_nCurrentReportedBy);
    // The text is read before the items are replaced, as loading them may disturb what the combo
    // shows.
    const QString remembered = NBToQString(GetVersionText());
    LoadVersionItems(data);
    const QSignalBlocker quiet(control);
    const bool reset =
        NBReselectVersionText(*control, remembered, m_bVersionPickList, KeepsInvalidChildValue());
    // Whatever text the combo ends up with is written to the record, so display and record agree,
    // including after a reset.
    record->SetVersionFound(GetVersionText().GetText());
    return reset;
}

void CDefectView::RefillFieldList(int32_t field) {
    // A menu without a selection has nothing of the person's to keep.
    const CNBDropdownDataMenu* menu = GetFieldMenu(field);
    if (menu != nullptr && menu->currentIndex() >= 0) {
        StoreFieldMenu(field);
    }
    FillFieldMenu(field, KeepsInvalidChildValue());
}

void CDefectView::RefreshUserLists() {
    CDefect* defect = GetDefect();
    // An index of -1 means nothing is selected; storing then would overwrite the issue's id, so
    // the stored id is kept and used for the refill.
    if (m_pEnteredBy != nullptr && m_pEnteredBy->currentIndex() >= 0) {
        defect->SetEnteredByID(m_pEnteredBy->GetSelectedId());
    }
    FillUserMenu(m_pEnteredBy, true, defect->GetEnteredByID());
    CReportedByRecord* record = defect->GetReportedByRecord(m_nCurrentReportedBy);
    // Entered-by belongs to the issue and is already done; what follows needs a reported-by
    // record.
    if (record == nullptr) {
        return;
    }
    if (m_pFoundBy != nullptr && m_pFoundBy->currentIndex() >= 0) {
        record->SetFoundByID(m_pFoundBy->GetSelectedId());
    }
    FillUserMenu(m_pFoundBy, false, record->GetFoundByID());
    // The entry for this record is rewritten last, after its found-by id has been stored.
    RewriteReportedByEntry(m_nCurrentReportedBy);
}

void CDefectView::RefreshTestConfigList() {
    CDefect* defect = GetDefect();
    CReportedByRecord* record = defect->GetReportedByRecord(m_nCurrentReportedBy);
    if (record == nullptr || m_pTestConfig == nullptr) {
        return;
    }
    if (m_pTestConfig->currentIndex() >= 0) {
        StoreFieldMenu(13);
    }
    FillFieldMenu(13, KeepsInvalidChildValue());
    // After the refill, a selection that differs from the record means its configuration could not
    // be selected. If the record holds 7 and the list no longer has it, the view button is turned
    // off.
    if (m_pTestConfig->GetSelectedId() != record->GetConfigID()) {
        if (m_pViewTestConfig != nullptr) {
            m_pViewTestConfig->setEnabled(false);
        }
    } else {
        UpdateViewTestConfigButton();
    }
}

void CDefectView::OnLookupsChanged(int32_t flags) {
    // The custom field definitions are rebound even when no issue is loaded, and before the loop
    // below reads their types and keys.
    RebindCustomDefinitions();
    CDefect* defect = GetDefect();
    if (defect == nullptr || GetFieldLookup() == nullptr) {
        return;
    }
    const bool all = (flags & kRelationsLookupAll) != 0;
    // The argument may combine flags, and one matching bit is enough: users or people alone
    // refreshes the user lists.
    const auto wants = [&](int32_t flag) { return all || (flags & flag) != 0; };
    // This tests the version flag alone, without wants(). Under kRelationsLookupAll the version
    // list waits until the other lists are done.
    if ((flags & kRelationsLookupVersions) != 0) {
        RefreshVersionList();
    }
    for (const auto& list : kRelationsFieldLists) {
        if (wants(list.flag)) {
            RefillFieldList(list.field);
        }
    }
    if (wants(kRelationsLookupUsers | kRelationsLookupPeople)) {
        RefreshUserLists();
    }
    if (wants(kRelationsLookupTestConfigs)) {
        RefreshTestConfigList();
    }
    if (wants(kRelationsLookupCustomPopups)) {
        for (int32_t at = 0; at < m_nMainCustomFields; ++at) {
            const CNBFieldDefinition* definition = m_pMainCustom[at];
            // Only pop-up fields have a list to refill; slots without a definition are passed
            // over.
            if (definition != nullptr && definition->GetFieldType() == kFieldControlPopup) {
                RefillFieldList(definition->GetFieldKey());
            }
        }
    }
    // On a full refresh the version list comes after its possible parents, so it is built from the
    // values they hold after their own refill.
    if (all && GetVersionControl() != nullptr) {
        RefreshVersionList();
    }
    // Commands and status text answer only to their own flags: 0x10000 alone refills the lists but
    // reaches neither. Commands are also inserted only while the host is active.
    if ((flags & kRelationsLookupRights) != 0 && GetHost() != nullptr &&
        GetHost()->IsHostActive()) {
        if (ItemCommandsApply()) {
            InsertItemCommands();
        }
    }
    if ((flags & (kRelationsLookupStates | kRelationsLookupPeople | kRelationsLookupWorkflow)) !=
        0) {
        ShowStatusText();
    }
    // The page gets the flags unchanged, including those this window does not act on, and decides
    // for itself.
    if (m_pCustomFieldsPage != nullptr) {
        m_pCustomFieldsPage->OnLookupsChanged(flags);
    }
}
