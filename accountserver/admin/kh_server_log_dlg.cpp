#include "accountserver/admin/kh_server_log_dlg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QTreeWidget>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_widget_utils.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/codepage.h"
#include "common/time/local_date_texts.h"

namespace kh_server_log_dlg {

constexpr int32_t kLogKindCount = 5;
constexpr const char* kLogKindNames[kLogKindCount] = {"Severe Error", "Error", "Warning",
                                                      "Unusual Activity", "Information"};
constexpr const char* kLogModifierNames[] = {"and More Severe", "and Less Severe", "Only"};
constexpr int kLogColumnCount = 5;

constexpr char kLogTextFilter[] = "Text Files (*.txt)";
constexpr char kLogExportFilters[] = "Text Files (*.txt);;All Files (*.*)";
constexpr char kLogCannotCreate[] =
    "The keyholm was unable to create the file in the specified location.";
constexpr char kLogInvalidCredentials[] =
    "Your user name and password are no longer valid. Please close the application and logon "
    "again.";

template <class T>
int32_t LogOrder(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Empty texts after the others; otherwise without case.
int32_t LogCompareEmptyLast(const CNBString& a, const CNBString& b) {
    if (a.IsEmpty() != b.IsEmpty()) {
        return a.IsEmpty() ? 1 : -1;
    }
    const int32_t result = CompareTextICmp(a.GetText(), b.GetText());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void LogAppendText(std::string& bytes, const CNBString& text) {
    bytes.append(text.GetText(), static_cast<size_t>(text.GetLength()));
}

}  // namespace kh_server_log_dlg

using namespace kh_server_log_dlg;

QString KHLogKindName(int32_t kind) {
    if (kind < 1 || kind > kLogKindCount) {
        return QString();
    }
    return QString::fromLatin1(kLogKindNames[kind - 1]);
}

int32_t KHLogKindOfName(const QString& name) {
    for (int32_t kind = 1; kind <= kLogKindCount; ++kind) {
        if (name == QLatin1String(kLogKindNames[kind - 1])) {
            return kind;
        }
    }
    return kLogKindCount;
}

bool KHLogKindPasses(int32_t kind, int32_t filterKind, int32_t modifier) {
    if (kind == filterKind) {
        return true;
    }
    // A smaller kind is more severe.
    return kind < filterKind ? modifier == kKHLogMoreSevere : modifier == kKHLogLessSevere;
}

CKHLogMessageFilteredList::CKHLogMessageFilteredList() : CKHLogMessageList(false) {}

void CKHLogMessageFilteredList::FillFiltered(const CKHLogMessageList& source, int32_t kind,
                                             int32_t modifier) {
    std::vector<ListValue> passing;
    passing.reserve(static_cast<size_t>(source.GetCount()));
    for (ArrayIndexT i = 1; i <= source.GetCount(); ++i) {
        CKHLogMessage* message = source.GetMessageAt(i);
        if (message != nullptr && KHLogKindPasses(message->GetLevel(), kind, modifier)) {
            passing.push_back(reinterpret_cast<ListValue>(message));
        }
    }
    AssignValues(passing.data(), static_cast<uint32_t>(passing.size()));
    SortEntries();
}

void CKHLogMessageFilteredList::SetSortColumn(int32_t column, uint8_t direction) {
    if (column != m_nSortColumn) {
        m_nSortColumn = column;
        m_nDirection = direction;
        SortEntries();
        return;
    }
    if (direction == m_nDirection) {
        return;
    }
    m_nDirection = direction;
    for (ArrayIndexT first = 1, last = GetCount(); first < last; ++first, --last) {
        const ListValue value = GetValueAt(first);
        SetValueAt(first, GetValueAt(last));
        SetValueAt(last, value);
    }
}

int32_t CKHLogMessageFilteredList::CompareItems(const CKHLogMessage* a,
                                                const CKHLogMessage* b) const {
    int32_t result = 0;
    switch (m_nSortColumn) {
        case kKHLogSortDate:
            result = a->GetLogDate().Compare(b->GetLogDate(), true);
            break;
        case kKHLogSortKind:
            result = LogOrder(a->GetLevel(), b->GetLevel());
            break;
        case kKHLogSortMessage:
            result = CompareTextICmp(a->GetText().GetText(), b->GetText().GetText());
            break;
        case kKHLogSortErrorNumber:
            result = LogOrder(a->GetErrorNumber(), b->GetErrorNumber());
            break;
        case kKHLogSortUser:
            result = CompareTextICmp(a->GetUserName().GetText(), b->GetUserName().GetText());
            break;
        default:
            break;
    }
    if (result == 0) {
        result = a->GetRecordID() > b->GetRecordID() ? 1 : -1;
    }
    if (m_nDirection != kAscending) {
        result = result == 1 ? -1 : 1;
    }
    return result;
}

int32_t CKHLogMessageFilteredList::CompareValues(ListValue a, ListValue b) const {
    return CompareItems(reinterpret_cast<const CKHLogMessage*>(a),
                        reinterpret_cast<const CKHLogMessage*>(b));
}

void CKHLogMessageFilteredList::SortEntries() {
    if (m_nSortColumn == kKHLogSortNone || GetCount() < 2) {
        return;
    }
    std::vector<ListValue> values;
    values.reserve(static_cast<size_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        values.push_back(GetValueAt(i));
    }
    // A stable merge: the ties-by-id order answers -1 both ways for two
    // entries of one id, which an introsort must never see.
    std::stable_sort(values.begin(), values.end(), [this](ListValue a, ListValue b) {
        return a != b && CompareValues(a, b) < 0;
    });
    AssignValues(values.data(), static_cast<uint32_t>(values.size()));
}

QString KHLogColumnText(const CKHLogMessage& message, int column) {
    switch (column) {
        case 0: {
            CNBString text;
            message.GetLogDate().FormatLocalDateTime(text, false, false);
            return NBToQString(text);
        }
        case 1:
            return KHLogKindName(message.GetLevel());
        case 2:
            return QString::number(message.GetErrorNumber());
        case 3: {
            QString text = NBToQString(message.GetText());
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return text;
        }
        case 4:
            return NBToQString(message.GetUserName());
        default:
            return QString();
    }
}

CKHServerLogListViewItem::CKHServerLogListViewItem(QTreeWidget* list) : CHVListViewItem(list) {}

void CKHServerLogListViewItem::UpdateCellText(int column) {
    const CKHLogMessage* message = GetMessage();
    setText(column, message != nullptr ? KHLogColumnText(*message, column) : QString());
}

int CKHServerLogListViewItem::compare(const QTreeWidgetItem* other, int column,
                                      bool ascending) const {
    (void)ascending;
    const auto* row = dynamic_cast<const CKHServerLogListViewItem*>(other);
    if (row == nullptr) {
        return -1;
    }
    const CKHLogMessage* mine = GetMessage();
    const CKHLogMessage* theirs = row->GetMessage();
    if (mine == nullptr || theirs == nullptr) {
        return column == 0 ? -1 : (column >= 1 && column <= 4 ? 0 : -1);
    }
    switch (column) {
        case 0:
            return mine->GetLogDate().Compare(theirs->GetLogDate(), true);
        case 1:
            return LogOrder(mine->GetLevel(), theirs->GetLevel());
        case 2:
            return LogOrder(mine->GetErrorNumber(), theirs->GetErrorNumber());
        case 3:
            return LogCompareEmptyLast(mine->GetText(), theirs->GetText());
        case 4:
            return LogCompareEmptyLast(mine->GetUserName(), theirs->GetUserName());
        default:
            return -1;
    }
}

bool CKHServerLogListViewItem::operator<(const QTreeWidgetItem& other) const {
    const QTreeWidget* list = treeWidget();
    const int column = list != nullptr ? list->sortColumn() : 0;
    return compare(&other, column, true) < 0;
}

void KHBuildLogExport(const CKHLogMessageList& log, std::string& bytes) {
    // Room for every line at once: the texts and about 64 bytes besides.
    size_t estimate = 0;
    for (ArrayIndexT i = 1; i <= log.GetCount(); ++i) {
        if (const CKHLogMessage* message = log.GetMessageAt(i)) {
            estimate += message->GetText().GetLength() + message->GetUserName().GetLength() + 64;
        }
    }
    bytes.clear();
    bytes.reserve(estimate);
    CHVLocalDateTexts dates;
    for (ArrayIndexT i = 1; i <= log.GetCount(); ++i) {
        const CKHLogMessage* message = log.GetMessageAt(i);
        if (message == nullptr) {
            continue;
        }
        dates.Append(message->GetLogDate(), bytes);
        bytes += '\t';
        const int16_t kind = message->GetLevel();
        if (kind >= 1 && kind <= kLogKindCount) {
            bytes += kLogKindNames[kind - 1];
        }
        bytes += '\t';
        char number[16];
        const auto written = std::to_chars(number, number + sizeof number,
                                           static_cast<uint32_t>(message->GetErrorNumber()));
        bytes.append(number, static_cast<size_t>(written.ptr - number));
        bytes += '\t';
        LogAppendText(bytes, message->GetText());
        bytes += '\t';
        LogAppendText(bytes, message->GetUserName());
        bytes += "\r\n";
    }
}

QByteArray KHBuildLogExport(const CKHLogMessageList& log) {
    std::string bytes;
    KHBuildLogExport(log, bytes);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString KHLogExportPath(const QString& chosen, const QString& filter) {
    if (filter == QLatin1String(kLogTextFilter) &&
        !chosen.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        return chosen + QLatin1String(".txt");
    }
    return chosen;
}

CKHServerLogDlg::CKHServerLogDlg(CKHAdminDoc* doc, QWidget* parent)
    : KHServerLog(parent, nullptr, true), m_pDoc(doc) {
    InitDialog();
    RefreshFromServer(true);
}

CKHServerLogDlg::~CKHServerLogDlg() {
    // The rows point into the log: they go first.
    m_listviewLogs->clear();
    m_pFiltered.reset();
    m_pLog.reset();
}

void CKHServerLogDlg::InitDialog() {
    setWindowTitle(tr("View Server Log"));
    const AdminIcons& icons = GetAdminIcons();
    setWindowIcon(AdminIcon(icons.m_pServerLog));

    for (const char* name : kLogKindNames) {
        m_comboFilter->addItem(QString::fromLatin1(name));
    }
    m_comboFilter->setCurrentIndex(kLogKindCount - 1);
    for (const char* name : kLogModifierNames) {
        m_comboFilterModifier->addItem(QString::fromLatin1(name));
    }
    m_comboFilterModifier->setCurrentIndex(0);

    // No sort column: rows keep the order they came in until a header is
    // clicked.
    m_listviewLogs->setAllColumnsShowFocus(true);
    m_listviewLogs->setSortingEnabled(false);
    m_listviewLogs->header()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(m_listviewLogs->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                if (column >= 0 && column < kLogColumnCount) {
                    CHVChangeCursor wait(Qt::WaitCursor);
                    SortRows(column, order);
                }
            });

    const QColor background = palette().color(QPalette::Window);
    SetLineEditReadOnlyLook(m_lineeditLogDate, background, false);
    SetLineEditReadOnlyLook(m_lineeditLogLevel, background, false);
    SetLineEditReadOnlyLook(m_lineeditErrorNum, background, false);
    SetTextEditReadOnlyLook(m_texteditLogMessage, background, false);
    SetLineEditReadOnlyLook(m_lineeditUser, background, false);

    connect(m_buttonDeleteAll, &QPushButton::clicked, this, &CKHServerLogDlg::slotDeleteAll);
    connect(m_buttonDeleteByDate, &QPushButton::clicked, this, &CKHServerLogDlg::slotDeleteByDate);
    connect(m_comboFilter, &QComboBox::activated, this,
            qOverload<>(&CKHServerLogDlg::slotRefreshViewWithFilters));
    connect(m_comboFilterModifier, &QComboBox::activated, this,
            qOverload<>(&CKHServerLogDlg::slotRefreshViewWithFilters));
    connect(m_listviewLogs, &QTreeWidget::itemSelectionChanged, this,
            &CKHServerLogDlg::slotListSelectionChanged);
    connect(m_buttonExportLog, &QPushButton::clicked, this, &CKHServerLogDlg::slotExportLog);
}

int CKHServerLogDlg::exec() {
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

bool CKHServerLogDlg::RefreshFromServer(bool showNoRecords) {
    if (m_pDoc == nullptr) {
        return false;
    }
    CKHAdminComms* comms = m_pDoc->GetComms();
    std::unique_ptr<CKHLogMessageList> log;
    bool fetched = false;
    {
        CHVChangeCursor wait(Qt::WaitCursor);
        fetched = comms->GetLogList(log) && log != nullptr;
    }
    if (!fetched) {
        QString text;
        const int status = comms->GetLastStatus();
        if (status == 3 || status == 4) {
            m_pDoc->SetCredentialsInvalid(true);
            text = tr(kLogInvalidCredentials);
        } else {
            text = NBToQString(comms->GetLastErrorText());
        }
        ShowMessageBox(text, this, QMessageBox::Critical, nullptr, tr("Error refreshing"));
        return false;
    }
    TakeLog(std::move(log), showNoRecords);
    return true;
}

void CKHServerLogDlg::TakeLog(std::unique_ptr<CKHLogMessageList> log, bool showNoRecords) {
    if (log == nullptr) {
        return;
    }
    // The rows point into the old log: they go with it.
    m_listviewLogs->clear();
    m_pFiltered.reset();
    m_pLog = std::move(log);
    slotRefreshViewWithFilters(showNoRecords);
}

void CKHServerLogDlg::slotRefreshViewWithFilters() {
    slotRefreshViewWithFilters(false);
}

void CKHServerLogDlg::ClearDetails() {
    m_lineeditLogDate->clear();
    m_lineeditLogLevel->clear();
    m_lineeditErrorNum->clear();
    m_texteditLogMessage->clear();
    m_lineeditUser->clear();
}

void CKHServerLogDlg::slotRefreshViewWithFilters(bool showNoRecords) {
    if (m_pLog == nullptr) {
        return;
    }
    m_listviewLogs->clear();
    m_lineeditRecords->setText(QStringLiteral("0"));
    ClearDetails();

    const int32_t kind = KHLogKindOfName(m_comboFilter->currentText());
    const QString modifierText = m_comboFilterModifier->currentText();
    int32_t modifier = kKHLogMoreSevere;
    if (modifierText == QLatin1String(kLogModifierNames[kKHLogOnly])) {
        modifier = kKHLogOnly;
    } else if (modifierText == QLatin1String(kLogModifierNames[kKHLogLessSevere])) {
        modifier = kKHLogLessSevere;
    }
    m_pFiltered = std::make_unique<CKHLogMessageFilteredList>();
    m_pFiltered->SetSortColumn(kKHLogSortDate, CKHLogMessageFilteredList::kAscending);
    m_pFiltered->FillFiltered(*m_pLog, kind, modifier);

    const ArrayIndexT count = m_pFiltered->GetCount();
    if (count == 0) {
        if (showNoRecords) {
            ShowMessageBox(tr("No records to display."), this, QMessageBox::Information, nullptr,
                           tr("Server Log"));
        }
        return;
    }
    CHVChangeCursor wait(Qt::WaitCursor);
    m_lineeditRecords->setText(QString::number(count));
    // Each row goes on top of those before it, so the newest comes first:
    // built from the last entry on and added in one go.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(count);
    for (ArrayIndexT i = count; i >= 1; --i) {
        auto* row = new CKHServerLogListViewItem(nullptr);
        row->SetData(m_pFiltered->GetMessageAt(i));
        rows.append(row);
    }
    m_listviewLogs->addTopLevelItems(rows);
    const int sortColumn = m_listviewLogs->header()->sortIndicatorSection();
    if (sortColumn >= 0 && sortColumn < kLogColumnCount) {
        SortRows(sortColumn, m_listviewLogs->header()->sortIndicatorOrder());
    }
    // Columns of automatic width: as wide as the texts shown (the view
    // measures the rows in sight, not every row).
    for (int column = 0; column < kLogColumnCount - 1; ++column) {
        m_listviewLogs->resizeColumnToContents(column);
    }
    slotListSelectionChanged();
}

void CKHServerLogDlg::SortRows(int column, Qt::SortOrder order) {
    // The rows' compare table by keys made once per row: a sort of many
    // rows compares numbers and folded bytes, not entries through the rows.
    struct SKey {
        int32_t empty = 0;
        double number = 0;
        std::string text;
        QTreeWidgetItem* row = nullptr;
    };
    QTreeWidgetItem* current = m_listviewLogs->currentItem();
    std::vector<QTreeWidgetItem*> selected;
    for (const QItemSelectionRange& range : m_listviewLogs->selectionModel()->selection()) {
        for (int i = range.top(); i <= range.bottom() && !range.parent().isValid(); ++i) {
            selected.push_back(m_listviewLogs->topLevelItem(i));
        }
    }
    // CompareTextICmp's folding, by table.
    static const std::array<unsigned char, 256> lower = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0; c < 256; ++c) {
            table[static_cast<size_t>(c)] = Cp1252ToLower(static_cast<unsigned char>(c));
        }
        return table;
    }();
    const QList<QTreeWidgetItem*> taken = m_listviewLogs->invisibleRootItem()->takeChildren();
    std::vector<SKey> keys(static_cast<size_t>(taken.size()));
    for (qsizetype i = 0; i < taken.size(); ++i) {
        SKey& key = keys[static_cast<size_t>(i)];
        key.row = taken[i];
        const auto* row = dynamic_cast<const CKHServerLogListViewItem*>(taken[i]);
        const CKHLogMessage* message = row != nullptr ? row->GetMessage() : nullptr;
        if (message == nullptr) {
            continue;
        }
        const CNBString* text = nullptr;
        switch (column) {
            case 0:
                // An unset date sorts first, as CHVBaseDateTime::Compare has it.
                key.number = message->GetLogDate().IsSet() ? message->GetLogDate().GetValue() : -1;
                break;
            case 1:
                key.number = message->GetLevel();
                break;
            case 2:
                key.number = message->GetErrorNumber();
                break;
            case 3:
                text = &message->GetText();
                break;
            default:
                text = &message->GetUserName();
                break;
        }
        if (text != nullptr) {
            key.empty = text->IsEmpty() ? 1 : 0;
            key.text.assign(text->GetText(), static_cast<size_t>(text->GetLength()));
            for (char& c : key.text) {
                c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
            }
        }
    }
    const auto less = [](const SKey* a, const SKey* b) {
        if (a->empty != b->empty) {
            return a->empty < b->empty;
        }
        if (a->number != b->number) {
            return a->number < b->number;
        }
        return a->text < b->text;
    };
    // Stable, as the list view's own sort: equal rows keep their order.
    std::vector<const SKey*> sorted;
    sorted.reserve(keys.size());
    for (const SKey& key : keys) {
        sorted.push_back(&key);
    }
    if (order == Qt::AscendingOrder) {
        std::stable_sort(sorted.begin(), sorted.end(), less);
    } else {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&less](const SKey* a, const SKey* b) { return less(b, a); });
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(taken.size());
    for (const SKey* key : sorted) {
        rows.append(key->row);
    }
    m_listviewLogs->addTopLevelItems(rows);
    // The selection and the current row stay with their rows, selected in
    // one go.
    if (current != nullptr) {
        m_listviewLogs->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    if (selected.empty()) {
        return;
    }
    const std::unordered_set<const QTreeWidgetItem*> wasSelected(selected.begin(), selected.end());
    QAbstractItemModel* model = m_listviewLogs->model();
    QItemSelection selection;
    const int count = static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i) {
        if (wasSelected.count(rows[i]) == 0) {
            continue;
        }
        int last = i;
        while (last + 1 < count && wasSelected.count(rows[last + 1]) != 0) {
            ++last;
        }
        selection.select(model->index(i, 0), model->index(last, kLogColumnCount - 1));
        i = last;
    }
    m_listviewLogs->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void CKHServerLogDlg::slotListSelectionChanged() {
    ClearDetails();
    // The first selected row, read from the selection's ranges.
    int first = -1;
    for (const QItemSelectionRange& range : m_listviewLogs->selectionModel()->selection()) {
        if (!range.parent().isValid() && (first < 0 || range.top() < first)) {
            first = range.top();
        }
    }
    QTreeWidgetItem* row = first >= 0 ? m_listviewLogs->topLevelItem(first) : nullptr;
    if (row == nullptr) {
        return;
    }
    m_lineeditLogDate->setText(row->text(0));
    m_lineeditLogLevel->setText(row->text(1));
    m_lineeditErrorNum->setText(row->text(2));
    m_texteditLogMessage->setPlainText(row->text(3));
    m_lineeditUser->setText(row->text(4));
}

void CKHServerLogDlg::slotDeleteAll() {
    const int answer = ShowButtonMessageBox(
        tr("You are about to delete all log entries on the server.\nAre you sure?"), this,
        QMessageBox::Warning, "Yes", "No", nullptr, tr("Delete server log"), 0, 1);
    if (answer != 0 || m_pDoc == nullptr) {
        return;
    }
    CKHAdminComms* comms = m_pDoc->GetComms();
    bool deleted = false;
    {
        CHVChangeCursor wait(Qt::WaitCursor);
        deleted = comms->DeleteAllLogEntries();
    }
    if (!deleted) {
        ShowMessageBox(NBToQString(comms->GetLastErrorText()), this, QMessageBox::Critical, nullptr,
                       tr("Delete All Entries"));
        return;
    }
    RefreshFromServer(false);
}

void CKHServerLogDlg::slotDeleteByDate() {
    CKHDeleteLogByDateDlg prompt(this, "Delete Entries By Date");
    prompt.setWindowTitle(tr("Delete Entries By Date"));
    prompt.m_datetimeDeleteOlderThan->setDateTime(QDateTime::currentDateTime());
    if (prompt.exec() != QDialog::Accepted || m_pDoc == nullptr) {
        return;
    }
    const QDateTime chosen = prompt.m_datetimeDeleteOlderThan->dateTime();
    const QDate day = chosen.date();
    const QTime time = chosen.time();
    CHVDateTime local;
    local.SetDateTime(static_cast<int16_t>(day.year()), static_cast<int16_t>(day.month()),
                      static_cast<int16_t>(day.day()), static_cast<int16_t>(time.hour()),
                      static_cast<int16_t>(time.minute()), static_cast<int16_t>(time.second()));
    CHVDateTime cutoff;
    cutoff.FromLocal(local);

    CKHAdminComms* comms = m_pDoc->GetComms();
    bool deleted = false;
    {
        CHVChangeCursor wait(Qt::WaitCursor);
        deleted = comms->DeleteLogEntriesUpToDate(cutoff);
    }
    if (!deleted) {
        ShowMessageBox(NBToQString(comms->GetLastErrorText()), this, QMessageBox::Critical, nullptr,
                       tr("Delete Entries By Date"));
        return;
    }
    RefreshFromServer(false);
}

void CKHServerLogDlg::slotExportLog() {
    if (m_pLog == nullptr) {
        return;
    }
    if (m_pLog->GetCount() == 0) {
        ShowMessageBox(tr("There are no log entries to export."), this, QMessageBox::Information,
                       nullptr, tr("Information"));
        return;
    }
    QString filter;
    const QString chosen = NBDesktop().GetSaveFileNameAndFilter(
        this, tr("Export File"), QDir::currentPath(), QLatin1String(kLogExportFilters), &filter);
    if (chosen.isNull()) {
        return;
    }
    bool written = false;
    if (!chosen.isEmpty()) {
        CHVChangeCursor wait(Qt::WaitCursor);
        QSaveFile file(KHLogExportPath(chosen, filter));
        std::string bytes;
        KHBuildLogExport(*m_pLog, bytes);
        const auto size = static_cast<qint64>(bytes.size());
        written = file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size &&
                  file.commit();
    }
    if (!written) {
        ShowMessageBox(tr(kLogCannotCreate), this, QMessageBox::Critical, nullptr, tr("Error"));
    }
}

void CKHServerLogDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (m_pDoc != nullptr) {
            m_pDoc->ShowHelp("View_log.html", this);
        }
        event->accept();
        return;
    }
    KHServerLog::keyPressEvent(event);
}

CKHDeleteLogByDateDlg::CKHDeleteLogByDateDlg(QWidget* parent, const char* name)
    : KHDeleteLogByDate(parent, name, true) {}

int CKHDeleteLogByDateDlg::exec() {
    const int32_t result = NBRunModal(*this);
    return result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
}
