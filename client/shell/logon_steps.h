#pragma once
// What the logon dialog, the project switch and the windowless test client
// do alike once the server answered a logon: the project opened into a new
// document, the expired password changed, what a logon remembers saved, and
// a refusal shown.
//
//     std::unique_ptr<CDBDoc> document = NBOpenLoggedOnProject(id, *answer, backend);
//     if (document != nullptr) {
//         NBRememberLogon(prefs, user, password, id, projectName);
//     }

#include <cstdint>
#include <memory>

#include "common/nb_string.h"

class CDBDoc;
class CGeneralPrefs;
class CNBBackendServer;
class CNBRequestLogonResp;
class QWidget;

// A new document opened on the answer; when it refuses the answer the
// reason is shown, the session logged off and the result is null.
std::unique_ptr<CDBDoc> NBOpenLoggedOnProject(int32_t projectId, CNBRequestLogonResp& answer,
                                              CNBBackendServer& backend);
// Runs the password dialog on the connection; true, with the new password,
// once the server took one.
bool NBChangeExpiredPassword(QWidget* parent, CNBBackendServer& backend, CNBString& password);
// The stored logon and the project's name, then the preferences saved.
void NBRememberLogon(CGeneralPrefs& prefs, const CNBString& user, const CNBString& password,
                     int32_t projectId, const CNBString& projectName);
// The server's text of the last failure, else the back end's status text.
void NBShowBackendFailure(CNBBackendServer& backend);
