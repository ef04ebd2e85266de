#pragma once
// CSCCIDefectTabListCtrl: the source-files tab's list. Each row carries the
// issue's SCCFileRecord (owned by the issue). Files the provider controls
// go in at the top, the others at the bottom, grey; the list never sorts,
// so the order of insertion is the order shown. Rows are found by name
// through hashes rebuilt after an insert or delete, not by scanning.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QStyledItemDelegate>

#include "client/widgets/lists/custom_list_ctrl.h"
#include "common/nb_string.h"

class CSCCIControllerBase;
class CSCCIDefectTab;
class SCCFileRecord;

class CSCCIDefectTabListCtrl : public CNBListCtrl {
    Q_OBJECT

public:
    explicit CSCCIDefectTabListCtrl(QWidget* parent = nullptr);
    ~CSCCIDefectTabListCtrl() override;

    void SetController(CSCCIControllerBase* controller) { m_pController = controller; }
    CSCCIControllerBase* GetController() const { return m_pController; }
    void SetTab(CSCCIDefectTab* tab) { m_pTab = tab; }
    CSCCIDefectTab* GetTab() const { return m_pTab; }

    // The row's record; null for a row that is not there.
    SCCFileRecord* GetRecord(int32_t row) const;
    bool IsFileUnavailable(int32_t row) const;
    // The name under which the controller knows the row's file.
    CNBString GetOperationPath(int32_t row) const;
    CNBString OperationPathOf(const CNBString& fileName) const;
    bool IsProviderFile(const CNBString& fileName) const;
    // -1 for null; otherwise the row the record got.
    int32_t InsertFileRow(SCCFileRecord* record);
    // Every row at once, in one model reset, in the order given; the names
    // of unavailable rows come with them.
    void AssignFileRows(std::vector<CNBListRowModel::Row> rows,
                        std::unordered_set<std::string> unavailable);
    void DeleteRow(int32_t row);
    void DeleteAllRows();
    void RefreshUnavailableFiles();

    // The row whose column-0 text equals the name once every "/" in both is
    // "\"; -1 when none.
    int32_t FindFileRow(const CNBString& fileName) const;
    // The row whose operation path is exactly the name; -1 when none.
    int32_t FindOperationPathRow(const CNBString& path) const;
    size_t GetUnavailableFileCount() const { return m_unavailable.size(); }

    // Column 0 follows the list's width the first time only.
    bool IsColumnSized() const { return m_bColumnSized; }
    void SetColumnSized() { m_bColumnSized = true; }

    static std::string NormalizedName(const CNBString& name);

private:
    void InvalidateRowIndex();
    void BuildNameIndex() const;
    void BuildPathIndex() const;

    CSCCIControllerBase* m_pController = nullptr;
    CSCCIDefectTab* m_pTab = nullptr;
    // Column-0 texts of the rows the provider does not control.
    std::unordered_set<std::string> m_unavailable;
    mutable std::unordered_map<std::string, int32_t> m_nameRows;
    mutable std::unordered_map<std::string, int32_t> m_pathRows;
    mutable bool m_bNameIndexValid = false;
    mutable bool m_bPathIndexValid = false;
    bool m_bColumnSized = false;
};

// Draws a row from its record: grey when unavailable, cells 2 px inside,
// one line, elided, no mnemonics; column 2 as short date and time without
// seconds; column 3 empty for an unavailable row.
class CSCCIDefectTabListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CSCCIDefectTabListDelegate(CSCCIDefectTabListCtrl& list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // What a cell shows.
    QString CellText(int32_t row, int32_t column) const;

private:
    CSCCIDefectTabListCtrl& m_list;
};
