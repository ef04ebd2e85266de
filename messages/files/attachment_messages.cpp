/*
 * Puts the two add requests back to their empty state, file-transfer members before their own.
 */
#include "messages/files/attachment_messages.h"

bool CNBRequestAddAttachment::Init() {
    CNBRequestFileTransfer::Init();
    m_nDefectId = 0;
    m_nReportedById = 0;
    return true;
}

bool CNBRequestAddEventAttachment::Init() {
    CNBRequestFileTransfer::Init();
    m_nUnused = 0;
    m_fieldValues.RemoveAll();
    return true;
}
