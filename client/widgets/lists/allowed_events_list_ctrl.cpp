/*
 * Chooses a row's look from the event whose id is the row's item data: hidden without a list or a
 * match, greyed when the event is inactive.
 */
#include "client/widgets/lists/allowed_events_list_ctrl.h"

#include "model/workflow/workflow_edit.h"

CTransitionsAllowedEventsListCtrl::CTransitionsAllowedEventsListCtrl(QWidget* parent)
    : CCustomListCtrl(parent) {}

EListRowLook CTransitionsAllowedEventsListCtrl::RowLook(int32_t row) const {
    const CEventDefinition* event =
        m_pEvents ? m_pEvents->FindEvent(static_cast<int32_t>(GetItemData(row))) : nullptr;
    if (!event) {
        return EListRowLook::kHidden;
    }
    return event->IsActive() ? EListRowLook::kNormal : EListRowLook::kDisabled;
}
