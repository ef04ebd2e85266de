#include "serverbase/locks/halvorn_db_cache_core.h"

CHalvornDbCacheCore::CHalvornDbCacheCore() = default;

// No guard may outlive its cache; the reader list and the mutexes end with it.
CHalvornDbCacheCore::~CHalvornDbCacheCore() = default;

const char* CHalvornDbCacheCore::GetDatabaseDirectory() const {
    return m_strDirectory.IsEmpty() ? nullptr : m_strDirectory.GetText();
}
