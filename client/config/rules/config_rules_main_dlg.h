#pragma once
// CConfigRulesMainDlg: the resizable dialog around the trigger selection for
// the project's system notification rules and its auto-assignment rules. It
// edits the manager in place and owns the question whether the changes of
// the whole manager go; the document fetches, saves or cancels the manager.
//
//     CConfigRulesMainDlg dialog(kRulesSystemNotify, parent);
//     dialog.Init(&manager, &document, kConfigModeEdit);
//     if (dialog.DoModal() == kIdOk) { ... save the manager ... }

#include <cstdint>

#include <QDialog>
#include <QSize>

#include "client/config/config_dialog.h"
#include "common/req_buffer.h"

class CDBDoc;
class CFilterRulesManager;
class CNBButton;
class CRuleConfigSelEventSubDlg;

class CConfigRulesMainDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdPlaceholder = 1001 };

    static constexpr char kNoSubViewText[] = "Could not create sub view dialog";

    CConfigRulesMainDlg(int32_t rulesKind, QWidget* parent = nullptr);
    ~CConfigRulesMainDlg() override;

    // Mode 1 configures, 2 views; until Init the dialog views.
    void Init(CFilterRulesManager* manager, CDBDoc* document, int32_t mode);
    // kConfigNotShown without a manager or a document; kIdOk only when the
    // manager changed.
    int32_t DoModal();

    CRuleConfigSelEventSubDlg* GetSelector() const { return m_pSelector; }
    const char* GetHelpTopic() const { return m_pHelpTopic; }
    QSize GetInitialSize() const { return m_initialSize; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    bool IsModified() const;

    int32_t m_nKind;
    int32_t m_nMode = kConfigModeView;
    CFilterRulesManager* m_pManager = nullptr;
    CDBDoc* m_pDocument = nullptr;
    const char* m_pHelpTopic = "";
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;
    QSize m_initialSize;

    CRuleConfigSelEventSubDlg* m_pSelector = nullptr;
    QWidget* m_pPlaceholder = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};
