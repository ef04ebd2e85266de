#pragma once
// Detail reports: the full record of every item reported on, one after the
// other. The subject is the issues a filter selects, or all or chosen users,
// security groups, test configurations or customers. Pages "Report On",
// "Options" and the shared "Sorting".

#include <cstdint>

#include "client/reports/report_options_tabs.h"
#include "client/reports/report_view.h"
#include "common/dropdown_data.h"

class CCheckableItemList;
class CNBDropdownDataMenu;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QRadioButton;

// Controls of the "Report On" and "Options" templates.
enum : int32_t {
    kIdDetailContainsLabel = 1001,
    kIdDetailPageBreak = 1184,
    kIdDetailItems = 1185,
    kIdDetailAll = 1186,
    kIdDetailNone = 1187,
    kIdDetailPrintAll = 1188,
    kIdDetailPrintSelected = 1189,
    kIdDetailContains = 1190,
    kIdDetailFilter = 1191,
    kIdDetailFilterLabel = 1209,
};

// Commands of the "Report On" page.
enum : int32_t {
    kDetailCommandAll = 0x80,
    kDetailCommandNone = 0x81,
    kDetailCommandSubject = 0x82,
    kDetailCommandPrintAll = 0x83,
    kDetailCommandPrintSelected = 0x84,
};

constexpr int32_t kDetailReportMaxItems = 363;
constexpr char kDetailReportTooManyItems[] =
    "The maximum number of items that a detail report may contain is %d.";
constexpr char kDetailReportHelp[] = "Create_detail.html";

class CDetailReportView : public CReportViewBase {
public:
    CDetailReportView();
    ~CDetailReportView() override;

    void InitializeView() override;
    // Always kind 1.
    void Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) override;
    void ClearControls() override;

    // The filter last chosen for an issue report; it outlives a look at
    // another subject while the window is open.
    int32_t GetKeptFilterId() const { return m_idKeptFilter; }
    void SetKeptFilterId(int32_t id) { m_idKeptFilter = id; }

private:
    int32_t m_idKeptFilter = 0;
};

class CDetailReport_ReportOnTab : public CReportTab {
    Q_OBJECT

public:
    CDetailReport_ReportOnTab();
    ~CDetailReport_ReportOnTab() override;

    void LoadControls() override;
    void OnViewReady() override;
    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void OnLookupsChanged(int32_t change, CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    bool Validate() override;
    void InitControls() override;
    void OnReportOnChanged(int32_t value) override;

    void HandleCommand(int32_t command);
    // False when nothing had to change (same subject, list filled).
    bool ChangeSubject();

    CNBDropdownDataMenu* SubjectPopup() const { return m_pSubject; }
    CCheckableItemList* ItemList() const { return m_pItems; }

private:
    void FillSubjects(int32_t current);
    void FillItems(int32_t subject);
    void ShowItemList(bool show);

    CNBDropdownData m_subjects;
    CNBDropdownDataMenu* m_pSubject = nullptr;
    QRadioButton* m_pPrintAll = nullptr;
    QRadioButton* m_pPrintSelected = nullptr;
    CCheckableItemList* m_pItems = nullptr;
    QAbstractButton* m_pAll = nullptr;
    QAbstractButton* m_pNone = nullptr;
};

class CDetailReport_OptionTab : public CReport_OptionsTab {
    Q_OBJECT

public:
    CDetailReport_OptionTab();
    ~CDetailReport_OptionTab() override;

    void LoadControls() override;
    void ClearControls() override;
    void ShowReport(CReport* report) override;
    void OnLookupsChanged(int32_t change, CReport* report) override;
    void EnableControls() override;
    int32_t CollectReport(CReport* report) override;
    void OnReportOnChanged(int32_t value) override;

    CNBDropdownDataMenu* FilterPopup() const { return m_pFilter; }

private:
    void FillFilters();
    CDetailReportView* GetDetailView() const;

    int32_t m_nSubject = 0;
    QLabel* m_pFilterLabel = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    QCheckBox* m_pPageBreak = nullptr;
};

// The list code of a detail or list report's subject 1 to 4; 0 otherwise.
int32_t NBReportSubjectListCode(int32_t subject);
