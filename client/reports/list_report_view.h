#pragma once
// The list report's per-kind view: "Report On" (the record kind and the
// columns), "Options" (filter, records per page), "Sorting" (by the
// columns) and "Formatting". The "Report On" page edits the report's
// columns in place and keeps the column formats in step with them.

#include <cstdint>
#include <unordered_set>

#include "client/reports/report_options_tabs.h"
#include "client/reports/report_sorting_tabs.h"
#include "client/reports/report_view.h"
#include "common/adv_dynamic_array.h"

class CListReport;
class CNBDropdownDataListBox;
class QLabel;
class QLineEdit;
class QPushButton;

enum : int32_t {
    kIdListReportSubject = 1180,
    kIdListReportAvailable = 1171,
    kIdListReportAdd = 1173,
    kIdListReportRemove = 1174,
    kIdListReportShown = 1177,
    kIdListReportUp = 1178,
    kIdListReportDown = 1179,
    kIdListReportFilter = 1181,
    kIdListReportFilterLabel = 1183,
    kIdListReportRecordsPerPage = 1629,
};

// The commands the "Report On" page's controls send to HandleCommand.
enum : int32_t {
    kListReportSubjectChanged = 0x82,
    kListReportAddField = 0x226,
    kListReportRemoveField = 0x227,
    kListReportFieldUp = 0x228,
    kListReportFieldDown = 0x229,
    kListReportSelectionChanged = 0x5de,
};

constexpr int32_t kListReportMaxFields = 363;
constexpr char kListReportNoFields[] =
    "You must add at least one field to the 'Fields in report' list to save this report.";
constexpr char kListReportTooManyFields[] =
    "The maximum number of fields that may be specified for a list report is %d.";

class CListReportView : public CReportViewBase {
public:
    void InitializeView() override;
    void Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) override;
    void ShowReport(CReport* report) override;
    void ClearControls() override;
    void ReplaceShownReport(CReport* report) override;
    CReportColumnFormatList* GetColumnFormatList() const override;

private:
    CReportColumnFormatList* m_pFormats = nullptr;
};

class CListReport_ReportOnTab : public CReportTab {
    Q_OBJECT

public:
    CListReport_ReportOnTab();
    ~CListReport_ReportOnTab() override;

    void LoadControls() override;
    void InitControls() override;
    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    bool Validate() override;
    void OnReportOnChanged(int32_t value) override;
    void ForgetReport() override { m_pReport = nullptr; }

    void HandleCommand(int32_t command, int32_t control);

    CNBDropdownDataMenu* SubjectPopup() const { return m_pSubject; }
    CNBDropdownDataListBox* AvailableList() const { return m_pAvailable; }
    CNBDropdownDataListBox* ShownList() const { return m_pShown; }

private:
    // The fields of the subject's record kind that may be offered.
    void BuildAvailableFields();
    // "Fields in Report:" from the columns, "Available Fields:" the rest.
    void FillLists();
    void AddField();
    void RemoveField();
    void MoveField(bool up);
    void UpdateButtons(int32_t control);
    void NotifySubject();

    CListReport* m_pReport = nullptr;
    CNBDropdownData m_subjects;
    // Every available field of the subject, the columns included: the text
    // source of both lists.
    CNBDropdownData m_available;
    std::unordered_set<int32_t> m_hidden;
    // The columns and the hidden fields: left out of "Available Fields:".
    CAdvDynamicArray m_excluded{4};
    CNBDropdownDataMenu* m_pSubject = nullptr;
    CNBDropdownDataListBox* m_pAvailable = nullptr;
    CNBDropdownDataListBox* m_pShown = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
};

class CListReport_OptionTab : public CReport_OptionsTab {
    Q_OBJECT

public:
    CListReport_OptionTab();
    ~CListReport_OptionTab() override;

    void LoadControls() override;
    void InitControls() override;
    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    void OnReportOnChanged(int32_t value) override;

    CNBDropdownDataMenu* FilterPopup() const { return m_pFilter; }
    QLabel* FilterLabel() const { return m_pFilterLabel; }
    QLineEdit* RecordsPerPageEdit() const { return m_pRecordsPerPage; }

private:
    void FillFilters();

    // The filter last chosen for an issue report.
    int32_t m_idFilter = 0;
    CNBDropdownData m_filters;
    QLabel* m_pFilterLabel = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    QLineEdit* m_pRecordsPerPage = nullptr;
};

// Sorts by the report's columns.
class CListReport_SortingTab : public CReport_SortingTab {
    Q_OBJECT

public:
    CListReport_SortingTab();
    ~CListReport_SortingTab() override;

    void OnReportOnChanged(int32_t value) override;
    void FillSortLists(int32_t subject) override;
    void FillSortValues(int32_t kindOrField, CNBDropdownData& data, int32_t selectedId) override;
    // A change of the columns while another page showed is caught up here.
    void ShowReport(CReport* report) override;
    void OnEnterPage() override;
    int32_t CollectReport(CReport* report) override;
    bool Validate() override;

private:
    // The keys offered again from the columns, a key gone showing "<not set>".
    void RefillKeys(int32_t value);

    bool m_bStale = false;
    // The first offer is made at once: it is what the page shows.
    bool m_bFilled = false;
};
