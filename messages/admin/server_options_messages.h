#pragma once
// The issue server's own settings as the administration program edits them:
// the server options, the three registry settings that apply at the next
// start (listening port, account-server port and address), the MAPI
// profiles, the platform, a trial connection to an account server, the
// account servers on the network and the check of a proposed server-database
// location.
//
// Two editing styles: 87 reads everything and 90 saves everything; or 144
// loads an editing copy into the session, 145 changes it by coded values,
// 147 saves it and 146 drops it.

#include <cstdint>

#include "accountserver/protocol/responding_servers.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/find/filter_messages.h"

enum : int16_t {
    kMsgTypeServerDbOptions = 87,
    kMsgTypeServerMAPIOptions = 88,
    kMsgTypeServerOSType = 89,
    kMsgTypeSaveServerDbOptions = 90,
    kMsgTypeAdminLoadEditServerDbOptions = 144,
    kMsgTypeAdminUpdateEditServerDbOptions = 145,
    kMsgTypeAdminCancelEditServerDbOptions = 146,
    kMsgTypeAdminSaveEditServerDbOptions = 147,
    kMsgTypeAdminTestConnection = 219,
    kMsgTypeAdminFindKeyholms = 242,
    kMsgTypeValidateServerDBLocationChanges = 313,
};

// The registry settings' values when none is set.
inline constexpr int16_t kDefaultServerPort = 99;
inline constexpr int16_t kDefaultAccountServerPort = 5100;
inline constexpr const char* kDefaultAccountServerAddress = "localhost";
// What this server reports as its kind; the administration program shows
// its connection and location pages for 1, 2 and 4.
inline constexpr int16_t kServerKindIssueServer = 1;

// Server platform: 1 on the Windows NT family, else 0.
enum : int16_t {
    kServerPlatformOther = 0,
    kServerPlatformNT = 1,
};

// Whether MAPI profiles were found; with any value but 0 the profile list is
// absent, and with 2-4 the options returned have MAPI mail switched off.
enum : int16_t {
    kMapiProfilesFound = 0,
    kMapiNotUsed = 1,
    kMapiLibraryMissing = 2,
    kMapiProfilesUnreadable = 3,
    kMapiNoProfiles = 4,
};

// The pages of the options sheet that 145 names.
enum : int32_t {
    kServerOptionsPageLogging = 1,
    kServerOptionsPageMail = 2,
    kServerOptionsPagePasswords = 3,
};

// The codes of 145's entries: the item id's four bytes spell the code on
// the wire. The check-box codes of a page are cleared before its entries
// apply, because a page sends only the boxes that are checked.
inline constexpr int32_t kServerOptionCodePort = NBWireOrderCode("PORT");
inline constexpr int32_t kServerOptionCodeAccountServerPort = NBWireOrderCode("KHPT");
inline constexpr int32_t kServerOptionCodeAccountServerAddress = NBWireOrderCode("KHAD");
inline constexpr int32_t kServerOptionCodeAdminPassword = NBWireOrderCode("SUPW");
inline constexpr int32_t kServerOptionCodeAdminPasswordConfirm = NBWireOrderCode("CSPW");
inline constexpr int32_t kServerOptionCheckBoxesLogging[] = {NBWireOrderCode("SLOG"),
                                                             NBWireOrderCode("SWRN")};
inline constexpr int32_t kServerOptionCheckBoxesMail[] = {
    NBWireOrderCode("MAPI"), NBWireOrderCode("PMAP"), NBWireOrderCode("SMTP"),
    NBWireOrderCode("PSMT"), NBWireOrderCode("ONEM")};
inline constexpr int32_t kServerOptionCheckBoxesPasswords[] = {NBWireOrderCode("UTEN")};

// Whether an entry's code is a password, which logs never show.
bool IsServerOptionPasswordCode(int32_t code);

// The choices of the options pages: log levels (ids 0-5), mail kinds
// (1 Internet, 2 MAPI) and intervals (ids 1-5).
void FillServerLogLevels(CNBDropdownData& levels);
void FillServerMailKinds(CNBDropdownData& kinds);
void FillServerIntervals(CNBDropdownData& intervals);

// The common response body and one int16: the platform (89) and a
// location check's result (313).
class CNBRequestOneShortResp : public CNBRequestResponse {
public:
    explicit CNBRequestOneShortResp(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBRequestOneShortResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override {
        m_nValue = 0;
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nValue);
    }

    int16_t m_nValue = 0;
};

using CNBRequestServerMAPIOptions = CNBRequestWithoutMembers<kMsgTypeServerMAPIOptions>;

class CNBRequestServerMAPIOptionsResp : public CNBRequestResponse {
public:
    CNBRequestServerMAPIOptionsResp() : CNBRequestResponse(kMsgTypeServerMAPIOptions) {}
    explicit CNBRequestServerMAPIOptionsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional16(m_profiles);
        ar.Short(m_nMapiStatus);
        ar.Text(m_strDefaultProfile);
    }

    // One item per profile, ids from 1 in MAPI's order; only with status 0.
    NBHeld<CNBDropdownData> m_profiles;
    int16_t m_nMapiStatus = kMapiProfilesFound;
    CNBString m_strDefaultProfile;
};

using CNBRequestServerOSType = CNBRequestWithoutMembers<kMsgTypeServerOSType>;

class CNBRequestServerOSTypeResp : public CNBRequestOneShortResp {
public:
    CNBRequestServerOSTypeResp() : CNBRequestOneShortResp(kMsgTypeServerOSType) {}
    explicit CNBRequestServerOSTypeResp(const CNBRequest& request)
        : CNBRequestOneShortResp(request) {}
};

// Changes the session's editing copy: one entry per changed value of a page,
// the id a code (kServerOptionCode..., else a code of the options record)
// and the text its value. Answered with a plain response.
class CNBRequestAdminUpdateEditServerDbOptions : public CNBRequest {
public:
    CNBRequestAdminUpdateEditServerDbOptions()
        : CNBRequest(kMsgTypeAdminUpdateEditServerDbOptions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    void AddValue(int32_t code, const char* value) { m_values.InsertItem(-1, code, value); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nPage);
        if constexpr (Ar::kReading) {
            m_values.RemoveAll();  // the carrier's reader appends
        }
        ar.List(&m_values);
    }

    int32_t m_nPage = 0;
    CNBDropdownData m_values;
};

using CNBRequestAdminCancelEditServerDbOptions =
    CNBRequestWithoutMembers<kMsgTypeAdminCancelEditServerDbOptions>;
using CNBRequestAdminSaveEditServerDbOptions =
    CNBRequestWithoutMembers<kMsgTypeAdminSaveEditServerDbOptions>;

// A trial connection and server logon to an account server before its
// address is saved; answered with a plain response. Only administration
// sessions may send it (the handler checks), since it connects anywhere.
class CNBRequestAdminTestConnection : public CNBRequest {
public:
    CNBRequestAdminTestConnection() : CNBRequest(kMsgTypeAdminTestConnection) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strAddress);
        ar.Short(m_nPort);
        ar.Secret(m_strConnectionPassword);
    }

    CNBString m_strAddress;
    int16_t m_nPort = 0;
    // Sent in the account-server logon.
    CNBString m_strConnectionPassword;
};

using CNBRequestAdminFindKeyholms = CNBRequestWithoutMembers<kMsgTypeAdminFindKeyholms>;

// The account servers that answered the discovery probe, each once.
class CNBRequestAdminFindKeyholmsResp : public CNBRequestResponse {
public:
    CNBRequestAdminFindKeyholmsResp() : CNBRequestResponse(kMsgTypeAdminFindKeyholms) {}
    explicit CNBRequestAdminFindKeyholmsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.List(&m_servers);
    }

    CKHRespondingServerList m_servers;
};
