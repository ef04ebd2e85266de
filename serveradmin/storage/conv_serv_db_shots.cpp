// Screenshots of the conversion wizard: the destination as an administrator
// fills it in for a native server database, and the status dialog after a
// conversion that ended well (the gallery's server runs none, so the poll
// answers are made here).

#include <memory>

#include <QComboBox>
#include <QLineEdit>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "common/string_list.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/rdbms_connection.h"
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

// Two poll answers as the server words them: the steps so far while it
// runs, then the last ones with the status that ends it.
NBShotWidget EndedStatusShot() {
    auto status = std::make_unique<CConvServDbStatusDlg>(nullptr);
    CServerDbLocation destination;
    destination.m_nType = CServerDbLocation::kODBC;
    destination.m_strDataSource = "nimbra_pg";
    status->SetSession(destination);
    CNBReqAdminGetServerDbConvertStatusResp running;
    running.m_nConvertStatus = CConvServDbStatusDlg::kStatusRunning;
    running.m_strNotes =
        "[3/14/2026 10:02:07 AM] Starting Nimbra Pro server database conversion.\r\n"
        "[3/14/2026 10:02:08 AM] Conversion databases open, beginning data transfer.\r\n"
        "[3/14/2026 10:02:08 AM] Starting transfer of project database information.\r\n"
        "[3/14/2026 10:02:09 AM] Finished transfer of project database information.\r\n"
        "[3/14/2026 10:02:09 AM] Starting transfer of server user information.\r\n"
        "[3/14/2026 10:02:10 AM] Finished transfer of server user information.";
    status->TakeStatusAnswer(true, &running);
    CNBReqAdminGetServerDbConvertStatusResp done;
    done.m_nConvertStatus = CConvServDbStatusDlg::kStatusDone;
    done.m_strNotes =
        "[3/14/2026 10:02:12 AM] Nimbra Pro server database upgrade nearly finished.\r\n"
        "[3/14/2026 10:02:13 AM] Nimbra Pro server database was converted successfully.";
    status->TakeStatusAnswer(true, &done);
    return NBShotWidget(std::move(status));
}

const NBShotRegistrar kDestination(kAdminShotArea, "CConvServDbDestDlg", "", DestinationShot);
const NBShotRegistrar kEnded(kAdminShotArea, "CConvServDbStatusDlg", "ended", EndedStatusShot);

}  // namespace nb_conv_serv_db_shots
