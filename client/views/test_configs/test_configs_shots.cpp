// Screenshots of the test configuration list and the configuration window
// on its two pages, on the gallery's live project.

#include <functional>
#include <memory>
#include <utility>

#include <QMdiArea>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/views/test_configs/system_view_window.h"
#include "client/views/test_configs/test_config_windows.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "model/reports/record_list.h"
#include "model/users/system.h"

namespace nb_test_configs_shots {

// The name is also a lookup key: SeedSystems compares against it twice, once to pick the record
// that gets the extra fields and once to find that record's id after saving. It has to stay the
// name of one entry in the seeds table.
constexpr char kShotSystemName[] = "Build server";

// Numbers such as speed and ram are kept as text because they are assigned through GetFieldText.
// An empty printer string means the configuration has no printer.
struct SShotSystem {
    const char* name;
    const char* brand;
    const char* model;
    const char* cpu;
    const char* speed;
    const char* os;
    const char* version;
    const char* ram;
    const char* printer;
};

// A few configurations once per server: both fonts' runs show them. The id
// of the one the window shows, 0 when none could be made.
int32_t SeedSystems(CDBDoc& document) {
    // Holds the id across calls, so a second shot reuses the saved rows instead of adding four
    // more. Zero doubles as "not seeded", so a call that found no id lets the next one try again.
    static int32_t s_nShown = 0;
    if (s_nShown != 0) {
        return s_nShown;
    }
    const SShotSystem seeds[] = {
        {kShotSystemName, "Tallis", "T-720 Tower", "Xeon E5-2680", "2700", "Debian GNU/Linux 12",
         "6.1", "65536", "Office Laser 4"},
        {"Reception desk", "Kestrel", "K-Mini", "Core i3-10100", "3600", "Ubuntu 22.04 LTS", "5.15",
         "8192", ""},
        {"Field laptop", "Orrin", "Traveller 14", "Ryzen 5 7530U", "2000", "Fedora Linux 39", "6.5",
         "16384", ""},
        {"Old kiosk", "Kestrel", "K-Slim", "Pentium G4560", "3500", "Debian GNU/Linux 10", "4.19",
         "4096", "Receipt Printer"},
    };
    for (const SShotSystem& seed : seeds) {
        auto system = std::make_unique<CSystem>();
        system->SetRecordID(-1);
        system->SetName(seed.name);
        const std::pair<int32_t, const char*> texts[] = {
            {2, seed.brand}, {3, seed.model},   {4, seed.cpu}, {5, seed.speed},
            {6, seed.os},    {7, seed.version}, {8, seed.ram},
        };
        for (const auto& [field, text] : texts) {
            system->GetFieldText(field)->Assign(text);
        }
        // The flag follows from the text: "Reception desk" has an empty printer and gets false,
        // "Old kiosk" has "Receipt Printer" and gets true.
        system->SetHasDevice(CSystem::kPrinter, *seed.printer != '\0');
        system->SetDeviceModel(CSystem::kPrinter, seed.printer);
        if (system->GetName() == kShotSystemName) {
            // The configuration the window shows gets more fields than the others, which appear
            // just as list rows.
            system->GetFieldText(9)->Assign("512");
            system->GetFieldText(10)->Assign("NVMe SSD");
            system->GetFieldText(11)->Assign("1024000");
            system->GetFieldText(12)->Assign("Matrox G200eR");
            system->SetMultipleMonitors(true);
            system->SetHasDevice(CSystem::kCdRom, true);
            system->SetDeviceModel(CSystem::kCdRom, "DVD-RW SATA");
            system->SetOtherHardware("UPS on the rack; the nightly builds run here.");
        }
        // release() gives up the record, so system is null from here on and must not be used again
        // in this turn.
        document.SaveItem(kItemKindSystem, system.release(), true, false, nullptr);
    }
    // The id is not taken from the save; it is found by reading the list again and matching names.
    // A null list skips the loop and the function returns 0.
    CNBRecordListData* systems = document.RefreshRecordList(kItemKindSystem, nullptr, true, false);
    const CNBRecordList* rows = systems != nullptr ? systems->GetRecordList() : nullptr;
    // Rows are numbered from 1, so the last one is GetRowCount() itself and the test is <=.
    for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
        int32_t id = 0;
        rows->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        const auto* system = dynamic_cast<const CSystem*>(
            document.GetItem(kItemKindSystem, id, kItemModeView, nullptr));
        if (system != nullptr && system->GetName() == kShotSystemName) {
            // The loop runs on after a match, so if several rows carry the name the last one is
            // kept.
            s_nShown = id;
        }
    }
    return s_nShown;
}

NBShotWidget SystemShot(QSize size, std::function<void(CDBDoc&)> open) {
    return NBShotMdiFrame(size, NBRegisterTestConfigWindows, std::move(open));
}

NBShotWidget PageShot(int32_t page) {
    // page is captured by value, so the callback does not depend on PageShot's locals when it
    // runs.
    return SystemShot(QSize(820, 620), [page](CDBDoc& document) {
        const int32_t id = SeedSystems(document);
        if (id == 0) {
            return;
        }
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(id));
        document.OpenItemWindow(kItemKindSystem, kItemModeView, ids, 1, true, nullptr);
        // The opened window is picked up as the area's active subwindow. If something else is
        // active, the cast gives null and the shot is left as it stands.
        auto* window = dynamic_cast<CSystemViewWindow*>(NBShotApp().m_pArea->activeSubWindow());
        if (window == nullptr) {
            return;
        }
        window->showMaximized();
        CSystemView& view = window->View();
        CCustomTabCtrl* tabs = view.GetTabCtrl();
        // Every value other than kComputerCpuTemplate leads to the peripheral page.
        QWidget* wanted =
            page == kComputerCpuTemplate ? view.GetCpuPage() : view.GetPeripheralPage();
        // The tab is found by its page pointer, so the order of the tabs can change without
        // touching this code. Without a match the tab that was open stays selected.
        for (int32_t i = 0; tabs != nullptr && i < tabs->GetItemCount(); ++i) {
            if (tabs->GetPage(i) == wanted) {
                view.SelectTab(i);
            }
        }
    });
}

const NBShotRegistrar kRows("views", "CSystemListWindow", "rows", [] {
    return SystemShot(QSize(760, 420), [](CDBDoc& document) {
        // The rows are saved before the list window is created. The returned id is not needed
        // here, as no single record is opened.
        SeedSystems(document);
        document.GetWindowManager()->CreateListWindow(kItemKindSystem);
    });
});

const NBShotRegistrar kCpu("views", "CSystemViewWindow", "cpu",
                           [] { return PageShot(kComputerCpuTemplate); });

const NBShotRegistrar kPeripherals("views", "CSystemViewWindow", "peripherals",
                                   [] { return PageShot(kComputerPeripheralTemplate); });

}  // namespace nb_test_configs_shots
