// The server-database dialogs: the location on the ODBC page, the vendor
// question with PostgreSQL chosen, a conversion destination being typed,
// and the account server's report on a connection it could not make.

#include <memory>

#include <QComboBox>
#include <QLineEdit>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_choose_rdbms_vendor_dlg.h"
#include "accountserver/admin/kh_config_serv_db_dlg.h"
#include "accountserver/admin/kh_conv_serv_db_dest_dlg.h"
#include "accountserver/admin/kh_test_rdbms_connection_dlg.h"
#include "client/gallery/shot_registry.h"
#include "common/string_list.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"

namespace kh_serv_db_dlgs_shots {

// The data sources a server would list; kept for the dialogs' lifetime.
CNBStringList& DataSources() {
    static CNBStringList sources;
    if (sources.GetCount() == 0) {
        sources.AddText("KeyholmData");
        sources.AddText("KeyholmArchive");
        sources.AddText("Reporting");
    }
    return sources;
}

NBShotWidget ConfigServDbShot() {
    CServerDbLocation location;
    location.m_nType = CServerDbLocation::kODBC;
    location.m_nVendor = CServerDbLocation::kVendorPostgreSQL;
    location.m_strDataSource = "KeyholmData";
    location.m_strUserName = "keyholm";
    location.m_strPassword = "********";
    location.m_strDirectory = "/var/lib/keyholm/KeyholmServDb";
    CConfigDbSupportOptions support(false);
    support.SetSupportMask(3);
    auto dialog = std::make_unique<CKHConfigServDbDlg>(nullptr);
    dialog->Setup(&NBKeyholmShotDoc(), &DataSources(), &location, &support, 0);
    dialog->Initialize();
    return NBShotWidget(std::move(dialog));
}

NBShotWidget ChooseVendorShot() {
    static CServerDbLocation location;
    location.m_nType = CServerDbLocation::kODBC;
    location.m_nVendor = CServerDbLocation::kVendorPostgreSQL;
    auto dialog = std::make_unique<CKHChooseRDBMSVendorDlg>(nullptr);
    dialog->Setup(&NBKeyholmShotDoc(), &location, true);
    dialog->Initialize();
    return NBShotWidget(std::move(dialog));
}

NBShotWidget ConvServDbDestShot() {
    CServerDbLocation current;
    current.m_nType = CServerDbLocation::kNative;
    current.m_strDirectory = "/var/lib/keyholm/KeyholmServDb";
    CConfigDbSupportOptions support(false);
    support.SetSupportMask(3);
    auto dialog = std::make_unique<CKHConvServDbDestDlg>(nullptr);
    dialog->Setup(&NBKeyholmShotDoc(), &DataSources(), &current, &support);
    dialog->Initialize();
    // Part-way through typing the destination.
    dialog->m_pDSNEdit->setCurrentText(QStringLiteral("KeyholmData"));
    dialog->m_pUsernameEdit->setText(QStringLiteral("keyholm"));
    dialog->m_pPasswordEdit->setText(QStringLiteral("secret"));
    return NBShotWidget(std::move(dialog));
}

NBShotWidget TestConnectionShot() {
    if (!NBKeyholmShotLogOn()) {
        return NBShotWidget(nullptr);
    }
    // A data source the gallery's server does not know: its real report.
    static CNBDbRDBMSConnection connection;
    connection.SetConnectionKind(CServerDbLocation::kODBC);
    connection.m_strDataSource = "KeyholmData";
    connection.m_strUserName = "keyholm";
    connection.m_strPassword = "secret";
    auto dialog =
        std::make_unique<CKHTestRDBMSConnectionDlg>(&NBKeyholmShotDoc(), &connection, nullptr);
    dialog->RunTest();
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kConfig(kKeyholmAdminShotArea, "CKHConfigServDbDlg", "odbc",
                              ConfigServDbShot);
const NBShotRegistrar kVendor(kKeyholmAdminShotArea, "CKHChooseRDBMSVendorDlg", "",
                              ChooseVendorShot);
const NBShotRegistrar kDest(kKeyholmAdminShotArea, "CKHConvServDbDestDlg", "", ConvServDbDestShot);
const NBShotRegistrar kTest(kKeyholmAdminShotArea, "CKHTestRDBMSConnectionDlg", "",
                            TestConnectionShot);

}  // namespace kh_serv_db_dlgs_shots
