#pragma once
// CSCCIAttachDialog: picks provider files to attach to an issue. The tree
// shows the configured project through the controller's tree browser; the
// chosen folder's files go into "Files to attach:" with ">>".
//
//     CNBStringList files;                        // in: already chosen
//     CSCCIAttachDialog dialog(controller, &files, parent);
//     if (dialog.DoModal() == CSCCIAttachDialog::kIdOk) { ... files ... }

#include <cstdint>

#include "client/scc/scc_dialog_base.h"
#include "common/nb_string.h"

class CNBStringList;
class CSCCIConfiguration;
class CSCCIResult;
class QListWidget;
class QPushButton;
class QShowEvent;
class QTreeWidget;
class QTreeWidgetItem;

class CSCCIAttachDialog : public CSCCIDialogBase {
    Q_OBJECT

public:
    static constexpr int32_t kIdTree = 1001;
    static constexpr int32_t kIdProjectFiles = 1002;
    static constexpr int32_t kIdAdd = 1003;
    static constexpr int32_t kIdRemove = 1004;
    static constexpr int32_t kIdAttachFiles = 1005;
    static constexpr int32_t kIdRefresh = 1006;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kHelpTopic[] = "SCC_attach.html";

    // The list stays the caller's; OK replaces its entries with the files
    // to attach. Providers whose archive list is slow to read show a
    // "building a list" window while it is read.
    CSCCIAttachDialog(CSCCIControllerBase* controller, CNBStringList* files, QWidget* parent);
    ~CSCCIAttachDialog() override;

    // kIdOk, kIdCancel, or -1 when the project cannot be opened (the person
    // was told why and the dialog was not shown).
    int32_t DoModal();
    // The text shown when the project cannot be opened for attaching;
    // empty when the result's own message is to be shown instead.
    static CNBString AttachErrorText(const CSCCIResult& result,
                                     const CSCCIConfiguration* configuration);
    // Whether the window was shown while the archive list was read.
    bool ShowedBuildingWindow() const { return m_bShowedBuildingWindow; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitDialog();
    void DisableBrowsing();
    void OnTreeExpanded(QTreeWidgetItem* item);
    void OnTreeSelectionChanged();
    void OnAdd();
    void OnRemove();
    void OnRefresh();
    void OnOk();
    int32_t ProviderKind() const;

    CNBStringList* m_pFiles;
    QTreeWidget* m_pTree = nullptr;
    QListWidget* m_pProjectFiles = nullptr;
    QListWidget* m_pAttachFiles = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pRefresh = nullptr;
    bool m_bInitialized = false;
    bool m_bInitCancelled = false;
    bool m_bShowedBuildingWindow = false;
};
