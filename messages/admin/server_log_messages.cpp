#include "messages/admin/server_log_messages.h"

#include "messages/message_texts.h"

bool CNBRequestDeleteLog::Init() {
    m_bDeleteAll = false;
    m_limit.Clear();
    m_strLimitText.Empty();
    return true;
}

bool CNBRequestDataBaseListResp::Init() {
    m_projects.Reset();
    m_pListed.reset();
    m_pListedProjectBytes.reset();
    m_bProjectPathsAllowed = false;
    m_bRDBMSProjectsDestroyable = false;
    m_bProjectsLoading = false;
    m_connections.RemoveAll();
    m_nServerKind = kAdminServerKind;
    m_strUnused.Empty();
    return true;
}

bool CNBRequestAddEditDataBase::Init() {
    m_projects.RemoveAll();
    return true;
}

bool CNBRequestCreateDataBase::Init() {
    m_nTemplateId = 0;
    m_bFromTemplate = false;
    m_bUnused = false;
    NBResetRecord(m_project);
    return true;
}

bool CNBRequestAdminFilteredLogList::Init() {
    m_nLogKind = 0;
    m_nFilterMode = 0;
    m_nPage = 0;
    m_nPageSize = 0;
    m_nSortColumn = 0;
    m_bDescending = false;
    return true;
}

bool CNBRequestAdminFilteredLogList::PassesFilter(int32_t kind) const {
    switch (m_nFilterMode) {
        case kLogFilterAndMoreSevere:
            return kind <= m_nLogKind;
        case kLogFilterAndLessSevere:
            return kind >= m_nLogKind;
        default:
            return kind == m_nLogKind;
    }
}

int32_t CNBRequestAdminFilteredLogList::GetListSortColumn() const {
    switch (m_nSortColumn) {
        case 2:
        case 3:
        case 4:
            return m_nSortColumn;
        case 5:
            return CNBLogMessageFilteredList::kSortUserName;
        case 6:
            return CNBLogMessageFilteredList::kSortDatabaseName;
        default:
            return CNBLogMessageFilteredList::kSortLogDate;
    }
}

bool CNBRequestAdminFilteredLogListResp::Init() {
    m_kinds.RemoveAll();
    m_modes.RemoveAll();
    m_nRecordCount = 0;
    m_nPage = 0;
    m_nPageSize = 0;
    m_pageDates.DeleteAll();
    m_nUnused = 0;
    m_bUnused = false;
    m_messages.RemoveAll();
    return true;
}

void CNBRequestAdminFilteredLogListResp::FillChoices(int32_t kind, int32_t mode) {
    m_kinds.RemoveAll();
    m_modes.RemoveAll();
    int32_t id = kLogKindSevereError;
    for (const char* text : kAdminLogKindTexts) {
        m_kinds.InsertItem(-1, id++, text);
    }
    id = kLogFilterAndMoreSevere;
    for (const char* text : kAdminLogFilterModeTexts) {
        m_modes.InsertItem(-1, id++, text);
    }
    m_kinds.SetSelection(m_kinds.FindIndexById(kind));
    m_modes.SetSelection(m_modes.FindIndexById(mode));
}
