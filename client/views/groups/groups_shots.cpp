// Screenshots of the security group list, the group window on each of its
// pages and the set-password dialog at its first step, on the gallery's
// live project.

#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/views/groups/group_windows.h"
#include "client/views/groups/user_group_view_window.h"
#include "client/views/users/set_password_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "model/reports/record_list.h"
#include "model/users/user_group.h"

namespace nb_groups_shots {

constexpr char kShotGroupName[] = "Field engineers";

// A few groups once per server: both fonts' runs show them. The id of the
// one the window shows, 0 when none could be made.
int32_t SeedGroups(CDBDoc& document) {
    // Kept between calls, so once the id is found later shots reuse the stored groups. While it is
    // still 0, a call goes through the seeding again.
    static int32_t s_nShown = 0;
    if (s_nShown != 0) {
        return s_nShown;
    }
    struct Seed {
        const char* name;
        const char* description;
        bool customers;
    } const seeds[] = {
        {kShotGroupName, "On-site staff: no project options, no deletes", false},
        {"Help desk", "Answers customers and files their issues", true},
        {"Release managers", "Builds, release notes and links", false},
        {"Customers", "Outside reporters: their own issues only", true},
    };
    for (const Seed& seed : seeds) {
        auto group = std::make_unique<CUserGroup>();
        // The same id the group window gives a record that has not been stored yet.
        group->SetRecordID(-1);
        group->SetName(seed.name);
        group->SetDescription(seed.description);
        group->SetInCustomerPopups(seed.customers);
        if (std::strcmp(seed.name, kShotGroupName) == 0) {
            // 28, 29, 30 and 75 are Administration rights, which the commands shot opens on; 4, 8
            // and 12 fall under Issues, Users and Security groups.
            for (const int32_t denied : {4, 8, 12, 28, 29, 30, 75}) {
                group->DenyCommand(denied);
            }
            // Makes the logged-on user a member, so the Users page has a row in its member list.
            group->AddUserID(document.GetUserID());
            group->SetNotes("Engineers who visit the yards; they close what they fix.");
        }
        // After release() this loop no longer owns the group and does not delete it.
        document.SaveItem(kItemKindUserGroup, group.release(), true, false, nullptr);
    }
    // Read again after the saves, because the new id is looked up by name in these rows rather
    // than taken from SaveItem.
    CNBRecordListData* groups =
        document.RefreshRecordList(kItemKindUserGroup, nullptr, true, false);
    const CNBRecordList* rows = groups != nullptr ? groups->GetRecordList() : nullptr;
    // Rows count from 1. Without a list the loop does not run and the result stays 0.
    for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
        int32_t id = 0;
        rows->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        const auto* group = dynamic_cast<const CUserGroup*>(
            document.GetItem(kItemKindUserGroup, id, kItemModeView, nullptr));
        // The cast gives null for an item that is missing or of another kind, and such a row is
        // passed over. If several groups carry the name, the last one is kept.
        if (group != nullptr && group->GetName() == kShotGroupName) {
            s_nShown = id;
        }
    }
    return s_nShown;
}

// The shots that need the shell's frame go through here, so the group windows are registered for
// each of them before open asks for one.
NBShotWidget GroupShot(QSize size, std::function<void(CDBDoc&)> open) {
    return NBShotMdiFrame(size, NBRegisterGroupWindows, std::move(open));
}

// Seeds the groups, opens the shown one for editing, brings the asked page to the front and then
// runs after on the view, for shots that need a further step.
NBShotWidget PageShot(int32_t page, std::function<void(CUserGroupView&)> after = {}) {
    return GroupShot(QSize(760, 560), [page, after](CDBDoc& document) {
        const int32_t id = SeedGroups(document);
        if (id == 0) {
            return;
        }
        // The window of the shot before still holds the lock.
        document.UnlockItem(kItemKindUserGroup, id);
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(id));
        document.OpenItemWindow(kItemKindUserGroup, kItemModeEdit, ids, 1, true, nullptr);
        // The window just opened is expected to be the active one. If the opening failed, the cast
        // gives null and the shot goes on without a group window.
        auto* window = dynamic_cast<CUserGroupViewWindow*>(NBShotApp().m_pArea->activeSubWindow());
        if (window == nullptr) {
            return;
        }
        window->showMaximized();
        CUserGroupView& view = window->View();
        CCustomTabCtrl* tabs = view.GetTabCtrl();
        // The tab is found by its page, not by a fixed position: Notes is the fifth tab when the
        // security pages are there and the second when they are not.
        for (int32_t i = 0; tabs != nullptr && i < tabs->GetItemCount(); ++i) {
            if (tabs->GetPage(i) == view.GetPage(page)) {
                view.SelectTab(i);
            }
        }
        // Runs last, so it finds its page already in front. An empty function tests false and is
        // skipped.
        if (after) {
            after(view);
        }
    });
}

const NBShotRegistrar kRows("views", "CUserGroupListWindow", "rows", [] {
    return GroupShot(QSize(760, 420), [](CDBDoc& document) {
        SeedGroups(document);
        document.GetWindowManager()->CreateListWindow(kItemKindUserGroup);
    });
});

const NBShotRegistrar kUsers("views", "CUserGroupViewWindow", "users",
                             [] { return PageShot(kGroupUsersTemplate); });

const NBShotRegistrar kCommands("views", "CUserGroupViewWindow", "commands", [] {
    return PageShot(kGroupCommandsTemplate, [](CUserGroupView& view) {
        // The Administration rights, where the group lacks several.
        if (auto* list = qobject_cast<CNBListBox*>(
                NBFindControl(view.GetPage(kGroupCommandsTemplate), kIdGroupCategories))) {
            // List rows count from 0, so row 1 is category 2.
            list->setCurrentRow(1);
        }
    });
});

const NBShotRegistrar kIssues("views", "CUserGroupViewWindow", "issues",
                              [] { return PageShot(kGroupDefectTemplate); });

const NBShotRegistrar kFields("views", "CUserGroupViewWindow", "fields",
                              [] { return PageShot(kGroupFieldsTemplate); });

const NBShotRegistrar kNotes("views", "CUserGroupViewWindow", "notes",
                             [] { return PageShot(kGroupNotesTemplate); });

const NBShotRegistrar kOld("views", "CSetPasswordDialog", "old", [] {
    CDBDoc* document = NBShotProject();
    // Without a project there is no document to give the dialog, and the shot gets an empty
    // widget.
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    auto dialog =
        std::make_unique<CSetPasswordDialog>(*document, document->GetUserID(), "Administrator");
    // Fills the edit, so the shot shows the field in use.
    dialog->GetEdit()->setText(QStringLiteral("secret"));
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_groups_shots
