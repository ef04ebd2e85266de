#include "accountserver/admin/gallery/kh_shot_logon.h"

#include <cstdlib>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "client/gallery/shot_registry.h"

namespace kh_shot_logon {

constexpr char kAdministrator[] = "Administrator";
constexpr char kLoopback[] = "127.0.0.1";

// Lives as long as the gallery, which never tears its windows down.
CKHAdminDoc* g_pDoc = nullptr;

CKHAdminDoc& Doc() {
    if (g_pDoc == nullptr) {
        g_pDoc = new CKHAdminDoc;
    }
    return *g_pDoc;
}

const NBShotStartUp kDocument([] {
    // The icons as the program's start loads them.
    LoadAllPixmaps();
    Doc();
});

}  // namespace kh_shot_logon

CKHAdminDoc& NBKeyholmShotDoc() {
    return kh_shot_logon::Doc();
}

bool NBKeyholmShotLogOn() {
    static bool s_bLoggedOn = false;
    if (s_bLoggedOn) {
        return true;
    }
    const char* port = std::getenv("NIMBRA_TEST_KEYHOLM_PORT");
    const char* password = std::getenv("NIMBRA_TEST_ADMIN_PASSWORD");
    if (port == nullptr || password == nullptr) {
        return false;
    }
    CKHAdminDoc& doc = kh_shot_logon::Doc();
    CKHAdminComms* comms = doc.GetComms();
    comms->SetServerAddress(kh_shot_logon::kLoopback);
    comms->SetPort(std::atoi(port));
    comms->SetUserName(kh_shot_logon::kAdministrator);
    comms->SetPassword(password);
    s_bLoggedOn = comms->VerifyConnection() && doc.RefreshUserList();
    return s_bLoggedOn;
}
