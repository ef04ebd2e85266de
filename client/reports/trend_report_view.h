#pragma once
// The trend report's per-kind view: "Report On" (what is counted per
// period), "Options" (the period, totals, filter, records per page) and
// "Charting". The "Report On" page tells the others the field whose values
// are charted.

#include <cstdint>
#include <optional>
#include <utility>

#include "client/reports/report_chart_tab.h"
#include "client/reports/report_options_tabs.h"
#include "client/reports/report_view.h"

class CHVDateTimeCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

enum : int32_t {
    kIdTrendReportStatus = 1205,
    kIdTrendReportEvent = 1206,
    kIdTrendReportAge = 1018,
    kIdTrendReportHours = 2377,
    kIdTrendReportIncludeAll = 1019,
    kIdTrendReportShowOpen = 1017,
    kIdTrendReportEvents = 1207,
    kIdTrendReportBreakdown = 1208,
    kIdTrendReportPeriod = 1204,
    kIdTrendReportFrom = 2182,
    kIdTrendReportThrough = 2183,
    kIdTrendReportFilter = 2348,
    kIdTrendReportIncludeTotals = 1201,
    kIdTrendReportHideEmpty = 2793,
    kIdTrendReportRecordsPerPage = 1629,
};

// What the "Report On" page tells the others for modes 1, 3 and 4; mode 2
// tells the breakdown field.
enum : int32_t {
    kTrendSubjectState = 6,
    kTrendSubjectOpenAge = 89,
    kTrendSubjectHours = 90,
    // The charting value offered when open events are counted.
    kTrendOpenAtStart = 91,
};

class CTrendReportView : public CReportViewBase {
public:
    void InitializeView() override;
    void Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) override;
};

class CTrendReport_ReportOnTab : public CReportTab {
    Q_OBJECT

public:
    CTrendReport_ReportOnTab();
    ~CTrendReport_ReportOnTab() override;

    void LoadControls() override;
    void InitControls() override;
    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void OnLookupsChanged(int32_t change, CReport* report) override { (void)change, (void)report; }
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;

    // Tells every page the subject of the first checked mode.
    void UpdateSubject();
    // "Show number of events open in each period" is checked.
    bool IsShowingOpenCount() const;

    QRadioButton* ModeButton(int32_t mode) const;
    QCheckBox* IncludeAllCheck() const { return m_pIncludeAll; }
    QCheckBox* ShowOpenCheck() const { return m_pShowOpen; }
    CNBDropdownDataMenu* EventPopup() const { return m_pEvents; }
    CNBDropdownDataMenu* BreakdownPopup() const { return m_pBreakdown; }

private:
    // 1 to 4 by the first checked mode button; 0 when none is.
    int32_t CheckedMode(bool last) const;
    void FillPopups(int32_t eventId, int32_t fieldId);

    CNBDropdownData m_events;
    CNBDropdownData m_fields;
    // What the set-up filled the pop-ups for, until the first report is
    // shown: the same fill again would give the same lists.
    std::optional<std::pair<int32_t, int32_t>> m_initialFill;
    QRadioButton* m_pModes[4] = {};
    QCheckBox* m_pIncludeAll = nullptr;
    QCheckBox* m_pShowOpen = nullptr;
    CNBDropdownDataMenu* m_pEvents = nullptr;
    CNBDropdownDataMenu* m_pBreakdown = nullptr;
};

class CTrendReport_OptionTab : public CReport_OptionsTab {
    Q_OBJECT

public:
    CTrendReport_OptionTab();
    ~CTrendReport_OptionTab() override;

    void LoadControls() override;
    void InitControls() override;
    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;

    CNBDropdownDataMenu* PeriodPopup() const { return m_pPeriod; }
    CHVDateTimeCtrl* FromDate() const { return m_pFrom; }
    CHVDateTimeCtrl* ThroughDate() const { return m_pThrough; }
    CNBDropdownDataMenu* FilterPopup() const { return m_pFilter; }
    QCheckBox* IncludeTotalsCheck() const { return m_pIncludeTotals; }
    QCheckBox* HideEmptyCheck() const { return m_pHideEmpty; }
    QLineEdit* RecordsPerPageEdit() const { return m_pRecordsPerPage; }

private:
    // The Charting page learns whether totals may be charted.
    void TellAllowTotals();

    CNBDropdownData m_periods;
    CNBDropdownData m_filters;
    CNBDropdownDataMenu* m_pPeriod = nullptr;
    CHVDateTimeCtrl* m_pFrom = nullptr;
    CHVDateTimeCtrl* m_pThrough = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    QCheckBox* m_pIncludeTotals = nullptr;
    QCheckBox* m_pHideEmpty = nullptr;
    QLineEdit* m_pRecordsPerPage = nullptr;
};

class CTrendReport_GraphingTab : public CReport_ChartTab {
    Q_OBJECT

public:
    CTrendReport_GraphingTab();
    ~CTrendReport_GraphingTab() override;

    void FillDataDropdown() override;
    void FillDataValues(CNBDropdownData& data, int32_t field, int32_t selectedId, bool withTotals,
                        bool withNotSet) override;
    // "Show number of events open in each period" was clicked: "Open at
    // Start" is offered or, once unchecked, also dropped from the data of
    // the report's charts of the charted field.
    void OnOpenCountChanged(bool counted);

private:
    CTrendReport_ReportOnTab* FindReportOnPage() const;
};
