#include "messages/lists/server_check_messages.h"

bool CNBRequestTestingResp::Init() {
    m_nValue = 0;
    m_strText.Empty();
    m_dropdown.Reset();
    return true;
}

bool CNBRequestMailListResp::Init() {
    m_messages.Reset();
    return true;
}

bool CNBRequestMailProcess::Init() {
    m_ids.Reset();
    m_nAction = kMailProcessRetry;
    return true;
}
