#pragma once
// The property sheets and pages of the configuration (project options,
// local and user options): help goes through the program's help, and a page
// knows its document, its mode and how to refuse being left.
//
//     class CDBOptionsReportsPage : public CNBConfigPage { ... };
//     page.SetConfigContext(&document, kConfigModeView);
//     // in OnInitDialog, after the controls are made:
//     DisableControlsInViewMode();

#include <cstdint>

#include <QSize>
#include <QString>

#include "client/widgets/dialogs/property_sheet.h"

class CDBDoc;

class CNBConfigSheet : public CNBPropertySheet {
    Q_OBJECT

public:
    using CNBPropertySheet::CNBPropertySheet;

protected:
    void ShowHelpTopic(const char* topic) override;
};

class CNBConfigPage : public CNBPropertyPage {
    Q_OBJECT

public:
    using CNBPropertyPage::CNBPropertyPage;

    // mode: kConfigModeEdit or kConfigModeView.
    void SetConfigContext(CDBDoc* document, int32_t mode);
    CDBDoc* GetDocument() const { return m_pDocument; }
    int32_t GetMode() const { return m_nMode; }
    // Only an edit-mode page writes its controls back into its record.
    bool IsEditMode() const;

protected:
    // The text with the project's field labels in it.
    QString Text(const char* text) const;
    // Every control of the page, in view mode only.
    void DisableControlsInViewMode();
    // The check's text in a plain message box; answers false, for
    // OnKillActive to return.
    bool RefuseLeaving(const char* text);

private:
    CDBDoc* m_pDocument = nullptr;
    int32_t m_nMode = 1;
};
