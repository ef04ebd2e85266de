#pragma once
// CSCCIUnCheckoutDialog: what happens to the local copy when a check-out is
// undone (replaced by the repository version, left, or deleted). Skipped
// unless Shift is held when its Shift-key option says so; the operation
// then runs with "Replace".
//
//     CSCCIUnCheckoutDialog dialog(tab, controller, controller->SupportsCommandOptions(3),
//                                  parent);
//     if (dialog.ShouldShow() && dialog.DoModal() != 1) return;
//     controller->UndoCheckOut(..., dialog.GetUndoOption(), ...);

#include <cstdint>

#include "client/scc/scc_dialog_base.h"

class CNBComboBox;
class CSCCIDefectTab;
class QCheckBox;
class QPushButton;
class QShowEvent;

class CSCCIUnCheckoutDialog : public CSCCIDialogWithShiftKeySupport {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 138;
    static constexpr int32_t kIdLocalFile = 1011;
    static constexpr int32_t kIdShiftKeyOnly = 1005;
    static constexpr int32_t kIdAdvanced = 2212;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kValueName[] = "DisplayUnCheckoutDialogOnShiftKeyUp";
    static constexpr char kHelpTopic[] = "SCC_undo.html";

    // The answers, as the controllers' undo operations take them.
    static constexpr int32_t kUndoReplace = 0;
    static constexpr int32_t kUndoLeave = 1;
    static constexpr int32_t kUndoDelete = 2;

    // supportsCommandOptions: the provider has options for the undo command,
    // shown through "Advanced".
    CSCCIUnCheckoutDialog(CSCCIDefectTab* tab, CSCCIControllerBase* controller,
                          bool supportsCommandOptions, QWidget* parent);
    ~CSCCIUnCheckoutDialog() override;

    // 0 after construction; after OK the chosen one.
    int32_t GetUndoOption() const { return m_undoOption; }
    // Fills the controls for the controller's provider and runs the dialog
    // through the modal runner.
    int32_t DoModal();

    static const char* CaptionForKind(int32_t kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitDialog();
    void OnOk();
    void OnAdvanced();

    int32_t m_undoOption = kUndoReplace;
    CNBComboBox* m_localFileCombo = nullptr;
    QPushButton* m_advancedButton = nullptr;
    QCheckBox* m_showOnShiftCheck = nullptr;
    bool m_bInitialized = false;
};
