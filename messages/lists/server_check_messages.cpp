#include "messages/lists/server_check_messages.h"

bool CNBRequestTestingResp::Init() {
    m_nValue = 0;
    m_strText.Empty();
    // A held carrier stays, emptied (a lent one is left to its owner): it
    // still goes out, with no items.
    if (m_dropdown) {
        m_dropdown.Make();
    }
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
