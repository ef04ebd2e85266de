#include "server/cache/nimbra_db_cache.h"

void CNimbraDbCache::BuildFieldDisplayNameList(CFieldDisplayNameList& /*list*/) {}

int32_t CNimbraDbCache::SaveFieldDisplayNameRecord(CFieldDisplayNameList*, CFieldDisplayNameList*,
                                                   CNBUserSession*) {
    return 1;
}

int32_t CNimbraDbCache::GetDatabaseStatus() {
    return 1;
}

void CNimbraDbCache::SetDbOptionsStamp(int16_t, CChangeNotificationList&) {}

void CNimbraDbCache::UpdateEmailTemplateReferences(const CAdvDynamicArray&) {}

void CNimbraDbCache::LookupUserNameByID(int32_t, CNBString& nameOut) {
    nameOut.Empty();
}

CFieldItemNameList* CNimbraDbCache::GetDropdownList(int32_t) {
    return nullptr;
}

void CNimbraDbCache::GetFieldItemListForType(CFieldItemNameList*& listOut, int32_t tableCode) {
    listOut = GetDropdownList(tableCode);
}

bool CNimbraDbCache::SaveSingleNewFieldItem(int32_t) {
    return false;
}

bool CNimbraDbCache::IsFieldItemUsedByDefects(int32_t, int32_t) {
    return false;
}

bool CNimbraDbCache::IsVersionUsedByDefects(const char*, const CNBFieldDefinitionList*) {
    return false;
}

void CNimbraDbCache::ReplaceFieldItemInDefects(int32_t, int32_t, int32_t,
                                               CChangeNotificationList&) {}

void CNimbraDbCache::ReplaceDropdownValueInDefects(int32_t, int32_t, int32_t, int32_t,
                                                   CChangeNotificationList&) {}

void CNimbraDbCache::ReplaceVersionFieldItem(const char*, const char*, CChangeNotificationList&) {}
