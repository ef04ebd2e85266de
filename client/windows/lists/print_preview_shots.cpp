// Screenshot of a list window's print preview: the issue list of the
// gallery's server (NIMBRA_TEST_SERVER_PORT, NIMBRA_TEST_ADMIN_PASSWORD),
// logged on as the Administrator, previewed as a list through its report
// body under "Print Preview [Issues]".

#include <memory>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/reports/item_report_body.h"
#include "client/shell/base/app_base.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/windows/lists/test_list_windows.h"
#include "model/defects/defect.h"

namespace nb_print_preview_shots {

class CPreviewShotApp : public CHVWinAppBase, public CNBFrameHost {
public:
    CPreviewShotApp() : CHVWinAppBase("Nimbra") {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
    QMdiArea* GetMdiArea() override { return m_pArea; }
    void RemoveEditMenuCommand(int32_t, bool) override {}
    void InsertEditMenuCommands(const std::vector<int32_t>&) override {}
    bool TakeLastMaximized() override { return false; }

    // The desktop client's connect and logon; false without a server.
    bool LogOn() {
        m_pDocument = NBShotLogOn(*this);
        return m_pDocument != nullptr;
    }
    void AddIssue(const char* summary) {
        std::unique_ptr<CItemToZaziz> made = m_pDocument->CreateNewItem(kItemKindDefect);
        if (auto* issue = dynamic_cast<CDefect*>(made.get())) {
            issue->SetSummary(summary);
            m_pDocument->SaveItem(kItemKindDefect, made.release(), true, false, nullptr);
        }
    }

    QPointer<QMdiArea> m_pArea;
    std::unique_ptr<CDBDoc> m_pDocument;
};

const NBShotRegistrar kPreview("lists", "CItemReportBody", "preview", [] {
    static CPreviewShotApp* app = new CPreviewShotApp;  // lives as long as the gallery
    NBSetFrameHost(app);
    nb_list_window_test::NBRegisterTestListWindows();
    NBGetWindowFactory().SetPreviewCreator([](CHVDoc&) -> TWindow* { return new CItemReportBody; });
    if (app->m_pDocument == nullptr && app->LogOn()) {
        for (const char* summary :
             {"Quay crane 3 stops at full reach", "Berth 4 lights flicker during the night shift",
              "Tug roster shows last week's pilots"}) {
            app->AddIssue(summary);
        }
    }
    if (app->m_pDocument == nullptr) {
        return NBShotWidget(nullptr);
    }
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(900, 600);
    app->m_pArea = area;
    NBShotWidget shot(std::move(main));
    shot.afterShow = [](QWidget&) {
        auto& manager = dynamic_cast<CNBWindowManager&>(*app->m_pDocument->GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        auto* list =
            dynamic_cast<CRecordToZazizBaseWindow*>(manager.GetListWindow(kItemKindDefect));
        if (list == nullptr) {
            return;
        }
        list->Refresh();
        list->GetPrintSettings().m_nKind = CListPrintSettings::kList;
        list->PrintPreviewList();
        for (QMdiSubWindow* window : app->m_pArea->subWindowList()) {
            if (dynamic_cast<CItemReportBody*>(window) != nullptr) {
                window->showMaximized();
            } else {
                window->hide();
            }
        }
    };
    return shot;
});

}  // namespace nb_print_preview_shots
