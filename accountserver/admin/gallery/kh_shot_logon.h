#pragma once
// The account server administration program's shots: the gallery's one
// document, made before the first shot with the program's icons loaded (so
// NBKeyholmShotDoc() always answers), and its logon as "Administrator" to
// the gallery's account server (NIMBRA_TEST_KEYHOLM_PORT, the password in
// NIMBRA_TEST_ADMIN_PASSWORD) with the global user list fetched, as the
// logon dialog leaves the program. Shots register under
// kKeyholmAdminShotArea, which scripts/screenshots writes to
// <out>/keyholm-admin/.
//
//     const NBShotRegistrar kShot(kKeyholmAdminShotArea, "CKHUserViewDlg", "users", [] {
//         if (!NBKeyholmShotLogOn()) {
//             return NBShotWidget(nullptr);        // no server
//         }
//         return NBShotWidget(std::make_unique<CKHUserViewDlg>(&NBKeyholmShotDoc(), nullptr));
//     });

class CKHAdminDoc;

inline constexpr char kKeyholmAdminShotArea[] = "keyholm-admin";

CKHAdminDoc& NBKeyholmShotDoc();
// Logged on as Administrator with the user list in the document; kept once
// it worked. False without a server.
bool NBKeyholmShotLogOn();
