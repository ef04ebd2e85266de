// The workflow events on the Workflow page.

#include "client/issues/defect_view.h"

void CDefectView::RefreshEventList() {}

bool CDefectView::IsEventNotesVisible(const CHVEvent* event) const {
    (void)event;
    return false;
}
