// Screenshots of the customer window in an MDI client of its own, over the
// test project opened without a server: a stored customer's Info page, the
// CPU page after Capture Config on this computer, and the Display Settings
// page.

#include <functional>
#include <memory>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabBar>

#include "client/gallery/shot_registry.h"
#include "client/issues/customer_view_window.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"

namespace nb_customer_view_shots {

// ShotCustomer gives the record this id, and CustomerShot uses it again to find the stored record
// and to fill the window's id list, so the three must agree.
constexpr int32_t kShotCustomerId = 31;

// The test project as a logon answer carries it; lives as long as the
// gallery, as the windows read it.
CDBDoc& ShotDocument() {
    // Both objects are function statics made with new and not deleted here. The lambda below can
    // use project without capturing it because it is static.
    static auto* project = new nb_lookup_test::NBTestProject;
    // The initialiser runs on the first call only. Every later shot gets the same document, so
    // whatever one shot changes in it is still there for the next.
    static CDBDoc* document = [] {
        auto* made = new CDBDoc;
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBReqBuffer wire;
        // The lookup reaches the logon answer through a wire buffer: written by the project,
        // rewound to the body, then read back into the answer's own m_lookup. The rewind must
        // stand between the two, since reading has to begin where the body was written.
        project->lookup.WriteToReqBuffer(wire);
        wire.RewindToBody();
        logon.m_lookup.Make().ReadFromReqBuffer(wire);
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        CNBMessageBoxRecorder quiet;
        made->OpenDocument(1, logon, nullptr);
        return made;
    }();
    return *document;
}

std::unique_ptr<CUser> ShotCustomer() {
    // Built anew for each shot. The caller receives sole ownership and passes it on to the
    // document's item cache.
    auto customer = std::make_unique<CUser>();
    customer->SetRecordID(kShotCustomerId);
    customer->SetCustomer(true);
    customer->SetFirstName("Carla");
    customer->SetLastName("Ortiz");
    customer->SetLoginName("cortiz");
    customer->SetPassword("********");
    customer->SetCompany("Harbourside Freight");
    customer->SetAddress("12 Quay Road\r\nPort Ellen");
    customer->SetEmailAddress("carla.ortiz@harbourside.example");
    customer->SetPhoneNumber(0, "+44 1496 300 120");
    customer->SetPhoneNumber(1, "+44 7700 900 415");
    customer->SetPhoneType(1, 5);
    customer->SetBetaSite(true);
    customer->SetGroupId(3);
    customer->GetStats().m_nTotal = 40;
    customer->GetStats().m_nReported = 6;
    customer->GetDisplaySettings().SetDefaultColumns();
    return customer;
}

// Returns before any customer window exists; all that work waits in afterShow until the main
// window is on screen. The page name is captured as a bare pointer, so pass a string literal or
// something that lives as long.
NBShotWidget CustomerShot(const char* page, std::function<void(CCustomerView&)> after = {}) {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    // The size is given in dialog units and converted with the application font, so the window
    // grows with the font as the pages inside it do.
    main->resize(CNBDialogUnits(QApplication::font()).ToPixels(QRect(0, 0, 400, 310)).size());
    // After the move main is empty. The captured area pointer stays good because the main window
    // owns its central widget and now lives in the shot.
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area, page, after](QWidget&) {
        // One frame host serves all the shots in this file. It is pointed at this shot's own area
        // each time, before a customer window is created that must find its place there.
        static auto* frame = new CNBTestFrameHost;
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        NBRegisterCustomerItemWindow();
        CDBDoc& document = ShotDocument();
        // Ownership leaves with the unique_ptr, so the customer is fetched again by id to get the
        // pointer that Setup needs.
        document.StoreCachedItem(kItemKindCustomer, ShotCustomer());
        CItemToZaziz* customer = document.FindCachedItem(kItemKindCustomer, kShotCustomerId);
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(kShotCustomerId);
        // Nothing here may reach for a server; a box would hold the gallery.
        CNBMessageBoxRecorder quiet;
        auto* window = new CCustomerViewWindow(document);
        // When the window doesn't open it is deleted, and the shot shows an empty MDI area.
        if (!window->Open()) {
            delete window;
            return;
        }
        window->Setup(document, kItemModeEdit, ids, 1, true, customer);
        window->PlaceWindow();
        window->showMaximized();
        CCustomerView& view = window->View();
        CCustomTabCtrl* tabs = view.GetTabCtrl();
        // The page is found by its visible tab text, which must match exactly, including case.
        // With no tab control the loop doesn't run, and with no match the page already showing
        // stays.
        for (int32_t i = 0; tabs != nullptr && i < tabs->GetItemCount(); ++i) {
            if (tabs->GetTabBar()->tabText(i) == QString::fromLatin1(page)) {
                view.SelectTab(i);
            }
        }
        // Pending layout and paint events run before the extra step, so it acts on a page that is
        // really shown. The second call below lets its results be drawn.
        QApplication::processEvents();
        // The message box recorder above is still in scope here, so it also covers whatever this
        // step sets off.
        if (after) {
            after(view);
        }
        QApplication::processEvents();
    };
    return shot;
}

const NBShotRegistrar kInfo("issues", "CCustomerView", "info", [] { return CustomerShot("Info"); });

const NBShotRegistrar kCpu("issues", "CCustomerView", "cpu", [] {
    return CustomerShot("CPU", [](CCustomerView& view) {
        // The button is looked up by control id in the whole view. If it is absent or not a
        // button, nothing is clicked and the page is shown as it is.
        if (auto* capture =
                qobject_cast<QAbstractButton*>(NBFindControl(&view, kIdCustomerCaptureConfig))) {
            capture->click();
        }
    });
});

const NBShotRegistrar kDisplay("issues", "CCustomerView", "display",
                               [] { return CustomerShot("Display Settings"); });

}  // namespace nb_customer_view_shots
