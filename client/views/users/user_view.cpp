// The user window: the person view over the user kind, its frame, its own
// pages' templates and its registration.

#include "client/views/users/user_view.h"

#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/resources.h"
#include "model/items/tracked_item.h"
#include "model/reports/report.h"

namespace nb_user_view {

// Kept in a named namespace, so the name cannot clash with another source file's constants. The
// window's constructor loads the icon through it.
constexpr int32_t kIconUserWindow = 408;

// Each row ties a caption to the control that shows one statistic, and its ids are the Statistics
// page ids from the header. The last login row has 0 where the others name a label control, as the
// header declares none for it.
constexpr SPersonStatRow kStatistics[] = {
    {0, "Last logged in:", kIdUserLastLogin, EPersonStat::kLastLogin},
    {kIdUserReportedLabel, "%DFUP_L% reported by user:", kIdUserReported, EPersonStat::kReported},
    {kIdUserAssignedLabel, "%DFUP_L% currently assigned to user:", kIdUserAssigned,
     EPersonStat::kAssigned},
    {kIdUserClosedLabel, "%DFUP_L% closed by user:", kIdUserClosed, EPersonStat::kClosed},
    {kIdUserLastReportedLabel, "Last reported a %DFLS_L%:", kIdUserLastReported,
     EPersonStat::kLastReported},
};

}  // namespace nb_user_view

// Turns the shared person view into a user view. The view's constructor and the Statistics page
// builder both read this one object, so they work from the same rows. Values are matched to
// members by position: two bare false entries look alike, so a reordered struct could change their
// meaning and still build.
const SPersonViewKind kUserViewKind = {
    kItemKindUser,
    false,
    NBFindStringResource(kStringUser),
    "Add_users.html",
    "Edit_users.html",
    "View_users.html",
    kUserAddressTemplate,
    kUserStatisticsTemplate,
    nb_user_view::kStatistics,
    kIdUserPercentNote,
    false,
    kUserSettingsLoggedIn,
    kReportShowUsers,
    CLocalOptions::kUser,
    NBFindStringResource(kStringUsers),
};

CUserView::CUserView() : CPersonView(kUserViewKind) {}

// Only prepares the frame; the window is opened later by a separate Open() call. The view gets the
// address of the caller's document, not a copy.
CUserViewWindow::CUserViewWindow(CHVDoc& document) : CItemDlgBase(document) {
    SetViewTemplateId(kUserViewTemplate);
    SetPositionValueName(kUserPositionName);
    SetIcon(NBLoadIcon(nb_user_view::kIconUserWindow));
    m_view.SetOpeningDocument(&document);
}

// m_view is a member held by value, so it is destroyed before the base frame. Being a Qt widget,
// it leaves its parent as it goes, and the parent does not delete it a second time.
CUserViewWindow::~CUserViewWindow() = default;

void NBRegisterUserItemWindow() {
    NBRegisterTemplate(kUserViewTemplate, {"User", QSize(376, 280), NBBuildPersonViewHeader});
    NBRegisterPersonPageTemplates();
    NBRegisterTemplate(kUserAddressTemplate, {"", QSize(348, 190), [](QWidget& page) {
                                                  NBBuildPersonAddressPage(page, false);
                                              }});
    NBRegisterTemplate(kUserStatisticsTemplate,
                       {"", QSize(348, 190),
                        [](QWidget& page) { NBBuildPersonStatisticsPage(page, kUserViewKind); }});
    // The creator ignores its second argument and returns a new window that has not been opened;
    // the caller takes it over.
    NBGetWindowFactory().SetItemCreator(
        kItemKindUser, [](CHVDoc& document, int32_t) { return new CUserViewWindow(document); });
}
