#pragma once
// The administration program's shots: the gallery's one CNimbraAdminApp,
// made before the first shot (so NBAdminApp() always answers), and its logon
// to the gallery's issue server (NIMBRA_TEST_SERVER_PORT) as the logon
// dialog leaves the program: connected as the administration program,
// logged on, its flags set. Shots register under kAdminShotArea, which
// scripts/screenshots writes to <out>/admin/.
//
//     const NBShotRegistrar kShot(kAdminShotArea, "CLogDlg", "1000", [] {
//         if (!NBAdminShotLogOn(false)) {
//             return NBShotWidget(nullptr);        // no server
//         }
//         ...
//     });

inline constexpr char kAdminShotArea[] = "admin";

// Logged on as the local administrator (NIMBRA_TEST_LOCAL_ADMIN_PASSWORD),
// the restricted mode, or as "Administrator"
// (NIMBRA_TEST_ADMIN_PASSWORD), whom the local administrator first names an
// administrator when the server has none. A session in the other mode is
// logged off first; one in the asked mode is kept. False without a server.
bool NBAdminShotLogOn(bool localAdministrator);
// Logged off and disconnected, for a shot that shows the program before
// its logon.
void NBAdminShotLogOff();
