// Screenshots of the upgrade and conversion dialogs, filled by hand: none
// of them needs the server before its OK.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/projects/confirm_dlg.h"
#include "serveradmin/projects/confirm_upgrade_dlg.h"
#include "serveradmin/projects/project_destination_dlg.h"
#include "serveradmin/projects/project_rdbms_vendor_dlg.h"

namespace nb_project_upgrade_shots {

// The wording is fixed text: the 2 in the question is written in, not counted from a selection.
NBShotWidget ConfirmDeleteShot() {
    return NBShotWidget(std::make_unique<CConfirmDlg>(
        "Delete Projects",
        "The selected projects and all of their data will be permanently deleted from the "
        "RDBMS.\r\n\r\nAre you sure you want to delete the 2 selected projects?",
        "Delete", "Cancel", nullptr, 2));
}

// Fields are set while the pointer still has its own type. The move then hands the dialog to the
// shot widget, so ask is empty afterwards and must not be used again.
NBShotWidget ConfirmUpgradeShot() {
    auto ask = std::make_unique<CConfirmUpgradeDlg>(nullptr);
    ask->m_nProjectCount = 2;
    ask->m_bUserData = true;
    ask->m_bConvert = true;
    ask->m_bNativeSource = true;
    return NBShotWidget(std::move(ask));
}

// The dialog owns nothing it is given, so the shot keeps the lists alive
// beside it.
class CDestinationShot : public CProjectDestinationDlg {
public:
    // The two lists are members, built only after the base class, so they cannot go through the
    // base constructor and are handed over by setters in the body.
    CDestinationShot() : CProjectDestinationDlg(nullptr) {
        for (const char* name : {"Website", "Support Desk"}) {
            auto project = std::make_unique<CNBDbProject>();
            project->m_strDescription = name;
            project->m_strDirectory = name;
            project->m_nProjectType = CNBDbProject::kNativeProject;
            // The connections below get the ids 1 and 2, so -1 matches neither of them.
            project->m_nConnectionId = -1;
            // After release() only the list holds the project.
            m_projects.AddInListOrder(project.release());
        }
        const char* sources[][2] = {{"nbprojects", "nimbra"}, {"reporting", "analyst"}};
        int32_t id = 1;
        for (const auto& source : sources) {
            auto connection = std::make_unique<CNBDbRDBMSConnection>();
            // Post-increment: "nbprojects" gets 1 and "reporting" gets 2.
            connection->SetRecordID(id++);
            connection->m_strDataSource = source[0];
            connection->m_strUserName = source[1];
            m_connections.AddItem(connection.release());
        }
        // The lists are already filled here, and OnInitDialog comes last, so the dialog sets
        // itself up with its data and the convert choice in place.
        SetProjectList(&m_projects);
        SetConnections(&m_connections);
        SetConvert(true);
        OnInitDialog();
        // The lookup goes by object name, so a dropdown called control1264 must exist by now.
        // Index 0 selects its first entry.
        findChild<CNBDropdownDataMenu*>(QStringLiteral("control1264"))->setCurrentIndex(0);
    }

private:
    CNBDbProjectList m_projects;
    CNBDbRDBMSConnectionList m_connections;
};

NBShotWidget DestinationListShot() {
    return NBShotWidget(std::make_unique<CDestinationShot>());
}

NBShotWidget VendorShot() {
    return NBShotWidget(std::make_unique<CProjectRDBMSVendorDlg>(nullptr));
}

// Each registrar gets the function itself, not a widget, so no dialog is made at this point.
const NBShotRegistrar kConfirm(kAdminShotArea, "CConfirmDlg", "delete", ConfirmDeleteShot);
const NBShotRegistrar kUpgrade(kAdminShotArea, "CConfirmUpgradeDlg", "user-data",
                               ConfirmUpgradeShot);
const NBShotRegistrar kDestination(kAdminShotArea, "CProjectDestinationDlg", "list",
                                   DestinationListShot);
const NBShotRegistrar kVendor(kAdminShotArea, "CProjectRDBMSVendorDlg", "", VendorShot);

}  // namespace nb_project_upgrade_shots
