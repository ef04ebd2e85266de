// Screenshots of the drop-downs, the check combos and the check lists.

#include <QLabel>
#include <QVBoxLayout>

#include "client/gallery/shot_registry.h"
#include "client/widgets/dropdowns/check_combo_box.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

namespace nb_dropdowns_shots {

// A dialog-coloured panel with the control under its label, as a dialog
// lays out a field.
NBShotWidget Field(const char* label, QWidget* control, QSize size) {
    // The panel comes to own everything in it: the layout and the caption are created as its
    // children, and adding the control to the layout makes the panel its parent. The returned shot
    // holds the panel and so the control too.
    auto panel = std::make_unique<QWidget>();
    panel->setFixedSize(size);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setSpacing(3);
    auto* caption = new QLabel(QString::fromUtf8(label), panel.get());
    caption->setBuddy(control);
    // The caption takes its state from the control at this moment, so the builders below disable a
    // control before they pass it in.
    caption->setEnabled(control->isEnabled());
    layout->addWidget(caption);
    layout->addWidget(control);
    // Takes up the height left over, so that caption and control stay together at the top of a
    // panel taller than both.
    layout->addStretch();
    return NBShotWidget(std::move(panel));
}

// The same, grabbed with the windows it opens: afterShow runs open on the control.
template <class Control, class Open>
NBShotWidget OpenField(const char* label, Control* control, QSize size, Open open) {
    NBShotWidget shot = Field(label, control, size);
    // A pop-up list is a window of its own and would be missing from a picture of the panel alone.
    shot.grab = NBShotGrab::kOpenWindows;
    // The lambda holds the bare pointer, which stays valid as long as the panel does because Field
    // made the control its child. It keeps its own copy of open, since the parameter is gone once
    // this function returns.
    shot.afterShow = [control, open](QWidget& /*panel*/) { open(*control); };
    return shot;
}

// The ids run from 0 for "<not set>" to 4 for "Low", so here an id equals the row it is shown at.
void FillPriorities(CNBDropdownData& data) {
    int32_t id = 0;
    for (const char* text : {"<not set>", "Critical", "High", "Medium", "Low"}) {
        data.InsertItem(-1, id++, text);
    }
}

CNBDropdownDataMenu* PriorityMenu(bool enabled) {
    auto* menu = new CNBDropdownDataMenu;
    CNBDropdownData data;
    FillPriorities(data);
    // The load copies the rows into the menu's model, so the local carrier may end with this
    // function. It also sets a selection of its own, which is why SelectId(2), "High", comes after
    // it.
    menu->LoadDropdownData(&data);
    menu->SelectId(2);
    menu->setEnabled(enabled);
    return menu;
}

// Filled row by row and not from a carrier: the list box keeps a pointer to a carrier it loads,
// and one local to this function would be gone while the box still lives.
CNBDropdownDataListBox* UserList(bool enabled) {
    auto* list = new CNBDropdownDataListBox;
    int32_t id = 1;
    for (const char* name : {"Anna Berg", "Tom Fischer", "Maria Lopez", "Ken Sato", "Paul Weber"}) {
        list->AddItem(id++, CNBString(name));
    }
    // Rows count from 0 and the ids here from 1, so row 1 is "Tom Fischer" with id 2.
    list->setCurrentIndex(list->model()->index(1, 0));
    list->setEnabled(enabled);
    return list;
}

CNBMultiSelectDropdownDataMenu* PriorityChecks(bool checked, bool enabled) {
    // The shell's setting; fixed here so every shot joins alike.
    NBSetListSeparator(",");
    auto* menu = new CNBMultiSelectDropdownDataMenu;
    CNBDropdownData data;
    int32_t id = 1;
    for (const char* text : {"Critical", "High", "Medium", "Low"}) {
        data.InsertItem(-1, id++, text);
    }
    menu->LoadDropdownData(&data);
    if (checked) {
        // The ids start at 1 here, so 2 and 3 are "High" and "Medium". Two ticks make the shot
        // show the list separator set above.
        menu->SetCheckById(2, true);
        menu->SetCheckById(3, true);
    }
    menu->setEnabled(enabled);
    return menu;
}

// Two groups of components under "<All Components>"; with tickGroup every
// component of the second group is ticked, and so the group.
CCheckComboBox* ComponentCombo(bool tickGroup, bool enabled) {
    auto* combo = new CCheckComboBox;
    combo->SetRootText("<All Components>");
    combo->SetEmptyText("<not set>");
    // The last argument is the depth: 1 for a group, 2 for a component under the group added
    // before it, so the order of the calls forms the tree. Both groups carry -1, and the ticks
    // below go by the components' own numbers.
    combo->AddItem("Desktop", -1, 1);
    combo->AddItem("Issue Editor", 11, 2);
    combo->AddItem("Reports", 12, 2);
    combo->AddItem("Server", -1, 1);
    combo->AddItem("Database", 21, 2);
    combo->AddItem("Web Access", 22, 2);
    combo->AddItem("Mail Import", 23, 2);
    if (tickGroup) {
        for (int32_t data : {21, 22, 23}) {
            combo->SetItemCheck(data, true);
        }
    } else {
        // Ticks "Reports" alone, so its group "Desktop" is ticked only in part.
        combo->SetItemCheck(12, true);
    }
    combo->EnableControl(enabled);
    return combo;
}

CUser* AddUser(CUserList& users, int32_t id, const char* first, const char* last, int32_t group,
               bool customer) {
    auto* user = new CUser;
    user->SetRecordID(id);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetGroupId(group);
    user->SetCustomer(customer);
    users.AddItem(user);
    return user;
}

// A project's users and customers, a developer and a customer ticked.
CMultiUserComboBox* NotifyCombo() {
    CNBLookup lookup;
    auto* groups = new CUserGroupList;
    const char* groupNames[] = {"Developers", "Customers"};
    // The ids become 1 for "Developers" and 2 for "Customers", the numbers AddUser is given as
    // group below. Only the second group is marked for the customer pop-ups.
    for (int32_t i = 0; i < 2; ++i) {
        auto* group = new CUserGroup;
        group->SetRecordID(i + 1);
        group->SetName(groupNames[i]);
        group->SetInCustomerPopups(i == 1);
        groups->AddItem(group);
    }
    lookup.SetList(kItemKindUserGroup, groups, true);
    auto* users = new CUserList;
    AddUser(*users, 1, "Anna", "Berg", 1, false);
    AddUser(*users, 2, "Tom", "Fischer", 1, false);
    AddUser(*users, 3, "Maria", "Lopez", 1, false);
    AddUser(*users, 4, "Paul", "Weber", 2, true);
    AddUser(*users, 5, "Lisa", "Chen", 2, true);
    lookup.SetList(kItemKindUser, users, true);

    auto* combo = new CMultiUserComboBox;
    CAdvDynamicArray listed(4);
    // Ids 2 and 5 are Tom Fischer of the developers and Lisa Chen of the customers, one from each
    // group.
    listed.AppendItem(2u);
    listed.AppendItem(5u);
    // Groups and users have to be in the lookup by now, because the combo takes both from it here.
    combo->LoadUsers(lookup, &listed, true, true, true);
    return combo;
}

CCheckableItemList* StatusList(bool enabled) {
    auto* list = new CCheckableItemList;
    int32_t id = 1;
    for (const char* state : {"Open", "Assigned", "Fixed", "Verified", "Closed"}) {
        // Ticks "Open", "Assigned" and "Verified", so ticked and plain rows stand next to each
        // other.
        list->AddItem(CNBString(state), id == 1 || id == 2 || id == 4, id);
        // Raised in a statement of its own, because the call above reads id several times and C++
        // does not fix the order in which arguments are evaluated.
        ++id;
    }
    list->setEnabled(enabled);
    return list;
}

constexpr QSize kMenuPanel(220, 60);
constexpr QSize kListPanel(220, 130);
// Room for a list opened below the field.
constexpr QSize kChecksOpenPanel(220, 100);
// The check combos' tree is 100 wider than the button and of fixed height.
constexpr int kTreeComboWidth = 270;
// The width comes to 270 + 100 + 20 = 390: the button, the extra width of the tree and a margin.
// The height adds 60 for the caption and the button to that of the tree.
constexpr QSize kTreeOpenPanel(kTreeComboWidth + 100 + 20, CCheckComboBox::kDropHeight + 60);

// Hands back the pointer with its own type, so the call can stand inside OpenField and the lambda
// there still gets the concrete combo.
template <class Combo>
Combo* Narrow(Combo* combo) {
    combo->setFixedWidth(kTreeComboWidth);
    return combo;
}

// The registrars are constructed before main runs, when no QApplication exists and no widget may
// be created. Each is therefore given a lambda, and the widgets are built only when it is called.
const NBShotRegistrar kMenu("widgets", "CNBDropdownDataMenu", "normal",
                            [] { return Field("Priority:", PriorityMenu(true), kMenuPanel); });
const NBShotRegistrar kMenuOff("widgets", "CNBDropdownDataMenu", "disabled",
                               [] { return Field("Priority:", PriorityMenu(false), kMenuPanel); });
const NBShotRegistrar kMenuOpen("widgets", "CNBDropdownDataMenu", "open", [] {
    return OpenField("Priority:", PriorityMenu(true), kMenuPanel,
                     [](CNBDropdownDataMenu& menu) { menu.showPopup(); });
});

const NBShotRegistrar kListBox("widgets", "CNBDropdownDataListBox", "normal",
                               [] { return Field("Assigned To:", UserList(true), kListPanel); });
const NBShotRegistrar kListBoxOff("widgets", "CNBDropdownDataListBox", "disabled", [] {
    return Field("Assigned To:", UserList(false), kListPanel);
});

const NBShotRegistrar kChecks("widgets", "CNBMultiSelectDropdownDataMenu", "summary", [] {
    return Field("Priority:", PriorityChecks(true, true), kMenuPanel);
});
const NBShotRegistrar kChecksNotSet("widgets", "CNBMultiSelectDropdownDataMenu", "not-set", [] {
    return Field("Priority:", PriorityChecks(false, true), kMenuPanel);
});
// Uses the taller panel of 100 pixels, so that the opened list has room below the field.
const NBShotRegistrar kChecksOpen("widgets", "CNBMultiSelectDropdownDataMenu", "open", [] {
    return OpenField("Priority:", PriorityChecks(true, true), kChecksOpenPanel,
                     [](CNBMultiSelectDropdownDataMenu& menu) { menu.showPopup(); });
});
// Ticked and disabled together, so the greyed field still has a summary to show.
const NBShotRegistrar kChecksOff("widgets", "CNBMultiSelectDropdownDataMenu", "disabled", [] {
    return Field("Priority:", PriorityChecks(true, false), kMenuPanel);
});

const NBShotRegistrar kCombo("widgets", "CCheckComboBox", "normal", [] {
    return Field("Component:", ComponentCombo(false, true), kMenuPanel);
});
const NBShotRegistrar kComboOff("widgets", "CCheckComboBox", "disabled", [] {
    return Field("Component:", ComponentCombo(false, false), kMenuPanel);
});
// Ticks the whole "Server" group, which the open tree can show with its components. The combo is
// new and closed, so the toggle opens it.
const NBShotRegistrar kComboOpen("widgets", "CCheckComboBox", "open", [] {
    return OpenField("Component:", Narrow(ComponentCombo(true, true)), kTreeOpenPanel,
                     [](CCheckComboBox& combo) { combo.ToggleDropDown(); });
});

// Set to the same fixed width as the component combo, because the size of the panel is worked out
// from it.
const NBShotRegistrar kUsersOpen("widgets", "CMultiUserComboBox", "open", [] {
    return OpenField("Notify:", Narrow(NotifyCombo()), kTreeOpenPanel,
                     [](CMultiUserComboBox& combo) { combo.ToggleDropDown(); });
});

const NBShotRegistrar kItemList("widgets", "CCheckableItemList", "ticked",
                                [] { return Field("Status:", StatusList(true), kListPanel); });
const NBShotRegistrar kItemListOff("widgets", "CCheckableItemList", "disabled",
                                   [] { return Field("Status:", StatusList(false), kListPanel); });

}  // namespace nb_dropdowns_shots
