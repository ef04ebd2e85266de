#pragma once
// CSCCIMasterController_SCCAPI: the controller of the providers reached
// through their own provider library (Perforce, PVCS, ComponentSoftware RCS,
// StarTeam, ClearCase). Perforce, PVCS and RCS also keep a tool wrapper of
// the same tool for what the library cannot answer: listing files and
// folders, mapping provider paths to local folders, forced gets, binary and
// revision queries, lock queries.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/scc/provider/scc_provider_entry_points.h"
#include "client/scc/scc_controller_base.h"
#include "common/nb_string.h"
#include "common/string_list.h"

class CNBSCCProviderApi;
class CSCCSourceFileList;
class CSourceTreeController_SCCAPI;

class CSCCIMasterController_SCCAPI : public CSCCIControllerBase {
public:
    CSCCIMasterController_SCCAPI();
    // Closes the project and releases the provider, reporting nothing.
    ~CSCCIMasterController_SCCAPI() override;

    void CacheStatusForEvents(const CNBStringList& files, bool withUserText) override;
    void CacheStatusForFiles(const SCCFileList& files, bool withUserText) override;
    // The provider's supported-command and -option masks, by kind.
    int32_t GetCheckoutCommentLength() override;
    int32_t GetCheckinCommentLength() override;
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
    // One SccCheckin call for the whole list.
    bool CheckinFiles(QWidget* parent, const CNBStringList* files, const CNBString* localFolder,
                      const CNBString* comment, bool keepCheckedOut, bool removeLocalFile,
                      CNBStringList* revisions, CHVDateTimeList* times,
                      CSCCIResult* result) override;
    bool UnCheckoutFile(QWidget* parent, const CNBString* path, int32_t option,
                        CSCCIResult* result) override;
    // One SccUncheckout call for the whole list.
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
    // Undo options 0 replace, 1 leave, 2 delete, on the copies moved aside
    // by HandlePreUnCheckoutOptions.
    void HandleUnCheckoutOptions(QWidget* parent, const CNBStringList* files, int32_t option,
                                 bool succeeded) override;

    // The provider's options dialog for one kSCCCommand...; true when it answered 0.
    bool GetCommandOptions(QWidget* parent, int32_t command);
    // Kind 2 with the provider capability that makes its own codes count.
    bool HasPerforceCapability();
    // Kind 2: whether the file is in the default changelist.
    bool IsInDefaultChangelist(const CNBString* file);
    // SccQueryInfo for the names; the code.
    int32_t QueryFileStatus(const std::vector<CNBString>& names, int32_t* statuses,
                            CSCCIResult* result);
    // From the status cache when it holds the file, else one query.
    int32_t GetFileStatus(const CNBString* file, uint32_t* status, CSCCIResult* result);
    // After a provider call for Perforce: the code the operation goes on with.
    int32_t PerforceCheckResult(CSCCIResult* result, int32_t code);
    // SccHistory of "blank": whether the opened project answers.
    int32_t ProbeProject(CSCCIResult* result);
    // SccPopulateList into the list; the code.
    int32_t PopulateList(int32_t command, CSCCSourceFileList* files, CSCCIResult* result);
    // The controlled files below a view folder (ClearCase).
    bool CollectViewFiles(const CNBString* folder, CSCCSourceFileList* files, CSCCIResult* result);
    void QueryAndCacheStatus(const std::vector<CNBString>& names, bool withUserText);
    // Moves each local copy aside as "<name>.nbpro_<n>" for options 0, 1, 2.
    // False, with the file reported and every copy back in place, when one
    // cannot be set aside: the provider must not be called then.
    bool HandlePreUnCheckoutOptions(QWidget* parent, const CNBStringList* files, int32_t option,
                                    CSCCIResult* result, const char* context);
    void PutBackMovedCopies(const CNBStringList* files);

    int32_t GetProviderKind() const;
    CSCCSourceFileList* GetFileList() const { return m_pFileList.get(); }
    CNBSCCProviderApi* GetToolWrapper() const { return m_pToolWrapper.get(); }
    CProviderAPIDetail& GetProviderApi() { return m_providerApi; }
    const CNBStringList& GetBackups() const { return m_backups; }
    bool IsProjectChosen() const { return m_bProjectChosen; }

private:
    void CreateToolWrapper();
    CSourceTreeController_SCCAPI* GetBrowser();
    // The local path of a provider file: its folder's working folder and the
    // name; false for a name that is no safe file part.
    bool LocalPathOf(const CNBString& file, CNBString* localPath);
    void RecordCheckin(const CNBString& file, CNBStringList* revisions, CHVDateTimeList* times);
    // The status word of one file, the code through the result under the context.
    bool QueryStatusBits(const CNBString* path, const char* context, uint32_t* status,
                         CSCCIResult* result);
    void ShowPerforceHistory(QWidget* parent, const CNBString& text);
    bool CheckinList(QWidget* parent, const std::vector<CNBString>& files, const CNBString* comment,
                     bool keepCheckedOut, CSCCIResult* result, const char* context);
    bool UncheckoutList(QWidget* parent, const std::vector<CNBString>& files, CSCCIResult* result,
                        const char* context, int32_t* code);

    std::unique_ptr<CSCCSourceFileList> m_pFileList;
    CProviderAPIDetail m_providerApi;
    CSCCProviderModule m_module;
    bool m_bProjectChosen = false;
    CNBStringList m_backups;
    std::unique_ptr<CNBSCCProviderApi> m_pToolWrapper;
};
