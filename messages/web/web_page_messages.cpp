/*
 * Resets the workflow selection and lets a page answer take over a request's header without taking
 * its type.
 */
#include "messages/web/web_page_messages.h"

#include <algorithm>

bool CNBReqWebConfigWorkflowBase::Init() {
    m_nSelectedId = 0;
    m_nSelectedTransitionId = 0;
    m_bSelectionPresent = false;
    m_nTabPage = 0;
    return true;
}

CNBWebPageResponse::CNBWebPageResponse(int16_t type, std::span<const int16_t> answers)
    : CNBRequestResponse(type), m_answers(answers) {}

CNBWebPageResponse::CNBWebPageResponse(int16_t type, std::span<const int16_t> answers,
                                       const CNBRequest& request)
    : CNBWebPageResponse(type, answers) {
    CNBWebPageResponse::CopyHeaderFrom(request);
}

void CNBWebPageResponse::CopyHeaderFrom(const CNBRequest& request) {
    // The base copy may overwrite the type, so it is saved first and put back last: page 40 made
    // from request 41 stays 40. Otherwise the receiver would read the wrong message.
    const int16_t own = GetType();
    CNBRequestResponse::CopyHeaderFrom(request);
    SetType(own);
}

bool CNBWebPageResponse::IsResponseTo(const CNBRequest& request) const {
    return HasFlag(kMsgFlagResponse) && !HasFlag(kMsgFlagError) &&
           GetSequence() == request.GetSequence() &&
           std::ranges::find(m_answers, request.GetType()) != m_answers.end();
}
