/*
 * Shows the revisions of one file in a list with the selected revision's comment below it. AddRow
 * collects the entries in m_entries; InitDialog, reached once from DoModal or showEvent, picks the
 * columns for the provider and turns the entries into list rows. Each row carries the address of
 * its entry, which OnSelectionChanged reads back to find the comment. Rows have to be added before
 * the dialog is first run or shown, since later ones are stored but not listed. Resizing moves the
 * controls by the difference from the smallest size.
 */
#include "client/scc/scc_history_dialog.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace {

// Column widths and the controls' first places at the smallest size.
constexpr int32_t kHistoryVersionWidth = 48;
constexpr int32_t kHistoryUserWidth = 64;
constexpr int32_t kHistoryDateWidth = 120;
constexpr int32_t kHistoryActionWidth = 192;
constexpr int32_t kHistoryMargin = 7;

}  // namespace

// Single selection of whole rows means at most one selected row, which OnSelectionChanged relies
// on when it takes the first. Uniform heights let the view measure one row instead of all of them.
CHistoryListCtrl::CHistoryListCtrl(QWidget* parent) : CNBListCtrl(parent) {
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

CSCCIHistoryDialog::CSCCIHistoryDialog(const CNBString& file, CSCCIControllerBase* controller,
                                       QWidget* parent)
    : CSCCIDialogBase(0, nullptr, nullptr, controller, 0, parent), m_fileName(file) {
    // Only the prefix for now; InitDialog adds the file name.
    setWindowTitle("File History: ");
    setSizeGripEnabled(true);
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(kMaxWidth, kMaxHeight);
    resize(kMinWidth, kMinHeight);
    // The width between the two margins: 450 - 2 * 7 = 436.
    const int32_t inner = kMinWidth - 2 * kHistoryMargin;
    m_pList = new CHistoryListCtrl(this);
    NBSetControlId(m_pList, kIdRevisionList);
    m_pList->setGeometry(kHistoryMargin, kHistoryMargin, inner, 223);
    m_pCommentsLabel = new QLabel("Revision comments:", this);
    NBSetControlId(m_pCommentsLabel, kIdCommentsLabel);
    m_pCommentsLabel->setGeometry(kHistoryMargin, 235, inner, 20);
    m_pComments = new QPlainTextEdit(this);
    NBSetControlId(m_pComments, kIdComments);
    m_pComments->setReadOnly(true);
    m_pComments->setGeometry(kHistoryMargin, 256, inner, 56);
    m_pClose = new QPushButton("Close", this);
    NBSetControlId(m_pClose, kIdClose);
    // Placed from the bottom right corner: x = 450 - 7 - 75 = 368 and y = 350 - 7 - 23 = 320.
    m_pClose->setGeometry(kMinWidth - kHistoryMargin - 75, kMinHeight - kHistoryMargin - 23, 75,
                          23);
    m_pClose->setDefault(true);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    // Attached once the controls stand where they belong at the smallest size, the size from which
    // resizeEvent measures its changes.
    m_listAnchor.AttachControl(m_pList, {false, false, true, true});
    m_labelAnchor.AttachControl(m_pCommentsLabel, {false, true, false, false});
    m_commentsAnchor.AttachControl(m_pComments, {false, true, true, false});
    m_closeAnchor.AttachControl(m_pClose, {true, true, false, false});
}

CSCCIHistoryDialog::~CSCCIHistoryDialog() = default;

void CSCCIHistoryDialog::AddRow(const CNBString& version, const CNBString& user,
                                const CNBString& date, const CNBString& action,
                                const CNBString& comment) {
    // Each entry has its own allocation, so its address stays the same when the vector grows. The
    // list rows hold such addresses, and m_entries must keep the entries as long as the rows are
    // in use.
    m_entries.push_back(std::make_unique<CSCCIHistoryEntry>(
        CSCCIHistoryEntry{version, user, date, action, comment}));
}

const CSCCIHistoryEntry* CSCCIHistoryDialog::GetEntry(int32_t index) const {
    // Indexes start at 0; -1 or the count itself gives null. The dialog keeps ownership of the
    // entry returned.
    if (index < 0 || index >= GetEntryCount()) {
        return nullptr;
    }
    return m_entries[static_cast<size_t>(index)].get();
}

int32_t CSCCIHistoryDialog::DoModal() {
    InitDialog();
    return NBRunModal(*this);
}

void CSCCIHistoryDialog::InitDialog() {
    if (m_bInitialized) {
        return;
    }
    m_bInitialized = true;
    setWindowTitle(NBToQString(CNBString("File History: ") += m_fileName));
    // Without a controller or a configuration the kind stays at none, which keeps the action
    // column.
    int32_t kind = kSCCProviderNone;
    if (CSCCIControllerBase* controller = GetController()) {
        if (const CSCCIConfiguration* configuration = controller->GetConfigurationController()) {
            kind = configuration->GetProviderKind();
        }
    }
    m_pList->InsertColumn(0, "Version", kListFormatLeft, kHistoryVersionWidth);
    m_pList->InsertColumn(1, "User", kListFormatLeft, kHistoryUserWidth);
    m_pList->InsertColumn(2, "Date", kListFormatLeft, kHistoryDateWidth);
    const bool withAction = kind != kSCCProviderSourceOffSite && kind != kSCCProviderCVS;
    if (withAction) {
        m_pList->InsertColumn(3, "Action", kListFormatLeft, kHistoryActionWidth);
    }
    // One reset for every row: a long history fills without a signal per cell.
    std::vector<CNBListRowModel::Row> rows;
    rows.reserve(m_entries.size());
    for (const std::unique_ptr<CSCCIHistoryEntry>& entry : m_entries) {
        CNBListRowModel::Row row;
        // The row only borrows the entry; OnSelectionChanged casts the value back to the same
        // type.
        row.data = reinterpret_cast<ListValue>(entry.get());
        row.cells = {NBToQString(entry->m_version), NBToQString(entry->m_user),
                     NBToQString(entry->m_date)};
        // The same test as for the column, so that a row has as many cells as the list has
        // columns.
        if (withAction) {
            row.cells.push_back(NBToQString(entry->m_action));
        }
        rows.push_back(std::move(row));
    }
    m_pList->Model().AssignRows(std::move(rows));
    // A provider's full date and zone, or a long user name, does not fit
    // the narrow columns: a column too narrow for its texts gets the width a
    // divider double-click would give it.
    for (int32_t column = 0; column < m_pList->GetColumnCount(); ++column) {
        const int32_t width = m_pList->GetColumnWidth(column);
        m_pList->OnDividerDblClick(column);
        // Fitting may also shrink a column, so a narrower result is undone: a 48 wide column
        // fitted to 30 goes back to 48, one fitted to 90 stays at 90. The rows must be in the list
        // before this.
        if (m_pList->GetColumnWidth(column) < width) {
            m_pList->SetColumnWidth(column, width);
        }
    }
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CSCCIHistoryDialog::OnSelectionChanged);
    // Called by hand once, so that the comment field matches the list before the person selects
    // anything.
    OnSelectionChanged();
}

// Reads the present selection and not the signal's arguments. With nothing selected the entry
// stays null and the comment is cleared.
void CSCCIHistoryDialog::OnSelectionChanged() {
    const QModelIndexList selected = m_pList->selectionModel()->selectedRows();
    const CSCCIHistoryEntry* entry = nullptr;
    if (!selected.isEmpty()) {
        entry = reinterpret_cast<const CSCCIHistoryEntry*>(
            m_pList->GetItemData(selected.first().row()));
    }
    m_pComments->setPlainText(entry != nullptr ? NBToQString(entry->m_comment) : QString());
}

void CSCCIHistoryDialog::resizeEvent(QResizeEvent* event) {
    CSCCIDialogBase::resizeEvent(event);
    // Both differences count from the smallest size and not from the last one, so repeated
    // resizing does not add up: 600 x 500 gives dx = 150 and dy = 150 whatever came before.
    const int32_t dx = width() - kMinWidth;
    const int32_t dy = height() - kMinHeight;
    m_listAnchor.Apply(dx, dy);
    m_labelAnchor.Apply(dx, dy);
    m_commentsAnchor.Apply(dx, dy);
    m_closeAnchor.Apply(dx, dy);
}

void CSCCIHistoryDialog::showEvent(QShowEvent* event) {
    InitDialog();
    CSCCIDialogBase::showEvent(event);
}
