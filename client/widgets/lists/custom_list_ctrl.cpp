/*
 * Paints rows and header items itself, and runs selection, lookup and deletion by item data. For
 * each row the list fills the background, then hands the columns to its delegate, which asks the
 * list back for look, text and colour. A divider double-click only notes the column in both header
 * and list; the measuring waits for their next paint, where each widens the column for its own
 * texts. Operations by data use a linear search that answers the first matching row. The plain
 * list measures heading and cells at once, without waiting for a paint.
 */
#include "client/widgets/lists/custom_list_ctrl.h"

#include <algorithm>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <QStyleOptionHeader>

#include "client/widgets/controls/windows_theme.h"
#include "client/widgets/message_box.h"

namespace {

// What a divider double-click adds to the widest text.
constexpr int32_t kAutosizeMargin = 6;
// Added even when there is nothing to measure: an empty heading over no rows gives a column 12
// wide.
constexpr int32_t kPlainListDividerMargin = 12;
// Shared by header items and cells; each caller adds the horizontal alignment.
constexpr int kCellTextFlags = Qt::TextSingleLine | Qt::AlignVCenter;
// A cell's text starts this far in from the column's left edge.
constexpr int32_t kCellTextInset = 2;

// Only the justify bits of the format count; whatever is neither right nor centre is drawn left.
Qt::Alignment CellAlignment(int32_t format) {
    switch (format & kListFormatJustifyMask) {
        case kListFormatRight:
            return Qt::AlignRight;
        case kListFormatCenter:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

// Qt's tree view answers a divider double-click with its own column fit.
void TakeOverDividerDoubleClick(QTreeView& view) {
    // A null slot drops every connection from this signal to the view, the list's own handler
    // included, so this must run before that handler is connected.
    QObject::disconnect(view.header(), &QHeaderView::sectionHandleDoubleClicked, &view, nullptr);
}

}  // namespace

CCustomHdrCtrl::CCustomHdrCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The mark is part of the returned text, so painting and the autosize measurement both allow for
// it. No model or an index out of range gives an empty string.
QString CCustomHdrCtrl::ItemText(int32_t item) const {
    if (!model() || item < 0 || item >= count()) {
        return QString();
    }
    QString text = model()->headerData(item, orientation(), Qt::DisplayRole).toString();
    if (item == m_nSortColumn) {
        text += QStringLiteral(" '");
    }
    return text;
}

void CCustomHdrCtrl::paintEvent(QPaintEvent* event) {
    // The flag is cleared before the resize, so the repaint that the resize causes finds nothing
    // pending. The column is checked again here because the columns may have changed since the
    // double-click.
    if (m_bAutosizePending) {
        m_bAutosizePending = false;
        if (m_nAutosizeColumn >= 0 && m_nAutosizeColumn < count()) {
            const int32_t wanted =
                fontMetrics().horizontalAdvance(ItemText(m_nAutosizeColumn)) + kAutosizeMargin;
            // Only ever widens: a text of 80 wants 86, so an item at 60 grows to 86 and one at 100
            // stays.
            if (wanted > sectionSize(m_nAutosizeColumn)) {
                resizeSection(m_nAutosizeColumn, wanted);
            }
        }
    }
    QHeaderView::paintEvent(event);
}

void CCustomHdrCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || !model() || logicalIndex < 0 || logicalIndex >= count()) {
        return;
    }
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.state |= QStyle::State_Raised;
    if (isEnabled()) {
        option.state |= QStyle::State_Enabled;
    }
    // The style draws a bare section. The text, with its mark, is drawn further down, and leaving
    // it in the option would draw it twice.
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    // The inner edge names no side: it only hands back the rectangle the
    // text is placed in.
    const CHVWindowsTheme theme;
    const CHVThemeData data = theme.OpenThemeData(this, "Header");
    QRect content = rect;
    theme.DrawThemeEdge(data, painter, kNBHeaderPartItem, kNBThemeStateNormal, rect,
                        kNBEdgeSunkenInner, kNBEdgeAdjust, &content);
    // Takes 2 off the left and 4 off the right, the same 6 that kAutosizeMargin adds, so a content
    // rectangle of 60 leaves 54 for text before it is elided.
    const QRect textRect = content.adjusted(2, 0, -4, 0);
    const QString text =
        fontMetrics().elidedText(ItemText(logicalIndex), Qt::ElideRight, textRect.width());
    painter->save();
    painter->setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter->drawText(textRect, kCellTextFlags | Qt::AlignLeft, text);
    painter->restore();
}

CCustomListDelegate::CCustomListDelegate(CCustomListCtrl& list)
    : QStyledItemDelegate(&list), m_list(list) {}

void CCustomListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const int32_t row = index.row();
    const EListRowLook look = m_list.RowLook(row);
    // drawRow has already filled the background, so returning early leaves the cell blank in the
    // row's own colour.
    if (look == EListRowLook::kHidden) {
        return;
    }
    const QString text = m_list.CellPaintText(row, index.column());
    if (text.isEmpty()) {
        return;
    }
    // The rectangle already lacks the inset, so the text is elided to the room that is really
    // left.
    const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, option.rect.width());
    painter->save();
    painter->setFont(option.font);
    painter->setPen(m_list.TextColour(selected, look));
    painter->drawText(option.rect,
                      kCellTextFlags | CellAlignment(m_list.Model().ColumnFormat(index.column())),
                      shown);
    painter->restore();
}

// The cast relies on the base installing the header it is given. The disabled colour is read from
// the palette once, here, so a later palette change does not alter it, while the normal and
// selected colours are looked up on each call of TextColour.
CCustomListCtrl::CCustomListCtrl(QWidget* parent)
    : CNBReportView(parent, new CCustomHdrCtrl(nullptr)),
      m_pHeader(static_cast<CCustomHdrCtrl*>(header())),
      m_pDelegate(new CCustomListDelegate(*this)),
      m_disabledTextColour(palette().color(QPalette::Disabled, QPalette::Text)),
      m_warningTextColour(255, 0, 0) {
    m_pHeader->setStretchLastSection(false);
    // Lets a column shrink to nothing instead of stopping at the style's minimum.
    m_pHeader->setMinimumSectionSize(0);
    // The tree view makes its header clickable only while it sorts itself.
    m_pHeader->setSectionsClickable(true);
    setItemDelegate(m_pDelegate);
    TakeOverDividerDoubleClick(*this);
    connect(m_pHeader, &QHeaderView::sectionHandleDoubleClicked, this,
            &CCustomListCtrl::OnDividerDoubleClick);
    // A width change repaints the whole header: the marks and ellipses of
    // the other items move with it.
    connect(m_pHeader, &QHeaderView::sectionResized, m_pHeader->viewport(),
            qOverload<>(&QWidget::update));
}

// The flag is set even if there are no columns yet, so a call made too early uses up the one
// automatic fit. Call it after columns and rows are filled; FitLastColumn itself can be repeated.
void CCustomListCtrl::SubclassHeader() {
    if (m_bHeaderSubclassed) {
        return;
    }
    m_bHeaderSubclassed = true;
    FitLastColumn();
}

// Measures the cells of all rows, visible or not, but not the heading.
void CCustomListCtrl::FitLastColumn() {
    const int32_t last = GetColumnCount() - 1;
    if (last < 0) {
        return;
    }
    // Shaping a text is the cost: each distinct text is measured once, and
    // none whose every character at the font's widest could not pass the
    // widest so far.
    const QFontMetrics metrics = fontMetrics();
    // At least 1, since a reported width of 0 would make every text look too short to matter. With
    // a widest character of 20 and a widest text of 150, 7 characters reach 140 at most and are
    // skipped, while 8 could reach 160 and are measured. The product is taken in 64 bits so that a
    // long text cannot overflow it.
    const int64_t widestChar = std::max(1, metrics.maxWidth());
    QSet<QString> measured;
    int32_t widest = 0;
    for (int32_t row = 0; row < GetItemCount(); ++row) {
        const QString& text = Model().CellText(row, last);
        if (text.size() * widestChar <= widest || measured.contains(text)) {
            continue;
        }
        measured.insert(text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    // The column also holds the text's inset, or the fitted text is cut.
    widest += kCellTextInset;
    if (widest > GetColumnWidth(last)) {
        SetColumnWidth(last, widest);
    }
}

void CCustomListCtrl::SelectItem(int32_t index) {
    const int32_t count = GetItemCount();
    if (count == 0 || (index < 0 && index != -2)) {
        return;
    }
    if (index == -2 || index >= count) {
        index = count - 1;
    }
    // Select without Clear adds to what is already selected, which is what lets SelectItemsByData
    // build up a selection row by row.
    selectionModel()->select(Model().index(index, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool CCustomListCtrl::GetFirstSelectedItem(int32_t& index, bool complain,
                                           const char* message) const {
    // Written in either case: with no selection the caller's value becomes -1. An empty message
    // counts as none.
    index = GetSelectedIndex();
    if (index < 0 && complain) {
        NBMessageBox(message && *message ? message : kNoSelectionMessage,
                     kMbOk | kMbIconExclamation);
    }
    return index >= 0;
}

// selectedRows() promises no row order, so the smallest is searched for: rows selected as 3, 0, 2
// answer 0.
int32_t CCustomListCtrl::GetSelectedIndex() const {
    int32_t first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first) {
            first = index.row();
        }
    }
    return first;
}

// The default is the only sign that nothing is selected, so callers need a value that no row
// carries as data.
ListValue CCustomListCtrl::GetSelectedData(ListValue defaultData) const {
    const int32_t index = GetSelectedIndex();
    return index >= 0 ? GetItemData(index) : defaultData;
}

uint32_t CCustomListCtrl::GetSelectedItemData(LList& list) const {
    // From the selection's ranges: selectedRows() tests every row against
    // every range, which is quadratic in a scattered selection.
    std::vector<int32_t> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.parent().isValid()) {
            continue;
        }
        for (int32_t row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    // Ranges come in no fixed row order and may share rows. Sorting and dropping repeats turns 3,
    // 0, 2 into 0, 2, 3 and lists each row once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    list.Reserve(static_cast<uint32_t>(rows.size()));
    for (const int32_t row : rows) {
        const ListValue data = GetItemData(row);
        list.InsertItems(1, kArrayLastIndex, &data);
    }
    // Includes what the list held before: 2 earlier values and 3 selected rows answer 5.
    return list.GetCount();
}

// Where several rows carry the same data, the topmost one is found.
int32_t CCustomListCtrl::FindItemByData(ListValue data) const {
    for (int32_t row = 0; row < GetItemCount(); ++row) {
        if (GetItemData(row) == data) {
            return row;
        }
    }
    return -1;
}

bool CCustomListCtrl::DeleteItemByData(ListValue data) {
    const int32_t row = FindItemByData(data);
    return row >= 0 && DeleteItem(row);
}

// Positions in an LList start at 1. Each value goes through the virtual DeleteItemByData, so a
// derived list's override runs for it; a value for which that returns false is not counted.
int32_t CCustomListCtrl::DeleteItemsByData(const LList& list) {
    int32_t deleted = 0;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        if (DeleteItemByData(list.ValueAt(i))) {
            ++deleted;
        }
    }
    return deleted;
}

bool CCustomListCtrl::SelectItemByData(ListValue data) {
    const int32_t row = FindItemByData(data);
    if (row < 0) {
        return false;
    }
    SelectItem(row);
    return true;
}

void CCustomListCtrl::SelectItemsByData(const LList& list) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        SelectItemByData(list.ValueAt(i));
    }
}

// The data is collected before the first delete, because each delete moves the rows below it up.
int32_t CCustomListCtrl::RemoveSelectedRows() {
    LList selected;
    GetSelectedItemData(selected);
    return DeleteItemsByData(selected);
}

EListRowLook CCustomListCtrl::RowLook(int32_t /*row*/) const {
    return EListRowLook::kNormal;
}

// Selection wins over the look: a selected grey or red row is drawn in the highlighted text
// colour.
QColor CCustomListCtrl::TextColour(bool selected, EListRowLook look) const {
    if (selected) {
        return palette().color(QPalette::Active, QPalette::HighlightedText);
    }
    switch (look) {
        case EListRowLook::kDisabled:
            return m_disabledTextColour;
        case EListRowLook::kWarning:
            return m_warningTextColour;
        default:
            return palette().color(QPalette::Active, QPalette::Text);
    }
}

// Painting and MeasureVisibleRows both use this text, so the trailing blank is counted in the
// fitted width.
QString CCustomListCtrl::CellPaintText(int32_t row, int32_t column) const {
    QString text = Model().CellText(row, column);
    if ((Model().ColumnFormat(column) & kListFormatJustifyMask) == kListFormatRight) {
        text += QLatin1Char(' ');
    }
    return text;
}

// Only leaves a note and asks for two repaints. Header and list then each widen the column and
// never narrow it, so their order does not matter: at width 60, a heading that wants 90 and cells
// that want 130 end at 130 either way.
void CCustomListCtrl::OnDividerDoubleClick(int32_t column) {
    m_pHeader->m_bAutosizePending = true;
    m_pHeader->m_nAutosizeColumn = column;
    m_nAutosizeColumn = column;
    m_pHeader->viewport()->update();
    viewport()->update();
}

void CCustomListCtrl::MeasureVisibleRows() {
    const int32_t column = m_nAutosizeColumn;
    // Reset before the early return and before the width changes, so one double-click leads to one
    // measurement and the repaint that follows finds -1.
    m_nAutosizeColumn = -1;
    const int32_t top = GetTopIndex();
    if (top < 0 || column >= GetColumnCount()) {
        return;
    }
    // The last visible row, kept inside the list: with 20 rows and 5 to a page, top 0 gives 4 and
    // top 17 gives 19.
    const int32_t last = std::min(GetItemCount(), top + GetCountPerPage()) - 1;
    int32_t width = GetColumnWidth(column);
    for (int32_t row = top; row <= last; ++row) {
        const QString text = CellPaintText(row, column);
        if (!text.isEmpty()) {
            width = std::max(width, GetStringWidth(text) + kAutosizeMargin);
        }
    }
    if (width > GetColumnWidth(column)) {
        SetColumnWidth(column, width);
    }
}

// The measuring comes first so that this same paint already draws with the new width.
void CCustomListCtrl::paintEvent(QPaintEvent* event) {
    if (m_nAutosizeColumn >= 0) {
        MeasureVisibleRows();
    }
    CNBReportView::paintEvent(event);
}

void CCustomListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool selected = selectionModel()->isRowSelected(index.row(), QModelIndex());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The fill spans the whole viewport, so base or highlight colour also covers the space past
    // the last column.
    QRect rowRect = option.rect;
    rowRect.setLeft(0);
    rowRect.setRight(viewport()->width() - 1);
    painter->fillRect(rowRect,
                      palette().color(group, selected ? QPalette::Highlight : QPalette::Base));
    const QHeaderView* columns = header();
    // Walks the columns in screen order but reads the model by logical index, so columns that have
    // been moved show their own texts.
    for (int32_t visual = 0; visual < columns->count(); ++visual) {
        const int32_t column = columns->logicalIndex(visual);
        if (columns->isSectionHidden(column)) {
            continue;
        }
        // Each cell starts 2 in and is 2 narrower: a column of 80 leaves 78, and one of 1 leaves 0
        // instead of a negative width.
        const int32_t left = columns->sectionViewportPosition(column) + kCellTextInset;
        const int32_t width = columns->sectionSize(column);
        QStyleOptionViewItem cell = option;
        cell.rect = QRect(left, option.rect.top(), std::max(0, width - kCellTextInset),
                          option.rect.height());
        // The bit follows the row's selection, so every cell in a row agrees on its text colour.
        cell.state = selected ? (option.state | QStyle::State_Selected)
                              : (option.state & ~QStyle::State_Selected);
        m_pDelegate->paint(painter, cell, Model().index(index.row(), column));
    }
}

CNBListCtrl::CNBListCtrl(QWidget* parent) : CNBReportView(parent) {
    TakeOverDividerDoubleClick(*this);
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this,
            &CNBListCtrl::OnDividerDblClick);
}

// Measures every row, not just the visible page, and sets the width even when that narrows the
// column: a heading of 50 and cells of 30 and 140 give 152, whether the column was 90 or 300
// before.
void CNBListCtrl::OnDividerDblClick(int32_t column) {
    if (column < 0 || column >= GetColumnCount()) {
        return;
    }
    int32_t width = GetStringWidth(Model().Heading(column));
    for (int32_t row = 0; row < GetItemCount(); ++row) {
        width = std::max(width, GetStringWidth(Model().CellText(row, column)));
    }
    // The width goes over as a 16-bit quantity.
    SetColumnWidth(column, static_cast<uint16_t>(width + kPlainListDividerMargin));
}

CNBListBox::CNBListBox(QWidget* parent) : QListWidget(parent) {}
