#pragma once
// The assignment choices of an auto-assignment rule, the same in the rule
// list dialog (for the list's default action) and in the rule editor:
// "Make it unassigned", the entered-by user, the found-by users, the last
// users of an event, listed users, and the event that records the
// assignment. Checking "Make it unassigned" unchecks and disables every
// other choice; only enabled, checked choices reach the rule.
//
//     CAutoAssignActionControls assign;
//     assign.Create(*this, QPoint(14, 186), kIdFirst);
//     assign.Fill(document, stateId);
//     assign.Read(rule);
//     ...
//     assign.Write(rule);

#include <cstdint>

#include <QPoint>

#include "common/dropdown_data.h"

class CAutoAssignRule;
class CDBDoc;
class CMultiUserComboBox;
class CNBDropdownDataMenu;
class QCheckBox;
class QLabel;
class QWidget;

class CAutoAssignActionControls {
public:
    // The controls' ids follow the first one in this order.
    enum : int32_t {
        kUnassigned = 0,
        kEnteredBy,
        kFoundByCheck,
        kFoundBy,
        kEventUsersCheck,
        kEventUsers,
        kListedCheck,
        kListed,
        kAssignEventLabel,
        kAssignEvent,
        kControlCount,
    };
    // The height the controls take, in dialog units.
    static constexpr int32_t kHeight = 86;

    // origin: the top-left corner, in dialog units.
    void Create(QWidget& parent, QPoint origin, int32_t firstId);
    // The found-by and event choices (first entries selected) and the
    // assignment events of the state: "<not set>" and the active events
    // allowed there that make a new assignment.
    void Fill(CDBDoc* document, int32_t stateId);
    // Each action's box checked with its value; the listed users ticked in
    // the tree; the assign event selected.
    void Read(const CAutoAssignRule& rule);
    // Enabled and checked choices set their action, every other is removed;
    // the assign event only while its list is enabled, else 0.
    void Write(CAutoAssignRule& rule) const;
    // The enabling that "Make it unassigned" asks for.
    void ApplyUnassigned();
    // View mode: every control off.
    void DisableAll();

    QCheckBox* GetUnassigned() const { return m_pUnassigned; }
    QCheckBox* GetEnteredBy() const { return m_pEnteredBy; }
    QCheckBox* GetFoundByCheck() const { return m_pFoundByCheck; }
    CNBDropdownDataMenu* GetFoundBy() const { return m_pFoundBy; }
    QCheckBox* GetEventUsersCheck() const { return m_pEventUsersCheck; }
    CNBDropdownDataMenu* GetEventUsers() const { return m_pEventUsers; }
    QCheckBox* GetListedCheck() const { return m_pListedCheck; }
    CMultiUserComboBox* GetListed() const { return m_pListed; }
    CNBDropdownDataMenu* GetAssignEvent() const { return m_pAssignEvent; }

private:
    CDBDoc* m_pDocument = nullptr;
    QCheckBox* m_pUnassigned = nullptr;
    QCheckBox* m_pEnteredBy = nullptr;
    QCheckBox* m_pFoundByCheck = nullptr;
    CNBDropdownDataMenu* m_pFoundBy = nullptr;
    QCheckBox* m_pEventUsersCheck = nullptr;
    CNBDropdownDataMenu* m_pEventUsers = nullptr;
    QCheckBox* m_pListedCheck = nullptr;
    CMultiUserComboBox* m_pListed = nullptr;
    QLabel* m_pAssignEventLabel = nullptr;
    CNBDropdownDataMenu* m_pAssignEvent = nullptr;
    CNBDropdownData m_foundByChoices;
    CNBDropdownData m_eventChoices;
    CNBDropdownData m_assignEvents;
};
