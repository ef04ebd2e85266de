#pragma once
// The shared part of every "Options" page (the report's style sheet: a
// pop-up of the project's sheets of the report's kind, or a browsed local
// file) and the "Formatting" page of list reports (fonts, colours,
// alignment and sizes of each section and column).
//
//     class CTrendReport_OptionTab : public CReport_OptionsTab {
//         CTrendReport_OptionTab() : CReport_OptionsTab(kReportTrendOptionsTemplate) {}
//         void ShowReport(CReport* report) override {
//             CReport_OptionsTab::ShowReport(report);
//             ...
//         }
//     };
//     // in the page's template builder:
//     NBBuildReportStyleSheetControls(page, 7, 7);

#include <cstdint>

#include "client/reports/report_view.h"
#include "model/reports/style_sheet.h"

class CNBDropdownDataMenu;
class CReportColumnFormat;
class QListWidget;
class QPushButton;

// The style-sheet controls every options template carries.
enum : int32_t {
    kIdReportStyleSheetLabel = 1011,
    kIdReportStyleSheet = 1012,
    kIdReportStyleSheetBrowse = 1013,
};

// Builds "Stylesheet:", its pop-up and "Browse..." into an options page,
// the label's top left at (x, y) in dialog units, one row 14 high.
void NBBuildReportStyleSheetControls(QWidget& page, int x, int y);

class CReport_OptionsTab : public CReportTab {
    Q_OBJECT

public:
    explicit CReport_OptionsTab(int32_t templateId);
    ~CReport_OptionsTab() override;

    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void OnLookupsChanged(int32_t change, CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    void OnReportOnChanged(int32_t value) override;

    const CStyleSheet& GetChosenStyleSheet() const { return m_styleSheet; }
    CNBDropdownDataMenu* StyleSheetPopup() const { return m_pStyleSheet; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    // "Browse...": the file dialog, then the kind check.
    void OnBrowse();

private:
    CStyleSheet m_styleSheet;
    CNBDropdownData m_styleSheetData;
    CNBDropdownDataMenu* m_pStyleSheet = nullptr;
    QPushButton* m_pBrowse = nullptr;
};

class CReport_ColumnFormattingTab : public CReportTab {
    Q_OBJECT

public:
    CReport_ColumnFormattingTab();
    ~CReport_ColumnFormattingTab() override;

    void ShowReport(CReport* report) override;
    void OnLookupsChanged(int32_t change, CReport* report) override { (void)change, (void)report; }
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    bool Validate() override;
    void InitControls() override;
    void OnReportOnChanged(int32_t value) override;

    void FillFormatList();
    void ShowSelectedFormat();
    void CollectSelectedFormat();

    CReportColumnFormat* GetShownFormat() const { return m_pShownFormat; }
    QListWidget* FormatList() const { return m_pFormats; }

private:
    CReportColumnFormat* m_pShownFormat = nullptr;
    QListWidget* m_pFormats = nullptr;
};
