/*
 * Hands the arguments of SetupDefectEvent to the inherited Setup unchanged and in the same order,
 * storing and testing nothing on the way, so all rules about null or read-only input are the base
 * class's.
 */
#include "client/issues/defect_event_dlg.h"

CDefectEventDlg::CDefectEventDlg(QWidget* parent) : CAddEditEventDlg(parent) {}

CDefectEventDlg::~CDefectEventDlg() = default;

void CDefectEventDlg::SetupDefectEvent(CDBDoc* document, int16_t mode, const CWorkflow* workflow,
                                       int32_t linkRestriction, CDefectEvent* event, bool readOnly,
                                       const CDefectEventList* issueEvents, CDefect* issue,
                                       const CParentFieldValuesList* parentValues) {
    Setup(document, mode, workflow, linkRestriction, event, readOnly, issueEvents, issue,
          parentValues);
}
