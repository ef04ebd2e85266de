#pragma once
// The controller of the Brasswick SCM (provider kind 7): the provider library
// the configuration names, reached through the MSSCCI entry points and the
// provider's eight own ones. Projects are a branch and a repository; files
// are "branch::path" texts.

#include <cstdint>
#include <memory>

#include "client/scc/scc_controller_base.h"
#include "client/scc/source_tree_controller_base.h"
#include "common/nb_string.h"
#include "common/string_list.h"

class CHVProviderAPIDetail;
class CSCCProviderModule;
class CSCCSourceFileList;
class CSourceTreeController_HVSccApi;
class QComboBox;

class CSCCIMasterController_HVSccApi : public CSCCIControllerBase {
public:
    CSCCIMasterController_HVSccApi();
    ~CSCCIMasterController_HVSccApi() override;

    void CacheStatusForEvents(const CNBStringList& files, bool withUsers) override;
    void CacheStatusForFiles(const SCCFileList& files, bool withUsers) override;
    bool SupportsCommandOptions(int32_t command) override;
    // The provider's command and option masks, returned in the places of the
    // two comment lengths.
    int32_t GetCheckoutCommentLength() override;
    int32_t GetCheckinCommentLength() override;
    CSourceTreeControllerBase* GetTreeController() override;
    bool PromptUserForProjectData(QWidget* parent, CNBString* userName, CNBString* password,
                                  CNBString* projectName, CNBString* localPath,
                                  CNBString* auxiliaryPath, CSCCIResult* result) override;
    bool PopulateSCCArchiveData(bool refresh, CSCCIResult* result) override;
    void PopulateSourceDirectoryTreeForAttach(bool clearFirst, QTreeWidget* tree,
                                              CSCCIResult* result) override;
    bool PopulateSourceFilesForAttach(QListWidget* list, const CNBString* folderSpec,
                                      CSCCIResult* result) override;
    void GetLocalPathFromProviderPath(const CNBString* repositoryPath,
                                      CNBString* localPath) override;
    void GetLocalCheckoutPath(const CNBString* fileText, CNBString* localFolder) override;
    bool InitializeProvider(CSCCIResult* result) override;
    bool UninitializeProvider(CSCCIResult* result) override;
    bool OpenProject(QWidget* parent, CSCCIResult* result) override;
    bool CloseProject(CSCCIResult* result) override;
    bool GetFile(QWidget* parent, const CNBString* fileText, const CNBString* localFolder,
                 bool makeWritable, CSCCIResult* result) override;
    bool GetFiles(QWidget* parent, const CNBStringList* files, const CNBString* localFolder,
                  bool makeWritable, CSCCIResult* result) override;
    bool CheckoutFile(QWidget* parent, const CNBString* fileText, const CNBString* localFolder,
                      const CNBString* comment, int32_t replaceOption, int32_t timeOption,
                      CSCCIResult* result) override;
    bool CheckoutFiles(QWidget* parent, const CNBStringList* files, const CNBString* localFolder,
                       const CNBString* comment, int32_t replaceOption, int32_t timeOption,
                       CSCCIResult* result) override;
    bool CheckinFile(QWidget* parent, const CNBString* fileText, const CNBString* localFolder,
                     const CNBString* comment, bool keepCheckedOut, bool removeLocalFile,
                     CNBStringList* revisions, CHVDateTimeList* times,
                     CSCCIResult* result) override;
    bool CheckinFiles(QWidget* parent, const CNBStringList* files, const CNBString* localFolder,
                      const CNBString* comment, bool keepCheckedOut, bool removeLocalFile,
                      CNBStringList* revisions, CHVDateTimeList* times,
                      CSCCIResult* result) override;
    bool UnCheckoutFile(QWidget* parent, const CNBString* fileText, int32_t option,
                        CSCCIResult* result) override;
    bool UnCheckoutFiles(QWidget* parent, const CNBStringList* files, int32_t option,
                         CSCCIResult* result) override;
    bool DisplaySingleFileHistory(QWidget* parent, const CNBString* fileText, bool* changed,
                                  CSCCIResult* result) override;
    bool FileCheckedOutBy(const CNBString* fileText, CNBString* user, CSCCIResult* result) override;
    bool IsFileControlled(const CNBString* fileText, CSCCIResult* result) override;
    bool IsFileCheckedOut(const CNBString* fileText, CSCCIResult* result) override;
    bool IsFileCheckedOutByMe(const CNBString* fileText, CSCCIResult* result) override;
    bool IsFileCheckedOutExclusively(const CNBString* fileText, CSCCIResult* result) override;
    bool IsFileBinary(const CNBString* fileText, CSCCIResult* result) override;
    bool IsFileDifferent(const CNBString* fileText, const CNBString* localPath,
                         CSCCIResult* result) override;

    // The provider's own options dialog for a command (0 get ... 3 undo).
    bool ShowCommandOptions(QWidget* parent, int32_t command);
    bool GetFileCheckoutUsername(const CNBString* fileText, CNBString* user);
    bool ListBranches(CSCCIResult* result);
    // True when some repository was listed.
    bool ListRepositories(const CNBString& branch, const CNBString& repository,
                          CSCCIResult* result);
    bool PopulateFolderFiles(const CNBString& branch, const CNBString& folder, CSCCIResult* result);
    bool ConstructUsernamePasswordFormattedString(const CNBString& user, const CNBString& password,
                                                  CNBString* text);
    bool DestructUsernamePasswordFormattedString(const CNBString& text, CNBString* user,
                                                 CNBString* password);
    bool ConstructBranchRepositoryFormattedString(const CNBString& branch,
                                                  const CNBString& repository, CNBString* text);
    // Asks the given provider module, or loads the configuration's provider
    // for this one call when none is given.
    static bool DestructBranchRepositoryFormattedString(const CNBString& text, CNBString* branch,
                                                        CNBString* repository,
                                                        const CSCCIConfiguration* configuration,
                                                        const CSCCProviderModule* module);
    bool JoinBranchAndPath(const CNBString& path, CNBString* text);
    void CacheFileStatusAndUsers(const CNBStringList& names, bool withUsers);
    // Moves (option 1) or copies (0, 2) each local copy to "<base>.nbpro_<n>".
    // False, with the file reported and nothing left aside, when a copy
    // cannot be kept: the provider must not be called then.
    bool BackUpLocalCopies(const CNBStringList& localPaths, int32_t option, CSCCIResult* result,
                           const char* context);
    // False when a kept copy could not be put back or cleared.
    bool RestoreLocalCopies(const CNBStringList& localPaths, int32_t option, bool done);
    int32_t QueryFileStatus(const CNBStringList& names, int32_t* statuses, CSCCIResult* result);
    int32_t GetFileStatus(const CNBString& fileText, int32_t* status, CSCCIResult* result);
    void RecordNewVersion(const CNBString& fileText, CNBStringList* revisions,
                          CHVDateTimeList* times);

    const CNBStringList& GetBranchList() const { return m_branchList; }
    const CNBStringList& GetRepositoryList() const { return m_repositoryList; }
    const CNBStringList& GetUndoBackups() const { return m_undoBackups; }
    CSCCSourceFileList& GetFileList() { return *m_fileList; }
    const CSCCProviderModule* GetProviderModule() const { return m_providerModule.get(); }

    // Empties the process-wide provider messages and the listing targets.
    static void ResetLastHVProviderMessage();

private:
    bool HasCapability(int32_t mask) const;
    template <typename Fn>
    Fn Find(const char* name) const;
    void* Context() const;
    void* OptionsValue() const;
    int32_t PopulateList(int32_t command, CNBStringList* out, bool branchMode, CSCCIResult* result);
    int32_t PopulateFiles(int32_t command, const CNBString& first, const CNBString& second,
                          CSCCSourceFileList* files, CSCCIResult* result);
    // The local copy an undo protects: the file text itself without "::",
    // else the name in the provider's working folder (empty when unknown).
    CNBString UndoLocalCopy(const CNBString& fileText);
    // PopulateFolderFiles keeping the provider's message for the caller.
    bool ListFolderFiles(const CNBString& branch, const CNBString& folder, CSCCIResult* result);
    CSourceTreeController_HVSccApi* GetBrasswickTree();

    std::unique_ptr<CSCCSourceFileList> m_fileList;
    CNBStringList m_branchList;
    CNBStringList m_repositoryList;
    std::unique_ptr<CHVProviderAPIDetail> m_providerApi;
    std::unique_ptr<CSCCProviderModule> m_providerModule;
    CNBStringList m_undoBackups;
    CNBString m_branch;
    CNBString m_repository;
};

class CSourceTreeController_HVSccApi : public CSourceTreeControllerBase {
public:
    explicit CSourceTreeController_HVSccApi(CSCCIMasterController_HVSccApi* controller);
    ~CSourceTreeController_HVSccApi() override;

    // The branch box of the dialogs, in the place the other kinds expand.
    bool FillBranchCombo(QComboBox* combo, CSCCIResult* result);
    void PopulateChildren(QTreeWidget* tree, QTreeWidgetItem* item, const CNBString& folder,
                          CSCCIResult* result) override;
    bool FillRepositoryTree(QTreeWidget* tree, const CNBString& branch);
    // The text is "branch::repository".
    bool InsertBranchRepositories(QTreeWidget* tree, const CNBString& text);
    // A repository tree's path with its branch, as the project-path list
    // holds it: "branch::path". False when either is empty.
    static bool MakeProjectPath(const CNBString& branch, const CNBString& treePath,
                                CNBString* projectPath);

    bool IsFolderListed(const CNBString& folderSpec) const;
    void AddListedFolder(const CNBString& folderSpec) { m_listedFolders.AddText(folderSpec); }
    void ForgetListedFolders() { m_listedFolders.DeleteAll(); }

private:
    CSCCIMasterController_HVSccApi* m_pController;
    CNBStringList m_listedFolders;
};
