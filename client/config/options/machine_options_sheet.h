#pragma once
// "Local Options": the computer's own settings. "General" holds the two
// start-up choices; "Stylesheets", shown only with a project open, the
// default report style sheet of each kind of list-window print, chosen from
// the server's sheets or a file of this computer. The options change in
// memory only (the preferences write them later); Cancel, and No to the
// question about changes, put them back as they were.
//
//     CMachineOptionsSheet sheet(document, app->GetPrefs().GetLocalOptions(), parent);
//     sheet.DoModal();

#include <array>
#include <cstdint>

#include "client/config/config_sheet.h"
#include "client/shell/base/local_options.h"
#include "common/dropdown_data.h"
#include "common/req_buffer.h"

class CDBDoc;
class CNBDropdownDataListBox;
class CNBDropdownDataMenu;
class QCheckBox;
class QPushButton;

class CGeneralMachineOptionsPage : public CNBConfigPage {
    Q_OBJECT

public:
    enum : int32_t { kIdAutoLogin = 1301, kIdMultipleInstances = 1302 };

    CGeneralMachineOptionsPage();
    void SetLocalOptions(CLocalOptions* options) { m_pOptions = options; }

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

    QCheckBox* GetAutoLoginCheck() const { return m_pAutoLogin; }
    QCheckBox* GetMultipleInstancesCheck() const { return m_pMultipleInstances; }

private:
    CLocalOptions* m_pOptions = nullptr;
    QCheckBox* m_pAutoLogin = nullptr;
    QCheckBox* m_pMultipleInstances = nullptr;
};

class CReportFontPrefsPage : public CNBConfigPage {
    Q_OBJECT

public:
    enum : int32_t { kIdReportType = 1311, kIdStyleSheet = 1312, kIdBrowse = 1313 };
    // The report type of the list report; the others are the data
    // providers of detail sheets.
    static constexpr int32_t kListReportKey = 11;

    CReportFontPrefsPage();
    void SetLocalOptions(CLocalOptions* options) { m_pOptions = options; }

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

    // The key of the selected report type; -1 without one.
    int32_t GetSelectedKey() const;
    void SelectReportType(int32_t key);
    void OnReportTypeChanged();
    void OnStyleSheetChosen(int index);
    void OnBrowse();
    // The working copy the page shows now.
    const CStyleSheet* GetCurrentEntry() const { return m_pCurrent; }
    CNBDropdownDataListBox* GetReportTypeList() const { return m_pReportTypes; }
    CNBDropdownDataMenu* GetStyleSheetMenu() const { return m_pStyleSheets; }

private:
    static CLocalOptions::EStyleSheet EntryOfKey(int32_t key);
    const CStyleSheetList* ServerSheetsOfKey(int32_t key) const;
    void FillStyleSheets(int32_t key);
    void ShowCurrentEntry();

    CLocalOptions* m_pOptions = nullptr;
    std::array<CStyleSheet, CLocalOptions::kStyleSheetCount> m_entries;
    CStyleSheet* m_pCurrent = nullptr;
    CNBDropdownData m_reportTypeData;
    CNBDropdownData m_styleSheetData;
    CNBDropdownDataListBox* m_pReportTypes = nullptr;
    CNBDropdownDataMenu* m_pStyleSheets = nullptr;
    QPushButton* m_pBrowse = nullptr;
};

class CMachineOptionsSheet : public CNBConfigSheet {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Local Options";
    static constexpr char kHelpTopic[] = "set_local.html";

    CMachineOptionsSheet(CDBDoc* document, CLocalOptions* options, QWidget* parent = nullptr);
    ~CMachineOptionsSheet() override;

    // kConfigNotShown without options; after Cancel (or No) the options are
    // as they were.
    int32_t DoModal() override;
    // The pages and the snapshot, without running (DoModal calls it).
    bool PrepareOptions();

    CGeneralMachineOptionsPage& GetGeneralPage() { return m_general; }
    CReportFontPrefsPage& GetStyleSheetsPage() { return m_styleSheets; }

protected:
    void OnCancel() override;

private:
    CDBDoc* m_pDocument;
    CLocalOptions* m_pOptions;
    CNBReqBuffer m_snapshot;
    CGeneralMachineOptionsPage m_general;
    CReportFontPrefsPage m_styleSheets;
    bool m_bPrepared = false;
};
