#include "client/config/rules/edit_notify_rule_dlg.h"

#include <QCheckBox>
#include <QPointer>

#include "client/config/rules/rule_dialog_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/string_list.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/notify_rule.h"
#include "model/users/user_base.h"

namespace {

// What a selection of "<not found>" or none leaves: the rule's own value.
constexpr int32_t kNoChoice = -1;

// The recipient types a project's or a record's rule sets from its boxes.
constexpr int32_t kRecipientTargets[] = {kRuleTargetEnteredBy, kRuleTargetAssignedUsers,
                                         kRuleTargetFoundBy, kRuleTargetEventUsers,
                                         kRuleTargetListedUsers};

void ExpandItems(const CDBDoc* document, CNBDropdownData& items) {
    for (int32_t i = 1; i <= items.GetCount(); ++i) {
        const CNBString* text = items.GetItemTextPtr(i);
        if (text != nullptr) {
            items.SetItemText(i, NBConfigText(document, text->GetText()).GetText());
        }
    }
}

}  // namespace

CEditNotifyRuleDlg::CEditNotifyRuleDlg(int32_t rulesKind, QWidget* parent)
    : QDialog(parent), m_nKind(rulesKind) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(280), units.ToPixelsY(238));
    CNBTemplatePlacer t(*this);
    m_pNameLabel = t.Place(new CNBStatic(this), kIdNameLabel, QRect(7, 9, 50, 8));
    m_pNameLabel->setText(QStringLiteral("Rule Name:"));
    m_pName = t.NBEdit(kIdName, QRect(60, 7, 213, 12));
    m_pFilterLabel = t.Place(new CNBStatic(this), kIdFilterLabel, QRect(7, 26, 50, 8));
    m_pFilterLabel->setText(QStringLiteral("Rule Filter:"));
    m_pFilter = t.Menu(kIdFilter, QRect(60, 24, 213, 12));
    m_pFrame = t.Place(new CNBGroupBox(this), kIdActionFrame, QRect(7, 42, 266, 172));
    m_pFrame->setTitle(QStringLiteral("Notification Action"));
    m_pRecipientLabel = t.Place(new CNBStatic(this), kIdRecipientLabel, QRect(14, 55, 60, 8));
    m_pRecipientLabel->setText(QStringLiteral("Recipient:"));
    m_pEnteredBy = t.Check(kIdEnteredBy, "Send to the entered by user", QRect(20, 67, 240, 10));
    m_pAssigned = t.Check(kIdAssigned, "Send to assigned user(s)", QRect(20, 80, 240, 10));
    m_pFoundByCheck = t.Check(kIdFoundByCheck, "", QRect(20, 95, 12, 10));
    m_pFoundBy = t.Menu(kIdFoundBy, QRect(34, 93, 230, 12));
    m_pEventCheck = t.Check(kIdEventCheck, "", QRect(20, 111, 12, 10));
    m_pEvent = t.Menu(kIdEvent, QRect(34, 109, 230, 12));
    m_pListedCheck =
        t.Check(kIdListedCheck, "Send to the following user(s):", QRect(20, 127, 200, 10));
    m_pListed = t.Place(new CMultiUserComboBox(this), kIdListed, QRect(34, 139, 230, 12));
    m_pTemplateCaption = t.Place(new CNBStatic(this), kIdTemplateCaption, QRect(14, 158, 252, 8));
    m_pTemplateCaption->setText(
        QStringLiteral("Use the following email template if the %DFLS_L% passes the rule filter:"));
    m_pTemplateLabel = t.Place(new CNBStatic(this), kIdTemplateLabel, QRect(20, 171, 56, 8));
    m_pTemplateLabel->setText(QStringLiteral("Email template:"));
    m_pTemplate = t.Menu(kIdTemplate, QRect(78, 169, 186, 12));
    m_pOwnChange = t.Check(kIdOwnChange, "", QRect(14, 186, 252, 10));
    m_pAssignedOnly = t.Check(kIdAssignedOnly, "", QRect(14, 199, 252, 10));
    m_pOk = t.Button(kIdOk, "OK", QRect(166, 220, 52, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(221, 220, 52, 14));

    connect(m_pOk, &QPushButton::clicked, this, &CEditNotifyRuleDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditNotifyRuleDlg::reject);
}

CEditNotifyRuleDlg::~CEditNotifyRuleDlg() = default;

void CEditNotifyRuleDlg::SetRulesOwner(int32_t recordId, int32_t groupId, bool isCustomer) {
    m_nOwnerId = recordId;
    m_nOwnerGroup = groupId;
    m_bOwnerIsCustomer = isCustomer;
    m_bHasOwner = true;
}

void CEditNotifyRuleDlg::Init(int32_t mode, CNotifyRuleList* list, int32_t index, CDBDoc* document,
                              CFilterRulesManager* manager) {
    m_nMode = mode;
    m_pList = list;
    m_pDocument = document;
    m_pManager = manager;
    m_pNewRule.reset();
    m_pRule = nullptr;
    const bool adding = mode == kConfigModeAdd;
    switch (m_nKind) {
        case kRulesSystemNotify:
            m_pHelpTopic = adding ? "add_system_notify_rule.html" : "edit_auto_notify_rule.html";
            break;
        case kRulesOwnNotify:
            m_pHelpTopic = adding ? "add_user_notify_rule.html" : "edit_user_notify_rule.html";
            break;
        default:
            m_pHelpTopic = adding ? "add_notify_rule.html" : "edit_notify_rule.html";
            break;
    }
    if (list == nullptr) {
        return;
    }
    if (adding) {
        m_pNewRule = std::make_unique<CNotifyRule>();
        m_pNewRule->SetRuleType(list->GetRuleType());
        m_pNewRule->SetTypeOption(list->GetTypeOption());
        m_pNewRule->SetFilterId(kRuleFilterEveryIssue);
        // A person's own rules mail that person alone.
        if (m_nKind != kRulesSystemNotify) {
            m_pNewRule->GetOrAddAction(kNotifyActionType, kRuleTargetRulesOwner, 0);
        }
        m_pRule = m_pNewRule.get();
    } else if (index >= 1 && index <= static_cast<int32_t>(list->GetCount())) {
        m_pRule = list->GetNotifyRuleAt(index);
    }
    if (m_pRule != nullptr) {
        NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { WriteRule(b); });
    }
}

int32_t CEditNotifyRuleDlg::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr || m_pList == nullptr) {
        return kConfigNotShown;
    }
    if (m_pRule == nullptr) {
        NBMessageBox(kNoRuleText, kMbOk | kMbIconStop);
        return kIdCancel;
    }
    m_bInitialised = false;
    QPointer<CEditNotifyRuleDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CEditNotifyRuleDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditNotifyRuleDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(m_nMode == kConfigModeAdd    ? "Add Notification Rule"
                                       : m_nMode == kConfigModeView ? "View Notification Rule"
                                                                    : "Edit Notification Rule"));
    NBBindConfigHelp(*this, m_pHelpTopic);
    LoadRule();
    if (m_nKind != kRulesSystemNotify) {
        HideRecipients();
    }
    m_pTemplateCaption->setText(NBConfigQText(
        m_pDocument, "Use the following email template if the %DFLS_L% passes the rule filter:"));
    m_pOwnChange->setText(
        NBConfigQText(m_pDocument, CNBLookup::GetOwnChangeText(m_nKind).GetText()));
    m_pAssignedOnly->setText(
        NBConfigQText(m_pDocument, CNBLookup::GetAssignedOnlyText(m_nKind).GetText()));
    if (m_nMode == kConfigModeView) {
        for (QWidget* input : std::initializer_list<QWidget*>{
                 m_pName, m_pFilter, m_pTemplate, m_pOwnChange, m_pAssignedOnly, m_pEnteredBy,
                 m_pAssigned, m_pFoundByCheck, m_pFoundBy, m_pEventCheck, m_pEvent, m_pListedCheck,
                 m_pListed}) {
            input->setEnabled(false);
        }
        m_pOk->setEnabled(false);
        m_pCancel->setText(QStringLiteral("OK"));
        m_pCancel->setDefault(true);
        return;
    }
    NBLimitTextBytes(m_pName, kRuleNameMaxLength);
    m_pName->setFocus();
}

void CEditNotifyRuleDlg::LoadRule() {
    const CNBLookup& lookup = *m_pDocument->GetLookup();
    CNBDropdownData foundBy;
    CNBLookup::GetFoundByUserChoices(foundBy, m_nKind);
    ExpandItems(m_pDocument, foundBy);
    foundBy.SetSelection(1);
    m_pFoundBy->LoadDropdownData(&foundBy);
    CNBDropdownData events;
    lookup.AddLastEventUserChoices(events, m_nKind);
    events.SetSelection(1);
    m_pEvent->LoadDropdownData(&events);

    int32_t ownerId = m_nOwnerId;
    int32_t ownerGroup = m_nOwnerGroup;
    bool ownerIsCustomer = m_bOwnerIsCustomer;
    if (m_nKind == kRulesSystemNotify || !m_bHasOwner) {
        ownerId = m_pDocument->GetUserID();
        const CUserBase* me = lookup.FindUser(ownerId);
        ownerGroup = me != nullptr ? me->GetGroupId() : -1;
        ownerIsCustomer = false;
    }
    CNBDropdownData filters;
    lookup.FillRuleFilterDropdown(filters, ownerId, ownerIsCustomer, m_pRule->GetFilterId(), true);
    m_pFilter->LoadDropdownData(&filters);
    CNBDropdownData templates;
    lookup.FillEmailTemplateDropdown(templates, ownerGroup, m_pRule->GetEmailTemplateId(), false);
    m_pTemplate->LoadDropdownData(&templates);

    m_pName->SetText(m_pRule->GetName());
    m_pOwnChange->setChecked(!m_pRule->GetOwnChanges());
    m_pAssignedOnly->setChecked(m_pRule->GetOnlyIfAssigned());

    const CRuleActionList& actions = m_pRule->GetActions();
    const CAdvDynamicArray* listed = nullptr;
    for (ArrayIndexT i = 1; i <= actions.GetCount(); ++i) {
        const CRuleAction* action = actions.GetActionAt(i);
        if (action == nullptr || action->IsDeleted()) {
            continue;
        }
        switch (action->GetTarget()) {
            case kRuleTargetEnteredBy:
                m_pEnteredBy->setChecked(true);
                break;
            case kRuleTargetAssignedUsers:
                m_pAssigned->setChecked(true);
                break;
            case kRuleTargetFoundBy:
                m_pFoundByCheck->setChecked(true);
                m_pFoundBy->SelectId(action->GetOption());
                break;
            case kRuleTargetEventUsers:
                m_pEventCheck->setChecked(true);
                m_pEvent->SelectId(action->GetOption());
                break;
            case kRuleTargetListedUsers:
                m_pListedCheck->setChecked(true);
                listed = &action->GetUserIds();
                break;
            default:
                break;
        }
    }
    m_pListed->LoadUsers(lookup, listed, true, true, true);
}

void CEditNotifyRuleDlg::HideRecipients() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pRecipientLabel, m_pEnteredBy, m_pAssigned, m_pFoundByCheck, m_pFoundBy,
             m_pEventCheck, m_pEvent, m_pListedCheck, m_pListed}) {
        control->hide();
    }
    const int32_t shift = m_pTemplate->y() - m_pEnteredBy->y();
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pTemplateCaption, m_pTemplateLabel, m_pTemplate,
                                         m_pOwnChange, m_pAssignedOnly, m_pOk, m_pCancel}) {
        control->move(control->x(), control->y() - shift);
    }
    m_pFrame->resize(m_pFrame->width(), m_pFrame->height() - shift);
    setFixedSize(width(), height() - shift);
}

void CEditNotifyRuleDlg::CommitRule() {
    if (m_pRule == nullptr) {
        return;
    }
    CNBString name = m_pName->GetText();
    name.Trim();
    m_pRule->SetName(name.GetText());
    const int32_t filter = m_pFilter->GetSelectedId();
    if (filter != kNoChoice) {
        m_pRule->SetFilterId(filter);
    }
    const int32_t mailTemplate = m_pTemplate->GetSelectedId();
    if (mailTemplate != kNoChoice) {
        m_pRule->SetEmailTemplateId(mailTemplate);
    }
    m_pRule->SetOwnChanges(!m_pOwnChange->isChecked());
    m_pRule->SetOnlyIfAssigned(m_pAssignedOnly->isChecked());
    if (m_nKind == kRulesOwnNotify) {
        m_pRule->GetOrAddAction(kNotifyActionType, kRuleTargetRulesOwner, 0);
        return;
    }
    for (const int32_t target : kRecipientTargets) {
        const QCheckBox* box = target == kRuleTargetEnteredBy       ? m_pEnteredBy
                               : target == kRuleTargetAssignedUsers ? m_pAssigned
                               : target == kRuleTargetFoundBy       ? m_pFoundByCheck
                               : target == kRuleTargetEventUsers    ? m_pEventCheck
                                                                    : m_pListedCheck;
        if (!box->isChecked()) {
            m_pRule->GetActions().RemoveByType(target);
            continue;
        }
        if (target == kRuleTargetListedUsers) {
            LList checked;
            m_pListed->GetCheckedIds(checked);
            CAdvDynamicArray ids(4);
            for (ArrayIndexT i = 1; i <= checked.GetCount(); ++i) {
                const auto id = static_cast<int32_t>(checked.ValueAt(i));
                ids.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
            }
            m_pRule->GetOrAddAction(kNotifyActionType, target, 0, &ids);
        } else {
            const int32_t value = target == kRuleTargetFoundBy      ? m_pFoundBy->GetSelectedId()
                                  : target == kRuleTargetEventUsers ? m_pEvent->GetSelectedId()
                                                                    : 0;
            m_pRule->GetOrAddAction(kNotifyActionType, target, value);
        }
    }
}

bool CEditNotifyRuleDlg::Validate(CNBString& problems) const {
    CNBStringList found;
    const CNBLookup* lookup = m_pDocument->GetLookup();
    if (lookup->ValidateNotifyRule(m_pRule, m_pList, m_pManager, found, false)) {
        return true;
    }
    problems = NBRuleProblemsText(m_pDocument, kProblemsHeading, found);
    return false;
}

void CEditNotifyRuleDlg::WriteRule(CNBReqBuffer& buffer) const {
    m_pRule->WriteMembersToReqBuffer(buffer);
}

bool CEditNotifyRuleDlg::IsModified() const {
    return NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { WriteRule(b); });
}

void CEditNotifyRuleDlg::accept() {
    if (m_nMode == kConfigModeView || m_pRule == nullptr) {
        QDialog::reject();
        return;
    }
    CommitRule();
    CNBString problems;
    if (!Validate(problems)) {
        NBMessageBox(problems, kMbOk | kMbIconStop);
        return;
    }
    if (m_pNewRule != nullptr) {
        const int32_t live = m_pList->CountLiveItems();
        // A refused rule stays the dialog's, and so does the dialog.
        if (m_pList->InsertAtOrder(m_pNewRule.get(), live + 1, true) == 0) {
            return;
        }
        m_pNewRule.release();
    }
    QDialog::accept();
}

void CEditNotifyRuleDlg::reject() {
    if (m_nMode == kConfigModeView || m_pRule == nullptr) {
        QDialog::reject();
        return;
    }
    CommitRule();
    if (!IsModified()) {
        if (m_pNewRule != nullptr) {
            m_pNewRule.reset();
            m_pRule = nullptr;
        }
        QDialog::reject();
        return;
    }
    const int32_t answer = NBAskSaveConfigChanges();
    if (answer == kIdYes) {
        accept();
        return;
    }
    if (answer != kIdNo) {
        return;
    }
    if (m_pNewRule != nullptr) {
        m_pNewRule.reset();
        m_pRule = nullptr;
    } else {
        m_pRule->Reset();
        m_snapshot.RewindToBody();
        m_pRule->ReadMembersFromReqBuffer(m_snapshot);
    }
    QDialog::reject();
}
