#pragma once
// The events a workflow transition allows, inactive ones greyed. Each row's
// item data is the record id of its event; a row whose event is not in the
// list being edited shows empty.
#include "client/widgets/lists/custom_list_ctrl.h"

class CEventDefinitionListEditObj;

class CTransitionsAllowedEventsListCtrl : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CTransitionsAllowedEventsListCtrl(QWidget* parent = nullptr);

    // Not owned; null until the owner sets it.
    void SetEventList(const CEventDefinitionListEditObj* events) { m_pEvents = events; }

    EListRowLook RowLook(int32_t row) const override;

private:
    const CEventDefinitionListEditObj* m_pEvents = nullptr;
};
