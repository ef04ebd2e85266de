#pragma once
// CDefectEventDlg: the event dialog as the issue list and the issue window
// open it; it adds nothing to CAddEditEventDlg but its own entry to Setup.

#include "client/issues/event_dlg.h"

class CDefectEventDlg : public CAddEditEventDlg {
    Q_OBJECT

public:
    explicit CDefectEventDlg(QWidget* parent = nullptr);
    ~CDefectEventDlg() override;

    virtual void SetupDefectEvent(CDBDoc* document, int16_t mode, const CWorkflow* workflow,
                                  int32_t linkRestriction, CDefectEvent* event, bool readOnly,
                                  const CDefectEventList* issueEvents, CDefect* issue,
                                  const CParentFieldValuesList* parentValues);
};
