// Screenshots of the user window in an MDI client of its own, over the test
// project the customer window's shots open without a server: one stored
// global user on each page.

#include <functional>
#include <memory>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabBar>

#include "client/gallery/shot_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/views/users/user_view.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "model/items/tracked_item.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"

namespace nb_customer_view_shots {
// The gallery's offline test project, shared with the customer window's shots.
CDBDoc& ShotDocument();
}  // namespace nb_customer_view_shots

namespace nb_user_view_shots {

// The same id is set on the stored user, used to look it up again and put in the window's id list.
// All three must agree or the lookup misses the user.
constexpr int32_t kShotUserId = 32;

// Builds the user in memory with enough filled in for the pages to have something to show. The
// counts of 12 reported, 5 assigned and 9 closed each stay below the total of 40.
std::unique_ptr<CUser> ShotUser() {
    auto user = std::make_unique<CUser>();
    user->SetRecordID(kShotUserId);
    user->SetGlobal(true);
    user->SetFirstName("Hanna");
    user->SetLastName("Berg");
    user->SetLoginName("hberg");
    user->SetPassword("********");
    user->SetCompany("Nimbra QA");
    user->SetAddress("4 Mill Lane\r\nKirkwall");
    user->SetEmailAddress("hanna.berg@qa.example");
    user->SetPhoneNumber(0, "+44 1856 870 220");
    user->SetPhoneType(0, 1);
    user->SetNotes("Leads the release tests.");
    user->GetOldUserNames().AddText("hannab");
    user->SetGroupId(3);
    user->GetStats().m_nTotal = 40;
    user->GetStats().m_nReported = 12;
    user->GetStats().m_nAssigned = 5;
    user->GetStats().m_nClosed = 9;
    user->GetDisplaySettings().SetDefaultColumns();
    return user;
}

// The main window and its area are made at once, but the user window is built in the afterShow
// step, when the area is on screen. The lambda keeps the page pointer itself, not a copy of the
// text, so callers must pass a string that lives on, such as a literal. The area belongs to the
// main window and stays valid as long as that does.
NBShotWidget UserShot(const char* page, std::function<void(CUserView&)> after = {}) {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(CNBDialogUnits(QApplication::font()).ToPixels(QRect(0, 0, 400, 310)).size());
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area, page, after](QWidget&) {
        // One host serves the whole process and is pointed at the current shot's area each time,
        // before the window is made.
        static auto* frame = new CNBTestFrameHost;
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        NBRegisterUserItemWindow();
        CDBDoc& document = nb_customer_view_shots::ShotDocument();
        // The cache takes the user over through the unique_ptr, so the code asks the document for
        // the pointer it needs afterwards.
        document.StoreCachedItem(kItemKindUser, ShotUser());
        CItemToZaziz* user = document.FindCachedItem(kItemKindUser, kShotUserId);
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(kShotUserId);
        // Nothing here may reach for a server; a box would hold the gallery.
        CNBMessageBoxRecorder quiet;
        auto* window = new CUserViewWindow(document);
        // Setup and placement follow only a successful Open(). On failure the window is deleted
        // here and the shot shows an empty area.
        if (!window->Open()) {
            delete window;
            return;
        }
        window->Setup(document, kItemModeEdit, ids, 1, true, user);
        window->PlaceWindow();
        window->showMaximized();
        CUserView& view = window->View();
        CCustomTabCtrl* tabs = view.GetTabCtrl();
        // The page is found by its tab caption, so a renamed tab must be renamed in the
        // registrations below too. With no tab control the loop does not run, and with no matching
        // caption the page already selected stays.
        for (int32_t i = 0; tabs != nullptr && i < tabs->GetItemCount(); ++i) {
            if (tabs->GetTabBar()->tabText(i) == QString::fromLatin1(page)) {
                view.SelectTab(i);
            }
        }
        // Pending events are handled first, so the chosen page has settled before the extra step
        // looks for its controls. The second call lets the results of that step reach the screen.
        QApplication::processEvents();
        if (after) {
            after(view);
        }
        QApplication::processEvents();
    };
    return shot;
}

// The third text names the shot, while the one given to UserShot must equal the tab's caption
// exactly, as with "display" and "Display Settings" below.
const NBShotRegistrar kInfo("views", "CUserViewWindow", "info", [] { return UserShot("Info"); });
const NBShotRegistrar kAddress("views", "CUserViewWindow", "address",
                               [] { return UserShot("Address"); });
const NBShotRegistrar kNotes("views", "CUserViewWindow", "notes", [] { return UserShot("Notes"); });
// Clicks the capture button once the page is selected. If the control is missing or is not a
// button, the cast gives null and the page is shown without the click.
const NBShotRegistrar kCpu("views", "CUserViewWindow", "cpu", [] {
    return UserShot("CPU", [](CUserView& view) {
        if (auto* capture =
                qobject_cast<QAbstractButton*>(NBFindControl(&view, kIdCustomerCaptureConfig))) {
            capture->click();
        }
    });
});
const NBShotRegistrar kPeripherals("views", "CUserViewWindow", "peripherals",
                                   [] { return UserShot("Peripherals"); });
const NBShotRegistrar kDisplay("views", "CUserViewWindow", "display",
                               [] { return UserShot("Display Settings"); });
const NBShotRegistrar kStatistics("views", "CUserViewWindow", "statistics",
                                  [] { return UserShot("Statistics"); });

}  // namespace nb_user_view_shots
