#pragma once
// The controller of the providers reached through their command-line tools:
// SourceOffSite (kind 1, CNBSosApi) and cvs (kind 5, CNBCvsApi). It keeps
// the provider's file list and project tree and turns the controller
// interface into the wrapper's single-file operations; the list forms loop
// over them.
//
// For cvs the configuration's provider project name is the local working
// copy and its database path the repository root; for SourceOffSite they
// are the server ("address:port") and the database.

#include <cstdint>

#include "client/scc/scc_controller_base.h"
#include "client/scc/source_tree_controller_base.h"
#include "common/nb_string.h"
#include "common/string_list.h"

class CNBCvsApi;
class CNBSCCProviderApiWithFileOperations;
class CNBSosApi;
class CSCCIMasterController_CmdLineApi;
class CSCCProjectTree;
class CSCCSourceFileList;
class SCCIProjectPathRecordList;

class CSourceTreeController_CmdLineApi : public CSourceTreeControllerBase {
public:
    CSourceTreeController_CmdLineApi(int32_t providerKind,
                                     CSCCIMasterController_CmdLineApi* controller,
                                     CNBSCCProviderApiWithFileOperations* wrapper);
    ~CSourceTreeController_CmdLineApi() override;

    // Fills the whole tree at once (the provider lists everything).
    bool ExpandGrandChildrenFromBranch(QTreeWidget* tree, QTreeWidgetItem* item,
                                       CSCCIResult* result) override;
    // Pours the project tree below the tree's root when the tree is empty.
    void PopulateChildren(QTreeWidget* tree, QTreeWidgetItem* item, const CNBString& folderPath,
                          CSCCIResult* result) override;
    // Deletes the tree's items and the project tree.
    void ResetTree(QTreeWidget* tree) override;
    void ReleaseCachedData() override;

    // Builds the project tree from the provider (again when reload is asked
    // or there is none); the answer of the listing.
    bool PopulateSourceFileList(bool reload, CSCCIResult* result);
    // Each configured path (its trailing separator dropped) with its subtree
    // below the tree's root.
    bool FillTreeFromProjectPaths(bool reload, QTreeWidget* tree,
                                  const SCCIProjectPathRecordList* paths, CSCCIResult* result);
    // The names of the list's files in the folder; SourceOffSite lists the
    // folder when none is known yet.
    bool FillFileListBox(QListWidget* list, CSCCSourceFileList* files, const CNBString& folder);

    void SetToolWrapper(CNBSCCProviderApiWithFileOperations* wrapper) { m_pWrapper = wrapper; }
    CNBSCCProviderApiWithFileOperations* GetToolWrapper() const { return m_pWrapper; }
    CSCCProjectTree* GetProjectTree() const { return m_pProjectTree; }

private:
    // The controller's kind: its configuration may learn it after the
    // browser was made.
    int32_t Kind() const;

    CNBSCCProviderApiWithFileOperations* m_pWrapper = nullptr;
    CSCCProjectTree* m_pProjectTree = nullptr;
    CSCCIMasterController_CmdLineApi* m_pController = nullptr;
};

class CSCCIMasterController_CmdLineApi : public CSCCIControllerBase {
public:
    CSCCIMasterController_CmdLineApi();
    // Closes the project and releases the provider first.
    ~CSCCIMasterController_CmdLineApi() override;

    // 63 for SourceOffSite, else 0.
    int32_t GetCheckoutCommentLength() override;
    // 4095 for SourceOffSite and cvs, else 1024.
    int32_t GetCheckinCommentLength() override;
    CSourceTreeControllerBase* GetTreeController() override;
    // SourceOffSite lists the server's databases; the five texts come back
    // empty. True when nothing failed.
    bool PromptUserForProjectData(QWidget* parent, CNBString* userName, CNBString* password,
                                  CNBString* projectName, CNBString* localPath,
                                  CNBString* auxiliaryPath, CSCCIResult* result) override;
    // Reads the provider's files (cvs once, later only when refreshed).
    bool PopulateSCCArchiveData(bool refresh, CSCCIResult* result) override;
    void PopulateSourceDirectoryTreeForAttach(bool refresh, QTreeWidget* tree,
                                              CSCCIResult* result) override;
    bool PopulateSourceFilesForAttach(QListWidget* list, const CNBString* projectPath,
                                      CSCCIResult* result) override;
    // A SourceOffSite project's working folder; a cvs path is local already.
    void GetLocalPathFromProviderPath(const CNBString* providerPath, CNBString* localPath) override;
    void GetLocalCheckoutPath(const CNBString* providerPath, CNBString* localFolder) override;
    bool InitializeProvider(CSCCIResult* result) override;
    bool UninitializeProvider(CSCCIResult* result) override;
    // cvs: the connection test; SourceOffSite: the server's project list.
    bool OpenProject(QWidget* parent, CSCCIResult* result) override;
    bool CloseProject(CSCCIResult* result) override;
    bool GetFile(QWidget* parent, const CNBString* path, const CNBString* localFolder,
                 bool makeWritable, CSCCIResult* result) override;
    bool GetFiles(QWidget* parent, const CNBStringList* files, const CNBString* localFolder,
                  bool makeWritable, CSCCIResult* result) override;
    bool CheckoutFile(QWidget* parent, const CNBString* path, const CNBString* localFolder,
                      const CNBString* comment, int32_t replaceOption, int32_t timeOption,
                      CSCCIResult* result) override;
    bool CheckoutFiles(QWidget* parent, const CNBStringList* files, const CNBString* localFolder,
                       const CNBString* comment, int32_t replaceOption, int32_t timeOption,
                       CSCCIResult* result) override;
    // Counts only when the revision changed: otherwise false with
    // "File has not been modified". After one failed file (the result holds
    // its code) the rest do nothing.
    bool CheckinFile(QWidget* parent, const CNBString* path, const CNBString* localFolder,
                     const CNBString* comment, bool keepCheckedOut, bool removeLocalFile,
                     CNBStringList* revisions, CHVDateTimeList* times,
                     CSCCIResult* result) override;
    bool CheckinFiles(QWidget* parent, const CNBStringList* files, const CNBString* localFolder,
                      const CNBString* comment, bool keepCheckedOut, bool removeLocalFile,
                      CNBStringList* revisions, CHVDateTimeList* times,
                      CSCCIResult* result) override;
    bool UnCheckoutFile(QWidget* parent, const CNBString* path, int32_t option,
                        CSCCIResult* result) override;
    bool UnCheckoutFiles(QWidget* parent, const CNBStringList* files, int32_t option,
                         CSCCIResult* result) override;
    // The history dialog with one row per revision; changed is always false.
    bool DisplaySingleFileHistory(QWidget* parent, const CNBString* path, bool* changed,
                                  CSCCIResult* result) override;
    // Always false: the user text is the answer.
    bool FileCheckedOutBy(const CNBString* path, CNBString* users, CSCCIResult* result) override;
    bool IsFileControlled(const CNBString* path, CSCCIResult* result) override;
    bool IsFileCheckedOut(const CNBString* path, CSCCIResult* result) override;
    bool IsFileCheckedOutByMe(const CNBString* path, CSCCIResult* result) override;
    // Not supported by these tools: code 4.
    bool IsFileCheckedOutExclusively(const CNBString* path, CSCCIResult* result) override;
    bool IsFileBinary(const CNBString* path, CSCCIResult* result) override;
    // cvs only: whether the working copy differs from the repository; also
    // true, with the reason, when cvs cannot tell.
    bool IsFileDifferent(const CNBString* path, const CNBString* localPath,
                         CSCCIResult* result) override;
    // After the undo: option 0 gets the files again, 1 puts the moved-aside
    // copies back, 2 deletes the local copies.
    void HandleUnCheckoutOptions(QWidget* parent, const CNBStringList* files, int32_t option,
                                 bool succeeded) override;
    // Before the undo: the local folders, and with option 1 each local copy
    // moved aside ("a.c" to "a.nbpro_1"). False, with the file reported,
    // when a copy cannot be set aside: the undo must not start then.
    bool HandlePreUnCheckoutOptions(QWidget* parent, const CNBStringList* files, int32_t option,
                                    CSCCIResult* result);

    // The wrapper of the configured kind (none for another kind or without
    // a configuration), handed to the tree browser.
    void CreateToolWrapper();
    // The revision the wrapper reports now and the time, appended.
    void RecordFileRevision(bool ignored, const CNBString* path, CNBStringList* revisions,
                            CHVDateTimeList* times);

    CNBSCCProviderApiWithFileOperations* GetToolWrapper() const { return m_pWrapper; }
    CSCCSourceFileList* GetFileList() const { return m_pFileList; }
    int32_t GetProviderKind() const;

private:
    CNBCvsApi* GetCvsApi() const;
    CNBSosApi* GetSosApi() const;
    CSourceTreeController_CmdLineApi* GetCmdLineTree();
    // The folder to work in: the given one, for cvs else the file's folder.
    CNBString TargetFolder(const CNBString* path, const CNBString* localFolder) const;
    // The configured password, never the placeholder the logon shows.
    CNBString ConfiguredPassword() const;

    CSCCSourceFileList* m_pFileList = nullptr;
    CNBStringList m_undoBackupNames;
    CNBStringList m_undoLocalPaths;
    CNBSCCProviderApiWithFileOperations* m_pWrapper = nullptr;
};
