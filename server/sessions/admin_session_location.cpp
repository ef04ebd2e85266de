// The administration session's server-database location: the operations
// the options, location and conversion handlers share, the web pages that
// edit the working location, and the program's check, table creation and
// store.

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/server_options_messages.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/sessions/server_session_answers.h"
#include "serverbase/database/odbc_data_sources.h"
#include "serverbase/serverdb/configurable_server_db.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/serverdb/server_db_location_change.h"

namespace nb_admin_session_location {

constexpr uint8_t kNoWorkingLocation = 7;
constexpr uint8_t kLocationRefused = 23;
constexpr uint8_t kTablesNotCreated = 12;
constexpr uint8_t kLocationFailed = 16;

}  // namespace nb_admin_session_location

using namespace nb_admin_session_location;
using nb_server_session::Answer;
using nb_server_session::Finish;
using nb_server_session::StartAnswer;

bool CNBAdminSession::ListODBCDataSources(CNBStringList& names) {
    return ::ListODBCDataSources(names);
}

int16_t CNBAdminSession::ValidateServerDbLocationChange(const CServerDbLocation& location,
                                                        bool checkOtherServer, CNBString& message) {
    return ::ValidateServerDbLocationChange(location, checkOtherServer, message);
}

uint8_t CNBAdminSession::StoreServerDbLocation(const CServerDbLocation& location,
                                               CNBString& message) {
    ServerDbLocationSaver save;
    if (m_pLink != nullptr) {
        save = [this](const CServerDbLocation& saved, CNBString& reason) {
            return m_pLink->SaveServerDbLocation(saved, reason);
        };
    }
    return ::StoreServerDbLocation(
        location, save, dynamic_cast<CConfigurableBackendServerDb*>(GetServerDB()), message);
}

void CNBAdminSession::ApplyLocationFields(CServerDbLocation& location,
                                          const CNBDropdownData& fields,
                                          const CServerDbLocation& stored) {
    const CNBString* sent = nullptr;
    for (int32_t i = 1; i <= fields.GetCount(); ++i) {
        if (fields.GetItemId(i) == kLocationFieldPassword) {
            sent = fields.GetItemTextPtr(i);
        }
    }
    const bool keeps =
        sent != nullptr && (sent->Equals(PasswordPlaceholder) ||
                            !location.m_strPassword.DiffersFromMask(sent->GetText()));
    // Only the stored password needs guarding: one typed during this edit
    // may stand behind its mask.
    const bool holdsStored = location.m_strPassword.Equals(stored.m_strPassword);
    location.SetFromWebFields(fields);
    if (keeps && holdsStored &&
        !NamesSameConnection(location, location.m_nType, stored, stored.m_nType)) {
        location.m_strPassword.AssignString(*sent);
    }
}

bool CNBAdminSession::ReadLocationSnapshot(CServerDbLocation& location) {
    m_locationSnapshot.RewindToBody();
    location.Clear();
    return location.ReadMembersFromReqBuffer(m_locationSnapshot);
}

void CNBAdminSession::ResolveLocationPassword(CServerDbLocation& location) {
    CServerDbLocation stored;
    LoadStoredLocation(stored);
    KeepSecretOfSameIdentity(location, &stored);
}

// ------------------------------------------------------------ web pages

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebDispServerDbLocationPage(
    CNBRequest& request) {
    try {
        if (m_pEditedLocation == nullptr) {
            return Answer(request, kNoWorkingLocation);
        }
        auto response = StartAnswer<CNBReqAdminWebDispServerDbLocationPageResp>(request);
        m_pEditedLocation->CopyTo(response->m_location);
        ListODBCDataSources(response->m_dataSources);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebDispServerDbLocationPage");
        return Answer(request, kLocationFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebUpdateServerDbLocation(
    CNBRequest& request) {
    auto* update = dynamic_cast<CNBReqAdminWebUpdateServerDbLocation*>(&request);
    if (update == nullptr) {
        return nullptr;
    }
    try {
        CServerDbLocation stored;
        if (m_pEditedLocation == nullptr || !ReadLocationSnapshot(stored)) {
            return Answer(request, kNoWorkingLocation);
        }
        ApplyLocationFields(*m_pEditedLocation, update->m_fields, stored);
        return Answer(request, 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebUpdateServerDbLocation");
        return Answer(request, kLocationFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleAdminWebEndServerDbLocationEdit(
    CNBRequest& request) {
    auto* end = dynamic_cast<CNBReqAdminWebEndServerDbLocationEdit*>(&request);
    if (end == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBReqAdminWebEndServerDbLocationEditResp>(request);
        response->m_bFlag = m_bSetLocationSession;
        CServerDbLocation stored;
        if (m_pEditedLocation == nullptr || !ReadLocationSnapshot(stored)) {
            return Finish(std::move(response), kNoWorkingLocation);
        }
        if (!end->m_bSave) {
            stored.CopyTo(*m_pEditedLocation);
            return Finish(std::move(response), 0);
        }
        ApplyLocationFields(*m_pEditedLocation, end->m_fields, stored);
        CServerDbLocation& location = *m_pEditedLocation;
        response->m_nConnectionType = location.m_nType;
        // Unchanged values need no connection, unless the location is what
        // this session is for.
        if (!m_bSetLocationSession && !location.DiffersFrom(stored, true)) {
            response->m_nResult = 0;
            return Finish(std::move(response), 0);
        }
        CNBString message;
        response->m_nResult =
            ValidateServerDbLocationChange(location, !end->m_bSkipInUseCheck, message);
        const int16_t result = response->m_nResult;
        if (result != 0 && result != 2 && result != 3) {
            return Finish(std::move(response), kLocationRefused, message.GetText());
        }
        if (m_bSetLocationSession && result == 0) {
            const uint8_t status = StoreServerDbLocation(location, message);
            return Finish(std::move(response), status, status != 0 ? message.GetText() : nullptr);
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleAdminWebEndServerDbLocationEdit");
        return Answer(request, kLocationFailed);
    }
}

// ------------------------------------------------------------ the program

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleValidateServerDBLocationChanges(
    CNBRequest& request) {
    auto* validate = dynamic_cast<CNBRequestValidateServerDBLocationChanges*>(&request);
    if (validate == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBRequestValidateServerDBLocationChangesResp>(request);
        ResolveLocationPassword(validate->m_location);
        CNBString message;
        response->m_nValue = ValidateServerDbLocationChange(validate->m_location,
                                                            !validate->m_bSkipInUseCheck, message);
        if (response->m_nValue != 0) {
            return Finish(std::move(response), kLocationRefused, message.GetText());
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        CHalvornServerDB* serverDb = GetServerDB();
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleValidateServerDBLocationChanges", 0,
                           serverDb != nullptr ? serverDb->GetServerDirectory().GetText() : nullptr,
                           GetLoginText().GetText());
        return Answer(request, kLocationFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleCreateServerDbTablesOnRDBMS(
    CNBRequest& request) {
    auto* create = dynamic_cast<CNBRequestAdminCreateServerDbTablesOnRDBMS*>(&request);
    if (create == nullptr) {
        return nullptr;
    }
    try {
        auto response = StartAnswer<CNBRequestAdminCreateServerDbTablesOnRDBMSResp>(request);
        response->m_bLocationSession = m_bSetLocationSession;
        CServerDbLocation* location = &create->m_location;
        if (IsWebSession()) {
            location = create->m_nWorkingLocation == 0   ? m_pEditedLocation.get()
                       : create->m_nWorkingLocation == 1 ? m_pConversionDestination.get()
                                                         : nullptr;
            if (location == nullptr) {
                return Finish(std::move(response), kNoWorkingLocation);
            }
            location->m_nVendor = create->m_location.m_nVendor;
        } else {
            ResolveLocationPassword(*location);
        }
        CNBServerDbBuilder builder(false);
        builder.SetInsertDefaults(create->m_bInsertDefaultRecords);
        builder.SetLocation(*location);
        if (!builder.BuildServerDb()) {
            CNBString message;
            builder.GetMessages(message,
                                "There was an error in creating the server database tables on "
                                "the configured RDBMS.",
                                nullptr);
            return Finish(std::move(response), kTablesNotCreated, message.GetText());
        }
        return Finish(std::move(response), 0);
    } catch (...) {
        CHalvornServerDB* serverDb = GetServerDB();
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleCreateServerDbTablesOnRDBMS", 0,
                           serverDb != nullptr ? serverDb->GetServerDirectory().GetText() : nullptr,
                           GetLoginText().GetText());
        return Answer(request, kLocationFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleGetCurServDbLocationForEdit(
    CNBRequest& request) {
    try {
        auto response = StartAnswer<CNBReqGetCurServDbLocationForEditResp>(request);
        LoadStoredLocation(response->m_location);
        ListODBCDataSources(response->m_dataSources);
        response->m_bOtherLocationStored = IsLocationChangePending(response->m_location);
        return Finish(std::move(response), 0);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleGetCurServDbLocationForEdit");
        return Answer(request, kLocationFailed);
    }
}

std::unique_ptr<CNBRequestResponse> CNBAdminSession::HandleSaveServDbLocation(CNBRequest& request) {
    auto* save = dynamic_cast<CNBReqSaveServerDbLocation*>(&request);
    if (save == nullptr) {
        return nullptr;
    }
    try {
        ResolveLocationPassword(save->m_location);
        CNBString message;
        if (ValidateServerDbLocationChange(save->m_location, false, message) != 0) {
            return Answer(request, kLocationRefused, message.GetText());
        }
        CServerDbLocation stored;
        LoadStoredLocation(stored);
        if (!save->m_location.DiffersFrom(stored, true)) {
            return Answer(request, 0);
        }
        const uint8_t status = StoreServerDbLocation(save->m_location, message);
        return Answer(request, status, status != 0 ? message.GetText() : nullptr);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBAdminSession::HandleSaveServDbLocation");
        return Answer(request, kLocationFailed);
    }
}
