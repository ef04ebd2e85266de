/*
 * Restores the mail, selection, report, export and XML import messages to the defaults their
 * members start with, so that a reused message carries nothing over.
 */
#include "messages/mail/mail_messages.h"

bool CNBRequestSendEmail::Init() {
    m_userIds.RemoveAllItems();
    m_strSubject = "";
    m_strBody = "";
    return true;
}

bool CNBRequestGetEmailTemplateListResp::Init() {
    m_templates.Reset();
    m_lock.Reset();
    m_nMAPI = 0;
    return true;
}

bool CNBRequestSaveEmailTemplateList::Init() {
    m_templates.Reset();
    return true;
}

bool CNBRequestSaveSelectedList::Init() {
    m_nKind = 0;
    m_nOperation = 0;
    m_ids.RemoveAllItems();
    return true;
}

bool CNBRequestGetNextPrevSelected::Init() {
    m_nKind = 0;
    m_nCurrentId = 0;
    // 1 means forward, so a message left at its defaults asks for the next record.
    m_nDirection = 1;
    return true;
}

bool CNBRequestDynamicReportHTML::Init() {
    m_nKind = 0;
    m_nReportKind = 0;
    m_strCookie = "";
    m_strGatewayAddress = "";
    m_ids.RemoveAllItems();
    return true;
}

bool CNBRequestDynamicReportHTMLResp::Init() {
    m_nFeatureFlags = 0;
    m_strPage = "";
    return true;
}

bool CNBRequestGetExportRecordList::Init() {
    m_nKind = 0;
    m_nUnusedLong = 0;
    m_nUnusedShort = 1;
    m_fieldIds.RemoveAllItems();
    m_ids.RemoveAllItems();
    return true;
}

bool CNBRequestGetExportRecordListResp::Init() {
    m_recordList.Reset();
    return true;
}

bool CNBRequestImportXMLFile::Init() {
    // The base resets its own transfer fields first. The constructor calls this Init as well, so
    // it must not rely on earlier values.
    CNBRequestFileTransfer::Init();
    m_nValidateOnly = 0;
    m_nFirstOption = 0;
    m_nSecondOption = 1;
    m_signature.Reset();
    return true;
}

bool CNBRequestExportRecords::Init() {
    m_bSelectedOnly = false;
    m_nExportOption = 0;
    // Reset leaves no array held, so GetTables and GetIds return null again, as when none was
    // sent.
    m_tables.Reset();
    m_ids.Reset();
    return true;
}
