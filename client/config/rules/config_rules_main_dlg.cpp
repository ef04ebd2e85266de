/*
 * Hosts the rule selector for a whole rules manager in a resizable modal dialog and decides at
 * closing whether anything changed. Init passes the manager to the selector and, unless viewing,
 * snapshots it; DoModal then runs the dialog, and the first show event places the selector over
 * the placeholder and sets up the layout. Since the manager itself is edited, accept and reject
 * both compare it with the snapshot through IsModified, and dropping the changes reads the
 * snapshot back.
 */
#include "client/config/rules/config_rules_main_dlg.h"

#include <QPointer>
#include <QResizeEvent>

#include "client/config/rules/rule_config_sel_event_sub_dlg.h"
#include "client/config/rules/rule_dialog_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/rules/rule_manager.h"

CConfigRulesMainDlg::CConfigRulesMainDlg(int32_t rulesKind, QWidget* parent)
    : QDialog(parent), m_nKind(rulesKind) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Configure Rules"));
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(300), units.ToPixelsY(200));
    CNBTemplatePlacer t(*this);
    m_pPlaceholder = t.Place(new QWidget(this), kIdPlaceholder, QRect(7, 7, 286, 166));
    m_pOk = t.Button(kIdOk, "OK", QRect(186, 180, 52, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(241, 180, 52, 14));
    // Created without a parent, so Qt does not delete it with the dialog until OnInitDialog has
    // placed it; the destructor covers the time before.
    m_pSelector = new CRuleConfigSelEventSubDlg(rulesKind);
    connect(m_pOk, &QPushButton::clicked, this, &CConfigRulesMainDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CConfigRulesMainDlg::reject);
}

CConfigRulesMainDlg::~CConfigRulesMainDlg() {
    // Not yet shown, the selector has no parent to take it.
    if (m_pSelector != nullptr && m_pSelector->parent() == nullptr) {
        delete m_pSelector;
    }
}

void CConfigRulesMainDlg::Init(CFilterRulesManager* manager, CDBDoc* document, int32_t mode) {
    m_pManager = manager;
    m_pDocument = document;
    m_nMode = mode;
    // Sorting comes before the snapshot below; done afterwards, a mere change of order could count
    // as an edit by the user. List positions start at 1, so the last valid one equals the count.
    if (manager != nullptr && m_nKind == kRulesAutoAssign) {
        // Rules are evaluated, and listed, in their display order.
        for (int32_t i = 1; i <= manager->GetListCount(); ++i) {
            manager->GetListAt(i)->Sort();
        }
    }
    switch (m_nKind) {
        case kRulesAutoAssign:
            m_pHelpTopic = "Rule_except.html";
            break;
        case kRulesSystemNotify:
            m_pHelpTopic = "Define_wflow_notify.html";
            break;
        case kRulesOwnNotify:
            m_pHelpTopic = "email_options.html";
            break;
        default:
            m_pHelpTopic = "Configure_user_notify.html";
            break;
    }
    if (manager != nullptr && mode != kConfigModeView) {
        NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { manager->WriteToReqBuffer(b); });
    }
    m_pSelector->Init(manager, document, mode);
}

// Refuses to open without a manager or document. IsModified and reject use m_pManager unchecked
// and depend on this.
int32_t CConfigRulesMainDlg::DoModal() {
    if (m_pManager == nullptr || m_pDocument == nullptr) {
        return kConfigNotShown;
    }
    m_bInitialised = false;
    QPointer<CConfigRulesMainDlg> self(this);
    const int32_t result = NBRunModal(*this);
    // The dialog may have been destroyed while its event loop ran, so the pointer is tested before
    // returning normally.
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CConfigRulesMainDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CConfigRulesMainDlg::OnInitDialog() {
    if (!m_pSelector->CreateOver(m_pPlaceholder, this)) {
        NBMessageBox(kNoSubViewText, kMbOk | kMbIconStop);
    }
    m_pSelector->show();
    if (m_nKind == kRulesAutoAssign) {
        setWindowTitle(QStringLiteral("Configure Auto-Assignment Rules"));
    } else if (m_nKind == kRulesSystemNotify) {
        setWindowTitle(QStringLiteral("Configure System Notification Rules"));
    }
    // The opening size becomes both the minimum and the base that resizeEvent measures from. Until
    // it is set, resizeEvent leaves the controls alone.
    m_initialSize = size();
    setMinimumSize(m_initialSize);
    m_pSelector->InitLayout();
    m_pOk->AttachControl(m_pOk, {true, true, false, false});
    m_pCancel->AttachControl(m_pCancel, {true, true, false, false});
    NBBindConfigHelp(*this, m_pHelpTopic);
}

void CConfigRulesMainDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_initialSize.isValid()) {
        return;
    }
    // Offsets are totals from the opening size, not steps since the last event, so repeated
    // resizing adds up no error. Growing from 600 by 400 to 650 by 420 gives 50 and 20.
    const int32_t dx = width() - m_initialSize.width();
    const int32_t dy = height() - m_initialSize.height();
    // Painting is held back until the buttons and the selector have all moved, which avoids
    // drawing half-finished layouts.
    setUpdatesEnabled(false);
    m_pOk->Apply(dx, dy);
    m_pCancel->Apply(dx, dy);
    m_pSelector->Resize(dx, dy);
    setUpdatesEnabled(true);
    update();
}

// Serializes the manager again and compares it with the snapshot. The mode is tested first because
// viewing takes no snapshot.
bool CConfigRulesMainDlg::IsModified() const {
    return m_nMode != kConfigModeView &&
           NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { m_pManager->WriteToReqBuffer(b); });
}

void CConfigRulesMainDlg::accept() {
    // Unchanged counts as Cancel: the document then gives the lock back
    // without saving.
    if (IsModified()) {
        QDialog::accept();
        return;
    }
    QDialog::reject();
}

// Closes at once when nothing changed. Otherwise Yes ends as OK, No restores the manager and
// cancels, and any other answer keeps the dialog open with the edits in place.
void CConfigRulesMainDlg::reject() {
    if (!IsModified()) {
        QDialog::reject();
        return;
    }
    const int32_t answer = NBAskSaveConfigChanges();
    if (answer == kIdYes) {
        QDialog::accept();
        return;
    }
    if (answer != kIdNo) {
        return;
    }
    // Back to the manager exactly as it came.
    m_snapshot.RewindToBody();
    m_pManager->ReadFromReqBuffer(m_snapshot);
    QDialog::reject();
}
