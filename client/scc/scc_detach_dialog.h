#pragma once
// CSCCIDetachDialog: confirms detaching the selected files. Skipped unless
// Shift is held when its Shift-key option says so; skipping confirms.
//
//     CSCCIDetachDialog dialog(parent);
//     if (dialog.ShouldShow()) dialog.DoModal();
//     if (dialog.IsConfirmed()) { ... detach ... }

#include <cstdint>

#include "client/scc/scc_dialog_base.h"

class QCheckBox;
class QShowEvent;

class CSCCIDetachDialog : public CSCCIDialogWithShiftKeySupport {
    Q_OBJECT

public:
    static constexpr int32_t kIdText = 1001;
    static constexpr int32_t kIdShiftKeyOnly = 1002;
    static constexpr int32_t kIdYes = 1;
    static constexpr int32_t kIdNo = 2;
    static constexpr char kValueName[] = "DisplayDetachConfirmationDialogOnShiftKeyUp";
    static constexpr char kHelpTopic[] = "SCC_detach.html";

    explicit CSCCIDetachDialog(QWidget* parent);
    ~CSCCIDetachDialog() override;

    int32_t DoModal();
    bool IsConfirmed() const { return m_bConfirmed; }

protected:
    void showEvent(QShowEvent* event) override;
    // Escape and closing the window answer No.
    void reject() override;

private:
    void OnYes();

    bool m_bConfirmed;
    QCheckBox* m_pShiftKeyOnly = nullptr;
    bool m_bInitialized = false;
};
