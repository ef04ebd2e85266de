// The administration session's server options: the options sheet's working
// copies (load, update, cancel, save), the older read-all and save-all
// pair, the MAPI profiles and the trial account-server connection.

#include <cstdint>

#include "accountserver/protocol/keyholm_connection.h"
#include "common/dropdown_data.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "common/wire/port_text.h"
#include "messages/admin/server_options_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/serverdb/configurable_server_db.h"

namespace nb_admin_session_options {

constexpr const char kPortRefused[] = "The port must be a number from 1 to 65535.";
constexpr const char kOptionsNotSaved[] =
    "An error occurred on the server while saving the server options.";
constexpr const char kConnectionsNotSaved[] =
    "An error occurred on the server while saving the RDBMS connections.";
constexpr const char kRegistryNotWritten[] = "Error writing to Registry.";
constexpr const char kStoredPasswordElsewhere[] =
    "The stored keyholm password is only used with the stored keyholm address and port. Type "
    "the password to test another keyholm.";
constexpr const char kTestConnectionFailed[] =
    "Nimbra Pro server could not establish a test connection with the keyholm.";

// A port as a decimal text of 1 to 65535, nothing else.
bool ParsePortText(const char* text, int32_t& port) {
    // The out parameter is written only on success, so a caller can preload it with a default or
    // an old value and ignore a refusal. With port at 5150, the text "40000" makes it 40000, while
    // "70000", "8o8o" or an empty text return false and leave 5150.
    const int32_t value = NBReadPortText(text);
    if (value < 1) {
        return false;
    }
    port = value;
    return true;
}

// SetOptionFromKey takes the code with its first letter in the highest
// byte; 145 sends the letters in reading order.
int32_t OptionKeyOf(int32_t wireCode) {
    // The swap works on an unsigned value in place. For "SMTP" the wire code is 0x50544D53, with S
    // (0x53) in the lowest byte, and the key becomes 0x534D5450, with S in the highest.
    uint32_t key = static_cast<uint32_t>(wireCode);
    SwapBytes32(key);
    return static_cast<int32_t>(key);
}

// Each password of the received record that came back as the placeholder
// takes the stored one's value.
template <class T>
void KeepStoredSecrets(T& received, T& stored) {
    // Both records have the same type T, so index i names the same password in both lists, as long
    // as Secrets() lists them in a fixed order. The entries are pointers into the records, so the
    // assignment changes received itself. Run this before received is saved, or the placeholder
    // text would be stored as the password.
    auto secrets = received.Secrets();
    auto kept = stored.Secrets();
    for (size_t i = 0; i < secrets.size(); ++i) {
        if (secrets[i]->Equals(PasswordPlaceholder)) {
            secrets[i]->AssignString(*kept[i]);
        }
    }
}

// The MAPI part of 87, 88 and 144. options null (88): the selection is not
// asked. When MAPI cannot be loaded the options lose their MAPI selection.
int16_t FillMapiPart(CNBAdminServerLink* link, CServerDbOptions* options, CNBDropdownData& profiles,
                     CNBString& defaultProfile) {
    // The options passed in may be changed below: they can lose their MAPI selection or gain a
    // profile name. A caller that must keep its own options unchanged passes a copy, as
    // FillOptionsAnswer does.
    if (options != nullptr && !options->m_bMapiEnabled) {
        return kMapiNotUsed;
    }
    if (link == nullptr || !link->ListMapiProfiles(profiles, defaultProfile)) {
        if (options != nullptr) {
            options->m_bMapiEnabled = false;
        }
        // A link that fails may already have filled part of the list or the default, so both are
        // emptied and the missing-library status goes with no leftovers.
        profiles.RemoveAll();
        defaultProfile.Empty();
        return kMapiLibraryMissing;
    }
    if (options != nullptr) {
        // Options without a profile name take the default one, and the list's selection is not
        // touched. A profile that is already named is looked up by its text and becomes the
        // selected entry.
        if (options->m_strMapiProfile.IsEmpty()) {
            options->m_strMapiProfile.AssignString(defaultProfile);
        } else {
            profiles.SetSelection(profiles.FindIndexByText(options->m_strMapiProfile));
        }
    }
    return kMapiProfilesFound;
}

// The answer's options and profiles behind their flags, with the fixed
// members of both answers (87, 144).
void FillOptionsAnswer(CNBAdminServerLink* link, const CServerDbOptions& options,
                       CNBServerOptionsAnswer& answer) {
    // The MAPI step works on this copy. If the profiles cannot be listed, the answer shows MAPI
    // switched off while the caller's options, such as the sheet's working copy, keep their
    // selection for a later save.
    CServerDbOptions& shown = answer.m_options.Make();
    options.CopyTo(shown);
    CNBString defaultProfile;
    CNBDropdownData& profiles = answer.m_mapiProfiles.Make();
    answer.m_nMapiStatus = FillMapiPart(link, &shown, profiles, defaultProfile);
    // Make() has already marked the profiles as present, because FillMapiPart needs a list to
    // fill. Reset() takes that back, so the answer carries a profile list only with the status
    // kMapiProfilesFound.
    if (answer.m_nMapiStatus != kMapiProfilesFound) {
        answer.m_mapiProfiles.Reset();
    }
    answer.m_bServerFlag = true;
    answer.m_nEventLogKind = kEventLogUnixSystemLog;
    answer.m_nServerPlatform = kServerPlatformLinux;
}

}  // namespace nb_admin_session_options

using namespace nb_admin_session_options;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

// ------------------------------------------------------------ shared steps

void CNBAdminSession::CancelOptionsEdit() {
    // The ports and the address are plain members beside the edited objects and are reset here
    // with them. Loading a new edit and a successful save go through this method too, so no value
    // of one edit reaches the next.
    EndOptionsEdit();
    m_nEditedServerPort = 0;
    m_nEditedKeyholmPort = 0;
    m_strEditedKeyholmAddress.Empty();
}

// The location is cleared first, so without a link the caller gets a cleared location and not its
// previous content. A native location takes its directory from the server database. The cast of a
// null database gives null, and the directory is then left as the link filled it.
void CNBAdminSession::LoadStoredLocation(CServerDbLocation& location) {
    location.Clear();
    if (m_pLink != nullptr) {
        m_pLink->LoadServerDbLocation(location);
    }
    auto* serverDb = dynamic_cast<CConfigurableBackendServerDb*>(GetServerDB());
    if (location.m_nType == CServerDbLocation::kNative && serverDb != nullptr) {
        serverDb->GetDefaultServerDbDirectory(location.m_strDirectory);
    }
}

// Compares what is stored for the next start with what the server runs on now. Without a link, or
// when the running location cannot be had, the answer is false: no change is reported that could
// not be established.
bool CNBAdminSession::IsLocationChangePending(const CServerDbLocation& stored) {
    CServerDbLocation running;
    return m_pLink != nullptr && m_pLink->GetRunningServerDbLocation(running) &&
           stored.DiffersFrom(running, false);
}

// Reads what the next start will use. The plain name is asked only when the Reboot name cannot be
// read, so a Reboot value that is present but empty hides the plain one. An empty RebootServerPort
// over ServerPort "5000" therefore gives the default port, not 5000.
void CNBAdminSession::ReadRebootSettings(int32_t& serverPort, int32_t& keyholmPort,
                                         CNBString& keyholmAddress) {
    const auto read = [this](const char* name) {
        CNBString value;
        if (m_pLink == nullptr ||
            !m_pLink->ReadSetting((std::string("Reboot") + name).c_str(), value)) {
            value.Empty();
            if (m_pLink != nullptr) {
                m_pLink->ReadSetting(name, value);
            }
        }
        return value;
    };
    // The defaults must be set before parsing: ParsePortText leaves its target alone when the text
    // is empty or out of range, and that is how the default survives an unusable setting.
    serverPort = kDefaultServerPort;
    keyholmPort = kDefaultAccountServerPort;
    ParsePortText(read("ServerPort").GetText(), serverPort);
    ParsePortText(read("KeyholmPort").GetText(), keyholmPort);
    keyholmAddress = read("KeyholmAddress");
    if (keyholmAddress.IsEmpty()) {
        keyholmAddress = kDefaultAccountServerAddress;
    }
}

bool CNBAdminSession::CheckLocalPasswordChange(const CNBString& newPassword,
                                               const CNBString& confirmation, CNBString& message) {
    // The program cannot compare a typed text with the stored hash: it sends
    // the new password as the placeholder and the typed current one as the
    // confirmation. That one comparison is made against the hash; the
    // other branches need no current password.
    CNBString current;
    // The current password stays empty unless the typed confirmation really matches the stored
    // hash. A confirmation that is itself the placeholder is not a typed password and is left out.
    // The database is tested for null before it is asked to validate.
    if (newPassword.Equals(PasswordPlaceholder) && !confirmation.IsEmpty() &&
        !confirmation.Equals(PasswordPlaceholder) && GetServerDB() != nullptr &&
        GetServerDB()->ValidateSuperUserPassword(confirmation.GetText())) {
        current.AssignString(confirmation);
    }
    return current.CheckPasswordConfirmation(newPassword, confirmation, &message);
}

// Saves in a fixed order: location, options, RDBMS connections, then the registry values. An error
// in the first three returns at once, and whatever was saved before it stays saved. The status is
// 23 for a refused location, 12 for options or connections, 26 for the registry, or whatever
// StoreServerDbLocation returns. A null serverPort leaves the server's port setting unwritten.
uint8_t CNBAdminSession::SaveServerSettings(CServerDbOptions& options,
                                            CNBDbRDBMSConnectionList& connections,
                                            const CServerDbLocation& location,
                                            const int32_t* serverPort, int32_t keyholmPort,
                                            const CNBString& keyholmAddress, CNBString& message) {
    CServerDbLocation stored;
    LoadStoredLocation(stored);
    // An unchanged location is neither validated nor stored again, so saving other options does
    // not depend on the database location passing its check.
    if (location.DiffersFrom(stored, false)) {
        if (ValidateServerDbLocationChange(location, false, message) != 0) {
            return 23;
        }
        const uint8_t status = StoreServerDbLocation(location, message);
        if (status != 0) {
            return status;
        }
    }
    // This return also covers a missing link, which is why the registry writes further down use
    // m_pLink without testing it.
    if (m_pLink == nullptr || !m_pLink->SaveServerOptions(options)) {
        message = kOptionsNotSaved;
        return 12;
    }
    if (GetServerDB() == nullptr || !GetServerDB()->SaveRDBMSConnectionList(&connections)) {
        message = kConnectionsNotSaved;
        return 12;
    }
    uint8_t status = 0;
    // A failed write does not stop the following ones. Status and message are set by the first
    // failure and kept: if the server port and the address both fail, the text for the port is the
    // one reported.
    const auto write = [&](const char* name, const CNBString& value) {
        CNBString error;
        if (m_pLink->WriteSetting(name, value, error)) {
            return true;
        }
        if (status == 0) {
            status = 26;
            message = error.IsEmpty() ? CNBString(kRegistryNotWritten) : error;
        }
        return false;
    };
    CNBString text;
    if (serverPort != nullptr) {
        write("RebootServerPort", text.SetInt(*serverPort));
    }
    // The link takes over the port, and below it the address, only after its own write succeeded,
    // so the running server does not use a value that was not stored. The server port has no such
    // step and waits for the next start.
    if (write("RebootKeyholmPort", text.SetInt(keyholmPort))) {
        m_pLink->TakeOverKeyholmPort(keyholmPort);
    }
    if (write("RebootKeyholmAddress", keyholmAddress)) {
        m_pLink->TakeOverKeyholmAddress(keyholmAddress);
    }
    return status;
}

// ------------------------------------------------------------ 87, 88 and 90

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminServerDbOptionsRequest(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestServerDbOptionsResp>(request);
    CServerDbOptions options;
    // This older request reads the stored options directly and does not look at the sheet's
    // working copies, so an open edit is neither shown nor changed by it.
    if (GetServerDB() == nullptr || !GetServerDB()->ReadServerDbOptions(options)) {
        return Finish(std::move(response), 255);
    }
    FillOptionsAnswer(m_pLink, options, *response);
    int32_t serverPort = 0;
    int32_t keyholmPort = 0;
    ReadRebootSettings(serverPort, keyholmPort, response->m_strAccountServerAddress);
    // The port travels in a signed 16-bit field, so ports above 32767 look negative there: 40000
    // is carried as -25536. The conversion helpers belong on both ways; comparing the raw field
    // with a port number would fail for such ports.
    response->m_nServerPort = NBPortOnWire(serverPort);
    response->m_nAccountServerPort = NBPortOnWire(keyholmPort);
    if (!GetServerDB()->ReadAllRDBMSConnectionsIntoList(&response->m_connections)) {
        return Finish(std::move(response), 255);
    }
    ListODBCDataSources(response->m_dataSources);
    // Two locations go out: the stored one, which the next start will use, and the one the server
    // runs on now. They differ while a changed location waits for a restart.
    LoadStoredLocation(response->m_nextLocation);
    if (m_pLink != nullptr) {
        m_pLink->GetRunningServerDbLocation(response->m_currentLocation);
    }
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminServerMAPIOptionsRequest(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestServerMAPIOptionsResp>(request);
    CServerDbOptions options;
    // The selection stays null when the stored options cannot be read. The profiles are then
    // listed without asking whether MAPI is selected, and the request still answers 0. Changes
    // FillMapiPart makes to the options end with this local object.
    CServerDbOptions* selection = nullptr;
    if (GetServerDB() != nullptr && GetServerDB()->ReadServerDbOptions(options)) {
        selection = &options;
    }
    CNBDropdownData& profiles = response->m_profiles.Make();
    response->m_nMapiStatus =
        FillMapiPart(m_pLink, selection, profiles, response->m_strDefaultProfile);
    if (response->m_nMapiStatus != kMapiProfilesFound) {
        response->m_profiles.Reset();
    }
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminSaveServerDbOptionsRequest(
    CNBRequest& request) {
    auto* save = dynamic_cast<CNBRequestSaveServerDbOptions*>(&request);
    if (save == nullptr) {
        return nullptr;
    }
    CHalvornServerDB* serverDb = GetServerDB();
    CServerDbOptions storedOptions;
    CNBDbRDBMSConnectionList storedConnections;
    CServerDbOptions* received = save->m_options.GetOwned();
    // Everything stored is read before anything is written, since the placeholders can only be
    // resolved from it. A request that carries no options ends here with 255 as well.
    if (received == nullptr || serverDb == nullptr ||
        !serverDb->ReadServerDbOptions(storedOptions) ||
        !serverDb->ReadAllRDBMSConnectionsIntoList(&storedConnections)) {
        return Answer(request, 255);
    }
    CServerDbOptions& options = *received;
    KeepStoredSecrets(options, storedOptions);
    // Connection lists count from 1. Each received connection is paired with the stored one of the
    // same record ID, and its password is kept only while the definition still names the same
    // identity: a changed user name leaves the password empty.
    for (ArrayIndexT i = 1; i <= save->m_connections.GetCount(); ++i) {
        CNBDbRDBMSConnection* connection = save->m_connections.GetConnectionAt(i);
        if (connection != nullptr) {
            CNBAdminSession::KeepSecretOfSameIdentity(
                *connection, storedConnections.FindConnection(connection->GetRecordID()));
        }
    }
    CServerDbLocation storedLocation;
    LoadStoredLocation(storedLocation);
    // The location's password must be settled before SaveServerSettings, which validates and
    // stores the location as it is handed over.
    CNBAdminSession::KeepSecretOfSameIdentity(save->m_nextLocation, &storedLocation);
    // The local administrator may not move the server's own port.
    const int32_t serverPort = NBPortFromWire(save->m_nServerPort);
    CNBString message;
    const uint8_t status = SaveServerSettings(options, save->m_connections, save->m_nextLocation,
                                              m_bLocalAdministrator ? nullptr : &serverPort,
                                              NBPortFromWire(save->m_nAccountServerPort),
                                              save->m_strAccountServerAddress, message);
    return Answer(request, status, status != 0 ? message.GetText() : nullptr);
}

// ------------------------------------------------------------ the options sheet

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminLoadEditServerDbOptions(
    CNBRequest& request) {
    auto response = StartAnswer<CNBRequestAdminLoadEditServerDbOptionsResp>(request);
    response->m_bLocalAdministrator = m_bLocalAdministrator;
    CHalvornServerDB* serverDb = GetServerDB();
    // Only the first load reads the database and the registry. Later loads return the open working
    // copies with the updates made so far, until a cancel or a successful save ends the edit.
    if (m_pEditedOptions == nullptr) {
        auto options = std::make_unique<CServerDbOptions>();
        auto connections = std::make_unique<CNBDbRDBMSConnectionList>();
        // Options and connections are read into local objects first, so a failed read answers 255
        // without leaving a half-opened edit in the session.
        if (serverDb == nullptr || !serverDb->ReadServerDbOptions(*options) ||
            !serverDb->ReadAllRDBMSConnectionsIntoList(connections.get())) {
            return Finish(std::move(response), 255);
        }
        // This has to come before the members are filled, because it resets the edit's state and
        // would otherwise wipe the values just loaded.
        CancelOptionsEdit();
        m_pEditedOptions = std::move(options);
        m_pEditedConnections = std::move(connections);
        ReadRebootSettings(m_nEditedServerPort, m_nEditedKeyholmPort, m_strEditedKeyholmAddress);
        m_pEditedLocation = std::make_unique<CServerDbLocation>();
        LoadStoredLocation(*m_pEditedLocation);
        m_pEditedLocation->WriteMembersToReqBuffer(m_locationSnapshot);
    }
    if (m_pEditedLocation == nullptr) {
        return Finish(std::move(response), 255);
    }
    FillOptionsAnswer(m_pLink, *m_pEditedOptions, *response);
    response->m_nServerPort = NBPortOnWire(m_nEditedServerPort);
    response->m_nAccountServerPort = NBPortOnWire(m_nEditedKeyholmPort);
    response->m_strAccountServerAddress = m_strEditedKeyholmAddress;
    if (m_pEditedConnections != nullptr) {
        response->m_connections.CopyFrom(*m_pEditedConnections);
    }
    m_pEditedLocation->CopyTo(response->m_nextLocation);
    CServerDbLocation stored;
    LoadStoredLocation(stored);
    // The pending flag compares the stored location with the running one. A location changed in
    // the open edit but not yet saved does not count.
    response->m_bLocationChangePending = IsLocationChangePending(stored);
    FillServerLogLevels(response->m_logLevels);
    FillServerMailKinds(response->m_mailKinds);
    FillServerIntervals(response->m_intervals);
    return Finish(std::move(response), 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminUpdateEditServerDbOptions(
    CNBRequest& request) {
    auto* update = dynamic_cast<CNBRequestAdminUpdateEditServerDbOptions*>(&request);
    if (update == nullptr) {
        return nullptr;
    }
    if (m_pEditedOptions == nullptr) {
        return Answer(request, 7);
    }
    // A page sends only the boxes that are ticked.
    for (int32_t code : ServerOptionCheckBoxCodes(update->m_nPage)) {
        // Clearing comes before the loop over the values, which sets the ticked boxes again. In
        // the other order each tick would be lost, and without the clearing an unticked box could
        // not be switched off.
        m_pEditedOptions->ClearFlagFromKey(OptionKeyOf(code));
    }
    // Status and message hold the first refusal. The remaining values are still applied, so an
    // update answered with 23 may have changed other fields of the working copy.
    uint8_t status = 0;
    CNBString message;
    // An absent pair leaves the password as it is.
    CNBString newPassword(PasswordPlaceholder);
    CNBString confirmation;
    for (int32_t i = 1; i <= update->m_values.GetCount(); ++i) {
        const int32_t code = update->m_values.GetItemId(i);
        const CNBString* value = update->m_values.GetItemTextPtr(i);
        const CNBString text = value != nullptr ? *value : CNBString();
        if (code == kServerOptionCodePort || code == kServerOptionCodeAccountServerPort) {
            int32_t& edited =
                code == kServerOptionCodePort ? m_nEditedServerPort : m_nEditedKeyholmPort;
            // A typo must not make the next start listen on port 0.
            if (!ParsePortText(text.GetText(), edited) && status == 0) {
                status = 23;
                message = kPortRefused;
            }
        } else if (code == kServerOptionCodeAccountServerAddress) {
            m_strEditedKeyholmAddress = text;
        } else if (code == kServerOptionCodeAdminPassword) {
            newPassword = text;
        } else if (code == kServerOptionCodeAdminPasswordConfirm) {
            confirmation = text;
        } else if (!(IsServerOptionPasswordCode(code) && text.Equals(PasswordPlaceholder))) {
            m_pEditedOptions->SetOptionFromKey(OptionKeyOf(code), text.GetText());
        }
    }
    // The pair is checked after the loop because its two values may arrive in either order. If
    // neither arrived, the placeholder and the empty confirmation pass the check and the password
    // stays as it is.
    if (update->m_nPage == kServerOptionsPagePasswords) {
        CNBString refusal;
        if (!CheckLocalPasswordChange(newPassword, confirmation, refusal)) {
            if (status == 0) {
                status = 23;
                message = refusal;
            }
        } else {
            // Hashed when the sheet is saved.
            m_pEditedOptions->m_strLocalAdminPassword.AssignUnlessPlaceholder(newPassword);
        }
    }
    return Answer(request, status, status != 0 ? message.GetText() : nullptr);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminCancelEditServerDbOptions(
    CNBRequest& request) {
    // Answers 0 whether or not an edit is open, so a repeated cancel is no error.
    CancelOptionsEdit();
    return Answer(request, 0);
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminSaveEditServerDbOptions(
    CNBRequest& request) {
    if (m_pEditedOptions == nullptr || m_pEditedLocation == nullptr) {
        return Answer(request, 7);
    }
    // Stands in when the edit has no connection list, since SaveServerSettings takes the list by
    // reference.
    CNBDbRDBMSConnectionList none;
    CNBString message;
    const uint8_t status = SaveServerSettings(
        *m_pEditedOptions, m_pEditedConnections != nullptr ? *m_pEditedConnections : none,
        *m_pEditedLocation, &m_nEditedServerPort, m_nEditedKeyholmPort, m_strEditedKeyholmAddress,
        message);
    if (status != 0) {
        // The edit stays open for another try.
        return Answer(request, status, message.GetText());
    }
    CancelOptionsEdit();
    return Answer(request, 0);
}

// ------------------------------------------------------------ 219

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminTestConnection(
    CNBRequest& request) {
    auto* test = dynamic_cast<CNBRequestAdminTestConnection*>(&request);
    if (test == nullptr) {
        return nullptr;
    }
    // The program shows a stored password as the placeholder: trying it
    // tries the stored one, but only against the account server it is
    // stored for, so no administrator can send it to a host of their own.
    CNBString password(test->m_strConnectionPassword);
    if (password.Equals(PasswordPlaceholder)) {
        int32_t serverPort = 0;
        int32_t storedPort = 0;
        CNBString storedAddress;
        // The comparison uses the values the next start will use, Reboot names before plain ones,
        // so a plain setting that a Reboot value replaces does not count as the stored keyholm.
        ReadRebootSettings(serverPort, storedPort, storedAddress);
        if (NBPortFromWire(test->m_nPort) != storedPort ||
            test->m_strAddress.CompareString(storedAddress, true) != 0) {
            LogServerMessage(kLogUnusualActivity, kTestConnectionFailed, 0, kServerDbName,
                             GetLoginText().GetText());
            return Answer(request, 16, kStoredPasswordElsewhere);
        }
        CServerDbOptions stored;
        if (GetServerDB() == nullptr || !GetServerDB()->ReadServerDbOptions(stored)) {
            return Answer(request, 255);
        }
        password.AssignString(stored.m_strAccountServerPassword);
    }
    CNBKeyholmConnection connection;
    if (connection.HandleSendRequestToServer(test->m_strAddress.GetText(),
                                             NBPortFromWire(test->m_nPort), &password)) {
        return Answer(request, 0);
    }
    // The attempt has failed at this point, so a last status of 0 must not be passed on: the
    // program would take it for success. It becomes 16, and the connection's own error text goes
    // with it.
    uint8_t status = connection.GetLastStatus();
    // 4 would read as a wrong administrator password in the program.
    if (status == 4 || status == 0) {
        status = 16;
    }
    LogServerMessage(kLogUnusualActivity, kTestConnectionFailed, 0, kServerDbName,
                     GetLoginText().GetText());
    return Answer(request, status, connection.GetLastErrorText().GetText());
}
