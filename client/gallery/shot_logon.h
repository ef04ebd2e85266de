#pragma once
// The shots that show a real project log on to the gallery's server
// (NIMBRA_TEST_SERVER_PORT, NIMBRA_TEST_ADMIN_PASSWORD) as the desktop client
// does, as the Administrator, once for the whole gallery: the server takes
// one session of a user from one program. Only the client's shots include
// it: nimbra_gallery_base does not link client/shell.
//
//     CDBDoc* document = NBShotProject();     // null without a server
//     NBShotApp().m_pArea = area;             // the MDI client record windows open in

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/app_base.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/session/logon_messages.h"

// The project opened into a new document, which becomes the application's.
inline std::unique_ptr<CDBDoc> NBShotLogOn(CHVWinAppBase& app) {
    const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
    const char* password = std::getenv("NIMBRA_TEST_ADMIN_PASSWORD");
    CNBBackendServer& backend = app.GetBackend();
    if (port == nullptr || password == nullptr || !backend.Connect("127.0.0.1", std::atoi(port))) {
        return nullptr;
    }
    CNBRequestConnect connect;
    connect.SetClientKind(1);
    CNBRequestLogon logon;
    logon.m_nProjectId = 1;
    logon.m_strUserName = "Administrator";
    logon.m_strPassword = password;
    std::unique_ptr<CNBRequest> answer;
    if (!backend.Transact(&connect, answer, 10) || !backend.TransactDefault(&logon, answer)) {
        return nullptr;
    }
    auto* logged = dynamic_cast<CNBRequestLogonResp*>(answer.get());
    if (logged == nullptr) {
        return nullptr;
    }
    backend.SetSessionId(answer->GetSessionId());
    auto document = std::make_unique<CDBDoc>();
    if (!document->OpenDocument(1, *logged, &backend)) {
        return nullptr;
    }
    app.SetDocument(document.get());
    return document;
}

// The gallery's application: its program folder's lexicons name the system's
// American English dictionary, as scripts/run-server writes them for the
// server; record windows open in the MDI client a shot sets.
class CNBShotApp : public CHVWinAppBase, public CNBTestFrameHost {
public:
    CNBShotApp() : CHVWinAppBase("Nimbra") {
        QDir(m_folder.path()).mkdir(QStringLiteral("lexicons"));
        QFile clx(m_folder.filePath(QStringLiteral("lexicons/ssceam2.clx")));
        if (clx.open(QIODevice::WriteOnly)) {
            clx.write("/usr/share/hunspell/en_US\n");
        }
    }
    std::string GetModuleFolder() const override { return m_folder.path().toStdString() + "/"; }
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
    std::unique_ptr<CDBDoc> m_pDocument;

private:
    QTemporaryDir m_folder;
};

// Made and logged on at the first call; both live as long as the gallery.
inline CNBShotApp& NBShotApp() {
    static CNBShotApp* app = [] {
        auto* made = new CNBShotApp;
        made->m_pDocument = NBShotLogOn(*made);
        return made;
    }();
    return *app;
}

// Logged on again when a shot ended the session.
inline CDBDoc* NBShotProject() {
    CNBShotApp& app = NBShotApp();
    if (app.m_pDocument == nullptr) {
        app.m_pDocument = NBShotLogOn(app);
    }
    return app.m_pDocument.get();
}

// Ends the gallery's session, for a shot that logs on as the program does;
// the next NBShotProject logs on again.
inline void NBShotEndSession() {
    CNBShotApp& app = NBShotApp();
    if (app.m_pDocument == nullptr) {
        return;
    }
    app.m_pDocument.reset();
    CNBRequestLogoff logoff;
    std::unique_ptr<CNBRequest> answer;
    app.GetBackend().TransactDefault(&logoff, answer);
    app.GetBackend().Disconnect();
}

// A main window of the size whose MDI client the shot's record windows
// open in: once it shows, the windows are registered and opened on the
// project, any message box answered unseen. Null without a server.
inline NBShotWidget NBShotMdiFrame(QSize size, std::function<void()> registerWindows,
                                   std::function<void(CDBDoc&)> open) {
    CDBDoc* document = NBShotProject();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(size);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area, document, registerWindows, open](QWidget&) {
        NBShotApp().m_pArea = area;
        NBSetFrameHost(&NBShotApp());
        registerWindows();
        CNBMessageBoxRecorder quiet;
        open(*document);
        QApplication::processEvents();
    };
    return shot;
}
