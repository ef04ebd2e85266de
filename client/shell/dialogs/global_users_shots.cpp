// Screenshots of the global user dialogs. The add dialog shows a handed
// list of global accounts over a project opened without a server, so the
// picture does not depend on what the gallery's server holds.

#include <memory>

#include <QLineEdit>

#include "client/gallery/shot_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/add_global_users_dlg.h"
#include "client/shell/dialogs/global_user_test_fixture.h"
#include "client/shell/dialogs/inactivate_user_dialog.h"
#include "client/shell/dialogs/promote_user_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/hv_user.h"
#include "model/users/user_base.h"

namespace nb_global_users_shots {

// Ids 1, 3 and 4 come back in Promote() with the same people, typed by hand as "Hopper, Grace",
// "Lovelace, Ada" and "Dijkstra, Edsger". A changed name or id here has to be carried over there,
// or the pictures of the two dialogs disagree. Ada is the one row with a null last field.
const NBGlobalUserSpec kAccounts[] = {
    {1, "Grace", "Hopper", "ghopper", false, true, false, "grace.hopper@example.com"},
    {2, "Alan", "Turing", "aturing", false, false, false, "alan@example.com"},
    {3, "Ada", "Lovelace", "alovelace", false, true, false, nullptr},
    {4, "Edsger", "Dijkstra", "edijkstra", false, true, false, "ewd@example.com"},
    {5, "Barbara", "Liskov", "bliskov", false, false, false, "liskov@example.com"},
    {6, "Ken", "Thompson", "kthompson", false, true, false, "ken@example.com"},
};

// Answers every box quietly: the project opened without a server has no
// spelling files to complain about in the picture.
class CQuietBoxes : public CNBMessageBoxSeam {
public:
    // The text is ignored and no window opens; the answer follows from the style alone, so the
    // code that asked carries on without a click.
    int32_t Show(const char*, uint32_t style, int32_t, const char*) override {
        return NBDefaultMessageBoxAnswer(style);
    }
};

// A project without a server whose names show last name first.
CDBDoc* ShotProject() {
    // The static's initialiser runs on the first call, and later calls return the same document.
    // Shots that use it therefore share one project, and a change made to it by one would show in
    // the next.
    static CDBDoc* document = [] {
        auto* made = new CDBDoc;  // lives as long as the gallery
        CNBRequestLogon request;
        CNBRequestLogonResp logon(request);
        CNBLookup& lookup = logon.m_lookup.Make();
        lookup.SetNameFormat(kNameOrderLastFirst);
        // The user list is handed over empty: the accounts in the picture come from
        // FetchGlobalUsers, not from the project.
        lookup.SetList(kItemKindUser, new CUserBaseList, true);
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_options.Make();
        // The seam is a local object, so the previous one has to be put back before this function
        // returns; otherwise later message boxes would go through a dangling pointer.
        CQuietBoxes quiet;
        CNBMessageBoxSeam* previous = NBSetMessageBoxSeam(&quiet);
        made->OpenDocument(1, logon, nullptr);
        NBSetMessageBoxSeam(previous);
        return made;
    }();
    return document;
}

// Replaces only the fetch of the accounts, ignoring the document passed in; the rest of the dialog
// runs its own code on the fixed list.
class CShotAddGlobalUsersDlg : public CAddGlobalUsersDlg {
protected:
    std::unique_ptr<CHVUserList> FetchGlobalUsers(CDBDoc&) override {
        return NBMakeGlobalUsers(kAccounts);
    }
};

const NBShotRegistrar kInactiveShown("shell", "CAddGlobalUsersDlg", "inactive-shown", [] {
    auto dialog = std::make_unique<CShotAddGlobalUsersDlg>();
    dialog->SetTarget(ShotProject(), kItemKindUser);
    dialog->OnInitDialog();
    // A real click rather than a set state, so the dialog's own click handling runs. The id has to
    // name a CNBButton, since the cast is used at once.
    qobject_cast<CNBButton*>(NBFindControl(dialog.get(), CAddGlobalUsersDlg::kIdShowInactive))
        ->click();
    dialog->List().SelectItem(3);
    // The row above was selected from code, so the button is brought up to date by an explicit
    // call before the picture is taken.
    dialog->UpdateAddButton();
    return NBShotWidget(std::move(dialog));
});

// The selection counts from 1 over the four choices below: 1 is the new account, 4 is Ada. The
// fields and choices must be complete before OnInitDialog, which copies them into the controls.
NBShotWidget Promote(int32_t selection) {
    auto dialog = std::make_unique<CPromoteUserDialog>();
    dialog->m_nKind = kItemKindUser;
    dialog->m_strName = "Lovelace, Ada";
    // The new account must be the first row and carry the id -1: the dialog recognises it by row
    // when it opens and on OK, and by id when the selection changes.
    dialog->m_choices.InsertItem(-1, -1, "<New Global User>");
    dialog->m_choices.InsertItem(-1, 4, "Dijkstra, Edsger");
    dialog->m_choices.InsertItem(-1, 1, "Hopper, Grace");
    dialog->m_choices.InsertItem(-1, 3, "Lovelace, Ada");
    dialog->m_choices.SetSelection(selection);
    dialog->OnInitDialog();
    // Only the new account gets a username; for an existing one OnInitDialog has left the edit
    // disabled.
    if (selection == 1) {
        qobject_cast<QLineEdit*>(NBFindControl(dialog.get(), CPromoteUserDialog::kIdUsername))
            ->setText(QStringLiteral("alovelace"));
    }
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kNewAccount("shell", "CPromoteUserDialog", "new-account",
                                  [] { return Promote(1); });
const NBShotRegistrar kExistingAccount("shell", "CPromoteUserDialog", "existing-account",
                                       [] { return Promote(4); });

// The right is set before SetMode, which uses it to pick the question. SetMode also refreshes the
// controls, so the dialog needs no modal run to be ready for its picture.
NBShotWidget Inactivate(bool right) {
    auto dialog = std::make_unique<CInactivateUserDialog>();
    dialog->m_bMayAdministerGlobalUsers = right;
    dialog->SetMode(false);
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kWithRight("shell", "CInactivateUserDialog", "with-right",
                                 [] { return Inactivate(true); });
const NBShotRegistrar kWithoutRight("shell", "CInactivateUserDialog", "without-right",
                                    [] { return Inactivate(false); });

}  // namespace nb_global_users_shots
