/*
 * Shows the provider's project tree beside the list of paths chosen for the project and moves
 * entries between them. OnSetActive opens the project through the sheet's controller, lets Fill
 * load the first tree levels or the branch list, shows a message when nothing came back, and
 * copies the configured paths into the list. Deeper tree levels load as items are opened. Edits
 * stay in the list until SaveToConfiguration rewrites the configuration's paths from it.
 */
#include "client/scc/configure_scci_paths_page.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "client/scc/configure_scci_sheet.h"
#include "client/scc/provider/hv_scc_controller.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_result.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/shell/base/wait_cursor.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/items/scc_file_record.h"

namespace {

constexpr int32_t kSCCIPathsTemplate = 1004;

}  // namespace

CConfigureSCCIDBPage::CConfigureSCCIDBPage()
    : CConfigureSCCIPageBase(kSCCIPathsTemplate, kCaption, kConfigureSCCIPageSize) {}

void CConfigureSCCIDBPage::CreateControls() {
    CNBTemplatePlacer t(*this);
    m_pBranchLabel = t.Label(kIdBranchLabel, "Branch:", QRect(7, 9, 30, 8));
    m_pBranch = t.Place(new QComboBox(this), kIdBranch, QRect(40, 7, 120, 12));
    m_pTreeLabel = t.Label(kIdTreeLabel, "Project Tree:", QRect(7, 24, 115, 8));
    m_pTree = t.Place(new QTreeWidget(this), kIdTree, QRect(7, 34, 115, 134));
    m_pTree->setHeaderHidden(true);
    m_pAdd = t.Button(kIdAdd, "Add >>", QRect(127, 70, 46, 14));
    m_pRemove = t.Button(kIdRemove, "<< Remove", QRect(127, 90, 46, 14));
    m_pSelectedLabel = t.Label(kIdSelectedLabel, "Selected Paths :", QRect(178, 24, 105, 8));
    m_pSelected = t.Place(new QListWidget(this), kIdSelected, QRect(178, 34, 105, 134));
    // Sorting also decides the saved order, because SaveToConfiguration reads the rows from top to
    // bottom.
    m_pSelected->setSortingEnabled(true);
    m_pSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pMessage = t.Label(kIdMessage, "", QRect(7, 172, 276, 24));
    m_pMessage->setWordWrap(true);
    // Provider messages and project names may hold characters such as <, which automatic rich-text
    // detection could take for markup.
    m_pMessage->setTextFormat(Qt::PlainText);
    m_pMessage->hide();

    connect(m_pAdd, &QPushButton::clicked, this, &CConfigureSCCIDBPage::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CConfigureSCCIDBPage::OnRemove);
    connect(m_pTree, &QTreeWidget::itemExpanded, this, &CConfigureSCCIDBPage::OnItemExpanding);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so Fill
    // calls OnBranchChanged itself.
    connect(m_pBranch, &QComboBox::activated, this, &CConfigureSCCIDBPage::OnBranchChanged);
}

// Without the branch row everything starts 17 units higher and the tree takes over the space. Both
// layouts end at unit 168: with top 24 the tree starts at 34 and is 134 high, with top 7 it starts
// at 17 and is 151 high.
void CConfigureSCCIDBPage::UpdateControls() {
    if (m_pTree == nullptr) {
        return;
    }
    const CSCCIConfiguration* configuration = GetConfiguration();
    const bool branches =
        configuration != nullptr && configuration->GetProviderKind() == kSCCProviderBrasswick;
    m_pBranchLabel->setVisible(branches);
    m_pBranch->setVisible(branches);
    const CNBDialogUnits units(font());
    const int top = branches ? 24 : 7;
    m_pTreeLabel->setGeometry(units.ToPixels(QRect(7, top, 115, 8)));
    m_pTree->setGeometry(units.ToPixels(QRect(7, top + 10, 115, 158 - top)));
    // The chosen paths stand level with the tree.
    m_pSelectedLabel->setGeometry(units.ToPixels(QRect(178, top, 105, 8)));
    m_pSelected->setGeometry(units.ToPixels(QRect(178, top + 10, 105, 158 - top)));
    // Middle of the tree, which the two buttons straddle with a gap of 6 units. With top 24 it is
    // 34 + 67 = 101, so Add covers 83 to 97 and Remove starts at 103.
    const int middle = top + 10 + (158 - top) / 2;
    m_pAdd->setGeometry(units.ToPixels(QRect(127, middle - 18, 46, 14)));
    m_pRemove->setGeometry(units.ToPixels(QRect(127, middle + 2, 46, 14)));
}

void CConfigureSCCIDBPage::OnItemExpanding(QTreeWidgetItem* item) {
    CConfigureSCCISheet* sheet = GetSCCISheet();
    CSCCIControllerBase* controller = sheet != nullptr ? sheet->GetController() : nullptr;
    CSourceTreeControllerBase* tree =
        controller != nullptr ? controller->GetTreeController() : nullptr;
    if (tree == nullptr || item == nullptr) {
        return;
    }
    CNBWaitCursor wait;
    m_pTree->setUpdatesEnabled(false);
    // No result is passed, so a failed load shows no message here. Repainting is off meanwhile so
    // that the new items appear in one step.
    tree->ExpandGrandChildrenFromBranch(m_pTree, item, nullptr);
    m_pTree->setUpdatesEnabled(true);
}

// Expects a cleared tree and an open project; the sheet, controller and configuration are used
// without a test because OnSetActive has checked them. The result carries the reason of a failure
// back to it.
void CConfigureSCCIDBPage::Fill(CSCCIResult& result) {
    CConfigureSCCISheet* sheet = GetSCCISheet();
    CSCCIControllerBase* controller = sheet->GetController();
    CSCCIConfiguration* configuration = GetConfiguration();
    CSourceTreeControllerBase* tree = controller->GetTreeController();
    if (tree == nullptr) {
        return;
    }
    const int32_t kind = configuration->GetProviderKind();
    QTreeWidgetItem* start = m_pTree->invisibleRootItem();
    // These two kinds get a visible root item, $ or //, for the loaded levels to hang from. The
    // tree then has a top-level item even if loading fails, which matters to the checks in
    // OnSetActive.
    if (kind == kSCCProviderSourceSafe || kind == kSCCProviderPerforce) {
        start = new QTreeWidgetItem(
            QStringList(QString::fromLatin1(kind == kSCCProviderSourceSafe ? "$" : "//")));
        m_pTree->insertTopLevelItem(0, start);
    } else if (kind == kSCCProviderPVCS) {
        tree->SetRootPath(configuration->GetProjectName());
    } else if (kind == kSCCProviderCVS) {
        tree->SetRootPath(configuration->GetProviderProjectName());
    }
    if (kind == kSCCProviderBrasswick) {
        auto* brasswick = dynamic_cast<CSourceTreeController_HVSccApi*>(tree);
        m_pBranch->clear();
        m_bFilled = brasswick != nullptr && brasswick->FillBranchCombo(m_pBranch, &result);
        // A single branch leaves nothing to choose, so its tree is loaded at once. With two or
        // more the tree stays empty until the user picks one.
        if (m_pBranch->count() == 1) {
            m_pBranch->setCurrentIndex(0);
            OnBranchChanged();
        }
        return;
    }
    m_bFilled = tree->ExpandGrandChildrenFromBranch(m_pTree, start, &result);
    // Expanding the visible root emits itemExpanded, so OnItemExpanding runs for it too. The
    // invisible root has nothing to expand.
    if (start != m_pTree->invisibleRootItem()) {
        start->setExpanded(true);
    }
}

// Clearing m_bFilled makes the next activation try again, and OnSetActive enables both lists once
// the project opens. The result's own text is preferred; the general sentence naming the location
// is the fallback.
void CConfigureSCCIDBPage::ShowEmptyTree(CSCCIResult& result) {
    const CSCCIConfiguration* configuration = GetConfiguration();
    m_pTree->setEnabled(false);
    m_pSelected->setEnabled(false);
    m_bFilled = false;
    CNBString text = result.GetDisplayText(configuration);
    if (text.IsEmpty()) {
        const CNBString location =
            configuration != nullptr ? configuration->GetLocationText() : CNBString();
        text.Format(location.GetLength() + 128, kNoFilesText, location.GetText());
    }
    m_pMessage->setText(NBToQString(text));
    m_pMessage->show();
}

void CConfigureSCCIDBPage::ListConfiguredPaths() {
    const CSCCIConfiguration* configuration = GetConfiguration();
    const SCCIProjectPathRecordList* paths =
        configuration != nullptr ? configuration->GetProjectPaths() : nullptr;
    for (uint32_t i = 1; paths != nullptr && i <= paths->GetCount(); ++i) {
        if (const SCCIProjectPathRecord* path = paths->GetAt(i)) {
            m_pSelected->addItem(NBToQString(path->GetProjectPath()));
        }
    }
}

// Runs when the page is shown, and again from the sheet's OnProviderChanged while this page is
// active. A page that is still filled for the same database returns early and keeps the list as
// the user left it.
void CConfigureSCCIDBPage::OnSetActive() {
    CSCCIConfiguration* configuration = GetConfiguration();
    CConfigureSCCISheet* sheet = GetSCCISheet();
    if (configuration == nullptr || sheet == nullptr) {
        return;
    }
    CNBWaitCursor wait;
    configuration->LoadProjectSettings();
    CSCCIControllerBase* controller = sheet->GetController();
    CSCCIResult result;
    if (controller == nullptr || !controller->OpenProject(this, &result)) {
        if (configuration->GetProviderKind() == kSCCProviderSourceOffSite) {
            m_pTree->clear();
            ShowEmptyTree(result);
        }
        return;
    }
    if (sheet->IsProviderChanged()) {
        UpdateControls();
    }
    if (m_bFilled && !sheet->IsProjectDatabaseChanged()) {
        return;
    }
    m_pTree->clear();
    m_pSelected->clear();
    m_bListed = false;
    if (sheet->IsProjectDatabaseChanged()) {
        // Closing the project and then the provider makes the OpenProject below start from nothing
        // for the changed database. Clearing the flag keeps a later visit from doing it again.
        controller->CloseProject(nullptr);
        controller->UninitializeProvider(nullptr);
        sheet->SetProjectDatabaseChanged(false);
    }
    if (controller->OpenProject(this, &result)) {
        m_pTree->setEnabled(true);
        m_pSelected->setEnabled(true);
        m_pMessage->clear();
        m_pMessage->hide();
        Fill(result);
    }
    const int32_t kind = configuration->GetProviderKind();
    // The branch provider is exempt, because its tree is empty until a branch is chosen.
    if (m_pTree->topLevelItemCount() == 0 && kind != kSCCProviderBrasswick) {
        // An empty tree after a successful load comes with a success code, which would explain
        // nothing to the user, so the no-files code replaces it before the message is made.
        if (m_bFilled &&
            (result.GetCode() == 0 || result.GetCode() == kSCCResultConnectionSucceeded)) {
            result.Set(kSCCResultNoFilesInProject, kSCCResultNoFilesInProject, "", "");
        }
        // The // root keeps the item count at 1 or more, so a failed load is recognised by the
        // result code instead.
        ShowEmptyTree(result);
    } else if (kind == kSCCProviderPerforce && result.GetCode() != 0) {
        auto* perforce = dynamic_cast<CSCCIMasterController_SCCAPI*>(controller);
        if (perforce != nullptr && perforce->HasPerforceCapability()) {
            m_pTree->clear();
            ShowEmptyTree(result);
        }
    }
    // Done even when the tree is empty or disabled: the list must hold the configured paths before
    // m_bListed lets a save rewrite them.
    ListConfiguredPaths();
    m_bListed = true;
}

void CConfigureSCCIDBPage::OnBranchChanged() {
    CConfigureSCCISheet* sheet = GetSCCISheet();
    CSCCIControllerBase* controller = sheet != nullptr ? sheet->GetController() : nullptr;
    auto* tree = dynamic_cast<CSourceTreeController_HVSccApi*>(
        controller != nullptr ? controller->GetTreeController() : nullptr);
    if (tree == nullptr || m_pBranch->currentIndex() < 0) {
        return;
    }
    CNBWaitCursor wait;
    tree->FillRepositoryTree(m_pTree, NBFromQString(m_pBranch->currentText()));
}

void CConfigureSCCIDBPage::OnAdd() {
    CConfigureSCCISheet* sheet = GetSCCISheet();
    CSCCIControllerBase* controller = sheet != nullptr ? sheet->GetController() : nullptr;
    CSourceTreeControllerBase* tree =
        controller != nullptr ? controller->GetTreeController() : nullptr;
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (tree == nullptr || item == nullptr || !item->isSelected()) {
        return;
    }
    CNBString path = tree->GetCompletePathBranch(m_pTree, item);
    const CSCCIConfiguration* configuration = GetConfiguration();
    const int32_t kind =
        configuration != nullptr ? configuration->GetProviderKind() : kSCCProviderNone;
    if (kind == kSCCProviderBrasswick) {
        // The project-path list holds Brasswick paths with their branch.
        CNBString joined;
        if (!CSourceTreeController_HVSccApi::MakeProjectPath(
                NBFromQString(m_pBranch->currentText()), path, &joined)) {
            return;
        }
        path = joined;
    }
    const QString shown = NBToQString(path);
    for (int row = 0; row < m_pSelected->count(); ++row) {
        if (m_pSelected->item(row)->text() == shown) {
            return;
        }
    }
    if (kind == kSCCProviderPVCS) {
        CNBString prefixed("/");
        prefixed += path;
        path = prefixed;
    }
    // Checked after the branch or the leading slash has been joined on, because the stored text is
    // what counts: 4000 passes and 4001 is refused.
    if (path.GetLength() > kMaxPathLength) {
        CNBString text;
        text.Format(128, kTooLongText, kMaxPathLength);
        NBMessageBox(text, kMbOk);
        return;
    }
    m_pSelected->addItem(NBToQString(path));
}

void CConfigureSCCIDBPage::OnRemove() {
    // Going from the last row to the first keeps the remaining row numbers valid. With rows 1 and
    // 2 selected, counting upwards would take row 1, let the old row 2 slide into its place and
    // skip it. takeItem hands over ownership, hence the delete.
    for (int row = m_pSelected->count() - 1; row >= 0; --row) {
        if (m_pSelected->item(row)->isSelected()) {
            delete m_pSelected->takeItem(row);
        }
    }
}

void CConfigureSCCIDBPage::SaveToConfiguration() {
    CSCCIConfiguration* configuration = GetConfiguration();
    // A list that never showed the configured paths must not empty them.
    if (configuration == nullptr || m_pSelected == nullptr || !m_bListed) {
        return;
    }
    // The list replaces the stored paths as a whole, so removed rows need no separate handling,
    // and a list the user emptied clears them all.
    configuration->ClearProjectPaths();
    for (int row = 0; row < m_pSelected->count(); ++row) {
        configuration->AddProjectPath(NBFromQString(m_pSelected->item(row)->text()).GetText());
    }
}
