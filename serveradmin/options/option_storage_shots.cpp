// Screenshots of the options sheet on its Server Database page (the location
// the gallery's server runs on) and its RDBMS Connections page with two
// connections an administrator has just added (shown, not saved).

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/options/option_rdbms_page.h"
#include "serveradmin/options/option_server_db_page.h"

namespace nb_option_storage_shots {

// Logs on, prepares the sheet and makes sure it has the wanted page. Null means that one of these
// steps failed, and callers have to expect it.
std::unique_ptr<COptionDlg> StorageShotSheet(int32_t page) {
    if (!NBAdminShotLogOn(false)) {
        return nullptr;
    }
    auto sheet = std::make_unique<COptionDlg>(nullptr, page);
    // The page is asked for only after Prepare has succeeded. A sheet can lack a page, so a null
    // page also gives up the shot.
    if (!sheet->Prepare() || sheet->GetPage(page) == nullptr) {
        return nullptr;
    }
    return sheet;
}

NBShotWidget ServerDatabaseShot() {
    return NBShotWidget(StorageShotSheet(COptionDlg::kPageServerDb));
}

NBShotWidget RDBMSShot() {
    // The pointers to the page and its list point into this sheet, so they are used only before it
    // is moved into the result.
    auto sheet = StorageShotSheet(COptionDlg::kPageRDBMS);
    auto* page = sheet != nullptr
                     ? dynamic_cast<CRDBMSConnections*>(sheet->GetPage(COptionDlg::kPageRDBMS))
                     : nullptr;
    if (page != nullptr) {
        struct Entry {
            const char* dataSource;
            const char* user;
        };
        for (const Entry& each :
             {Entry{"NimbraProjects", "nimbra"}, Entry{"ArchiveProjects", "archivist"}}) {
            CNBDbRDBMSConnection connection;
            connection.m_strDataSource = each.dataSource;
            connection.m_strUserName = each.user;
            // The entries go in through the page itself, so the list shows them as it would after
            // an administrator added them.
            page->TakeNewConnection(connection);
        }
        auto* list =
            qobject_cast<CCustomListCtrl*>(NBFindControl(page, CRDBMSConnections::kIdList));
        if (list != nullptr) {
            list->SelectItem(0);
        }
    }
    return NBShotWidget(std::move(sheet));
}

// The registrars are built during static initialisation and get the functions themselves, so these
// lines make no logon and build no sheet.
const NBShotRegistrar kServerDatabase(kAdminShotArea, "COptionDlg", "server-database",
                                      ServerDatabaseShot);
const NBShotRegistrar kRDBMS(kAdminShotArea, "COptionDlg", "rdbms", RDBMSShot);

}  // namespace nb_option_storage_shots
