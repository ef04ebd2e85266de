#pragma once
// CConfirmDlg: a question under the caller's caption, with the caller's
// labels on its two buttons (Delete asks with it). Enter answers the button
// that has the focus, so a default of Cancel is never answered by a stray
// Enter on OK.
//
//     CConfirmDlg ask("Delete Projects", text, "Delete", "Cancel", this, 2);
//     if (ask.DoModal() == 1) { ... }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CNBButton;
class QKeyEvent;

class CConfirmDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdMessage = 1334;
    static constexpr int32_t kIdIcon = 1335;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;

    // defaultButton 2 puts the focus on Cancel, anything else on OK.
    CConfirmDlg(const char* caption, const char* message, const char* okLabel,
                const char* cancelLabel, QWidget* parent, int32_t defaultButton);

    // 1 OK, 2 Cancel (also Escape and the close box).
    int32_t DoModal();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void OnOK();
    void FocusDefaultButton();

    CNBString m_strCaption;
    CNBString m_strMessage;
    CNBString m_strOkLabel;
    CNBString m_strCancelLabel;
    int32_t m_nDefaultButton;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
