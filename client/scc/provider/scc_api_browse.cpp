#include "client/scc/provider/scc_api_browse.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QListWidget>
#include <QTreeWidget>

#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_paths.h"
#include "client/scc/scc_project_tree.h"
#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/scc/tools/scc_provider_api.h"
#include "client/widgets/control_text.h"
#include "model/items/scc_file_record.h"

namespace {

constexpr const char kBrowsePopulateListContext[] = "SCCIControllerSCC::PopulateList";
constexpr const char kBrowseFillTreeContext[] =
    "SCCIController::PopulateSourceDirectoryTreeForAttach";
constexpr const char kBrowseFillLevelContext[] = "SCCIController::PopulateSourceFilesForAttach";

constexpr int32_t kBrowseResultNoFilesCode = static_cast<int32_t>(0x80004005);
// Sub-folders of a ClearCase view are walked no deeper than this.
constexpr int32_t kBrowseViewDepthLimit = 64;

CSCCSourceFileList* g_pBrowsePopulateTarget = nullptr;

void BrowseSetKind(CSCCIResult* result, int32_t kind, int32_t code, const char* context) {
    if (result != nullptr) {
        result->Set(kind, code, context, "");
    }
}

bool BrowseEndsWithSeparator(const CNBString& text) {
    const int32_t length = text.GetLength();
    return length > 0 && (text.GetAt(length - 1) == '/' || text.GetAt(length - 1) == '\\');
}

QString BrowseToQt(const CNBString& text) {
    return NBToQString(text.GetText());
}

bool BrowseHasProjectPaths(const SCCIProjectPathRecordList* paths) {
    return paths != nullptr && paths->GetCount() > 0;
}

}  // namespace

CSCCSourceFileList* NBGetPopulateListTarget() {
    return g_pBrowsePopulateTarget;
}

void NBSetPopulateListTarget(CSCCSourceFileList* target) {
    g_pBrowsePopulateTarget = target;
}

extern "C" int32_t PopulateListAddFile(void* /*callerData*/, int32_t addKeep, int32_t /*status*/,
                                       const char* fileName) {
    if (addKeep == 1 && g_pBrowsePopulateTarget != nullptr && fileName != nullptr) {
        g_pBrowsePopulateTarget->AddFile(fileName, "");
    }
    return 1;
}

CNBString CSourceTreeController_SCCAPI::TrimProjectPath(const CNBString& path, int32_t kind) {
    const int32_t length = path.GetLength();
    const char last = length > 0 ? path.GetAt(length - 1) : '\0';
    const bool trim = (last == '/' && kind == kSCCProviderPVCS) ||
                      (last == '\\' && kind == kSCCProviderRCS) ||
                      (last == '\\' && kind == kSCCProviderClearCase && !(path == "\\\\"));
    CNBString trimmed = path;
    if (trim) {
        trimmed.Truncate(length - 1);
    }
    return trimmed;
}

char CSourceTreeController_SCCAPI::SeparatorForKind(int32_t kind) {
    return (kind == kSCCProviderPerforce || kind == kSCCProviderPVCS) ? '/' : '\\';
}

CSourceTreeController_SCCAPI::CSourceTreeController_SCCAPI(int32_t providerKind,
                                                           CSCCIMasterController_SCCAPI* controller,
                                                           CNBSCCProviderApi* toolWrapper)
    : CSourceTreeControllerBase(providerKind),
      m_pToolWrapper(toolWrapper),
      m_pController(controller) {}

CSourceTreeController_SCCAPI::~CSourceTreeController_SCCAPI() {
    m_pProjectTree.reset();
    m_pToolWrapper = nullptr;
    m_knownLeaves.DeleteAll();
}

void CSourceTreeController_SCCAPI::ReleaseCachedData() {
    m_pProjectTree.reset();
}

bool CSourceTreeController_SCCAPI::IsKnownLeaf(const CNBString& path) const {
    ArrayIndexT index = 0;
    return m_knownLeaves.Find(path.GetText(), false, index);
}

bool CSourceTreeController_SCCAPI::PopulateSourceFileList(bool refresh, CSCCIResult* result) {
    CNBStringList paths;
    if (!m_pProjectTree || refresh) {
        switch (m_nProviderKind) {
            case kSCCProviderRCS:
            case kSCCProviderStarTeam:
            case kSCCProviderClearCase: {
                if (m_pController->PopulateSCCArchiveData(refresh, result)) {
                    CNBStringList folders;
                    const CSCCSourceFileList* files = m_pController->GetFileList();
                    for (ArrayIndexT i = 1; i <= files->GetCount(); ++i) {
                        const CSCCSourceFile* file = files->GetAt(i);
                        CNBString path = file->m_folder;
                        if (!path.IsEmpty()) {
                            path.AppendChar(file->m_separator);
                        }
                        path += file->m_name;
                        paths.AddText(path.GetText());
                    }
                }
                if (paths.GetCount() == 0 && m_nProviderKind == kSCCProviderRCS) {
                    const CSCCIConfiguration* configuration =
                        m_pController->GetConfigurationController();
                    const CNBString database =
                        configuration ? configuration->GetDatabasePath() : CNBString();
                    if (!database.IsEmpty()) {
                        paths.AddText(database.GetText());
                    }
                }
                if (paths.GetCount() == 0) {
                    return false;
                }
                break;
            }
            case kSCCProviderPerforce:
            case kSCCProviderPVCS: {
                if (m_pToolWrapper == nullptr) {
                    return false;
                }
                const CNBString root =
                    m_nProviderKind == kSCCProviderPVCS ? m_strRootPath : CNBString();
                if (!m_pToolWrapper->GetProjectTree(&root, &paths, result)) {
                    return false;
                }
                break;
            }
            default:
                return false;
        }
    }
    if (paths.GetCount() > 0) {
        m_pProjectTree = std::make_unique<CSCCProjectTree>(SeparatorForKind(m_nProviderKind));
        for (ArrayIndexT i = 1; i <= paths.GetCount(); ++i) {
            m_pProjectTree->AddPathWithAncestors(*paths.GetAt(i));
        }
    }
    return true;
}

bool CSourceTreeController_SCCAPI::FillTreeFromProjectPaths(bool refresh, QTreeWidget* tree,
                                                            const SCCIProjectPathRecordList* paths,
                                                            CSCCIResult* /*result*/) {
    if (tree == nullptr) {
        return false;
    }
    const bool ok = PopulateSourceFileList(refresh, nullptr);
    if (!ok || !m_pProjectTree || paths == nullptr) {
        return ok;
    }
    for (ArrayIndexT i = 1; i <= paths->GetCount(); ++i) {
        const SCCIProjectPathRecord* record = paths->GetAt(i);
        if (record == nullptr) {
            continue;
        }
        m_pProjectTree->FillTreeCtrlBelowPath(
            tree, TrimProjectPath(record->GetProjectPath(), m_nProviderKind),
            tree->invisibleRootItem());
    }
    return ok;
}

bool CSourceTreeController_SCCAPI::FillFileListBox(QListWidget* list,
                                                   const CSCCSourceFileList* files,
                                                   const CNBString* folder) {
    if (list == nullptr) {
        return false;
    }
    list->clear();
    if (files == nullptr || CNBString::IsEmpty(folder)) {
        return true;
    }
    CNBStringList names;
    files->GetFileNamesInFolder(folder->GetText(), names);
    for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
        const CNBString& name = *names.GetAt(i);
        if (m_nProviderKind == kSCCProviderClearCase) {
            CNBString path = *folder;
            if (!BrowseEndsWithSeparator(path)) {
                path += "\\";
            }
            path += name;
            if (!m_pController->IsFileControlled(&path, nullptr)) {
                continue;
            }
        }
        list->addItem(BrowseToQt(name));
    }
    return true;
}

bool CSourceTreeController_SCCAPI::ExpandGrandChildrenFromBranch(QTreeWidget* tree,
                                                                 QTreeWidgetItem* item,
                                                                 CSCCIResult* result) {
    switch (m_nProviderKind) {
        case kSCCProviderPVCS:
        case kSCCProviderRCS:
        case kSCCProviderStarTeam:
        case kSCCProviderClearCase:
            PopulateChildren(tree, item, CNBString(), result);
            return true;
        default:
            return CSourceTreeControllerBase::ExpandGrandChildrenFromBranch(tree, item, result);
    }
}

void CSourceTreeController_SCCAPI::PopulateChildren(QTreeWidget* tree, QTreeWidgetItem* item,
                                                    const CNBString& folderPath,
                                                    CSCCIResult* result) {
    if (tree == nullptr) {
        return;
    }
    if (m_nProviderKind == kSCCProviderPerforce) {
        if (item == nullptr || IsKnownLeaf(folderPath) || m_pToolWrapper == nullptr) {
            return;
        }
        CNBString path = folderPath;
        path.Replace("\\", "/");
        path.Replace("///", "//");
        CNBStringList folders;
        CSCCIResult* asked = m_pController->HasPerforceCapability() ? result : nullptr;
        if (!m_pToolWrapper->GetSubProjects(&path, &folders, asked)) {
            return;
        }
        if (folders.GetCount() == 0) {
            m_knownLeaves.AddText(folderPath.GetText());
            return;
        }
        for (ArrayIndexT i = 1; i <= folders.GetCount(); ++i) {
            const CNBString& folder = *folders.GetAt(i);
            CNBString child;
            if (folder.GetLength() > path.GetLength()) {
                folder.CopyMid(child, path.GetLength(), folder.GetLength() - path.GetLength(),
                               false);
            }
            auto* added = new QTreeWidgetItem(item);
            added->setText(0, BrowseToQt(child));
        }
        return;
    }
    if (m_nProviderKind == kSCCProviderPVCS || m_nProviderKind == kSCCProviderRCS ||
        m_nProviderKind == kSCCProviderStarTeam || m_nProviderKind == kSCCProviderClearCase) {
        if (PopulateSourceFileList(false, result) && m_pProjectTree &&
            tree->topLevelItemCount() == 0) {
            m_pProjectTree->FillTreeCtrl(tree, tree->invisibleRootItem());
        }
    }
}

// ---- the controller's listing operations

bool CSCCIMasterController_SCCAPI::PopulateSCCArchiveData(bool refresh, CSCCIResult* result) {
    if (m_bFileListPopulated && !refresh) {
        return m_bFileListPopulated;
    }
    switch (GetProviderKind()) {
        case kSCCProviderPerforce:
            if (m_pToolWrapper) {
                m_pToolWrapper->SetOptionValue(m_pConfiguration->GetFileRetrievalMode());
                m_pFileList->DeleteAll();
                const CNBString root;
                m_bFileListPopulated =
                    m_pToolWrapper->GetFileList(&root, m_pFileList.get(), result);
            }
            break;
        case kSCCProviderPVCS:
        case kSCCProviderRCS:
            if (m_pToolWrapper) {
                m_pFileList->DeleteAll();
                const CNBString root = m_pConfiguration->GetProjectName();
                m_bFileListPopulated =
                    m_pToolWrapper->GetFileList(&root, m_pFileList.get(), result);
            }
            break;
        case kSCCProviderStarTeam:
            m_pFileList->DeleteAll();
            m_bFileListPopulated =
                PopulateList(0, m_pFileList.get(), result) == 0 && m_pFileList->GetCount() > 0;
            break;
        case kSCCProviderClearCase: {
            m_pFileList->DeleteAll();
            const CNBString view = m_pConfiguration->GetDatabasePath();
            m_bFileListPopulated = CollectViewFiles(&view, m_pFileList.get(), result);
            break;
        }
        default:
            break;
    }
    return m_bFileListPopulated;
}

int32_t CSCCIMasterController_SCCAPI::PopulateList(int32_t command, CSCCSourceFileList* files,
                                                   CSCCIResult* result) {
    if (!m_providerApi.HasCapabilities(kSccCapPopulateList)) {
        ReportSccResult(result, kSccCodeNotSupported, kBrowsePopulateListContext, nullptr);
        return kSccCodeNotSupported;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kBrowsePopulateListContext, nullptr);
        return kSccCodeProjectNotOpen;
    }
    auto populate = m_module.Find<SccPopulateListProviderFn>(kSccPopulateListName);
    if (populate == nullptr) {
        ReportSccResult(result, kSccCodeEntryPointMissing, kBrowsePopulateListContext, nullptr);
        return kSccCodeEntryPointMissing;
    }
    files->DeleteAll();
    NBSetPopulateListTarget(files);
    const char* names[] = {""};
    int32_t code = populate(m_providerApi.GetContext(), command, 0, names, PopulateListAddFile,
                            nullptr, nullptr, 1);
    NBSetPopulateListTarget(nullptr);
    ReportSccResult(result, code, kBrowsePopulateListContext, nullptr);
    if (GetProviderKind() == kSCCProviderPerforce) {
        code = PerforceCheckResult(result, code);
    }
    if (code != 0) {
        files->DeleteAll();
    }
    return code;
}

namespace {

void BrowseCollectFolder(CSCCIMasterController_SCCAPI* controller, const CNBString& folder,
                         CSCCSourceFileList* files, int32_t depth) {
    DIR* dir = opendir(folder.GetText());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const CNBString name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const CNBString path = NBJoinLocalPath(folder, name);
        struct stat info {};
        if (lstat(path.GetText(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // Only folders under source control are entered; links are not.
            if (depth < kBrowseViewDepthLimit && controller->IsFileControlled(&path, nullptr)) {
                BrowseCollectFolder(controller, path, files, depth + 1);
            }
        } else if (S_ISREG(info.st_mode)) {
            files->AddFile(path.GetText(), "");
        }
    }
    closedir(dir);
}

}  // namespace

bool CSCCIMasterController_SCCAPI::CollectViewFiles(const CNBString* folder,
                                                    CSCCSourceFileList* files,
                                                    CSCCIResult* /*result*/) {
    if (CNBString::IsEmpty(folder) || files == nullptr) {
        return false;
    }
    BrowseCollectFolder(this, *folder, files, 0);
    return true;
}

void CSCCIMasterController_SCCAPI::PopulateSourceDirectoryTreeForAttach(bool refresh,
                                                                        QTreeWidget* tree,
                                                                        CSCCIResult* result) {
    if (tree == nullptr) {
        BrowseSetKind(result, kSCCResultInvalidParameter, 0, kBrowseFillTreeContext);
        return;
    }
    if (!m_bProjectOpen) {
        BrowseSetKind(result, kSCCResultProjectNotOpen, 0, kBrowseFillTreeContext);
        return;
    }
    tree->clear();
    const int32_t kind = GetProviderKind();
    const SCCIProjectPathRecordList* paths =
        m_pConfiguration ? m_pConfiguration->GetProjectPaths() : nullptr;
    auto* browser = dynamic_cast<CSourceTreeController_SCCAPI*>(GetTreeController());
    if (kind == kSCCProviderPVCS || kind == kSCCProviderRCS || kind == kSCCProviderStarTeam ||
        kind == kSCCProviderClearCase) {
        if (!BrowseHasProjectPaths(paths)) {
            BrowseSetKind(result, kSCCResultNoProjectPaths, 0, kBrowseFillTreeContext);
        } else if (browser == nullptr) {
            BrowseSetKind(result, kSCCResultInvalidObject, 0, kBrowseFillTreeContext);
        } else if (browser->FillTreeFromProjectPaths(refresh, tree, paths, result)) {
            BrowseSetKind(result, 0, 0, kBrowseFillTreeContext);
        } else {
            BrowseSetKind(result, kSCCResultCannotRetrieveFiles, kBrowseResultNoFilesCode,
                          kBrowseFillTreeContext);
        }
        return;
    }
    if (kind == kSCCProviderPerforce) {
        if (!BrowseHasProjectPaths(paths)) {
            BrowseSetKind(result, kSCCResultNoProjectPaths, 0, kBrowseFillTreeContext);
            return;
        }
        for (ArrayIndexT i = 1; i <= paths->GetCount(); ++i) {
            if (const SCCIProjectPathRecord* record = paths->GetAt(i)) {
                auto* item = new QTreeWidgetItem(tree);
                item->setText(0, BrowseToQt(record->GetProjectPath()));
            }
        }
        if (browser == nullptr) {
            BrowseSetKind(result, kSCCResultInvalidObject, 0, kBrowseFillTreeContext);
        } else if (browser->ExpandGrandChildrenFromBranch(tree, tree->invisibleRootItem(),
                                                          result)) {
            BrowseSetKind(result, 0, 0, kBrowseFillTreeContext);
        } else {
            BrowseSetKind(result, kSCCResultUnknownFailure, 0, kBrowseFillTreeContext);
        }
    }
}

bool CSCCIMasterController_SCCAPI::PopulateSourceFilesForAttach(QListWidget* list,
                                                                const CNBString* projectPath,
                                                                CSCCIResult* result) {
    if (list == nullptr || CNBString::IsEmpty(projectPath)) {
        BrowseSetKind(result, kSCCResultInvalidParameter, 0, kBrowseFillLevelContext);
        return false;
    }
    if (!m_bProjectOpen) {
        ReportSccResult(result, kSccCodeProjectNotOpen, kBrowseFillLevelContext, nullptr);
        return false;
    }
    auto* browser = dynamic_cast<CSourceTreeController_SCCAPI*>(GetTreeController());
    if (browser == nullptr) {
        BrowseSetKind(result, kSCCResultInvalidObject, 0, kBrowseFillLevelContext);
        return false;
    }
    if (!browser->FillFileListBox(list, m_pFileList.get(), projectPath)) {
        BrowseSetKind(result, kSCCResultCannotRetrieveFiles, 0, kBrowseFillLevelContext);
        return false;
    }
    BrowseSetKind(result, 0, 0, kBrowseFillLevelContext);
    return true;
}
