#pragma once
// Opening and closing a user's session on a project, and what a logged-on
// client is handed before it opens a window: logon (4), logoff (5), the
// unhandled work-defects pair (6), the SOAP session data (180) and a user's
// logon name (292).
//
// A server-filled response lends the project's workflow from the cache and
// owns the copies it makes; a response read from the wire owns everything.
// Options and display settings go to clients in their client form.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/workflow/workflow_members.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/items/scc_file_record.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/record_list.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "model/workflow/defect_workflow.h"

enum : int16_t {
    kMsgTypeLogon = 4,
    kMsgTypeLogoff = 5,
    kMsgTypeWorkDefects = 6,
    kMsgTypeSoapInfo = 180,
    kMsgTypeGetUsername = 292,
};

// Bits of the logon flags.
enum : int16_t {
    kLogonFlagLoggedOn = 0x1,
    kLogonFlagMayAddIssues = 0x2,
    kLogonFlagMayUseTasks = 0x4,
};

class CNBRequestLogon : public CNBRequest {
public:
    CNBRequestLogon() : CNBRequest(kMsgTypeLogon) { Init(); }
    // For the logons that carry more after these members.
    explicit CNBRequestLogon(int16_t type) : CNBRequest(type) { CNBRequestLogon::Init(); }

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    // The end user's address as a log line may show it: CR, LF and every
    // other control byte dropped, so a peer cannot forge log lines.
    CNBString GetClientAddressForLog() const;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nProjectId);
        ar.Text(m_strUserName);
        ar.Secret(m_strPassword);
        ar.Text(m_strClientAddress);
        ar.Byte(m_bForce);
        ar.Byte(m_bAutoLogon);
        ar.Short(m_nClientLevel);
    }

    int32_t m_nProjectId = 0;
    CNBString m_strUserName;
    CNBString m_strPassword;
    // Sent by the web gateway and SOAP clients: the end user's address.
    CNBString m_strClientAddress;
    bool m_bForce = false;
    bool m_bAutoLogon = false;
    int16_t m_nClientLevel = 4;
};

// What the logon and SOAP information responses both carry, in the same
// order: the project's lookup and options, its source-control paths, the
// user's display settings and what the user's security group denies.
class CNBSessionDataMembers {
public:
    // Whether any object is only lent to the message.
    bool BorrowsSessionData() const;
    void ResetSessionData();

    template <class Ar>
    void SessionMembers(Ar& ar) {
        ar.Optional(m_lookup);
        ar.OptionalForClient(m_options);
        ar.Optional(m_sccPaths);
        ar.OptionalForClient(m_displaySettings);
        ar.Optional(m_deniedCommands);
        ar.Optional(m_deniedGlobalRights);
        ar.Optional(m_fieldSecurity);
    }

    NBHeld<CNBLookup> m_lookup;
    NBHeld<CNBDbOptions> m_options;
    NBHeld<SCCIProjectPathRecordList> m_sccPaths;
    NBHeld<CUserDisplaySettings> m_displaySettings;
    // Command ids the user's security group denies.
    NBHeld<CAdvDynamicArray> m_deniedCommands;
    NBHeld<CAdvDynamicArray> m_deniedGlobalRights;
    NBHeld<CFieldSecurityList> m_fieldSecurity;
};

class CNBRequestLogonResp : public CNBRequestResponse, public CNBSessionDataMembers {
public:
    CNBRequestLogonResp() : CNBRequestResponse(kMsgTypeLogon) {}
    explicit CNBRequestLogonResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nLogonFlags);
        ar.Long(m_nUserId);
        SessionMembers(ar);
        ar.Text(m_strProjectName);
        ar.Text(m_strUserDisplayName);
        ar.Optional(m_fieldDisplayNames);
        NBWorkflowMember(ar, m_workflow, NBWorkflowForm::kFull);
        ar.Optional(m_deniedEvents);
        ar.Record(m_lexicon);
    }

    int16_t m_nLogonFlags = 0;
    int32_t m_nUserId = 0;
    CNBString m_strProjectName;
    // The user's name as displayed.
    CNBString m_strUserDisplayName;
    NBHeld<CFieldDisplayNameLookupList> m_fieldDisplayNames;
    // Lent from the project cache by the server.
    NBHeld<CDefectWorkflow> m_workflow;
    // Event ids the user's security group denies.
    NBHeld<CAdvDynamicArray> m_deniedEvents;
    CUserLexiconInfo m_lexicon;
};

// Answered with a plain response.
using CNBRequestLogoff = CNBRequestWithoutMembers<kMsgTypeLogoff>;

// No server answers it; both classes keep its layout.
using CNBRequestWorkDefects = CNBRequestWithLong<kMsgTypeWorkDefects>;

class CNBRequestWorkDefectsResp : public CNBRequestResponse {
public:
    CNBRequestWorkDefectsResp() : CNBRequestResponse(kMsgTypeWorkDefects) {}
    explicit CNBRequestWorkDefectsResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nShort);
        if constexpr (Ar::kReading) {
            // The carriers' readers append.
            m_firstList.RemoveAll();
            m_secondList.RemoveAll();
        }
        ar.List(&m_firstList);
        for (int32_t& value : m_anLongs) {
            ar.Long(value);
        }
        for (int16_t& value : m_anShorts) {
            ar.Short(value);
        }
        ar.Byte(m_bFlag);
        ar.List(&m_secondList);
        ar.List(&m_recordList);
    }

    int16_t m_nShort = 0;
    CNBDropdownData m_firstList;
    int32_t m_anLongs[4] = {};
    int16_t m_anShorts[4] = {};
    bool m_bFlag = false;
    CNBDropdownData m_secondList;
    CNBRecordList m_recordList;
};

using CNBRequestSoapInfo = CNBRequestWithoutMembers<kMsgTypeSoapInfo>;

class CNBRequestSoapInfoResp : public CNBRequestResponse, public CNBSessionDataMembers {
public:
    CNBRequestSoapInfoResp() : CNBRequestResponse(kMsgTypeSoapInfo) {}
    explicit CNBRequestSoapInfoResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Long(m_nUserId);
        SessionMembers(ar);
        NBWorkflowMember(ar, m_workflow, NBWorkflowForm::kFull);
        ar.Text(m_strFirstText);
        ar.Text(m_strSecondText);
    }

    int32_t m_nUserId = 0;
    // Lent from the project cache by the server.
    NBHeld<CDefectWorkflow> m_workflow;
    // The issue server leaves both empty.
    CNBString m_strFirstText;
    CNBString m_strSecondText;
};

// The member is the record id of a user.
using CNBRequestGetUsername = CNBRequestWithLong<kMsgTypeGetUsername>;

class CNBRequestGetUsernameResp : public CNBRequestOneTextResp {
public:
    CNBRequestGetUsernameResp() : CNBRequestOneTextResp(kMsgTypeGetUsername) {}
    explicit CNBRequestGetUsernameResp(const CNBRequest& request)
        : CNBRequestOneTextResp(request) {}

    // Empty when the user has no logon name or the id is unknown.
    CNBString& GetUsername() { return m_strText; }
};
