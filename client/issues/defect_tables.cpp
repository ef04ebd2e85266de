/*
 * Shows an issue's events, its modification log and lists of file attachments as read-only tables.
 * Each model turns a row and column into text in CellText, and both the shared model base and the
 * delegate that paints the cells draw on that one method. The models hold pointers to the records,
 * not copies, so the records must outlive their rows or the model must be refilled or cleared
 * first. AddColumns hands the document to the model and sets the column widths; without a
 * document, names fall back to fixed texts and dates to local time. Refilling a model resets it,
 * which the table reports as a selection of -1.
 */
#include "client/issues/defect_tables.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>

#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/resources.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/defect_workflow.h"

namespace {

// Line breaks in a text are drawn as spaces, because the rows have one fixed height. The
// horizontal alignment is added for each column when painting.
constexpr int kDefectCellTextFlags = Qt::TextSingleLine | Qt::AlignVCenter;

// Below these a size is shown in bytes, then in KiB, then in MiB.
constexpr uint32_t kDefectSizeBytesLimit = 100000;
constexpr uint32_t kDefectSizeKiloLimit = 10000000;

// A format other than right or center counts as left.
Qt::Alignment DefectColumnAlignment(int32_t format) {
    switch (format) {
        case kDefectColumnRight:
            return Qt::AlignRight;
        case kDefectColumnCenter:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

// Lets the cell code run before a document is set: callers get null and use their fallback.
const CNBLookup* DocumentLookup(const CDBDoc* document) {
    return document ? document->GetLookup() : nullptr;
}

// The lookup's name of a user, or "Unknown".
CNBString DefectTableUserName(const CDBDoc* document, int32_t userId) {
    CNBString name;
    if (const CNBLookup* lookup = DocumentLookup(document)) {
        CNBFieldValue value;
        value.m_nValue = userId;
        lookup->GetItemText(name, value, kItemKindUser, false);
    }
    // Covers both a missing lookup and an id for which the lookup gave no text.
    if (name.IsEmpty()) {
        name.Assign("Unknown");
    }
    return name;
}

}  // namespace

// ---------------------------------------------------------------- models

CDefectTableModel::CDefectTableModel(std::vector<CColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

// Qt also asks for the children of a cell. In a flat table a valid parent has none, so the answer
// must be 0 here and in columnCount.
int CDefectTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GetRowCount();
}

int CDefectTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CDefectTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return QVariant();
    }
    // The delegate paints from CellText directly, so these roles serve other readers of the model.
    // A role not listed gets an empty value, which tells Qt to use its default.
    switch (role) {
        case Qt::DisplayRole:
            return NBToQString(CellText(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(DefectColumnAlignment(ColumnFormat(index.column())) |
                                       Qt::AlignVCenter);
        default:
            return QVariant();
    }
}

QVariant CDefectTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return QVariant();
    }
    return NBToQString(m_columns[static_cast<size_t>(section)].heading);
}

int32_t CDefectTableModel::ColumnFormat(int32_t column) const {
    return column >= 0 && column < columnCount() ? m_columns[static_cast<size_t>(column)].format
                                                 : kDefectColumnLeft;
}

// Announces new contents for the same number of rows, as after a sort. Added or removed rows need
// a reset or the insert and remove calls instead. With no rows there is no valid index to report,
// hence the check.
void CDefectTableModel::RefreshCells() {
    if (GetRowCount() > 0) {
        emit dataChanged(index(0, 0), index(GetRowCount() - 1, columnCount() - 1));
    }
}

CDefectEventTableModel::CDefectEventTableModel(QObject* parent)
    : CDefectTableModel({{"", 20, kDefectColumnLeft},
                         {"Event", 53, kDefectColumnLeft},
                         {"Date", 67, kDefectColumnLeft},
                         {"Who", 114, kDefectColumnLeft},
                         {"Other Information", 228, kDefectColumnLeft}},
                        parent) {}

// Column 0 carries only the attachment icon: CellText has no case for it, so its text stays empty.
QVariant CDefectEventTableModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DecorationRole && index.column() == 0) {
        const CDefectEvent* event = GetEventAt(index.row());
        if (event && event->GetFileAttachmentCount() > 0) {
            return NBLoadIcon(kIconEventAttachments);
        }
        return QVariant();
    }
    return CDefectTableModel::data(index, role);
}

// Access is looked up by the event's definition id together with the field number, so the same
// field can be hidden for one kind of event and shown for another. Without a security list no
// field counts as hidden.
bool CDefectEventTableModel::IsFieldHidden(const CDefectEvent& event, int32_t fieldNumber) const {
    const CFieldSecurityList* security = m_pDocument ? m_pDocument->GetFieldSecurity() : nullptr;
    return security &&
           security->GetAccessLevel(MakeFieldKey(event.GetEventDefinitionID(), fieldNumber),
                                    m_nSettingKind) == kFieldAccessHidden;
}

CNBString CDefectEventTableModel::CellText(int32_t row, int32_t column) const {
    CNBString text;
    const CDefectEvent* event = GetEventAt(row);
    if (!event) {
        return text;
    }
    const CWorkflow* workflow = m_pDocument ? m_pDocument->GetWorkflow() : nullptr;
    switch (column) {
        case 1: {
            // The fallback is set first and stays when there is no workflow to ask for a name.
            CNBString name("Unknown Event");
            if (workflow) {
                workflow->GetEventName(name, event->GetEventDefinitionID());
            }
            // Events below the top level are marked by two leading underscores: "Comment" is shown
            // as "__Comment".
            if (!event->IsTopLevel()) {
                text.Assign("__");
            }
            text += name;
            break;
        }
        case 2:
            if (event->GetDate().IsSet() && !IsFieldHidden(*event, kEventFieldDate)) {
                event->GetDate().FormatForDisplay(text, true, false, false, false, false);
            }
            break;
        case 3:
            // A hidden user leaves the cell empty, which keeps it distinct from "Unknown" for a
            // user who could not be named.
            if (!IsFieldHidden(*event, kEventFieldBy)) {
                text = DefectTableUserName(m_pDocument, event->GetUserID());
            }
            break;
        case 4:
            event->FormatEventText(text, DocumentLookup(m_pDocument),
                                   m_pDocument ? m_pDocument->GetFieldSecurity() : nullptr,
                                   workflow);
            break;
        default:
            break;
    }
    return text;
}

// Rebuilds the rows between the two reset calls, so that views never read a half-filled list. A
// null issue leaves the table empty, which is how Clear works.
void CDefectEventTableModel::FillEvents(const CDefect* issue) {
    beginResetModel();
    m_events.clear();
    // Events are numbered from 1 while rows count from 0. Null events are skipped, so a row is not
    // simply the event number less one: if event 2 of 3 is null, event 3 stands in row 1. Use
    // GetEventAt and FindEvent to go between them.
    for (int32_t i = 1; issue && i <= issue->GetEventCount(); ++i) {
        if (CDefectEvent* event = issue->GetEvent(i)) {
            m_events.push_back(event);
        }
    }
    endResetModel();
}

void CDefectEventTableModel::Clear() {
    FillEvents(nullptr);
}

CDefectEvent* CDefectEventTableModel::GetEventAt(int32_t row) const {
    return row >= 0 && row < GetRowCount() ? m_events[static_cast<size_t>(row)] : nullptr;
}

// Compares addresses, so an equal copy of an event is not found. A null event gives -1, as does
// one that is not in the table.
int32_t CDefectEventTableModel::FindEvent(const CHVEvent* event) const {
    const auto at = std::find(m_events.begin(), m_events.end(), event);
    return at == m_events.end() || !event ? -1 : static_cast<int32_t>(at - m_events.begin());
}

CDefectLogTableModel::CDefectLogTableModel(QObject* parent)
    : CDefectTableModel({{"Date", 116, kDefectColumnLeft},
                         {"Who", 110, kDefectColumnLeft},
                         {"Information about the modification", 256, kDefectColumnLeft}},
                        parent) {}

CNBString CDefectLogTableModel::CellText(int32_t row, int32_t column) const {
    CNBString text;
    const CDefectHistoryEvent* entry = GetEntryAt(row);
    if (!entry) {
        return text;
    }
    switch (column) {
        case 0:
            if (entry->GetDate().IsSet()) {
                // The stored time is converted for display by the document's lookup, or to this
                // machine's local time when there is no lookup. The entry itself stays unchanged.
                CHVDateTime shown;
                if (const CNBLookup* lookup = DocumentLookup(m_pDocument)) {
                    lookup->ConvertToUserTime(entry->GetDate(), shown);
                } else {
                    entry->GetDate().ToLocal(shown);
                }
                shown.FormatDateTime(text, false, false);
            }
            break;
        case 1:
            text = DefectTableUserName(m_pDocument, entry->GetUserId());
            break;
        case 2:
            text.AssignString(entry->GetText());
            break;
        default:
            break;
    }
    return text;
}

// The row count is taken once, inside the reset, because Qt must be told of a change in rows.
// Entries added to the list afterwards appear only after another SetHistory.
void CDefectLogTableModel::SetHistory(CDefectHistoryList* history) {
    beginResetModel();
    m_pHistory = history;
    m_nRows = history ? static_cast<int32_t>(history->GetCount()) : 0;
    endResetModel();
}

CDefectHistoryEvent* CDefectLogTableModel::GetEntryAt(int32_t row) const {
    // The list is shared with the issue and may have become shorter since SetHistory took the
    // count, so the row is checked against both the stored and the present count.
    if (!m_pHistory || row < 0 || row >= m_nRows ||
        static_cast<int64_t>(row) >= static_cast<int64_t>(m_pHistory->GetCount())) {
        return nullptr;
    }
    // The list counts from 1: row 0 is entry 1.
    return m_pHistory->GetEventAt(static_cast<ArrayIndexT>(row + 1));
}

CFileAttachmentTableModel::CFileAttachmentTableModel(const char* nameHeading, QObject* parent)
    : CDefectTableModel({{nameHeading, 124, kDefectColumnLeft},
                         {"Last Modified", 80, kDefectColumnLeft},
                         {"Size", 60, kDefectColumnLeft}},
                        parent) {}

CNBString CFileAttachmentTableModel::DisplayFileName(const CNBString& stored) {
    // Windows clients store "\" paths, Linux ones "/".
    const char* text = stored.GetText();
    // Moves past each separator in turn, so it ends up behind the last one: "C:\logs\a.txt" and
    // "/logs/a.txt" both give "a.txt". A name without separators is returned whole, and one ending
    // in a separator gives an empty text.
    const char* name = text;
    for (const char* p = text; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    return CNBString(name);
}

// The division drops the remainder. 99999 is shown as "99999", 100000 as "97K", 9999999 as "9765K"
// and 10000000 as "9MB". The limits are round decimal numbers while the units are powers of 1024,
// so the figure does not start at 1 when the unit changes.
CNBString CFileAttachmentTableModel::FormatFileSize(uint32_t bytes) {
    CNBString text;
    if (bytes < kDefectSizeBytesLimit) {
        text.Format(16, "%u", bytes);
    } else if (bytes < kDefectSizeKiloLimit) {
        text.Format(16, "%uK", bytes / 1024u);
    } else {
        text.Format(16, "%uMB", bytes / 1048576u);
    }
    return text;
}

CNBString CFileAttachmentTableModel::CellText(int32_t row, int32_t column) const {
    CNBString text;
    const CFileAttachment* attachment = GetAttachmentAt(row);
    if (!attachment) {
        return text;
    }
    switch (column) {
        case 0:
            text = DisplayFileName(attachment->GetFileName());
            break;
        case 1:
            // An unset date leaves the cell empty.
            if (attachment->GetDateModified().IsSet()) {
                attachment->GetDateModified().FormatForDisplay(text, true, false, false, false,
                                                               false);
            }
            break;
        case 2:
            text = FormatFileSize(attachment->GetFileSize());
            break;
        default:
            break;
    }
    return text;
}

int32_t CFileAttachmentTableModel::ShowAttachments(const CReportedByRecord* record) {
    return ShowAttachmentList(record != nullptr ? &record->GetFileAttachments() : nullptr);
}

// Returns the number of rows shown, which can be less than the list's entry count: three entries
// of which one is deleted give 2. A null list empties the table.
int32_t CFileAttachmentTableModel::ShowAttachmentList(const CFileAttachmentList* attachments) {
    beginResetModel();
    m_attachments.clear();
    for (int32_t i = 1; attachments && i <= attachments->GetEntryCount(); ++i) {
        CFileAttachment* attachment = attachments->GetAt(i);
        if (attachment && !attachment->IsDeleted()) {
            m_attachments.push_back(attachment);
        }
    }
    endResetModel();
    return GetRowCount();
}

void CFileAttachmentTableModel::Clear() {
    ShowAttachments(nullptr);
}

// Inserts one row instead of resetting the model, so the user's selection survives. The new row's
// number is the old count, and it must be announced before the list grows.
void CFileAttachmentTableModel::AppendAttachment(CFileAttachment* attachment) {
    if (!attachment) {
        return;
    }
    const int row = GetRowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_attachments.push_back(attachment);
    endInsertRows();
}

// Finds the row by address and removes only the pointer, not the attachment it points to. The
// result is false, and nothing changes, for null or for an attachment that is not shown.
bool CFileAttachmentTableModel::DeleteRowByData(const CFileAttachment* attachment) {
    const auto at = std::find(m_attachments.begin(), m_attachments.end(), attachment);
    if (!attachment || at == m_attachments.end()) {
        return false;
    }
    // The row number is worked out before the erase, which invalidates the iterator.
    const int row = static_cast<int>(at - m_attachments.begin());
    beginRemoveRows(QModelIndex(), row, row);
    m_attachments.erase(at);
    endRemoveRows();
    return true;
}

CFileAttachment* CFileAttachmentTableModel::GetAttachmentAt(int32_t row) const {
    return row >= 0 && row < GetRowCount() ? m_attachments[static_cast<size_t>(row)] : nullptr;
}

// ---------------------------------------------------------------- drawing

CDefectTableDelegate::CDefectTableDelegate(CDefectTable& table)
    : QStyledItemDelegate(&table), m_table(table) {}

void CDefectTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = m_table.palette();
    // An enabled table uses the active colors even while its window is in the background, so the
    // selected row keeps its highlight.
    const QPalette::ColorGroup group = m_table.isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The view uses the same painter for the following cells, so pen and font must be put back. An
    // early return added below would have to call restore as well.
    painter->save();
    painter->fillRect(option.rect,
                      palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
    // Qt marks only the current cell; the frame goes round the whole current row.
    const QModelIndex current = m_table.currentIndex();
    if (m_table.hasFocus() && current.isValid() && current.row() == index.row()) {
        const QColor frameColor =
            palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        QPen pen(frameColor, 1, Qt::DotLine);
        painter->setPen(pen);
        const QRect cell = option.rect;
        const int lastColumn = m_table.TableModel().columnCount() - 1;
        // Each cell of the current row draws its top and bottom edge, and only the first and last
        // column add a side. Together the pieces form one frame around the row.
        painter->drawLine(cell.topLeft(), cell.topRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        if (index.column() == 0) {
            painter->drawLine(cell.topLeft(), cell.bottomLeft());
        }
        if (index.column() == lastColumn) {
            painter->drawLine(cell.topRight(), cell.bottomRight());
        }
    }
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        // The icon is at most 16 pixels square and shrinks with lower rows: a row 12 pixels high
        // gets a 12 by 12 icon.
        const int32_t side = std::min(option.rect.height(), 16);
        icon.paint(painter, QRect(option.rect.topLeft(), QSize(side, side)));
    }
    const CDefectTableModel& model = m_table.TableModel();
    const QString text = NBToQString(model.CellText(index.row(), index.column()));
    if (!text.isEmpty()) {
        const QRect area = option.rect.adjusted(kDefectCellTextInset, 0, 0, 0);
        painter->setFont(option.font);
        painter->setPen(
            palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // A text too wide for the column ends in an ellipsis. The width is that of the inset area,
        // so the cut agrees with where the text is drawn.
        painter->drawText(
            area, kDefectCellTextFlags | DefectColumnAlignment(model.ColumnFormat(index.column())),
            option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

// ---------------------------------------------------------------- tables

CDefectTable::CDefectTable(CDefectTableModel* model, QWidget* parent)
    : QTableView(parent), m_pModel(model), m_pHeader(new CCustomHdrCtrl(this)) {
    // The derived tables create their model without a parent. From here on the table owns it and
    // deletes it.
    m_pModel->setParent(this);
    // This must come before the disconnect below, since it is this call that makes the table view
    // connect its own handlers to the header.
    setHorizontalHeader(m_pHeader);
    m_pHeader->setStretchLastSection(false);
    // Columns can be dragged down to no width at all.
    m_pHeader->setMinimumSectionSize(0);
    m_pHeader->setSectionsClickable(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows share one height, 4 pixels more than the font: a font 15 pixels high gives rows of 19.
    // GetCountPerPage relies on this being uniform.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new CDefectTableDelegate(*this));
    // Setting the model creates the selection model, so the connection to selectionChanged has to
    // come after it. Replacing the model later would leave that connection on the old selection
    // model.
    setModel(m_pModel);
    // A column being dragged wider shows its cut texts at once.
    connect(m_pHeader, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
    // The table view answers a divider double-click with its own fit over every row.
    disconnect(m_pHeader, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(m_pHeader, &QHeaderView::sectionHandleDoubleClicked, this,
            &CDefectTable::AutoFitColumn);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectedRowChanged(GetSelectedIndex()); });
    // A refill drops the selection without selectionChanged.
    connect(m_pModel, &QAbstractItemModel::modelReset, this,
            [this] { emit SelectedRowChanged(-1); });
}

// Call this before filling the table, so that the cells have a document to take names from.
// Calling it again puts columns the user has dragged back to their starting widths.
void CDefectTable::AddColumns(CDBDoc* document) {
    m_pModel->SetDocument(document);
    const auto& columns = m_pModel->Columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        setColumnWidth(static_cast<int>(i), columns[i].width);
    }
}

// AutoFitColumn asks this first and leaves a column alone when the answer is false. Here each
// column may be fitted.
bool CDefectTable::IsMeasuredColumn(int32_t) const {
    return true;
}

int32_t CDefectTable::GetTopIndex() const {
    if (GetItemCount() == 0) {
        return -1;
    }
    // rowAt gives -1 when no row lies at the top of the viewport. The table is not empty at this
    // point, so the first row is used instead.
    const int row = rowAt(0);
    return row < 0 ? 0 : row;
}

// Counts only rows that fit whole: a viewport 200 pixels high with rows of 19 gives 10.
int32_t CDefectTable::GetCountPerPage() const {
    const int rowHeight = verticalHeader()->defaultSectionSize();
    return rowHeight > 0 ? std::max(0, viewport()->height() / rowHeight) : 0;
}

// Returns the topmost selected row, or -1 without a selection. The selection model promises no
// order, so the lowest number is searched for.
int32_t CDefectTable::GetSelectedIndex() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    int32_t first = -1;
    for (const QModelIndex& index : rows) {
        if (first < 0 || index.row() < first) {
            first = index.row();
        }
    }
    return first;
}

void CDefectTable::SelectRow(int32_t row) {
    if (row < 0 || row >= GetItemCount()) {
        // A row out of range, such as -1, is the way to deselect. The current cell stays where it
        // was.
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_pModel->index(row, 0);
    // Moves the current cell and the selection together, so the focus frame the delegate draws
    // lies on the selected row.
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

// Fits the column to the rows in view only, so that a long list need not be formatted as a whole
// for one double-click. Texts further down may still be cut off after this.
void CDefectTable::AutoFitColumn(int32_t column) {
    if (column < 0 || column >= m_pModel->columnCount() || !IsMeasuredColumn(column)) {
        return;
    }
    m_nAutoFitColumn = column;
    m_pHeader->m_nAutosizeColumn = column;
    const int32_t top = GetTopIndex();
    // With row 20 on top, 10 rows to a page and 200 rows, the last row measured is 29; with 3 rows
    // and row 0 on top it is 2. At least one row is measured even if the viewport is lower than a
    // row. An empty table has a top of -1, which stops the loop at once.
    const int32_t last = top + std::min(std::max(GetCountPerPage(), 1), GetItemCount()) - 1;
    const QFontMetrics metrics = fontMetrics();
    // Starting from the present width means that a fit can widen a column but not narrow it.
    int32_t width = columnWidth(column);
    for (int32_t row = std::max(top, 0); top >= 0 && row <= last && row < GetItemCount(); ++row) {
        const QString text = NBToQString(m_pModel->CellText(row, column));
        if (!text.isEmpty()) {
            width = std::max(width, metrics.horizontalAdvance(text) + kDefectAutoFitMargin);
        }
    }
    if (width > columnWidth(column)) {
        setColumnWidth(column, width);
    }
    m_nAutoFitColumn = -1;
    viewport()->update();
}

CDefectEventTable::CDefectEventTable(QWidget* parent)
    : CDefectTable(new CDefectEventTableModel, parent) {
    // Nothing sorts the events: their header is not a row of buttons.
    Header().setSectionsClickable(false);
}

// The cast holds because the constructor creates this type of model. The same goes for Model in
// the other two tables.
CDefectEventTableModel& CDefectEventTable::Model() const {
    return static_cast<CDefectEventTableModel&>(TableModel());
}

// Selects the last event after a fill. Listeners to SelectedRowChanged first get -1 from the reset
// and then the last row; for an issue without events the -1 is all they get.
void CDefectEventTable::FillEvents(const CDefect* issue) {
    Model().FillEvents(issue);
    if (GetItemCount() > 0) {
        SelectRow(GetItemCount() - 1);
    }
}

bool CDefectEventTable::SelectEvent(const CHVEvent* event) {
    const int32_t row = Model().FindEvent(event);
    // An event that is not in the table leaves the present selection as it is.
    if (row < 0) {
        return false;
    }
    SelectRow(row);
    return true;
}

CDefectLogTable::CDefectLogTable(QWidget* parent)
    : CDefectTable(new CDefectLogTableModel, parent) {}

CDefectLogTableModel& CDefectLogTable::Model() const {
    return static_cast<CDefectLogTableModel&>(TableModel());
}

// The new list is sorted straight away, so the column and direction the user chose earlier carry
// over to it.
void CDefectLogTable::SetHistory(CDefectHistoryList* history) {
    Model().SetHistory(history);
    SortHistory();
    viewport()->update();
}

void CDefectLogTable::SortHistory() {
    // Sort columns count from 1 in this class and in the list's sort kind, but from 0 in the
    // header: sorting by "Who" is 2 here and 1 there.
    Header().m_nSortColumn = static_cast<int16_t>(m_nSortColumn - 1);
    Header().viewport()->update();
    CDefectHistoryList* history = Model().GetHistory();
    // Unsorted, every entry compares equal: the issue's order stays.
    if (!history || m_nSortColumn == kSortNone) {
        return;
    }
    const CDBDoc* document = Model().GetDocument();
    history->SetSortKind(m_nSortColumn);
    history->SetSortDirection(m_nSortDirection);
    // The lookup is lent to the list for the sort alone and taken back afterwards, so the list
    // does not hold a pointer into a document that may go away.
    history->SetLookup(document ? document->GetLookup() : nullptr);
    history->Sort();
    history->SetLookup(nullptr);
    // The sort reorders the list itself, and the model reads it by position, so repainting the
    // cells is enough. The selection stays on its row number, whichever entry now stands there.
    Model().RefreshCells();
}

void CDefectLogTable::OnHeaderClick(int32_t column) {
    // The bound is the last of the model's three columns and must grow with them if a column is
    // added.
    if (column < 0 || column > 2) {
        return;
    }
    m_nSortColumn = column + 1;
    // Each accepted click flips the direction, whichever column it falls on: after an ascending
    // sort, a click on column 1 sorts by kind 2, descending.
    m_nSortDirection = m_nSortDirection == kSortAscending ? kSortDescending : kSortAscending;
    SortHistory();
    viewport()->update();
}

CFileAttachmentTable::CFileAttachmentTable(QWidget* parent)
    : CFileAttachmentTable("File Name", parent) {}

CFileAttachmentTable::CFileAttachmentTable(const char* nameHeading, QWidget* parent)
    : CDefectTable(new CFileAttachmentTableModel(nameHeading), parent) {
    // Attachments stay in the order of their list, so the header does not react to clicks.
    Header().setSectionsClickable(false);
}

CFileAttachmentTableModel& CFileAttachmentTable::Model() const {
    return static_cast<CFileAttachmentTableModel&>(TableModel());
}

// Passes on the number of rows shown, without the attachments marked as deleted.
int32_t CFileAttachmentTable::ShowAttachments(const CReportedByRecord* record) {
    return Model().ShowAttachments(record);
}

int32_t CFileAttachmentTable::ShowAttachmentList(const CFileAttachmentList* attachments) {
    return Model().ShowAttachmentList(attachments);
}

void CFileAttachmentTable::AppendAttachment(CFileAttachment* attachment) {
    Model().AppendAttachment(attachment);
    viewport()->update();
}

// True means that the attachment had a row and the row is gone.
bool CFileAttachmentTable::DeleteRowByData(const CFileAttachment* attachment) {
    return Model().DeleteRowByData(attachment);
}
