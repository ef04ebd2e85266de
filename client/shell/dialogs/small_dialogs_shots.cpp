// Screenshots of the logged-in users, send-mail and mail-recipients dialogs,
// filled with a small project of their own, so they need no server.

#include <memory>

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QListWidget>

#include "client/gallery/shot_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/active_users_dialog.h"
#include "client/shell/dialogs/mail_recipients_dialog.h"
#include "client/shell/dialogs/send_mail_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"

namespace nb_small_dialogs_shots {

// Sets a mail type and address for everyone, since the mail dialogs list only people who can
// receive mail.
std::unique_ptr<CUser> Person(int32_t id, const char* first, const char* last, bool customer) {
    auto user = std::make_unique<CUser>();
    user->SetRecordID(id);
    user->SetFirstName(first);
    user->SetLastName(last);
    user->SetCustomer(customer);
    user->SetEmailType(1);
    user->SetEmailAddress("someone@example.org");
    return user;
}

// The project has no spelling files here; what it would say about them
// stays out of the pictures.
class CQuietBoxes : public CNBMessageBoxSeam {
public:
    // Takes over as the message box seam and remembers the one before, which the destructor puts
    // back. Objects of this class therefore have to end in the reverse order of their creation.
    CQuietBoxes() : m_pPrevious(NBSetMessageBoxSeam(this)) {}
    ~CQuietBoxes() override { NBSetMessageBoxSeam(m_pPrevious); }
    // Shows nothing and answers as the default button of the given style would.
    int32_t Show(const char*, uint32_t style, int32_t, const char*) override {
        return NBDefaultMessageBoxAnswer(style);
    }

private:
    CNBMessageBoxSeam* m_pPrevious;
};

// Three users and two customers who can receive mail; lives as long as the
// gallery.
CDBDoc* MailProject() {
    // The lambda runs on the first call only and its result is kept, a failure included: after a
    // null every later call gives null too, and the shots that use it return an empty widget.
    static CDBDoc* document = [] {
        CNBRequestLogon request;
        // Stands in for a server's answer: the parts are made and filled by hand before the
        // document is opened with it.
        CNBRequestLogonResp logon(request);
        logon.m_lookup.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_options.Make().SetText(kOptProjectName, "Harbour Works");
        auto* made = new CDBDoc;
        // Has to exist before OpenDocument, which may raise the boxes, and lasts until the lambda
        // returns.
        const CQuietBoxes quiet;
        if (!made->OpenDocument(1, logon, nullptr)) {
            delete made;
            // The cast gives both returns the type CDBDoc*; a bare nullptr would make the lambda's
            // deduced return types differ.
            return static_cast<CDBDoc*>(nullptr);
        }
        auto people = std::make_unique<CUserList>();
        people->AddItem(Person(5, "Ann", "Lee", false).release());
        people->AddItem(Person(6, "Bo", "Ng", false).release());
        people->AddItem(Person(7, "Carla", "Ortiz", false).release());
        people->AddItem(Person(8, "Dunmore", "Shipping", true).release());
        people->AddItem(Person(9, "Eastquay", "Ltd", true).release());
        // The people go in after opening, as the lookup belongs to the opened document. release()
        // gives up ownership, so nothing here may delete the list afterwards.
        made->GetLookup()->SetList(NBKindCode("user"), people.release(), true);
        return made;
    }();
    return document;
}

// An empty initialiser gives an empty list, not a null pointer, which is how the first shot says
// that there are no web sessions.
std::unique_ptr<CNBDropdownData> Sessions(
    std::initializer_list<std::pair<int32_t, const char*>> rows) {
    auto sessions = std::make_unique<CNBDropdownData>();
    for (const auto& [id, name] : rows) {
        sessions->InsertItem(-1, id, name);
    }
    return sessions;
}

const NBShotRegistrar kTwoSessions("shell", "CActiveUsersDialog", "two-sessions", [] {
    auto dialog = std::make_unique<CActiveUsersDialog>(nullptr);
    dialog->SetLogoutRight(true);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto& users = static_cast<CActiveUsersDialog&>(shown);
        users.SetSessionLists(Sessions({}), Sessions({{-1, "Administrator"}, {27, "Bo Ng"}}));
        auto* list = qobject_cast<QListWidget*>(NBFindControl(&shown, 1121));
        // Administrator sorts before Bo Ng, so row 1 is Bo Ng. That is a session other than the
        // own -1, so together with the logout right the picture shows Logout enabled.
        list->item(1)->setSelected(true);
    };
    return shot;
});

// The recipients stay with the dialog that shows them.
CAdvDynamicArray& Recipients() {
    // Allocated once and never deleted, so the pointer given to a dialog stays valid however long
    // the dialog is kept. Both mail shots share the list.
    static CAdvDynamicArray* ids = new CAdvDynamicArray(4);
    return *ids;
}

const NBShotRegistrar kTwoRecipients("shell", "CSendMailDlg", "two-recipients", [] {
    CDBDoc* document = MailProject();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    // Drops the ids another shot may have left in the shared list.
    Recipients().RemoveAllItems();
    // Added as 8, then 5, but shown as Ann Lee above Dunmore Shipping, because the dialog sorts
    // its rows by name.
    NBAppendId(Recipients(), 8);
    NBAppendId(Recipients(), 5);
    auto dialog = std::make_unique<CSendMailDlg>(nullptr);
    dialog->SetTarget(document, &Recipients());
    // Subject and message have to be set before the first show, which copies them into the edits.
    dialog->SetSubject("Crane 4 is back in service");
    dialog->SetMessage("The repairs are done.\r\nBerth 2 opens again on Monday.");
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kUsersOnly("shell", "CGetMailRecipientsDlg", "users-only", [] {
    CDBDoc* document = MailProject();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    Recipients().RemoveAllItems();
    // Bo Ng counts as listed already, so the dialog leaves him out of the people on offer.
    NBAppendId(Recipients(), 6);
    auto dialog = std::make_unique<CGetMailRecipientsDlg>(nullptr);
    dialog->SetTarget(document, &Recipients(), true);
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        // 1021 is the customers check box, which starts ticked. The click clears it and refills
        // the list, leaving Ann Lee and Carla Ortiz.
        qobject_cast<QAbstractButton*>(NBFindControl(&shown, 1021))->click();
    };
    return shot;
});

}  // namespace nb_small_dialogs_shots
