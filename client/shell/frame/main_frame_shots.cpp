// The main frame without a project (the logon cancelled), with the project
// of the gallery's server open (the event toolbar shown beside the main
// toolbar), and at start-up under the logon dialog.

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QToolBar>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/server_list.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/login_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_main_frame_shots {

// Dialogs the start-up would run are cancelled unseen.
class CCancelRunner : public CNBModalRunner {
public:
    int32_t Run(QDialog& dialog) override {
        (void)dialog;
        return 2;
    }
};

// The gallery's one client application.
CNimbraApp& App() {
    static CCancelRunner* runner = [] {
        auto* made = new CCancelRunner;
        NBSetModalRunner(made);
        return made;
    }();
    (void)runner;
    // One application a process: another shot may have made it first.
    static CNimbraApp* app = NBGetNimbraApp() != nullptr ? NBGetNimbraApp() : new CNimbraApp;
    return *app;
}

// 900 by 560 pixels at the default font, larger as the font's units are.
void PlaceForShot(CNimbraApp& app) {
    CGeneralPrefs& prefs = app.GetPrefs();
    const QSize size = CNBDialogUnits(QApplication::font()).ToPixels(QRect(0, 0, 486, 320)).size();
    const std::string position =
        "0 40 40 " + std::to_string(size.width()) + " " + std::to_string(size.height());
    prefs.GetStore().SetText(prefs.GetKeyPath(), CNimbraApp::kMainWindowPosValue, position);
    prefs.GetLocalOptions().m_nMultipleInstances = 1;
}

std::unique_ptr<QWidget> StartFrame(bool logOn) {
    CNimbraApp& app = App();
    PlaceForShot(app);
    const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
    const char* password = std::getenv("NIMBRA_TEST_ADMIN_PASSWORD");
    if (logOn && port != nullptr && password != nullptr) {
        CServerList servers;
        if (servers.FindByName("Gallery") == nullptr) {
            auto entry = std::make_unique<CServerEntry>();
            entry->m_strServerName = "Gallery";
            entry->m_strAddress = "127.0.0.1";
            entry->m_nPort = std::atoi(port);
            servers.Add(std::move(entry));
        }
        CGeneralPrefs& prefs = app.GetPrefs();
        prefs.m_strLastServer = "Gallery";
        prefs.SetStoredLogin("Administrator", password, 1);
    }
    app.GetPrefs().GetLocalOptions().m_nAutoLogin = logOn ? 1 : 0;
    if (app.HasProject()) {
        app.CloseProject();
    }
    if (!app.InitInstance()) {
        return nullptr;
    }
    return app.DetachMainFrame();
}

const NBShotRegistrar kNoProject("shell", "CMainFrame", "no-project",
                                 [] { return NBShotWidget(StartFrame(false)); });

const NBShotRegistrar kProjectOpen("shell", "CMainFrame", "project-open", [] {
    // The server takes one session of the Administrator: the gallery's goes
    // while the program logs on.
    NBShotEndSession();
    std::unique_ptr<QWidget> frame = StartFrame(true);
    auto* main = static_cast<CMainFrame*>(frame.get());
    if (main != nullptr && App().GetDBDoc() != nullptr) {
        // The event toolbar's buttons are the workflow's events.
        QToolBar* events = main->GetEventToolbar();
        const CDefectWorkflow* workflow = App().GetDBDoc()->GetWorkflow();
        const CEventDefinitionList* list = workflow != nullptr ? workflow->GetEventList() : nullptr;
        for (uint32_t i = 1; list != nullptr && i <= list->GetCount() && i <= 4; ++i) {
            const CEventDefinition* event = list->GetAt(static_cast<int32_t>(i));
            QAction* action = events->addAction(NBToQString(event->GetName()));
            action->setProperty(kNBCommandProperty, kCmdEventBase + static_cast<int32_t>(i));
        }
        main->RouteCommand(kCmdEventToolbar);
    }
    return NBShotWidget(std::move(frame));
});

// The frame at start-up with the logon dialog over it, connected to the
// gallery's server.
const NBShotRegistrar kLogon("shell", "CMainFrame", "logon", [] {
    std::unique_ptr<QWidget> frame = StartFrame(false);
    if (frame == nullptr) {
        return NBShotWidget(nullptr);
    }
    static CServerList* servers = new CServerList;
    auto* logon = new CLoginDialog(frame.get());
    logon->SetServerList(servers);
    logon->SetPrefs(&App().GetPrefs());
    logon->SetBackend(&App().GetBackend());
    logon->Prepare();
    NBShotWidget shot(std::move(frame), NBShotGrab::kOpenWindows);
    shot.afterShow = [logon](QWidget&) {
        logon->show();
        if (auto* user =
                qobject_cast<QLineEdit*>(NBFindControl(logon, CLoginDialog::kIdUserName))) {
            user->setText(QStringLiteral("Administrator"));
        }
    };
    return shot;
});

}  // namespace nb_main_frame_shots
