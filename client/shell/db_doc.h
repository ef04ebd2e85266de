#pragma once
// CDBDoc: the client's document: the project the person has logged on to.
// It takes the project over from the logon answer (lookup, options,
// display settings, rights, field security, workflow, spelling settings),
// fetches and saves single records through the cache, keeps the lookups
// fresh and announces new assignments. It sets up spell checking for the
// project and is the controls' way to the open project while it lives.
//
//     auto document = std::make_unique<CDBDoc>();
//     if (!document->OpenDocument(projectId, logonAnswer, &app.GetBackend())) {
//         ...                                 // the answer was incomplete: log off
//     }
//     document->StartTimer();
//     CItemToZaziz* issue = document->GetItem(kItemKindDefect, 17, kItemModeEdit, nullptr);

#include <cstdint>
#include <memory>

#include "client/shell/client_spell_check_info.h"
#include "client/shell/hv_doc.h"
#include "client/shell/lexicon_languages.h"
#include "client/shell/spelling_state.h"
#include "client/widgets/control_context.h"
#include "model/spelling/lexicon.h"

class CBulkFieldChange;
class CDefectEvent;
class CDefectWorkflow;
class CElectronicSignature;
class CHVDate;
class CNBSccSpecificDbOptions;
class CParentFieldValuesList;
class QMenu;
class CNBDbOptions;
class CNBDropdownData;
class CRecordLock;
class CSecurity;
class CSCCIControllerBase;
class SCCIProjectPathRecordList;

class CDBDoc : public CHVDoc, public CNBControlContext {
public:
    // Shown by whoever opened the document when OpenDocument refuses.
    static constexpr char kIncompleteLogon[] =
        "The project could not be opened because the server's answer to the logon was "
        "incomplete.";

    CDBDoc();
    ~CDBDoc() override;

    // False, taking nothing, when the answer lacks the lookup, the options,
    // the display settings or the denied commands.
    bool OpenDocument(int32_t projectId, CNBRequestLogonResp& logon,
                      CNBBackendServer* server) override;
    void RetrieveItem(int32_t kind, int32_t id, int32_t mode, CNBRetrieveExtra* extra) override;
    bool SaveItem(int32_t kind, CItemToZaziz* record, bool ownsRecord, bool settingsEditable,
                  const char* text) override;
    std::unique_ptr<CUserDisplaySettings> GetDisplaySettings(
        int32_t userId, std::unique_ptr<CRecordLock>* lock) override;
    bool SaveDisplaySettings(int32_t kind) override;
    // The same without a word to the user, and nothing sent without a
    // connection: a list control going away at a logoff saves this way.
    bool SaveDisplaySettingsQuietly(int32_t kind);
    void RefreshLookups(bool merge, int32_t changeFlags) override;
    std::unique_ptr<CNBReportData> GetReportData(const CReport& report) override;
    void OnChangeNotifications(const CChangeNotificationList& changes) override;
    void SetUserSecurity(std::unique_ptr<CAdvDynamicArray> deniedCommands,
                         std::unique_ptr<CAdvDynamicArray> deniedEvents,
                         std::unique_ptr<CAdvDynamicArray> deniedGlobalRights) override;
    std::unique_ptr<CItemToZaziz> CreateNewItem(int32_t kind) override;
    // The issue workflow for 'dfct'; null for any other kind.
    const void* GetKindObject(int32_t kind) override;
    virtual void ApplyUserDisplaySettings(const CUserDisplaySettings& settings);
    CDBDoc* GetProjectDocument() override { return this; }

    // Mode 1 asks for an editable copy (and the lock of the edit session);
    // other modes only refresh the held options and answer null.
    std::unique_ptr<CNBDbOptions> GetProjectOptions(int32_t mode,
                                                    std::unique_ptr<CRecordLock>* lock, bool* flag);
    bool SaveProjectOptions(const CNBDbOptions& options, bool fetchChangesNow);
    void SetWorkflow(std::unique_ptr<CDefectWorkflow> workflow);
    void PerformServerImport();
    // A copy of the words goes; true when the server took them.
    bool AddWordsToUserLexicon(const class CLexiconWordList& words);

    // ---- spelling (db_doc_spelling.cpp). A failing engine step shows the
    // engine's text and ends the operation; the project stays open.
    void StartSpellChecking();
    // The person's new settings; language 0 takes the project's.
    bool ApplyUserLexiconSettings(const CUserLexiconInfo& info);
    // Setting 0, 1 or 2 (see GetSpellSuggestionDepth).
    bool SetSuggestionDepth(int32_t setting);
    // The person's option bits, then the language's own.
    bool ApplySpellCheckOptions(int16_t languageId, int32_t optionBits);
    // The language's lexicons from the program folder's "lexicons/".
    bool SetMainLexicons(int16_t languageId);
    // "Never" (id 0), then the listed languages the table knows, by name.
    // Nothing without a borrowed list.
    void FillSpellLanguageDropdown(CNBDropdownData& dropdown);
    // The application's list; the document borrows it.
    void SetSpellLanguages(NBSpellLanguageList* languages) { m_pSpellLanguages = languages; }
    const CNBSpellingState& GetSpellingState() const { return m_spelling; }

    // CNBControlContext
    CNBLookup* GetLookup() const override { return m_pLookup.get(); }
    // A new session for each check; null while no dictionary is open.
    nbspell::CNBSpellSession* GetSpellSession() override;
    nbspell::CNBSpellLexicon* GetUserLexicon() override;
    bool SendLexiconWords(const CLexiconWordList& words) override;
    void AnnounceNewAssignment();
    // The workflow's active events into the menu from the position on (-1:
    // the end), the n-th event of the list as command 33075 + n: all of
    // them, or those whose ids the list holds (neither: none). True.
    bool AddEventMenuItems(QMenu& menu, bool allEvents, const CAdvDynamicArray* eventIds,
                           bool removeFirst, int32_t position);
    // Every item of the event commands 33076 to 34075.
    static void RemoveEventMenuItems(QMenu& menu);
    std::string GetTempFolder() const;

    // ---- list and add windows (db_doc_lists.cpp). A list window opens
    // while the back end is connected and the person holds one of the
    // kind's rights, else the kind's list window is hidden.
    void ShowDefectList();
    void ShowUserList();
    void ShowCustomerList();
    void ShowGroupList();
    void ShowTestConfigList();
    void ShowTaskList();
    void ShowFilterList();
    void ShowReportList();
    void NewDefect();
    void NewUser();
    void NewCustomer();
    void NewGroup();
    void NewTestConfig();
    void NewTask();
    void NewFilter();
    // The report kind: 1 detail, 2 distribution, 3 list, 4 trend.
    void NewReport(int32_t reportKind);

    // ---- issues (db_doc_issues.cpp)
    // Quiet: the caller reports. The answer's status byte, 255 when nothing
    // went (fewer than two ids) or no answer came; the merged id is the
    // issue the others went into, -1 without an answer.
    uint8_t MergeDefects(const CAdvDynamicArray* ids, int32_t* mergedId,
                         const CElectronicSignature* signature);
    // The starting number the server proposes; -1 on failure.
    int32_t LoadRenumber();
    // True when sent (at least one id). The renumber command stops on
    // numbers other issues hold.
    bool RenumberDefects(const CAdvDynamicArray* ids, int32_t startNumber, bool stopOnConflict,
                         const CElectronicSignature* signature);
    bool NumberDefects(const CAdvDynamicArray* ids, const CElectronicSignature* signature);
    // One event entered for several issues; true without an id.
    bool SaveDefectAction(const CDefectEvent& event, const CAdvDynamicArray* ids,
                          const CElectronicSignature* signature);
    // Scope 1 the listed issues, 2 closed issues, 3 all issues. A set date
    // deletes only entries up to and including it.
    void DeleteIssueHistory(int16_t scope, const CHVDate* date, const CAdvDynamicArray* ids,
                            const CElectronicSignature* signature);
    void DeleteHistoryForAllIssues(const CHVDate* date, const CElectronicSignature* signature);
    void DeleteHistoryForClosedIssues(const CHVDate* date, const CElectronicSignature* signature);
    void DeleteHistoryForSelectedIssues(const CHVDate* date, const CAdvDynamicArray* ids,
                                        const CElectronicSignature* signature);
    // True when the issue exists (then its window opens); otherwise the
    // not-found text has been shown.
    bool GoToIssue(int32_t number, int32_t mode);
    // The server keeps the result as the person's find results.
    void AdvancedFind(const CDefectFilter& filter);
    // The filter becomes the find filter and the issue list shows its result.
    void RunAdvancedFind(const CDefectFilter& filter);
    // The Find command.
    void QuickFind();
    // The values the ids hold in the parent fields of the owner's fields
    // (the issue's own 0, an event definition's id): 0, or 18 when they
    // differ, or the failure's status. Nothing goes without an id or a
    // parent field.
    int32_t GetRelationalParentFieldValues(int32_t owner, const CAdvDynamicArray* ids,
                                           int32_t recordKind,
                                           CParentFieldValuesList& parentValues);
    // The ids become the change's selected issues. Quiet: what did not go
    // through shows in the bulk-change messages.
    void SaveBulkFieldChanges(std::unique_ptr<CBulkFieldChange> change, const CAdvDynamicArray* ids,
                              const CElectronicSignature* signature);
    // No name: the part of the path after its last "/". False without a
    // path or a name.
    bool ImportFenlarkFile(const char* fileName, const char* path,
                           const CElectronicSignature* signature);
    // The Load Fenlark Files command.
    void ImportFenlarkFiles();

    // ---- users, customers and global users (db_doc_users.cpp)
    // Nothing without an id.
    void ToggleUserCustomer(const CAdvDynamicArray* ids, bool toCustomers);
    // The searched names and company, which kinds are searched, and the
    // search option (how the names compare); true with the found records.
    bool FindCustomer(const char* firstName, const char* lastName, const char* company,
                      bool customers, bool users, bool option,
                      std::unique_ptr<class CUserList>* found);
    // The account server's users as the issue server relays them, or null.
    std::unique_ptr<class CHVUserList> GetGlobalUserList();
    // Runs the promote dialog for the local user or customer ('user' or
    // 'cust'); the server's status, 23 when a new account was asked without
    // a username, kPromoteNotSent when the person cancelled or no answer came.
    static constexpr int32_t kPromoteNotSent = 255;
    int32_t PromoteToGlobal(int32_t kind, const class CUserBase& user);
    // False with the server's text (or a general one) when the server
    // refused.
    bool SaveAddGlobalUsers(const CAdvDynamicArray& ids, CNBString& text);
    // The cache's issue history of the customer, still the cache's; null
    // when it holds none.
    class CNBRecordList* FindCustomerHistory(int32_t customerId) const;

    // ---- links and hyperlinks (db_doc_links.cpp)
    // The diagram (style 0 or 1) of the record's links drawn on the server
    // and fetched into the private folder; true with its local path.
    bool GenerateLinkDiagram(int16_t style, int32_t kind, int32_t id, CNBString& path);
    // Nothing is sent for kind 0 or id -1.
    std::unique_ptr<class CLinkManager> RetrieveLinkManager(int32_t kind, int32_t id);
    // Null: a new link without items.
    void ShowLinkViewDialog(CItemToZaziz* record);
    // The entries of the listed items; nothing is sent without a list.
    std::unique_ptr<class CLinkedItemInfoList> RetrieveLinkedItemInfo(
        const CLinkedItemInfoList* items);
    // The issues of the filter id, or of the filter when one is given; the
    // answer's id and filter replace the caller's. Nothing is sent for id -1
    // without a filter place.
    std::unique_ptr<CLinkedItemInfoList> RetrieveLinkedItemInfoForFilter(
        int32_t& filterId, std::unique_ptr<class CDefectFilter>* filter);
    // For editing. canEdit: the definitions may be edited, deleted or
    // inactivated (no other user is logged on). text: the server's message.
    std::unique_ptr<class CLinkDefinitionList> RetrieveLinkDefinitionList(
        std::unique_ptr<class CRecordLock>* lock, bool* canEdit, CNBString& text);
    // Both false with the server's message when its status is not 0.
    bool UnlockLinkDefinitionList(CNBString& text);
    // answered: whether the server answered at all (then the editing has
    // ended, saved or refused).
    bool SaveLinkDefinitionList(const CLinkDefinitionList& list, CNBString& text,
                                bool* answered = nullptr);
    void ConfigureLinkDefinitions();
    std::unique_ptr<class CDefectHyperlinkList> GetDefectHyperlinkList();
    // Every id but -1; false when none remains or the request failed.
    bool DeleteDefectHyperlink(const CAdvDynamicArray& ids);
    void EditHyperlinks();

    // ---- notification and auto-assignment rules (db_doc_rules.cpp)
    // Each edit fetches the manager with its lock and ends with a save or a
    // cancel; text gets the server's message (or our own when the end
    // fails without one). ruleKind: the owner of the rules, 0 the project's.
    std::unique_ptr<class CNotifyRulesManager> GetNotifyRulesManagerForEdit(
        int32_t ruleKind, std::unique_ptr<CRecordLock>* lock, CNBString& text);
    // The manager goes only with a save.
    bool EndEditOfNotifyRulesManager(int32_t ruleKind, bool save, CNBString& text,
                                     const CNotifyRulesManager* manager);
    void EditNotificationRules();
    std::unique_ptr<class CAutoAssignRulesManager> EditAutoAssignRulesManager(
        std::unique_ptr<CRecordLock>* lock, CNBString& text);
    bool SaveCancelAutoAssignRulesManager(const CAutoAssignRulesManager* manager, CNBString& text,
                                          bool save);
    void EditAutoAssignRules();

    // ---- workflow (db_doc_workflow.cpp)
    // The issue workflow's editing copy; mode 2 asks only to view it.
    // canEdit: the server holds the workflow for this session alone.
    std::unique_ptr<class CDefectWorkflowEditObj> LoadEditWorkflow(
        bool* canEdit, std::unique_ptr<CRecordLock>* lock, int32_t mode);
    void CancelEditWorkflow();
    // On success the saved workflow becomes the project's.
    bool SaveEditWorkflow(const CDefectWorkflowEditObj& workflow);
    void ConfigureWorkflow();
    // The workflow drawn on the server (empty options: the project's) and
    // fetched into the private folder; message gets the server's text when
    // it is still empty. A refusal's text is the caller's to show.
    bool RunWorkflowGraph(const char* options, CNBString& path, CNBString& message);

    // ---- custom fields and event drop-downs (db_doc_fields.cpp)
    void EditCustomFields();
    // The command ids of the custom-field submenus (34190 and up, 34291
    // and up).
    void EditCustomFieldItems(int32_t commandId);
    // The event's pop-up field for editing its values, with its lock.
    bool GetEventDropdownFieldDefForItemListEdit(
        int32_t eventId, int16_t fieldId, std::unique_ptr<class CNBFieldDefinitionEditObj>* field,
        std::unique_ptr<CRecordLock>* lock, bool* exclusive = nullptr);
    bool SaveEventDropdownFieldDefItemList(const CNBFieldDefinitionEditObj& field);
    void EditEventCustomFieldItems(int32_t commandId);

    // ---- reports and result files (db_doc_reports.cpp)
    // The report's pages, then its images, fetched into the private folder
    // and handed to the window; nothing without a report or a usable style
    // sheet.
    void RunReportHTMLFiles(class CNBReportRunTarget& window);
    // False when the person gave up choosing another style sheet.
    bool ResolveReportStyleSheet(class CReport& report);
    // On OK the chosen style sheet is the report's.
    bool ChooseMissingStyleSheet(CReport& report);
    // A file a run left on the server, moved into the private folder under
    // the last component of its name; false (nothing kept) for a name that
    // is empty, "." or "..", or a failed fetch or move.
    bool FetchResultFile(const CNBString& serverName, CNBString& localPath);
    // The notes the server composed for the options, received into a local
    // file the caller then owns; null when nothing came (the person was
    // told why) or, with only selected issues wanted, none is selected
    // (then nothing is sent).
    std::unique_ptr<class CNBFile> GenerateReleaseNotes(
        const struct ReleaseNotesSettings& settings);
    // The ids selected in the issue list window, appended; none while it is
    // closed.
    void GetSelectedDefectIds(CAdvDynamicArray& ids) const;

    // ---- source-control configuration (db_doc_scc.cpp)
    // The paths and options replace the held ones. For edit, a lock another
    // session holds goes into the cache's lock list and a copy to the caller.
    bool GetSCCIConfiguration(bool forEdit, std::unique_ptr<CRecordLock>* lock);
    // The settings carry the person's source-control logon.
    bool SaveSCCIConfiguration(const SCCIProjectPathRecordList* paths,
                               const CNBSccSpecificDbOptions* configuration,
                               const CUserDisplaySettings* settings);
    // Destroys the held controller, then makes the kind's through the
    // installed factory (none for a kind without a controller).
    void CreateSCCController(int32_t kind);
    CSCCIControllerBase* GetSCCController() const { return m_pSCCController; }
    // Every open issue window's source-files tab shows the provider's
    // status anew.
    void RefreshSourceCodeTabs();

    CSecurity* GetSecurity() const { return m_pSecurity.get(); }
    const CNBDbOptions* GetProjectOptions() const { return m_pProjectOptions.get(); }
    const CDefectWorkflow* GetWorkflow() const { return m_pWorkflow.get(); }
    const SCCIProjectPathRecordList* GetSCCProjectPaths() const { return m_pSCCProjectPaths.get(); }
    // The source-control configuration changes the paths and the person's
    // source-control login in place; the paths are made when missing.
    SCCIProjectPathRecordList* EditSCCProjectPaths();
    CUserDisplaySettings* EditUserDisplaySettings() { return m_pUserSettings.get(); }
    const CUserLexiconInfo& GetLexiconInfo() const { return m_lexiconInfo; }
    CClientSpellCheckInfo& GetSpellCheckInfo() { return m_spellCheckInfo; }

protected:
    // Whether an event entered on many issues shows "Processing...".
    virtual bool ShowsActionProgress() const { return true; }

private:
    std::unique_ptr<CSecurity> m_pSecurity;
    std::unique_ptr<CNBDbOptions> m_pProjectOptions;
    std::unique_ptr<SCCIProjectPathRecordList> m_pSCCProjectPaths;
    // Made and destroyed through the factory the source-control library
    // installs; the destroy it was made with goes with it.
    CSCCIControllerBase* m_pSCCController = nullptr;
    void (*m_pDestroySCCController)(CSCCIControllerBase*) = nullptr;
    std::unique_ptr<CDefectWorkflow> m_pWorkflow;
    NBSpellLanguageList* m_pSpellLanguages = nullptr;
    CUserLexiconInfo m_lexiconInfo;
    CClientSpellCheckInfo m_spellCheckInfo;
    // After the files' names, so that the lexicons close before the files go.
    CNBSpellingState m_spelling;

    int16_t SpellLanguageOf(const CUserLexiconInfo& info) const;
    void DestroySCCController();
    // After the logon: the locally configured kind's controller, with the
    // person's source-control texts fetched first.
    void CreateLocalSCCController();
    std::string GetProgramFolder() const;
};
