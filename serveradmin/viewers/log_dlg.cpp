/*
 * Shows the server's log in a sortable, filtered list with the selected entry's details below, and
 * offers deletion and export. LoadLog fetches the whole log, which the dialog owns; the view picks
 * and orders entries from it, and the model turns the view's rows into cell texts on demand. Since
 * the view and the model refer to entries and do not own them, both are emptied before the log is
 * replaced. After each change of the view the model must be reset and the details refreshed, in
 * that order. Deleting entries loads the log anew, while changing the filter or the sort order
 * works on the log already held.
 */
#include "serveradmin/viewers/log_dlg.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include <QComboBox>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QSaveFile>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>

#include "client/shell/base/wait_cursor.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "messages/admin/server_log_messages.h"
#include "messages/message_texts.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/viewers/log_dlg_df.h"
#include "serveradmin/viewers/log_export.h"

namespace {

// The order is shared: CellText pushes its texts in this order, the widths below follow it, and a
// click on a heading sorts by its index plus one.
constexpr const char* kHeadings[CLogListModel::kColumnCount] = {"Date*", "Level", "Error #",
                                                                "Message"};
// Pixels, as the list's columns are given.
constexpr int32_t kColumnWidths[CLogListModel::kColumnCount] = {140, 70, 65, 245};
constexpr int32_t kErrorColumn = 2;
constexpr int32_t kMessageColumn = 3;
// The export goes out in pieces of about this size.
constexpr size_t kExportChunk = size_t{1} << 20;

// What a cell shows of a message, as the record lists cut theirs: the rest
// is in the details.
constexpr int32_t kMaxCellText = 128;

// A message is drawn on one line.
QString OneLine(const CNBString& text) {
    // Cutting first bounds the loop below. A message of 200 characters shows its first 128 and
    // three dots, 131 in all; one of exactly 128 stays whole.
    QString shown = NBToQString(text);
    if (shown.size() > kMaxCellText) {
        shown.truncate(kMaxCellText);
        shown += QStringLiteral("...");
    }
    // Each character is replaced by one space, so "\r\n" shows as two spaces and the length stays
    // the same.
    for (QChar& c : shown) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    return shown;
}

// The longest value, -2147483648, takes 11 characters. std::to_chars writes no terminator, so the
// length is passed along.
CNBString NumberText(int32_t number) {
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, number);
    return CNBString(text, static_cast<int32_t>(written.ptr - text));
}

}  // namespace

// --- The list's model ------------------------------------------------------

CLogListModel::CLogListModel(const CLogDlgView& view, QObject* parent)
    : QAbstractTableModel(parent), m_view(view) {}

// The list is a tree view, which also asks for the children of a row; 0 for a valid parent keeps
// the table flat.
int CLogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nRows;
}

int CLogListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CLogListModel::data(const QModelIndex& index, int role) const {
    // The bound is the row count taken at the last Reset, the same one the list was told, and not
    // the view's present count.
    if (!index.isValid() || index.row() >= m_nRows) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return CellText(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment side = index.column() == kErrorColumn ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(Qt::AlignVCenter | side);
    }
    return {};
}

QVariant CLogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return {};
    }
    return QString::fromLatin1(kHeadings[section]);
}

// Must follow every change to the view's filter, order or log. The cached texts are keyed by row
// number, and after such a change a row can stand for another entry.
void CLogListModel::Reset() {
    beginResetModel();
    m_nRows = m_view.GetRowCount();
    m_texts.clear();
    m_nFormatted = 0;
    endResetModel();
}

// Formats all four cells of a row at its first request and answers the other columns from the
// cache. A row outside the list or without an entry gives an empty text and is not cached.
QString CLogListModel::CellText(int row, int column) const {
    const CNBLogMessage* entry = row < m_nRows ? m_view.EntryAt(row) : nullptr;
    if (entry == nullptr || column < 0 || column >= kColumnCount) {
        return {};
    }
    auto found = m_texts.find(row);
    if (found == m_texts.end()) {
        // Bounded: a long scroll keeps only what was shown lately.
        if (m_texts.size() >= kCachedRows) {
            m_texts.clear();
        }
        // The search result is taken anew here, because clearing the cache above invalidates
        // earlier iterators.
        found = m_texts.emplace(row, std::vector<QString>()).first;
        std::vector<QString>& texts = found->second;
        texts.reserve(kColumnCount);
        CNBString date;
        NBLogDateText(entry->m_logDate, date);
        texts.push_back(NBToQString(date));
        texts.push_back(QString::fromLatin1(NBLogLevelName(entry->m_nLogLevel)));
        texts.push_back(NBToQString(NumberText(entry->m_nErrorNumber)));
        texts.push_back(OneLine(entry->m_strMessage));
        // Counts formatted cells, not rows: ten rows shown for the first time add 40, and showing
        // them again from the cache adds nothing.
        m_nFormatted += kColumnCount;
    }
    return found->second[static_cast<size_t>(column)];
}

// --- The list ---------------------------------------------------------------

CLogListCtrl::CLogListCtrl(QWidget* parent)
    : QTreeView(parent), m_pHeader(new CCustomHdrCtrl(nullptr)) {
    setHeader(m_pHeader);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the tree view take one row's height for all rows instead of measuring each, which
    // matters for a long log. It holds because OneLine removes line breaks.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // FitColumns gives the message column its width, so the header must not stretch the last
    // column on its own.
    m_pHeader->setStretchLastSection(false);
    m_pHeader->setSectionsMovable(false);
    m_pHeader->setMinimumSectionSize(0);
}

int32_t CLogListCtrl::GetSelectedRow() const {
    // There is no selection model until a model has been set.
    if (selectionModel() == nullptr) {
        return -1;
    }
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// A row outside the list, such as -1, clears the selection. A valid one becomes both current and
// selected, and is scrolled into view.
void CLogListCtrl::SelectRow(int32_t row) {
    if (model() == nullptr || row < 0 || row >= model()->rowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex at = model()->index(row, 0);
    selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
}

// --- The dialog -------------------------------------------------------------

CLogDlg::CLogDlg(QWidget* parent) : QDialog(parent), m_model(m_view) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setSizeGripEnabled(true);
    // Oldest first until a column is clicked.
    m_view.SetSortColumn(CNBLogMessageFilteredList::kSortLogDate, true);
    CreateControls();
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

// m_model is a member and is destroyed before the QWidget base deletes its child widgets, so
// without this step the list would outlive the model it points to.
CLogDlg::~CLogDlg() {
    // The list lets go of the model before the model goes.
    m_pList->setModel(nullptr);
}

void CLogDlg::CreateControls() {
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(400), units.ToPixelsY(290));
    const auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    const auto label = [&](int32_t id, const char* text, const QRect& rect) {
        auto* made = new CNBStatic(this);
        made->setText(QString::fromLatin1(text));
        place(made, id, rect);
        return made;
    };
    const auto field = [&](int32_t id, const QRect& rect) {
        auto* made = new CNBEdit(this);
        made->setReadOnly(true);
        place(made, id, rect);
        return made;
    };

    label(kIdFilterLabel, "Log Filter: ", QRect(7, 9, 38, 8));
    m_pLevel = new QComboBox(this);
    place(m_pLevel, kIdLevel, QRect(46, 7, 80, 12));
    // Levels are added in ascending order without gaps, so an entry's index is its level less one;
    // FillList adds the one back.
    for (int32_t level = kLogKindSevereError; level <= kLogKindInformation; ++level) {
        m_pLevel->addItem(QString::fromLatin1(NBLogLevelName(level)));
    }
    m_pLevel->setCurrentIndex(kLogKindInformation - 1);
    m_pMode = new QComboBox(this);
    place(m_pMode, kIdMode, QRect(130, 7, 80, 12));
    for (const char* mode : kAdminLogFilterModeTexts) {
        m_pMode->addItem(QString::fromLatin1(mode));
    }
    // Both defaults are set before the signals are connected, so building the dialog does not
    // start a filter run. Together they select the least severe level and everything more severe,
    // which is the whole range of levels.
    m_pMode->setCurrentIndex(kLogFilterAndMoreSevere);
    label(kIdHasLabel, "has", QRect(216, 9, 14, 8));
    m_pCount = field(kIdCount, QRect(232, 7, 40, 12));
    label(kIdEntriesLabel, "logged entries", QRect(276, 9, 60, 8));

    m_pList = new CLogListCtrl(this);
    NBSetControlId(m_pList, kIdList);
    m_pList->setGeometry(units.ToPixels(QRect(7, 24, 386, 128)));
    m_pList->setModel(&m_model);
    // Needs the list's geometry and model: the width decides the room for the message, and the
    // columns come from the model.
    FitColumns();

    m_pNote = label(kIdNote, "* The date is displayed in the local time of this computer.",
                    QRect(7, 155, 250, 8));
    m_pGroup = new CNBGroupBox(this);
    m_pGroup->setTitle(QStringLiteral("Selected Log Entry"));
    place(m_pGroup, kIdGroup, QRect(7, 166, 386, 96));
    // Each label's id is one less than that of the field it names.
    m_detailLabels = {
        label(kIdDate - 1, "Log Date: ", QRect(14, 180, 36, 8)),
        label(kIdLevelText - 1, "Log Level:", QRect(150, 180, 36, 8)),
        label(kIdErrorNumber - 1, "Error #: ", QRect(266, 180, 30, 8)),
        label(kIdMessage - 1, "Log Message:", QRect(14, 196, 46, 8)),
        label(kIdProject - 1, "Project:", QRect(14, 230, 40, 8)),
        label(kIdUser - 1, "User:", QRect(14, 246, 40, 8)),
    };
    m_pDate = field(kIdDate, QRect(52, 178, 90, 12));
    m_pLevelText = field(kIdLevelText, QRect(188, 178, 70, 12));
    m_pErrorNumber = field(kIdErrorNumber, QRect(298, 178, 50, 12));
    m_pMessage = new CNBSpellEdit(this);
    m_pMessage->setReadOnly(true);
    place(m_pMessage, kIdMessage, QRect(62, 194, 324, 30));
    m_pProject = field(kIdProject, QRect(62, 228, 324, 12));
    m_pUser = field(kIdUser, QRect(62, 244, 324, 12));

    const auto button = [&](int32_t id, const char* text, const QRect& rect) {
        auto* made = new CNBButton(this);
        made->setText(QString::fromLatin1(text));
        place(made, id, rect);
        return made;
    };
    m_pDeleteAll = button(kIdDeleteAll, "&Delete All", QRect(7, 268, 60, 14));
    m_pDeleteByDate = button(kIdDeleteByDate, "D&elete by Date", QRect(71, 268, 60, 14));
    m_pExport = button(kIdExport, "E&xport Log", QRect(135, 268, 60, 14));
    m_pClose = button(kIdClose, "&Close", QRect(343, 268, 50, 14));
    m_pClose->setDefault(true);

    connect(m_pLevel, &QComboBox::currentIndexChanged, this, [this] { FillList(); });
    connect(m_pMode, &QComboBox::currentIndexChanged, this, [this] { FillList(); });
    connect(&m_pList->Header(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnColumnClick(column); });
    // Setting a model gives the list a new selection model, so this connection has to come after
    // setModel and would be lost if the model were set again.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ShowSelectedEntry(); });
    connect(m_pDeleteAll, &QPushButton::clicked, this, &CLogDlg::OnDeleteAll);
    connect(m_pDeleteByDate, &QPushButton::clicked, this, &CLogDlg::OnDeleteByDate);
    connect(m_pExport, &QPushButton::clicked, this, &CLogDlg::OnExport);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
}

void CLogDlg::FitColumns() {
    // The widths given are the least: a wider font still shows every level
    // name and a date of the widest form whole, and the message takes the
    // rest of the list.
    const QFontMetrics metrics(m_pList->font());
    constexpr int32_t kMargin = 12;
    CHVDateTime widest;
    // Two digits in month, day, hour, minute and second make the text as long as it gets.
    widest.SetDateTime(2024, 12, 28, 12, 59, 58);
    CNBString date;
    NBLogDateText(widest, date);
    int32_t widths[CLogListModel::kColumnCount];
    std::copy(std::begin(kColumnWidths), std::end(kColumnWidths), widths);
    widths[0] = std::max(widths[0], metrics.horizontalAdvance(NBToQString(date)) + kMargin);
    for (int32_t level = kLogKindSevereError; level <= kLogKindInformation; ++level) {
        widths[1] = std::max(
            widths[1],
            metrics.horizontalAdvance(QString::fromLatin1(NBLogLevelName(level))) + kMargin);
    }
    // The scroll bar's width is set aside even when no bar shows. With a list 600 wide, a frame of
    // 1, a bar of 16 and columns of 140, 70 and 65, the room is 600 - 2 - 16 - 275 = 307, so the
    // message gets 307. With a list 500 wide it is 207, and the message keeps its least width of
    // 245.
    const int32_t room = m_pList->width() - 2 * m_pList->frameWidth() -
                         m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - widths[0] -
                         widths[1] - widths[2];
    widths[kMessageColumn] = std::max(widths[kMessageColumn], room);
    for (int32_t column = 0; column < CLogListModel::kColumnCount; ++column) {
        m_pList->Header().resizeSection(column, widths[column]);
    }
}

// If the log can't be loaded, the failure has already been shown, and the caller gets Cancel
// without the dialog appearing.
int32_t CLogDlg::DoModal() {
    if (!LoadLog()) {
        return kIdCancel;
    }
    FillList();
    return NBRunModal(*this);
}

// On failure the log held so far stays untouched, as TakeLog is reached only after a successful
// request.
bool CLogDlg::LoadLog() {
    CNBRequestLogList request;
    std::unique_ptr<CNBRequest> answer;
    if (!NBAdminApp().Transact(&request, answer)) {
        NBAdminApp().ShowRequestFailure(answer.get());
        return false;
    }
    auto* list = dynamic_cast<CNBRequestLogListResp*>(answer.get());
    std::unique_ptr<CNBLogMessageList> log;
    if (list != nullptr) {
        // Ownership moves out of the answer here; the list would otherwise go with the answer at
        // the end of the function.
        log = list->m_list.Release();
    }
    // An answer without a list is an empty log.
    TakeLog(log != nullptr ? std::move(log) : std::make_unique<CNBLogMessageList>());
    return true;
}

void CLogDlg::TakeLog(std::unique_ptr<CNBLogMessageList> log) {
    // Nothing may point into the old log once it goes.
    m_view.Detach();
    // Reset reads the row count from the view, so it has to come after Detach.
    m_model.Reset();
    m_pLog = std::move(log);
}

void CLogDlg::FillList() {
    CNBWaitCursor wait;
    m_pList->setUpdatesEnabled(false);
    if (m_pLog != nullptr) {
        // The first level in the box has index 0 and is passed as 1; the mode's index is passed as
        // it is.
        m_view.Filter(*m_pLog, m_pLevel->currentIndex() + 1, m_pMode->currentIndex());
    } else {
        m_view.Detach();
    }
    m_model.Reset();
    m_pCount->SetText(NumberText(m_view.GetRowCount()));
    m_pList->setUpdatesEnabled(true);
    // Resetting the model drops the selection, but Qt sends no selectionChanged for that, so the
    // details must be refreshed by hand or they would go on showing the former entry.
    ShowSelectedEntry();
}

void CLogDlg::ShowSelectedEntry() {
    // Saves rewriting six empty fields when nothing is selected and nothing is shown, as happens
    // when the filter changes without a selection.
    if (m_bDetailsEmpty && m_pList->GetSelectedRow() < 0) {
        return;
    }
    // With no selection the row is -1, and the clearing below counts on the view answering that
    // with null.
    const CNBLogMessage* entry = m_view.EntryAt(m_pList->GetSelectedRow());
    m_bDetailsEmpty = entry == nullptr;
    if (entry == nullptr) {
        for (CNBEdit* edit : {m_pDate, m_pLevelText, m_pErrorNumber, m_pProject, m_pUser}) {
            edit->SetText(CNBString());
        }
        m_pMessage->SetText(CNBString());
        return;
    }
    CNBString date;
    NBLogDateText(entry->m_logDate, date);
    m_pDate->SetText(date);
    m_pLevelText->SetText(NBLogLevelName(entry->m_nLogLevel));
    m_pErrorNumber->SetText(NumberText(entry->m_nErrorNumber));
    m_pMessage->SetText(entry->m_strMessage);
    m_pProject->SetText(entry->m_strDatabaseName);
    m_pUser->SetText(entry->m_strUserName);
}

void CLogDlg::OnColumnClick(int32_t column) {
    if (column < 0 || column >= CLogListModel::kColumnCount) {
        return;
    }
    CNBWaitCursor wait;
    // Every click turns the direction round; the view holds both.
    m_view.SetSortColumn(column + 1, !m_view.IsAscending());
    // The view already holds the filtered entries in the new order.
    m_model.Reset();
    ShowSelectedEntry();
}

void CLogDlg::OnDeleteAll() {
    if (NBMessageBox(kAskDeleteAll, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    SendDeletion(true, CHVDateTime());
}

void CLogDlg::OnDeleteByDate() {
    // Cancel in either the date dialog or the question sends nothing. The dialog object lives to
    // the end of the function, so its date can still be read after it has closed.
    CLogDlgDF ask(this);
    if (ask.DoModal() != kIdOk) {
        return;
    }
    if (NBMessageBox(kAskDeleteByDate, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    SendDeletion(false, ask.GetDate());
}

// The list is not edited locally: after a successful deletion the log is fetched again and
// filtered with the current settings. A failed deletion leaves the list as it is.
void CLogDlg::SendDeletion(bool all, const CHVDateTime& limit) {
    CNBRequestDeleteLog request;
    request.m_bDeleteAll = all;
    request.m_limit = limit;
    std::unique_ptr<CNBRequest> answer;
    if (!NBAdminApp().Transact(&request, answer)) {
        NBAdminApp().ShowRequestFailure(answer.get());
        return;
    }
    if (!LoadLog()) {
        // The entries on hand are from before the deletion, so the dialog closes instead of going
        // on showing them.
        reject();
        return;
    }
    FillList();
}

// Works on the whole log and not on the filtered rows, so an export is possible even when the
// filter leaves the list empty. An empty path means the user cancelled, which ends without a
// message.
bool CLogDlg::OnExport() {
    if (m_pLog == nullptr || m_pLog->GetCount() == 0) {
        NBMessageBox(kNothingToExport, kMbOk);
        return false;
    }
    const QString path =
        NBDesktop().GetSaveFileName(this, QString::fromLatin1(kExportTitle), QString(),
                                    QString::fromLatin1(kExportFilters), QStringLiteral("txt"));
    if (path.isEmpty()) {
        return false;
    }
    if (!WriteExport(path)) {
        NBMessageBox(kExportFailed, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

// Entries go out in the log's own order, whatever the list is sorted by, and are numbered from 1.
// Lines gather in one string that is written once it reaches 1,048,576 bytes, and the last entry
// forces out the remainder.
bool CLogDlg::WriteExport(const QString& path) const {
    CNBWaitCursor wait;
    // Whole or not at all: the file appears only once every line is in.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    std::string lines;
    // The extra 4096 leaves room for the line that crosses the limit, so the string seldom has to
    // grow.
    lines.reserve(kExportChunk + 4096);
    const uint32_t count = m_pLog->GetCount();
    // The texts of every day and minute met: on the heap, it is large.
    auto dates = std::make_unique<CHVLocalDateTexts>();
    for (ArrayIndexT i = 1; i <= count; ++i) {
        NBAppendLogExportLine(*m_pLog->GetMessageAt(i), *dates, lines);
        if (lines.size() >= kExportChunk || i == count) {
            // A short write counts as failure too. After cancelWriting the target keeps its former
            // content, if it had any.
            if (file.write(lines.data(), static_cast<qint64>(lines.size())) !=
                static_cast<qint64>(lines.size())) {
                file.cancelWriting();
                return false;
            }
            lines.clear();
        }
    }
    // The temporary file takes the target's name here, so this step can still fail and its result
    // must be passed on.
    return file.commit();
}

void CLogDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Attaching is done at the first show alone; a later one would take a resized dialog for the
    // starting point.
    if (m_bShown) {
        return;
    }
    m_bShown = true;
    // The size it opens with is its smallest; the anchors count from it.
    m_initialSize = frameGeometry().size();
    m_initialClientSize = size();
    setMinimumSize(size());
    const CNBLocationRule down{false, true, false, false};
    const CNBLocationRule downAndWider{false, true, true, false};
    // The list starts at the top and takes up the added size, so everything below it moves down.
    // The filter row above is not attached and stays where it is.
    m_pList->AttachControl(m_pList, CNBLocationRule{false, false, true, true});
    m_pClose->AttachControl(m_pClose, CNBLocationRule{true, true, false, false});
    for (CNBButton* button : {m_pDeleteAll, m_pDeleteByDate, m_pExport}) {
        button->AttachControl(button, down);
    }
    m_pNote->AttachControl(m_pNote, down);
    m_pGroup->AttachControl(m_pGroup, downAndWider);
    for (CNBStatic* label : m_detailLabels) {
        label->AttachControl(label, down);
    }
    for (CNBEdit* edit : {m_pDate, m_pLevelText, m_pErrorNumber}) {
        edit->AttachControl(edit, down);
    }
    m_pMessage->AttachControl(m_pMessage, downAndWider);
    m_pProject->AttachControl(m_pProject, downAndWider);
    m_pUser->AttachControl(m_pUser, downAndWider);
    m_pClose->setFocus(Qt::OtherFocusReason);
}

void CLogDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Qt also sends resize events before the first show, when no starting size is recorded and no
    // control is attached.
    if (m_bShown) {
        ApplyAnchors();
    }
}

// Must cover the same controls that showEvent attaches. The offsets are measured from the opening
// size and not from the last one: a dialog opened 800 wide, then drawn to 900 and on to 950,
// passes 100 and then 150, so rounding or skipped events do not add up.
void CLogDlg::ApplyAnchors() {
    const int32_t dx = width() - m_initialClientSize.width();
    const int32_t dy = height() - m_initialClientSize.height();
    m_pList->Apply(dx, dy);
    m_pClose->Apply(dx, dy);
    for (CNBButton* button : {m_pDeleteAll, m_pDeleteByDate, m_pExport}) {
        button->Apply(dx, dy);
    }
    m_pNote->Apply(dx, dy);
    m_pGroup->Apply(dx, dy);
    for (CNBStatic* label : m_detailLabels) {
        label->Apply(dx, dy);
    }
    for (CNBEdit* edit : {m_pDate, m_pLevelText, m_pErrorNumber}) {
        edit->Apply(dx, dy);
    }
    m_pMessage->Apply(dx, dy);
    m_pProject->Apply(dx, dy);
    m_pUser->Apply(dx, dy);
}
