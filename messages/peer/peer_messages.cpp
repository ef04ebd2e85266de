/*
 * Returns the peer messages to their empty state, so that one object can be filled or read again.
 * Numbers go to 0 and the flag to false, the same values the header's initialisers give, and held
 * optional objects are let go, so that they are written as absent. Every Init here returns true.
 */
#include "messages/peer/peer_messages.h"

bool CNBRequestServerLogon::Init() {
    m_nProjectId = 0;
    m_strUserName.Empty();
    m_strPassword.Empty();
    return true;
}

bool CNBRequestServerFetchFullDefectDataForNBProIntegrationResp::Init() {
    m_rows.Reset();
    m_filters.Reset();
    m_columns.Reset();
    m_renamableFields.Reset();
    return true;
}

bool CNBRequestServerAttachSCMFileToDefectActions::Init() {
    // The list owns its entries, so they are deleted and not merely unlinked. A message written
    // right after this carries just a file count of 0.
    m_files.EmptyListAndDeleteContents();
    return true;
}

bool CNBRequestServerAttachSCMFileToDefectActionsResp::Init() {
    m_lockedFiles.Reset();
    return true;
}

bool CNBRequestServerFetchDefectListByFilterID::Init() {
    m_strUserName.Empty();
    m_nFilterId = 0;
    m_nUnused1 = 0;
    m_nUnused2 = 0;
    return true;
}

bool CNBRequestServerFetchDefectListByFilterIDResp::Init() {
    m_rows.Reset();
    m_columnLabels.Reset();
    m_renamableFields.Reset();
    return true;
}

bool CNBRequestServerFetchDefectFilterListResp::Init() {
    m_filters.Reset();
    return true;
}

bool CNBRequestServerFetchDefectEventForNBProIntegrationResp::Init() {
    m_fixEvent.Reset();
    return true;
}

bool CNBRequestServerFetchDefectSpecificDataForNBProIntegrationResp::Init() {
    m_bEventAllowed = false;
    m_lastEventDate.Clear();
    m_unusedDate.Clear();
    m_customFieldValues.Reset();
    return true;
}

bool CNBRequestServerSaveDefectEvent::Init() {
    m_nDefectRecordId = 0;
    m_event.Reset();
    return true;
}

bool CNBRequestServerDetailReport::Init() {
    m_nRecordKind = 0;
    m_fieldIds.RemoveAllItems();
    return true;
}

bool CNBRequestServerDetailReportResp::Init() {
    // The inherited string that GetReportText hands out by reference, so a reference kept by a
    // caller sees the text emptied too.
    m_strText.Empty();
    return true;
}

bool CNBRequestServerDefectAdd::Init() {
    m_nTicketId = 0;
    m_nUnused = 0;
    m_fieldValues.RemoveAll();
    return true;
}

bool CNBRequestServerDefectAddResp::Init() {
    m_nFirst = 0;
    m_nSecond = 0;
    return true;
}
