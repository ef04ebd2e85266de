// The list window's printing: the options dialog, the list and detail
// prints through a report body, and the report file made from a template.
#include "client/windows/lists/record_list_window.h"

// Placeholder bodies: printing is being written.

void CRecordToZazizBaseWindow::PrintList() {}
void CRecordToZazizBaseWindow::PrintPreviewList() {}
TWindow* CRecordToZazizBaseWindow::BuildListReport() {
    return nullptr;
}
void CRecordToZazizBaseWindow::PrintFromTemplate() {}
void CRecordToZazizBaseWindow::PrintReport(bool preview) {
    (void)preview;
}
