#pragma once
// CSCCIHistoryDialog: the revisions of one file with their comments. The
// controller adds one row per revision, then runs the dialog; selecting a
// row shows its comment. Resizable between 450 x 350 and 900 x 650; CVS and
// SourceOffSite have no action column.
//
//     CSCCIHistoryDialog dialog("a.c", controller, parent);
//     dialog.AddRow("1.2", "ann", "2026-05-01 10:00:00 +0000", "", "second");
//     dialog.DoModal();

#include <cstdint>
#include <memory>
#include <vector>

#include "client/scc/scc_dialog_base.h"
#include "client/widgets/layout/nb_location.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "common/nb_string.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QResizeEvent;

// The revision list: one line per cell, cut with an ellipsis.
class CHistoryListCtrl : public CNBListCtrl {
    Q_OBJECT

public:
    explicit CHistoryListCtrl(QWidget* parent = nullptr);
};

struct CSCCIHistoryEntry {
    CNBString m_version;
    CNBString m_user;
    CNBString m_date;
    CNBString m_action;
    CNBString m_comment;
};

class CSCCIHistoryDialog : public CSCCIDialogBase {
    Q_OBJECT

public:
    static constexpr int32_t kIdRevisionList = 1001;
    static constexpr int32_t kIdCommentsLabel = 1002;
    static constexpr int32_t kIdComments = 1003;
    static constexpr int32_t kIdClose = 2;
    static constexpr int32_t kMinWidth = 450;
    static constexpr int32_t kMinHeight = 350;
    static constexpr int32_t kMaxWidth = 900;
    static constexpr int32_t kMaxHeight = 650;

    CSCCIHistoryDialog(const CNBString& file, CSCCIControllerBase* controller, QWidget* parent);
    ~CSCCIHistoryDialog() override;

    // A copy of the five texts after the rows added before.
    void AddRow(const CNBString& version, const CNBString& user, const CNBString& date,
                const CNBString& action, const CNBString& comment);
    void AddEntry(const CNBString& version, const CNBString& user, const CNBString& date,
                  const CNBString& action, const CNBString& comment) {
        AddRow(version, user, date, action, comment);
    }
    // Fills the list and runs the dialog through the modal runner.
    int32_t DoModal();

    const CNBString& GetFileName() const { return m_fileName; }
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    const CSCCIHistoryEntry* GetEntry(int32_t index) const;

protected:
    // Built for the provider when first shown, however it is run.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitDialog();
    void OnSelectionChanged();

    CNBString m_fileName;
    std::vector<std::unique_ptr<CSCCIHistoryEntry>> m_entries;
    CHistoryListCtrl* m_pList = nullptr;
    QLabel* m_pCommentsLabel = nullptr;
    QPlainTextEdit* m_pComments = nullptr;
    QPushButton* m_pClose = nullptr;
    bool m_bInitialized = false;
    // The controls follow the client size's change since they were placed.
    CNBLocation m_listAnchor;
    CNBLocation m_labelAnchor;
    CNBLocation m_commentsAnchor;
    CNBLocation m_closeAnchor;
};
