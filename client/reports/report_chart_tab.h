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

#include "client/reports/report_view.h"

class CReportChart;
class CReportChartList;
class CNBMultiSelectDropdownDataMenu;

// Ids of the totals entries of the data pop-up.
enum : int32_t {
    kReportRowTotals = 400,
    kReportColumnTotals = 401,
};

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

private:
    CReportChartList* m_pCharts = nullptr;
    CReportChart* m_pShownChart = nullptr;
    bool m_bLoading = false;
    int32_t m_nDataField = 0;
    bool m_bAllowTotals = true;
};
