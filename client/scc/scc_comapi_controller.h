#pragma once
// The controller of provider kind 0, which the provider offers only through
// Windows automation objects. Nothing on this platform can create its
// database object, so InitializeProvider reports code 101 ("The Microsoft
// Visual SourceSafe provider is not currently supported.") and every
// operation answers as a controller without an open project does. The
// comment lengths and the local-path rules of its undo (the check-out
// folder of each file, the Leave backups "main.nbpro_2") are kept.

#include <cstdint>

#include "client/scc/scc_controller_base.h"
#include "client/scc/source_tree_controller_base.h"
#include "common/nb_string.h"
#include "common/string_list.h"

// The provider's database object; never created on this platform.
class CSCCAutomationDatabase;

class CSourceTreeController_COMAPI : public CSourceTreeControllerBase {
public:
    // Borrows the database: takes no reference and releases none.
    CSourceTreeController_COMAPI(int32_t providerKind, CSCCAutomationDatabase* database);
    ~CSourceTreeController_COMAPI() override;

    // Nothing without a tree or a database.
    void PopulateChildren(QTreeWidget* tree, QTreeWidgetItem* item, const CNBString& folderPath,
                          CSCCIResult* result) override;
    // The files (not the sub-projects) of a project into the list box.
    virtual bool PopulateSourceFileList(QListWidget* list, const CNBString* projectPath,
                                        CSCCIResult* result);

    CSCCAutomationDatabase* GetDatabase() const { return m_pDatabase; }

private:
    CSCCAutomationDatabase* m_pDatabase;
};

class CSCCIMasterController_COMAPI : public CSCCIControllerBase {
public:
    CSCCIMasterController_COMAPI();
    ~CSCCIMasterController_COMAPI() override;

    int32_t GetCheckoutCommentLength() override { return 63; }
    int32_t GetCheckinCommentLength() override { return 4095; }
    CSourceTreeControllerBase* GetTreeController() override;
    bool PromptUserForProjectData(QWidget* parent, CNBString* userName, CNBString* password,
                                  CNBString* projectName, CNBString* localPath,
                                  CNBString* auxiliaryPath, CSCCIResult* result) override;
    bool PopulateSCCArchiveData(bool refresh, CSCCIResult* result) override;
    void PopulateSourceDirectoryTreeForAttach(bool refresh, QTreeWidget* tree,
                                              CSCCIResult* result) override;
    bool PopulateSourceFilesForAttach(QListWidget* list, const CNBString* projectPath,
                                      CSCCIResult* result) override;
    void GetLocalPathFromProviderPath(const CNBString* providerPath, CNBString* localPath) override;
    void GetLocalCheckoutPath(const CNBString* providerPath, CNBString* localFolder) override;
    bool InitializeProvider(CSCCIResult* result) override;
    bool UninitializeProvider(CSCCIResult* result) override;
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
    bool DisplaySingleFileHistory(QWidget* parent, const CNBString* path, bool* changed,
                                  CSCCIResult* result) override;
    bool FileCheckedOutBy(const CNBString* path, CNBString* users, CSCCIResult* result) override;
    bool IsFileControlled(const CNBString* path, CSCCIResult* result) override;
    bool IsFileCheckedOut(const CNBString* path, CSCCIResult* result) override;
    bool IsFileCheckedOutByMe(const CNBString* path, CSCCIResult* result) override;
    bool IsFileCheckedOutExclusively(const CNBString* path, CSCCIResult* result) override;
    bool IsFileBinary(const CNBString* path, CSCCIResult* result) override;
    bool IsFileDifferent(const CNBString* path, const CNBString* localPath,
                         CSCCIResult* result) override;

    // Before an undo: each file's check-out folder, and with option 1
    // (Leave) the local copy set aside under its backup name.
    virtual void HandlePreUnCheckoutOptions(QWidget* parent, const CNBStringList* files,
                                            int32_t option);
    // After an undo: 0 replaces the local copies with the latest versions,
    // 1 puts the set-aside copies back, 2 deletes the local copies.
    void HandleUnCheckoutOptions(QWidget* parent, const CNBStringList* files, int32_t option,
                                 bool succeeded) override;

    const CNBStringList& GetBackupNames() const { return m_backupNames; }
    const CNBStringList& GetCheckoutFolders() const { return m_checkoutFolders; }

    // The local copy of a file in a check-out folder; empty when the folder
    // is unknown or the provider's name is no safe file name.
    static CNBString LocalCopyInFolder(const CNBString& providerPath, const CNBString& folder);

private:
    CSCCAutomationDatabase* m_pDatabase = nullptr;
    CNBStringList m_backupNames;
    CNBStringList m_checkoutFolders;
};
