// A test configuration open for editing while another user holds its lock:
// Locked By? shown beside a dimmed OK, the fields read-only, in an MDI
// client of its own.

#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "client/gallery/shot_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dialog_units.h"
#include "client/windows/items/test_item_windows.h"
#include "common/adv_dynamic_array.h"
#include "model/items/record_lock.h"
#include "model/users/system.h"

namespace nb_items_shots {

constexpr int32_t kShotSystemId = 12;

const NBShotRegistrar kLocked("items", "CItemDlgView", "scfg-locked", [] {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    // 640 by 360 pixels at the default font.
    main->resize(CNBDialogUnits(QApplication::font()).ToPixels(QRect(0, 0, 346, 206)).size());
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        // Live as long as the gallery: the window reads them.
        static auto* frame = new CNBTestFrameHost;
        static auto* document = new CDBDoc;
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        nb_item_window_test::NBRegisterTestItemWindows();
        auto system = std::make_unique<CSystem>();
        system->SetRecordID(kShotSystemId);
        system->SetName("Build server 3");
        system->SetLocation("Second floor, rack B");
        document->StoreCachedItem(kItemKindSystem, std::move(system));
        // Another user's session holds the edit lock.
        document->GetCache()->GetRecordLockList().Append(
            std::make_unique<CRecordLock>(kShotSystemId, kItemKindSystem, 7, 4711));
        auto* window = new nb_item_window_test::CTestSystemWindow(*document);
        if (!window->Open()) {
            delete window;
            return;
        }
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(kShotSystemId);
        ids->AppendItem(kShotSystemId + 1);
        window->Setup(*document, kItemModeEdit, ids, 1, true,
                      document->FindCachedItem(kItemKindSystem, kShotSystemId));
        window->setWindowTitle(QStringLiteral("Edit Build server 3"));
        window->PlaceWindow();
        // The placing centres the window; the shot wants all of it.
        window->move(0, 0);
        QApplication::processEvents();
    };
    return shot;
});

}  // namespace nb_items_shots
