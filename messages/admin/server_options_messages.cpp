/*
 * Supplies the fixed parts of the server option messages: the codes that belong to each options
 * page, the choices of its drop-downs and the default state of each message. The fill functions
 * share one template that numbers texts by their position. The Init methods put members back to
 * the defaults their declarations give, and the two options answers build on one common Init
 * before resetting what they add.
 */
#include "messages/admin/server_options_messages.h"

#include "messages/message_texts.h"

// The arrays are static, so the returned span stays valid after the call. A page number outside
// the three cases gives an empty span, and a loop over it does nothing.
std::span<const int32_t> ServerOptionCheckBoxCodes(int32_t page) {
    static constexpr int32_t kLogging[] = {NBWireOrderCode("SLOG"), NBWireOrderCode("SWRN")};
    static constexpr int32_t kMail[] = {NBWireOrderCode("MAPI"), NBWireOrderCode("PMAP"),
                                        NBWireOrderCode("SMTP"), NBWireOrderCode("PSMT"),
                                        NBWireOrderCode("ONEM")};
    static constexpr int32_t kPasswords[] = {NBWireOrderCode("UTEN")};
    switch (page) {
        case kServerOptionsPageLogging:
            return kLogging;
        case kServerOptionsPageMail:
            return kMail;
        case kServerOptionsPagePasswords:
            return kPasswords;
        default:
            return {};
    }
}

// The check-box codes are a separate set: PSMT is a check box, SPWD a password. A new password
// code has to be added here to be recognised.
bool IsServerOptionPasswordCode(int32_t code) {
    return code == kServerOptionCodeAdminPassword ||
           code == kServerOptionCodeAdminPasswordConfirm || code == kServerOptionCodeSmtpPassword ||
           code == kServerOptionCodeMapiPassword || code == kServerOptionCodeAccountServerPassword;
}

namespace {

// An item's id is its position plus firstId, so reordering a text table changes what an id means.
// With firstId 1, two texts get ids 1 and 2.
template <size_t N>
void FillChoices(CNBDropdownData& data, const std::array<const char*, N>& texts, int32_t firstId) {
    // Without this, a second fill would append the same ids again.
    data.RemoveAll();
    for (size_t i = 0; i < N; ++i) {
        data.InsertItem(-1, firstId + static_cast<int32_t>(i), texts[i]);
    }
}

}  // namespace

void FillServerLogLevels(CNBDropdownData& levels) {
    // Level ids start at 0 because "No Logging" is itself a level; the other two lists start at 1.
    FillChoices(levels, nb_server_admin_texts::kLogLevels, 0);
}

void FillServerMailKinds(CNBDropdownData& kinds) {
    FillChoices(kinds, nb_server_admin_texts::kMailKinds, 1);
}

void FillServerIntervals(CNBDropdownData& intervals) {
    FillChoices(intervals, nb_server_admin_texts::kIntervals, 1);
}

bool CNBRequestServerMAPIOptionsResp::Init() {
    m_profiles.Reset();
    m_nMapiStatus = kMapiProfilesFound;
    m_strDefaultProfile.Empty();
    return true;
}

bool CNBRequestAdminUpdateEditServerDbOptions::Init() {
    m_nPage = 0;
    m_values.RemoveAll();
    return true;
}

bool CNBRequestAdminTestConnection::Init() {
    m_strAddress.Empty();
    m_nPort = 0;
    m_strConnectionPassword.Empty();
    return true;
}

bool CNBRequestAdminFindKeyholmsResp::Init() {
    m_servers.EmptyListAndDeleteContents();
    return true;
}

bool CNBServerOptionsAnswer::Init() {
    m_options.Reset();
    m_mapiProfiles.Reset();
    m_nServerPort = kDefaultServerPort;
    m_bServerFlag = false;
    m_nEventLogKind = kEventLogNone;
    m_nMapiStatus = kMapiProfilesFound;
    m_nAccountServerPort = kDefaultAccountServerPort;
    m_strAccountServerAddress = kDefaultAccountServerAddress;
    m_connections.RemoveAll();
    m_nextLocation.Clear();
    m_nServerPlatform = kServerPlatformWindows;
    m_strUnused.Empty();
    return true;
}

bool CNBRequestServerDbOptionsResp::Init() {
    // The override hides the base version, so it must be called by name; otherwise ports, options
    // and connections would keep their earlier values.
    CNBServerOptionsAnswer::Init();
    m_dataSources.DeleteAll();
    m_currentLocation.Clear();
    return true;
}

bool CNBRequestSaveServerDbOptions::Init() {
    m_options.Reset();
    // An unset port is 99 here, not 0.
    m_nServerPort = kDefaultServerPort;
    m_nAccountServerPort = kDefaultAccountServerPort;
    m_strAccountServerAddress = kDefaultAccountServerAddress;
    m_connections.RemoveAll();
    m_nextLocation.Clear();
    return true;
}

bool CNBRequestAdminLoadEditServerDbOptionsResp::Init() {
    CNBServerOptionsAnswer::Init();
    m_logLevels.RemoveAll();
    m_mailKinds.RemoveAll();
    m_intervals.RemoveAll();
    m_bLocalAdministrator = false;
    m_bLocationChangePending = false;
    return true;
}

bool CNBRequestValidateServerDBLocationChanges::Init() {
    m_location.Clear();
    m_bSkipInUseCheck = false;
    m_bUnused = true;
    return true;
}
