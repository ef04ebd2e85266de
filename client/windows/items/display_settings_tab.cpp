/*
 * Lays out the display-settings page in code and turns what the user does on it into notification
 * codes for the page's owner. The layout function is registered under a template id, which has to
 * happen before a page is created from that id. Create builds the controls first and then connects
 * them, finding each by its control id, so the ids are the link between layout and behaviour.
 * Every handler ends in Notify, which passes the code to the owner; the page itself changes no
 * list or column.
 */
#include "client/windows/items/display_settings_tab.h"

#include <QLabel>

#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/windows/items/item_dlg_view.h"
#include "client/windows/items/item_tab_ctrl.h"

namespace nb_display_settings_tab {

// The rectangle is in dialog units, like those of the other Add helpers. Callers choose only the
// horizontal alignment, since top alignment is added here. The page becomes the label's parent and
// so deletes it.
void AddLabel(QWidget& page, const CNBDialogUnits& units, int32_t id, const char* text,
              const QRect& rect, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(QString::fromLatin1(text), &page);
    NBSetControlId(label, id);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setGeometry(units.ToPixels(rect));
}

void AddDropdown(QWidget& page, const CNBDialogUnits& units, int32_t id, const QRect& rect) {
    auto* menu = new CNBDropdownDataMenu(&page);
    NBSetControlId(menu, id);
    // A drop-down list's template height is its open list's; the closed
    // box keeps its own height.
    const QRect pixels = units.ToPixels(rect);
    menu->setGeometry(pixels.x(), pixels.y(), pixels.width(), menu->sizeHint().height());
    // The template height becomes a row count, using the closed box's height as the row height:
    // 156 pixels over 22 gives 7 rows. The inner max prevents division by zero, and the outer one
    // keeps at least one row visible.
    menu->setMaxVisibleItems(std::max(1, pixels.height() / std::max(1, menu->sizeHint().height())));
}

void AddListBox(QWidget& page, const CNBDialogUnits& units, int32_t id, const QRect& rect) {
    auto* list = new CNBDropdownDataListBox(&page);
    NBSetControlId(list, id);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the bar always present, the room for item text stays the same whether or not the items
    // fit.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setGeometry(units.ToPixels(rect));
}

void AddButton(QWidget& page, const CNBDialogUnits& units, int32_t id, const char* text,
               const QRect& rect) {
    auto* button = new CNBButton(&page);
    NBSetControlId(button, id);
    button->setText(QString::fromLatin1(text));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    button->setAutoDefault(false);
    button->setGeometry(units.ToPixels(rect));
}

// Units come from the page's own font, so the whole layout scales with it. From left to right it
// runs: available columns at 10 to 110, Add and Remove at 116 to 158, chosen columns at 164 to
// 264, Up and Down at 269 to 311.
void BuildDisplaySettings(QWidget& page) {
    const CNBDialogUnits units(page.font());
    // Tab order is creation order: the template's order.
    AddLabel(page, units, kIdDisplayListWindowLabel, "List Window:", QRect(12, 23, 41, 8));
    AddDropdown(page, units, kIdDisplayListWindow, QRect(54, 21, 94, 96));
    // Right alignment puts the text against its drop-down: the label ends at 181 + 27 = 208 and
    // the box starts at 210.
    AddLabel(page, units, kIdDisplayFilterLabel, "Filter:", QRect(181, 23, 27, 8), Qt::AlignRight);
    AddDropdown(page, units, kIdDisplayFilter, QRect(210, 21, 102, 96));
    AddLabel(page, units, kIdDisplayAvailableLabel, "Available Columns:", QRect(11, 39, 63, 8));
    AddListBox(page, units, kIdDisplayAvailable, QRect(10, 49, 100, 60));
    AddButton(page, units, kIdDisplayAdd, "Add", QRect(116, 64, 42, 14));
    AddButton(page, units, kIdDisplayRemove, "Remove", QRect(116, 82, 42, 14));
    AddLabel(page, units, kIdDisplayColumnsLabel, "Columns To Display:", QRect(165, 39, 65, 8));
    AddListBox(page, units, kIdDisplayColumns, QRect(164, 49, 100, 60));
    AddButton(page, units, kIdDisplayUp, "Up", QRect(269, 64, 42, 14));
    AddButton(page, units, kIdDisplayDown, "Down", QRect(269, 82, 42, 14));
    // Created last although it sits at the top; a plain label takes no tab focus, so this leaves
    // the tab order alone. The text is a placeholder until the page's user sets another.
    AddLabel(page, units, kIdDisplayTitle, "Static", QRect(7, 2, 308, 16));
}

}  // namespace nb_display_settings_tab

void NBRegisterDisplaySettingsTemplate() {
    // The controls fit this size: the title ends at 7 + 308 = 315 across, and the list boxes end
    // at 49 + 60 = 109 down.
    NBRegisterTemplate(kDisplaySettingsTemplate,
                       {"", QSize(322, 120), nb_display_settings_tab::BuildDisplaySettings});
}

CDisplaySettingsTab::CDisplaySettingsTab(QWidget*) : CCustomTabCtrlPage(kDisplaySettingsTemplate) {}

CDisplaySettingsTab::~CDisplaySettingsTab() = default;

// Connect must come after CreatePage because it looks the controls up by id. On failure nothing is
// connected and m_bConnected stays unset, so a later call can still connect.
bool CDisplaySettingsTab::Create() {
    if (!CNBTabCtrl::CreatePage(*this, kDisplaySettingsTemplate)) {
        return false;
    }
    Connect();
    return true;
}

void CDisplaySettingsTab::Connect() {
    // Without this guard a second call would connect every signal again, and one click would
    // notify the owner twice.
    if (m_bConnected) {
        return;
    }
    m_bConnected = true;
    // A user's choice only: filling the lists from the owner sends nothing.
    for (const auto& [id, code] : {std::pair{kIdDisplayListWindow, kDisplayNotifyListWindow},
                                   std::pair{kIdDisplayFilter, kDisplayNotifyFilter}}) {
        // A control that is missing or of another type is skipped without an error. As the flag is
        // already set, a later call does not look for it again.
        if (auto* menu = qobject_cast<QComboBox*>(NBFindControl(this, id))) {
            // QComboBox emits activated only when the user picks an item, even the current one
            // again, whereas currentIndexChanged would also fire on changes made by code. The code
            // is copied into the lambda because the loop variable is gone when the signal arrives.
            connect(menu, &QComboBox::activated, this, [this, code = code] { Notify(code); });
        }
    }
    for (const auto& [id, code] : {std::pair{kIdDisplayAdd, kDisplayNotifyAdd},
                                   std::pair{kIdDisplayRemove, kDisplayNotifyRemove},
                                   std::pair{kIdDisplayUp, kDisplayNotifyUp},
                                   std::pair{kIdDisplayDown, kDisplayNotifyDown}}) {
        if (auto* button = qobject_cast<QAbstractButton*>(NBFindControl(this, id))) {
            connect(button, &QAbstractButton::clicked, this, [this, code = code] { Notify(code); });
        }
    }
    for (const auto& [id, code] : {std::pair{kIdDisplayAvailable, kDisplayNotifyAvailable},
                                   std::pair{kIdDisplayColumns, kDisplayNotifyColumns}}) {
        if (auto* list = qobject_cast<CNBDropdownDataListBox*>(NBFindControl(this, id))) {
            // Passing this as the context object ends the connection when the page is destroyed,
            // so the lambda cannot run on a deleted page.
            connect(list, &CNBDropdownDataListBox::SelectionChangedByUser, this,
                    [this, code = code] { Notify(code); });
        }
    }
}

// With no owner set, the notification is dropped, so the page can be shown on its own.
void CDisplaySettingsTab::Notify(int32_t code) {
    if (m_pOwner == nullptr) {
        return;
    }
    // Starts at zero so that the owner receives a defined value; whatever it writes there is not
    // read.
    int32_t result = 0;
    m_pOwner->OnPageNotify(code, &result);
}
