#pragma once
// The base of the pages of the source-control configuration sheet: the
// configuration being edited and the sheet that owns it. A page fills itself
// from the configuration when it is first shown (LoadFromConfiguration),
// lays itself out for the provider (UpdateControls) and writes itself back
// (SaveToConfiguration) when it is left; Cancel is the sheet's.

#include <cstdint>

#include <QSize>

#include "client/widgets/dialogs/property_sheet.h"

class CConfigureSCCISheet;
class CSCCIConfiguration;

class CConfigureSCCIPageBase : public CNBPropertyPage {
    Q_OBJECT

public:
    CConfigureSCCIPageBase(int32_t templateId, const char* caption, QSize sizeInUnits);

    virtual void SetConfiguration(CSCCIConfiguration* configuration) {
        m_pConfiguration = configuration;
    }
    // Only a page whose controls exist writes them back.
    virtual void SaveToConfiguration() {}
    virtual void UpdateControls() {}
    virtual void LoadFromConfiguration() {}

    CSCCIConfiguration* GetConfiguration() const { return m_pConfiguration; }
    CConfigureSCCISheet* GetSCCISheet() const;

    void OnInitDialog() override;
    // Leaving the page writes it back; the checks the pages make show their
    // message and never keep the page.
    bool OnKillActive() override;
    // Cancel asks once, in the sheet.
    bool OnQueryCancel() override { return true; }

protected:
    // Makes the page's controls; OnInitDialog then fills them.
    virtual void CreateControls() = 0;

private:
    CSCCIConfiguration* m_pConfiguration = nullptr;
};

// The page size shared by every page, in dialog units.
inline constexpr QSize kConfigureSCCIPageSize(290, 200);
