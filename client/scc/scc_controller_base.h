#pragma once
// CSCCIControllerBase: the one interface through which the client works
// with a source-control provider. The base keeps the state flags, owns the
// configuration (unless told otherwise) and the tree browser, keeps the
// status cache and does every operation on local files; a back end supplies
// everything that talks to its provider.
//
// Paths are provider paths unless named local; lists are CNBStringList of
// provider paths. Every operation that can fail reports in the result given
// last (null allowed) with the module "SCCIController::<operation>".

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/nb_string.h"

class CHVDateTimeList;
class CNBStringList;
class CSCCIConfiguration;
class CSCCIResult;
class CSourceTreeControllerBase;
class QListWidget;
class QTreeWidget;
class QWidget;
class SCCFileList;

// The provider's status word: the bits the client tests.
inline constexpr uint32_t kSCCStatusControlled = 0x0001;
inline constexpr uint32_t kSCCStatusCheckedOut = 0x0002;
inline constexpr uint32_t kSCCStatusOutOther = 0x0004;
inline constexpr uint32_t kSCCStatusOutExclusive = 0x0008;
inline constexpr uint32_t kSCCStatusOutOfDate = 0x0020;
inline constexpr uint32_t kSCCStatusDeleted = 0x0040;
inline constexpr uint32_t kSCCStatusOutByUser = 0x1000;

// The commands of SupportsCommandOptions.
enum : int32_t {
    kSCCCommandGet = 0,
    kSCCCommandCheckout = 1,
    kSCCCommandCheckin = 2,
    kSCCCommandUnCheckout = 3,
};

// The longest user name and password the configuration sheet accepts for a
// provider kind; 0 means no limit. Every controller's constructor sets the
// table; before that kind 0 is 64 and the others 0.
int16_t NBSCCLoginLimit(int32_t kind);

class CSCCIControllerBase {
public:
    CSCCIControllerBase();
    // Deletes the configuration when owned, then the tree browser.
    virtual ~CSCCIControllerBase();
    CSCCIControllerBase(const CSCCIControllerBase&) = delete;
    CSCCIControllerBase& operator=(const CSCCIControllerBase&) = delete;

    // A configuration with a provider, bound to a document and user settings.
    virtual bool IsIntegrationEnabled();
    virtual bool IsInitialized();
    virtual bool IsProjectOpen();
    virtual bool IsFileListPopulated();
    // Back ends that can ask for many files at once fill the status cache.
    virtual void CacheStatusForEvents(const CNBStringList& files, bool refresh);
    virtual void CacheStatusForFiles(const SCCFileList& files, bool refresh);
    virtual void BeginStatusCache();
    // Empties the cache and switches it off.
    virtual void EndStatusCache();
    virtual bool IsStatusCacheActive();
    // Whether the provider has advanced options for a kSCCCommand...
    virtual bool SupportsCommandOptions(int32_t command);
    virtual int32_t GetCheckoutCommentLength() = 0;
    virtual int32_t GetCheckinCommentLength() = 0;
    virtual CSCCIConfiguration* GetConfigurationController();
    // Deletes the held configuration when owned, then keeps this one.
    virtual void SetConfigurationController(CSCCIConfiguration* configuration, bool owns);
    virtual bool SetOwnsConfiguration(bool owns);
    // Made on first use and kept.
    virtual CSourceTreeControllerBase* GetTreeController() = 0;
    // Whether the local copy exists and is read-only.
    virtual bool IsLocalFileReadOnly(const char* providerPath, const char* localFolder);
    // True when the local copy exists and has the wanted state.
    virtual bool MakeLocalFileReadOnly(const char* providerPath, const char* localFolder,
                                       bool readOnly);
    virtual int32_t GetProjectPathCount();
    virtual bool PromptUserForProjectData(QWidget* parent, CNBString* userName, CNBString* password,
                                          CNBString* projectName, CNBString* localPath,
                                          CNBString* auxiliaryPath, CSCCIResult* result) = 0;
    virtual bool PopulateSCCArchiveData(bool refresh, CSCCIResult* result) = 0;
    virtual void PopulateSourceDirectoryTreeForAttach(bool refresh, QTreeWidget* tree,
                                                      CSCCIResult* result) = 0;
    virtual bool PopulateSourceFilesForAttach(QListWidget* list, const CNBString* projectPath,
                                              CSCCIResult* result) = 0;
    // Without a trailing separator; empty when unknown.
    virtual void GetLocalPathFromProviderPath(const CNBString* providerPath,
                                              CNBString* localPath) = 0;
    virtual void GetLocalCheckoutPath(const CNBString* providerPath, CNBString* localFolder) = 0;
    // Back ends call ReloadConfiguration first.
    virtual bool InitializeProvider(CSCCIResult* result) = 0;
    virtual bool UninitializeProvider(CSCCIResult* result) = 0;
    virtual bool OpenProject(QWidget* parent, CSCCIResult* result) = 0;
    virtual bool CloseProject(CSCCIResult* result) = 0;
    virtual bool GetFile(QWidget* parent, const CNBString* path, const CNBString* localFolder,
                         bool makeWritable, CSCCIResult* result) = 0;
    virtual bool GetFiles(QWidget* parent, const CNBStringList* files, const CNBString* localFolder,
                          bool makeWritable, CSCCIResult* result) = 0;
    // replaceOption 0 ask, 1 replace, 2 skip; timeOption 0 now, 1 check-in
    // time, 2 modification time.
    virtual bool CheckoutFile(QWidget* parent, const CNBString* path, const CNBString* localFolder,
                              const CNBString* comment, int32_t replaceOption, int32_t timeOption,
                              CSCCIResult* result) = 0;
    virtual bool CheckoutFiles(QWidget* parent, const CNBStringList* files,
                               const CNBString* localFolder, const CNBString* comment,
                               int32_t replaceOption, int32_t timeOption, CSCCIResult* result) = 0;
    // On success appends the new revision and the check-in time.
    virtual bool CheckinFile(QWidget* parent, const CNBString* path, const CNBString* localFolder,
                             const CNBString* comment, bool keepCheckedOut, bool removeLocalFile,
                             CNBStringList* revisions, CHVDateTimeList* times,
                             CSCCIResult* result) = 0;
    virtual bool CheckinFiles(QWidget* parent, const CNBStringList* files,
                              const CNBString* localFolder, const CNBString* comment,
                              bool keepCheckedOut, bool removeLocalFile, CNBStringList* revisions,
                              CHVDateTimeList* times, CSCCIResult* result) = 0;
    // option 0 replace, 1 leave, 2 delete the local copy.
    virtual bool UnCheckoutFile(QWidget* parent, const CNBString* path, int32_t option,
                                CSCCIResult* result) = 0;
    virtual bool UnCheckoutFiles(QWidget* parent, const CNBStringList* files, int32_t option,
                                 CSCCIResult* result) = 0;
    // changed: whether files were changed from the history.
    virtual bool DisplaySingleFileHistory(QWidget* parent, const CNBString* path, bool* changed,
                                          CSCCIResult* result) = 0;
    virtual bool FileCheckedOutBy(const CNBString* path, CNBString* users, CSCCIResult* result) = 0;
    virtual bool IsFileControlled(const CNBString* path, CSCCIResult* result) = 0;
    virtual bool IsFileCheckedOut(const CNBString* path, CSCCIResult* result) = 0;
    virtual bool IsFileCheckedOutByMe(const CNBString* path, CSCCIResult* result) = 0;
    virtual bool IsFileCheckedOutExclusively(const CNBString* path, CSCCIResult* result) = 0;
    virtual bool IsFileBinary(const CNBString* path, CSCCIResult* result) = 0;
    // Also true when it cannot tell; the result says why.
    virtual bool IsFileDifferent(const CNBString* path, const CNBString* localPath,
                                 CSCCIResult* result) = 0;
    // Makes the local copy writable and deletes it; errors are ignored.
    virtual void DeleteLocalFile(const CNBString* path, const CNBString* localFolder);
    virtual void DeleteLocalFiles(const CNBStringList* files, const CNBString* localFolder);
    // After an undo that succeeded with option 2: the local copies go.
    virtual void HandleUnCheckoutOptions(QWidget* parent, const CNBStringList* files,
                                         int32_t option, bool succeeded);

    // False without a configuration, else its Reload(false).
    bool ReloadConfiguration();
    void DeleteTreeController();
    // Case matters. False, storing nothing, while the cache is off.
    bool CacheFileStatus(const CNBString& name, const CNBString& text, uint32_t status);
    // Whether the cache is on or not.
    bool LookupCachedFileStatus(const CNBString& name, CNBString* text, uint32_t* status) const;
    bool RemoveCachedFileStatus(const CNBString& name);
    size_t GetCachedFileCount() const { return m_statusCache.size(); }

    // Checked out by anyone / by the current user.
    static bool IsCheckedOutStatus(uint32_t status);
    static bool IsCheckedOutByMeStatus(uint32_t status);

protected:
    struct StatusEntry {
        uint32_t status = 0;
        CNBString text;
    };

    // The local copy of a provider path: the folder and the path's last part
    // (refused when unsafe), or the provider's local path of it.
    bool FindLocalCopy(const CNBString& providerPath, const CNBString& localFolder,
                       CNBString* localPath);

    bool m_bInitialized = false;
    bool m_bProjectOpen = false;
    bool m_bFileListPopulated = false;
    CSourceTreeControllerBase* m_pTreeController = nullptr;
    // Keys compare byte by byte; found without copying the name.
    struct StatusKeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::unordered_map<std::string, StatusEntry, StatusKeyHash, std::equal_to<>> m_statusCache;
    bool m_bStatusCacheActive = false;
    bool m_bOwnsConfiguration = true;
    CSCCIConfiguration* m_pConfiguration = nullptr;
};

// The kind the controller's configuration names; kSCCProviderNone without one.
int32_t NBSCCProviderKindOf(CSCCIControllerBase* controller);
