#include "addins/addin_doc.h"

#include "client/shell/manager/window_manager.h"

CNBAddInDoc::CNBAddInDoc() = default;

CNBAddInDoc::~CNBAddInDoc() = default;

bool CNBAddInDoc::SaveWorkspace() {
    // No main frame, no window layout: the client's layout under the shared
    // key stays the client's.
    m_projectID = -1;
    return m_pWindowManager->CloseAllWindows();
}

void CNBAddInDoc::OnChangeNotifications(const CChangeNotificationList& changes) {
    (void)changes;
}
