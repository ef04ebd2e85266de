// Screenshots of the project set-up dialog: creating a native project on
// the gallery's Linux server, an RDBMS project on a connection given here
// (the gallery's server has none), adding an existing folder; and of the
// folder list, with folders given here (the gallery's server has none to
// add).

#include <memory>

#include <QLineEdit>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/dropdown_data.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/projects/db_list_dlg.h"
#include "serveradmin/projects/db_set_dlg.h"
#include "serveradmin/shell/admin_app.h"

namespace nb_db_set_shots {

const CNBDbRDBMSConnectionList& SampleConnections() {
    static const CNBDbRDBMSConnectionList* const connections = [] {
        auto* list = new CNBDbRDBMSConnectionList;
        auto* reporting = new CNBDbRDBMSConnection;
        reporting->SetRecordID(3);
        reporting->m_strDataSource = "nimbra_projects";
        reporting->m_strUserName = "tracker";
        list->AddItem(reporting);
        return list;
    }();
    return *connections;
}

// The dialog as a showing sets it up, asked the server's OS type when
// there is a server.
std::unique_ptr<CDBSetDlg> SetUpDialog(int32_t mode) {
    auto dialog = std::make_unique<CDBSetDlg>(nullptr);
    if (NBAdminShotLogOn(false)) {
        dialog->SetApplication(&NBAdminApp());
        dialog->GetServerOSType();
    }
    dialog->SetMode(mode);
    dialog->SetConnections(&SampleConnections());
    return dialog;
}

const NBShotRegistrar kCreate(kAdminShotArea, "CDBSetDlg", "create", [] {
    std::unique_ptr<CDBSetDlg> dialog = SetUpDialog(CDBSetDlg::kModeCreate);
    CNBDbProject& project = dialog->GetProject();
    project.m_strDescription = "Demo";
    project.m_strDirectory = "Demo";
    project.m_strNotes = "Issues of the demonstration build.";
    dialog->InitDialog();
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kRdbms(kAdminShotArea, "CDBSetDlg", "rdbms", [] {
    std::unique_ptr<CDBSetDlg> dialog = SetUpDialog(CDBSetDlg::kModeCreate);
    CNBDbProject& project = dialog->GetProject();
    project.m_strDescription = "Field Service";
    project.m_strProjectName = "FieldService";
    project.m_nProjectType = CNBDbProject::kRDBMSProject;
    project.m_nConnectionId = 3;
    dialog->InitDialog();
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kAddExisting(kAdminShotArea, "CDBSetDlg", "add-existing", [] {
    std::unique_ptr<CDBSetDlg> dialog = SetUpDialog(CDBSetDlg::kModeAddExisting);
    CNBDbProject& project = dialog->GetProject();
    project.m_strDescription = "Archive 2025";
    project.m_strDirectory = "Archive2025";
    project.m_bActive = false;
    dialog->InitDialog();
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kList(kAdminShotArea, "CDBListDlg", "", [] {
    auto dialog = std::make_unique<CDBListDlg>(nullptr);
    auto folders = std::make_unique<CNBDropdownData>();
    int32_t id = 1;
    for (const char* folder : {"Archive2025", "HelpDesk", "Prototype"}) {
        const CNBString name(folder);
        folders->AppendItemString(id++, &name);
    }
    dialog->TakeAddableProjects(std::move(folders));
    dialog->FillList();
    dialog->GetList().SubclassHeader();
    dialog->GetList().SelectItem(1);
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_db_set_shots
