#pragma once
// The report window: one report definition added, edited or viewed. Three
// layers: the frame (CReportViewWindow), the item view (CReportView: name,
// title, sharing, the tab control and the framework's buttons) and, for
// the kind of the report shown, a per-kind view (CReportViewBase's
// subclasses) that adds its pages to the item view's tab control and fans
// every record operation out to them. Showing a report of another kind
// replaces the per-kind view and every page.
//
//     class CTrendReportView : public CReportViewBase {
//         void InitializeView() override;   // adds "Report On", "Options", "Charting"
//         void Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) override;
//     };
//     NBRegisterReportKindView(4, [] { return std::make_unique<CTrendReportView>(); });

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPointer>

#include "client/shell/bases/view.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/windows/items/item_dlg_base.h"
#include "client/windows/items/item_dlg_view.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "model/reports/report.h"

class CDBDoc;
class CReportColumnFormatList;
class CReportTab;
class CReportView;
class CNBDropdownDataMenu;
class CNBLookup;
class QKeyEvent;
class QLabel;
class QLineEdit;

// Subjects of detail and list reports: the record type reported on.
enum : int32_t {
    kReportSubjectIssues = 0,
    kReportSubjectUsers = 1,
    kReportSubjectGroups = 2,
    kReportSubjectTestConfigs = 3,
    kReportSubjectCustomers = 4,
};

// Templates and control ids of the report window.
enum : int32_t {
    kReportViewTemplate = 207,
    // The empty template a per-kind view is created from.
    kReportKindViewTemplate = 206,
    kReportDetailReportOnTemplate = 209,
    kReportDistribReportOnTemplate = 210,
    kReportTrendReportOnTemplate = 211,
    kReportListReportOnTemplate = 208,
    kReportDetailOptionsTemplate = 372,
    kReportChartTemplate = 373,
    kReportSortingTemplate = 374,
    kReportFormattingTemplate = 375,
    kReportTrendOptionsTemplate = 378,
    kReportDistribOptionsTemplate = 380,
    kReportListOptionsTemplate = 381,

    kIdReportNameLabel = 1001,
    kIdReportName = 1002,
    kIdReportShareLabel = 1003,
    kIdReportShare = 1004,
    kIdReportTitleLabel = 1005,
    kIdReportTitle = 1006,
};

// The issue field "State", whose values are the workflow's states.
constexpr int32_t kReportStatusField = 6;

// The command right that lets the owner share a report.
constexpr int32_t kReportRightMarkShared = 87;
// The name box holds this many characters; both boxes are read up to 255.
constexpr int32_t kReportNameLimit = 32;
constexpr int32_t kReportTitleLimit = 255;

constexpr char kReportPositionName[] = "ReportViewPos";
constexpr char kReportHelpView[] = "View_settings.html";
constexpr char kReportHelpEdit[] = "Edit_report.html";
constexpr char kReportNameMissing[] =
    "Please enter a unique name for this report to distinguish it from other reports.";
constexpr char kReportTitleMissing[] =
    "Please enter a title for this report. The title appears at the top of the report when it "
    "is displayed or printed.";

// "Detail Report", "Distribution Report", "List Report", "Trend Report";
// empty for any other kind.
const char* NBReportKindTitle(int16_t kind);

// The per-kind view: a child of the item view placed below the title box.
// Its pages live in the item view's tab control, each page the item data of
// its tab.
class CReportViewBase : public TView {
public:
    CReportViewBase();
    ~CReportViewBase() override;

    void AttachToFrame(TViewFrame* frame) override { SetFrame(frame); }
    // The subclasses add their pages here, after the base's.
    void InitializeView() override;

    // ---- Virtual operations, in their order ----
    virtual bool Create(QWidget* parent, int32_t templateId);
    // Stores the four, then hands every page the document and mode.
    virtual void Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind);
    virtual void ShowReport(CReport* report);
    virtual int32_t CollectReport(CReport* report);
    virtual void ClearControls();
    // Every page in tab order, stopping at the first that refuses.
    virtual bool Validate();
    virtual void InitializeTabs();
    // Both ask the item view once it has one: its lock state changes
    // without a new Setup.
    virtual bool IsLockedByOther() const;
    virtual void EnableControls();
    virtual int16_t GetKind() const { return m_nKind; }
    virtual void SetKind(int16_t kind) { m_nKind = kind; }
    virtual void NotifyReady();
    // Selects the tab whose page it is; false when no tab holds it.
    virtual bool SelectPage(CReportTab* page);
    // The list report's formats; null for the other kinds.
    virtual CReportColumnFormatList* GetColumnFormatList() const { return nullptr; }

    // ---- Fan-outs ----
    void NotifyReportOnChanged(int32_t value);
    void NotifyLookupsChanged(int32_t change, CReport* report);
    // The tab control's selection changed to the index: the current page
    // is asked first (unless the tab control already asked it through
    // CanLeavePage); a refusal brings its tab back and answers false.
    bool ChangePage(int32_t index);
    // The current page's Validate and OnLeavePage, once per visit.
    bool LeaveCurrentPage();

    // Appends the page's tab to the item view's tab control and tells the
    // page its view. Null when the item view has no tab control.
    CReportTab* AddPage(std::unique_ptr<CReportTab> page, const char* label);
    // The pages in tab order.
    const std::vector<CReportTab*>& GetPages() const { return m_pages; }
    CReportTab* GetCurrentPage() const { return m_pCurrentPage; }

    CDBDoc* GetDocument() const { return m_pDocument; }
    CNBLookup* GetLookup() const;
    int16_t GetMode() const { return m_nMode; }
    // View mode, or edit mode without the lock.
    bool IsReadOnly() const;
    // The record type of a detail or list report; 0 otherwise.
    int32_t GetCurrentSubject() const { return m_nCurrentSubject; }
    void SetCurrentSubject(int32_t subject) { m_nCurrentSubject = subject; }
    // The item view that owns this view (its parent); null before it has one.
    CItemDlgView* GetItemView() const;
    // The report the item view is showing (the window's clone); null
    // before the first report is shown. ShowReport sets it; the item view
    // sets it through ReplaceShownReport whenever its report may have been
    // replaced.
    CReport* GetShownReport() const { return m_pShownReport; }
    void SetShownReport(CReport* report);
    // The item view is about to show or clear its report, which may be
    // another object than the one shown so far (a fresh clone after a
    // refresh, a freed lock, Next or an add): makes it the shown report and
    // has every page forget what points into the old one (ForgetReport)
    // before any page reads it. The list view drops its formats too.
    virtual void ReplaceShownReport(CReport* report);
    // The item view destroyed the pages (a change of kind).
    void ForgetPages();
    // Sets the frame's help topic (the per-kind views in Setup).
    void SetHelpTopic(const char* topic);

private:
    CDBDoc* m_pDocument = nullptr;
    int16_t m_nMode = 2;
    int16_t m_nKind = 0;
    bool m_bLockedByOther = false;
    CReportTab* m_pCurrentPage = nullptr;
    bool m_bCurrentPageLeft = false;
    int32_t m_nCurrentSubject = 0;
    CReport* m_pShownReport = nullptr;
    std::vector<CReportTab*> m_pages;
};

// One page of a per-kind view. The base bodies do nothing; pages override
// what they need. A page whose Validate fails selects itself first.
class CReportTab : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    explicit CReportTab(int32_t templateId, QWidget* parent = nullptr);
    ~CReportTab() override;

    // ---- Virtual operations, in their order ----
    virtual void SetReportView(CReportViewBase* view) { m_pView = view; }
    virtual void SetDocument(CDBDoc* document) { m_pDocument = document; }
    virtual void SetMode(int16_t mode) { m_nMode = mode; }
    virtual void SetDocumentAndMode(CDBDoc* document, int16_t mode);
    virtual void OnViewReady() {}
    virtual void ClearControls() {}
    virtual void ShowReport(CReport* report) { (void)report; }
    virtual void OnLookupsChanged(int32_t change, CReport* report) { (void)change, (void)report; }
    virtual void EnableControls() {}
    virtual int32_t CollectReport(CReport* report) { return (void)report, 0; }
    virtual bool Validate() { return true; }
    virtual void InitControls() {}
    virtual void OnReportOnChanged(int32_t value) { (void)value; }
    virtual void OnLeavePage() {}
    virtual void OnEnterPage() {}
    // The report shown so far may be deleted: the page drops every pointer
    // into it (charts, formats, the report itself) and collects nothing.
    // ShowReport or ClearControls follows.
    virtual void ForgetReport() {}

    // The tab control asks before another tab is chosen.
    bool CanLeavePage() override;

    CReportViewBase* GetReportView() const { return m_pView; }
    CDBDoc* GetDocument() const { return m_pDocument; }
    int16_t GetMode() const { return m_nMode; }
    CNBLookup* GetLookup() const;
    // The view's answer; without a view, view mode or edit mode while
    // another user holds the lock.
    bool IsReadOnly() const;
    // Makes this the visible tab (before a refusal's message).
    void SelectSelf();
    // The report being edited, through the view; null before one is shown.
    CReport* GetEditedReport() const;

private:
    CReportViewBase* m_pView = nullptr;
    CDBDoc* m_pDocument = nullptr;
    int16_t m_nMode = 2;
};

// Creates the per-kind view of a kind; registered by the kinds' files.
using CReportKindViewCreator = std::function<std::unique_ptr<CReportViewBase>()>;
void NBRegisterReportKindView(int16_t kind, CReportKindViewCreator creator);
// Null for a kind nothing registered.
std::unique_ptr<CReportViewBase> NBCreateReportKindView(int16_t kind);

class CReportView : public CItemDlgView {
public:
    explicit CReportView(int16_t kind = 0);
    ~CReportView() override;

    void InitializeView() override;
    void AttachControlAnchors() override {}
    QWidget* GetFirstFocusControl() override;
    void Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
               bool ownsNavigation, const CItemToZaziz* record) override;
    void GetModeText(int16_t mode, CNBString& text) const override;
    void DisplayRecord() override;
    CItemToZaziz* CollectRecord(CItemToZaziz* record) override;
    void ResetControls() override { ClearControls(); }
    void ClearControls() override;
    bool ValidateRecord() override;
    bool IsRecordChanged() override;
    void OnRecordAdded() override;
    void FillDropdowns() override {}
    void UpdateControlStates() override;
    void CreateNewRecord() override;
    void OnLookupsChanged(int32_t flags) override;
    // File Print in view mode: the definition as "Reports".
    void PrintRecord() override;
    void PrintPreviewRecord() override;
    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    // The page the help message opens: view and edit mode have one, the
    // add modes none (null).
    const char* GetHelpMessageTopic() const;

    // Replaces the per-kind view when the kind differs; NotifyReady always.
    virtual void SetReportKind(int16_t kind);
    void InitializeTabs();

    int16_t GetReportKind() const { return m_nKind; }
    void SetReportKindOfWindow(int16_t kind) { m_nKind = kind; }
    CReportViewBase* GetKindView() const { return m_pKindView.get(); }
    CReport* GetReport() const;
    CDBDoc* GetDBDoc() const;
    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* TitleEdit() const { return m_pTitle; }
    CNBDropdownDataMenu* SharePopup() const { return m_pShare; }
    QLabel* ShareLabel() const { return m_pShareLabel; }

protected:
    // F1 is the help message.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HasRight(int32_t right) const;
    // Destroys the per-kind view and every page with its tab.
    void DropKindView();

    int16_t m_nKind;
    // Tab changes while pages are added or removed are no visits.
    bool m_bBuildingKind = false;
    std::unique_ptr<CReportViewBase> m_pKindView;
    int32_t m_idOwner = 0;
    int16_t m_nSharing = kReportPrivate;
    CNBDropdownData m_shareData;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pTitle = nullptr;
    QLabel* m_pShareLabel = nullptr;
    CNBDropdownDataMenu* m_pShare = nullptr;
};

class CReportViewWindow : public CItemDlgBase {
public:
    CReportViewWindow(CHVDoc& document, int16_t kind);
    ~CReportViewWindow() override;

    TView* GetView() override { return &m_view; }
    CReportView& View() { return m_view; }

private:
    CReportView m_view;
};

// "Create Report": the kind of a new report, or -1 after Cancel.
class CReportTypeDlg;

// Each kind's pages' templates and its view's creator.
void NBRegisterDetailReportView();
void NBRegisterDistribReportView();
void NBRegisterListReportView();
void NBRegisterTrendReportView();

// The report window's own templates and the 'rprt' item creator, without
// any kind's view (tests register the kinds they need).
void NBRegisterReportWindowFrame();
// The frame, the 'rprt' list creator and the four kinds' views.
void NBRegisterReportWindows();
