/*
 * Shows the installed providers and changes which one this computer uses. The list and the current
 * name are filled once, when the base class initialises the page, and showing the page again just
 * updates the Disable button. Making a provider current and disabling the integration take effect
 * at once: each changes the configuration first and then tells the sheet through
 * OnProviderChanged().
 */
#include "client/scc/configure_scci_local_page.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "client/scc/configure_scci_sheet.h"
#include "client/scc/scc_configuration.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/nb_string.h"
#include "common/string_list.h"

namespace {

constexpr int32_t kSCCILocalTemplate = 1001;

}  // namespace

CConfigureSCCILocalPage::CConfigureSCCILocalPage()
    : CConfigureSCCIPageBase(kSCCILocalTemplate, kCaption, kConfigureSCCIPageSize) {}

void CConfigureSCCILocalPage::CreateControls() {
    CNBTemplatePlacer t(*this);
    t.Label(kIdProvidersLabel, "Available Providers:", QRect(7, 7, 200, 8));
    m_pProviders = t.Place(new QListWidget(this), kIdProviders, QRect(7, 18, 200, 130));
    m_pMakeCurrent = t.Button(kIdMakeCurrent, "Make Current", QRect(214, 18, 69, 14));
    m_pDisable = t.Button(kIdDisable, "Disable SCC Integration", QRect(7, 155, 100, 14));
    t.Label(kIdCurrentLabel, "Current:", QRect(7, 178, 34, 8));
    m_pCurrent = t.Edit(kIdCurrent, QRect(44, 176, 163, 12));
    m_pCurrent->setReadOnly(true);
    connect(m_pMakeCurrent, &QPushButton::clicked, this, &CConfigureSCCILocalPage::OnMakeCurrent);
    // A double click does the same as the button. The slot takes no arguments and goes by the
    // list's current item.
    connect(m_pProviders, &QListWidget::itemDoubleClicked, this,
            &CConfigureSCCILocalPage::OnMakeCurrent);
    connect(m_pDisable, &QPushButton::clicked, this, &CConfigureSCCILocalPage::OnDisable);
}

void CConfigureSCCILocalPage::LoadFromConfiguration() {
    CNBStringList installed;
    if (CSCCIConfiguration* configuration = GetConfiguration()) {
        configuration->GetInstalledProviders(&installed);
    } else {
        // The installed providers can be listed without a project configuration, so a temporary
        // one is used just for the query.
        CSCCIConfiguration scratch;
        scratch.GetInstalledProviders(&installed);
    }
    m_pProviders->clear();
    for (uint32_t i = 1; i <= installed.GetCount(); ++i) {
        m_pProviders->addItem(NBToQString(*installed.GetAt(i)));
    }
    m_pCurrent->clear();
    // The field stays empty when there is no configuration or when ReadLocalSettings() returns
    // false.
    if (CSCCIConfiguration* configuration = GetConfiguration();
        configuration != nullptr && configuration->ReadLocalSettings(false)) {
        m_pCurrent->setText(NBToQString(configuration->GetProviderName()));
    }
}

void CConfigureSCCILocalPage::UpdateDisableButton() {
    const CSCCIConfiguration* configuration = GetConfiguration();
    m_pDisable->setEnabled(configuration != nullptr &&
                           configuration->GetProviderKind() != kSCCProviderNone);
}

void CConfigureSCCILocalPage::OnSetActive() {
    UpdateDisableButton();
}

void CConfigureSCCILocalPage::OnMakeCurrent() {
    const QListWidgetItem* item = m_pProviders->currentItem();
    if (item == nullptr) {
        return;
    }
    const CNBString name = NBFromQString(item->text());
    const int32_t kind = CSCCIConfiguration::ProviderKindFromName(name);
    CSCCIConfiguration* configuration = GetConfiguration();
    if (configuration != nullptr) {
        // Choosing the provider already in use ends here, so the sheet is not told of a change
        // that did not happen.
        if (kind == configuration->GetProviderKind()) {
            return;
        }
        // On failure the user gets the message and the method stops before the sheet or the
        // current name is touched.
        if (!configuration->SetProviderByName(name, false)) {
            NBMessageBox(kCannotChangeText, kMbOk);
            return;
        }
    }
    CConfigureSCCISheet* sheet = GetSCCISheet();
    if (sheet == nullptr) {
        return;
    }
    sheet->OnProviderChanged(kind, false, false);
    // The configuration is fetched again after the sheet was told, since the pointer from above
    // may have been null or may no longer be the one in use.
    if (sheet->GetController() != nullptr && GetConfiguration() != nullptr) {
        m_pCurrent->setText(NBToQString(GetConfiguration()->GetProviderName()));
    }
    UpdateDisableButton();
}

// The order counts: the provider is set to none and saved while the configuration is still there,
// then the sheet forgets it, and only then is the change announced. Any answer but Yes leaves
// everything as it was.
void CConfigureSCCILocalPage::OnDisable() {
    if (NBMessageBox(kDisableText, kMbYesNo) != kIdYes) {
        return;
    }
    CConfigureSCCISheet* sheet = GetSCCISheet();
    m_pCurrent->clear();
    if (CSCCIConfiguration* configuration = GetConfiguration()) {
        configuration->SetProviderKind(kSCCProviderNone, true);
        if (sheet != nullptr) {
            sheet->SaveConfiguration();
        }
    }
    m_pDisable->setEnabled(false);
    if (sheet != nullptr) {
        sheet->ForgetConfiguration();
        sheet->OnProviderChanged(kSCCProviderNone, true, true);
    }
}
