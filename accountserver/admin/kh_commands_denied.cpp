#include "accountserver/admin/kh_commands_denied.h"

#include "common/nb_string.h"

namespace kh_commands_denied {
constexpr char kFull[] = "";
constexpr char kUserAdministration[] = "2";
constexpr char kNone[] = "1,2";
}  // namespace kh_commands_denied

bool IsFullAccess(const CNBString& commandsDenied) {
    return commandsDenied.IsEmpty();
}

bool IsUserAdministrationAccess(const CNBString& commandsDenied) {
    return commandsDenied == kh_commands_denied::kUserAdministration;
}

void SetFullAccess(CNBString& commandsDenied) {
    commandsDenied.Assign(kh_commands_denied::kFull);
}

void SetUserAdministrationAccess(CNBString& commandsDenied) {
    commandsDenied.Assign(kh_commands_denied::kUserAdministration);
}

void SetNoAccess(CNBString& commandsDenied) {
    commandsDenied.Assign(kh_commands_denied::kNone);
}

KHSecurityRight KHSecurityRightOf(const CNBString& commandsDenied) {
    if (IsFullAccess(commandsDenied)) {
        return kKHRightManageAll;
    }
    if (IsUserAdministrationAccess(commandsDenied)) {
        return kKHRightManageGlobalUsers;
    }
    return kKHRightCannotLogin;
}

const char* KHCommandsDeniedOf(int32_t right) {
    switch (right) {
        case kKHRightManageAll:
            return kh_commands_denied::kFull;
        case kKHRightManageGlobalUsers:
            return kh_commands_denied::kUserAdministration;
        default:
            return kh_commands_denied::kNone;
    }
}
