#pragma once
// The filter grid: the rows of one filter as a table of up to 12 rows of
// five cells (NOT, opening parentheses, criteria, closing parentheses,
// AND/OR). The selected row carries the edit row, a check box and three
// pop-ups lying over its cells, which change the row in place; the
// restriction itself changes through the owner's dialog. The cells are made
// once and only shown, hidden and given texts; the grid scrolls by whole
// rows.
//
//     grid->SetupGrid(&document, mode, readOnly, owner);
//     grid->SetColumnWidths({w0, w1, w2, w3, w4});
//     grid->LayoutGrid();
//     grid->SetFilter(filter);

#include <algorithm>
#include <array>
#include <cstdint>

#include "client/shell/bases/view.h"

class CDefectFilter;
class CGridCheckbox;
class CGridComboBox;
class CGridStatic;
class CHVDoc;
class QScrollBar;

// Ids of the grid's controls.
enum : int32_t {
    kIdGridNotCheck = 2026,
    kIdGridOpenPopup = 2027,
    kIdGridClosePopup = 2028,
    kIdGridConnectorPopup = 2077,
    kIdGridFirstNotCell = 2030,
    kIdGridFirstOpenCell = 2042,
    kIdGridFirstCriteriaCell = 1160,
    kIdGridFirstCloseCell = 2054,
    // The AND/OR cells: 2029, then 2066-2076.
    kIdGridFirstConnectorCell = 2029,
    kIdGridNextConnectorCells = 2066,
};

// What the grid tells the view that owns it.
class CFilterGridOwner {
public:
    virtual ~CFilterGridOwner() = default;
    // After every change of the selection.
    virtual void UpdateRestrictionButtons() = 0;
    // After every edit of a row.
    virtual void ShowSummary() = 0;
    // A double click.
    virtual void OnOpenRestriction() = 0;
};

class CFilterGridView : public TView {
public:
    static constexpr int32_t kRows = 12;
    static constexpr int32_t kColumns = 5;
    enum Column : int32_t { kNot = 0, kOpen = 1, kCriteria = 2, kClose = 3, kConnector = 4 };

    CFilterGridView();
    ~CFilterGridView() override;

    void AttachToFrame(TViewFrame* frame) override { (void)frame; }
    // Makes the cells and the edit row and measures them.
    void InitializeView() override;

    void SetupGrid(CHVDoc* document, int16_t mode, bool readOnly, CFilterGridOwner* owner);
    void SetFilter(CDefectFilter* filter);
    CDefectFilter* GetFilter() const { return m_pFilter; }
    void ResetGrid();
    void ClearCellTexts();
    void RefreshGrid();
    // Row 0-based.
    void RefreshRow(int32_t row);
    void SelectRow(int32_t row);
    void AfterRowRemoved(int32_t row);
    void EnableCells(bool enable);
    void CommitEditRow();
    void LayoutGrid();

    // The natural widths of the NOT, "(", ")" and AND/OR columns (the
    // criteria's is 0: it takes what remains).
    int32_t GetNaturalWidth(int32_t column) const;
    void SetColumnWidths(const std::array<int32_t, kColumns>& widths) { m_widths = widths; }
    int32_t GetSelectedRow() const { return m_nSelectedRow; }
    int32_t GetRowHeight() const { return m_nRowHeight; }
    int32_t GetVisibleRows() const { return m_nVisibleRows; }
    int32_t GetScrollPosition() const { return m_nScrollPos; }
    int32_t GetFirstVisibleRow() const { return m_nScrollPos / std::max(m_nRowHeight, 1); }
    // Moves to the position rounded down to a whole row, within the range.
    void ScrollTo(int32_t position);
    int32_t GetMaxScroll() const;

    CGridStatic* Cell(int32_t column, int32_t row) const { return m_cells[column][row]; }
    CGridCheckbox* NotCheck() const { return m_pNot; }
    CGridComboBox* OpenPopup() const { return m_pOpen; }
    CGridComboBox* ClosePopup() const { return m_pClose; }
    CGridComboBox* ConnectorPopup() const { return m_pConnector; }
    QScrollBar* ScrollBar() const { return m_pScrollBar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int32_t RowCount() const;
    // The cells' rows at the scroll position.
    void PlaceRows();
    void UpdateScrollBar();
    void BuildRowTexts(int32_t row, bool fit);
    void PlaceEditRow();
    int32_t ClientWidth() const;

    CHVDoc* m_pDocument = nullptr;
    CFilterGridOwner* m_pOwner = nullptr;
    CDefectFilter* m_pFilter = nullptr;
    int16_t m_nMode = 2;
    bool m_bReadOnly = false;
    std::array<std::array<CGridStatic*, kRows>, kColumns> m_cells{};
    CGridCheckbox* m_pNot = nullptr;
    CGridComboBox* m_pOpen = nullptr;
    CGridComboBox* m_pClose = nullptr;
    CGridComboBox* m_pConnector = nullptr;
    QScrollBar* m_pScrollBar = nullptr;
    std::array<int32_t, kColumns> m_widths{};
    std::array<int32_t, kColumns> m_x{};
    int32_t m_nCellHeight = 0;
    int32_t m_nRowHeight = 1;
    int32_t m_nVisibleRows = 0;
    int32_t m_nRowCount = 0;
    int32_t m_nScrollPos = 0;
    int32_t m_nSelectedRow = -1;
    bool m_bBuilt = false;
};

// The grid of the modal filter window: the same grid, reporting to the
// modal view.
class CFilterGridDialogView : public CFilterGridView {};
