#pragma once
// The outgoing mail queue of the administration program: listing the queued
// messages (91) and deleting them or sending them again (92). The checks
// any connection may ask, with or without a session: whether the issue
// server reaches the account server (263) and whether its server database
// is initialised (286), and the echoed test message (-8739).

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/message_members.h"
#include "model/mail/mail_message.h"

enum : int16_t {
    kMsgTypeTesting = -8739,
    kMsgTypeMailList = 91,
    kMsgTypeMailProcess = 92,
    kMsgTypeVerifyKeyholmConnection = 263,
    kMsgTypeVerifyServerDbInited = 286,
};

// The server database's state when it is initialised.
enum : int32_t {
    kServerDbInited = 1,
    // Not initialised, and no status flag says why.
    kServerDbNoStatusFlag = 2,
};

// Actions on queued mail.
enum : uint8_t {
    kMailProcessRetry = 0,
    kMailProcessDelete = 1,
};

using CNBRequestTesting = CNBRequestWithoutMembers<kMsgTypeTesting>;

// What the connection thread echoes: the defaults and status 0.
class CNBRequestTestingResp : public CNBRequestResponse {
public:
    CNBRequestTestingResp() : CNBRequestResponse(kMsgTypeTesting) {}
    explicit CNBRequestTestingResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nValue);
        ar.Text(m_strText);
        NBHeldList(ar, m_dropdown);
    }

    int32_t m_nValue = 0;
    CNBString m_strText;
    // -1 on the wire when none is held.
    NBHeld<CNBDropdownData> m_dropdown;
};

using CNBRequestMailList = CNBRequestWithoutMembers<kMsgTypeMailList>;

class CNBRequestMailListResp : public CNBRequestResponse {
public:
    CNBRequestMailListResp() : CNBRequestResponse(kMsgTypeMailList) {}
    explicit CNBRequestMailListResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional16(m_messages);
    }

    // The whole queue with its recipients; none after a failed read.
    NBHeld<CNBMailMessageList> m_messages;
};

// Answered by a plain response; without ids, status 255.
class CNBRequestMailProcess : public CNBRequest {
public:
    CNBRequestMailProcess() : CNBRequest(kMsgTypeMailProcess) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional16(m_ids);
        ar.Byte(m_nAction);
    }

    // Record ids of queued messages.
    NBHeld<CAdvDynamicArray> m_ids;
    uint8_t m_nAction = kMailProcessRetry;
};

// Answered by a plain response: 0 when the account server is reached, 127
// when not.
using CNBRequestVerifyKeyholmConnection = CNBRequestWithoutMembers<kMsgTypeVerifyKeyholmConnection>;
using CNBRequestVerifyServerDbInited = CNBRequestWithoutMembers<kMsgTypeVerifyServerDbInited>;

// m_nValue: kServerDbInited, or with status 199 the server database's
// status flags (kServerDbNoStatusFlag when none is set).
class CNBRequestVerifyServerDbInitedResp : public CNBRequestOneLongResp {
public:
    CNBRequestVerifyServerDbInitedResp()
        : CNBRequestOneLongResp(kMsgTypeVerifyServerDbInited, kServerDbInited) {}
    explicit CNBRequestVerifyServerDbInitedResp(const CNBRequest& request)
        : CNBRequestOneLongResp(request, kServerDbInited) {}
};
