#pragma once
// The issue window's three tables: the workflow events (Workflow page), the
// change history (History page) and the attachments of the shown
// reported-by record (Detail page). Each is a table view over a model whose
// rows point at records the issue owns; nothing is copied, so every row
// shows the record as it is now, and the rows are rebuilt whenever the
// issue or the shown reported-by record is shown again. One delegate draws
// every cell: highlight or window colour, the text 2 px in, one line,
// elided. A divider double-click widens a column to its widest visible
// text + 6, never narrower.
//
//     m_pEventTable->InitColumns(document);
//     m_pEventTable->SetSettingKind(m_nSettingKind);
//     m_pEventTable->FillEvents(issue);            // the last event selected
//     m_pLogTable->SetHistory(&issue->GetHistoryList());
//     m_pAttachmentTable->ShowAttachments(record);  // rows shown; 0 none

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "client/widgets/layout/nb_location.h"
#include "common/nb_string.h"

class CCustomHdrCtrl;
class CDBDoc;
class CDefect;
class CDefectEvent;
class CDefectHistoryEvent;
class CDefectHistoryList;
class CFileAttachment;
class CFileAttachmentList;
class CHVEvent;
class CReportedByRecord;

// Column formats of the tables.
enum : int32_t {
    kDefectColumnLeft = 0,
    kDefectColumnRight = 1,
    kDefectColumnCenter = 2,
};

// What a divider double-click adds to the widest text of a column.
constexpr int32_t kDefectAutoFitMargin = 6;
// Where a cell's text starts inside its column.
constexpr int32_t kDefectCellTextInset = 2;
// Drawn in column 0 of an event that has attachments.
constexpr int32_t kIconEventAttachments = 174;

// The rows of one table and how each cell reads its record.
class CDefectTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct CColumn {
        const char* heading;
        int32_t width;
        int32_t format;
    };

    explicit CDefectTableModel(std::vector<CColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the cell's text; alignment: the column's format.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell's text in the one codec's form; empty outside the table and
    // for a row without a record.
    virtual CNBString CellText(int32_t row, int32_t column) const = 0;
    virtual int32_t GetRowCount() const = 0;
    const std::vector<CColumn>& Columns() const { return m_columns; }
    int32_t ColumnFormat(int32_t column) const;

    // Lookup, field security and workflow are read through it when drawn.
    void SetDocument(CDBDoc* document) { m_pDocument = document; }
    CDBDoc* GetDocument() const { return m_pDocument; }
    // Every cell drawn again from the records (after they changed in place).
    void RefreshCells();

protected:
    CDBDoc* m_pDocument = nullptr;

private:
    std::vector<CColumn> m_columns;
};

class CDefectEventTableModel : public CDefectTableModel {
    Q_OBJECT

public:
    explicit CDefectEventTableModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    CNBString CellText(int32_t row, int32_t column) const override;
    int32_t GetRowCount() const override { return static_cast<int32_t>(m_events.size()); }

    // One row per event of the issue in the issue's order; none for null.
    void FillEvents(const CDefect* issue);
    void Clear();
    CDefectEvent* GetEventAt(int32_t row) const;
    int32_t FindEvent(const CHVEvent* event) const;
    void SetSettingKind(int16_t kind) { m_nSettingKind = kind; }
    int16_t GetSettingKind() const { return m_nSettingKind; }

private:
    bool IsFieldHidden(const CDefectEvent& event, int32_t fieldNumber) const;

    std::vector<CDefectEvent*> m_events;
    int16_t m_nSettingKind = 2;
};

class CDefectLogTableModel : public CDefectTableModel {
    Q_OBJECT

public:
    explicit CDefectLogTableModel(QObject* parent = nullptr);

    CNBString CellText(int32_t row, int32_t column) const override;
    int32_t GetRowCount() const override { return m_nRows; }

    // Row r shows entry r + 1 of the list, whatever order the list is in.
    void SetHistory(CDefectHistoryList* history);
    void Clear() { SetHistory(nullptr); }
    CDefectHistoryList* GetHistory() const { return m_pHistory; }
    CDefectHistoryEvent* GetEntryAt(int32_t row) const;

private:
    CDefectHistoryList* m_pHistory = nullptr;
    int32_t m_nRows = 0;
};

class CFileAttachmentTableModel : public CDefectTableModel {
    Q_OBJECT

public:
    // The event dialog's twin heads its name column without the blank.
    explicit CFileAttachmentTableModel(const char* nameHeading = "File Name",
                                       QObject* parent = nullptr);

    CNBString CellText(int32_t row, int32_t column) const override;
    int32_t GetRowCount() const override { return static_cast<int32_t>(m_attachments.size()); }

    // The attachments of the record whose deleted flag is clear; how many.
    int32_t ShowAttachments(const CReportedByRecord* record);
    int32_t ShowAttachmentList(const CFileAttachmentList* attachments);
    void Clear();
    void AppendAttachment(CFileAttachment* attachment);
    bool DeleteRowByData(const CFileAttachment* attachment);
    CFileAttachment* GetAttachmentAt(int32_t row) const;

    // The stored name without any folder: after the last "\" or "/".
    static CNBString DisplayFileName(const CNBString& stored);
    // "%u" below 100000, whole KiB and "K" below 10000000, else whole MiB and "MB".
    static CNBString FormatFileSize(uint32_t bytes);

private:
    std::vector<CFileAttachment*> m_attachments;
};

class CDefectTable;

// Draws every cell of the three tables from the model's texts.
class CDefectTableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CDefectTableDelegate(CDefectTable& table);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    CDefectTable& m_table;
};

// The common part of the three tables: header, one selected row, the
// delegate, auto-fit, and the row operations the window uses.
class CDefectTable : public QTableView, public CNBLocation {
    Q_OBJECT

public:
    CDefectTable(CDefectTableModel* model, QWidget* parent);

    CDefectTableModel& TableModel() const { return *m_pModel; }
    CCustomHdrCtrl& Header() const { return *m_pHeader; }

    int32_t GetItemCount() const { return m_pModel->GetRowCount(); }
    // The first row the viewport shows; -1 on an empty table.
    int32_t GetTopIndex() const;
    // Whole rows the viewport shows.
    int32_t GetCountPerPage() const;
    // The selected row, -1 none.
    int32_t GetSelectedIndex() const;
    // Selects the row and scrolls it into view; -1 clears the selection.
    void SelectRow(int32_t row);
    // Widens the column to its widest text over the visible rows + 6; a
    // column is never made narrower, and a table may keep a column out.
    void AutoFitColumn(int32_t column);
    // The column set by the last divider double-click while it is fitted; -1 none.
    int32_t GetAutoFitColumn() const { return m_nAutoFitColumn; }

signals:
    // The selected row changed (the window enables its buttons from it).
    void SelectedRowChanged(int32_t row);

protected:
    // Puts the columns in; the header items are the header's own to draw.
    void AddColumns(CDBDoc* document);
    virtual bool IsMeasuredColumn(int32_t column) const;

private:
    CDefectTableModel* m_pModel;
    CCustomHdrCtrl* m_pHeader;
    int32_t m_nAutoFitColumn = -1;
};

class CDefectEventTable : public CDefectTable {
    Q_OBJECT

public:
    explicit CDefectEventTable(QWidget* parent = nullptr);

    void InitColumns(CDBDoc* document) { AddColumns(document); }
    void SetSettingKind(int16_t kind) { Model().SetSettingKind(kind); }
    // All rows rebuilt from the issue; the last one selected and shown.
    void FillEvents(const CDefect* issue);
    void Clear() { Model().Clear(); }
    CDefectEvent* GetEventAt(int32_t row) const { return Model().GetEventAt(row); }
    CDefectEvent* GetSelectedEvent() const { return GetEventAt(GetSelectedIndex()); }
    bool SelectEvent(const CHVEvent* event);
    CDefectEventTableModel& Model() const;

protected:
    bool IsMeasuredColumn(int32_t column) const override { return column != 0; }
};

class CDefectLogTable : public CDefectTable {
    Q_OBJECT

public:
    // Sort columns and directions.
    static constexpr int32_t kSortNone = 0;
    static constexpr int32_t kSortDate = 1;
    static constexpr int32_t kSortWho = 2;
    static constexpr int32_t kSortText = 3;
    static constexpr int16_t kSortAscending = 1;
    static constexpr int16_t kSortDescending = 2;

    explicit CDefectLogTable(QWidget* parent = nullptr);

    void InitColumns(CDBDoc* document) { AddColumns(document); }
    // One row per entry, then the table's current sort (none before the
    // first header click: the issue's order stays).
    void SetHistory(CDefectHistoryList* history);
    void Clear() { Model().Clear(); }
    // Sorts the list by the table's column and direction, with the
    // project's lookup lent to the list meanwhile.
    void SortHistory();
    // A click on header item `column` (0-based): that column, the other
    // direction (the first click ascending), sorted and repainted.
    void OnHeaderClick(int32_t column);
    int32_t GetSortColumn() const { return m_nSortColumn; }
    int16_t GetSortDirection() const { return m_nSortDirection; }
    CDefectLogTableModel& Model() const;

private:
    int16_t m_nSortDirection = 0;
    int32_t m_nSortColumn = kSortNone;
};

class CFileAttachmentTable : public CDefectTable {
    Q_OBJECT

public:
    explicit CFileAttachmentTable(QWidget* parent = nullptr);

    void InitColumns(CDBDoc* document) { AddColumns(document); }
    // Rows for the record's live attachments, none selected; how many.
    int32_t ShowAttachments(const CReportedByRecord* record);
    int32_t ShowAttachmentList(const CFileAttachmentList* attachments);
    void Clear() { Model().Clear(); }
    // A new attachment at the end.
    void AppendAttachment(CFileAttachment* attachment);
    // Deletes the first row showing the record; false when none does.
    bool DeleteRowByData(const CFileAttachment* attachment);
    CFileAttachment* GetAttachmentAt(int32_t row) const { return Model().GetAttachmentAt(row); }
    CFileAttachment* GetSelectedAttachment() const { return GetAttachmentAt(GetSelectedIndex()); }
    CFileAttachmentTableModel& Model() const;

protected:
    CFileAttachmentTable(const char* nameHeading, QWidget* parent);
};
