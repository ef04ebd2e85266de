#pragma once
// CSCCIViewPathPromptDialog: asks for the local folder of a file when the
// controller cannot tell where it lies. OK stays disabled while the path is
// blank; the path comes back trimmed.
//
//     CSCCIViewPathPromptDialog prompt(parent);
//     if (prompt.DoModal() == 1) folder = prompt.GetLocalPath();

#include <cstdint>

#include "client/scc/scc_dialog_base.h"
#include "common/nb_string.h"

class CNBButton;
class CNBEdit;
class QShowEvent;

class CSCCIViewPathPromptDialog : public CSCCIDialogBase {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 361;
    static constexpr int32_t kIdPath = 1629;
    static constexpr int32_t kIdBrowse = 2206;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;

    explicit CSCCIViewPathPromptDialog(QWidget* parent);
    ~CSCCIViewPathPromptDialog() override;

    // Empty until OK.
    CNBString GetLocalPath() const { return m_localPath; }
    int32_t DoModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitDialog();
    void OnOk();
    void OnBrowse();
    void OnPathChanged();

    CNBString m_localPath;
    CNBEdit* m_pathEdit = nullptr;
    CNBButton* m_browseButton = nullptr;
    CNBButton* m_okButton = nullptr;
    bool m_bInitialized = false;
};
