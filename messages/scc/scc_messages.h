#pragma once
// The project's source-control integration data: fetched (60), with the
// configuration's record lock when the client edits it, and saved (59).
//
// The fetch response has no common response body: its members follow the
// session id directly, and a failure shows only in the header's error bit.

#include <cstdint>

#include "common/held_object.h"
#include "common/wire/message.h"
#include "model/items/record_lock.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"

enum : int16_t {
    kMsgTypeSaveSCCIConfigurationData = 59,
    kMsgTypeGetSCCIConfigurationData = 60,
};

// Answered with a plain response.
class CNBRequestSaveSCCIConfigurationData : public CNBRequest {
public:
    CNBRequestSaveSCCIConfigurationData() : CNBRequest(kMsgTypeSaveSCCIConfigurationData) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_sccPaths);
        ar.Optional(m_sccOptions);
        ar.Optional(m_displaySettings);
    }

    NBHeld<SCCIProjectPathRecordList> m_sccPaths;
    NBHeld<CNBSccSpecificDbOptions> m_sccOptions;
    NBHeld<CUserDisplaySettings> m_displaySettings;
};

class CNBRequestGetSCCIConfigurationData : public CNBRequest {
public:
    CNBRequestGetSCCIConfigurationData() : CNBRequest(kMsgTypeGetSCCIConfigurationData) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bLock);
    }

    // The client opens the configuration for editing: the server locks it.
    bool m_bLock = false;
};

class CNBRequestGetSCCIConfigurationDataResp : public CNBRequestResponse {
public:
    CNBRequestGetSCCIConfigurationDataResp()
        : CNBRequestResponse(kMsgTypeGetSCCIConfigurationData) {}
    explicit CNBRequestGetSCCIConfigurationDataResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    // No status or message text travels. The user's own source-control
    // password goes as stored: the client's source-control logon uses it.
    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_sccPaths);
        ar.Optional(m_sccOptions);
        ar.Optional(m_displaySettings);
        ar.Optional(m_recordLock);
    }

    NBHeld<SCCIProjectPathRecordList> m_sccPaths;
    // Filled from the project options.
    NBHeld<CNBSccSpecificDbOptions> m_sccOptions;
    NBHeld<CUserDisplaySettings> m_displaySettings;
    // Another session's lock on the configuration, when the request asked
    // for it.
    NBHeld<CRecordLock> m_recordLock;
};
