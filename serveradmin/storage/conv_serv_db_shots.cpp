// Screenshots of the conversion wizard: the destination as an administrator
// fills it in for a native server database, and the status dialog once its
// polls of the gallery's server (where no conversion runs) have ended.

#include <memory>

#include <QComboBox>
#include <QLineEdit>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "common/string_list.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/storage/conv_serv_db_dest_dlg.h"
#include "serveradmin/storage/conv_serv_db_status_dlg.h"

namespace nb_conv_serv_db_shots {

// The data sources the server offers; they outlive the shot.
CNBStringList& ShotDataSources() {
    static CNBStringList* sources = [] {
        auto* list = new CNBStringList;
        list->AddText("nimbra_pg");
        list->AddText("reporting");
        return list;
    }();
    return *sources;
}

NBShotWidget DestinationShot() {
    static CNBDbRDBMSConnectionList connections;
    auto wizard = std::make_unique<CConvServDbDestDlg>(nullptr);
    CServerDbLocation start;
    start.m_nType = CServerDbLocation::kNative;
    start.m_strDirectory = "/var/lib/nimbra/NBServDb";
    wizard->SetLocation(start);
    wizard->SetDataSources(&ShotDataSources());
    wizard->SetProjectConnections(&connections);
    wizard->SetServerOSType(4);
    wizard->Prepare();
    qobject_cast<QComboBox*>(NBFindControl(wizard.get(), CServerDbLocationFields::kIdDataSource))
        ->setEditText(QStringLiteral("nimbra_pg"));
    qobject_cast<QLineEdit*>(NBFindControl(wizard.get(), CServerDbLocationFields::kIdUser))
        ->setText(QStringLiteral("nimbra"));
    qobject_cast<QLineEdit*>(NBFindControl(wizard.get(), CServerDbLocationFields::kIdPassword))
        ->setText(QStringLiteral("secret"));
    return NBShotWidget(std::move(wizard));
}

NBShotWidget EndedStatusShot() {
    if (!NBAdminShotLogOn(false)) {
        return NBShotWidget(nullptr);
    }
    auto status = std::make_unique<CConvServDbStatusDlg>(nullptr);
    CServerDbLocation destination;
    destination.m_nType = CServerDbLocation::kODBC;
    destination.m_strDataSource = "nimbra_pg";
    status->SetSession(destination);
    for (int32_t i = 0; i < CConvServDbStatusDlg::kMaxFailures; ++i) {
        status->PollStatus();
    }
    return NBShotWidget(std::move(status));
}

const NBShotRegistrar kDestination(kAdminShotArea, "CConvServDbDestDlg", "", DestinationShot);
const NBShotRegistrar kEnded(kAdminShotArea, "CConvServDbStatusDlg", "ended", EndedStatusShot);

}  // namespace nb_conv_serv_db_shots
