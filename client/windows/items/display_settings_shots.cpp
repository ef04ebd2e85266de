// The display-settings page on its tab, filled as a user window shows it.

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QTabBar>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/windows/items/display_settings_tab.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/dropdown_data.h"

namespace nb_display_settings_shots {

// The carriers outlive the shot's controls, which keep pointers to them.
struct ShotData {
    // Each carrier backs one control on the page: two drop-downs and two list boxes.
    CNBDropdownData lists;
    CNBDropdownData filters;
    CNBDropdownData available;
    CNBDropdownData shown;
};

// Adds the texts in order under ids 1, 2, 3 and so on, then selects index 0. Nothing is cleared
// first, so the carrier is expected to be empty: the four shown columns get ids 1 to 4.
void FillCarrier(CNBDropdownData& data, std::initializer_list<const char*> texts) {
    int32_t id = 1;
    for (const char* text : texts) {
        data.InsertItem(-1, id++, text);
    }
    data.SetSelection(0);
}

NBShotWidget BuildDisplaySettings() {
    // The template has to be registered before a page with its id is added below.
    NBRegisterDisplaySettingsTemplate();
    static ShotData data;
    FillCarrier(data.lists, {"Issue List", "Customer List", "Task List"});
    FillCarrier(data.filters, {"Not Filtered", "My Open Issues", "Closed This Week"});
    FillCarrier(data.available, {"Date Entered", "Entered By", "Priority", "Severity", "Product",
                                 "Component", "Version"});
    FillCarrier(data.shown, {"Number", "Summary", "Status", "Assigned To"});

    auto tabs = std::make_unique<CNBTabCtrl>();
    // The size is given in dialog units and scaled by the application font, so a QApplication must
    // exist by the time this runs.
    tabs->resize(CNBDialogUnits(QApplication::font()).ToPixels(QRect(0, 0, 330, 160)).size());
    CNBTabCtrl::AddPage(tabs.get(), 9380, "General");
    auto* page = new CDisplaySettingsTab;
    CNBTabCtrl::AddPage(tabs.get(), kDisplaySettingsTemplate, "Display Settings", page);
    // The tab control lets given pages go at its end; this one goes with it.
    QObject::connect(tabs.get(), &QObject::destroyed, [page] { delete page; });
    // Tab indexes start at 0, so 1 picks the page added second, after "General".
    tabs->GetTabBar()->setCurrentIndex(1);
    // The cast result is used without a test, so the template must create this id as a
    // CNBDropdownDataMenu; AddDropdown does. The two column lists need a CNBDropdownDataListBox in
    // the same way.
    qobject_cast<CNBDropdownDataMenu*>(NBFindControl(page, kIdDisplayListWindow))
        ->LoadDropdownData(&data.lists);
    qobject_cast<CNBDropdownDataMenu*>(NBFindControl(page, kIdDisplayFilter))
        ->LoadDropdownData(&data.filters);
    qobject_cast<CNBDropdownDataListBox*>(NBFindControl(page, kIdDisplayAvailable))
        ->LoadDropdownData(&data.available);
    qobject_cast<CNBDropdownDataListBox*>(NBFindControl(page, kIdDisplayColumns))
        ->LoadDropdownData(&data.shown);
    // Replaces the "Static" text that the template gives this label.
    qobject_cast<QLabel*>(NBFindControl(page, kIdDisplayTitle))
        ->setText(QStringLiteral("Choose the list windows, filters and columns this user sees."));
    // Adds 11 pixels on each side, so a 600 by 300 control gives a 622 by 322 panel. It is worked
    // out before release(), which leaves tabs null.
    const QSize panel = tabs->size().grownBy(QMargins(11, 11, 11, 11));
    return NBShotPanel(tabs.release(), panel, false);
}

// Runs during static initialization, so it passes the builder as a function and does not call it:
// the builder needs the application font.
const NBShotRegistrar kDisplaySettingsShot("items", "CDisplaySettingsTab", "",
                                           BuildDisplaySettings);

}  // namespace nb_display_settings_shots
