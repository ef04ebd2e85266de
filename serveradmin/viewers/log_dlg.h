#pragma once
// CLogDlg: the server log viewer. It fetches the whole log once (80), shows
// it filtered by level and sorted by any column, shows the selected entry's
// details, deletes all entries or those up to a day (81, then fetches the
// log again) and exports the whole log to a tab-separated text file.
//
//     CLogDlg dlg(parent);
//     dlg.DoModal();        // returns at once, after the status text, when
//                           // the log cannot be fetched
//
// The list is a table model over the filtered view: no text is kept per
// entry; cells are formatted when the list paints them and the texts of
// recently shown rows kept.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>
#include <QSize>
#include <QTreeView>

#include "client/widgets/layout/nb_location.h"
#include "model/serverdb/log_message.h"
#include "serveradmin/viewers/log_view.h"

class CCustomHdrCtrl;
class CNBButton;
class CNBEdit;
class CNBGroupBox;
class CNBSpellEdit;
class CNBStatic;
class QComboBox;

// The rows of the log list: the view's entries, formatted on demand.
class CLogListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Rows whose texts are kept; past it the kept texts start again.
    static constexpr size_t kCachedRows = 2048;
    static constexpr int32_t kColumnCount = 4;

    explicit CLogListModel(const CLogDlgView& view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The view changed (filter, sort, new log): one reset, kept texts gone.
    void Reset();
    // A cell as the list shows it (0-based); empty outside the view.
    QString CellText(int row, int column) const;
    // How many cells were formatted since the last reset.
    uint64_t GetFormatCount() const { return m_nFormatted; }
    size_t GetCachedRowCount() const { return m_texts.size(); }

private:
    const CLogDlgView& m_view;
    int m_nRows = 0;
    mutable std::unordered_map<int, std::vector<QString>> m_texts;
    mutable uint64_t m_nFormatted = 0;
};

// List 1053: a report view with the custom header, over CLogListModel.
class CLogListCtrl : public QTreeView, public CNBLocation {
    Q_OBJECT

public:
    explicit CLogListCtrl(QWidget* parent);
    CCustomHdrCtrl& Header() const { return *m_pHeader; }
    // The selected row (0-based), -1 none.
    int32_t GetSelectedRow() const;
    void SelectRow(int32_t row);

private:
    CCustomHdrCtrl* m_pHeader;
};

class CLogDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdFilterLabel = 1047;
    static constexpr int32_t kIdLevel = 1048;
    static constexpr int32_t kIdMode = 1049;
    static constexpr int32_t kIdHasLabel = 1050;
    static constexpr int32_t kIdCount = 1051;
    static constexpr int32_t kIdEntriesLabel = 1052;
    static constexpr int32_t kIdList = 1053;
    static constexpr int32_t kIdGroup = 1034;
    static constexpr int32_t kIdDate = 1036;
    static constexpr int32_t kIdLevelText = 1038;
    static constexpr int32_t kIdErrorNumber = 1040;
    static constexpr int32_t kIdMessage = 1046;
    static constexpr int32_t kIdProject = 1044;
    static constexpr int32_t kIdUser = 1042;
    static constexpr int32_t kIdNote = 1079;
    static constexpr int32_t kIdDeleteAll = 1032;
    static constexpr int32_t kIdDeleteByDate = 1033;
    static constexpr int32_t kIdExport = 1054;
    static constexpr int32_t kIdClose = 1;

    static constexpr char kTitle[] = "View Server Log";
    static constexpr char kHelpPage[] = "View_log.html";
    static constexpr char kAskDeleteAll[] = "Are you sure you want to delete ALL entries?";
    static constexpr char kAskDeleteByDate[] = "Are you sure you want to delete logged entries?";
    static constexpr char kNothingToExport[] = "There are no log entries to export.";
    static constexpr char kExportFailed[] =
        "Nimbra was unable to create the file in the specified location.";
    static constexpr char kExportTitle[] = "Export File";
    static constexpr char kExportFilters[] = "Text Files (*.txt);;All Files (*)";

    explicit CLogDlg(QWidget* parent);
    ~CLogDlg() override;

    // Fetches the log; returns without showing the dialog when it cannot.
    int32_t DoModal();

    // Sends 80 and takes the answer's log over; the failure is shown.
    bool LoadLog();
    // The log as an 80 answer brought it (the viewer's from then on).
    void TakeLog(std::unique_ptr<CNBLogMessageList> log);
    // The view from the log by the chosen filter, sorted; the rows and the
    // count follow.
    void FillList();
    void ShowSelectedEntry();

    void OnColumnClick(int32_t column);
    void OnDeleteAll();
    void OnDeleteByDate();
    // True when a file was written.
    bool OnExport();

    const CNBLogMessageList* GetLog() const { return m_pLog.get(); }
    const CLogDlgView& GetView() const { return m_view; }
    CLogListModel& GetModel() { return m_model; }
    CLogListCtrl& GetList() { return *m_pList; }
    // The client size it opened with: its smallest.
    QSize GetInitialSize() const { return m_initialClientSize; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void FitColumns();
    // Sends a deletion; a success fetches the log again, closing the viewer
    // when that fails.
    void SendDeletion(bool all, const CHVDateTime& limit);
    bool WriteExport(const QString& path) const;
    void ApplyAnchors();

    std::unique_ptr<CNBLogMessageList> m_pLog;
    CLogDlgView m_view;
    CLogListModel m_model;
    QSize m_initialSize;
    QSize m_initialClientSize;
    bool m_bShown = false;
    // Nothing to empty while no entry has been shown since the last clear.
    bool m_bDetailsEmpty = true;

    QComboBox* m_pLevel = nullptr;
    QComboBox* m_pMode = nullptr;
    CNBEdit* m_pCount = nullptr;
    CLogListCtrl* m_pList = nullptr;
    CNBGroupBox* m_pGroup = nullptr;
    CNBEdit* m_pDate = nullptr;
    CNBEdit* m_pLevelText = nullptr;
    CNBEdit* m_pErrorNumber = nullptr;
    CNBSpellEdit* m_pMessage = nullptr;
    CNBEdit* m_pProject = nullptr;
    CNBEdit* m_pUser = nullptr;
    CNBStatic* m_pNote = nullptr;
    CNBButton* m_pDeleteAll = nullptr;
    CNBButton* m_pDeleteByDate = nullptr;
    CNBButton* m_pExport = nullptr;
    CNBButton* m_pClose = nullptr;
    // The detail labels, moved down with their fields.
    std::vector<CNBStatic*> m_detailLabels;
};
