// Screenshot of the Projects window: the gallery server's projects, then a
// few more of both kinds (one inactive, one needing an upgrade), one row
// selected.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/projects/database_dlg.h"
#include "serveradmin/projects/project_list_ctrl.h"

namespace nb_database_dlg_shots {

// Registers one gallery picture of the window. The constructor starts from the server's own list
// when logon and refresh both succeed and from an empty one otherwise, then adds a sample
// connection and the kMore rows, so the samples appear either way. The registrar's callback waits
// until the window is shown to prepare the header and select a row.
struct SShotProject {
    const char* description;
    const char* version;
    const char* status;
    int16_t type;
    bool active;
};

const SShotProject kMore[] = {
    {"Help Desk", "7.0", "Loaded", CNBDbProject::kNativeProject, true},
    {"Web Portal", "7.0", "Loaded", CNBDbProject::kRDBMSProject, true},
    {"Archive 2019", "7.0", "Inactive", CNBDbProject::kNativeProject, false},
    {"Legacy Tracker", "3.0e", "Needs to be upgraded", CNBDbProject::kNativeProject, true},
};

// The window over the server's list with the samples after it.
class CShotDataBaseDlg : public CDataBaseDlg {
public:
    CShotDataBaseDlg() : CDataBaseDlg(nullptr) {
        // The list is asked for only after a logon. When either step fails, an empty list is put
        // in so that AddInListOrder below has one to add to.
        if (!NBAdminShotLogOn(false) || !RefreshProjectList()) {
            m_pProjects = std::make_unique<CNBDbProjectList>();
            m_nServerOSType = 4;
        }
        auto* connection = new CNBDbRDBMSConnection;
        connection->SetRecordID(900);
        connection->m_strDataSource = "NimbraPG";
        connection->m_strUserName = "nimbra";
        m_connections.AddItem(connection);
        int32_t id = 100;
        int16_t order = 1000;
        for (const SShotProject& sample : kMore) {
            auto* project = new CNBDbProject;
            // The counters rise before use: ids 101 to 104, list orders 1001 to 1004.
            project->SetRecordID(++id);
            project->m_strDescription = sample.description;
            project->m_strDirectory = sample.description;
            project->m_strProjectVersion = sample.version;
            project->m_strLoadStatusText = sample.status;
            project->m_nProjectType = sample.type;
            project->m_bActive = sample.active;
            project->m_nListOrder = ++order;
            if (sample.type == CNBDbProject::kRDBMSProject) {
                // Refers to the sample connection added above by its record id.
                project->m_nConnectionId = 900;
            }
            m_pProjects->AddInListOrder(project);
        }
        // Needs m_nServerOSType, which decides whether Convert is shown.
        InitLayout();
        FillProjectList(false, false);
    }
};

const NBShotRegistrar kProjects(kAdminShotArea, "CDataBaseDlg", "projects", [] {
    NBShotWidget shot(std::make_unique<CShotDataBaseDlg>());
    shot.afterShow = [](QWidget& shown) {
        auto& dlg = static_cast<CShotDataBaseDlg&>(shown);
        dlg.GetList().SubclassHeader();
        // Rows count from 0, so this is the second one.
        dlg.GetList().SelectItem(1);
    };
    return shot;
});

}  // namespace nb_database_dlg_shots
