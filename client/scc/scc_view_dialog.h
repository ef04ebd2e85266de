#pragma once
// CSCCIViewDialog: whether a source file is viewed in the client's own text
// viewer or in the application registered for it. A binary file can only
// go to the registered application. The text choice is remembered per user
// in "DefaultViewOption"; when the dialog is skipped (its Shift-key option
// cleared and Shift not held) the caller uses the option read at
// construction.
//
//     CSCCIViewDialog dialog(controller->IsBinaryFile(file), parent);
//     if (dialog.ShouldShow() && dialog.DoModal() != 1) return;
//     switch (dialog.GetViewOption()) { ... }

#include <cstdint>

#include "client/scc/scc_dialog_base.h"

class QCheckBox;
class QRadioButton;
class QShowEvent;

class CSCCIViewDialog : public CSCCIDialogWithShiftKeySupport {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 359;
    static constexpr int32_t kIdViewingOptions = 2170;
    static constexpr int32_t kIdViewer = 1018;
    static constexpr int32_t kIdRegisteredApp = 2169;
    static constexpr int32_t kIdShiftKeyOnly = 2168;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kValueName[] = "DisplayViewConfirmationDialogOnShiftKeyUp";
    static constexpr char kDefaultViewOptionValue[] = "DefaultViewOption";
    static constexpr char kHelpTopic[] = "SCC_detach.html";

    static constexpr int32_t kViewNone = 0;
    static constexpr int32_t kViewViewer = 1;
    static constexpr int32_t kViewRegisteredApp = 2;

    CSCCIViewDialog(bool isBinary, QWidget* parent);
    ~CSCCIViewDialog() override;

    // 2 for a binary file, else the stored choice (0 when none is stored);
    // after OK the chosen one, after Cancel 0.
    int32_t GetViewOption() const { return m_viewOption; }
    bool IsBinary() const { return m_isBinary; }
    int32_t DoModal();

    // The stored choice; 0 when the key or the value cannot be read.
    static int32_t LoadDefaultViewOption();

    // Cancel, Escape and closing the window: the option becomes 0.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitDialog();
    void OnOk();
    // Only once the dialog was shown; store failures are ignored.
    void SaveDefaultViewOption();

    bool m_initialized = false;
    bool m_isBinary;
    int32_t m_viewOption = kViewRegisteredApp;
    QRadioButton* m_viewerRadio = nullptr;
    QRadioButton* m_registeredAppRadio = nullptr;
    QCheckBox* m_showOnShiftCheck = nullptr;
};
