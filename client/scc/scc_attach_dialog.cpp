#include "client/scc/scc_attach_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_result.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/string_list.h"

namespace scc_attach_dialog {

constexpr int32_t kAttachDialogWidth = 780;
constexpr int32_t kAttachDialogHeight = 400;
constexpr int32_t kResultNoProjectPaths = 116;
constexpr char kSetupBroken[] =
    "The scci setup is not functioning properly. Please go back to the Configure SCC Integration "
    "dialog, and ensure that you have configured it correctly.";
constexpr char kNoProjects[] =
    "Files cannot be attached because the project path list cannot be read or the provider "
    "database does not contain any projects.\nPlease check the SCC Integration options.";
constexpr char kBuildingList[] =
    "We are currently building a list of all archived files in the configured project. "
    "Depending on the number of archives, this may take several minutes.";

int32_t KindOf(const CSCCIConfiguration* configuration) {
    return configuration != nullptr ? configuration->GetProviderKind() : kSCCProviderNone;
}

// Kinds whose provider paths use "/" when a tree item's path is built; cvs
// names local files, which take "/" here.
bool ItemPathUsesSlash(int32_t kind) {
    return kind == kSCCProviderPerforce || kind == kSCCProviderPVCS ||
           kind == kSCCProviderSourceOffSite || kind == kSCCProviderBrasswick ||
           kind == kSCCProviderCVS;
}

// Kinds whose folder paths end in "/" when files are added.
bool FolderPathUsesSlash(int32_t kind) {
    return kind == kSCCProviderPerforce || kind == kSCCProviderPVCS ||
           kind == kSCCProviderBrasswick || kind == kSCCProviderCVS;
}

// Entries are one file whichever separator they were written with.
QString ComparableEntry(const QString& entry) {
    QString text = entry;
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text;
}

// Texts from the root down to the item, for keeping the tree's state.
QString ItemKey(const QTreeWidgetItem* item) {
    QStringList parts;
    for (const QTreeWidgetItem* at = item; at != nullptr; at = at->parent()) {
        parts.prepend(at->text(0));
    }
    return parts.join(QChar(0));
}

void CollectExpanded(const QTreeWidgetItem* item, QSet<QString>* expanded) {
    if (item->isExpanded()) {
        expanded->insert(ItemKey(item));
    }
    for (int i = 0; i < item->childCount(); ++i) {
        CollectExpanded(item->child(i), expanded);
    }
}

// Blocks a widget's painting while it is rebuilt.
class CSuspendDrawing {
public:
    explicit CSuspendDrawing(QWidget* widget) : m_pWidget(widget) {
        m_pWidget->setUpdatesEnabled(false);
    }
    ~CSuspendDrawing() { m_pWidget->setUpdatesEnabled(true); }
    CSuspendDrawing(const CSuspendDrawing&) = delete;
    CSuspendDrawing& operator=(const CSuspendDrawing&) = delete;

private:
    QWidget* m_pWidget;
};

}  // namespace scc_attach_dialog

CSCCIAttachDialog::CSCCIAttachDialog(CSCCIControllerBase* controller, CNBStringList* files,
                                     QWidget* parent)
    : CSCCIDialogBase(0, kHelpTopic, nullptr, controller, 0, parent), m_pFiles(files) {
    using namespace scc_attach_dialog;
    setWindowTitle("Attach File(s)");
    setFixedSize(kAttachDialogWidth, kAttachDialogHeight);
    auto* treeLabel = new QLabel("SCC Projects:", this);
    treeLabel->setGeometry(10, 8, 260, 18);
    m_pTree = new QTreeWidget(this);
    NBSetControlId(m_pTree, kIdTree);
    m_pTree->setHeaderHidden(true);
    m_pTree->setGeometry(10, 28, 260, 318);
    auto* filesLabel = new QLabel("Files in project:", this);
    filesLabel->setGeometry(280, 8, 170, 18);
    m_pProjectFiles = new QListWidget(this);
    NBSetControlId(m_pProjectFiles, kIdProjectFiles);
    m_pProjectFiles->setSortingEnabled(true);
    m_pProjectFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pProjectFiles->setGeometry(280, 28, 170, 318);
    m_pAdd = new QPushButton(">>", this);
    NBSetControlId(m_pAdd, kIdAdd);
    m_pAdd->setGeometry(458, 140, 44, 26);
    m_pRemove = new QPushButton("<<", this);
    NBSetControlId(m_pRemove, kIdRemove);
    m_pRemove->setGeometry(458, 176, 44, 26);
    auto* attachLabel = new QLabel("Files to attach:", this);
    attachLabel->setGeometry(510, 8, 260, 18);
    m_pAttachFiles = new QListWidget(this);
    NBSetControlId(m_pAttachFiles, kIdAttachFiles);
    m_pAttachFiles->setSortingEnabled(true);
    m_pAttachFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pAttachFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pAttachFiles->setGeometry(510, 28, 260, 318);
    m_pRefresh = new QPushButton("Refresh Project Data", this);
    NBSetControlId(m_pRefresh, kIdRefresh);
    m_pRefresh->setGeometry(10, 362, 160, 26);
    auto* ok = new QPushButton("OK", this);
    NBSetControlId(ok, kIdOk);
    ok->setGeometry(604, 362, 80, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(690, 362, 80, 26);
    connect(ok, &QPushButton::clicked, this, &CSCCIAttachDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pAdd, &QPushButton::clicked, this, &CSCCIAttachDialog::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CSCCIAttachDialog::OnRemove);
    connect(m_pRefresh, &QPushButton::clicked, this, &CSCCIAttachDialog::OnRefresh);
    connect(m_pTree, &QTreeWidget::itemExpanded, this, &CSCCIAttachDialog::OnTreeExpanded);
    connect(m_pTree, &QTreeWidget::itemSelectionChanged, this,
            &CSCCIAttachDialog::OnTreeSelectionChanged);

    if (controller == nullptr) {
        return;
    }
    CSCCIResult result;
    const int32_t kind = KindOf(controller->GetConfigurationController());
    const bool slow =
        kind == kSCCProviderPerforce || kind == kSCCProviderPVCS || kind == kSCCProviderClearCase;
    if (!controller->IsFileListPopulated() && slow) {
        // A plain window painted once before the long read; no event loop
        // runs while the provider works.
        QWidget building(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        building.setObjectName("SCCBuildingList");
        auto* text = new QLabel(kBuildingList, &building);
        text->setWordWrap(true);
        text->setGeometry(12, 12, 336, 56);
        building.resize(360, 80);
        QWidget* over = parent != nullptr ? parent->window() : QApplication::activeWindow();
        if (over != nullptr) {
            building.move(over->geometry().center() - building.rect().center());
        }
        building.show();
        building.repaint();
        m_bShowedBuildingWindow = true;
        controller->PopulateSCCArchiveData(false, &result);
    } else {
        controller->PopulateSCCArchiveData(false, &result);
    }
}

CSCCIAttachDialog::~CSCCIAttachDialog() = default;

int32_t CSCCIAttachDialog::ProviderKind() const {
    CSCCIControllerBase* controller = GetController();
    return scc_attach_dialog::KindOf(
        controller != nullptr ? controller->GetConfigurationController() : nullptr);
}

CNBString CSCCIAttachDialog::AttachErrorText(const CSCCIResult& result,
                                             const CSCCIConfiguration* configuration) {
    using namespace scc_attach_dialog;
    CNBString text;
    const int32_t kind = KindOf(configuration);
    const CNBString provider =
        configuration != nullptr ? configuration->GetProviderName() : CNBString();
    CNBString location = configuration != nullptr ? configuration->GetLocationText() : CNBString();
    const bool locationExists = !location.IsEmpty() && QFileInfo::exists(NBToQString(location));
    if (kind == kSCCProviderPVCS && configuration != nullptr) {
        location.Append("\\");
        location.Append(configuration->GetProjectName().GetText());
    }
    const int32_t room = 1024 + location.GetLength() + provider.GetLength();
    switch (result.GetCode()) {
        case 103:
        case 105:
        case 110:
            if (configuration == nullptr || configuration->GetDatabasePath().IsEmpty()) {
                text.Format(room,
                            "Could not open the project in the %s provider because the project "
                            "database field has not yet been configured.  Please go to the "
                            "Configure SCC Integration dialog to specify the location of the "
                            "project database.",
                            provider.GetText());
            } else if (!locationExists) {
                text.Format(room,
                            "Could not open the %s project in the %s provider because the project "
                            "database file does not exist.  Please go to the Configure SCC "
                            "Integration dialog to specify the location of the project database.",
                            location.GetText(), provider.GetText());
            } else if (result.GetCode() == 110) {
                text.Format(room,
                            "Could not open the %s project in the %s provider with the specified "
                            "SCC username and password.  Please go to the Configure SCC "
                            "Integration dialog to verify your user options",
                            location.GetText(), provider.GetText());
            } else {
                text.Format(room,
                            "Could not open the %s project in the %s provider because the "
                            "connection parameters are invalid.  Please go to the Configure SCC "
                            "Integration dialog to specify valid connection parameters.",
                            location.GetText(), provider.GetText());
            }
            break;
        case 106:
            text.Format(room,
                        "Could not open the project in the %s provider because the login username "
                        "is incorrect.  Please go to the Configure SCC Integration dialog to "
                        "specify the correct username.",
                        provider.GetText());
            break;
        case 107:
            text.Format(room,
                        "Could not open the project in the %s provider because the login password "
                        "is incorrect.  Please go to the Configure SCC Integration dialog to "
                        "specify the correct password.",
                        provider.GetText());
            break;
        case kResultNoProjectPaths:
            if (kind == kSCCProviderSourceSafe || kind == kSCCProviderPerforce) {
                text.Assign(
                    "You have not configured any project paths. Go to the Project Paths tab in "
                    "the Configure SCC Integration dialog to do this.");
            } else {
                text.Assign(kNoProjects);
            }
            break;
        default:
            break;
    }
    return text;
}

int32_t CSCCIAttachDialog::DoModal() {
    using namespace scc_attach_dialog;
    CSCCIResult result;
    const bool opened = OpenProject(&result);
    CSCCIControllerBase* controller = GetController();
    CSCCIConfiguration* configuration =
        controller != nullptr ? controller->GetConfigurationController() : nullptr;
    if (opened && configuration != nullptr && controller->GetProjectPathCount() == 0) {
        result.SetCode(kResultNoProjectPaths);
    }
    if (!opened && controller == nullptr) {
        NBMessageBox(kSetupBroken, kMbOk);
        return -1;
    }
    const int32_t code = result.GetCode();
    if (!opened || (code != 0 && code != 1 && code != 104)) {
        const CNBString text = AttachErrorText(result, configuration);
        if (!text.IsEmpty()) {
            NBMessageBox(text, kMbOk);
        } else {
            CSCCIResult::Show(result, configuration, parentWidget());
        }
        return -1;
    }
    InitDialog();
    if (m_bInitCancelled) {
        return kIdCancel;
    }
    return NBRunModal(*this);
}

void CSCCIAttachDialog::DisableBrowsing() {
    m_pTree->setEnabled(false);
    m_pProjectFiles->setEnabled(false);
    m_pAttachFiles->setEnabled(false);
    m_pAdd->setEnabled(false);
    m_pRemove->setEnabled(false);
    m_pRefresh->setEnabled(false);
}

void CSCCIAttachDialog::InitDialog() {
    using namespace scc_attach_dialog;
    if (m_bInitialized) {
        return;
    }
    m_bInitialized = true;
    CSCCIControllerBase* controller = GetController();
    bool cancel = false;
    if (controller == nullptr) {
        NBMessageBox(kSetupBroken, kMbOk);
        cancel = true;
    } else if (!controller->IsProjectOpen()) {
        CSCCIResult empty;
        CSCCIResult::Show(empty, controller->GetConfigurationController(), this);
        DisableBrowsing();
        cancel = true;
    } else {
        CSCCIResult result;
        controller->PopulateSourceDirectoryTreeForAttach(false, m_pTree, &result);
        if (result.GetCode() == 0 && m_pTree->topLevelItemCount() > 0) {
            m_pAttachFiles->clear();
            if (m_pFiles != nullptr) {
                for (ArrayIndexT i = 1; i <= m_pFiles->GetCount(); ++i) {
                    m_pAttachFiles->addItem(NBToQString(*m_pFiles->GetAt(i)));
                }
            }
        } else if (result.GetCode() == 0) {
            result.SetCode(kResultNoProjectPaths);
            result.SetProviderCode(kResultNoProjectPaths);
        }
        if (result.GetCode() != 0) {
            CSCCIResult::Show(result, controller->GetConfigurationController(), this);
            DisableBrowsing();
            cancel = true;
        }
    }
    if (ProviderKind() == kSCCProviderSourceSafe) {
        m_pRefresh->setEnabled(false);
        m_pRefresh->setVisible(false);
    }
    if (cancel) {
        m_bInitCancelled = true;
        // Shown some other way than DoModal: it closes itself.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void CSCCIAttachDialog::OnTreeExpanded(QTreeWidgetItem* item) {
    using namespace scc_attach_dialog;
    const int32_t kind = ProviderKind();
    CSCCIControllerBase* controller = GetController();
    // The other providers' trees are complete when filled.
    if (controller == nullptr || (kind != kSCCProviderSourceSafe && kind != kSCCProviderPerforce)) {
        return;
    }
    CSourceTreeControllerBase* tree = controller->GetTreeController();
    if (tree == nullptr) {
        return;
    }
    const CSuspendDrawing suspend(m_pTree);
    CSCCIResult result;
    tree->ExpandGrandChildrenFromBranch(m_pTree, item, &result);
}

void CSCCIAttachDialog::OnTreeSelectionChanged() {
    using namespace scc_attach_dialog;
    const QList<QTreeWidgetItem*> selected = m_pTree->selectedItems();
    CSCCIControllerBase* controller = GetController();
    if (selected.isEmpty() || controller == nullptr) {
        return;
    }
    const int32_t kind = ProviderKind();
    const QString separator = ItemPathUsesSlash(kind) ? "/" : "\\";
    QString path;
    for (const QTreeWidgetItem* at = selected.front(); at != nullptr; at = at->parent()) {
        path = path.isEmpty() ? at->text(0) : at->text(0) + separator + path;
    }
    if (kind == kSCCProviderPVCS) {
        path.prepend('/');
    }
    const CNBString projectPath = NBFromQString(path);
    CSCCIResult result;
    controller->PopulateSourceFilesForAttach(m_pProjectFiles, &projectPath, &result);
}

void CSCCIAttachDialog::OnAdd() {
    using namespace scc_attach_dialog;
    const QList<QTreeWidgetItem*> selected = m_pTree->selectedItems();
    CSCCIControllerBase* controller = GetController();
    CSourceTreeControllerBase* tree =
        controller != nullptr ? controller->GetTreeController() : nullptr;
    if (selected.isEmpty() || tree == nullptr) {
        return;
    }
    const int32_t kind = ProviderKind();
    QString folder = NBToQString(tree->BuildFullPath(m_pTree, selected.front()));
    const QString separator = FolderPathUsesSlash(kind) ? "/" : "\\";
    if (!folder.endsWith(separator)) {
        folder += separator;
    }
    if (kind == kSCCProviderPVCS) {
        folder.prepend('/');
    }
    if (kind == kSCCProviderSourceOffSite) {
        folder.replace('/', '\\');
    }
    QSet<QString> present;
    for (int i = 0; i < m_pAttachFiles->count(); ++i) {
        present.insert(ComparableEntry(m_pAttachFiles->item(i)->text()));
    }
    for (QListWidgetItem* item : m_pProjectFiles->selectedItems()) {
        const QString entry = folder + item->text();
        if (!present.contains(ComparableEntry(entry))) {
            present.insert(ComparableEntry(entry));
            m_pAttachFiles->addItem(entry);
        }
        item->setSelected(false);
    }
}

void CSCCIAttachDialog::OnRemove() {
    for (int i = m_pAttachFiles->count() - 1; i >= 0; --i) {
        if (m_pAttachFiles->item(i)->isSelected()) {
            delete m_pAttachFiles->takeItem(i);
        }
    }
}

void CSCCIAttachDialog::OnRefresh() {
    using namespace scc_attach_dialog;
    CSCCIControllerBase* controller = GetController();
    if (controller == nullptr) {
        NBMessageBox(kSetupBroken, kMbOk);
        return;
    }
    bool empty = false;
    {
        const CSuspendDrawing suspend(m_pTree);
        QSet<QString> expanded;
        QString selectedKey;
        for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
            CollectExpanded(m_pTree->topLevelItem(i), &expanded);
        }
        if (!m_pTree->selectedItems().isEmpty()) {
            selectedKey = ItemKey(m_pTree->selectedItems().front());
        }
        {
            const QSignalBlocker blocker(m_pTree);
            m_pTree->clear();
        }
        CSCCIResult result;
        controller->PopulateSourceDirectoryTreeForAttach(true, m_pTree, &result);
        m_pProjectFiles->clear();
        CSCCIResult archive;
        controller->PopulateSCCArchiveData(true, &archive);
        // Parents before children, so expanding fills what lies below.
        for (QTreeWidgetItemIterator it(m_pTree); *it != nullptr; ++it) {
            const QString key = ItemKey(*it);
            if (expanded.contains(key)) {
                (*it)->setExpanded(true);
            }
            if (!selectedKey.isEmpty() && key == selectedKey) {
                m_pTree->setCurrentItem(*it);
            }
        }
        empty = m_pTree->topLevelItemCount() == 0;
    }
    if (empty) {
        NBMessageBox(kNoProjects, kMbOk);
        reject();
    }
}

void CSCCIAttachDialog::OnOk() {
    if (m_pFiles != nullptr) {
        m_pFiles->DeleteAll();
        for (int i = 0; i < m_pAttachFiles->count(); ++i) {
            m_pFiles->AddText(NBFromQString(m_pAttachFiles->item(i)->text()).GetText());
        }
    }
    accept();
}

void CSCCIAttachDialog::showEvent(QShowEvent* event) {
    InitDialog();
    CSCCIDialogBase::showEvent(event);
}
