#pragma once
// The "Sorting" page of detail, distribution and list reports: a primary
// and a secondary key, each ascending or descending, written into the
// report's sorting record. CReport_SortingTab offers fields of the records
// the report is about; CReport_DefectFieldSortingTab values of the
// distribution field. Both share template 374.

#include <cstdint>

#include "client/reports/report_view.h"

class CNBDropdownDataMenu;
class QRadioButton;

// Controls of the sorting template.
enum : int32_t {
    kIdReportPrimaryGroup = 1021,
    kIdReportPrimarySort = 1022,
    kIdReportPrimaryAscending = 1023,
    kIdReportPrimaryDescending = 1024,
    kIdReportSecondaryGroup = 1025,
    kIdReportSecondarySort = 1026,
    kIdReportSecondaryAscending = 1027,
    kIdReportSecondaryDescending = 1028,
};

constexpr char kReportSecondaryWithoutPrimary[] =
    "You must select a primary sort field if there is a secondary sort field specified.\n";

class CReport_SortingTab : public CReportTab {
    Q_OBJECT

public:
    CReport_SortingTab();
    ~CReport_SortingTab() override;

    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    bool Validate() override;
    void OnReportOnChanged(int32_t value) override;

    // ---- Own virtual operations, in their order ----
    virtual void FillSortLists(int32_t subject);
    // For this page the first argument is a record kind code; the
    // distribution page reads it as a field id.
    virtual void FillSortValues(int32_t kindOrField, CNBDropdownData& data, int32_t selectedId);

    CNBDropdownData& PrimaryData() { return m_primaryData; }
    CNBDropdownData& SecondaryData() { return m_secondaryData; }
    CNBDropdownDataMenu* PrimaryPopup() const { return m_pPrimary; }
    CNBDropdownDataMenu* SecondaryPopup() const { return m_pSecondary; }
    // The subject last told (record type, or the distribution field).
    int32_t GetSubject() const { return m_nSubject; }
    void SetSubject(int32_t subject) { m_nSubject = subject; }

protected:
    // Finds the template's controls (building it when no tab control did).
    void LoadControls() override;
    // Both pop-ups loaded from their data.
    void LoadPopups();

private:
    bool m_bBound = false;
    CNBDropdownData m_primaryData;
    CNBDropdownData m_secondaryData;
    int32_t m_nSubject = 0;
    CNBDropdownDataMenu* m_pPrimary = nullptr;
    CNBDropdownDataMenu* m_pSecondary = nullptr;

protected:
    QRadioButton* m_pPrimaryAscending = nullptr;
    QRadioButton* m_pPrimaryDescending = nullptr;
    QRadioButton* m_pSecondaryAscending = nullptr;
    QRadioButton* m_pSecondaryDescending = nullptr;
};

class CReport_DefectFieldSortingTab : public CReport_SortingTab {
    Q_OBJECT

public:
    CReport_DefectFieldSortingTab();
    ~CReport_DefectFieldSortingTab() override;

    void OnLookupsChanged(int32_t change, CReport* report) override;
    void OnReportOnChanged(int32_t value) override;
    void FillSortLists(int32_t field) override;
    void FillSortValues(int32_t field, CNBDropdownData& data, int32_t selectedId) override;

    // ---- Own virtual operation ----
    // Refills both lists and keeps the selections.
    virtual void RefillSortValues();
};

// The sorting template, under its id.
void NBRegisterReportSortingTemplates();

// Whether the lookup change mask names the list behind the field (the
// charting and distribution sorting pages refill on it).
bool NBReportFieldListChanged(int32_t field, int32_t change);
