#pragma once
// The "Charting" page of distribution and trend reports: the report's charts
// in report order, the selected one's settings beside the list. The page
// edits the report's own chart objects in place. The two graphing pages
// derive from it and supply the values that can be charted.
//
//     class CTrendReport_GraphingTab : public CReport_ChartTab {
//         void FillDataDropdown() override;
//         void FillDataValues(CNBDropdownData& data, int32_t field, int32_t selectedId,
//                             bool withTotals, bool withNotSet) override;
//     };

#include <cstdint>
#include <vector>

#include "client/reports/report_view.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"

class CReportChart;
class CReportChartList;
class CNBDropdownDataMenu;
class CNBMultiSelectDropdownDataMenu;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// Ids of the totals entries of the data pop-up.
enum : int32_t {
    kReportRowTotals = 400,
    kReportColumnTotals = 401,
};

// Controls of the charting template, in reading order. The labels that
// come and go with the chart's type have ids of their own.
enum : int32_t {
    kIdChartGroup = 1101,
    kIdChartList = 1102,
    kIdChartNew = 1103,
    kIdChartDelete = 1104,
    kIdChartUp = 1105,
    kIdChartDown = 1106,
    kIdChartTypeLabel = 1107,
    kIdChartType = 1108,
    kIdChartDataLabel = 1109,
    kIdChartData = 1110,
    kIdChartTitleLabel = 1111,
    kIdChartTitle = 1112,
    kIdChartTitleSizeLabel = 1113,
    kIdChartTitleSize = 1114,
    kIdChartTitleColorLabel = 1115,
    kIdChartTitleColor = 1116,
    kIdChartHeightLabel = 1117,
    kIdChartHeight = 1118,
    kIdChartWidthLabel = 1119,
    kIdChartWidth = 1120,
    kIdChartBackgroundLabel = 1121,
    kIdChartBackground = 1122,
    // Axis charts.
    kIdChartXTitleLabel = 1123,
    kIdChartXTitle = 1124,
    kIdChartXTitleSizeLabel = 1125,
    kIdChartXTitleSize = 1126,
    kIdChartXTitleColorLabel = 1127,
    kIdChartXTitleColor = 1128,
    kIdChartYTitleLabel = 1129,
    kIdChartYTitle = 1130,
    kIdChartYTitleSizeLabel = 1131,
    kIdChartYTitleSize = 1132,
    kIdChartYTitleColorLabel = 1133,
    kIdChartYTitleColor = 1134,
    kIdChartAxisLabels = 1135,
    kIdChartXAxisLabel = 1136,
    kIdChartXLabelSizeLabel = 1137,
    kIdChartXLabelSize = 1138,
    kIdChartSpacingLabel = 1139,
    kIdChartSpacing = 1140,
    kIdChartSpacingUnit = 1141,
    kIdChartXLabelColorLabel = 1142,
    kIdChartXLabelColor = 1143,
    kIdChartYAxisLabel = 1144,
    kIdChartYLabelSizeLabel = 1145,
    kIdChartYLabelSize = 1146,
    kIdChartDensityLabel = 1147,
    kIdChartDensity = 1148,
    kIdChartDensityUnit = 1149,
    kIdChartYLabelColorLabel = 1150,
    kIdChartYLabelColor = 1151,
    kIdChartShowGrid = 1152,
    kIdChartGridColorLabel = 1153,
    kIdChartGridColor = 1154,
    kIdChartShowX = 1155,
    kIdChartXColorLabel = 1156,
    kIdChartXColor = 1157,
    kIdChartShowY = 1158,
    kIdChartYColorLabel = 1159,
    kIdChartYColor = 1160,
    // Pie charts.
    kIdChartPieLabels = 1161,
    kIdChartPiePercents = 1162,
    kIdChartPieLabelSizeLabel = 1163,
    kIdChartPieLabelSize = 1164,
    kIdChartPieLabelColorLabel = 1165,
    kIdChartPieLabelColor = 1166,
    kIdChartPiePositionLabel = 1167,
    kIdChartPiePosition = 1168,
    kIdChartPiePositionUnit = 1169,
};

// Bounds a chart must keep, and its most data values.
constexpr int32_t kChartMinHeight = 175;
constexpr int32_t kChartMaxHeight = 768;
constexpr int32_t kChartMinWidth = 200;
constexpr int32_t kChartMaxWidth = 1024;
constexpr int32_t kChartMinLabelPosition = -15;
constexpr int32_t kChartMaxLabelPosition = 25;
constexpr int32_t kChartMinLabelSpacing = 5;
constexpr int32_t kChartMaxLabelSpacing = 25;
constexpr int32_t kChartMinLabelDensity = 20;
constexpr int32_t kChartMaxLabelDensity = 80;
constexpr int32_t kChartMaxDataValues = 363;

constexpr char kChartNotValid[] = "The %s chart is not valid:\n";
constexpr char kChartHeightRange[] = "\tThe chart height must be between %s1 and %s2.\n";
constexpr char kChartWidthRange[] = "\tThe chart width must be between %s1 and %s2.\n";
constexpr char kChartPositionRange[] = "\tThe chart label position must be between %s1 and %s2.\n";
constexpr char kChartSpacingRange[] = "\tThe chart label spacing must be between %s1 and %s2.\n";
constexpr char kChartDensityRange[] = "\tThe chart label density must be between %s1 and %s2.\n";
constexpr char kChartDataMissing[] = "\tYou must select a value for the Data to Chart field.\n";
constexpr char kChartColumnTotalsAlone[] =
    "\tThe Data to Chart field cannot have column totals selected in combination with any "
    "other field.\n";
constexpr char kChartTooManyValues[] =
    "\tThe maximum number of data provider fields that may be specified is %d.\n";

// A chart box's number: its leading digits (a "-" before them where
// negative is allowed, blanks before both skipped), 0 without any. Read
// wide so that a value past the chart's 16 bits is refused, never wrapped
// into range; 19 digits or more read as out of any range.
int64_t NBReadChartNumber(const CNBString& text, bool allowNegative);

// The charting template (373).
void NBRegisterReportChartTemplate();

class CReport_ChartTab : public CReportTab {
    Q_OBJECT

public:
    CReport_ChartTab();
    ~CReport_ChartTab() override;

    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void OnLookupsChanged(int32_t change, CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    bool Validate() override;
    void InitControls() override;
    void OnReportOnChanged(int32_t value) override;
    void OnEnterPage() override;
    void ForgetReport() override;
    // Finds and connects the controls the template built.
    void LoadControls() override;

    // ---- Own virtual operations, in their order ----
    // The options pages tell it the state of "Include totals".
    virtual void SetAllowTotals(bool allow);
    virtual void ShowSelectedChart();
    virtual void CollectSelectedChart();
    virtual void ShowControlsForType();
    virtual void RenumberCharts();
    virtual void FillDataDropdown();
    // Appends the values of the field: "<not set>" (0) when asked for, the
    // totals when allowed, then the field's values from the lookup.
    virtual void FillDataValues(CNBDropdownData& data, int32_t field, int32_t selectedId,
                                bool withTotals, bool withNotSet);

    // The chart in the controls; null when none.
    CReportChart* GetShownChart() const { return m_pShownChart; }
    CReportChartList* GetChartList() const { return m_pCharts; }
    // The field whose values can be charted, as the "Report On" page told.
    int32_t GetReportDataField() const { return m_nDataField; }
    bool GetAllowTotals() const { return m_bAllowTotals; }
    CNBMultiSelectDropdownDataMenu* DataPopup() const;

    QListWidget* ChartList() const { return m_pList; }
    // Adds a chart (the "New Chart" button), and the other buttons.
    void OnNewChart();
    void OnDeleteChart();
    void OnMoveChart(int32_t step);

protected:
    // Before a refill of the data pop-up: the shown chart, when it is one
    // of the report shown, takes the data field and loses its data if the
    // field or "Include totals" changed; a refill for any other reason (the
    // same report shown again, another user's lookups) keeps its data.
    void DropShownChartDataOnChange();

private:
    // The five numbers of a chart, read wide.
    struct Numbers {
        int64_t height = 0;
        int64_t width = 0;
        int64_t position = 0;
        int64_t spacing = 0;
        int64_t density = 0;
    };

    void FindControls();
    void ConnectControls();
    void OnTypeChanged();
    void OnDataChanged();
    void OnTitleChanged();
    void CheckShownChartData();
    void LoadDataPopup(bool pie);
    void SelectRow(int32_t row);
    CReportChart* ChartAtRow(int32_t row) const;
    int32_t SelectedTypeId() const;
    bool IsPieTypeSelected() const;
    void ClearChartControls();
    Numbers ReadNumbers() const;
    // The failed rules' lines; empty for a valid chart.
    CNBString CheckChart(const CReportChart& chart, const Numbers& numbers) const;

    CReportChartList* m_pCharts = nullptr;
    CReportChart* m_pShownChart = nullptr;
    bool m_bLoading = false;
    int32_t m_nDataField = 0;
    bool m_bAllowTotals = true;
    // Set while a change of "Include totals" refills the data pop-up.
    bool m_bTotalsChanging = false;

    CNBDropdownData m_typeData;
    CNBDropdownData m_sizeData;
    CNBDropdownData m_colorData;
    CNBDropdownData m_valueData;

    QListWidget* m_pList = nullptr;
    QPushButton* m_pNew = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    CNBDropdownDataMenu* m_pType = nullptr;
    CNBMultiSelectDropdownDataMenu* m_pData = nullptr;
    QLineEdit* m_pTitle = nullptr;
    QLineEdit* m_pHeight = nullptr;
    QLineEdit* m_pWidth = nullptr;
    QLineEdit* m_pXTitle = nullptr;
    QLineEdit* m_pYTitle = nullptr;
    QLineEdit* m_pSpacing = nullptr;
    QLineEdit* m_pDensity = nullptr;
    QLineEdit* m_pPosition = nullptr;
    CNBDropdownDataMenu* m_pTitleSize = nullptr;
    CNBDropdownDataMenu* m_pXTitleSize = nullptr;
    CNBDropdownDataMenu* m_pYTitleSize = nullptr;
    CNBDropdownDataMenu* m_pXLabelSize = nullptr;
    CNBDropdownDataMenu* m_pYLabelSize = nullptr;
    CNBDropdownDataMenu* m_pPieLabelSize = nullptr;
    CNBDropdownDataMenu* m_pTitleColor = nullptr;
    CNBDropdownDataMenu* m_pBackground = nullptr;
    CNBDropdownDataMenu* m_pXTitleColor = nullptr;
    CNBDropdownDataMenu* m_pYTitleColor = nullptr;
    CNBDropdownDataMenu* m_pXLabelColor = nullptr;
    CNBDropdownDataMenu* m_pYLabelColor = nullptr;
    CNBDropdownDataMenu* m_pGridColor = nullptr;
    CNBDropdownDataMenu* m_pXColor = nullptr;
    CNBDropdownDataMenu* m_pYColor = nullptr;
    CNBDropdownDataMenu* m_pPieLabelColor = nullptr;
    QCheckBox* m_pAxisLabels = nullptr;
    QCheckBox* m_pShowGrid = nullptr;
    QCheckBox* m_pShowX = nullptr;
    QCheckBox* m_pShowY = nullptr;
    QCheckBox* m_pPieLabels = nullptr;
    QCheckBox* m_pPiePercents = nullptr;
    std::vector<QWidget*> m_pieControls;
    std::vector<QWidget*> m_axisControls;
};
