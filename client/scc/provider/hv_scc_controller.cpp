#include "client/scc/provider/hv_scc_controller.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QTreeWidget>
#include <initializer_list>
#include <utility>

#include "client/scc/provider/hv_scc_controller_internal.h"
#include "client/scc/provider/hv_scc_project_name.h"
#include "client/scc/provider/msscci_abi.h"
#include "client/scc/provider/scc_provider_entry_points.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_project_tree.h"
#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/tools/scc_provider_api.h"
#include "common/crypto/scramble.h"
#include "model/items/scc_file_record.h"

namespace hv_scc {
namespace {

constexpr char kCallerName[] = "Halvorn NimbraPro5";
constexpr char kInitializeContext[] = "SCCIController::InitializeProvider";
constexpr char kOpenContext[] = "SCCIController::OpenProject";
constexpr char kCloseContext[] = "SCCIController::CloseProject";
constexpr char kBrowseContext[] = "SCCIController::PromptUserForProjectData";
constexpr char kListContext[] = "SCCIControllerSCC::PopulateList";
constexpr char kTreeContext[] = "SCCIController::PopulateSourceDirectoryTreeForAttach";
constexpr char kFilesContext[] = "SCCIController::PopulateSourceFilesForAttach";
constexpr int32_t kListOptionFiles = 8;
constexpr int32_t kListOptionBranches = 4;
constexpr int32_t kListOptionRepositories = 3;

}  // namespace

ListTargets& Targets() {
    static ListTargets targets;
    return targets;
}

void ClearTargets() {
    Targets() = ListTargets();
}

void Report(CSCCIResult* result, int32_t code, const char* context) {
    const CNBString& message = LastProviderMessage();
    ReportSccResult(result, code, context, message.IsEmpty() ? nullptr : message.GetText());
}

void SetKind(CSCCIResult* result, int32_t kind, const char* context, const char* detail) {
    if (result != nullptr) {
        result->Set(kind, 0, context, detail);
    }
}

}  // namespace hv_scc

extern "C" int32_t HVPopulateAddBranch(void*, int32_t, int32_t, const char* name) {
    if (hv_scc::Targets().branches != nullptr && name != nullptr) {
        hv_scc::Targets().branches->AddText(name);
    }
    return 1;
}

extern "C" int32_t HVPopulateAddRepository(void*, int32_t, int32_t, const char* name) {
    if (hv_scc::Targets().repositories != nullptr && name != nullptr) {
        hv_scc::Targets().repositories->AddText(name);
    }
    return 1;
}

extern "C" int32_t HVPopulateAddFile(void*, int32_t addKeep, int32_t, const char* name) {
    hv_scc::ListTargets& targets = hv_scc::Targets();
    if (addKeep != 1 || name == nullptr) {
        return 1;
    }
    if (targets.repositories != nullptr) {
        targets.repositories->AddText(name);
    } else if (targets.files != nullptr) {
        targets.files->AddFile(name, targets.folder.GetText());
    }
    return 1;
}

CSCCIMasterController_HVSccApi::CSCCIMasterController_HVSccApi()
    : m_fileList(std::make_unique<CSCCSourceFileList>()),
      m_providerApi(std::make_unique<CHVProviderAPIDetail>()),
      m_providerModule(std::make_unique<CSCCProviderModule>()) {}

CSCCIMasterController_HVSccApi::~CSCCIMasterController_HVSccApi() {
    CloseProject(nullptr);
    UninitializeProvider(nullptr);
}

void CSCCIMasterController_HVSccApi::ResetLastHVProviderMessage() {
    NBResetProviderMessages();
    hv_scc::ClearTargets();
}

template <typename Fn>
Fn CSCCIMasterController_HVSccApi::Find(const char* name) const {
    return m_providerModule->Find<Fn>(name);
}

void* CSCCIMasterController_HVSccApi::Context() const {
    return m_providerApi->GetContext();
}

void* CSCCIMasterController_HVSccApi::OptionsValue() const {
    return m_providerApi->GetOptionsValue();
}

bool CSCCIMasterController_HVSccApi::HasCapability(int32_t mask) const {
    return m_providerApi->HasCapabilities(mask);
}

int32_t CSCCIMasterController_HVSccApi::GetCheckoutCommentLength() {
    return m_providerApi->GetCheckoutCommentLength();
}

int32_t CSCCIMasterController_HVSccApi::GetCheckinCommentLength() {
    return m_providerApi->GetCommentLength();
}

CSourceTreeControllerBase* CSCCIMasterController_HVSccApi::GetTreeController() {
    if (m_pTreeController == nullptr) {
        m_pTreeController = new CSourceTreeController_HVSccApi(this);
    }
    return m_pTreeController;
}

CSourceTreeController_HVSccApi* CSCCIMasterController_HVSccApi::GetBrasswickTree() {
    return dynamic_cast<CSourceTreeController_HVSccApi*>(GetTreeController());
}

bool CSCCIMasterController_HVSccApi::InitializeProvider(CSCCIResult* result) {
    const bool ready = ReloadConfiguration();
    if (m_bInitialized || !ready) {
        // A started session is no failure: only an incomplete configuration is.
        if (!m_bInitialized) {
            ReportSccResult(result, kSccCodeNotInitialized, hv_scc::kInitializeContext, nullptr);
        }
        LastProviderMessage().Empty();
        return m_bInitialized;
    }
    const int32_t code = NBSccLoadAndInitialize(*m_providerModule, *m_providerApi,
                                                NBProviderLibraryPath(kSCCProviderBrasswick),
                                                hv_scc::kCallerName, result);
    m_bInitialized = code == kSccOk;
    if (!m_bInitialized) {
        m_providerApi->ForgetContext();
        m_providerModule->Unload();
    }
    LastProviderMessage().Empty();
    return m_bInitialized;
}

bool CSCCIMasterController_HVSccApi::UninitializeProvider(CSCCIResult* result) {
    if (m_bInitialized && CloseProject(nullptr)) {
        NBSccUninitialize(*m_providerModule, *m_providerApi, result);
        m_bInitialized = false;
        DeleteTreeController();
    }
    LastProviderMessage().Empty();
    return !m_bInitialized;
}

bool CSCCIMasterController_HVSccApi::OpenProject(QWidget*, CSCCIResult* result) {
    if (!m_bInitialized) {
        InitializeProvider(result);
    }
    if (m_bInitialized && !m_bProjectOpen) {
        GetTreeController()->SetRootPath(m_pConfiguration->GetProjectName());
        auto open = Find<SccOpenProjectFn>(kSccOpenProjectName);
        if (open == nullptr) {
            ReportSccResult(result, kSccCodeEntryPointMissing, hv_scc::kOpenContext, nullptr);
        } else {
            CNBString login;
            // A login that could not be built, or a login or project cut to
            // fit, would reach the provider as another one: refuse it instead.
            if (!ConstructUsernamePasswordFormattedString(
                    m_pConfiguration->GetUserName(), m_pConfiguration->GetPassword(), &login) ||
                !m_providerApi->SetUserText(login.GetText()) ||
                !m_providerApi->SetProjectNameText(m_pConfiguration->GetProjectName()) ||
                !m_providerApi->SetLocalPathText("") ||
                !m_providerApi->SetAuxPathText(m_pConfiguration->GetDatabasePath())) {
                hv_scc::SetKind(result, kSCCResultInvalidParameter, hv_scc::kOpenContext, nullptr);
            } else {
                const int32_t code =
                    open(Context(), nullptr, m_providerApi->GetUserBuffer(),
                         m_providerApi->GetProjectNameBuffer(), m_providerApi->GetLocalPathBuffer(),
                         m_providerApi->GetAuxPathBuffer(), nullptr, ProviderTextOut,
                         kSccOpenFlagsSilent);
                m_providerApi->TerminateBuffers();
                hv_scc::Report(result, code, hv_scc::kOpenContext);
                m_bProjectOpen = code == kSccOk;
            }
            // The login text holds the encoded password: keep it no longer.
            m_providerApi->SetUserText("");
        }
    } else if (!m_bInitialized && (result == nullptr || result->GetCode() == 0)) {
        ReportSccResult(result, kSccCodeNotInitialized, hv_scc::kOpenContext, nullptr);
    }
    LastProviderMessage().Empty();
    return m_bProjectOpen;
}

bool CSCCIMasterController_HVSccApi::CloseProject(CSCCIResult* result) {
    if (m_bProjectOpen) {
        auto close = Find<SccCloseProjectFn>(kSccCloseProjectName);
        const int32_t code = close != nullptr ? close(Context()) : kSccCodeEntryPointMissing;
        hv_scc::Report(result, code, hv_scc::kCloseContext);
        m_bProjectOpen = false;
    }
    LastProviderMessage().Empty();
    return !m_bProjectOpen;
}

bool CSCCIMasterController_HVSccApi::PromptUserForProjectData(
    QWidget*, CNBString* userName, CNBString* password, CNBString* projectName,
    CNBString* localPath, CNBString* auxiliaryPath, CSCCIResult* result) {
    bool ok = false;
    if (!m_bInitialized) {
        ReportSccResult(result, kSccCodeNotInitialized, hv_scc::kBrowseContext, nullptr);
    } else if (auto browse = Find<SccGetProjPathFn>(kSccGetProjPathName); browse == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, hv_scc::kBrowseContext, nullptr);
    } else {
        CNBString login;
        const bool built = ConstructUsernamePasswordFormattedString(
            m_pConfiguration->GetUserName(), m_pConfiguration->GetPassword(), &login);
        CSccGuardedBuffer user(hv_scc::kBrowseBufferSize);
        CSccGuardedBuffer project(hv_scc::kBrowseBufferSize);
        CSccGuardedBuffer local(hv_scc::kBrowseBufferSize);
        CSccGuardedBuffer aux(hv_scc::kBrowseBufferSize);
        // Without a login of its own the provider's dialog asks for one.
        if (built && !user.Assign(login.GetText())) {
            hv_scc::SetKind(result, kSCCResultInvalidParameter, hv_scc::kBrowseContext, nullptr);
        } else {
            const int32_t code =
                browse(Context(), nullptr, user.Data(), project.Data(), local.Data(), aux.Data(), 0,
                       m_providerApi->GetNewProjectFlagAddress());
            hv_scc::Report(result, code, hv_scc::kBrowseContext);
            ok = code == kSccOk;
            CNBString chosenUser, chosenPassword;
            DestructUsernamePasswordFormattedString(user.Text(), &chosenUser, &chosenPassword);
            for (auto [out, text] :
                 {std::pair{userName, chosenUser}, std::pair{password, chosenPassword},
                  std::pair{projectName, project.Text()}, std::pair{localPath, local.Text()},
                  std::pair{auxiliaryPath, aux.Text()}}) {
                if (out != nullptr) {
                    *out = text;
                }
            }
        }
    }
    LastProviderMessage().Empty();
    return ok;
}

bool CSCCIMasterController_HVSccApi::SupportsCommandOptions(int32_t command) {
    auto options = Find<SccGetCommandOptionsFn>(kSccGetCommandOptionsName);
    const bool supported =
        m_bProjectOpen && options != nullptr && options(Context(), nullptr, command, nullptr) == 1;
    LastProviderMessage().Empty();
    return supported;
}

bool CSCCIMasterController_HVSccApi::ShowCommandOptions(QWidget*, int32_t command) {
    auto options = Find<SccGetCommandOptionsFn>(kSccGetCommandOptionsName);
    const bool shown =
        m_bProjectOpen && options != nullptr &&
        options(Context(), nullptr, command, m_providerApi->GetOrCreateOptionsHolder()) == kSccOk;
    LastProviderMessage().Empty();
    return shown;
}

bool CSCCIMasterController_HVSccApi::ConstructUsernamePasswordFormattedString(
    const CNBString& user, const CNBString& password, CNBString* text) {
    auto construct = Find<HVConstructUsernamePasswordFn>(kHVConstructUsernamePasswordName);
    CNBString encoded;
    if (construct == nullptr ||
        !ScrambleText(password.GetText(), encoded, kHVLoginPasswordMinimumLength,
                      kHVLoginPasswordStrength)) {
        return false;
    }
    CSccGuardedBuffer login(hv_scc::kTextBufferSize);
    if (construct(user.GetText(), encoded.GetText(), login.Data()) == 0) {
        return false;
    }
    if (text != nullptr) {
        *text = login.Text();
    }
    return true;
}

bool CSCCIMasterController_HVSccApi::DestructUsernamePasswordFormattedString(const CNBString& text,
                                                                             CNBString* user,
                                                                             CNBString* password) {
    auto destruct = Find<HVDestructUsernamePasswordFn>(kHVDestructUsernamePasswordName);
    CSccGuardedBuffer userBuffer(hv_scc::kTextBufferSize);
    CSccGuardedBuffer passwordBuffer(hv_scc::kTextBufferSize);
    if (destruct == nullptr ||
        destruct(userBuffer.Data(), passwordBuffer.Data(), text.GetText()) == 0) {
        return false;
    }
    CNBString decoded;
    if (!UnscrambleText(passwordBuffer.Text().GetText(), decoded, kHVLoginPasswordStrength)) {
        return false;
    }
    if (user != nullptr) {
        *user = userBuffer.Text();
    }
    if (password != nullptr) {
        password->TakeString(decoded);
    }
    return true;
}

bool CSCCIMasterController_HVSccApi::ConstructBranchRepositoryFormattedString(
    const CNBString& branch, const CNBString& repository, CNBString* text) {
    auto construct = Find<HVConstructBranchRepositoryFn>(kHVConstructBranchRepositoryName);
    CSccGuardedBuffer project(hv_scc::kTextBufferSize);
    if (construct == nullptr ||
        construct(branch.GetText(), repository.GetText(), project.Data()) == 0) {
        return false;
    }
    if (text != nullptr) {
        *text = project.Text();
    }
    return true;
}

bool CSCCIMasterController_HVSccApi::DestructBranchRepositoryFormattedString(
    const CNBString& text, CNBString* branch, CNBString* repository,
    const CSCCIConfiguration* configuration, const CSCCProviderModule* module) {
    CSCCProviderModule ownModule;
    if (module == nullptr || !module->IsLoaded()) {
        if (configuration == nullptr ||
            !ownModule.Load(NBProviderLibraryPath(kSCCProviderBrasswick), nullptr)) {
            return false;
        }
        module = &ownModule;
    }
    auto destruct = module->Find<HVDestructBranchRepositoryFn>(kHVDestructBranchRepositoryName);
    CSccGuardedBuffer branchBuffer(hv_scc::kTextBufferSize);
    CSccGuardedBuffer repositoryBuffer(hv_scc::kTextBufferSize);
    if (destruct == nullptr ||
        destruct(branchBuffer.Data(), repositoryBuffer.Data(), text.GetText()) == 0) {
        return false;
    }
    if (branch != nullptr) {
        *branch = branchBuffer.Text();
    }
    if (repository != nullptr) {
        *repository = repositoryBuffer.Text();
    }
    return true;
}

bool CSCCIMasterController_HVSccApi::JoinBranchAndPath(const CNBString& path, CNBString* text) {
    CNBString branch;
    if (path.IsEmpty() || !DestructBranchRepositoryFormattedString(
                              m_pConfiguration->GetProjectName(), &branch, nullptr,
                              m_pConfiguration, m_providerModule.get())) {
        return false;
    }
    return JoinWithDoubleColon(branch, path, text);
}

int32_t CSCCIMasterController_HVSccApi::PopulateList(int32_t command, CNBStringList* out,
                                                     bool branchMode, CSCCIResult* result) {
    if (!HasCapability(kSccCapPopulateList)) {
        ReportSccResult(result, kSccCodeNotSupported, hv_scc::kListContext, nullptr);
        return kSccCodeNotSupported;
    }
    int32_t code = kSccCodeProjectNotOpen;
    if (!m_bProjectOpen) {
        ReportSccResult(result, code, hv_scc::kListContext, nullptr);
        return code;
    }
    out->DeleteAll();
    (branchMode ? hv_scc::Targets().branches : hv_scc::Targets().repositories) = out;
    if (auto populate = Find<SccPopulateListProviderFn>(kSccPopulateListName);
        populate == nullptr) {
        code = kSccCodeEntryPointMissing;
        ReportSccResult(result, code, hv_scc::kListContext, nullptr);
    } else {
        const char* names[] = {m_branch.GetText(), m_repository.GetText()};
        code =
            populate(Context(), command, m_repository.IsEmpty() ? 1 : 2, names,
                     branchMode ? HVPopulateAddBranch : HVPopulateAddRepository, nullptr, nullptr,
                     branchMode ? hv_scc::kListOptionBranches : hv_scc::kListOptionRepositories);
        hv_scc::Report(result, code, hv_scc::kListContext);
        if (code != kSccOk) {
            out->DeleteAll();
        }
    }
    hv_scc::ClearTargets();
    return code;
}

int32_t CSCCIMasterController_HVSccApi::PopulateFiles(int32_t command, const CNBString& first,
                                                      const CNBString& second,
                                                      CSCCSourceFileList* files,
                                                      CSCCIResult* result) {
    if (!HasCapability(kSccCapPopulateList)) {
        ReportSccResult(result, kSccCodeNotSupported, hv_scc::kListContext, nullptr);
        return kSccCodeNotSupported;
    }
    int32_t code = kSccCodeProjectNotOpen;
    if (!m_bProjectOpen) {
        ReportSccResult(result, code, hv_scc::kListContext, nullptr);
        return code;
    }
    files->DeleteAll();
    hv_scc::Targets().files = files;
    hv_scc::Targets().folder = first;
    if (auto populate = Find<SccPopulateListProviderFn>(kSccPopulateListName);
        populate == nullptr) {
        code = kSccCodeEntryPointMissing;
        ReportSccResult(result, code, hv_scc::kListContext, nullptr);
    } else {
        const char* names[] = {first.GetText(), second.GetText()};
        code = populate(Context(), command, 2, names, HVPopulateAddFile, nullptr, nullptr,
                        hv_scc::kListOptionFiles);
        hv_scc::Report(result, code, hv_scc::kListContext);
        if (code != kSccOk) {
            files->DeleteAll();
        }
    }
    hv_scc::ClearTargets();
    return code;
}

bool CSCCIMasterController_HVSccApi::ListBranches(CSCCIResult* result) {
    m_repositoryList.DeleteAll();
    const bool ok = PopulateList(0, &m_branchList, true, result) == kSccOk;
    LastProviderMessage().Empty();
    return ok;
}

bool CSCCIMasterController_HVSccApi::ListRepositories(const CNBString& branch,
                                                      const CNBString& repository,
                                                      CSCCIResult* result) {
    m_branch = branch;
    m_repository = repository;
    m_repositoryList.DeleteAll();
    PopulateList(0, &m_repositoryList, false, result);
    LastProviderMessage().Empty();
    return m_repositoryList.GetCount() > 0;
}

bool CSCCIMasterController_HVSccApi::PopulateFolderFiles(const CNBString& branch,
                                                         const CNBString& folder,
                                                         CSCCIResult* result) {
    const bool ok = ListFolderFiles(branch, folder, result);
    LastProviderMessage().Empty();
    return ok;
}

bool CSCCIMasterController_HVSccApi::ListFolderFiles(const CNBString& branch,
                                                     const CNBString& folder, CSCCIResult* result) {
    CSCCSourceFileList listed;
    const bool ok = PopulateFiles(0, branch, folder, &listed, result) == kSccOk;
    if (ok) {
        m_fileList->MoveAllFrom(listed);
    }
    return ok;
}

bool CSCCIMasterController_HVSccApi::PopulateSCCArchiveData(bool, CSCCIResult*) {
    return false;
}

void CSCCIMasterController_HVSccApi::PopulateSourceDirectoryTreeForAttach(bool clearFirst,
                                                                          QTreeWidget* tree,
                                                                          CSCCIResult* result) {
    if (tree == nullptr) {
        hv_scc::SetKind(result, kSCCResultInvalidParameter, hv_scc::kTreeContext, nullptr);
    } else if (!m_bProjectOpen) {
        hv_scc::SetKind(result, kSCCResultProjectNotOpen, hv_scc::kTreeContext, nullptr);
    } else {
        if (clearFirst) {
            m_fileList->DeleteAll();
        }
        tree->clear();
        const SCCIProjectPathRecordList* paths = m_pConfiguration->GetProjectPaths();
        CSourceTreeController_HVSccApi* browser = GetBrasswickTree();
        if (paths == nullptr) {
            hv_scc::SetKind(result, kSCCResultNoProjectPaths, hv_scc::kTreeContext, nullptr);
        } else if (browser == nullptr) {
            hv_scc::SetKind(result, kSCCResultInvalidObject, hv_scc::kTreeContext, nullptr);
        } else {
            if (clearFirst) {
                browser->ForgetListedFolders();
            }
            for (ArrayIndexT i = 1; i <= paths->GetCount(); ++i) {
                if (const SCCIProjectPathRecord* record = paths->GetAt(i)) {
                    browser->InsertBranchRepositories(tree, record->GetProjectPath());
                }
            }
            hv_scc::SetKind(result, kSCCResultOk, hv_scc::kTreeContext, nullptr);
        }
    }
    LastProviderMessage().Empty();
}

bool CSCCIMasterController_HVSccApi::PopulateSourceFilesForAttach(QListWidget* list,
                                                                  const CNBString* folderSpec,
                                                                  CSCCIResult* result) {
    bool ok = false;
    if (list == nullptr || CNBString::IsEmpty(folderSpec)) {
        hv_scc::SetKind(result, kSCCResultInvalidParameter, "", nullptr);
    } else if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, hv_scc::kFilesContext, nullptr);
        LastProviderMessage().Empty();
        return false;
    } else if (CSourceTreeController_HVSccApi* browser = GetBrasswickTree(); browser == nullptr) {
        hv_scc::SetKind(result, kSCCResultInvalidObject, "", nullptr);
    } else {
        list->clear();
        CNBString branch, folder;
        SplitAtDoubleColon(*folderSpec, &branch, &folder);
        ok = browser->IsFolderListed(*folderSpec) || ListFolderFiles(branch, folder, nullptr);
        if (ok) {
            browser->AddListedFolder(*folderSpec);
            CNBStringList names;
            m_fileList->GetFileNamesInFolder(folder.GetText(), names, branch.GetText());
            for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
                list->addItem(QString::fromUtf8(names.GetAt(i)->GetText()));
            }
        }
        hv_scc::SetKind(result, ok ? kSCCResultOk : kSCCResultCannotRetrieveFiles, "", nullptr);
    }
    // The detail comes after the kind, so the message keeps its first form.
    if (result != nullptr) {
        result->SetFile(LastProviderMessage().GetText());
    }
    LastProviderMessage().Empty();
    return ok;
}

CSourceTreeController_HVSccApi::CSourceTreeController_HVSccApi(
    CSCCIMasterController_HVSccApi* controller)
    : CSourceTreeControllerBase(kSCCProviderBrasswick), m_pController(controller) {}

CSourceTreeController_HVSccApi::~CSourceTreeController_HVSccApi() = default;

bool CSourceTreeController_HVSccApi::FillBranchCombo(QComboBox* combo, CSCCIResult* result) {
    if (combo == nullptr || !m_pController->ListBranches(result)) {
        return false;
    }
    const CNBStringList& branches = m_pController->GetBranchList();
    for (ArrayIndexT i = 1; i <= branches.GetCount(); ++i) {
        combo->addItem(QString::fromUtf8(branches.GetAt(i)->GetText()));
    }
    return true;
}

void CSourceTreeController_HVSccApi::PopulateChildren(QTreeWidget*, QTreeWidgetItem*,
                                                      const CNBString&, CSCCIResult*) {}

bool CSourceTreeController_HVSccApi::FillRepositoryTree(QTreeWidget* tree,
                                                        const CNBString& branch) {
    const bool ok = m_pController->ListRepositories(branch, CNBString(), nullptr);
    if (ok && tree != nullptr) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        CSCCBrasswickProjectTree projects('/');
        const CNBStringList& repositories = m_pController->GetRepositoryList();
        for (ArrayIndexT i = 1; i <= repositories.GetCount(); ++i) {
            projects.AddPath(*repositories.GetAt(i), i > 1);
        }
        tree->clear();
        projects.FillTreeCtrl(tree, tree->invisibleRootItem());
        QGuiApplication::restoreOverrideCursor();
    }
    return ok;
}

namespace hv_scc {
namespace {

// An item's texts from the top down, each followed by "/".
CNBString ItemPath(const QTreeWidgetItem* item) {
    QString path;
    for (; item != nullptr; item = item->parent()) {
        path.prepend(item->text(0) + QLatin1Char('/'));
    }
    return CNBString(path.toUtf8().constData());
}

}  // namespace
}  // namespace hv_scc

bool CSourceTreeController_HVSccApi::InsertBranchRepositories(QTreeWidget* tree,
                                                              const CNBString& text) {
    CNBString branch, repository;
    SplitAtDoubleColon(text, &branch, &repository);
    const bool ok = m_pController->ListRepositories(branch, repository, nullptr);
    if (!ok || tree == nullptr) {
        return ok;
    }
    const QString wanted = QString::fromUtf8(repository.GetText());
    QTreeWidgetItem* last = nullptr;
    const CNBStringList& repositories = m_pController->GetRepositoryList();
    for (ArrayIndexT i = 1; i <= repositories.GetCount(); ++i) {
        const CNBString& path = *repositories.GetAt(i);
        auto* item = new QTreeWidgetItem;
        if (path == repository) {
            item->setText(0, wanted);
            tree->addTopLevelItem(item);
            last = item;
            continue;
        }
        int32_t cut = -1;
        path.ReverseFindChar('/', cut);
        const CNBString folder(path.GetText(), cut + 1);
        item->setText(0, QString::fromUtf8(path.GetText() + cut + 1));
        // The nearest of the last item and its ancestors whose path is the folder.
        QTreeWidgetItem* parent = last;
        while (parent != nullptr && !(hv_scc::ItemPath(parent) == folder)) {
            parent = parent->parent();
        }
        if (parent != nullptr) {
            parent->addChild(item);
        } else {
            tree->addTopLevelItem(item);
        }
        last = item;
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == wanted) {
            tree->topLevelItem(i)->setText(0, QString::fromUtf8(text.GetText()));
            break;
        }
    }
    return ok;
}

bool CSourceTreeController_HVSccApi::MakeProjectPath(const CNBString& branch,
                                                     const CNBString& treePath,
                                                     CNBString* projectPath) {
    return !branch.IsEmpty() && !treePath.IsEmpty() &&
           JoinWithDoubleColon(branch, treePath, projectPath);
}

bool CSourceTreeController_HVSccApi::IsFolderListed(const CNBString& folderSpec) const {
    for (ArrayIndexT i = 1; i <= m_listedFolders.GetCount(); ++i) {
        CNBString below(*m_listedFolders.GetAt(i));
        below.AppendChar('/');
        int32_t position = 0;
        if (folderSpec.CompareString(*m_listedFolders.GetAt(i), true) == 0 ||
            folderSpec.FindString(below, position, true)) {
            return true;
        }
    }
    return false;
}
