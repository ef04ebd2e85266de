/*
 * Shows a filter's conditions as a table of label cells, one grid row per filter row, and lets the
 * user edit the selected row in place. The cells are created once for the largest row count and
 * are then only filled, moved, shown or hidden. A single set of controls (a checkbox and three
 * pop-ups) lies over the selected row. Each change there is written straight into the filter row,
 * then the labels under the controls are renewed and the owner updates its summary. Scrolling
 * moves the cells in whole rows, so the row height and the visible row count must be current
 * before anything is scrolled or placed.
 */
#include "client/issues/filter_grid.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "client/shell/base/window_helpers.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/grid/grid_cells.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Indexed by the parenthesis count. The pop-ups built in InitializeView list the same texts in the
// same order, so a pop-up's index is also the count; change both together.
constexpr const char* kGridOpenTexts[] = {"", "(", "( (", "( ( (", "( ( ( ("};
constexpr const char* kGridCloseTexts[] = {"", ")", ") )", ") ) )", ") ) ) )"};
// The criteria cell starts this much lower and is this much shorter, so its bottom edge stays
// level with the other cells of its row.
constexpr int32_t kGridCriteriaDrop = 3;

// The first connector cell has an id apart from the rest: row 0 gives kIdGridFirstConnectorCell,
// row 1 gives kIdGridNextConnectorCells and row 2 the id after that.
int32_t GridCellId(int32_t column, int32_t row) {
    switch (column) {
        case CFilterGridView::kNot:
            return kIdGridFirstNotCell + row;
        case CFilterGridView::kOpen:
            return kIdGridFirstOpenCell + row;
        case CFilterGridView::kCriteria:
            return kIdGridFirstCriteriaCell + row;
        case CFilterGridView::kClose:
            return kIdGridFirstCloseCell + row;
        default:
            return row == 0 ? kIdGridFirstConnectorCell : kIdGridNextConnectorCells + row - 1;
    }
}

// A count outside the range gives an empty text instead of reading past the table, which needs an
// entry for each count up to kFilterMaxParentheses.
const char* GridParenText(const char* const* texts, int16_t count) {
    return count >= 1 && count <= kFilterMaxParentheses ? texts[count] : "";
}

}  // namespace

CFilterGridView::CFilterGridView() = default;
CFilterGridView::~CFilterGridView() = default;

// Builds the child widgets on the first call and returns at once on later ones, so the entry
// points that need them can each call it without knowing which comes first.
void CFilterGridView::InitializeView() {
    if (m_bBuilt) {
        return;
    }
    m_bBuilt = true;
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    setPalette(colours);
    for (int32_t column = 0; column < kColumns; ++column) {
        for (int32_t row = 0; row < kRows; ++row) {
            auto* cell = new CGridStatic(this);
            cell->setTextFormat(Qt::PlainText);
            cell->setAlignment(column == kCriteria ? Qt::AlignLeft | Qt::AlignVCenter
                                                   : Qt::AlignCenter);
            NBSetControlId(cell, GridCellId(column, row));
            cell->hide();
            m_cells[column][row] = cell;
        }
    }
    m_pNot = new CGridCheckbox(this);
    NBSetControlId(m_pNot, kIdGridNotCheck);
    m_pNot->SetOwnerHandler([this](CGridCheckbox&) { CommitEditRow(); });
    // The combo's activated signal comes from a choice by the user and not from setCurrentIndex,
    // so loading a row in SelectRow does not write it back to the filter.
    const auto popup = [this](int32_t id, std::initializer_list<const char*> items) {
        auto* combo = new CGridComboBox(this);
        NBSetControlId(combo, id);
        for (const char* item : items) {
            combo->addItem(QString::fromLatin1(item));
        }
        // The close-up of a choice commits the row.
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), this,
                         [this](int) { CommitEditRow(); });
        combo->hide();
        return combo;
    };
    m_pOpen = popup(kIdGridOpenPopup, {"", "(", "( (", "( ( (", "( ( ( ("});
    m_pClose = popup(kIdGridClosePopup, {"", ")", ") )", ") ) )", ") ) ) )"});
    // SelectRow and CommitEditRow rely on this order: index 0 is AND, index 1 is OR.
    m_pConnector = popup(kIdGridConnectorPopup, {"AND", "OR"});
    m_pNot->hide();
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    QObject::connect(m_pScrollBar, &QScrollBar::valueChanged, this,
                     [this](int value) { ScrollTo(value); });
    // The cells get the height of the tallest edit control, or of a text line if that is more, so
    // a control covers its cell exactly.
    const QFontMetrics metrics(font());
    m_nCellHeight = metrics.height();
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pNot, m_pOpen, m_pClose, m_pConnector}) {
        control->resize(control->sizeHint());
        m_nCellHeight = std::max<int32_t>(m_nCellHeight, control->height());
    }
    // Leaves 3 pixels above and 3 below each cell. With a cell height of 24 the row height is 30,
    // and row 2 spans 60 to 90 with its cells at 63 to 87.
    m_nRowHeight = m_nCellHeight + 6;
}

// The criteria column has no edit control and gives 0; PlaceRows works out its width from the
// space that is left.
int32_t CFilterGridView::GetNaturalWidth(int32_t column) const {
    switch (column) {
        case kNot:
            return m_pNot != nullptr ? m_pNot->sizeHint().width() : 0;
        case kOpen:
            return m_pOpen != nullptr ? m_pOpen->sizeHint().width() : 0;
        case kClose:
            return m_pClose != nullptr ? m_pClose->sizeHint().width() : 0;
        case kConnector:
            return m_pConnector != nullptr ? m_pConnector->sizeHint().width() : 0;
        default:
            return 0;
    }
}

void CFilterGridView::SetupGrid(CHVDoc* document, int16_t mode, bool readOnly,
                                CFilterGridOwner* owner) {
    InitializeView();
    m_pDocument = document;
    m_nMode = mode;
    m_bReadOnly = readOnly;
    m_pOwner = owner;
}

// Reads the filter afresh, while m_nRowCount holds the count of the last refresh or selection. The
// cap keeps row indexes inside m_cells.
int32_t CFilterGridView::RowCount() const {
    return m_pFilter != nullptr ? std::min(m_pFilter->GetRowCount(), kRows) : 0;
}

int32_t CFilterGridView::ClientWidth() const {
    const int32_t bar =
        m_pScrollBar != nullptr && m_pScrollBar->isVisible() ? m_pScrollBar->sizeHint().width() : 0;
    return width() - bar;
}

// A null filter leaves an empty grid without a selection. Otherwise row 0 is marked as selected
// first, and RefreshGrid ends by loading it into the edit controls.
void CFilterGridView::SetFilter(CDefectFilter* filter) {
    ResetGrid();
    m_pFilter = filter;
    m_nRowCount = RowCount();
    m_nSelectedRow = m_nRowCount > 0 ? 0 : -1;
    RefreshGrid();
    if (m_pOwner != nullptr) {
        m_pOwner->UpdateRestrictionButtons();
    }
}

// The filter and the selection are cleared before the last two calls, so the scroll bar sees no
// rows and hides, and no edit row is placed.
void CFilterGridView::ResetGrid() {
    InitializeView();
    m_pFilter = nullptr;
    m_nRowCount = 0;
    m_nSelectedRow = -1;
    for (auto& column : m_cells) {
        for (CGridStatic* cell : column) {
            cell->hide();
            cell->SetSelected(false);
        }
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pNot, m_pOpen, m_pClose, m_pConnector}) {
        control->hide();
    }
    m_nScrollPos = 0;
    PlaceRows();
    UpdateScrollBar();
}

void CFilterGridView::ClearCellTexts() {
    for (int32_t row = 0; row < RowCount(); ++row) {
        for (const int32_t column : {kNot, kOpen, kCriteria, kClose}) {
            m_cells[column][row]->clear();
        }
    }
}

// Grid rows count from 0 but the filter's rows from 1, hence row + 1. All five cells are shown at
// the end, so the caller must hide again those that the edit row covers and the last row's
// connector.
void CFilterGridView::BuildRowTexts(int32_t row, bool fit) {
    const CFilterRow* data = m_pFilter != nullptr ? m_pFilter->GetRow(row + 1) : nullptr;
    if (data == nullptr) {
        return;
    }
    m_cells[kNot][row]->setText(data->m_bNot ? QStringLiteral("X") : QString());
    m_cells[kOpen][row]->setText(
        QString::fromLatin1(GridParenText(kGridOpenTexts, data->m_nOpenParen)));
    m_cells[kClose][row]->setText(
        QString::fromLatin1(GridParenText(kGridCloseTexts, data->m_nCloseParen)));
    CNBString criteria;
    if (data->m_pRestriction != nullptr) {
        CHVLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
        data->m_pRestriction->AppendDescription(criteria, lookup);
    }
    if (fit) {
        SetFittedControlText(this, GridCellId(kCriteria, row), criteria.GetText(), ":");
    } else {
        m_cells[kCriteria][row]->setText(NBToQString(criteria));
    }
    m_cells[kConnector][row]->setText(
        data->m_nConnector == kFilterConnectorOr ? QStringLiteral("OR") : QStringLiteral("AND"));
    for (int32_t column = 0; column < kColumns; ++column) {
        m_cells[column][row]->show();
    }
}

void CFilterGridView::RefreshGrid() {
    for (auto& column : m_cells) {
        for (CGridStatic* cell : column) {
            cell->hide();
        }
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pNot, m_pOpen, m_pClose, m_pConnector}) {
        control->hide();
    }
    m_nRowCount = RowCount();
    // When the selected row is gone the selection goes to the first row, not the nearest: with row
    // 2 selected and two rows left, row 0 becomes selected.
    if (m_nSelectedRow >= m_nRowCount) {
        m_nSelectedRow = m_nRowCount > 0 ? 0 : -1;
    }
    // The order matters: the bar's visibility decides the width PlaceRows gives the criteria
    // cells, and the criteria texts are fitted only after that.
    UpdateScrollBar();
    PlaceRows();
    for (int32_t row = 0; row < m_nRowCount; ++row) {
        BuildRowTexts(row, true);
    }
    SelectRow(m_nSelectedRow);
}

void CFilterGridView::RefreshRow(int32_t row) {
    if (row < 0 || row >= RowCount()) {
        return;
    }
    BuildRowTexts(row, false);
    if (row == RowCount() - 1 || row == m_nSelectedRow) {
        m_cells[kConnector][row]->hide();
    }
    if (row == m_nSelectedRow) {
        // The edit row covers them.
        for (const int32_t column : {kNot, kOpen, kClose}) {
            m_cells[column][row]->hide();
        }
    }
}

// Gives the former row its labels back, then lays the edit controls over the new one. A row out of
// range clears the selection; the current row again just reloads its controls.
void CFilterGridView::SelectRow(int32_t row) {
    m_nRowCount = RowCount();
    if (m_nSelectedRow >= 0 && m_nSelectedRow < m_nRowCount) {
        for (int32_t column = 0; column < kColumns; ++column) {
            m_cells[column][m_nSelectedRow]->SetSelected(false);
            m_cells[column][m_nSelectedRow]->show();
        }
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pNot, m_pOpen, m_pClose, m_pConnector}) {
        control->hide();
    }
    m_nSelectedRow = row >= 0 && row < m_nRowCount ? row : -1;
    if (m_nSelectedRow >= 0) {
        const CFilterRow* data = m_pFilter->GetRow(m_nSelectedRow + 1);
        m_cells[kNot][m_nSelectedRow]->hide();
        m_cells[kOpen][m_nSelectedRow]->hide();
        m_cells[kClose][m_nSelectedRow]->hide();
        m_cells[kCriteria][m_nSelectedRow]->SetSelected(true);
        m_pNot->SetSelected(true);
        m_pOpen->SetSelected(true);
        m_pClose->SetSelected(true);
        m_pConnector->SetSelected(true);
        m_pNot->setChecked(data->m_bNot);
        // The clamp keeps the index valid for the pop-up. A stored count outside the range shows
        // as the nearest end, and the next commit stores that value.
        m_pOpen->setCurrentIndex(std::clamp<int>(data->m_nOpenParen, 0, kFilterMaxParentheses));
        m_pClose->setCurrentIndex(std::clamp<int>(data->m_nCloseParen, 0, kFilterMaxParentheses));
        m_pConnector->setCurrentIndex(data->m_nConnector == kFilterConnectorOr ? 1 : 0);
        m_pNot->show();
        m_pOpen->show();
        m_pClose->show();
        // The last row has no following row to join, so it shows neither a connector cell nor the
        // pop-up.
        if (m_nSelectedRow != m_nRowCount - 1) {
            m_cells[kConnector][m_nSelectedRow]->hide();
            m_pConnector->show();
        }
        PlaceEditRow();
    }
    // Giving the former row its labels back may have shown the last row's connector, so it is
    // hidden again here.
    if (m_nRowCount > 0) {
        m_cells[kConnector][m_nRowCount - 1]->hide();
    }
    update();
    if (m_pOwner != nullptr) {
        m_pOwner->UpdateRestrictionButtons();
    }
}

void CFilterGridView::AfterRowRemoved(int32_t row) {
    (void)row;
    // m_nRowCount still holds the count before the removal, so this test must come before
    // RefreshGrid. With 6 visible rows and 7 before, the remaining 6 all fit and the view scrolls
    // back.
    if (m_nScrollPos > 0 && m_nRowCount == m_nVisibleRows + 1) {
        const int32_t back = std::min(m_nScrollPos, height());
        ScrollTo(m_nScrollPos - back / m_nRowHeight * m_nRowHeight);
    }
    RefreshGrid();
}

void CFilterGridView::EnableCells(bool enable) {
    for (const int32_t column : {kNot, kOpen, kClose, kConnector}) {
        for (CGridStatic* cell : m_cells[column]) {
            cell->setEnabled(enable);
        }
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pNot, m_pOpen, m_pClose, m_pConnector}) {
        control->setEnabled(enable);
    }
}

// The labels under the controls are renewed at once because SelectRow later shows them again
// without rebuilding their texts.
void CFilterGridView::CommitEditRow() {
    CFilterRow* data = m_pFilter != nullptr && m_nSelectedRow >= 0
                           ? m_pFilter->GetRow(m_nSelectedRow + 1)
                           : nullptr;
    if (data == nullptr) {
        return;
    }
    data->m_bNot = m_pNot->isChecked();
    // A combo box without a current item reports -1, which is stored as no parentheses.
    data->m_nOpenParen = static_cast<int16_t>(std::max(m_pOpen->currentIndex(), 0));
    data->m_nCloseParen = static_cast<int16_t>(std::max(m_pClose->currentIndex(), 0));
    // The last row keeps its connector: its pop-up is not shown.
    if (m_nSelectedRow != RowCount() - 1) {
        data->m_nConnector =
            m_pConnector->currentIndex() == 1 ? kFilterConnectorOr : kFilterConnectorAnd;
    }
    RefreshRow(m_nSelectedRow);
    if (m_pOwner != nullptr) {
        m_pOwner->ShowSummary();
    }
}

// Needs m_widths to be set. Each control is centred in its column: a width of 40 and a natural
// width of 20 put it 10 pixels in.
void CFilterGridView::LayoutGrid() {
    InitializeView();
    UpdateScrollBar();
    m_x[kNot] = (m_widths[kNot] - GetNaturalWidth(kNot)) / 2;
    m_x[kOpen] = m_widths[kNot] + (m_widths[kOpen] - GetNaturalWidth(kOpen)) / 2;
    m_x[kCriteria] = m_widths[kNot] + m_widths[kOpen] + 3;
    m_x[kClose] = m_widths[kNot] + m_widths[kOpen] + m_widths[kCriteria] +
                  (m_widths[kClose] - GetNaturalWidth(kClose)) / 2;
    // The 16 moves the connector 8 pixels left of the centre: a width of 80 and a natural width of
    // 50 give an offset of 7 instead of 15.
    m_x[kConnector] = m_widths[kNot] + m_widths[kOpen] + m_widths[kCriteria] + m_widths[kClose] +
                      (m_widths[kConnector] - GetNaturalWidth(kConnector) - 16) / 2;
    ScrollTo(m_nScrollPos);
    // ScrollTo returns early when the position is unchanged, so the new column positions need this
    // call of their own.
    PlaceRows();
    if (m_pFilter != nullptr) {
        RefreshGrid();
    }
}

void CFilterGridView::UpdateScrollBar() {
    if (m_pScrollBar == nullptr) {
        return;
    }
    // Must be set before GetMaxScroll, which reads it.
    m_nVisibleRows = std::min(height() / m_nRowHeight, kRows);
    const int32_t rows = RowCount();
    const bool needed = rows > m_nVisibleRows;
    const int32_t barWidth = m_pScrollBar->sizeHint().width();
    m_pScrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    m_pScrollBar->setVisible(needed);
    // A smaller range can change the bar's value by itself, and the signal would call ScrollTo in
    // the middle of this update.
    const QSignalBlocker quiet(m_pScrollBar);
    m_pScrollBar->setRange(0, needed ? GetMaxScroll() : 0);
    m_pScrollBar->setSingleStep(m_nRowHeight);
    m_pScrollBar->setPageStep(std::max(height() / m_nRowHeight, 1) * m_nRowHeight);
    m_pScrollBar->setValue(m_nScrollPos);
}

// Goes one row further than is needed to show the last row: 10 rows, 6 visible and a row height of
// 30 give (10 - 6 + 1) * 30 = 150.
int32_t CFilterGridView::GetMaxScroll() const {
    const int32_t rows = RowCount();
    if (rows <= m_nVisibleRows) {
        return 0;
    }
    return (rows - m_nVisibleRows + 1) * m_nRowHeight;
}

void CFilterGridView::ScrollTo(int32_t position) {
    const int32_t clamped = std::clamp(position, 0, GetMaxScroll());
    // Rounds down to a whole row: with a row height of 30, position 47 becomes 30.
    const int32_t whole = clamped / m_nRowHeight * m_nRowHeight;
    // The bar's value is compared too, since a drag can leave it between rows while the view has
    // not moved; it must then still be set back to the whole row.
    if (whole == m_nScrollPos && m_pScrollBar != nullptr && m_pScrollBar->value() == whole) {
        return;
    }
    m_nScrollPos = whole;
    if (m_pScrollBar != nullptr) {
        const QSignalBlocker quiet(m_pScrollBar);
        m_pScrollBar->setValue(whole);
    }
    PlaceRows();
    update();
}

void CFilterGridView::PlaceRows() {
    if (!m_bBuilt) {
        return;
    }
    const int32_t criteriaWidth = std::max(ClientWidth() - m_widths[kNot] - m_widths[kOpen] -
                                               m_widths[kClose] - m_widths[kConnector] - 3,
                                           0);
    // Hidden rows are placed as well, so a cell is in the right position whenever it is shown
    // later.
    for (int32_t row = 0; row < kRows; ++row) {
        const int32_t y = m_nRowHeight * row + 3 - m_nScrollPos;
        m_cells[kNot][row]->setGeometry(m_x[kNot], y, GetNaturalWidth(kNot), m_nCellHeight);
        m_cells[kOpen][row]->setGeometry(m_x[kOpen], y, GetNaturalWidth(kOpen), m_nCellHeight);
        m_cells[kCriteria][row]->setGeometry(m_x[kCriteria], y + kGridCriteriaDrop, criteriaWidth,
                                             m_nCellHeight - kGridCriteriaDrop);
        m_cells[kClose][row]->setGeometry(m_x[kClose], y, GetNaturalWidth(kClose), m_nCellHeight);
        m_cells[kConnector][row]->setGeometry(m_x[kConnector], y, GetNaturalWidth(kConnector),
                                              m_nCellHeight);
    }
    PlaceEditRow();
}

// Uses the same formulas as PlaceRows so that the controls lie exactly over their cells; a change
// to one must be made in the other.
void CFilterGridView::PlaceEditRow() {
    if (m_nSelectedRow < 0 || !m_bBuilt) {
        return;
    }
    const int32_t y = m_nRowHeight * m_nSelectedRow + 3 - m_nScrollPos;
    m_pNot->setGeometry(m_x[kNot], y, GetNaturalWidth(kNot), m_nCellHeight);
    m_pOpen->setGeometry(m_x[kOpen], y, GetNaturalWidth(kOpen), m_nCellHeight);
    m_pClose->setGeometry(m_x[kClose], y, GetNaturalWidth(kClose), m_nCellHeight);
    m_pConnector->setGeometry(m_x[kConnector], y, GetNaturalWidth(kConnector), m_nCellHeight);
}

// Paints the highlight behind the child widgets, across the whole row up to the scroll bar. A
// selected row above the first visible one gets a negative top and stays out of sight.
void CFilterGridView::paintEvent(QPaintEvent* event) {
    TView::paintEvent(event);
    if (m_nSelectedRow < 0) {
        return;
    }
    QPainter painter(this);
    const int32_t top = (m_nSelectedRow - GetFirstVisibleRow()) * m_nRowHeight;
    painter.fillRect(QRect(0, top, ClientWidth(), m_nRowHeight),
                     palette().color(QPalette::Highlight));
}

void CFilterGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TView::mousePressEvent(event);
        return;
    }
    // With a row height of 30 and first visible row 3, a click at y 70 gives 70 / 30 + 3 = row 5.
    // A click below the last row clears the selection.
    const int32_t row = event->position().toPoint().y() / m_nRowHeight + GetFirstVisibleRow();
    SelectRow(row < RowCount() ? row : -1);
}

// The press that comes before a double-click has already set the selection, so the owner can act
// on the selected row; it is also called when no row is selected.
void CFilterGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pOwner != nullptr) {
        m_pOwner->OnOpenRestriction();
    }
}

// The visible row count is renewed first because the scroll limit depends on it. The rows are
// placed again even if the position stays, as the criteria width follows the view's width.
void CFilterGridView::resizeEvent(QResizeEvent* event) {
    TView::resizeEvent(event);
    UpdateScrollBar();
    ScrollTo(m_nScrollPos);
    PlaceRows();
}

void CFilterGridView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units and moves one row; a delta of 240 scrolls back two rows.
    const int32_t steps = event->angleDelta().y() / 120;
    ScrollTo(m_nScrollPos - steps * m_nRowHeight);
}
