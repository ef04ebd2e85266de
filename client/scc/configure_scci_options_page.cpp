/*
 * Edits the project's check-in comment template and, when the provider is Perforce, how files are
 * retrieved. OnSetActive() loads the project settings into the controls and SaveToConfiguration()
 * writes them back. A template that the user changed is also kept in the page, so that loading the
 * settings again does not replace it on the next visit.
 */
#include "client/scc/configure_scci_options_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "client/scc/configure_scci_sheet.h"
#include "client/scc/scc_configuration.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/template_placer.h"

namespace {

constexpr int32_t kSCCITemplateTemplate = 1003;

}  // namespace

CConfigureSCCICheckinTemplatePage::CConfigureSCCICheckinTemplatePage()
    : CConfigureSCCIPageBase(kSCCITemplateTemplate, kCaption, kConfigureSCCIPageSize) {}

void CConfigureSCCICheckinTemplatePage::CreateControls() {
    CNBTemplatePlacer t(*this);
    t.Label(kIdTemplateLabel, "Template for check in comments:", QRect(7, 7, 276, 8));
    m_pTemplate = t.MultiLine(kIdTemplate, QRect(7, 18, 276, 90));
    m_pTemplate->SetLimitText(kTemplateLimit);
    // The field codes in the hint are replaced using the document's labels. With no sheet or
    // document the text is shown with its codes as they are.
    CNBString hint(kFieldCodesText);
    const CConfigureSCCISheet* sheet = GetSCCISheet();
    if (sheet != nullptr && sheet->GetDocument() != nullptr) {
        ExpandDocFieldLabels(sheet->GetDocument(), hint);
    }
    m_pFieldCodes = t.Label(kIdFieldCodes, "", QRect(7, 113, 276, 20));
    m_pFieldCodes->setText(NBToQString(hint));
    m_pFieldCodes->setWordWrap(true);
    m_pPerforceGroup = t.Place(new QGroupBox(QStringLiteral("Perforce File Attach Options"), this),
                               kIdPerforceGroup, QRect(7, 140, 276, 42));
    m_pRetrieveAll = t.Place(new QRadioButton(QStringLiteral("Retrieve all files at once"), this),
                             kIdRetrieveAll, QRect(14, 153, 200, 10));
    m_pRetrieveByDirectory =
        t.Place(new QRadioButton(QStringLiteral("Retrieve files by directory"), this),
                kIdRetrieveByDirectory, QRect(14, 166, 200, 10));
    // The button group makes the two choices exclude each other, and the page owns it as its
    // parent.
    auto* group = new QButtonGroup(this);
    group->addButton(m_pRetrieveAll);
    group->addButton(m_pRetrieveByDirectory);
}

void CConfigureSCCICheckinTemplatePage::UpdateControls() {
    // Without the controls there is nothing to show or hide yet.
    if (m_pPerforceGroup == nullptr) {
        return;
    }
    const CSCCIConfiguration* configuration = GetConfiguration();
    const bool perforce =
        configuration != nullptr && configuration->GetProviderKind() == kSCCProviderPerforce;
    // The radio buttons are children of the page and not of the group box, so hiding the box would
    // leave them visible. Each one is switched separately.
    m_pPerforceGroup->setVisible(perforce);
    m_pRetrieveAll->setVisible(perforce);
    m_pRetrieveByDirectory->setVisible(perforce);
}

void CConfigureSCCICheckinTemplatePage::OnSetActive() {
    CNBWaitCursor wait;
    CSCCIConfiguration* configuration = GetConfiguration();
    if (configuration != nullptr) {
        configuration->LoadProjectSettings();
        const CNBString& stored = configuration->GetCheckinTemplate();
        // The saved text wins when it differs from the stored one: with "A" saved here and "B"
        // loaded, "A" is shown. The flag keeps a copy that was never set from replacing the stored
        // template.
        m_pTemplate->SetText(m_bTemplateSaved && m_strSavedTemplate != stored ? m_strSavedTemplate
                                                                              : stored);
        const int32_t mode = configuration->GetFileRetrievalMode();
        // Mode 0 checks the first button and mode 1 the second; any other value checks neither.
        m_pRetrieveAll->setChecked(mode == 0);
        m_pRetrieveByDirectory->setChecked(mode == 1);
    }
    const CConfigureSCCISheet* sheet = GetSCCISheet();
    // With a sheet whose provider has not changed, the visibility is left as it is.
    if (sheet == nullptr || sheet->IsProviderChanged()) {
        UpdateControls();
    }
}

void CConfigureSCCICheckinTemplatePage::SaveToConfiguration() {
    CSCCIConfiguration* configuration = GetConfiguration();
    if (configuration == nullptr || m_pTemplate == nullptr) {
        return;
    }
    const CNBString text = m_pTemplate->GetText();
    // The comparison has to come before SetCheckinTemplate(), because afterwards both texts would
    // be equal and the page's copy would not be kept.
    if (text != configuration->GetCheckinTemplate()) {
        m_strSavedTemplate = text;
        m_bTemplateSaved = true;
    }
    configuration->SetCheckinTemplate(text.GetText());
    // If neither button is checked, the configuration keeps its retrieval mode.
    if (m_pRetrieveAll->isChecked()) {
        configuration->SetFileRetrievalMode(0);
    } else if (m_pRetrieveByDirectory->isChecked()) {
        configuration->SetFileRetrievalMode(1);
    }
}
