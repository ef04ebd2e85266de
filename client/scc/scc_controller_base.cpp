/*
 * Gives source-control controllers their common ground: the configuration record, the tree
 * controller, a cache of file statuses and the handling of local copies. Whatever touches a local
 * file finds it through FindLocalCopy, which either joins a given folder with the provider's path
 * or asks for the provider's own mapping, and checks the result. The status cache takes entries
 * only between BeginStatusCache and EndStatusCache. The configuration may belong to the controller
 * or to someone else, and an ownership flag decides who deletes it.
 */
#include "client/scc/scc_controller_base.h"

#include <unistd.h>

#include <array>

#include "client/scc/scc_configuration.h"
#include "client/scc/scc_paths.h"
#include "client/scc/source_tree_controller_base.h"
#include "common/string_list.h"
#include "model/items/scc_file_record.h"

namespace {

// Kind 0 allows 64 until the first controller is made.
std::array<int16_t, 10> g_loginLimits = {64, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

// A kind outside the table, such as -1 for no provider, gives 0, the same as a kind whose entry is
// 0.
int16_t NBSCCLoginLimit(int32_t kind) {
    if (kind < 0 || kind >= static_cast<int32_t>(g_loginLimits.size())) {
        return 0;
    }
    return g_loginLimits[static_cast<size_t>(kind)];
}

// Every construction replaces the whole process-wide table, not only this controller's share: kind
// 0, for one, drops from 64 to 31.
CSCCIControllerBase::CSCCIControllerBase() : m_pConfiguration(new CSCCIConfiguration) {
    g_loginLimits = {31, 31, 64, 64, 64, 64, 0, 0, 0, 0};
}

CSCCIControllerBase::~CSCCIControllerBase() {
    if (m_bOwnsConfiguration) {
        delete m_pConfiguration;
    }
    // Cleared before the tree controller is deleted, so that nothing reading the pointer meanwhile
    // finds a freed record.
    m_pConfiguration = nullptr;
    DeleteTreeController();
}

// Needs a selected provider, a document and user settings, all three. The null test must come
// first, as the others go through the pointer.
bool CSCCIControllerBase::IsIntegrationEnabled() {
    return m_pConfiguration != nullptr && m_pConfiguration->GetProviderKind() != kSCCProviderNone &&
           m_pConfiguration->GetDocument() != nullptr &&
           m_pConfiguration->GetUserSettings() != nullptr;
}

bool CSCCIControllerBase::IsInitialized() {
    return m_bInitialized;
}

bool CSCCIControllerBase::IsProjectOpen() {
    return m_bProjectOpen;
}

bool CSCCIControllerBase::IsFileListPopulated() {
    return m_bFileListPopulated;
}

// Stores nothing at this level; entries come in through CacheFileStatus.
void CSCCIControllerBase::CacheStatusForEvents(const CNBStringList& files, bool refresh) {
    (void)files;
    (void)refresh;
}

void CSCCIControllerBase::CacheStatusForFiles(const SCCFileList& files, bool refresh) {
    (void)files;
    (void)refresh;
}

void CSCCIControllerBase::BeginStatusCache() {
    m_bStatusCacheActive = true;
}

// Drops the entries as well as the flag, since lookups do not ask whether the cache is active and
// would still find old ones.
void CSCCIControllerBase::EndStatusCache() {
    m_statusCache.clear();
    m_bStatusCacheActive = false;
}

bool CSCCIControllerBase::IsStatusCacheActive() {
    return m_bStatusCacheActive;
}

bool CSCCIControllerBase::SupportsCommandOptions(int32_t command) {
    (void)command;
    return false;
}

CSCCIConfiguration* CSCCIControllerBase::GetConfigurationController() {
    return m_pConfiguration;
}

void CSCCIControllerBase::SetConfigurationController(CSCCIConfiguration* configuration, bool owns) {
    // Passing the record already held must not delete it; then only the ownership changes. A
    // record that is not owned is left to its owner.
    if (m_bOwnsConfiguration && m_pConfiguration != configuration) {
        delete m_pConfiguration;
    }
    SetOwnsConfiguration(owns);
    m_pConfiguration = configuration;
}

// Returns the new setting, not the previous one. After false, the controller no longer deletes the
// record.
bool CSCCIControllerBase::SetOwnsConfiguration(bool owns) {
    m_bOwnsConfiguration = owns;
    return m_bOwnsConfiguration;
}

bool CSCCIControllerBase::FindLocalCopy(const CNBString& providerPath, const CNBString& localFolder,
                                        CNBString* localPath) {
    // Emptied first, so a path left from an earlier call cannot pass for an answer.
    localPath->Empty();
    if (!localFolder.IsEmpty()) {
        // A name that would leave the folder has no local copy.
        return NBJoinCheckedLocalPath(localFolder, providerPath, localPath);
    }
    CNBString local;
    GetLocalPathFromProviderPath(&providerPath, &local);
    // The provider's own answer gets the same checks as a joined name: an
    // absolute path whose last part is a safe file name.
    int32_t slash = -1;
    // For "/wc/src/a.c" the last slash is at 7, and the text from 8 on, "a.c", is checked as the
    // file name.
    if (!NBIsAbsoluteLocalPath(local) || !local.ReverseFindChar('/', slash) ||
        !NBIsSafeLocalFilePart(CNBString(local.GetText() + slash + 1))) {
        return false;
    }
    localPath->TakeString(local);
    return true;
}

// False also when no local copy can be determined, so it does not prove that the file is writable.
bool CSCCIControllerBase::IsLocalFileReadOnly(const char* providerPath, const char* localFolder) {
    CNBString local;
    if (!FindLocalCopy(CNBString(providerPath), CNBString(localFolder), &local)) {
        return false;
    }
    return NBIsLocalFileReadOnly(local);
}

bool CSCCIControllerBase::MakeLocalFileReadOnly(const char* providerPath, const char* localFolder,
                                                bool readOnly) {
    CNBString local;
    if (!FindLocalCopy(CNBString(providerPath), CNBString(localFolder), &local)) {
        return false;
    }
    return NBSetLocalFileReadOnly(local, readOnly);
}

// No record and no list both count as zero paths.
int32_t CSCCIControllerBase::GetProjectPathCount() {
    if (m_pConfiguration == nullptr) {
        return 0;
    }
    const SCCIProjectPathRecordList* paths = m_pConfiguration->GetProjectPaths();
    return paths != nullptr ? static_cast<int32_t>(paths->GetCount()) : 0;
}

void CSCCIControllerBase::DeleteLocalFile(const CNBString* path, const CNBString* localFolder) {
    if (path == nullptr) {
        return;
    }
    const CNBString folder = localFolder != nullptr ? *localFolder : CNBString();
    // The read-only state is lifted before the delete. A null folder has become an empty one,
    // which sends the lookup to the provider's mapping.
    MakeLocalFileReadOnly(path->GetText(), folder.GetText(), false);
    CNBString local;
    if (FindLocalCopy(*path, folder, &local)) {
        // A file that is not there is no failure here.
        ::unlink(local.GetText());
    }
}

void CSCCIControllerBase::DeleteLocalFiles(const CNBStringList* files,
                                           const CNBString* localFolder) {
    if (files == nullptr) {
        return;
    }
    // Positions start at 1, hence the inclusive end. Null entries are skipped, and a file that
    // cannot be deleted does not stop the rest.
    for (ArrayIndexT i = 1; i <= files->GetCount(); ++i) {
        if (const CNBString* file = files->GetAt(i)) {
            DeleteLocalFile(file, localFolder);
        }
    }
}

void CSCCIControllerBase::HandleUnCheckoutOptions(QWidget* parent, const CNBStringList* files,
                                                  int32_t option, bool succeeded) {
    (void)parent;
    // Local copies go only after a successful undo with option 2. The empty folder means each is
    // located through the provider's mapping.
    if (succeeded && option == 2) {
        const CNBString noFolder;
        DeleteLocalFiles(files, &noFolder);
    }
}

// Without force, a record that already has a provider kind keeps its local part as it is; the
// document's parts are fetched again.
bool CSCCIControllerBase::ReloadConfiguration() {
    return m_pConfiguration != nullptr && m_pConfiguration->Reload(false);
}

// Resetting the pointer makes a second call harmless, as deleting null does nothing; the
// destructor calls this too.
void CSCCIControllerBase::DeleteTreeController() {
    delete m_pTreeController;
    m_pTreeController = nullptr;
}

bool CSCCIControllerBase::CacheFileStatus(const CNBString& name, const CNBString& text,
                                          uint32_t status) {
    if (!m_bStatusCacheActive) {
        return false;
    }
    // Creates the entry or reuses the one there, so for a repeated name the last status and text
    // win.
    StatusEntry& entry =
        m_statusCache[std::string(name.GetText(), static_cast<size_t>(name.GetLength()))];
    entry.status = status;
    entry.text = text;
    return true;
}

// On a miss both outputs stay untouched, so callers must go by the result. Either pointer may be
// null when that value is not wanted.
bool CSCCIControllerBase::LookupCachedFileStatus(const CNBString& name, CNBString* text,
                                                 uint32_t* status) const {
    const auto found =
        m_statusCache.find(std::string_view(name.GetText(), static_cast<size_t>(name.GetLength())));
    if (found == m_statusCache.end()) {
        return false;
    }
    if (text != nullptr) {
        *text = found->second.text;
    }
    if (status != nullptr) {
        *status = found->second.status;
    }
    return true;
}

bool CSCCIControllerBase::RemoveCachedFileStatus(const CNBString& name) {
    return m_statusCache.erase(std::string(name.GetText(), static_cast<size_t>(name.GetLength()))) >
           0;
}

// Counts a checkout by anyone: a status with only kSCCStatusOutOther is true here but false in
// IsCheckedOutByMeStatus.
bool CSCCIControllerBase::IsCheckedOutStatus(uint32_t status) {
    return (status & (kSCCStatusCheckedOut | kSCCStatusOutOther | kSCCStatusOutByUser)) != 0;
}

bool CSCCIControllerBase::IsCheckedOutByMeStatus(uint32_t status) {
    return (status & (kSCCStatusCheckedOut | kSCCStatusOutByUser)) != 0;
}

// A missing controller or record reads as no provider, -1, so callers need no null check of their
// own.
int32_t NBSCCProviderKindOf(CSCCIControllerBase* controller) {
    const CSCCIConfiguration* configuration =
        controller != nullptr ? controller->GetConfigurationController() : nullptr;
    return configuration != nullptr ? configuration->GetProviderKind() : kSCCProviderNone;
}
