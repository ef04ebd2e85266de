// The session's view of its user's list-window settings, field security and
// project options, by list id (the record kind of the list).
#include "model/fields/column_attribute.h"
#include "model/items/tracked_item.h"
#include "model/options/db_options.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"

CColumnAttributeList* CNBUserSession::GetColumnAttributeList(int32_t listKind) {
    return m_displaySettings.GetColumnAttributeList(listKind);
}

bool CNBUserSession::SetColumnAttributes(int32_t listKind, CColumnAttributeList& columns) {
    CColumnAttributeList* current = m_displaySettings.GetColumnAttributeList(listKind);
    if (current == nullptr) {
        return false;
    }
    // A web page sends the chosen columns without their widths.
    return IsWebSession() ? current->MergeFrom(columns) : current->CopyFrom(columns);
}

int16_t CNBUserSession::GetSortOrder(int32_t listKind) const {
    const CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(listKind);
    return window != nullptr ? window->GetSortOrder() : kSortAscending;
}

void CNBUserSession::SetSortOrder(int32_t listKind, int16_t order) {
    m_displaySettings.SetSortOrder(listKind, order);
}

int32_t CNBUserSession::GetPrimarySortField(int32_t listKind) const {
    return m_displaySettings.GetPrimarySortField(listKind);
}

void CNBUserSession::SetPrimarySortField(int32_t listKind, int32_t field) {
    m_displaySettings.SetPrimarySortField(listKind, field);
}

int32_t CNBUserSession::GetSecondarySortField(int32_t listKind) const {
    return m_displaySettings.GetSecondarySortField(listKind);
}

void CNBUserSession::SetSecondarySortField(int32_t listKind, int32_t field) {
    m_displaySettings.SetSecondarySortField(listKind, field);
}

int32_t CNBUserSession::GetQuickLinks(int32_t listKind) const {
    const CListWindowAttribute* window = m_displaySettings.GetListWindowAttribute(listKind);
    return window != nullptr ? window->GetQuickLinks() : 0;
}

void CNBUserSession::SetQuickLinks(int32_t listKind, int32_t value) {
    m_displaySettings.SetQuickLinks(listKind, value);
}

bool CNBUserSession::IsFieldHidden(int32_t field) const {
    return m_fieldSecurity.IsFieldHidden(field);
}

CNBDbOptions* CNBUserSession::GetProjectOptions() {
    CNimbraDbCache* cache = GetNimbraDbCache();
    return cache != nullptr ? &cache->GetProjectOptions() : nullptr;
}

int16_t CNBUserSession::GetProjectOptionValue() {
    const CNBDbOptions* options = GetProjectOptions();
    return options != nullptr ? static_cast<int16_t>(options->GetNumber(kOptColumnTextLimit)) : 0;
}
