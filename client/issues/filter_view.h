#pragma once
// The filter window: one issue filter's name, description, sharing and
// restriction rows (the grid), added, edited or viewed. The same view is
// the Advanced Find window (kind 2): unnamed criteria run as a search and
// shown as "Find Results", which Make Filter turns into a new filter. The
// view works on its own copy; the server sees the finished filter on save
// or the criteria when a search runs. The modal twin hands the criteria
// back instead of searching.
//
//     NBRegisterFilterWindows();       // the 'dflt' list and item windows, Advanced Find
//     NBOpenAdvancedFind(document);    // raises an open find window instead of a second

#include <cstdint>
#include <memory>

#include "client/issues/filter_grid.h"
#include "client/windows/items/item_dlg_base.h"
#include "client/windows/items/item_dlg_dialog.h"

class CDBDoc;
class CDefectFilter;
class CFieldRestriction;
class CNBDropdownDataMenu;
class QLabel;
class QLineEdit;

// Window kinds.
enum : int32_t {
    kFilterWindowKindFilter = 1,
    kFilterWindowKindFind = 2,
};

// Control ids of the filter window.
enum : int32_t {
    kFilterViewTemplate = 219,
    kIdFilterNameLabel = 2017,
    kIdFilterName = 1126,
    kIdFilterShareLabel = 1585,
    kIdFilterShare = 1238,
    kIdFilterMakeFilter = 2015,
    kIdFilterMakeHint = 2019,
    kIdFilterDescriptionLabel = 2018,
    kIdFilterDescription = 1127,
    kIdFilterView = 1028,
    kIdFilterAdd = 1029,
    kIdFilterInsert = 1033,
    kIdFilterEdit = 1030,
    kIdFilterDelete = 1031,
    kIdFilterFirstCaption = 1131,
    kIdFilterGrid = 1130,
    kIdFilterSummaryGroup = 1627,
    kIdFilterSummary = 1128,
    kIdFilterClear = 2016,
    kIdFilterValidate = 1032,
};

constexpr char kFilterNameMissing[] =
    "Please enter a unique name for this filter to distinguish it from other filters.";
constexpr char kFilterHiddenFields[] =
    "The filter restrictions cannot be displayed due to field level security.\nSome of the "
    "restrictions contain hidden fields.";
constexpr char kFilterUnclosedParenthesis[] =
    "There are more open parenthesis than close parenthesis";
constexpr char kFilterUnopenedParenthesis[] =
    "There are more close parenthesis than open parenthesis";
constexpr char kFilterMissingConnector[] =
    "There is a missing AND/OR operand between two restrictions.";
constexpr char kFilterMissingRestriction[] = "A restriction is missing from the filter.";
constexpr char kFilterCriteriaValid[] = "The filter criteria is valid";

// The view of both frames; the modal one is CDefectFilterDialogView.
class CDefectFilterView : public CItemDlgDialogView, public CFilterGridOwner {
public:
    explicit CDefectFilterView(int32_t windowKind = kFilterWindowKindFilter);
    ~CDefectFilterView() override;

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
    void FillDropdowns() override;
    void UpdateControlStates() override;
    void CreateNewRecord() override;
    void OnRecordShown() override { m_bHiddenFieldsSaid = false; }
    // The filter as stored (a new one prints an empty list), one item in a
    // detail report.
    void PrintRecord() override;
    void PrintPreviewRecord() override;

    // ---- the grid's owner
    void UpdateRestrictionButtons() override;
    void ShowSummary() override;
    void OnOpenRestriction() override;

    // ---- the rows; each refreshes the grid and the summary
    // A new row {no NOT, no parentheses, AND} after the last.
    void AddRestriction(std::unique_ptr<CFieldRestriction> restriction);
    // The same row before the selected one, which stays selected.
    void InsertRestriction(std::unique_ptr<CFieldRestriction> restriction);
    // The selected row's restriction, unless the new one has the same bytes.
    // True when the row changed.
    bool ReplaceRestriction(std::unique_ptr<CFieldRestriction> restriction);
    void OnDeleteRestriction();
    void OnClearRestrictions();
    // The rows' check: a message for any fault (and, with sayValid, for
    // none); true when they are sound.
    bool CheckRows(bool sayValid);
    void OnValidate() { CheckRows(true); }
    void OnMakeFilter();

    int32_t GetWindowKind() const { return m_nWindowKind; }
    void SetWindowKind(int32_t kind) { m_nWindowKind = kind; }
    bool HasHiddenFields() const { return m_bHiddenFields; }
    CDefectFilter* GetFilter() const;
    CFilterGridView* GetGrid() const { return m_pGrid; }
    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* DescriptionEdit() const { return m_pDescription; }
    CNBDropdownDataMenu* SharePopup() const { return m_pShare; }
    QLabel* SummaryLabel() const { return m_pSummary; }

protected:
    // The modal view makes its own grid.
    virtual std::unique_ptr<CFilterGridView> CreateGrid();
    // 1047: save, or run the search, or (modal) hand the criteria back.
    virtual void OnSaveOrExecute();
    // 1046.
    virtual void OnCancelOrClose();
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class RestrictionAsk { kAdd, kInsert };
    // The restriction dialog for a new row.
    void OnAskRestriction(RestrictionAsk ask);
    // The selected row's restriction in the dialog, read-only or edited.
    void OnOpenRestrictionMode(bool viewOnly);
    void ApplyKindAndMode();
    bool ShareShown() const;
    bool HasRight(int32_t right) const;
    CDBDoc* GetDBDoc() const;
    // Private, the user's, unnamed; the rows stay.
    void MakeUnsavedCopy();
    void LayoutControls();

    int32_t m_nWindowKind;
    std::unique_ptr<CFilterGridView> m_pGridOwned;
    CFilterGridView* m_pGrid = nullptr;
    int16_t m_nSharingShown = 3;
    bool m_bHiddenFields = false;
    // The hidden-fields message is said once per record shown.
    bool m_bHiddenFieldsSaid = false;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pDescription = nullptr;
    CNBDropdownDataMenu* m_pShare = nullptr;
    QLabel* m_pSummary = nullptr;
};

class CFilterViewWindow : public CItemDlgBase {
public:
    CFilterViewWindow(CHVDoc& document, int32_t windowKind = kFilterWindowKindFilter);
    ~CFilterViewWindow() override;

    TView* GetView() override { return &m_view; }
    CDefectFilterView& View() { return m_view; }
    bool IsAdHocFind() const override { return m_view.GetWindowKind() == kFilterWindowKindFind; }

private:
    CDefectFilterView m_view;
};

// The modal twin: Execute ends with 1 and the criteria, Cancel with 2.
class CDefectFilterDialogView : public CDefectFilterView {
public:
    explicit CDefectFilterDialogView(int32_t windowKind) : CDefectFilterView(windowKind) {}

protected:
    std::unique_ptr<CFilterGridView> CreateGrid() override;
    void OnSaveOrExecute() override;
    void OnCancelOrClose() override;
};

class CFilterViewDialogWindow : public CItemDlgDialogBase {
public:
    CFilterViewDialogWindow(CHVDoc& document, int32_t windowKind, QWidget* parent = nullptr);
    ~CFilterViewDialogWindow() override;

    TView* GetView() override { return &m_view; }
    CDefectFilterDialogView& View() { return m_view; }
    bool IsAdHocFind() const override { return m_view.GetWindowKind() == kFilterWindowKindFind; }

private:
    CDefectFilterDialogView m_view;
};

// The find window: an open one comes to the front; else one starts from the
// issue list's filter (the last criteria while it shows "Find Results").
void NBOpenAdvancedFind(CDBDoc& document);
// The modal twin on the filter (which the caller makes, empty when it has
// none) for a search of its own; on OK the filter is the window's criteria.
bool NBRunFilterViewDialog(CDBDoc& document, std::unique_ptr<CDefectFilter>& filter);
// The filter list and window, their templates and the Advanced Find entry.
void NBRegisterFilterWindows();
