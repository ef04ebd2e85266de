/*
 * Lets the user choose whether check-in offers the fix event and which active event that is.
 * OnSetActive() rebuilds the list each time the page is shown, and the base class calls
 * SaveToConfiguration() when it is left. Saving writes to the configuration and also keeps a copy
 * in the page, and from then on that copy wins over the settings loaded again.
 */
#include "client/scc/configure_scci_checkin_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include "client/scc/configure_scci_sheet.h"
#include "client/scc/scc_configuration.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

constexpr int32_t kSCCICheckinTemplate = 1005;

}  // namespace

CConfigureSCCICheckinOptionsPage::CConfigureSCCICheckinOptionsPage()
    : CConfigureSCCIPageBase(kSCCICheckinTemplate, kCaption, kConfigureSCCIPageSize) {}

void CConfigureSCCICheckinOptionsPage::CreateControls() {
    CNBTemplatePlacer t(*this);
    t.Place(new QGroupBox(QStringLiteral("Check in and Fix"), this), kIdGroup,
            QRect(7, 7, 276, 58));
    m_pInclude = t.Check(kIdIncludeFixEvent, "Include options to enter fix event on check in",
                         QRect(14, 22, 262, 10));
    t.Label(kIdEventLabel, "Event to use:", QRect(14, 43, 50, 8));
    m_pEvent = t.Place(new QComboBox(this), kIdEvent, QRect(70, 41, 150, 12));
}

void CConfigureSCCICheckinOptionsPage::OnSetActive() {
    CNBWaitCursor wait;
    CSCCIConfiguration* configuration = GetConfiguration();
    if (configuration == nullptr) {
        return;
    }
    configuration->LoadProjectSettings();
    const int32_t wanted = m_bSaved ? m_nSavedEvent : configuration->GetFixEventID();
    m_pEvent->clear();
    m_pEvent->addItem(QString::fromLatin1(kNoneText), -1);
    const CConfigureSCCISheet* sheet = GetSCCISheet();
    const CDBDoc* document = sheet != nullptr ? sheet->GetDocument() : nullptr;
    const CDefectWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    // Row to select, where -1 means not found. A wanted id of -1 is settled at once as row 0, so
    // having no event chosen does not bring up the message below.
    int found = wanted == -1 ? 0 : -1;
    for (uint32_t i = 1; events != nullptr && i <= events->GetCount(); ++i) {
        const CEventDefinition* event = events->GetAt(static_cast<int32_t>(i));
        if (event == nullptr || event->IsDeleted() || !event->IsActive()) {
            continue;
        }
        m_pEvent->addItem(NBToQString(event->GetName()), event->GetRecordID());
        if (event->GetRecordID() == wanted) {
            // The row is taken from the list and not from i, because skipped events get no row. If
            // event 2 is inactive, event 3 lands in row 2.
            found = m_pEvent->count() - 1;
        }
    }
    if (found < 0) {
        m_pEvent->setCurrentIndex(0);
        NBMessageBox(kEventGoneText, kMbOk | kMbIconExclamation);
    } else {
        m_pEvent->setCurrentIndex(found);
    }
    m_pInclude->setChecked(m_bSaved ? m_bSavedInclude : configuration->IsFixEventEnabled());
}

void CConfigureSCCICheckinOptionsPage::SaveToConfiguration() {
    CSCCIConfiguration* configuration = GetConfiguration();
    // The event list is null until CreateControls() has run, and then there is nothing to save.
    if (configuration == nullptr || m_pEvent == nullptr) {
        return;
    }
    m_bSavedInclude = m_pInclude->isChecked();
    m_nSavedEvent = m_pEvent->currentIndex() >= 0 ? m_pEvent->currentData().toInt() : -1;
    m_bSaved = true;
    configuration->SetFixEventEnabled(m_bSavedInclude);
    configuration->SetFixEventID(m_nSavedEvent);
}
