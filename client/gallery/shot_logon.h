#pragma once
// The shots that show a real project log on to the gallery's server
// (NIMBRA_TEST_SERVER_PORT, NIMBRA_TEST_ADMIN_PASSWORD) as the desktop client
// does, as the Administrator, on the application's back end.
//
//     std::unique_ptr<CDBDoc> document = NBShotLogOn(app);   // null without a server

#include <cstdlib>
#include <memory>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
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
