#pragma once
// Project Options: the project's template for check-in comments and, for
// Perforce, whether attaching retrieves every file at once or by folder.

#include <cstdint>

#include "client/scc/configure_scci_page_base.h"
#include "common/nb_string.h"

class CNBSpellEdit;
class QGroupBox;
class QLabel;
class QRadioButton;

class CConfigureSCCICheckinTemplatePage : public CConfigureSCCIPageBase {
    Q_OBJECT

public:
    enum : int32_t {
        kIdTemplateLabel = 1001,
        kIdTemplate,
        kIdFieldCodes,
        kIdPerforceGroup,
        kIdRetrieveAll,
        kIdRetrieveByDirectory,
    };
    static constexpr char kCaption[] = "Project Options";
    static constexpr int32_t kTemplateLimit = 255;
    static constexpr char kFieldCodesText[] =
        "Use field codes to add %DFLS_L%-specific information automatically.\n(eg. %DNUM% "
        "equals %DFLS_L% number.)";

    CConfigureSCCICheckinTemplatePage();

    void OnSetActive() override;
    void UpdateControls() override;
    void SaveToConfiguration() override;

    CNBSpellEdit* GetTemplateEdit() const { return m_pTemplate; }
    QRadioButton* GetRetrieveAll() const { return m_pRetrieveAll; }
    QRadioButton* GetRetrieveByDirectory() const { return m_pRetrieveByDirectory; }
    QGroupBox* GetPerforceGroup() const { return m_pPerforceGroup; }

protected:
    void CreateControls() override;

private:
    CNBSpellEdit* m_pTemplate = nullptr;
    QLabel* m_pFieldCodes = nullptr;
    QGroupBox* m_pPerforceGroup = nullptr;
    QRadioButton* m_pRetrieveAll = nullptr;
    QRadioButton* m_pRetrieveByDirectory = nullptr;
    // What the page saved in this run when it differed from the record.
    CNBString m_strSavedTemplate;
    bool m_bTemplateSaved = false;
};
