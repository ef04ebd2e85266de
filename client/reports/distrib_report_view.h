#pragma once
// Distribution reports: issues counted in a table, one dimension the
// report's subject (a user field, the reporter, a status field or a freely
// chosen field), the other a second field, over a period. Pages "Report
// On", "Options", and the distribution variants of "Sorting" and
// "Charting", which list the values of the field "Report On" announced.

#include <cstdint>

#include "client/reports/report_chart_tab.h"
#include "client/reports/report_options_tabs.h"
#include "client/reports/report_sorting_tabs.h"
#include "client/reports/report_view.h"
#include "common/dropdown_data.h"

class CHVDateTimeCtrl;
class CNBDropdownDataMenu;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// Controls of the "Report On" and "Options" templates.
enum : int32_t {
    kIdDistribByLabel = 1001,
    kIdDistribModeUser = 1193,
    kIdDistribModeReporter = 1194,
    kIdDistribModeStatus = 1195,
    kIdDistribUserField = 1196,
    kIdDistribReporterField = 1197,
    kIdDistribStatusField = 1198,
    kIdDistribModeFields = 1199,
    kIdDistribRowField = 1200,
    kIdDistribColumnField = 1201,

    kIdDistribFromLabel = 1001,
    kIdDistribThroughLabel = 1002,
    kIdDistribFilterLabel = 1003,
    kIdDistribPerPageLabel = 1004,
    kIdDistribIncludeTotals = 1192,
    kIdDistribHideColumns = 1193,
    kIdDistribHideRows = 1194,
    kIdDistribPerPage = 1629,
    kIdDistribFrom = 2181,
    kIdDistribThrough = 2182,
    kIdDistribFilter = 2351,
};

// Fields of the first mode-4 pop-up that cannot be counted against each other.
constexpr int32_t kDistribOpenAge = 89;
constexpr int32_t kDistribHoursAgainstEstimate = 90;
// The subject value of mode 2.
constexpr int32_t kDistribReporterSubject = 98;
constexpr char kDistribIncompatibleFields[] =
    "The two data items you have selected for this report cannot be selected together in the "
    "same report.\n";
constexpr char kDistribReportHelp[] = "Create_distribution.html";

class CDistribReport_ReportOnTab;

class CDistribReportView : public CReportViewBase {
public:
    CDistribReportView();
    ~CDistribReportView() override;

    void InitializeView() override;
    // Always kind 2.
    void Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) override;

    // Null before the page is added.
    CDistribReport_ReportOnTab* GetReportOnTab() const { return m_pReportOn; }
    CReport_ChartTab* GetChartTab() const { return m_pChart; }

private:
    CDistribReport_ReportOnTab* m_pReportOn = nullptr;
    CReport_ChartTab* m_pChart = nullptr;
};

class CDistribReport_ReportOnTab : public CReportTab {
    Q_OBJECT

public:
    CDistribReport_ReportOnTab();
    ~CDistribReport_ReportOnTab() override;

    void LoadControls() override;
    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void OnLookupsChanged(int32_t change, CReport* report) override { (void)change, (void)report; }
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    bool Validate() override;
    void InitControls() override;

    // Keeps the mode of the first checked radio button and tells every page
    // its subject value.
    void UpdateSubject();
    // 1 to 4.
    int16_t GetReportMode() const { return m_nMode; }
    // The subject value of the mode the controls show.
    int32_t GetSubjectValue() const;

    CNBDropdownDataMenu* Popup(int32_t id) const;
    QRadioButton* ModeButton(int16_t mode) const;

private:
    void FillPopups(const CReport* report);
    int16_t CheckedMode() const;

    int16_t m_nMode = 1;
    CNBDropdownData m_userFields;
    CNBDropdownData m_reporterFields;
    CNBDropdownData m_statusFields;
    CNBDropdownData m_rowFields;
    CNBDropdownData m_columnFields;
    bool m_bBound = false;
};

class CDistribReport_OptionTab : public CReport_OptionsTab {
    Q_OBJECT

public:
    CDistribReport_OptionTab();
    ~CDistribReport_OptionTab() override;

    void LoadControls() override;
    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    void InitControls() override;

    CHVDateTimeCtrl* FromPicker() const { return m_pFrom; }
    CHVDateTimeCtrl* ThroughPicker() const { return m_pThrough; }
    QCheckBox* IncludeTotals() const { return m_pTotals; }
    QLineEdit* RecordsPerPage() const { return m_pPerPage; }
    CNBDropdownDataMenu* FilterPopup() const { return m_pFilter; }

private:
    // The Charting page learns whether totals may be charted.
    void TellAllowTotals();

    CHVDateTimeCtrl* m_pFrom = nullptr;
    CHVDateTimeCtrl* m_pThrough = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    QCheckBox* m_pTotals = nullptr;
    QCheckBox* m_pHideColumns = nullptr;
    QCheckBox* m_pHideRows = nullptr;
    QLineEdit* m_pPerPage = nullptr;
};

class CDistribReport_SortingTab : public CReport_DefectFieldSortingTab {
    Q_OBJECT

public:
    CDistribReport_SortingTab();
    ~CDistribReport_SortingTab() override;

    void FillSortValues(int32_t field, CNBDropdownData& data, int32_t selectedId) override;
};

class CDistribReport_GraphingTab : public CReport_ChartTab {
    Q_OBJECT

public:
    CDistribReport_GraphingTab();
    ~CDistribReport_GraphingTab() override;

    void FillDataDropdown() override;
    void FillDataValues(CNBDropdownData& data, int32_t field, int32_t selectedId, bool withTotals,
                        bool withNotSet) override;
};
