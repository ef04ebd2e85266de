#pragma once
// "Options": the issue server's own settings in one tabbed sheet. The sheet
// loads everything with one request (87) before it is shown, its pages edit
// the sheet's members, and OK sends them back with one request (90). A page
// builds its controls the first time its tab is shown, so a page the
// administrator never opened is never read and sends what was loaded.
//
//     COptionDlg sheet(parent, COptionDlg::kPageServer);
//     if (sheet.DoModal() == kIdOk) { ... }  // 3: the load failed, nothing shown
//
// A page is a COptionDlgPropertyPage the sheet makes itself:
//
//     class COptionLog : public COptionDlgPropertyPage {
//     public:
//         explicit COptionLog(COptionDlg& sheet)
//             : COptionDlgPropertyPage(sheet, "Log", "log_options.html") {}
//     protected:
//         void CreateControls() override;  // controls on this, filled from m_sheet
//         void SaveControls() override;    // controls into *m_sheet.m_pOptions
//     };

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/string_list.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"

class COptionDlg;
class COptionServer;
class QPushButton;
class QTabWidget;

class COptionDlgPropertyPage : public QWidget {
    Q_OBJECT

public:
    // title: the tab's text; helpPage: what F1 and Help open on this page.
    COptionDlgPropertyPage(COptionDlg& sheet, const char* title, const char* helpPage);
    ~COptionDlgPropertyPage() override;

    // The sheet's common page area in this page's dialog units, or the room
    // the sheet gave it; a page that needs more says so here.
    QSize sizeHint() const override;

    const char* GetTitle() const { return m_strTitle.GetText(); }
    const char* GetHelpPage() const { return m_strHelpPage.GetText(); }

    // Built the first time its tab is shown (EnsureCreated calls
    // CreateControls once).
    bool IsCreated() const { return m_bCreated; }
    void EnsureCreated();

    // The page's leave check: false keeps the page (it has said why). Runs
    // when another tab is chosen and on OK.
    virtual bool DataExchange() { return true; }
    // Controls into the records the page edits.
    virtual void SaveControls() {}
    // SaveControls when created and DataExchange passes; false only when the
    // page is created and its check failed.
    bool SaveIfCreated();

protected:
    // Builds the controls on this widget (in dialog units of its font, inside
    // COptionDlg::kPageWidth x kPageHeight, or inside a sizeHint() the page
    // gives before it is built) and fills them from the sheet's members.
    virtual void CreateControls() = 0;

    COptionDlg& m_sheet;

private:
    CNBString m_strTitle;
    CNBString m_strHelpPage;
    bool m_bCreated = false;
    bool m_bInCreate = false;
};

class COptionDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Options";
    static constexpr char kHelpPage[] = "server_options.html";
    enum : int32_t { kIdTabs = 12320, kIdHelp = 9 };
    // DoModal's results besides 1 (OK) and 2 (Cancel).
    enum : int32_t { kResultNotLoaded = 3, kResultConverted = 102 };
    // The tabs in their order when every page is there (not in the
    // local-administrator mode, which has the account-server page only).
    enum : int32_t { kPageLog = 0, kPageMail = 1, kPageServer = 2 };
    // Where OffersStoragePages().
    enum : int32_t { kPageServerDb = 3, kPageRDBMS = 4 };
    // Every page's area, in dialog units.
    static constexpr int32_t kPageWidth = 262;
    static constexpr int32_t kPageHeight = 218;

    explicit COptionDlg(QWidget* parent, int32_t firstPage = 0);
    ~COptionDlg() override;

    // The load request, then the pages, the layout and the first page
    // built; false (the status text shown) leaves m_bLoaded false and adds
    // no page. Runs once.
    bool LoadOptions();
    // Ready to show without running (screenshots, tests); DoModal calls it.
    bool Prepare();
    // 3 when the load failed (nothing shown), else 1 OK, 2 Cancel, 102.
    int32_t DoModal();
    // For the mail page: request 88; replaces m_pProfiles and m_nMapiStatus,
    // gives an empty stored profile name the server's default one. True
    // when the server found profiles; a failed request says nothing.
    bool FetchMAPIOptions();

    // The server's platform offers RDBMS storage (Windows, Mac OS X, Linux),
    // so the sheet has its server database and connection pages.
    bool OffersStoragePages() const;

    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    COptionDlgPropertyPage* GetPage(int32_t index) const;
    int32_t GetActiveIndex() const;
    COptionDlgPropertyPage* GetActivePage() const;
    // Leaves the active page first (its check); false when it refused.
    bool SetActivePage(int32_t index);
    // Null in the local-administrator mode.
    COptionServer* GetServerPage() const { return m_pServerPage; }
    QTabWidget* GetTabs() const { return m_pTabs; }
    QPushButton* GetOkButton() const { return m_pOk; }

    // OK (1, and Enter): Save, then the sheet ends with OK.
    void PressOk();
    // The server page's validation, every opened page into the records, the
    // restart question, then 90; false keeps the sheet and every page's
    // edits (what failed has been said).
    bool Save();
    void accept() override { PressOk(); }

    // What the 87 answer brought, as the pages read and write it.
    std::unique_ptr<CServerDbOptions> m_pOptions;
    // Absent when the server found no MAPI profiles.
    std::unique_ptr<CNBDropdownData> m_pProfiles;
    int16_t m_nServerPort = 0;
    bool m_bWebInterface = false;
    int16_t m_nEventLogKind = 0;
    int16_t m_nMapiStatus = 0;
    int16_t m_nAccountServerPort = 0;
    CNBString m_strAccountServerAddress;
    int16_t m_nServerPlatform = 0;
    CNBDbRDBMSConnectionList m_connections;
    // The ODBC data sources the connection dialogs offer.
    CNBStringList m_dataSources;
    // Configured for the next start, and the one the server runs on.
    CServerDbLocation m_nextLocation, m_currentLocation;
    bool m_bLoaded = true;
    // The conversion wizard's choice to run on the converted database.
    bool m_bUsedConverted = false;

private:
    void AddPages();
    void AddPage(COptionDlgPropertyPage* page);
    void LayOut();
    // Makes the page current without asking the one left (its own check
    // failed on OK, or the sheet starts).
    void ShowPage(int32_t index);
    void OnTabChanged(int index);
    void OnHelp();
    void OnHelpKey();
    bool AskRestartIfLocationChanged();
    bool SaveOptions();

    int32_t m_nFirstPage;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pHelp = nullptr;
    std::vector<COptionDlgPropertyPage*> m_pages;
    COptionServer* m_pServerPage = nullptr;
    // The configured location as loaded, to see whether a page changed it.
    CNBReqBuffer m_loadedLocation;
    // Whether the answer carried an options record (a save without one
    // sends none rather than an empty record).
    bool m_bOptionsCame = false;
    bool m_bLoadTried = false;
    int32_t m_nActive = -1;
    bool m_bRevertingTab = false;
};
