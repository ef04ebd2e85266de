#include "client/config/rules/edit_auto_assign_rule_dlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/config/rules/config_auto_assign_rules_dlg.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/template_placer.h"
#include "common/string_list.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/auto_assign_rule.h"

namespace {

constexpr char kEditRuleFrameText[] =
    "Apply the following assignment if the %DFLS_L% passes the rule filter:";

}  // namespace

CEditAutoAssignRuleDlg::CEditAutoAssignRuleDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(320), units.ToPixelsY(194));
    CNBTemplatePlacer t(*this);
    t.Label(kIdNameLabel, "Rule Name:", QRect(7, 9, 50, 8));
    m_pName = t.NBEdit(kIdName, QRect(60, 7, 253, 12));
    t.Label(kIdFilterLabel, "Rule Filter:", QRect(7, 25, 50, 8));
    m_pFilter = t.Menu(kIdFilter, QRect(60, 23, 253, 12));
    t.Place(new QGroupBox(QStringLiteral("Auto-Assign"), this), kIdFrame, QRect(7, 40, 306, 127));
    t.Label(kIdFrameText, "", QRect(14, 51, 292, 10));
    t.Label(kIdActionLabel, "Action", QRect(14, 64, 40, 8));
    m_assign.Create(*this, QPoint(20, 76), kIdFirstAssign);
    m_pOk = t.Button(kIdOk, "OK", QRect(208, 173, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(263, 173, 50, 14));
    connect(m_pOk, &QPushButton::clicked, this, &CEditAutoAssignRuleDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditAutoAssignRuleDlg::reject);
}

CEditAutoAssignRuleDlg::~CEditAutoAssignRuleDlg() = default;

void CEditAutoAssignRuleDlg::Init(int32_t mode, CAutoAssignRuleList* list, int32_t ruleIndex,
                                  CDBDoc* document, CFilterRulesManager* manager) {
    m_nMode = mode;
    m_pRules = list;
    m_pDocument = document;
    m_pManager = manager;
    m_pNewRule.reset();
    m_pRule = nullptr;
    if (list != nullptr && mode == kConfigModeAdd) {
        m_pNewRule = std::make_unique<CAutoAssignRule>();
        m_pNewRule->SetRuleType(list->GetRuleType());
        m_pNewRule->SetTypeOption(list->GetTypeOption());
        m_pNewRule->SetFilterId(kRuleFilterEveryIssue);
        m_pRule = m_pNewRule.get();
    } else if (list != nullptr && ruleIndex >= 1 &&
               static_cast<ArrayIndexT>(ruleIndex) <= list->GetCount()) {
        m_pRule = list->GetAutoAssignRuleAt(static_cast<ArrayIndexT>(ruleIndex));
    }
    if (m_pRule != nullptr) {
        NBTakeConfigSnapshot(m_snapshot,
                             [&](CNBReqBuffer& b) { m_pRule->WriteMembersToReqBuffer(b); });
    }
    m_strHelpTopic = mode == kConfigModeAdd ? "Add_rule.html" : "Edit_rule.html";
    NBBindConfigHelp(*this, m_strHelpTopic.GetText());
}

int32_t CEditAutoAssignRuleDlg::DoModal() {
    if (!OnInitDialog()) {
        return kIdCancel;
    }
    QPointer<CEditAutoAssignRuleDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

bool CEditAutoAssignRuleDlg::OnInitDialog() {
    if (m_pRule == nullptr || m_pRules == nullptr) {
        NBMessageBox(kNoRuleText, kMbOk | kMbIconStop);
        return false;
    }
    setWindowTitle(m_nMode == kConfigModeAdd    ? QStringLiteral("Add Auto-Assignment Rule")
                   : m_nMode == kConfigModeView ? QStringLiteral("View Auto-Assignment Rule")
                                                : QStringLiteral("Edit Auto-Assignment Rule"));
    if (auto* text = qobject_cast<QLabel*>(NBFindControl(this, kIdFrameText))) {
        text->setText(NBConfigQText(m_pDocument, kEditRuleFrameText));
    }
    m_assign.Fill(m_pDocument, m_pRules->GetTypeOption());
    m_filters.RemoveAll();
    if (const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr) {
        lookup->FillFilterDropdown(m_filters, m_pDocument->GetUserID(), false,
                                   m_pRule->GetFilterId(), true);
    }
    m_pFilter->LoadDropdownData(&m_filters);
    m_pFilter->SelectId(m_pRule->GetFilterId());
    m_pName->SetText(m_pRule->GetName());
    m_assign.Read(*m_pRule);
    if (m_nMode == kConfigModeView) {
        m_pName->setEnabled(false);
        m_pFilter->setEnabled(false);
        m_assign.DisableAll();
        m_pOk->setEnabled(false);
        NBShowConfigViewButtons(m_pOk, m_pCancel);
    } else {
        m_assign.ApplyUnassigned();
        NBLimitTextBytes(m_pName, kNameLimit);
        m_pName->setFocus();
    }
    return true;
}

void CEditAutoAssignRuleDlg::WriteControls() {
    CNBString name = m_pName->GetText();
    name.Trim();
    m_pRule->SetName(name.GetText());
    const int32_t filter = m_pFilter->GetSelectedId();
    m_pRule->SetFilterId(filter >= 0 ? filter : kRuleFilterEveryIssue);
    m_assign.Write(*m_pRule);
}

bool CEditAutoAssignRuleDlg::IsChanged() const {
    return NBConfigDiffers(m_snapshot,
                           [&](CNBReqBuffer& b) { m_pRule->WriteMembersToReqBuffer(b); });
}

void CEditAutoAssignRuleDlg::accept() {
    if (m_nMode == kConfigModeView || m_pRule == nullptr) {
        return;
    }
    WriteControls();
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    CNBStringList problems;
    if (lookup == nullptr ||
        !lookup->ValidateAutoAssignRule(m_pRule, m_pRules, m_pManager, problems, false)) {
        const CNBString text = NBRuleProblemsText(kProblemsHeading, problems);
        NBMessageBox(NBConfigText(m_pDocument, text.GetText()), kMbOk | kMbIconStop);
        return;
    }
    if (m_pNewRule != nullptr) {
        int32_t last = 0;
        for (ArrayIndexT i = 1; i <= m_pRules->GetCount(); ++i) {
            last = std::max(last, m_pRules->GetOrderedAt(i)->GetOrder());
        }
        if (m_pRules->InsertAtOrder(m_pNewRule.get(), last + 1, true) == 0) {
            return;
        }
        m_pNewRule.release();
    }
    QDialog::accept();
}

void CEditAutoAssignRuleDlg::reject() {
    if (m_nMode == kConfigModeView || m_pRule == nullptr) {
        QDialog::reject();
        return;
    }
    WriteControls();
    if (!IsChanged()) {
        QDialog::reject();
        return;
    }
    switch (NBAskSaveConfigChanges()) {
        case kIdYes:
            accept();
            break;
        case kIdNo:
            if (m_pNewRule == nullptr) {
                m_pRule->Reset();
                m_snapshot.RewindToBody();
                m_pRule->ReadMembersFromReqBuffer(m_snapshot);
            }
            QDialog::reject();
            break;
        default:
            break;
    }
}
