/*
 * Edits one link definition: its name, description, parent setting and six workflow rules. SetData
 * or SetViewData picks the definition, DoModal runs the dialog, and LoadControls turns the stored
 * behaviors into radios and check boxes. SaveToDefinition does the reverse and is used by both
 * ways out: accept saves before checking the name, and reject saves to see whether anything
 * differs from m_snapshot. A definition made for adding belongs to the dialog until accept hands
 * it to the list.
 */
#include "client/views/links/edit_link_definition_dlg.h"

#include <limits>

#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "model/links/link_definition.h"

namespace {

// The six rule boxes: the behaviour list (relation) and workflow type each
// stands for. The first four need a parent.
struct LinkDefRule {
    // Id of the check box, by which RuleCheck finds it.
    int32_t nId;
    int32_t nRelation;
    int32_t nType;
    // First caption of the box. SetOrderLabels replaces it for the last two rules when the
    // controls are loaded.
    const char* pLabel;
};

// The order is fixed: m_pRules uses the same indexes, and the code relies on 0 and 1 belonging to
// the parent radio, 2 and 3 to the child radio, and 4 and 5 to the closing order.
constexpr LinkDefRule kLinkDefRules[6] = {
    {CEditLinkDefinitionDlg::kIdParentNotClosedWhileChildOpen, kLinkRelationParentRestricts,
     kLinkChildrenClosedBeforeParent, "Parent cannot be closed if any child is open"},
    {CEditLinkDefinitionDlg::kIdChildNotReopenedWhileParentClosed, kLinkRelationParentRestricts,
     kLinkChildrenStayClosedWithParent, "Child cannot be re-opened if parent is closed"},
    {CEditLinkDefinitionDlg::kIdChildNotClosedWhileParentOpen, kLinkRelationChildrenRestrict,
     kLinkParentClosedBeforeChildren, "Child cannot be closed if parent is open"},
    {CEditLinkDefinitionDlg::kIdParentNotReopenedWhileChildClosed, kLinkRelationChildrenRestrict,
     kLinkParentStaysClosedWithChild, "Parent cannot be re-opened if any child is closed"},
    {CEditLinkDefinitionDlg::kIdClosedInOrder, kLinkRelationChildOrder, kLinkChildrenClosedInOrder,
     "Children (or items) must be closed in the specified order"},
    {CEditLinkDefinitionDlg::kIdReopenedInInverseOrder, kLinkRelationChildOrder,
     kLinkChildrenReopenedInReverse, "Children (or items) must be re-opened in inverse order"},
};
constexpr int kLinkDefParentRuleCount = 4;

// May return a behavior marked as deleted. LinkDefHasRule treats that one as absent, while
// SaveToDefinition needs it in order to revive it.
CLinkBehavior* LinkDefFindRule(const CLinkDefinition& definition, const LinkDefRule& rule) {
    return definition.GetBehaviors().FindBehavior(kLinkBehaviorClassWorkflow, rule.nRelation,
                                                  rule.nType);
}

bool LinkDefHasRule(const CLinkDefinition& definition, const LinkDefRule& rule) {
    const CLinkBehavior* behavior = LinkDefFindRule(definition, rule);
    return behavior != nullptr && !behavior->IsDeleted();
}

// Tells whether a relation still has a behavior that counts, which decides the radio to select. No
// list, or one with only deleted entries, gives false.
bool LinkDefHasLiveBehavior(const CLinkDefinition& definition, int32_t relation) {
    const CLinkBehaviorList* list = definition.GetBehaviors().GetList(relation);
    // Entries are counted from 1, so the last index is the count itself.
    for (int32_t i = 1; list != nullptr && i <= list->GetEntryCount(); ++i) {
        if (!list->GetAt(i)->IsDeleted()) {
            return true;
        }
    }
    return false;
}

// Auto-exclusive radios cannot all be cleared; the loader needs that for a
// definition without a parent.
void LinkDefSelectRadio(std::initializer_list<QRadioButton*> radios, const QRadioButton* chosen) {
    for (QRadioButton* radio : radios) {
        radio->setAutoExclusive(false);
        // With chosen null no radio matches and all end up clear. setChecked does not emit
        // clicked, so OnRestriction is not run from here.
        radio->setChecked(radio == chosen);
        radio->setAutoExclusive(true);
    }
}

}  // namespace

CEditLinkDefinitionDlg::CEditLinkDefinitionDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(254), units.ToPixelsY(201));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        // Plain labels pass 0 and get no control id.
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto* nameLabel = new QLabel(QStringLiteral("Name:"), this);
    place(nameLabel, 0, 7, 9, 48, 8);
    m_pName = new CNBEdit(this);
    place(m_pName, kIdName, 58, 7, 189, 12);
    auto* descriptionLabel = new QLabel(QStringLiteral("Description:"), this);
    place(descriptionLabel, 0, 7, 25, 48, 8);
    m_pDescription = new CNBEdit(this);
    place(m_pDescription, kIdDescription, 58, 23, 189, 12);
    m_pHasParent = new CNBButton(this, CNBButton::Kind::kCheckBox);
    m_pHasParent->setText(QStringLiteral("Has Parent"));
    place(m_pHasParent, kIdHasParent, 7, 42, 120, 10);

    m_pNoRestriction = new QRadioButton(
        QStringLiteral("Parent/child relationship does not restrict workflow"), this);
    place(m_pNoRestriction, kIdNoRestriction, 7, 58, 240, 10);
    m_pParentRestricts = new QRadioButton(QStringLiteral("Parent restricts workflow"), this);
    place(m_pParentRestricts, kIdParentRestricts, 7, 72, 240, 10);
    m_pChildRestricts = new QRadioButton(QStringLiteral("Child restricts workflow"), this);
    place(m_pChildRestricts, kIdChildRestricts, 7, 110, 240, 10);
    // Rows under their radio: the parent's two, the child's two, the order.
    constexpr int kRuleX[6] = {19, 19, 19, 19, 7, 7};
    // Indented boxes start at 19, the order rules at 7. The width 247 - x makes all of them end at
    // 247: 228 wide for the first four, 240 for the last two.
    constexpr int kRuleY[6] = {84, 96, 122, 134, 150, 162};
    for (int i = 0; i < 6; ++i) {
        m_pRules[i] = new CNBButton(this, CNBButton::Kind::kCheckBox);
        m_pRules[i]->setText(QString::fromLatin1(kLinkDefRules[i].pLabel));
        place(m_pRules[i], kLinkDefRules[i].nId, kRuleX[i], kRuleY[i], 247 - kRuleX[i], 10);
    }

    m_pOk = new CNBButton(this);
    m_pOk->setText(QStringLiteral("OK"));
    place(m_pOk, kIdOk, 143, 180, 50, 14);
    m_pOk->setDefault(true);
    m_pCancel = new CNBButton(this);
    m_pCancel->setText(QStringLiteral("Cancel"));
    place(m_pCancel, kIdCancel, 197, 180, 50, 14);

    setTabOrder(m_pName, m_pDescription);
    setTabOrder(m_pDescription, m_pHasParent);
    setTabOrder(m_pHasParent, m_pNoRestriction);
    setTabOrder(m_pNoRestriction, m_pParentRestricts);
    // The tab order takes each pair of rules right after its radio, as on screen, although the
    // radios were created before the boxes.
    setTabOrder(m_pParentRestricts, m_pRules[0]);
    setTabOrder(m_pRules[0], m_pRules[1]);
    setTabOrder(m_pRules[1], m_pChildRestricts);
    setTabOrder(m_pChildRestricts, m_pRules[2]);
    for (int i = 2; i < 5; ++i) {
        setTabOrder(m_pRules[i], m_pRules[i + 1]);
    }
    setTabOrder(m_pRules[5], m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pOk, &QPushButton::clicked, this, &CEditLinkDefinitionDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditLinkDefinitionDlg::reject);
    // Qt emits clicked for the user's clicks and not for setChecked, so loading the controls does
    // not start these handlers.
    connect(m_pHasParent, &QPushButton::clicked, this, &CEditLinkDefinitionDlg::OnHasParent);
    for (QRadioButton* radio : {m_pNoRestriction, m_pParentRestricts, m_pChildRestricts}) {
        connect(radio, &QRadioButton::clicked, this, &CEditLinkDefinitionDlg::OnRestriction);
    }
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { NBWinHelp(GetHelpTopic()); });
}

CEditLinkDefinitionDlg::~CEditLinkDefinitionDlg() = default;

// Prepares an add, edit or view on a list. When adding, index is ignored and the dialog owns the
// new definition; otherwise m_pDefinition only points at the list's entry and stays null without a
// list.
void CEditLinkDefinitionDlg::SetData(int32_t mode, CLinkDefinitionList* list, ArrayIndexT index,
                                     CDBDoc* document) {
    m_nMode = mode;
    m_pList = list;
    m_pDocument = document;
    m_pNewDefinition.reset();
    m_pDefinition = nullptr;
    if (mode == kModeAdd) {
        m_pNewDefinition = std::make_unique<CLinkDefinition>();
        m_pDefinition = m_pNewDefinition.get();
    } else if (list != nullptr) {
        m_pDefinition = list->GetDefinitionAt(index);
    }
    m_snapshot.Reset();
    // Taken before any control is loaded, so it holds the definition as it was. An add is compared
    // with an empty new definition in the same way.
    m_bHasSnapshot = m_pDefinition != nullptr && m_pDefinition->WriteMembersToReqBuffer(m_snapshot);
}

// Shows a definition that is not reached through a list. Without a snapshot reject closes at once,
// and without a list accept neither tests the name for uniqueness nor inserts anything.
void CEditLinkDefinitionDlg::SetViewData(int32_t mode, CLinkDefinition* definition,
                                         CDBDoc* document) {
    m_nMode = mode;
    m_pList = nullptr;
    m_pDocument = document;
    m_pNewDefinition.reset();
    m_pDefinition = definition;
    m_snapshot.Reset();
    m_bHasSnapshot = false;
}

int32_t CEditLinkDefinitionDlg::DoModal() {
    if (m_pDefinition == nullptr) {
        ShowError(kNoDefinition);
        return kIdCancel;
    }
    // Makes showEvent load the controls anew on each run.
    m_bInitialised = false;
    // Guards against the dialog being destroyed while the modal run handles events; the members
    // read below would then be gone.
    QPointer<CEditLinkDefinitionDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    // Every way out but OK drops a definition the dialog made.
    if (result != kIdOk && m_pNewDefinition != nullptr) {
        // After OK on an add, accept has released the definition to the list, so this branch does
        // not touch it. m_pDefinition is cleared too, as it would point at freed memory.
        m_pNewDefinition.reset();
        m_pDefinition = nullptr;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CEditLinkDefinitionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditLinkDefinitionDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(m_nMode == kModeAdd    ? kCaptionAdd
                                       : m_nMode == kModeEdit ? kCaptionEdit
                                                              : kCaptionView));
    if (m_nMode == kModeView) {
        // Viewing locks the inputs and turns Cancel into the single OK button, which still closes
        // through reject. LoadControls below keeps them disabled by testing the mode itself.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 m_pName, m_pDescription, m_pHasParent, m_pNoRestriction, m_pParentRestricts,
                 m_pChildRestricts}) {
            control->setEnabled(false);
        }
        for (CNBButton* rule : m_pRules) {
            rule->setEnabled(false);
        }
        m_pOk->hide();
        m_pCancel->setText(QStringLiteral("OK"));
        m_pCancel->setDefault(true);
    }
    if (m_pDefinition == nullptr) {
        return;
    }
    LoadControls();
    if (m_nMode != kModeView) {
        // Applied after loading, and only where the user can type.
        NBLimitTextBytes(m_pName, kNameBytes);
        NBLimitTextBytes(m_pDescription, kDescriptionBytes);
        m_pName->setFocus(Qt::OtherFocusReason);
    }
}

// Finds a rule's box by its control id; an id that is not in the table gives null.
CNBButton* CEditLinkDefinitionDlg::RuleCheck(int32_t id) const {
    for (int i = 0; i < 6; ++i) {
        if (kLinkDefRules[i].nId == id) {
            return m_pRules[i];
        }
    }
    return nullptr;
}

// The last two rules apply with or without a parent, so only their wording changes between
// children and peers.
void CEditLinkDefinitionDlg::SetOrderLabels(bool hasParent) {
    m_pRules[4]->setText(hasParent
                             ? QStringLiteral("Children must be closed in the specified order")
                             : QStringLiteral("Peers must be closed in the specified order"));
    m_pRules[5]->setText(hasParent ? QStringLiteral("Children must be re-opened in inverse order")
                                   : QStringLiteral("Peers must be re-opened in inverse order"));
}

void CEditLinkDefinitionDlg::LoadControls() {
    const CLinkDefinition& definition = *m_pDefinition;
    const bool editable = m_nMode != kModeView;
    m_pName->SetText(definition.GetName());
    m_pDescription->SetText(definition.GetDescription());
    const bool hasParent = definition.HasParent();
    m_pHasParent->SetCheck(hasParent ? 1 : 0);
    SetOrderLabels(hasParent);
    for (QRadioButton* radio : {m_pNoRestriction, m_pParentRestricts, m_pChildRestricts}) {
        radio->setEnabled(hasParent && editable);
    }
    // The parent's and child's boxes are first all cleared and disabled, then just the pair of the
    // selected radio is opened again below.
    for (int i = 0; i < kLinkDefParentRuleCount; ++i) {
        m_pRules[i]->SetCheck(0);
        m_pRules[i]->setEnabled(false);
    }
    const QRadioButton* chosen = nullptr;
    if (hasParent) {
        chosen = m_pNoRestriction;
        // Index of the first box in the chosen pair, or -1 for none. A live parent restriction
        // gives 0 and boxes 0 and 1, otherwise a live child restriction gives 2 and boxes 2 and 3.
        // If both are present, the parent's wins.
        int first = -1;
        if (LinkDefHasLiveBehavior(definition, kLinkRelationParentRestricts)) {
            chosen = m_pParentRestricts;
            first = 0;
        } else if (LinkDefHasLiveBehavior(definition, kLinkRelationChildrenRestrict)) {
            chosen = m_pChildRestricts;
            first = 2;
        }
        // The test on first ends the loop at once for -1, which would otherwise index m_pRules
        // before its start.
        for (int i = first; first >= 0 && i < first + 2; ++i) {
            m_pRules[i]->setEnabled(editable);
            m_pRules[i]->SetCheck(LinkDefHasRule(definition, kLinkDefRules[i]) ? 1 : 0);
        }
    }
    // Without a parent chosen is still null and no radio is selected.
    LinkDefSelectRadio({m_pNoRestriction, m_pParentRestricts, m_pChildRestricts}, chosen);
    // Whether there is a parent cannot be changed once the definition is in use, even in an
    // editable mode.
    m_pHasParent->setEnabled(editable && !definition.IsInUse());
    for (int i = kLinkDefParentRuleCount; i < 6; ++i) {
        m_pRules[i]->SetCheck(LinkDefHasRule(definition, kLinkDefRules[i]) ? 1 : 0);
        m_pRules[i]->setEnabled(editable);
    }
}

// Ticking the box starts from "does not restrict workflow"; unticking it leaves the last radio
// selected but disabled.
void CEditLinkDefinitionDlg::OnHasParent() {
    const bool hasParent = m_pHasParent->GetCheck() != 0;
    for (QRadioButton* radio : {m_pNoRestriction, m_pParentRestricts, m_pChildRestricts}) {
        radio->setEnabled(hasParent);
    }
    if (hasParent) {
        LinkDefSelectRadio({m_pNoRestriction, m_pParentRestricts, m_pChildRestricts},
                           m_pNoRestriction);
    }
    // Clears the four parent and child rules in both cases, so none of them survives out of sight
    // into SaveToDefinition.
    ApplyRestriction(kIdNoRestriction);
    SetOrderLabels(hasParent);
}

void CEditLinkDefinitionDlg::OnRestriction() {
    const int32_t chosen = m_pParentRestricts->isChecked()  ? kIdParentRestricts
                           : m_pChildRestricts->isChecked() ? kIdChildRestricts
                                                            : kIdNoRestriction;
    ApplyRestriction(chosen);
}

// Opens the boxes under the given radio and clears the others. For kIdChildRestricts boxes 0 and 1
// are unticked and disabled, while 2 and 3 are enabled and keep their ticks. kIdNoRestriction
// matches no box and clears all four.
void CEditLinkDefinitionDlg::ApplyRestriction(int32_t radioId) {
    const bool editable = m_nMode != kModeView;
    for (int i = 0; i < kLinkDefParentRuleCount; ++i) {
        const bool mine =
            (radioId == kIdParentRestricts && i < 2) || (radioId == kIdChildRestricts && i >= 2);
        if (!mine) {
            m_pRules[i]->SetCheck(0);
        }
        m_pRules[i]->setEnabled(mine && editable);
    }
}

// Writes the controls into the definition, which must not be null. It can run several times in one
// session, as after a refused OK, so it updates existing behaviors rather than adding duplicates.
void CEditLinkDefinitionDlg::SaveToDefinition() {
    CLinkDefinition& definition = *m_pDefinition;
    CNBString text = m_pName->GetText();
    // Trimming makes a name of only spaces empty, which accept then refuses.
    definition.SetName(text.Trim());
    text = m_pDescription->GetText();
    definition.SetDescription(text.Trim());
    CLinkBehaviorSet& behaviors = definition.GetBehaviors();
    for (int i = 0; i < 6; ++i) {
        const LinkDefRule& rule = kLinkDefRules[i];
        const bool ticked = m_pRules[i]->GetCheck() != 0;
        if (CLinkBehavior* behavior = LinkDefFindRule(definition, rule)) {
            if (ticked) {
                // Ticking a rule again brings its old behavior back. A stored rule that was
                // cleared and then ticked ends as it began, with no second entry.
                behavior->SetDeleted(false);
            } else if (behavior->IsNew()) {
                // Never stored: gone again, so nothing deleted reaches the
                // server and a Cancel after a refused OK compares equal.
                behaviors.GetList(rule.nRelation)->Take(behavior).reset();
            } else {
                // A stored behavior is only marked, not taken out, so it stays in the list and can
                // still be found and revived.
                behavior->SetDeleted(true);
            }
        } else if (ticked) {
            behaviors.AddBehavior(
                std::make_unique<CLinkWorkflowBehavior>(rule.nRelation, rule.nType));
        }
    }
    behaviors.SetHasParent(m_pHasParent->GetCheck() != 0);
}

bool CEditLinkDefinitionDlg::CheckRestrictions() {
    // The radios only count while the definition has a parent: clearing
    // "Has Parent" leaves the last choice selected but disabled.
    if (m_pHasParent->GetCheck() == 0) {
        return true;
    }
    // A restricting radio with neither of its rules ticked would store no behavior, and the next
    // load would show the definition as unrestricted.
    if (m_pParentRestricts->isChecked() && m_pRules[0]->GetCheck() == 0 &&
        m_pRules[1]->GetCheck() == 0) {
        ShowError(kParentRuleMissing);
        return false;
    }
    if (m_pChildRestricts->isChecked() && m_pRules[2]->GetCheck() == 0 &&
        m_pRules[3]->GetCheck() == 0) {
        ShowError(kChildRuleMissing);
        return false;
    }
    return true;
}

void CEditLinkDefinitionDlg::accept() {
    if (m_nMode == kModeView || m_pDefinition == nullptr) {
        QDialog::reject();
        return;
    }
    // Tested on the controls alone, before anything is written, so a refusal here leaves the
    // definition as it was.
    if (!CheckRestrictions()) {
        return;
    }
    // The name checks read the trimmed name from the definition, so saving comes first. If one of
    // them refuses, the definition keeps the new values until another OK, or until reject puts the
    // snapshot back.
    SaveToDefinition();
    if (m_pDefinition->GetName().IsEmpty()) {
        ShowError(kNameMissing);
        m_pName->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_pList != nullptr && !m_pList->IsNameUnique(*m_pDefinition)) {
        ShowError(kNameNotUnique);
        m_pName->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_nMode == kModeAdd && m_pList != nullptr && m_pNewDefinition != nullptr) {
        // Release hands ownership to the list and empties m_pNewDefinition, so neither DoModal nor
        // the destructor deletes the definition.
        m_pList->InsertAtOrder(m_pNewDefinition.release(), std::numeric_limits<int32_t>::max(),
                               true);
    }
    QDialog::accept();
}

// Cancel, Escape and the title bar's close button all end here. Without a snapshot there is
// nothing to compare with, so the dialog closes without asking.
void CEditLinkDefinitionDlg::reject() {
    if (m_nMode == kModeView || m_pDefinition == nullptr || !m_bHasSnapshot) {
        QDialog::reject();
        return;
    }
    // The controls are written into the definition so that both states can be compared as bytes.
    // The definition therefore holds the edits from here on, even if the user then chooses to
    // stay.
    SaveToDefinition();
    CNBReqBuffer now;
    m_pDefinition->WriteMembersToReqBuffer(now);
    if (!now.IsEqual(m_snapshot)) {
        const int32_t answer =
            NBMessageBox(kChangesQuestion, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
        // Yes runs the full accept with its checks, so an unsuitable name or missing rule still
        // keeps the dialog open.
        if (answer == kIdYes) {
            accept();
            return;
        }
        // Any other answer returns to the dialog, with the edits still in the controls.
        if (answer != kIdNo) {
            return;
        }
        // Only an edit needs its old members read back. When adding, the definition is thrown away
        // below.
        if (m_nMode == kModeEdit) {
            m_snapshot.RewindToBody();
            m_pDefinition->ReadMembersFromReqBuffer(m_snapshot);
        }
    }
    if (m_pNewDefinition != nullptr) {
        m_pNewDefinition.reset();
        m_pDefinition = nullptr;
    }
    QDialog::reject();
}

// Takes a copy of the text because the document's field labels are expanded in place before it is
// shown.
void CEditLinkDefinitionDlg::ShowError(const char* text) const {
    CNBString shown(text);
    ExpandDocFieldLabels(m_pDocument, shown);
    NBMessageBox(shown, kMbOk | kMbIconStop);
}
