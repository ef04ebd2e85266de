#pragma once
// For tests whose scripted peer stands in for a project that asks for
// electronic signatures: the connect answer, the signature options of the
// logon answer, and the check of a signature's password ("right" passes).

#include <memory>
#include <string>
#include <utility>

#include "common/time/date_time.h"
#include "common/wire/connect_messages.h"
#include "messages/projects/project_messages.h"
#include "model/items/electronic_signature.h"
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
