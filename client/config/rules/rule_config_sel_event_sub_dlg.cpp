/*
 * Lists the triggers of a rules manager inside another window and opens the rule list dialog
 * behind the selected one. Init and SetHelpTopic have to come before CreateOver, which reads the
 * document for the intro, fills the list through the manager and filters F1 only if a topic is
 * already set. InitLayout then records the geometry that Resize and the placeholder's events are
 * measured against. OnConfigureRules finds or makes the list for the trigger, runs the dialog that
 * suits the rules kind and, after OK, reloads the triggers so that their texts follow the changed
 * rules.
 */
#include "client/config/rules/rule_config_sel_event_sub_dlg.h"

#include <memory>

#include <QEvent>
#include <QKeyEvent>

#include "client/config/rules/config_auto_assign_rules_dlg.h"
#include "client/config/rules/config_notify_rules_dlg.h"
#include "client/config/rules/rule_dialog_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/message_box.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"

namespace {

// Dialog units of the layout inside the frame.
constexpr int kSelMargin = 7;
constexpr int kSelIntroTop = 11;
constexpr int kSelIntroHeight = 17;
constexpr int kSelButtonWidth = 70;
constexpr int kSelButtonHeight = 14;

}  // namespace

CRuleConfigSelEventSubDlg::CRuleConfigSelEventSubDlg(int32_t rulesKind, QWidget* parent)
    : QWidget(parent), m_nKind(rulesKind) {
    m_pFrame = new CNBGroupBox(this);
    NBSetControlId(m_pFrame, kIdFrame);
    m_pIntro = new CNBStatic(this);
    NBSetControlId(m_pIntro, kIdIntro);
    m_pIntro->setWordWrap(true);
    m_pIntro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pTriggers = new CNBDropdownDataListBox(this);
    NBSetControlId(m_pTriggers, kIdTriggers);
    m_pConfigure = new CNBButton(this);
    NBSetControlId(m_pConfigure, kIdConfigure);
    m_pConfigure->setText(QStringLiteral("Configure Rules..."));
    connect(m_pConfigure, &QPushButton::clicked, this,
            &CRuleConfigSelEventSubDlg::OnConfigureRules);
    connect(m_pTriggers, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The entry clicked is the one configured.
        if (index.isValid()) {
            SelectRow(index.row());
            OnConfigureRules();
        }
    });
}

CRuleConfigSelEventSubDlg::~CRuleConfigSelEventSubDlg() = default;

void CRuleConfigSelEventSubDlg::Init(CFilterRulesManager* manager, CDBDoc* document, int32_t mode) {
    m_pManager = manager;
    m_pDocument = document;
    m_nMode = mode;
}

// The flag set at the end tells a stated owner from the initial -1 values, and OnConfigureRules
// passes the owner on only when it is set. The auto-assignment branch does not use it.
void CRuleConfigSelEventSubDlg::SetRulesOwner(int32_t recordId, int32_t groupId, bool isCustomer) {
    m_nOwnerId = recordId;
    m_nOwnerGroup = groupId;
    m_bOwnerIsCustomer = isCustomer;
    m_bHasOwner = true;
}

bool CRuleConfigSelEventSubDlg::CreateOver(QWidget* placeholder, QWidget* parent) {
    if (parent == nullptr) {
        return false;
    }
    setParent(parent);
    // A widget's geometry is relative to its own parent, so the placeholder's rectangle fits here
    // when the placeholder is a direct child of the same parent.
    const QRect area = placeholder != nullptr ? placeholder->geometry() : parent->rect();
    if (placeholder != nullptr) {
        setFont(placeholder->font());
    }
    setGeometry(area);
    // Dialog units scale with the font, so the placeholder's font has to be in place before the
    // layout constants are turned into pixels.
    const CNBDialogUnits units(font());
    const int margin = units.ToPixelsX(kSelMargin);
    const int top = units.ToPixelsY(kSelIntroTop);
    const int introHeight = units.ToPixelsY(kSelIntroHeight);
    const int buttonWidth = units.ToPixelsX(kSelButtonWidth);
    const int buttonHeight = units.ToPixelsY(kSelButtonHeight);
    const int gap = units.ToPixelsY(5);
    const int w = area.width();
    const int h = area.height();
    m_pFrame->setGeometry(0, 0, w, h);
    m_pIntro->setGeometry(margin, top, w - 2 * margin, introHeight);
    const int buttonTop = h - margin - buttonHeight;
    const int listTop = top + introHeight + gap;
    // The list gets the height left between the intro and the button, less one gap on either side.
    m_pTriggers->setGeometry(margin, listTop, w - 2 * margin, buttonTop - gap - listTop);
    m_pConfigure->setGeometry(w - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    // A placeholder its window stretches carries the selector along.
    if (placeholder != nullptr && placeholder != parent) {
        // Held in a QPointer, so it becomes null if the placeholder is destroyed before the
        // selector.
        m_pPlaceholder = placeholder;
        placeholder->installEventFilter(this);
        raise();
    }

    const char* intro = m_nKind == kRulesAutoAssign ? kAutoAssignIntro : kNotifyIntro;
    m_pIntro->setText(NBConfigQText(m_pDocument, intro));
    // F1 on the selector's own controls opens its topic, before a
    // window-wide F1 of the embedding window takes the key.
    if (!m_strHelpTopic.IsEmpty()) {
        m_pTriggers->installEventFilter(this);
        m_pConfigure->installEventFilter(this);
    }
    LoadEvents();
    return true;
}

// The geometry at this moment becomes the zero point of later resizing, so the call belongs after
// CreateOver. Frame and list stretch both ways, the intro only in width, and the button moves with
// the bottom right corner at a fixed size.
void CRuleConfigSelEventSubDlg::InitLayout() {
    m_rectInParent = geometry();
    m_bLayoutRecorded = true;
    m_pFrame->AttachControl(m_pFrame, {false, false, true, true});
    m_pIntro->AttachControl(m_pIntro, {false, false, true, false});
    m_pTriggers->AttachControl(m_pTriggers, {false, false, true, true});
    m_pConfigure->AttachControl(m_pConfigure, {true, true, false, false});
}

// The differences are totals from the recorded size, not steps from the last call. With 400 by 250
// recorded, a placeholder of 460 by 300 gives 60 and 50, and its return to 400 by 250 gives 0 and
// 0, so no drift builds up.
void CRuleConfigSelEventSubDlg::Resize(int32_t dx, int32_t dy) {
    if (!m_bLayoutRecorded) {
        return;
    }
    resize(m_rectInParent.width() + dx, m_rectInParent.height() + dy);
    m_pFrame->Apply(dx, dy);
    m_pIntro->Apply(dx, dy);
    m_pTriggers->Apply(dx, dy);
    m_pConfigure->Apply(dx, dy);
}

bool CRuleConfigSelEventSubDlg::eventFilter(QObject* watched, QEvent* event) {
    const bool helpKey =
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        (watched == m_pTriggers || watched == m_pConfigure);
    if (helpKey) {
        // Qt sends ShortcutOverride before it tries the shortcuts; accepting it makes the key come
        // back as a plain KeyPress. One press therefore passes here twice, and the help opens on
        // the second pass alone.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            NBShowConfigHelp(m_strHelpTopic.GetText());
        }
        return true;
    }
    // Followed only once InitLayout has recorded a size to compare with. The event is not
    // consumed, so the placeholder still handles it itself.
    if (watched == m_pPlaceholder && m_bLayoutRecorded &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        move(m_pPlaceholder->pos());
        Resize(m_pPlaceholder->width() - m_rectInParent.width(),
               m_pPlaceholder->height() - m_rectInParent.height());
    }
    return QWidget::eventFilter(watched, event);
}

void CRuleConfigSelEventSubDlg::LoadEvents() {
    m_triggers.RemoveAll();
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup != nullptr && m_pManager != nullptr) {
        // The kind words the "is assigned" trigger.
        lookup->FillRuleManagerChoices(m_triggers, m_pManager, m_nKind);
    }
    // The choices count from 1. Their label markers are expanded in place, before the list widget
    // loads them.
    for (int32_t i = 1; i <= m_triggers.GetCount(); ++i) {
        const CNBString* text = m_triggers.GetItemTextPtr(i);
        if (text != nullptr) {
            m_triggers.SetItemText(i, NBConfigText(m_pDocument, text->GetText()).GetText());
        }
    }
    m_pTriggers->GetItemModel()->Assign({});
    m_pTriggers->LoadDropdownData(&m_triggers);
    SelectRow(0);
}

// A row outside the list, negative ones included, becomes the last entry: with 3 entries, 5 turns
// into 2. In an empty list that gives -1 and nothing is selected.
void CRuleConfigSelEventSubDlg::SelectRow(int32_t row) {
    if (row < 0 || row >= m_pTriggers->GetCount()) {
        row = m_pTriggers->GetCount() - 1;
    }
    if (row < 0) {
        return;
    }
    const QModelIndex index = m_pTriggers->model()->index(row, 0);
    // OnConfigureRules reads the selection while the keyboard starts from the current index, so
    // both are set to the same row.
    m_pTriggers->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    m_pTriggers->setCurrentIndex(index);
}

void CRuleConfigSelEventSubDlg::OnConfigureRules() {
    const QModelIndexList chosen = m_pTriggers->selectionModel()->selectedRows();
    if (chosen.isEmpty() || m_pManager == nullptr || m_pDocument == nullptr) {
        return;
    }
    const int32_t row = chosen.first().row();
    const int32_t id = m_pTriggers->GetItemId(row);
    const int32_t mode = m_nMode == kConfigModeView ? kConfigModeView : kConfigModeEdit;
    int32_t result = kIdCancel;
    // A list made here joins the manager only after OK; otherwise it goes.
    std::unique_ptr<CFilterRuleList> created;
    if (m_nKind == kRulesAutoAssign) {
        auto* list =
            dynamic_cast<CAutoAssignRuleList*>(m_pManager->FindRuleList(kRuleTypeStateChange, id));
        if (list == nullptr) {
            auto made = std::make_unique<CAutoAssignRuleList>(kRuleTypeStateChange, id);
            made->InitDefaultRule();
            // Moving the ownership leaves the object where it is, so this plain pointer stays good
            // while the dialog runs.
            list = made.get();
            created = std::move(made);
        }
        ConfigAutoAssignRulesDlg dialog(this);
        dialog.Init(list, m_pDocument, mode, dynamic_cast<CAutoAssignRulesManager*>(m_pManager));
        result = dialog.DoModal();
    } else {
        // Ids below 100 are rule types themselves, 100 is any state and higher ids carry a state:
        // 8 gives type 8 with option 0, 100 gives a state change with option 0, and 106 gives a
        // state change with option 106 - 101 = 5.
        const int32_t listKind = id < kAnyStateTrigger ? id : kRuleTypeStateChange;
        const int32_t owner = id <= kAnyStateTrigger ? 0 : id - kFirstStateTrigger;
        auto* list = dynamic_cast<CNotifyRuleList*>(m_pManager->FindRuleList(listKind, owner));
        if (list == nullptr) {
            auto made = std::make_unique<CNotifyRuleList>(listKind, owner);
            list = made.get();
            created = std::move(made);
        }
        CConfigNotifyRulesDlg dialog(m_nKind, this);
        if (m_bHasOwner) {
            dialog.SetRulesOwner(m_nOwnerId, m_nOwnerGroup, m_bOwnerIsCustomer);
        }
        dialog.Init(list, m_pDocument, mode, m_pManager);
        result = dialog.DoModal();
    }
    if (result != kIdOk) {
        return;
    }
    // Null when the manager already held the list; the dialog then worked on that list directly.
    if (created != nullptr) {
        m_pManager->AddRuleList(std::move(created));
    }
    LoadEvents();
    // LoadEvents selects the first row, so the configured one has to be selected again after it.
    SelectRow(row);
}
