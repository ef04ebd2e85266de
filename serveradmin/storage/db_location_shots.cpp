// Screenshots of the server-database location dialog as a logon without a
// usable server database opens it, and of the table-creation question.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "common/string_list.h"
#include "model/serverdb/server_db_location.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/storage/choose_rdbms_vendor_dlg.h"
#include "serveradmin/storage/specify_db_location_dlg.h"

namespace nb_db_location_shots {

// The dialog keeps pointers to both; they live as long as the process.
CServerDbLocation& ShotLocation() {
    static CServerDbLocation location;
    location.Clear();
    location.m_nType = CServerDbLocation::kODBC;
    location.m_strDataSource = "NimbraServerDb";
    location.m_strUserName = "nimbra";
    location.m_strPassword = "********";
    return location;
}

NBShotWidget LogonShot() {
    static CNBStringList sources;
    if (sources.GetCount() == 0) {
        sources.AddText("NimbraServerDb");
        sources.AddText("NimbraProjects");
    }
    auto dialog = std::make_unique<CSpecifyDbLocationDlg>(nullptr);
    dialog->SetLocation(&ShotLocation());
    dialog->SetDataSources(&sources);
    dialog->SetServerOSType(4);
    dialog->SetOpenedAtLogon(true);
    dialog->InitDialog();
    return NBShotWidget(std::move(dialog));
}

NBShotWidget VendorShot() {
    auto dialog = std::make_unique<CChooseRDBMSVendorDlg>(nullptr);
    dialog->SetLocation(&ShotLocation(), 1);
    dialog->InitDialog();
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kLogon(kAdminShotArea, "CSpecifyDbLocationDlg", "logon", LogonShot);
const NBShotRegistrar kVendor(kAdminShotArea, "CChooseRDBMSVendorDlg", "", VendorShot);

}  // namespace nb_db_location_shots
