// Screenshots of the user conflicts list, half decided, and of the
// resolution of a user-name conflict with its red frame.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "model/users/user_conflict.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/projects/conflict_resolution_dlg.h"
#include "serveradmin/projects/conflicts_dlg.h"

namespace nb_conflicts_shots {

// Plain text for one side of a conflict. MakeShotConflict copies it into a CHVUser, so one braced
// list per side is enough to describe a case.
struct SShotUser {
    const char* login;
    const char* first;
    const char* last;
    const char* email;
};

// Builds a conflict with both users filled in by the same steps and sets no resolution, so a
// caller that wants a decided one sets it on the result before handing it to the list.
std::unique_ptr<CNBUserConflict> MakeShotConflict(int32_t kind, const char* project,
                                                  const SShotUser& projectUser,
                                                  const SShotUser& globalUser) {
    auto conflict = std::make_unique<CNBUserConflict>();
    conflict->SetKind(kind);
    conflict->SetProject(project);
    const auto fill = [](CHVUser& user, const SShotUser& from) {
        user.SetLoginName(from.login);
        user.SetFirstName(from.first);
        user.SetLastName(from.last);
        auto* email = new CEmail;
        email->SetText(from.email);
        user.AddEmail(email);
    };
    fill(conflict->GetProjectUser(), projectUser);
    fill(conflict->GetGlobalUser(), globalUser);
    return conflict;
}

// The shots' conflicts live as long as the program.
CNBUserConflictList& ShotConflicts() {
    // Filled on the first call only. The count check keeps a second shot from adding the three
    // conflicts again, and both shots work on the same objects.
    static CNBUserConflictList conflicts;
    if (conflicts.GetEntryCount() == 0) {
        conflicts.AddConflict(MakeShotConflict(kUserConflictSameLogin, "Helpdesk",
                                               {"jsmith", "John", "Smith", "john@example.com"},
                                               {"jsmith", "Jane", "Smithers", "jane@example.com"}));
        // The logins mbrown and maria.b differ while first and last name agree, which fits the
        // kind. This is the one entry given a resolution, so the list has decided and undecided
        // rows.
        auto names = MakeShotConflict(kUserConflictSameNames, "Helpdesk",
                                      {"mbrown", "Maria", "Brown", "maria@example.com"},
                                      {"maria.b", "Maria", "Brown", "mb@example.org"});
        names->SetResolution(kUserResolutionMerge, nullptr, nullptr, nullptr, 2);
        conflicts.AddConflict(std::move(names));
        // Only the last name Khan and the mail address agree here; login and first name differ.
        conflicts.AddConflict(MakeShotConflict(kUserConflictSameLastNameAndEmail, "Web Store",
                                               {"pkhan", "Priya", "Khan", "support@example.com"},
                                               {"skhan", "Sami", "Khan", "support@example.com"}));
    }
    return conflicts;
}

// The list is handed over before it is filled, and row 0 can be selected only once the rows exist.
NBShotWidget ConflictsShot() {
    auto dialog = std::make_unique<CConflictsDlg>(nullptr);
    dialog->SetConflicts(&ShotConflicts());
    dialog->FillConflictList();
    dialog->UpdateContinueButton();
    dialog->GetList().SelectItem(0);
    return NBShotWidget(std::move(dialog));
}

NBShotWidget ResolutionShot() {
    auto dialog = std::make_unique<CConflictResolutionDlg>(nullptr);
    dialog->SetConflict(ShotConflicts().GetAt(1));
    dialog->ShowConflict();
    return NBShotWidget(std::move(dialog));
}

// These constants are constructed at program start and are handed the functions without calling
// them, so no dialog is built at that point.
const NBShotRegistrar kConflicts(kAdminShotArea, "CConflictsDlg", "", ConflictsShot);
const NBShotRegistrar kResolution(kAdminShotArea, "CConflictResolutionDlg", "username",
                                  ResolutionShot);

}  // namespace nb_conflicts_shots
