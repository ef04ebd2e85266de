// The LDAP users dialog adding users, with a search's results from two
// directories (two rows already added, grayed, and two selected), and
// re-associating a user whose entry the last re-sync did not find.

#include <memory>

#include <QLineEdit>
#include <QTreeWidget>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "client/gallery/shot_registry.h"
#include "model/users/hv_user.h"

namespace kh_setup_ldap_user_shots {

// Registers two pictures of the LDAP users dialog, each made by a function that builds the dialog
// and returns it as a widget. Both call Prepare() in place of exec(), which applies the mode's
// settings without running a modal loop. The rows come from fixed entries that Fill() passes to
// AddResults(), so no search is sent. Selection and graying follow last, because they are set on
// rows that exist only after that call.
struct SShotEntry {
    const char* given;
    const char* surname;
    const char* uid;
    const char* server;
};

const SShotEntry kFound[] = {
    {"Ann", "Lee", "alee", "Corporate"},           {"Bjorn", "Dahl", "bdahl", "Corporate"},
    {"Carla", "Mendes", "cmendes", "Contractors"}, {"David", "Okafor", "dokafor", "Corporate"},
    {"Elin", "Berg", "eberg", "Corporate"},        {"Farah", "Khan", "fkhan", "Contractors"},
    {"Gustav", "Lind", "glind", "Corporate"},      {"Hana", "Sato", "hsato", "Contractors"},
};

// Builds entries the way a search would deliver them and gives them to the dialog, whose rows take
// them over; the local list is only the carrier.
void Fill(CKHSetupLDAPUserDlg& dialog, const SShotEntry* entries, size_t count) {
    CHVLDAPDataRecordList records;
    for (size_t i = 0; i < count; ++i) {
        const SShotEntry& entry = entries[i];
        // The id alternates by position: 1, 2, 1, 2 for indexes 0 to 3.
        auto record = std::make_unique<CHVLDAPDataRecord>(static_cast<int32_t>(i % 2 + 1),
                                                          entry.server, "uid", "mail");
        // Kept in a named string because cnValues holds a pointer into it, which must stay valid
        // until SetAttributeValues has run.
        const std::string cn = std::string(entry.given) + " " + entry.surname;
        const char* cnValues[] = {cn.c_str(), nullptr};
        const char* uidValues[] = {entry.uid, nullptr};
        record->SetAttributeValues("cn", cnValues);
        record->SetAttributeValues("uid", uidValues);
        records.Append(std::move(record));
    }
    dialog.AddResults(records);
}

const NBShotRegistrar kAdd(kKeyholmAdminShotArea, "CKHSetupLDAPUserDlg", "add", [] {
    auto dialog =
        std::make_unique<CKHSetupLDAPUserDlg>(nullptr, &NBKeyholmShotDoc(), nullptr, nullptr);
    dialog->Prepare();
    dialog->m_peditFilterUsername->setText("*");
    Fill(*dialog, kFound, std::size(kFound));
    QTreeWidget* list = dialog->m_plistviewResults;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // The cast holds because AddResults() makes every row a CKHLDAPResultItem, which derives
        // from CHVListViewItem.
        auto* row = static_cast<CHVListViewItem*>(list->topLevelItem(i));
        // Rows are picked by login and not by index, since the list's sorting decides where each
        // one lands.
        const QString login = row->text(CKHSetupLDAPUserDlg::kColumnUsername);
        row->SetGrayed(login == "alee" || login == "bdahl");
        row->setSelected(login == "dokafor" || login == "fkhan");
        if (login == "fkhan") {
            // NoUpdate moves the current row without touching the selection; a plain
            // setCurrentItem() would leave "fkhan" selected alone and drop "dokafor".
            list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        }
    }
    return NBShotWidget(std::move(dialog));
});

// The user outlives the dialog: the dialog only points at him.
CHVUser& MissingUser() {
    // Made on the first call and kept until the program ends, so each later call returns the same
    // user.
    static CHVUser* user = [] {
        auto* made = new CHVUser;
        made->SetLoginName("mlopez");
        made->SetFirstName("Maria");
        made->SetLastName("Lopez");
        // An id other than -1 is what puts the dialog in Re-associate.
        made->SetLdapServerId(1);
        made->SetReserved(1);
        return made;
    }();
    return *user;
}

const NBShotRegistrar kReassociate(kKeyholmAdminShotArea, "CKHSetupLDAPUserDlg", "reassociate", [] {
    auto dialog = std::make_unique<CKHSetupLDAPUserDlg>(
        nullptr, &NBKeyholmShotDoc(), &MissingUser(),
        "The LDAP entry of 'mlopez' was not found on LDAP Server 'Corporate' during the last "
        "re-sync. Find the user's entry and re-associate the user with it, or disassociate "
        "the user.");
    // Comes before the filters are changed, as it applies the mode's settings.
    dialog->Prepare();
    // The administrator widened the search to the surname.
    dialog->m_peditFilterName->setText("*Lopez");
    // The old login "mlopez" would match neither "maria.lopez" nor "mario.lopez", so the search
    // shown goes by name alone.
    dialog->m_peditFilterUsername->clear();
    const SShotEntry found[] = {
        {"Maria", "Lopez", "maria.lopez", "Corporate"},
        {"Mario", "Lopez", "mario.lopez", "Contractors"},
    };
    Fill(*dialog, found, std::size(found));
    // Row 0 is Maria, as "Maria Lopez" sorts before "Mario Lopez".
    QTreeWidgetItem* first = dialog->m_plistviewResults->topLevelItem(0);
    first->setSelected(true);
    dialog->m_plistviewResults->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    return NBShotWidget(std::move(dialog));
});

}  // namespace kh_setup_ldap_user_shots
