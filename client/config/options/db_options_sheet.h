#pragma once
// CDBOptionsSheet: Tools > Administration > Project Options. It fetches an
// editable copy of the project options with the edit lock ('dbop'), lets
// its pages change that copy, checks it on OK, and after it closes saves the
// copy when it differs byte for byte from what came, else gives the lock
// back. When another user edits the options the lock's holder is shown and
// the same sheet runs read-only, holding and sending nothing.
//
//     CDBOptionsSheet sheet(&document, parent);
//     sheet.DoModal();   // kIdOk, kIdCancel or kConfigNotShown

#include <cstdint>
#include <memory>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/config_sheet.h"
#include "client/config/options/db_options_mail_pages.h"
#include "client/config/options/db_options_project_pages.h"
#include "client/config/options/dictionary_pages.h"
#include "common/req_buffer.h"
#include "model/items/tracked_item.h"

class CDBDoc;
class CDBOptionsPage;
class CNBDbOptions;

// The pages, built before the sheet and gone after it: the sheet's tabs
// hold them until the sheet is destroyed.
struct CDBOptionsSheetPages {
    CDBOptionsProjInfoPage m_projInfoPage;
    CDBOptionsDefectsPage m_defectsPage;
    CDBOptionsEmailPage m_emailPage;
    CDBOptionsWorkflowPage m_workflowPage;
    CDBOptionsImportMailPage m_importMailPage;
    CDBOptionsFenlarkPage m_fenlarkPage;
    CDBOptionsReportBugPage m_reportBugPage;
    CDBOptionsReportsPage m_reportsPage;
    CDBOptionsCompliancePage m_compliancePage;
    // Last; the project's custom words.
    CDictionaryUserOptionsPage m_dictionaryPage;
};

class CDBOptionsSheet : private CDBOptionsSheetPages, public CNBConfigSheet {
public:
    static constexpr char kCaption[] = "Project Options";
    static constexpr char kHelpTopic[] = "DB_options.html";
    static constexpr char kNoOptionsText[] = "Server failed to return project options.";
    static constexpr int32_t kLockKind = NBKindCode("dbop");

    explicit CDBOptionsSheet(CDBDoc* document, QWidget* parent = nullptr);
    ~CDBOptionsSheet() override;

    // The whole run: fetch, lock dialog, sheet, then save or unlock.
    int32_t DoModal() override;

    // The options the pages edit (not owned), without a server: screenshots
    // and tests. An edit-mode sheet takes its snapshot of them here.
    void SetOptions(CNBDbOptions* options, bool relationalDatabase, int32_t mode);
    // The options written now differ from the snapshot.
    bool IsChanged() const;
    int32_t GetMode() const { return m_nMode; }

    CDBOptionsProjInfoPage& GetProjInfoPage() { return m_projInfoPage; }
    CDBOptionsDefectsPage& GetDefectsPage() { return m_defectsPage; }
    CDBOptionsWorkflowPage& GetWorkflowPage() { return m_workflowPage; }
    CDBOptionsReportsPage& GetReportsPage() { return m_reportsPage; }
    CDBOptionsCompliancePage& GetCompliancePage() { return m_compliancePage; }
    CDBOptionsEmailPage& GetEmailPage() { return m_emailPage; }
    CDBOptionsImportMailPage& GetImportMailPage() { return m_importMailPage; }
    CDBOptionsFenlarkPage& GetFenlarkPage() { return m_fenlarkPage; }
    CDBOptionsReportBugPage& GetReportBugPage() { return m_reportBugPage; }
    CDictionaryUserOptionsPage& GetDictionaryPage() { return m_dictionaryPage; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Every page over the options in tab order; the dictionary page follows.
    std::vector<CDBOptionsPage*> PagesInTabOrder();
    // CNBDbOptions::Validate with the project's e-mail templates; shows the
    // problems and answers false.
    bool ValidateOptions();

    CDBDoc* m_pDocument = nullptr;
    std::unique_ptr<CNBDbOptions> m_pOwnedOptions;
    CNBDbOptions* m_pOptions = nullptr;
    CNBReqBuffer m_snapshot;
    int32_t m_nMode = kConfigModeEdit;
    bool m_bRelationalDatabase = false;
};
