#pragma once
// A global user's rights in the administration program are the commands
// denied to him, a comma-separated text of command numbers: "" may
// administer everything, "2" may only manage global users, "1,2" may not
// log on to the program. The user dialog, the users window and the
// connection read and write the rights only through these.

#include <cstdint>

class CNBString;

bool IsFullAccess(const CNBString& commandsDenied);
bool IsUserAdministrationAccess(const CNBString& commandsDenied);
void SetFullAccess(CNBString& commandsDenied);
void SetUserAdministrationAccess(CNBString& commandsDenied);
void SetNoAccess(CNBString& commandsDenied);

// The user dialog's three security rights, its radio buttons' ids.
enum KHSecurityRight : int32_t {
    kKHRightCannotLogin = 0,
    kKHRightManageGlobalUsers = 1,
    kKHRightManageAll = 2,
};

// The right a text gives; any text other than "" and "2" gives none.
KHSecurityRight KHSecurityRightOf(const CNBString& commandsDenied);
// The text that stores a right; an unknown right stores none.
const char* KHCommandsDeniedOf(int32_t right);
