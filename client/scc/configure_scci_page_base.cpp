/*
 * Gives the configuration pages a common sequence: controls are created and then filled on
 * initialisation, and saved when the page is left.
 */
#include "client/scc/configure_scci_page_base.h"

#include "client/scc/configure_scci_sheet.h"
#include "client/shell/base/wait_cursor.h"

CConfigureSCCIPageBase::CConfigureSCCIPageBase(int32_t templateId, const char* caption,
                                               QSize sizeInUnits)
    : CNBPropertyPage(templateId, caption, sizeInUnits, CConfigureSCCISheet::kHelpTopic) {}

CConfigureSCCISheet* CConfigureSCCIPageBase::GetSCCISheet() const {
    // Null when the page is not in a CConfigureSCCISheet, so callers check the result.
    return qobject_cast<CConfigureSCCISheet*>(GetSheet());
}

void CConfigureSCCIPageBase::OnInitDialog() {
    CNBWaitCursor wait;
    CreateControls();
    LoadFromConfiguration();
}

bool CConfigureSCCIPageBase::OnKillActive() {
    CNBWaitCursor wait;
    SaveToConfiguration();
    return true;
}
