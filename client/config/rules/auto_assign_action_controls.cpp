/*
 * Moves the assignment choices of a rule between its action list and a block of check boxes and
 * menus. Create makes the controls, Fill loads the menus for a document and a state, Read shows a
 * rule, and Write turns the enabled, checked choices back into actions. Fill has to run before
 * Read, which selects entries by id and takes the lookup from the document Fill stored. The
 * "unassigned" box governs the rest through ApplyUnassigned, and Write relies on that enabling
 * when it decides what to keep.
 */
#include "client/config/rules/auto_assign_action_controls.h"

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QLabel>

#include "client/config/config_dialog.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/auto_assign_rule.h"
#include "model/workflow/workflow.h"

namespace {

// The rules kind of auto-assignment, which words the found-by and event
// choices for assignment.
constexpr int32_t kAutoAssignRulesKind = 1;

// Rewrites the texts in place, so it has to run before the data is loaded into a menu. Items are
// counted from 1, and one without a text is skipped.
void AssignControlsExpand(const CDBDoc* document, CNBDropdownData& data) {
    for (int32_t i = 1; i <= data.GetCount(); ++i) {
        if (const CNBString* text = data.GetItemTextPtr(i)) {
            const CNBString expanded = NBConfigText(document, text->GetText());
            data.SetItemText(i, expanded.GetText());
        }
    }
}

// Compares sorted copies, so order is ignored but repeats count: 3, 5, 5 equals 5, 3, 5 but not 3,
// 5.
bool AssignControlsSameIds(const CAdvDynamicArray& a, const CAdvDynamicArray& b) {
    const auto sorted = [](const CAdvDynamicArray& ids) {
        std::vector<ListValue> values;
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            values.push_back(ids.GetValue(i));
        }
        std::sort(values.begin(), values.end());
        return values;
    };
    return sorted(a) == sorted(b);
}

}  // namespace

void CAutoAssignActionControls::Create(QWidget& parent, QPoint origin, int32_t firstId) {
    CNBTemplatePlacer t(parent);
    const int32_t x = origin.x();
    const int32_t y = origin.y();
    // Each id is firstId plus the enum offset: with a firstId of 100 the boxes and menus run from
    // 100 to 109, so the caller must keep that whole span free.
    m_pUnassigned = t.Check(firstId + kUnassigned, "Make it unassigned", QRect(x, y, 200, 10));
    m_pEnteredBy =
        t.Check(firstId + kEnteredBy, "Assign to the entered by user", QRect(x, y + 13, 200, 10));
    m_pFoundByCheck = t.Check(firstId + kFoundByCheck, "", QRect(x, y + 28, 10, 10));
    m_pFoundBy = t.Menu(firstId + kFoundBy, QRect(x + 12, y + 26, 190, 12));
    m_pEventUsersCheck = t.Check(firstId + kEventUsersCheck, "", QRect(x, y + 43, 10, 10));
    m_pEventUsers = t.Menu(firstId + kEventUsers, QRect(x + 12, y + 41, 250, 12));
    m_pListedCheck = t.Check(firstId + kListedCheck,
                             "Assign to the following user(s):", QRect(x, y + 58, 118, 10));
    m_pListed = t.Place(new CMultiUserComboBox(&parent), firstId + kListed,
                        QRect(x + 120, y + 56, 164, 12));
    m_pAssignEventLabel =
        t.Label(firstId + kAssignEventLabel, "Assign Event:", QRect(x, y + 76, 52, 8));
    m_pAssignEvent = t.Menu(firstId + kAssignEvent, QRect(x + 54, y + 74, 148, 12));
    // The connection lasts as long as the check box and captures this, so this object has to stay
    // at its address while the box can still toggle.
    QObject::connect(m_pUnassigned, &QCheckBox::toggled, m_pUnassigned,
                     [this] { ApplyUnassigned(); });
}

void CAutoAssignActionControls::Fill(CDBDoc* document, int32_t stateId) {
    m_pDocument = document;
    m_foundByChoices.RemoveAll();
    CNBLookup::GetFoundByUserChoices(m_foundByChoices, kAutoAssignRulesKind);
    AssignControlsExpand(document, m_foundByChoices);
    m_pFoundBy->LoadDropdownData(&m_foundByChoices);
    m_pFoundBy->setCurrentIndex(0);

    m_eventChoices.RemoveAll();
    m_assignEvents.RemoveAll();
    // Without a document or lookup the event choices stay empty and the assign event menu offers
    // only its "not set" entry.
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup != nullptr) {
        lookup->AddLastEventUserChoices(m_eventChoices, kAutoAssignRulesKind);
        if (const CWorkflow* workflow = lookup->GetWorkflow()) {
            workflow->FillAssignmentEvents(m_assignEvents, stateId);
        }
    }
    m_pEventUsers->LoadDropdownData(&m_eventChoices);
    m_pEventUsers->setCurrentIndex(0);
    // Inserted after the events are filled in, so it lands ahead of them. Its id 0 is what Write
    // stores for no event.
    m_assignEvents.InsertItem(1, 0, CNBLookup::GetNotSetText());
    m_pAssignEvent->LoadDropdownData(&m_assignEvents);
    m_pAssignEvent->SelectId(0);
}

void CAutoAssignActionControls::Read(const CAutoAssignRule& rule) {
    const CRuleActionList& actions = rule.GetActions();
    // An action marked as deleted counts as absent, so its box shows unchecked.
    const auto live = [&](int32_t target) -> const CRuleAction* {
        const CRuleAction* action = actions.FindByType(target);
        return action != nullptr && !action->IsDeleted() ? action : nullptr;
    };
    // Blocked while reading, so the stored choices show as they are.
    const bool blocked = m_pUnassigned->blockSignals(true);
    // With the signal blocked ApplyUnassigned does not run, so the other controls keep their
    // enabled state until it is called.
    m_pUnassigned->setChecked(live(kRuleTargetNobody) != nullptr);
    m_pUnassigned->blockSignals(blocked);
    m_pEnteredBy->setChecked(live(kRuleTargetEnteredBy) != nullptr);
    const CRuleAction* foundBy = live(kRuleTargetFoundBy);
    m_pFoundByCheck->setChecked(foundBy != nullptr);
    // With no such action the menu keeps its current entry.
    if (foundBy != nullptr) {
        m_pFoundBy->SelectId(foundBy->GetOption());
    }
    const CRuleAction* eventUsers = live(kRuleTargetEventUsers);
    m_pEventUsersCheck->setChecked(eventUsers != nullptr);
    if (eventUsers != nullptr) {
        m_pEventUsers->SelectId(eventUsers->GetOption());
    }
    const CRuleAction* listed = live(kRuleTargetListedUsers);
    m_pListedCheck->setChecked(listed != nullptr);
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup != nullptr) {
        m_pListed->LoadUsers(*lookup, listed != nullptr ? &listed->GetUserIds() : nullptr, true,
                             true, listed != nullptr);
    }
    // An event that the state's list does not offer falls back to entry 0, and a later Write then
    // stores 0.
    if (!m_pAssignEvent->SelectId(rule.GetEventId())) {
        m_pAssignEvent->SelectId(0);
    }
}

// Every target is either set or removed, so the rule ends up matching the controls. After
// DisableAll no box counts as chosen: a Write then would remove all five kinds of action and set
// the event to 0.
void CAutoAssignActionControls::Write(CAutoAssignRule& rule) const {
    const auto chosen = [](const QCheckBox* box) { return box->isEnabled() && box->isChecked(); };
    const auto set = [&](bool on, int32_t target, int32_t option,
                         const CAdvDynamicArray* ids = nullptr) {
        if (on) {
            rule.GetOrAddAction(kAssignActionType, target, option, ids);
        } else {
            rule.GetActions().RemoveByType(target);
        }
    };
    set(chosen(m_pUnassigned), kRuleTargetNobody, 0);
    set(chosen(m_pEnteredBy), kRuleTargetEnteredBy, 0);
    set(chosen(m_pFoundByCheck) && m_pFoundBy->GetSelectedId() >= 0, kRuleTargetFoundBy,
        m_pFoundBy->GetSelectedId());
    set(chosen(m_pEventUsersCheck) && m_pEventUsers->GetSelectedId() >= 0, kRuleTargetEventUsers,
        m_pEventUsers->GetSelectedId());
    CAdvDynamicArray ids(4);
    m_pListed->GetCheckedIds(ids);
    // The tree gives its own order: the same people keep the stored order,
    // so an untouched rule writes its bytes unchanged.
    if (const CRuleAction* stored = rule.GetActions().FindByType(kRuleTargetListedUsers)) {
        // With 7, 3, 9 stored and 3, 7, 9 ticked, 7, 3, 9 is written; ticking 8 as well makes the
        // sets differ, and the tree's order is used.
        if (AssignControlsSameIds(stored->GetUserIds(), ids)) {
            ids.MakeSameAs(&stored->GetUserIds());
        }
    }
    set(chosen(m_pListedCheck), kRuleTargetListedUsers, 0, &ids);
    const int32_t event = m_pAssignEvent->GetSelectedId();
    // Unlike the two menus above, where id 0 is a valid option, 0 here means no event, and a
    // negative id becomes 0 too.
    rule.SetEventId(m_pAssignEvent->isEnabled() && event > 0 ? event : 0);
}

// Checks cleared here do not come back when the box is unchecked again; the menus only change
// their enabling and keep their selections.
void CAutoAssignActionControls::ApplyUnassigned() {
    const bool others = !m_pUnassigned->isChecked();
    for (QCheckBox* box : {m_pEnteredBy, m_pFoundByCheck, m_pEventUsersCheck, m_pListedCheck}) {
        if (!others) {
            box->setChecked(false);
        }
        box->setEnabled(others);
    }
    // The list type is spelled out because the pointers have different classes, from which no
    // common type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{m_pFoundBy, m_pEventUsers, m_pListed,
                                                            m_pAssignEventLabel, m_pAssignEvent}) {
        control->setEnabled(others);
    }
}

// Belongs after Read and any ApplyUnassigned call, since ApplyUnassigned enables the other
// controls again while "Make it unassigned" is unchecked.
void CAutoAssignActionControls::DisableAll() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pUnassigned, m_pEnteredBy, m_pFoundByCheck, m_pFoundBy, m_pEventUsersCheck,
             m_pEventUsers, m_pListedCheck, m_pListed, m_pAssignEventLabel, m_pAssignEvent}) {
        control->setEnabled(false);
    }
}
