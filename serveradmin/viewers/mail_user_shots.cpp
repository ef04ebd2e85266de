// Screenshots of the mail queue, with a message selected whose recipients
// show one refused address, and of the server users, loaded from the
// gallery's server. The gallery's queue is empty (its server sends nothing),
// so the queue shown is made here.

#include <memory>

#include <QItemSelectionModel>

#include "client/gallery/shot_registry.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "common/time/date_time.h"
#include "model/mail/mail_message.h"
#include "model/users/hv_user.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/viewers/mail_dlg.h"
#include "serveradmin/viewers/user_dlg.h"

namespace nb_mail_user_shots {

// One line of the sample table. The queued time is kept as storage text, in which the date's
// digits run straight into the time without a separator.
struct SQueued {
    const char* subject;
    int16_t tries;
    const char* queued;
};

// Builds three messages with the record ids 1, 2 and 3. All of them get the same three recipients,
// so whichever is selected shows one refused address next to two others.
std::unique_ptr<CNBMailMessageList> SampleQueue() {
    static constexpr SQueued kQueued[] = {
        {"Issue 1042 was assigned to you", 3, "2026123109:15:00"},
        {"Issue 1043 changed state to Fixed", 1, "2026123111:42:00"},
        {"Nightly report: open issues by project", 5, "2026123123:00:00"},
    };
    auto queue = std::make_unique<CNBMailMessageList>();
    int32_t id = 1;
    for (const SQueued& queued : kQueued) {
        auto* message = new CNBMailMessage;
        message->SetRecordID(id++);
        message->SetSubject(queued.subject);
        message->SetNumOfTries(queued.tries);
        CHVDateTime when;
        when.SetFromStorageText(queued.queued, true);
        message->SetSent(when);
        // AddRecipient returns the recipient it has just added, so the refusal is marked on this
        // one alone.
        message->AddRecipient("Kim Adams", "kim.adams@example.org", kMailAddressInternet, 1)
            ->SetCouldNotSend(true);
        message->AddRecipient("Lee Brown", "lee.brown@example.org", kMailAddressInternet, 1);
        // A second mail type, so that the recipients do not all show the same type text.
        message->AddRecipient("Support desk", "support", kMailAddressMAPI, 1);
        queue->AddItem(message);
    }
    return queue;
}

// The dialog is filled by hand and not run through DoModal, which would load the queue from the
// server in place of the sample.
const NBShotRegistrar kMail(kAdminShotArea, "CMailDlg", "", [] {
    auto dialog = std::make_unique<CMailDlg>(nullptr);
    dialog->TakeQueue(SampleQueue());
    dialog->FillMessages();
    NBShotWidget shot(std::move(dialog));
    // The dialog has been moved into the shot, so the local pointer is null by now. The callback
    // captures nothing and works on the widget it is given.
    shot.afterShow = [](QWidget& widget) {
        CCustomListCtrl& messages = *static_cast<CMailDlg&>(widget).GetMessageList();
        messages.setCurrentIndex(messages.Model().index(0, 0));
        // Replaces whatever was selected with the whole first row. The recipients shown are those
        // of the selected row, so without this step their list would have nothing to show.
        messages.selectionModel()->select(
            messages.Model().index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    return shot;
});

// The gallery's account server knows its Administrator only, whom the
// gallery made an administrator: the available users are added here.
std::unique_ptr<CHVUserList> WithSampleUsers(const CHVUserList& loaded) {
    static constexpr const char* kNames[][2] = {
        {"Kim", "Adams"}, {"Lee", "Brown"}, {"Sam", "Carter"}, {"Alex", "Diaz"}};
    // The loaded list is const and still held by the dialog, so the sample users go into a copy.
    std::unique_ptr<CHVUserList> users = loaded.CreateCopy();
    // The new users get the ids 9001 to 9004. They must not match a loaded user's, because the
    // dialog finds users by record id when it moves them.
    int32_t id = 9001;
    for (const auto& name : kNames) {
        auto* user = new CHVUser;
        user->SetRecordID(id++);
        user->SetFirstName(name[0]);
        user->SetLastName(name[1]);
        user->SetLoginName(name[0]);
        users->AddItem(user);
    }
    return users;
}

const NBShotRegistrar kUsers(kAdminShotArea, "CUserDlg", "", [] {
    auto dialog = std::make_unique<CUserDlg>(nullptr);
    // The log-on has to come first, since loading asks the server. If either fails, the shot is
    // returned without a widget.
    if (!NBAdminShotLogOn(false) || !dialog->LoadUsers()) {
        return NBShotWidget(nullptr);
    }
    // Both copies are made while the arguments are evaluated, before TakeUsers replaces the lists
    // they are read from.
    dialog->TakeUsers(dialog->GetAdministrators()->CreateCopy(),
                      WithSampleUsers(*dialog->GetAvailable()));
    dialog->FillLists();
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& widget) {
        CCustomListCtrl& available = *static_cast<CUserDlg&>(widget).GetAvailableList();
        available.setCurrentIndex(available.Model().index(1, 0));
        // Selecting a row also enables Add, through the selection signal that CUserDlg connects to
        // UpdateButtons.
        available.selectionModel()->select(
            available.Model().index(1, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    return shot;
});

}  // namespace nb_mail_user_shots
