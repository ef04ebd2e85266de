#pragma once
// The report list: CReportListWindow (the frame), CReportListCtrlView (the
// buttons, Print and Preview among them, and the list) and CReportListView
// (the list control). Like the filter list, each row's value carries what
// the user may do with that report (view, edit, delete, duplicate, run);
// opening also keeps only the reports whose fields the user may see, and
// adding first asks for the report's kind. Preview and Print run the first
// selected report.
//
//     NBRegisterReportListWindow();      // template 145 and the 'rprt' list creator
//     document.GetWindowManager()->CreateListWindow(kItemKindReport);

#include <cstdint>
#include <memory>
#include <string>

#include "client/widgets/layout/nb_location.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"

class CAdvDynamicArray;
class CDBDoc;
class CNBButton;
class QMenu;

// What a report row's value allows.
enum : int32_t {
    kReportRowView = 0x1,
    kReportRowEdit = 0x2,
    kReportRowDelete = 0x4,
    kReportRowDuplicate = 0x8,
    kReportRowRun = 0x10,
};

// The one-row refusals continue with the report's kind words.
constexpr char kReportNoEditOne[] = "You don't have permission to edit the selected ";
constexpr char kReportNoViewOne[] = "You don't have permission to view the selected ";
constexpr char kReportNoViewAny[] =
    "None of the selected reports can be displayed because you don't have permission to view "
    "them.";
constexpr char kReportNoEditAny[] =
    "None of the selected reports can be displayed because you don't have permission to edit "
    "them.";
constexpr char kReportNoViewSome[] =
    "Some of the selected reports can not be displayed because you don't have permission to "
    "view them.";
constexpr char kReportNoEditSome[] =
    "Some of the selected reports can not be displayed because you don't have permission to "
    "edit them.";
constexpr char kReportNoDeleteOne[] = "You don't have permission to delete the selected report.";
constexpr char kReportNoDeleteAny[] =
    "You don't have permission to delete any of the selected reports.";
constexpr char kReportDeleteSome[] =
    "Not all of the selected reports will be deleted because you don't have permission to "
    "delete them. Are you sure you want to delete some of the report(s)? There is no undo "
    "available.";
constexpr char kReportDeleteAll[] =
    "Are you sure you want to delete the selected item(s)? There is no undo available.";
constexpr char kReportNoDuplicateOne[] =
    "You don't have permission to duplicate the selected report.";
constexpr char kReportNoDuplicateAny[] =
    "You don't have permission to duplicate any of the selected reports.";
constexpr char kReportDuplicateSome[] =
    "Not all of the selected reports will be duplicated because you don't have permission to "
    "duplicate them. Do you still want to duplicate the other(s)?";
constexpr char kReportNoPreview[] = "You don't have permission to preview the selected report.";
constexpr char kReportNoPrint[] = "You don't have permission to print the selected report.";

class CReportListView : public CRecordListView {
    Q_OBJECT

public:
    static constexpr int32_t kColumnMenuResource = 227;
    static constexpr int32_t kContextMenuResource = 327;
    static constexpr int32_t kOwnerField = 4;

    explicit CReportListView(QWidget* parent = nullptr);

    // A change of user names repaints the Owner column.
    void RefreshDisplay(int32_t changeFlags) override;
    // "Report Actions" with the window's states.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CReportListCtrlView : public CRecordToZazizBaseView {
public:
    enum : int32_t {
        kTemplateId = 145,
        kIdPrint = 1032,
        kIdPreview = 1033,
    };

    CReportListCtrlView();
    CRecordListView* GetListControl() override { return &m_list; }
    // Print and Preview: icons, tips, disabled, and anchored to the right.
    void InitializeView() override;

    CReportListView m_list;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CNBLocation m_printAnchor;
    CNBLocation m_previewAnchor;
    QSize m_anchorSize;
    bool m_bAnchored = false;
};

class CReportListWindow : public CRecordToZazizBaseWindow {
public:
    // View codes of Print and Preview.
    enum : int32_t {
        kCodePrint = 20022,
        kCodePreview = 30000,
    };

    CReportListWindow();
    ~CReportListWindow() override;

    void InitListWindow(CHVDoc& document) override;
    TView* GetView() override { return &m_view; }
    int32_t GetWorkspaceValue() const override { return CReportListCtrlView::kTemplateId; }
    void UpdateCommandButtons() override;
    void ViewSelected() override { OpenSelected(2); }
    void EditSelected() override { OpenSelected(1); }
    void DeleteSelected() override;
    void DuplicateSelected() override;
    bool CanEdit() const override { return HasRight(89) || HasRight(24); }
    bool CanView() const override { return HasRight(88) || HasRight(23); }

    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;
    void OnViewCommand(int32_t code, int32_t value) override;

    // Mode 0 asks for the kind and adds; 1 edit, 2 view.
    void OpenSelected(int32_t mode);
    // Run the first selected report into a report window, or print it.
    void PreviewSelected();
    void PrintSelected();

    // The one-row refusal of an open in the mode: the report's kind words
    // after the start ("Detailed Customers report.", "report.").
    std::string OneRowRefusal(int32_t mode, int32_t id);

    CReportListCtrlView m_view;

private:
    bool HasRight(int32_t right) const;
    CDBDoc* GetDBDoc() const;
    // The first selected report when it holds the run bit, else 0 after
    // saying refusal.
    int32_t FirstRunnable(const char* refusal);

    CNBButton* m_pPrintButton = nullptr;
    CNBButton* m_pPreviewButton = nullptr;
};

// Template 145 and the list creator of 'rprt'.
void NBRegisterReportListWindow();
