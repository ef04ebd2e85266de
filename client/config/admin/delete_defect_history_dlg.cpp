/*
 * Lets the user delete history entries for one of three scopes, with or without a cut-off day. The
 * two radios set the date mode, and each change of mode or date recomputes which delete buttons
 * are enabled. The three buttons all lead to DeleteHistory, which confirms, collects the
 * selection, asks for a signature and then hands the request to the document. The document is not
 * owned and has to be set before DoModal, which also needs its lookup for the labels. Texts are
 * placed raw in the constructor and get their labels on the first show.
 */
#include "client/config/admin/delete_defect_history_dlg.h"

#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>

#include "client/config/config_dialog.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/operation_signature.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "model/items/electronic_signature.h"

namespace {

// Indexed in step with kHistoryScopeButtons and with the ids from kIdDeleteAll on: 0 is all, 1
// closed, 2 selected. Reordering one array alone would put a text beside the wrong button.
constexpr const char* kHistoryScopeTexts[] = {
    "This affects every %DFLS_L% in the project.",
    "This affects every %DFLS_L% currently in a closed state.",
    "This affects all %DFLP_L% selected on the %DFUP_L% list window.",
};

constexpr const char* kHistoryScopeButtons[] = {
    "Delete For All %DFUP_L%",
    "Delete For Closed %DFUP_L%",
    "Delete For Selected %DFUP_L%",
};

constexpr char kHistoryScopeFrame[] = "Delete Log Entries For Which %DFUP_L%?";

}  // namespace

CDeleteDefectHistoryDlg::CDeleteDefectHistoryDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(346), units.ToPixelsY(170));
    CNBTemplatePlacer t(*this);
    auto* options = t.Place(new CNBGroupBox(this), 0, QRect(7, 7, 332, 46));
    options->setTitle(QStringLiteral("Delete Log Entry Options:"));
    m_pRegardless =
        t.Place(new QRadioButton(
                    QStringLiteral("Delete historical information regardless of log date"), this),
                kIdRegardless, QRect(14, 19, 300, 10));
    m_pPriorTo = t.Place(
        new QRadioButton(
            QStringLiteral("Delete historical information with dates prior to and including "
                           "this date:"),
            this),
        kIdPriorTo, QRect(14, 35, 252, 10));
    m_pDate = t.Place(new CHVDateTimeCtrl(this), kIdDate, QRect(268, 33, 64, 13));
    m_pDate->SetFormatMode(CHVDateTimeCtrl::kModeDate);

    m_pScopeFrame = t.Place(new CNBGroupBox(this), 0, QRect(7, 58, 332, 84));
    m_pScopeFrame->setTitle(QString::fromLatin1(kHistoryScopeFrame));
    // Addresses of the members, so that the loop can fill them. For i = 1 it makes the button with
    // id 1005 at top 93 and its text at top 96, three units lower.
    CNBButton** made[] = {&m_pDeleteAll, &m_pDeleteClosed, &m_pDeleteSelected};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t top = 71 + 22 * i;
        *made[i] = t.Button(kIdDeleteAll + i, kHistoryScopeButtons[i], QRect(14, top, 120, 14));
        m_pScopeTexts[i] = t.Place(new CNBStatic(this), 0, QRect(140, top + 3, 192, 8));
        m_pScopeTexts[i]->setText(QString::fromLatin1(kHistoryScopeTexts[i]));
    }
    m_pClose = t.Button(kIdCancel, "Close", QRect(289, 149, 50, 14));

    auto* modes = new QButtonGroup(this);
    modes->addButton(m_pRegardless);
    modes->addButton(m_pPriorTo);

    // The clicked signal comes from a user's click or from click(), not from setChecked. The two
    // handlers can therefore set the radios themselves without calling each other.
    connect(m_pRegardless, &QRadioButton::clicked, this,
            &CDeleteDefectHistoryDlg::OnRegardlessOfDate);
    connect(m_pPriorTo, &QRadioButton::clicked, this, &CDeleteDefectHistoryDlg::OnPriorToDate);
    connect(m_pDate, &CHVDateTimeCtrl::dateTimeChanged, this,
            &CDeleteDefectHistoryDlg::OnDateChanged);
    connect(m_pDeleteAll, &QPushButton::clicked, this, &CDeleteDefectHistoryDlg::OnDeleteForAll);
    connect(m_pDeleteClosed, &QPushButton::clicked, this,
            &CDeleteDefectHistoryDlg::OnDeleteForClosed);
    connect(m_pDeleteSelected, &QPushButton::clicked, this,
            &CDeleteDefectHistoryDlg::OnDeleteForSelected);
    connect(m_pClose, &QPushButton::clicked, this, &CDeleteDefectHistoryDlg::reject);
    NBBindConfigHelp(*this, kHelpTopic);
}

CDeleteDefectHistoryDlg::~CDeleteDefectHistoryDlg() = default;

int32_t CDeleteDefectHistoryDlg::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return kConfigNotShown;
    }
    // Cleared for each run, so a dialog shown a second time starts again from its defaults.
    m_bInitialised = false;
    QPointer<CDeleteDefectHistoryDlg> self(this);
    const int32_t result = NBRunModal(*this);
    // The dialog can be destroyed while its modal loop runs; the guard turns that into a plain
    // cancel.
    return self == nullptr ? kIdCancel : result;
}

void CDeleteDefectHistoryDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog may be shown more than once in a run, for instance after being hidden. Initialising
    // again would throw away the mode and date chosen so far.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CDeleteDefectHistoryDlg::OnInitDialog() {
    OnRegardlessOfDate();
    // The caption, the frame of the scopes, its buttons and texts; the date
    // options carry no labels.
    setWindowTitle(NBConfigQText(m_pDocument, kCaption));
    m_pScopeFrame->setTitle(NBConfigQText(m_pDocument, kHistoryScopeFrame));
    CNBButton* buttons[] = {m_pDeleteAll, m_pDeleteClosed, m_pDeleteSelected};
    for (int32_t i = 0; i < 3; ++i) {
        buttons[i]->setText(NBConfigQText(m_pDocument, kHistoryScopeButtons[i]));
    }
    for (int32_t i = 0; i < 3; ++i) {
        m_pScopeTexts[i]->setText(NBConfigQText(m_pDocument, kHistoryScopeTexts[i]));
    }
}

// Asks the document afresh on each call, so the answer follows the issue list window; without a
// document the array stays empty and the answer is false.
bool CDeleteDefectHistoryDlg::HasSelectedIssues() const {
    CAdvDynamicArray ids(4);
    if (m_pDocument != nullptr) {
        m_pDocument->GetSelectedDefectIds(ids);
    }
    return ids.GetCount() > 0;
}

void CDeleteDefectHistoryDlg::EnableDeleteButtons() {
    // A missing date matters only in the prior-to mode. With an empty picker all three buttons are
    // off there, while the regardless mode leaves them on.
    bool dated = true;
    if (m_pPriorTo->isChecked()) {
        CHVDate date;
        m_pDate->GetDate(date);
        dated = date.IsSet();
    }
    const bool may = m_pDocument != nullptr && dated;
    m_pDeleteAll->setEnabled(may);
    m_pDeleteClosed->setEnabled(may);
    m_pDeleteSelected->setEnabled(may && HasSelectedIssues());
}

void CDeleteDefectHistoryDlg::OnRegardlessOfDate() {
    m_pRegardless->setChecked(true);
    m_pPriorTo->setChecked(false);
    m_pDate->setEnabled(false);
    // The disabled picker shows today; nothing of it is sent.
    CHVDate today;
    today.SetToday();
    if (m_pDate->IsNotSet()) {
        m_pDate->SetFormatMode(CHVDateTimeCtrl::kModeDate);
    }
    // If setting the date raises the change signal, OnDateChanged leaves the buttons alone,
    // because the prior-to radio is already unchecked at this point.
    m_pDate->SetDate(today);
    EnableDeleteButtons();
}

// The radios form an exclusive group, so checking this one unchecks the other. Setting both here
// gives the same state whether the method is reached by a click or by a direct call.
void CDeleteDefectHistoryDlg::OnPriorToDate() {
    m_pRegardless->setChecked(false);
    m_pPriorTo->setChecked(true);
    m_pDate->setEnabled(true);
    EnableDeleteButtons();
}

void CDeleteDefectHistoryDlg::OnDateChanged() {
    m_pDate->ApplyChangeRule(CHVDateTimeCtrl::kModeDate);
    if (m_pPriorTo->isChecked()) {
        EnableDeleteButtons();
    }
}

void CDeleteDefectHistoryDlg::DeleteHistory(int16_t scope) {
    // No is the default button, so pressing Enter at the question deletes nothing.
    if (m_pDocument == nullptr ||
        NBMessageBox(kConfirmText, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
        return;
    }
    CAdvDynamicArray ids(4);
    if (scope == kScopeSelected) {
        // The selection as it is now, not as it was when the dialog opened.
        m_pDocument->GetSelectedDefectIds(ids);
    }
    CElectronicSignature signature;
    // Signing may run a dialog of its own, during which this one can be destroyed. The guard is
    // tested before any member is touched again.
    QPointer<CDeleteDefectHistoryDlg> alive(this);
    const NBSignatureAnswer answer =
        NBSignForOperation(*m_pDocument, signature, kSignedOperationHistoryDeletion);
    if (alive.isNull() || answer == NBSignatureAnswer::kRefused) {
        return;
    }
    if (answer == NBSignatureAnswer::kLoggedOff) {
        // After a logoff there is no session to delete in, so the dialog closes as well.
        reject();
        return;
    }
    CHVDate date;
    if (m_pPriorTo->isChecked()) {
        m_pDate->GetDate(date);
    }
    // A null date means no limit, and null ids mean that the scope is not a selection. With 30
    // June 2024 chosen in the prior-to mode the date's address is passed; in the regardless mode
    // the picker's date stays here. Both pointers lead to locals and are good for this call only.
    m_pDocument->DeleteIssueHistory(scope, m_pPriorTo->isChecked() ? &date : nullptr,
                                    scope == kScopeSelected ? &ids : nullptr, &signature);
}
