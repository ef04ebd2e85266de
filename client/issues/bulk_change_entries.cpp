// Placeholder bodies of the bulk change and find entries, while the
// dialogs are written.

#include "client/issues/bulk_change_sheet.h"
#include "client/issues/find_defect_dlg.h"
#include "client/issues/goto_defect_dlg.h"
#include "client/issues/renumber_dlg.h"

bool NBRunBulkChange(CDBDoc&, const CAdvDynamicArray&, QWidget*) {
    return false;
}
void NBRegisterBulkDialogEntries() {}
bool NBRunFindDefectDlg(CDBDoc&, NBFindDefectQuery&) {
    return false;
}
bool NBRunGotoDefectNumberDlg(CDBDoc&, int32_t&) {
    return false;
}
bool NBRunRenumberDefectsDlg(CDBDoc&, QWidget*, int32_t&, CElectronicSignature&) {
    return false;
}
