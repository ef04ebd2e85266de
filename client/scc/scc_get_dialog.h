#pragma once
// CSCCIGetDialog: where the latest versions of the chosen files go and
// whether they become writable, before the controller gets them. Skipped
// unless Shift is held when its Shift-key option says so.
//
//     CSCCIGetDialog dialog(nullptr, controller, supportsGetOptions, parent);
//     dialog.SetPath(folder);
//     if (!dialog.ShouldShow() || dialog.DoModal() == 1) {
//         controller->GetFiles(parent, &files, &dialog.GetPath(), dialog.GetMakeWritable(),
//         &result);
//     }

#include <cstdint>

#include "client/scc/scc_dialog_base.h"
#include "common/nb_string.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QShowEvent;

class CSCCIGetDialog : public CSCCIDialogWithShiftKeySupport {
    Q_OBJECT

public:
    static constexpr int32_t kIdPath = 1001;
    static constexpr int32_t kIdBrowse = 1002;
    static constexpr int32_t kIdAdvanced = 1003;
    static constexpr int32_t kIdMakeWritable = 1004;
    static constexpr int32_t kIdShiftKeyOnly = 1005;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kValueName[] = "DisplayGetDialogOnShiftKeyUp";
    static constexpr char kHelpTopic[] = "SCC_get.html";

    // flag non-zero: the provider has options for getting files.
    CSCCIGetDialog(void* context, CSCCIControllerBase* controller, uint8_t flag, QWidget* parent);
    ~CSCCIGetDialog() override;

    // The folder shown at first; after OK the one chosen, trimmed.
    void SetPath(const CNBString& path) { m_path = path; }
    const CNBString& GetPath() const { return m_path; }
    bool GetMakeWritable() const { return m_bMakeWritable; }
    // Builds the controls for the controller's provider and runs the
    // dialog through the modal runner.
    int32_t DoModal();
    // The caption for a provider kind.
    static const char* CaptionForKind(int32_t kind);

protected:
    // Built for the provider when first shown, however it is run.
    void showEvent(QShowEvent* event) override;

private:
    void InitDialog();
    void OnOk();
    void OnBrowse();
    void OnAdvanced();

    CNBString m_path;
    bool m_bMakeWritable = false;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pAdvanced = nullptr;
    QCheckBox* m_pMakeWritable = nullptr;
    QCheckBox* m_pShiftKeyOnly = nullptr;
    bool m_bInitialized = false;
};
