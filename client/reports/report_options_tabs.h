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
#include <optional>

#include "client/reports/report_view.h"
#include "client/widgets/control_id.h"
#include "model/reports/style_sheet.h"

class CNBDropdownDataMenu;
class CReportColumnFormat;
class CStyleSheetList;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The style-sheet controls every options template carries.
enum : int32_t {
    kIdReportStyleSheetLabel = 1011,
    kIdReportStyleSheet = 1012,
    kIdReportStyleSheetBrowse = 1013,
};

// Controls of the formatting template.
enum : int32_t {
    kIdReportFormatList = 1041,
    kIdReportFieldSettings = 1042,
    kIdReportFontLabel = 1043,
    kIdReportFont = 1044,
    kIdReportSizeLabel = 1045,
    kIdReportSize = 1046,
    kIdReportSizeUnit = 1047,
    kIdReportWeightLabel = 1048,
    kIdReportWeight = 1049,
    kIdReportColorLabel = 1050,
    kIdReportColor = 1051,
    kIdReportBackgroundLabel = 1052,
    kIdReportBackground = 1053,
    kIdReportHAlignLabel = 1054,
    kIdReportHAlign = 1055,
    kIdReportVAlignLabel = 1056,
    kIdReportVAlign = 1057,
    kIdReportHeightLabel = 1058,
    kIdReportHeight = 1059,
    kIdReportHeightUnit = 1060,
    kIdReportWidthLabel = 1061,
    kIdReportWidth = 1062,
    kIdReportWidthUnit = 1063,
    kIdReportTableSettings = 1064,
    kIdReportBorderLabel = 1065,
    kIdReportBorder = 1066,
    kIdReportBorderUnit = 1067,
    kIdReportTableBackgroundLabel = 1068,
    kIdReportTableBackground = 1069,
    kIdReportPaddingLabel = 1070,
    kIdReportPadding = 1071,
    kIdReportPaddingUnit = 1072,
    kIdReportSpacingLabel = 1073,
    kIdReportSpacing = 1074,
    kIdReportSpacingUnit = 1075,
};

constexpr char kReportChooseAtRunTime[] = "<choose at run time>";
constexpr char kReportFontSizeRefused[] = "You must enter a font size between %d and %d.";
constexpr char kReportColorRefused[] = "The color entered, %s, is not a valid color.";
constexpr char kReportValueRefused[] = "The value, %s, is not valid, please enter another value.";

// Builds "Stylesheet:", its pop-up and "Browse..." into an options page,
// the label's top left at (x, y) in dialog units, one row 14 high.
void NBBuildReportStyleSheetControls(QWidget& page, int x, int y);
// The formatting template, under its id.
void NBRegisterReportFormattingTemplate();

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

protected:
    // Finds the style-sheet controls (building the template when no tab
    // control did) and connects them once.
    void LoadControls() override;
    // The down-arrow key opens the style-sheet list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The report's kind: the view's, else the report's; 0 before either.
    int16_t GetReportKind() const;
    // The record type a detail report's sheets must be written for.
    int32_t GetSubjectOfView() const;
    const CStyleSheetList* SheetsOfKind() const;
    // The list for the kind (and a detail report's subject), loaded.
    void FillStyleSheets();
    // The choice again: the local path, the entry with the name, or the first.
    void ShowChosenStyleSheet();
    void OnStyleSheetChosen(int index);
    // Clears the choice of a sheet of other records (detail reports).
    void DropSheetOfOtherRecords();

    CStyleSheet m_styleSheet;
    CNBDropdownData m_styleSheetData;
    CNBDropdownDataMenu* m_pStyleSheet = nullptr;
    QPushButton* m_pBrowse = nullptr;
    bool m_bBound = false;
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
    // Rebuilds the list (the columns changed), the row shown before kept
    // when its format still exists.
    void OnReportOnChanged(int32_t value) override;
    // What was typed is kept before another page changes the formats.
    void OnLeavePage() override;
    void ForgetReport() override { m_pShownFormat = nullptr; }
    // Refills when the formats changed while another page showed.
    void OnEnterPage() override;

    void FillFormatList();
    void ShowSelectedFormat();
    void CollectSelectedFormat();

    CReportColumnFormat* GetShownFormat() const { return m_pShownFormat; }
    QListWidget* FormatList() const { return m_pFormats; }

protected:
    void LoadControls() override;

private:
    CReportColumnFormatList* GetFormats() const;
    // The user picked another row: validate, collect, show; or go back.
    void OnFormatRowChanged();
    // Rebuilds the list and shows the row of the key, else the first.
    void FillAndShowRow(std::optional<int32_t> key);
    // Selects the row whose item data is the key, without reacting to it.
    void SelectRowOfKey(int32_t key);
    // The key of the list's current row, none without one.
    std::optional<int32_t> CurrentRowKey() const;
    // Refuses with the text, focusing the box.
    bool Refuse(QWidget* box, const CNBString& text);
    QWidget* Control(int32_t id) const;

    // Each row shown and each enabling reads a dozen controls.
    std::optional<CNBControlIndex> m_controls;
    CReportColumnFormat* m_pShownFormat = nullptr;
    QListWidget* m_pFormats = nullptr;
    bool m_bBound = false;
    bool m_bSelecting = false;
    bool m_bStale = false;
    bool m_bShowFirstRow = false;
};
