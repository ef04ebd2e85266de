#pragma once
// CConfigureSCCISheet: Tools > SCC Integration..., "Configure SCC
// Integration". It edits a copy of the document's source-control
// configuration: the provider of this computer (Local Options), the user's
// provider login (User Options) and, while the sheet holds the project's
// source-control edit lock ('scpp'), the check-in template, the project
// paths and the fix event. OK saves what changed and hands the copy to a new
// controller of the document; every other way out gives the lock back and
// leaves the document's configuration as it was.
//
//     CConfigureSCCISheet sheet(&document, parent);
//     sheet.DoModal();   // kIdOk or kIdCancel

#include <cstdint>
#include <memory>

#include "client/widgets/dialogs/property_sheet.h"
#include "common/req_buffer.h"

class CConfigureSCCICheckinOptionsPage;
class CConfigureSCCICheckinTemplatePage;
class CConfigureSCCIDBPage;
class CConfigureSCCILocalPage;
class CConfigureSCCIPageBase;
class CConfigureSCCIUserPage;
class CDBDoc;
class CNBConfigSession;
class CSCCIConfiguration;
class CSCCIControllerBase;

// The project's source-control edit lock and its one record.
inline constexpr int32_t kSCCILockKind = 0x73637070;  // 'scpp'
inline constexpr int32_t kSCCILockRecord = 1;
// The rights the sheet's pages ask for.
inline constexpr int32_t kSCCIRightSeeTab = 102;
inline constexpr int32_t kSCCIRightConfigure = 103;
inline constexpr int32_t kSCCIRightPerformActions = 104;
inline constexpr int32_t kSCCIRightOwnSettings = 111;

class CConfigureSCCISheet : public CNBPropertySheet {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Configure SCC Integration";
    static constexpr char kHelpTopic[] = "Configure_SCC_user.html";
    static constexpr char kChangesText[] =
        "Changes have been made.\r\nDo you want the changes to be saved?";

    explicit CConfigureSCCISheet(CDBDoc* document, QWidget* parent = nullptr);
    ~CConfigureSCCISheet() override;

    // Builds the pages (the lock is asked for here), then runs.
    int32_t DoModal() override;
    // The pages built as DoModal builds them, without running: tests and
    // screenshots drive the sheet after it.
    void BuildPages();

    // The controller of the kind replaces the sheet's own; the pages follow
    // the provider.
    void OnProviderChanged(int32_t kind, bool disableCancel, bool rebuildIfNone);
    // Disable SCC Integration saved the configuration: the sheet forgets it.
    void ForgetConfiguration();
    bool HasChanges(bool noneWithoutDocumentController) const;
    void SetProjectDatabaseChanged(bool changed) { m_bProjectDatabaseChanged = changed; }
    // Writes the local part, then with the lock the project part (59),
    // without it only the user's login (58). False when the server refused.
    bool SaveConfiguration();

    CDBDoc* GetDocument() const { return m_pDocument; }
    CSCCIConfiguration* GetConfiguration() const { return m_pConfiguration.get(); }
    CSCCIControllerBase* GetController() const { return m_pController.get(); }
    bool HoldsEditLock() const;
    bool IsProviderChanged() const { return m_bProviderChanged; }
    bool IsProjectDatabaseChanged() const { return m_bProjectDatabaseChanged; }
    bool HasRight(int32_t right) const;

    CConfigureSCCILocalPage* GetLocalPage() const { return m_pLocalPage.get(); }
    CConfigureSCCIUserPage* GetUserPage() const { return m_pUserPage.get(); }
    CConfigureSCCICheckinTemplatePage* GetTemplatePage() const { return m_pTemplatePage.get(); }
    CConfigureSCCIDBPage* GetPathsPage() const { return m_pPathsPage.get(); }
    CConfigureSCCICheckinOptionsPage* GetCheckinPage() const { return m_pCheckinPage.get(); }

    void reject() override;

protected:
    void OnOK() override;
    void ShowHelpTopic(const char* topic) override;

private:
    void DeletePages();
    void BuildWorkingConfiguration();
    void AskForProjectData();
    void AddPageOf(CConfigureSCCIPageBase* page);
    void RemovePageOf(CConfigureSCCIPageBase* page);
    template <class TPage>
    void KeepPage(std::unique_ptr<TPage>& page, bool wanted);
    bool UserPageWanted() const;
    bool ProjectPagesWanted() const;
    void SaveEveryPage();
    void ReleaseLock();
    void RefreshDocumentTabs();
    void Finish(int32_t code);

    CDBDoc* m_pDocument = nullptr;
    std::unique_ptr<CConfigureSCCILocalPage> m_pLocalPage;
    std::unique_ptr<CConfigureSCCIUserPage> m_pUserPage;
    std::unique_ptr<CConfigureSCCICheckinTemplatePage> m_pTemplatePage;
    std::unique_ptr<CConfigureSCCIDBPage> m_pPathsPage;
    std::unique_ptr<CConfigureSCCICheckinOptionsPage> m_pCheckinPage;
    std::unique_ptr<CSCCIConfiguration> m_pConfiguration;
    std::unique_ptr<CSCCIControllerBase> m_pController;
    // Set while the sheet holds the 'scpp' lock; it ends in one save or one
    // unlock.
    std::unique_ptr<CNBConfigSession> m_pSession;
    CNBReqBuffer m_snapshot;
    bool m_bHasSnapshot = false;
    bool m_bProviderChanged = false;
    bool m_bProjectDatabaseChanged = false;
    bool m_bBuilt = false;
};

// NBDialogEntries().m_configureSCCISheet.
void NBRunConfigureSCCISheet(CDBDoc& document);
