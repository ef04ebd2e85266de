#pragma once
// The server log window: fetches the account server's whole message log
// (2059), lists the entries that pass a filter by kind, shows the selected
// one in full, exports the log as text and deletes all entries or those up
// to a date (2060), fetching the log again after each delete.
//
//     CKHServerLogDlg log(doc, mainWindow);
//     if (!doc->IsCredentialsInvalid()) {
//         log.exec();
//     }
//
// Rows only point into the log last received; every refresh rebuilds them.

#include <cstdint>
#include <memory>
#include <string>

#include <QByteArray>
#include <QString>

#include "accountserver/admin/forms/kh_server_log.h"
#include "accountserver/admin/kh_list_items.h"
#include "accountserver/protocol/kh_log_message.h"

class CKHAdminDoc;
class QKeyEvent;

// Filter modifiers.
enum KHLogFilterModifier {
    kKHLogMoreSevere = 0,
    kKHLogLessSevere = 1,
    kKHLogOnly = 2,
};

// Sort columns of the filtered list.
enum KHLogSortColumn {
    kKHLogSortNone = 0,
    kKHLogSortDate = 1,
    kKHLogSortKind = 2,
    kKHLogSortMessage = 3,
    kKHLogSortErrorNumber = 4,
    kKHLogSortUser = 5,
};

// "Severe Error" for 1 to "Information" for 5; empty for any other kind.
QString KHLogKindName(int32_t kind);
// The kind of a name of the filter box; 5 for a name not in the table.
int32_t KHLogKindOfName(const QString& name);
// Whether an entry of the kind passes the filter kind with the modifier.
bool KHLogKindPasses(int32_t kind, int32_t filterKind, int32_t modifier);

// The received log's entries that pass a filter, sorted; it never owns them.
class CKHLogMessageFilteredList : public CKHLogMessageList {
public:
    CKHLogMessageFilteredList();

    // Empties the list (deleting nothing) and takes every entry of the
    // source that passes, then sorts by the sort column.
    void FillFiltered(const CKHLogMessageList& source, int32_t kind, int32_t modifier);
    // Another column sorts again; the same column with the other direction
    // reverses the list in place.
    void SetSortColumn(int32_t column, uint8_t direction);
    int32_t GetSortColumn() const { return m_nSortColumn; }
    uint8_t GetSortDirection() const { return m_nDirection; }
    // 1 or -1: by the sort column, ties by record id; inverted descending.
    virtual int32_t CompareItems(const CKHLogMessage* a, const CKHLogMessage* b) const;
    int32_t CompareValues(ListValue a, ListValue b) const override;

    static constexpr uint8_t kAscending = 1;
    static constexpr uint8_t kDescending = 0;

private:
    void SortEntries();

    int32_t m_nSortColumn = kKHLogSortNone;
    uint8_t m_nDirection = kAscending;
};

// A row of the log list: its entry (not owned) gives its texts as painted.
class CKHServerLogListViewItem : public CHVListViewItem {
public:
    // Null: a row to be added to the list later, in one go.
    explicit CKHServerLogListViewItem(QTreeWidget* list);

    CKHLogMessage* GetMessage() const { return static_cast<CKHLogMessage*>(GetData()); }
    void UpdateCellText(int column) override;
    // 0 equal, 1 this after, -1 before; the list applies the direction.
    virtual int compare(const QTreeWidgetItem* other, int column, bool ascending) const;
    bool operator<(const QTreeWidgetItem& other) const override;
};

// A row's text of the entry for the column: 0 date and time (short, no
// seconds, local), 1 kind name, 2 error number, 3 message on one line, 4 user.
QString KHLogColumnText(const CKHLogMessage& message, int column);
// The export's bytes: a line per entry in log order, five fields separated
// by TAB, CR LF after each.
QByteArray KHBuildLogExport(const CKHLogMessageList& log);
void KHBuildLogExport(const CKHLogMessageList& log, std::string& bytes);
// The chosen name with ".txt" added under the text filter unless it ends so.
QString KHLogExportPath(const QString& chosen, const QString& filter);

class CKHServerLogDlg : public KHServerLog {
    Q_OBJECT

public:
    CKHServerLogDlg(CKHAdminDoc* doc, QWidget* parent);
    ~CKHServerLogDlg() override;

    const CKHLogMessageList* GetLog() const { return m_pLog.get(); }

public slots:
    int exec() override;
    void slotDeleteAll();
    void slotDeleteByDate();
    void slotRefreshViewWithFilters();
    void slotRefreshViewWithFilters(bool showNoRecords);
    void slotListSelectionChanged();
    void slotExportLog();

public:
    // Fetches the log and shows it; false when the fetch failed (its box shown).
    virtual bool RefreshFromServer(bool showNoRecords);
    // The log received (null keeps the old one), shown through the filter.
    void TakeLog(std::unique_ptr<CKHLogMessageList> log, bool showNoRecords);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitDialog();
    void ClearDetails();
    // The rows in the column's order, as the rows' compare table has it.
    void SortRows(int column, Qt::SortOrder order);

    CKHAdminDoc* m_pDoc;
    std::unique_ptr<CKHLogMessageList> m_pLog;
    std::unique_ptr<CKHLogMessageFilteredList> m_pFiltered;
};

// The date prompt of Delete by Date; the form does all.
class CKHDeleteLogByDateDlg : public KHDeleteLogByDate {
    Q_OBJECT

public:
    CKHDeleteLogByDateDlg(QWidget* parent, const char* name);

public slots:
    int exec() override;
};
