#include "model/options/password_options.h"

#include "common/req_buffer.h"

bool CNBPasswordOptions::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadMembers(*this, buffer);
}

bool CNBPasswordOptions::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

void CNBPasswordOptions::Clear() {
    m_nMinLength = 0;
    m_nMinLetters = 0;
    m_nMinDigits = 0;
    m_nMinOther = 0;
    m_bNotUserName = 0;
    m_bNotContainNames = 0;
    m_nRuleValue1 = 0;
    m_nRuleValue2 = 0;
    m_nReuseDays = 0;
}
