#include "server/cache/nimbra_db_cache.h"

std::unique_ptr<CNBReportRecordWriter> CNimbraDbCache::CreateReportRecordWriter(
    CNBFile*, CItemToZazizList*, const CUser*, CFieldSecurityList*, int32_t) {
    return nullptr;
}
