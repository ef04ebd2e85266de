#pragma once
// CNimbraCommandHandler: the main menu's and the main toolbar's commands
// that need the open project: new records, the list windows, finding
// issues, import and export, mail, the configuration dialogs, the value
// lists and the custom fields' submenus. The application offers it every
// command after the active window and the frame have declined it.
//
// Every rule joins the open project with the person's command rights (right
// 0 counts as granted); a command whose dialog has no entry in the dialog
// table is disabled. The update pass sends nothing: the person's own record,
// which "Change Password" reads, is fetched once when the document comes
// and again at the next turn of the event loop after a change notice has
// dropped it from the cache.
//
//     CNimbraCommandHandler handler;
//     handler.SetApp(&app, &app.GetBackend());
//     handler.SetDocument(document);
//     handler.SetSecurity(document->GetSecurity());
//     CNBCommandRule rule;
//     if (handler.OnUpdateCommand(kCmdFind, rule) && rule.bEnabled) handler.OnCommand(kCmdFind);

#include <cstdint>
#include <map>
#include <string>

#include <QObject>

#include "client/shell/bases/command_target.h"

struct CNBCommandInputs;
class CDBDoc;
class CHVWinAppBase;
class CNBBackendServer;
class CNBLookup;
class CSecurity;
class CUserBase;
class QWidget;

class CNimbraCommandHandler : public CNBCommandTarget {
public:
    CNimbraCommandHandler();
    ~CNimbraCommandHandler() override;
    CNimbraCommandHandler(const CNimbraCommandHandler&) = delete;
    CNimbraCommandHandler& operator=(const CNimbraCommandHandler&) = delete;

    void SetApp(CHVWinAppBase* app, CNBBackendServer* backend);
    // Null when the project closes. A new document's own user record is
    // fetched quietly.
    void SetDocument(CDBDoc* document);
    void SetSecurity(CSecurity* security) { m_pSecurity = security; }
    CDBDoc* GetDocument() const { return m_pDocument; }
    CSecurity* GetSecurity() const { return m_pSecurity; }
    // The project's labels or lists changed: the expanded menu texts go.
    void OnLookupsChanged() {
        m_labelTexts.clear();
        ++m_nLabelSerial;
    }
    // Fills the handler's part of the inputs with what its rules read now,
    // without changing anything.
    void ReadInputs(CNBCommandInputs& inputs) const;

    // The application's busy state.
    void BeginWaitCursor();
    void EndWaitCursor();

    // CNBCommandTarget
    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

    // Whether the person holds the rights the command's rule names (one of
    // them or all, as the rule asks); true for a rule naming none. False
    // without a security object or for a command without a rule. Windows
    // that take a command of the table over ask it.
    static bool HoldsCommandRights(int32_t id, const CSecurity* security);

    // The number the Go To dialog starts with: the last one entered in
    // this process.
    static int32_t GetLastGoToNumber();
    static void SetLastGoToNumber(int32_t number);
    // The Go To mode: edit when the person's settings open records for
    // editing, else view.
    int32_t GetGoToMode() const;

    // ---- File
    void OnImportXML();
    void OnImportText();
    void OnLoadFenlarkFiles();
    void OnPerformServerImport();
    void OnExportXML();
    void OnExportText();
    void OnBuildReleaseNotes();
    // ---- Edit
    void OnFind();
    void OnAdvancedFind();
    void OnGoToNumber();
    // ---- View
    void OnDefectList();
    void OnWorkbook();
    void OnCustomerList();
    void OnUserList();
    void OnGroupList();
    void OnTestConfigList();
    void OnFilterList();
    void OnReportList();
    void OnShowLoggedInUsers();
    void OnProjectInfo();
    // ---- Create
    void OnNewDefect();
    void OnNewTask();
    void OnNewCustomer();
    void OnNewUser();
    void OnNewGroup();
    void OnNewTestConfig();
    void OnNewFilter();
    void OnNewDetailReport();
    void OnNewListReport();
    void OnNewDistributionReport();
    void OnNewTrendReport();
    // ---- Activities, E-mail
    void OnAddLink();
    void OnSendEmail();
    // ---- Tools
    void OnFieldRelationships();
    void OnCustomFields();
    void OnRequiredFields();
    void OnRenameFieldLabels();
    void OnWorkflow();
    void OnAutoAssignRules();
    void OnNotificationRules();
    void OnLinkDefinitions();
    void OnNotificationHyperlinks();
    void OnEmailTemplates();
    void OnDeleteHistory();
    void OnCustomizeFenlark();
    void OnCustomizePalmFenlark();
    void OnProjectOptions();
    void OnTypeNames();
    void OnPriorityNames();
    void OnSeverityNames();
    void OnProductNames();
    void OnComponentNames();
    void OnDispositionNames();
    void OnReproducedNames();
    void OnVersionNames();
    void OnCustomFieldItems(int32_t id);
    void OnEventCustomFieldItems(int32_t id);
    void OnSCCIntegration();
    void OnChangePassword();
    void OnLocalOptions();
    void OnUserOptions();
    // ---- Window
    void OnCloseAll();

    // ---- the rules that are more than rights
    void OnUpdateFind(CNBCommandRule& rule);
    void OnUpdateNewReportOfRecords(CNBCommandRule& rule);
    void OnUpdateSendEmail(CNBCommandRule& rule);
    void OnUpdateChangePassword(CNBCommandRule& rule);

    struct Row;

private:
    bool IsProjectOpen() const { return m_pDocument != nullptr && m_pSecurity != nullptr; }
    // R(n): the project is open and the right granted.
    bool HasRight(int32_t right) const;
    bool ApplyRow(const Row& row, CNBCommandRule& rule);
    // What the rules beyond rights read.
    bool FindFieldsHidden() const;
    bool IsMailOn() const;
    static bool MayChangePassword(const CUserBase* me);
    // The row's menu text with the project's labels, kept until the
    // lookups change.
    const std::string& LabelText(int32_t id);
    void RunListValues(int32_t listCode);
    QWidget* DialogParent() const;
    // The person's own record as the cache holds it; null when it is not
    // there.
    const CUserBase* OwnRecord() const;
    void FetchOwnRecord();
    // After the cache dropped the record: one fetch at the next turn.
    void QueueOwnRecordFetch();

    CHVWinAppBase* m_pApp = nullptr;
    CNBBackendServer* m_pBackend = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CSecurity* m_pSecurity = nullptr;
    std::map<int32_t, std::string> m_labelTexts;
    const CNBLookup* m_pLabelLookup = nullptr;
    // Counts the times the label texts were let go.
    uint32_t m_nLabelSerial = 0;
    // The own record was in the cache at the last look.
    bool m_bOwnRecordHeld = false;
    bool m_bOwnRecordFetchQueued = false;
    // Counts the documents given, so a queued fetch knows its own.
    uint32_t m_nDocumentSerial = 0;
    int32_t m_nBusy = 0;
    // The queued calls' context: they die with the handler.
    QObject m_queue;
};
