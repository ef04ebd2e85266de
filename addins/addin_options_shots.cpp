// Screenshots of the add-in options editor: the sheet's two pages on options
// with a default login and associations of both kinds, and the association
// dialog with its projects fetched from the issue server the gallery was
// given (NIMBRA_TEST_SERVER_PORT).

#include <cstdlib>
#include <memory>
#include <string>

#include "addins/addin_assoc_dialog.h"
#include "addins/addin_options_pages.h"
#include "addins/addin_options_sheet.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/base/server_list.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"

namespace nb_addin_options_shots {

constexpr char kShotServer[] = "Local server";

// The options the shots edit live as long as the gallery.
CAddInOptions& ShotOptions() {
    static CAddInOptions* options = [] {
        auto* made = new CAddInOptions();
        made->m_nWSOpenedOption = kWSOpenedAssociated;
        made->m_nNoWSOption = kNoWSDefaultLogin;
        made->m_defaultLogin.m_strServerName = kShotServer;
        made->m_defaultLogin.m_strProjectName = "Nimbra Sample Project";
        made->m_defaultLogin.m_nProjectId = 1;
        made->m_defaultLogin.m_strUserName = "Administrator";
        made->m_defaultLogin.m_strPassword = "password";
        struct Row {
            const char* location;
            bool fullPath;
            const char* project;
            const char* user;
        };
        for (const Row& row : {Row{"/home/dev/src/tracker/Tracker.dsw", true, "Tracker", "ann"},
                               Row{"/home/dev/src/web/Web.dsw", false, "Web Site", "bob"},
                               Row{"/opt/tools/Build.dsw", false, "Build Tools", "carl"}}) {
            auto entry = std::make_unique<CWSSpecificLoginInfo>(kWSTypeDevStudio);
            entry->m_strLocation = row.location;
            entry->m_bSaveFullPath = row.fullPath ? 1 : 0;
            entry->m_strServerName = kShotServer;
            entry->m_strProjectName = row.project;
            entry->m_nProjectId = 1;
            entry->m_strUserName = row.user;
            made->m_associations.Append(std::move(entry));
        }
        return made;
    }();
    return *options;
}

NBShotWidget SheetShot(int32_t page) {
    auto sheet = std::make_unique<CAddInOptionsSheet>(
        ShotOptions(), kWSTypeDevStudio, "/home/dev/src/tracker/Tracker.dsw", nullptr, page);
    sheet->Prepare();
    if (page == 1) {
        // As a person leaves them once widened to the texts.
        CCustomListCtrl* list = sheet->GetLoginPage().GetList();
        const int32_t widths[] = {150, 80, 95};
        int32_t used = 0;
        for (int32_t i = 0; i < 3; ++i) {
            list->SetColumnWidth(i, widths[i]);
            used += widths[i];
        }
        list->SetColumnWidth(3, list->maximumViewportSize().width() - used);
        list->SelectItem(1);
    }
    return NBShotWidget(std::move(sheet));
}

const NBShotRegistrar kWorkspacePage("addins", "CAddInOptionsSheet", "workspace",
                                     [] { return SheetShot(0); });
const NBShotRegistrar kLoginPage("addins", "CAddInOptionsSheet", "login",
                                 [] { return SheetShot(1); });

NBShotWidget AssociationShot() {
    const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
    if (port == nullptr) {
        return NBShotWidget(nullptr);
    }
    static CWSSpecificLoginInfo association(kWSTypeDevStudio);
    association.m_strLocation = "/home/dev/src/tracker/Tracker.dsw";
    association.m_bSaveFullPath = 1;
    association.m_strServerName = kShotServer;
    association.m_strUserName = "Administrator";
    association.m_strPassword = "password";
    // The dialog reads the client's server list when it is made; the entry
    // goes again at once, so the client's own shots find their list as it was.
    CServerList servers;
    const bool added = !servers.Contains(kShotServer);
    if (added) {
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = kShotServer;
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = std::atoi(port);
        servers.Add(std::move(entry));
    }
    auto dialog =
        std::make_unique<CAddInOptionsAssocWS>(&association, "/home/dev/src/tracker/Tracker.dsw",
                                               kWSTypeDevStudio, &ShotOptions().m_associations);
    if (added) {
        servers.RemoveAt(servers.GetCount() - 1);
    }
    CNBMessageBoxRecorder quiet;
    dialog->Prepare();
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kAssociation("addins", "CAddInOptionsAssocWS", "",
                                   [] { return AssociationShot(); });

}  // namespace nb_addin_options_shots
