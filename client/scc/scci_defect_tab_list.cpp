/*
 * Holds the rows of an issue's source files, finds a row by file name or by the path
 * source-control operations use, and draws the cells. A row's item data is a pointer to its
 * SCCFileRecord; the list borrows the records and does not delete them. Names the provider does
 * not control are kept in a set beside the rows, and the delegate reads that set to grey them. Two
 * lookup maps are built on first use, and whatever adds, replaces or removes rows must invalidate
 * them, since they store row numbers.
 */
#include "client/scc/scci_defect_tab_list.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_result.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/widgets/control_text.h"
#include "model/items/scc_file_record.h"

namespace scci_defect_tab_list {

constexpr int32_t kCellInset = 2;

}  // namespace scci_defect_tab_list

using namespace scci_defect_tab_list;

CSCCIDefectTabListCtrl::CSCCIDefectTabListCtrl(QWidget* parent) : CNBListCtrl(parent) {
    // The delegate makes this list its QObject parent, which deletes it; setItemDelegate itself
    // takes no ownership.
    setItemDelegate(new CSCCIDefectTabListDelegate(*this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // Row order carries meaning (see InsertFileRow) and the lookup maps store row numbers, so the
    // view must not reorder rows by itself.
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
    setTextElideMode(Qt::ElideRight);
}

CSCCIDefectTabListCtrl::~CSCCIDefectTabListCtrl() = default;

// Key for the name map: "src/a.c" and "src\a.c" become the same key, while letter case still
// counts. The unavailable set uses the raw name instead, so the two kinds of key must not be
// mixed.
std::string CSCCIDefectTabListCtrl::NormalizedName(const CNBString& name) {
    std::string text(name.GetText(), static_cast<size_t>(name.GetLength()));
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

SCCFileRecord* CSCCIDefectTabListCtrl::GetRecord(int32_t row) const {
    return reinterpret_cast<SCCFileRecord*>(GetItemData(row));
}

// Looks up the exact text of column 0, so that text must stay the name that was put in the set. A
// row out of range counts as available.
bool CSCCIDefectTabListCtrl::IsFileUnavailable(int32_t row) const {
    if (row < 0 || row >= GetItemCount()) {
        return false;
    }
    const CNBString name = GetItemText(row, 0);
    return m_unavailable.count(std::string(name.GetText(), name.GetLength())) != 0;
}

CNBString CSCCIDefectTabListCtrl::GetOperationPath(int32_t row) const {
    return OperationPathOf(GetItemText(row, 0));
}

// Turns a listed name into the path operations work on. Perforce names are mapped whole. For PVCS
// only the folder is mapped and the file name is put back: if the folder maps to "C:/work/src" and
// the file is "a.c", the result is "C:\work\src\a.c". Other providers use the name as it stands.
CNBString CSCCIDefectTabListCtrl::OperationPathOf(const CNBString& fileName) const {
    CNBString name = fileName;
    const int32_t kind = NBSCCProviderKindOf(m_pController);
    if (kind == kSCCProviderPerforce) {
        CNBString local;
        m_pController->GetLocalPathFromProviderPath(&name, &local);
        return local;
    }
    if (kind == kSCCProviderPVCS) {
        CNBString folder;
        CNBString file;
        CSourceTreeControllerBase::SplitFilename3(&name, &folder, &file);
        CNBString local;
        m_pController->GetLocalPathFromProviderPath(&folder, &local);
        local += "\\";
        local += file;
        local.ReplaceChar('/', '\\');
        return local;
    }
    return name;
}

bool CSCCIDefectTabListCtrl::IsProviderFile(const CNBString& fileName) const {
    if (m_pController == nullptr) {
        return false;
    }
    CNBString path = fileName;
    const int32_t kind = NBSCCProviderKindOf(m_pController);
    // PVCS is asked with a leading slash, so "src/a.c" is looked up as "/src/a.c"; the listed name
    // itself is not changed.
    if (kind == kSCCProviderPVCS && (path.IsEmpty() || path.GetAt(0) != '/')) {
        path.Insert("/", 0);
    } else if (kind == kSCCProviderPerforce) {
        CNBString local;
        m_pController->GetLocalPathFromProviderPath(&path, &local);
        path = local;
    }
    // The result object is not read afterwards; the return value alone decides whether the file
    // counts as controlled.
    CSCCIResult result;
    return m_pController->IsFileControlled(&path, &result);
}

int32_t CSCCIDefectTabListCtrl::InsertFileRow(SCCFileRecord* record) {
    if (record == nullptr) {
        return -1;
    }
    const CNBString& name = record->GetFileName();
    const bool controlled = IsProviderFile(name);
    // Controlled files go to the top and the others to the end. Inserting A, then an uncontrolled
    // X, then B gives B, A, X, so controlled files end up in reverse order of insertion.
    const int32_t row = InsertItem(controlled ? 0 : GetItemCount(), name.GetText());
    if (row < 0) {
        return -1;
    }
    SetItemData(row, reinterpret_cast<ListValue>(record));
    if (!controlled) {
        m_unavailable.insert(std::string(name.GetText(), name.GetLength()));
    }
    InvalidateRowIndex();
    return row;
}

// Replaces all rows at once without asking the provider. The caller must supply SCCFileRecord
// pointers as item data, and a set whose names match column 0 exactly.
void CSCCIDefectTabListCtrl::AssignFileRows(std::vector<CNBListRowModel::Row> rows,
                                            std::unordered_set<std::string> unavailable) {
    Model().AssignRows(std::move(rows));
    m_unavailable = std::move(unavailable);
    InvalidateRowIndex();
}

void CSCCIDefectTabListCtrl::DeleteRow(int32_t row) {
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    // The name has to be read before DeleteItem, because afterwards this index no longer refers to
    // the same row.
    const CNBString name = GetItemText(row, 0);
    m_unavailable.erase(std::string(name.GetText(), name.GetLength()));
    DeleteItem(row);
    InvalidateRowIndex();
}

void CSCCIDefectTabListCtrl::DeleteAllRows() {
    m_unavailable.clear();
    DeleteAllItems();
    InvalidateRowIndex();
}

void CSCCIDefectTabListCtrl::RefreshUnavailableFiles() {
    m_unavailable.clear();
    if (m_pController == nullptr) {
        return;
    }
    // Lent, not owned: the records are the issue's.
    SCCFileList records;
    for (int32_t row = 0; row < GetItemCount(); ++row) {
        if (SCCFileRecord* record = GetRecord(row)) {
            records.AppendItem(reinterpret_cast<ListValue>(record));
        }
    }
    // Status is requested for the whole list in one call before the loop below asks about the
    // files one by one.
    m_pController->CacheStatusForFiles(records, false);
    // Emptied before it goes out of scope, so that destroying this temporary list finds no records
    // in it.
    records.RemoveAllItems();
    for (int32_t row = 0; row < GetItemCount(); ++row) {
        const CNBString name = GetItemText(row, 0);
        if (!IsProviderFile(name)) {
            m_unavailable.insert(std::string(name.GetText(), name.GetLength()));
        }
    }
    // Names and row numbers have not changed here, so the name map stays valid; paths are computed
    // again at the next lookup.
    m_bPathIndexValid = false;
}

void CSCCIDefectTabListCtrl::InvalidateRowIndex() {
    m_bNameIndexValid = false;
    m_bPathIndexValid = false;
}

void CSCCIDefectTabListCtrl::BuildNameIndex() const {
    m_nameRows.clear();
    m_nameRows.reserve(static_cast<size_t>(GetItemCount()));
    // Walks from the last row to the first so that the lowest row wins among equal names: with
    // duplicates in rows 5 and 2, the entry for 5 is overwritten by 2.
    for (int32_t row = GetItemCount() - 1; row >= 0; --row) {
        m_nameRows[NormalizedName(GetItemText(row, 0))] = row;
    }
    m_bNameIndexValid = true;
}

void CSCCIDefectTabListCtrl::BuildPathIndex() const {
    m_pathRows.clear();
    m_pathRows.reserve(static_cast<size_t>(GetItemCount()));
    for (int32_t row = GetItemCount() - 1; row >= 0; --row) {
        const CNBString path = GetOperationPath(row);
        m_pathRows[std::string(path.GetText(), path.GetLength())] = row;
    }
    m_bPathIndexValid = true;
}

int32_t CSCCIDefectTabListCtrl::FindFileRow(const CNBString& fileName) const {
    if (!m_bNameIndexValid) {
        BuildNameIndex();
    }
    const auto found = m_nameRows.find(NormalizedName(fileName));
    return found == m_nameRows.end() ? -1 : found->second;
}

// Paths are compared byte for byte, without the slash folding of FindFileRow, so pass them in the
// form OperationPathOf returns. Gives -1 when no row matches.
int32_t CSCCIDefectTabListCtrl::FindOperationPathRow(const CNBString& path) const {
    // Operation paths follow the controller's mapping, which may change
    // between calls; rebuilt each time the rows change.
    if (!m_bPathIndexValid) {
        BuildPathIndex();
    }
    const auto found = m_pathRows.find(std::string(path.GetText(), path.GetLength()));
    return found == m_pathRows.end() ? -1 : found->second;
}

// ---------------------------------------------------------------- drawing

CSCCIDefectTabListDelegate::CSCCIDefectTabListDelegate(CSCCIDefectTabListCtrl& list)
    : QStyledItemDelegate(&list), m_list(list) {}

// Columns 0 to 2 come straight from the record, so a change to it shows at the next repaint
// without touching the model. Column 3 and beyond are model text, with column 3 left blank for
// unavailable files.
QString CSCCIDefectTabListDelegate::CellText(int32_t row, int32_t column) const {
    const SCCFileRecord* record = m_list.GetRecord(row);
    if (record == nullptr) {
        return QString();
    }
    switch (column) {
        case 0:
            return NBToQString(record->GetFileName());
        case 1:
            return NBToQString(record->GetRevisionFixed());
        case 2: {
            CNBString text;
            // A file without a fix time gets an empty cell.
            if (record->GetDateFixed().IsSet()) {
                record->GetDateFixed().FormatDateTime(text, false, false);
            }
            return NBToQString(text);
        }
        case 3:
            return m_list.IsFileUnavailable(row) ? QString() : m_list.Model().CellText(row, column);
        default:
            return m_list.Model().CellText(row, column);
    }
}

void CSCCIDefectTabListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const int32_t row = index.row();
    const int32_t column = index.column();
    // Leaves before painter->save(), so save and restore stay paired.
    if (m_list.GetRecord(row) == nullptr) {
        return;
    }
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    painter->save();
    // The Active colours are used whatever the widget's state, so a selection looks the same when
    // the list loses the focus.
    painter->fillRect(option.rect, selected ? palette.brush(QPalette::Active, QPalette::Highlight)
                                            : palette.brush(QPalette::Active, QPalette::Base));
    QColor colour;
    // Tested before the selection, so an unavailable file keeps its grey text even on the
    // highlight.
    if (m_list.IsFileUnavailable(row)) {
        colour = palette.color(QPalette::Disabled, QPalette::Text);
    } else if (selected) {
        colour = palette.color(QPalette::Active, QPalette::HighlightedText);
    } else {
        colour = palette.color(QPalette::Active, QPalette::Text);
    }
    painter->setPen(colour);
    painter->setFont(option.font);
    const QRect box = option.rect.adjusted(kCellInset, 0, -kCellInset, 0);
    const int32_t justify = m_list.Model().ColumnFormat(column) & kListFormatJustifyMask;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (justify == kListFormatRight) {
        horizontal = Qt::AlignRight;
    } else if (justify == kListFormatCenter) {
        horizontal = Qt::AlignHCenter;
    }
    // The inset takes 2 pixels from both sides, so a 100-pixel cell leaves 96 for text and a
    // 3-pixel one gives -1, which is raised to 0.
    const QString text = option.fontMetrics.elidedText(CellText(row, column), Qt::ElideRight,
                                                       std::max(0, box.width()));
    painter->drawText(box, static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                      text);
    // The focus frame is drawn around the first column's cell, not the whole row.
    if ((option.state & QStyle::State_HasFocus) != 0 && column == 0) {
        QStyleOptionFocusRect focus;
        focus.rect = option.rect;
        focus.state = option.state;
        focus.backgroundColor = palette.color(selected ? QPalette::Highlight : QPalette::Base);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
    painter->restore();
}
