/*
 * Shows and edits a template's entries in place through a borrowed pointer. The table's own items
 * are blank and only give the rows their number; drawRow reads the entry at the row's position on
 * each paint and asks the lookup for its name. A press on the mark column flips the entry's flag
 * here, while other presses go to the base class, for which IsDragHandle and SwapRowEntries supply
 * the answers and the move. The export and import lists differ in which column holds the mark, and
 * the name column follows from it.
 */
#include "client/config/interchange/template_field_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <utility>

#include "client/config/files/big_endian.h"
#include "client/widgets/control_text.h"
#include "model/lookup/nb_lookup.h"

namespace {

// The check mark, one row of 32 pixels a number, the leftmost pixel the
// highest bit.
constexpr uint32_t kFieldTableMarkRows[32] = {
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000020, 0x000000F0, 0x000000F8,
    0x000001F0, 0x000003F0, 0x000007E0, 0x00000FC0, 0x00001F80, 0x00003F00, 0x04007E00, 0x0F007C00,
    0x1F80FC00, 0x0FC1F800, 0x0FE3F000, 0x07F7E000, 0x03FFC000, 0x01FF8000, 0x00FF0000, 0x007E0000,
    0x003E0000, 0x00080000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
};
constexpr int32_t kFieldTableMarkSize = 32;
// The mark as drawn in a row.
constexpr int32_t kFieldTableMarkShown = 14;
constexpr int32_t kFieldTableTextInset = 3;

}  // namespace

CNBTemplateFieldTable::CNBTemplateFieldTable(QWidget* parent, int32_t markColumn)
    : CDraggableStringTable(parent), m_nMarkColumn(markColumn) {
    // Built here so that there is a mark before the first paint; changeEvent rebuilds it later.
    BuildMarkImage();
}

void CNBTemplateFieldTable::BuildMarkImage() {
    m_mark = QImage(kFieldTableMarkSize, kFieldTableMarkSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the loop below writes only the set ones.
    m_mark.fill(Qt::transparent);
    const QRgb ink = palette().color(QPalette::WindowText).rgb();
    for (int32_t y = 0; y < kFieldTableMarkSize; ++y) {
        for (int32_t x = 0; x < kFieldTableMarkSize; ++x) {
            // The highest bit is the leftmost pixel: x 0 tests bit 31 and x 31 tests bit 0.
            if ((kFieldTableMarkRows[y] & PowerOfTwo(kFieldTableMarkSize - 1 - x)) != 0) {
                m_mark.setPixel(x, y, ink);
            }
        }
    }
}

void CNBTemplateFieldTable::changeEvent(QEvent* event) {
    CDraggableStringTable::changeEvent(event);
    // The ink is baked into the image, so a new palette would otherwise leave the mark in the old
    // colour.
    if (event->type() == QEvent::PaletteChange) {
        BuildMarkImage();
    }
}

// The vector is kept by address, not copied: it must outlive the table or be replaced by another
// call. Ticks and swaps need only a repaint, since rows find their entries by position.
void CNBTemplateFieldTable::SetEntries(CNBTemplateEntries* entries) {
    m_pEntries = entries;
    DeleteAllItems();
    const size_t rows = entries != nullptr ? entries->size() : 0;
    for (size_t row = 0; row < rows; ++row) {
        InsertItem(static_cast<int32_t>(row), "");
    }
    viewport()->update();
}

void CNBTemplateFieldTable::SetContext(const CNBLookup* lookup, int32_t kind) {
    m_pLookup = lookup;
    m_nKind = kind;
    viewport()->update();
}

CNBString CNBTemplateFieldTable::RowName(int32_t row) const {
    CNBString name;
    if (m_pEntries != nullptr && m_pLookup != nullptr && row >= 0 &&
        static_cast<size_t>(row) < m_pEntries->size()) {
        const int32_t key = (*m_pEntries)[static_cast<size_t>(row)].m_nFieldKey;
        // An empty column is not looked up at all, and a failed lookup has its output cleared, so
        // neither shows a stray name.
        if (key != kTemplateEmptyColumn && !m_pLookup->GetFieldName(m_nKind, key, name, false)) {
            name.Empty();
        }
    }
    return name;
}

const char* CNBTemplateFieldTable::RowValue(int32_t) const {
    return "";
}

// Each column takes its left edge but not its right one. With unscrolled columns of 20 and 120
// pixels, x 19 gives 0, x 20 gives 1 and x 140 gives -1. A point left of the first column gives -1
// too.
int32_t CNBTemplateFieldTable::ColumnAt(int32_t x) const {
    for (int32_t column = 0; column < header()->count(); ++column) {
        const int32_t left = header()->sectionViewportPosition(column);
        if (x >= left && x < left + header()->sectionSize(column)) {
            return column;
        }
    }
    return -1;
}

// The header gives the horizontal extent and the row's visual rectangle the vertical one, so the
// cell follows scrolling both ways.
QRect CNBTemplateFieldTable::CellRect(int32_t row, int32_t column) const {
    const QRect rowRect = visualRect(Model().index(row, 0));
    return QRect(header()->sectionViewportPosition(column), rowRect.top(),
                 header()->sectionSize(column), rowRect.height());
}

// A row can be dragged from anywhere right of the mark, the blank space past the last column
// included. ColumnAt returns -1 on either side of the columns, so the x test is what rules out the
// left side. With a 20 pixel mark column first, x 10 is no handle, but x 60 and x 200 are.
bool CNBTemplateFieldTable::IsDragHandle(QPoint at) const {
    const int32_t column = ColumnAt(at.x());
    return m_pEntries != nullptr && !m_pEntries->empty() &&
           (column > m_nMarkColumn || column < 0) &&
           at.x() >= header()->sectionViewportPosition(m_nMarkColumn) +
                         header()->sectionSize(m_nMarkColumn);
}

void CNBTemplateFieldTable::SwapRowEntries(int32_t a, int32_t b) {
    if (m_pEntries == nullptr || a < 0 || b < 0 || static_cast<size_t>(a) >= m_pEntries->size() ||
        static_cast<size_t>(b) >= m_pEntries->size()) {
        return;
    }
    // Field key and selected flag travel together. Dragging B down to the end of A B C D E swaps
    // it with each neighbour in turn and gives A C D E B.
    std::swap((*m_pEntries)[static_cast<size_t>(a)], (*m_pEntries)[static_cast<size_t>(b)]);
}

void CNBTemplateFieldTable::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A press on the mark ends here without reaching the base class, so ticking neither starts a
    // drag nor changes the selection.
    if (event->button() == Qt::LeftButton && index.isValid() && m_pEntries != nullptr &&
        static_cast<size_t>(index.row()) < m_pEntries->size() &&
        ColumnAt(at.x()) == m_nMarkColumn) {
        CNBTemplateEntry& entry = (*m_pEntries)[static_cast<size_t>(index.row())];
        entry.m_nSelected = entry.m_nSelected != 0 ? 0 : 1;
        // The rectangle is widened to the left edge and past the right one because drawRow paints
        // the row across the whole viewport.
        viewport()->update(visualRect(index).adjusted(-visualRect(index).left(), 0, width(), 0));
        // Sent after the flag has changed, so a receiver reads the new state from the entries.
        emit EntryToggled(index.row());
        event->accept();
        return;
    }
    CDraggableStringTable::mousePressEvent(event);
}

void CNBTemplateFieldTable::mouseMoveEvent(QMouseEvent* event) {
    CDraggableStringTable::mouseMoveEvent(event);
    // The base class goes first, so the hand replaces a cursor it may have set; during a drag its
    // cursor is left alone.
    if (!IsDragging() && indexAt(event->position().toPoint()).isValid() &&
        ColumnAt(event->position().toPoint().x()) == m_nMarkColumn) {
        viewport()->setCursor(Qt::PointingHandCursor);
    }
}

void CNBTemplateFieldTable::paintEvent(QPaintEvent* event) {
    CDraggableStringTable::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(QPen(Qt::black, 1));
    // One line on the last pixel of each column up to the mark, drawn over the rows and on down to
    // the bottom of the viewport. Unscrolled, the export list gets one at x 19, the import list at
    // 154 and 175.
    for (int32_t column = 0; column <= m_nMarkColumn && column < header()->count(); ++column) {
        const int32_t x =
            header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
        painter.drawLine(x, 0, x, viewport()->height());
    }
}

// Paints the row as a whole from its entry, not from the items, whose texts are blank. The order
// matters: background, focus frame, then mark and texts on top.
void CNBTemplateFieldTable::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const int32_t row = index.row();
    if (m_pEntries == nullptr || row < 0 || static_cast<size_t>(row) >= m_pEntries->size()) {
        return;
    }
    const bool selected = selectionModel()->rowIntersectsSelection(row, QModelIndex());
    QRect rowRect = option.rect;
    rowRect.setLeft(0);
    // QRect's right edge is inclusive, hence the minus one.
    rowRect.setRight(viewport()->width() - 1);
    painter->fillRect(rowRect, palette().color(selected ? QPalette::Highlight : QPalette::Base));
    if (currentIndex().row() == row && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rowRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    // The same painter may go on to other rows, so the pen and the smoothing hint set below are
    // undone at the end.
    painter->save();
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    if ((*m_pEntries)[static_cast<size_t>(row)].m_nSelected != 0) {
        const QRect cell = CellRect(row, m_nMarkColumn);
        // Centres the 14 pixel mark: a 20 pixel column leaves (20 - 14) / 2 = 3 pixels on its
        // left, and 21 pixels also give 3, as the division rounds down.
        const QRect mark(cell.left() + (cell.width() - kFieldTableMarkShown) / 2,
                         cell.top() + (cell.height() - kFieldTableMarkShown) / 2,
                         kFieldTableMarkShown, kFieldTableMarkShown);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(mark, m_mark);
    }
    // The text is shortened to the inset width, so a 120 pixel column leaves 114 for it and a
    // longer name ends in an ellipsis.
    auto drawText = [&](int32_t column, const QString& text, Qt::Alignment align) {
        const QRect cell =
            CellRect(row, column).adjusted(kFieldTableTextInset, 0, -kFieldTableTextInset, 0);
        painter->drawText(cell, Qt::TextSingleLine | Qt::AlignVCenter | align,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, cell.width()));
    };
    const int32_t format = Model().ColumnFormat(GetNameColumn());
    drawText(GetNameColumn(), NBToQString(RowName(row)),
             format == kListFormatCenter  ? Qt::AlignHCenter
             : format == kListFormatRight ? Qt::AlignRight
                                          : Qt::AlignLeft);
    // With the mark in column 0 there is no value column, and drawing one would put text over the
    // mark.
    if (m_nMarkColumn > 0) {
        drawText(0, NBToQString(RowValue(row)), Qt::AlignRight);
    }
    painter->restore();
}

CExportTable::CExportTable(QWidget* parent) : CNBTemplateFieldTable(parent, 0) {}

// The constructor does not call this, so the owner must do so before the list is shown.
void CExportTable::InsertColumns() {
    InsertColumn(0, "", kListFormatLeft, 20);
    InsertColumn(1, "", kListFormatLeft, 120);
}

CImportTable::CImportTable(QWidget* parent) : CNBTemplateFieldTable(parent, 1) {}

void CImportTable::InsertColumns() {
    InsertColumn(0, "", kListFormatRight, 155);
    InsertColumn(1, "", kListFormatLeft, 21);
    InsertColumn(2, "", kListFormatLeft, 155);
}

const char* CImportTable::RowValue(int32_t row) const {
    // The item data is an address stored as an integer; the text it points to must live as long as
    // the row can be painted.
    const auto* value = reinterpret_cast<const char*>(GetItemData(row));
    return value != nullptr ? value : "";
}
