#pragma once
// For tests whose scripted peer stands in for a project (that may ask for
// electronic signatures): the connect answer, the test project's logon
// answer, the signature options of a logon answer, and the check of a
// signature's password ("right" passes).

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "common/wire/connect_messages.h"
#include "messages/projects/project_messages.h"
#include "messages/session/logon_messages.h"
#include "model/items/electronic_signature.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "tests/support/scripted_peer.h"

inline constexpr char kNBSignaturePassword[] = "right";
inline constexpr char kNBSignatureServersText[] = "0123456789abcdef0123456789abcdef";

inline CNBScriptedPeer::Reply NBPeerReply(std::unique_ptr<CNBRequest> message) {
    CNBScriptedPeer::Reply reply;
    reply.m_messages.push_back(std::move(message));
    return reply;
}

// The one project, "Default".
inline CNBScriptedPeer::Reply NBPeerConnectAnswer(CNBRequest& request) {
    auto answer = std::make_unique<CNBRequestConnectResp>(request);
    answer->GetList().AddItemSorted(1, "Default");
    return NBPeerReply(std::move(answer));
}

// User 1 on the test project's lookup, nothing denied, no field security;
// options as the caller sets them.
inline CNBScriptedPeer::Reply NBPeerTestProjectLogon(
    CNBRequest& request, const std::function<void(CNBDbOptions&)>& options = {}) {
    auto answer = std::make_unique<CNBRequestLogonResp>(request);
    answer->m_nUserId = 1;
    nb_lookup_test::NBTestProject project;
    CNBReqBuffer wire;
    project.lookup.WriteToReqBuffer(wire);
    wire.RewindToBody();
    answer->m_lookup.Make().ReadFromReqBuffer(wire);
    CNBDbOptions& made = answer->m_options.Make();
    if (options) {
        options(made);
    }
    answer->m_displaySettings.Make();
    answer->m_deniedCommands.Make(4);
    answer->m_deniedEvents.Make(4);
    answer->m_deniedGlobalRights.Make(4);
    answer->m_fieldSecurity.Make();
    return NBPeerReply(std::move(answer));
}

// Signatures of the component only, as the project's options set them.
inline void NBSetSignatureOptions(CNBDbOptions& options, bool audit, bool required,
                                  int32_t maxAttempts) {
    options.SetFlag(kOptAuditTrailEnabled, audit);
    options.SetFlag(kOptSignaturesRequired, required);
    options.SetFlag(kOptSignatureComponentOnly, true);
    options.SetNumber(kOptMaxSignatureAttempts, maxAttempts);
}

// The server's signature (signed 5 March of the year at 10:30) for the
// right password, a failing status for any other.
inline CNBScriptedPeer::Reply NBPeerSignatureAnswer(CNBRequest& request, int32_t year) {
    auto& check = dynamic_cast<CNBRequestValidateSignature&>(request);
    auto answer = std::make_unique<CNBRequestValidateSignatureResp>(request);
    if (std::string(check.m_strPassword.GetText()) == kNBSignaturePassword) {
        CElectronicSignature& signature = answer->m_object.Make();
        signature.SetSignatureText(kNBSignatureServersText);
        CHVDateTime when;
        when.SetDateTime(year, 3, 5, 10, 30, 0);
        signature.SetDateSigned(when);
    } else {
        answer->SetStatus(1);
    }
    return NBPeerReply(std::move(answer));
}
