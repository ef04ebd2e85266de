// Screenshots of the server options dialog, one per page, on the gallery's
// account server; the LDAP page with three directories, one inactive and
// one selected.

#include <memory>

#include <QListWidget>
#include <QTabWidget>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_server_options_dlg.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_options_edit_obj.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/gallery/shot_registry.h"
#include "common/string_list.h"

namespace kh_server_options_shots {

struct SShotDirectory {
    const char* name;
    const char* host;
    bool disabled;
};

// Saved in this order, with order numbers 0, 1 and 2. Row 1, the one the LDAP shot selects, is
// therefore the second entry, and at least two entries are needed for a selection to show.
const SShotDirectory kDirectories[] = {
    {"Head Office", "ldap.example.test", false},
    {"Branch Offices", "ldap2.example.test", false},
    {"Legacy Directory", "old-ldap.example.test", true},
};

// LDAP on and the sample directories on the gallery's server, once.
void SeedLDAP(CKHAdminDoc& doc) {
    CKHAdminComms& comms = *doc.GetComms();
    CKHOptionsEditObj options;
    CNBStringList sources;
    // The mode and the frequency are written only while LDAP is still off, so a later shot leaves
    // the stored options alone. If the load fails, nothing is saved over them.
    if (comms.GetKHOptionsEditObj(options, sources) &&
        options.m_options.GetLDAPSupportMode() == kKHLDAPSupportNone) {
        options.m_options.SetLDAPSupportMode(kKHLDAPSupportBoth);
        options.m_options.SetLDAPSyncFrequency(7);
        comms.SaveKHOptionsEditObj(options);
    }
    std::unique_ptr<CHVLDAPServerList> stored;
    // A failed load ends here too: the samples are saved only when the stored list is known to be
    // empty, so no duplicates build up.
    if (!comms.GetLDAPServerList(stored) || stored->GetCount() > 0) {
        return;
    }
    CHVLDAPServerList list;
    int32_t order = 0;
    for (const SShotDirectory& sample : kDirectories) {
        auto* server = new CHVLDAPServer;
        server->SetName(sample.name);
        server->SetHost(sample.host);
        server->SetBase("ou=people,dc=example,dc=test");
        server->SetUserNameAttribute("uid");
        server->SetEmailAttribute("mail");
        server->SetDisabled(sample.disabled);
        server->SetOrder(order++);
        // The list is handed the pointer, and nothing here deletes the server afterwards.
        list.AddItem(server);
    }
    comms.SaveLDAPServerList(list);
}

NBShotWidget OptionsOnPage(int page) {
    // Without a logon there is no account server to load from, so the shot comes back holding no
    // widget.
    if (!NBKeyholmShotLogOn()) {
        return NBShotWidget(nullptr);
    }
    if (page == KHServerOptions::kPageLDAP) {
        // Seeding has to come before the dialog is built, since the dialog loads the options and
        // servers once, in its constructor, and would not pick up later changes.
        SeedLDAP(NBKeyholmShotDoc());
    }
    NBShotWidget shot(std::make_unique<CKHServerOptionsDlg>(nullptr, &NBKeyholmShotDoc(), page));
    if (page == KHServerOptions::kPageLDAP) {
        // The list is looked up by object name in the widget passed in. The lambda captures
        // nothing, so it holds no pointer into the shot that is returned.
        shot.afterShow = [](QWidget& shown) {
            if (auto* list = shown.findChild<QListWidget*>(QStringLiteral("m_plistboxLDAPServers"));
                list != nullptr && list->count() > 1) {
                list->setCurrentRow(1);
            }
        };
    }
    return shot;
}

// Each registrar is given a function instead of a finished widget: these constants are set up
// before main, when no QApplication exists and no QWidget may be created.
const NBShotRegistrar kLog(kKeyholmAdminShotArea, "CKHServerOptionsDlg", "log",
                           [] { return OptionsOnPage(KHServerOptions::kPageLog); });
const NBShotRegistrar kServer(kKeyholmAdminShotArea, "CKHServerOptionsDlg", "server",
                              [] { return OptionsOnPage(KHServerOptions::kPageServer); });
const NBShotRegistrar kServerDb(kKeyholmAdminShotArea, "CKHServerOptionsDlg", "serverdb",
                                [] { return OptionsOnPage(KHServerOptions::kPageServerDb); });
const NBShotRegistrar kLDAP(kKeyholmAdminShotArea, "CKHServerOptionsDlg", "ldap",
                            [] { return OptionsOnPage(KHServerOptions::kPageLDAP); });
const NBShotRegistrar kPasswords(kKeyholmAdminShotArea, "CKHServerOptionsDlg", "passwords",
                                 [] { return OptionsOnPage(KHServerOptions::kPagePasswords); });

}  // namespace kh_server_options_shots
