/*
 * Sends the sheets' help to the program's help and keeps, for each page, the document and mode
 * that its texts and control states depend on.
 */
#include "client/config/config_sheet.h"

#include <QWidget>

#include "client/config/config_dialog.h"
#include "client/widgets/message_box.h"

void CNBConfigSheet::ShowHelpTopic(const char* topic) {
    NBShowConfigHelp(topic);
}

void CNBConfigPage::SetConfigContext(CDBDoc* document, int32_t mode) {
    m_pDocument = document;
    m_nMode = mode;
}

bool CNBConfigPage::IsEditMode() const {
    // Every mode other than view counts as editing.
    return m_nMode != kConfigModeView;
}

QString CNBConfigPage::Text(const char* text) const {
    return NBConfigQText(m_pDocument, text);
}

void CNBConfigPage::DisableControlsInViewMode() {
    if (IsEditMode()) {
        return;
    }
    // Direct children are enough, since Qt disables a widget's descendants with it.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->setEnabled(false);
    }
}

bool CNBConfigPage::RefuseLeaving(const char* text) {
    NBMessageBox(text, kMbOk);
    return false;
}
