/*
 * Init puts the source-control configuration messages back to their starting state, emptying the
 * held members and clearing the lock wish, and reports success.
 */
#include "messages/scc/scc_messages.h"

bool CNBRequestSaveSCCIConfigurationData::Init() {
    m_sccPaths.Reset();
    m_sccOptions.Reset();
    m_displaySettings.Reset();
    return true;
}

bool CNBRequestGetSCCIConfigurationData::Init() {
    m_bLock = false;
    return true;
}

bool CNBRequestGetSCCIConfigurationDataResp::Init() {
    m_sccPaths.Reset();
    m_sccOptions.Reset();
    m_displaySettings.Reset();
    m_recordLock.Reset();
    return true;
}
