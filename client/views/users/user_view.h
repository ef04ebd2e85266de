#pragma once
// The user window: CUserViewWindow (the frame, template 148) and CUserView,
// the person view over a project user. Users and customers share one view;
// a user's window differs in its Address and Statistics pages, its texts and
// a new user's scope (global when the logged-on user may make global users).
//
//     NBRegisterUserItemWindow();   // templates and the 'user' item creator
//     document.OpenItemWindow(kItemKindUser, kItemModeAdd, nullptr, 1, false, nullptr);

#include <cstdint>

#include "client/issues/customer_view.h"
#include "client/windows/items/item_dlg_base.h"

enum : int32_t {
    kUserViewTemplate = 148,
    kUserAddressTemplate = 150,
    kUserStatisticsTemplate = 152,
};

// Controls of the Statistics page (152).
enum : int32_t {
    kIdUserLastLogin = 1056,
    kIdUserReported = 1057,
    kIdUserAssigned = 1058,
    kIdUserClosed = 1061,
    kIdUserLastReported = 1063,
    kIdUserReportedLabel = 2227,
    kIdUserAssignedLabel = 2228,
    kIdUserClosedLabel = 2231,
    kIdUserLastReportedLabel = 2233,
    kIdUserPercentNote = 2235,
};

constexpr char kUserPositionName[] = "UserViewPos";
constexpr char kUserSettingsLoggedIn[] =
    "This user is logged in to Nimbra Pro. Display settings cannot be modified.";

extern const SPersonViewKind kUserViewKind;

class CUserView : public CPersonView {
    Q_OBJECT

public:
    CUserView();
};

class CUserViewWindow : public CItemDlgBase {
public:
    explicit CUserViewWindow(CHVDoc& document);
    ~CUserViewWindow() override;

    TView* GetView() override { return &m_view; }
    CUserView& View() { return m_view; }

private:
    CUserView m_view;
};

// The user window's templates and the window manager's creator for 'user'.
void NBRegisterUserItemWindow();
