// Screenshot of the re-sync results window: two users whose entries the
// directory no longer has and one of a configuration since deleted.

#include <memory>

#include <QHeaderView>
#include <QTreeWidget>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_resync_ldap_user_results_dlg.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/gallery/shot_registry.h"
#include "common/string_list.h"
#include "model/users/hv_user.h"

namespace kh_resync_ldap_user_results_shots {

constexpr int32_t kDeletedConfiguration = 9999;

struct SShotUser {
    const char* login;
    const char* first;
    const char* last;
    bool deletedConfiguration;
};

const SShotUser kUsers[] = {
    {"dana.cole", "Dana", "Cole", false},
    {"li.wong", "Li", "Wong", false},
    {"sam.ortiz", "Sam", "Ortiz", true},
};

// The id of the server's first LDAP configuration. The gallery's server
// uses no LDAP and keeps no users of LDAP configurations, so where it has
// none, one is made in the document only, and the sample users, saved as
// plain users, are tied to it in the document's list: the server is left
// as the other shots expect it.
int32_t ShotConfiguration(CKHAdminDoc& doc) {
    doc.RefreshLDAPServerList();
    CHVLDAPServerList* list = doc.GetLDAPServerList();
    if (list == nullptr) {
        return -1;
    }
    if (list->GetCount() == 0) {
        auto* server = new CHVLDAPServer;
        server->SetRecordID(1);
        server->SetName("Corporate Directory");
        server->SetHost("ldap.example.com");
        server->SetPort(389);
        server->SetBase("ou=people,dc=example,dc=com");
        server->SetUserNameAttribute("uid");
        server->SetEmailAttribute("mail");
        list->AddItem(server);
    }
    return list->GetServerAt(1)->GetRecordID();
}

void SeedUsers(CKHAdminDoc& doc, int32_t configuration) {
    for (const SShotUser& sample : kUsers) {
        const CHVUserList* list = doc.GetUserList();
        if (list != nullptr && list->FindUserByLoginName(sample.login) != nullptr) {
            continue;
        }
        CHVUser user;
        user.SetLoginName(sample.login);
        user.SetFirstName(sample.first);
        user.SetLastName(sample.last);
        user.SetCommandsDenied("1,2");
        user.SetEnabled(true);
        user.SetGlobal(true);
        user.SetPassword("Gallery#2027");
        int32_t recordId = -1;
        doc.GetComms()->AddEditUser(user, recordId, nullptr);
    }
    doc.RefreshUserList();
    CHVUserList* list = doc.GetUserList();
    for (const SShotUser& sample : kUsers) {
        CHVUser* user = list != nullptr ? list->FindUserByLoginName(sample.login) : nullptr;
        if (user != nullptr) {
            user->SetLdapServerId(sample.deletedConfiguration ? kDeletedConfiguration
                                                              : configuration);
        }
    }
}

const NBShotRegistrar kShot(kKeyholmAdminShotArea, "CKHResyncLDAPUserResultsDlg", "", [] {
    if (!NBKeyholmShotLogOn()) {
        return NBShotWidget(nullptr);
    }
    CKHAdminDoc& doc = NBKeyholmShotDoc();
    const int32_t configuration = ShotConfiguration(doc);
    SeedUsers(doc, configuration);
    const CHVLDAPServer* server = doc.GetLDAPServerList() != nullptr
                                      ? doc.GetLDAPServerList()->FindServerByRecordID(configuration)
                                      : nullptr;
    CNBString notValidated;
    notValidated.Format(300,
                        "Unable to validate this user against the associated LDAP Server "
                        "configuration '%s'.",
                        server != nullptr ? server->GetName().GetText() : "");
    CNBString noConfiguration;
    noConfiguration.Format(100, "No LDAP Server configuration with the RecordID=%d exists.",
                           kDeletedConfiguration);
    CNBStringList logins;
    CNBStringList errors;
    for (const SShotUser& sample : kUsers) {
        logins.AddText(sample.login);
        errors.AddText(sample.deletedConfiguration ? noConfiguration.GetText()
                                                   : notValidated.GetText());
    }
    NBShotWidget shot(std::make_unique<CKHResyncLDAPUserResultsDlg>(nullptr, &doc, logins, errors));
    shot.afterShow = [](QWidget& shown) {
        auto* list = shown.findChild<QTreeWidget*>("m_plistviewResults");
        if (list == nullptr || list->topLevelItemCount() == 0) {
            return;
        }
        list->setCurrentItem(list->topLevelItem(0));
        // Dragged wide enough for the reasons, as an administrator would.
        const int wanted = list->header()->length() + list->frameWidth() * 2 + 24;
        if (wanted > list->viewport()->width()) {
            shown.resize(shown.width() + wanted - list->viewport()->width(), shown.height());
        }
    };
    return shot;
});

}  // namespace kh_resync_ldap_user_results_shots
