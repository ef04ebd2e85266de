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

// SaveItem gets the raw pointer through release. An item that is not a CDefect is never released,
// so made deletes it unsaved.
void AddIssue(CDBDoc& document, const char* summary) {
    std::unique_ptr<CItemToZaziz> made = document.CreateNewItem(kItemKindDefect);
    if (auto* issue = dynamic_cast<CDefect*>(made.get())) {
        issue->SetSummary(summary);
        document.SaveItem(kItemKindDefect, made.release(), true, false, nullptr);
    }
}

const NBShotRegistrar kPreview("lists", "CItemReportBody", "preview", [] {
    CNBShotApp* app = &NBShotApp();
    NBSetFrameHost(app);
    nb_list_window_test::NBRegisterTestListWindows();
    // BuildListReport asks this same factory for its preview window, so the creator has to be set
    // before afterShow runs.
    NBGetWindowFactory().SetPreviewCreator([](CHVDoc&) -> TWindow* { return new CItemReportBody; });
    if (app->m_pDocument == nullptr) {
        return NBShotWidget(nullptr);
    }
    // A static initialised by a lambda runs once per process, so building this shot again does not
    // add the three issues a second time.
    static const bool added = [app] {
        for (const char* summary :
             {"Quay crane 3 stops at full reach", "Berth 4 lights flicker during the night shift",
              "Tug roster shows last week's pilots"}) {
            AddIssue(*app->m_pDocument, summary);
        }
        return true;
    }();
    (void)added;
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(900, 600);
    app->m_pArea = area;
    NBShotWidget shot(std::move(main));
    shot.afterShow = [app](QWidget&) {
        // The reference cast throws std::bad_cast on another kind of manager, while the pointer
        // cast of the list below gives null and leaves the shot without a preview.
        auto& manager = dynamic_cast<CNBWindowManager&>(*app->m_pDocument->GetWindowManager());
        manager.CreateListWindow(kItemKindDefect);
        auto* list =
            dynamic_cast<CRecordToZazizBaseWindow*>(manager.GetListWindow(kItemKindDefect));
        if (list == nullptr) {
            return;
        }
        list->Refresh();
        // Set before the preview is asked for: BuildListReport picks list or detail data by
        // m_nKind and builds nothing for kTemplate.
        list->GetPrintSettings().m_nKind = CListPrintSettings::kList;
        list->PrintPreviewList();
        // The area now holds both the list window and the preview. Hiding whatever is not the
        // report body leaves the maximized preview alone in the picture.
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
