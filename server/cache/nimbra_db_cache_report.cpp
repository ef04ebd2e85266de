// The cache as the project a report is run over. The report's records are
// written by the interchange writer in report-data mode, with the rights of
// the reader's security group.

#include "model/items/security.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/xml/xml_output_file.h"

namespace {

// The rights table, made before the writer that reads it and freed after.
struct CNBReportWriterRights {
    std::unique_ptr<CSecurity> m_pRights;
};

class CNBCacheReportRecordWriter : private CNBReportWriterRights, public CXMLReportRecordWriter {
public:
    CNBCacheReportRecordWriter(std::unique_ptr<CSecurity> rights, CNBFile* file,
                               CNBReportProject& project, CItemToZazizList* items,
                               const CUser* user, CFieldSecurityList* fieldSecurity)
        : CNBReportWriterRights{std::move(rights)},
          CXMLReportRecordWriter(file, project, items, user, fieldSecurity, m_pRights.get()) {}
};

}  // namespace

std::unique_ptr<CNBReportRecordWriter> CNimbraDbCache::CreateReportRecordWriter(
    CNBFile* file, CItemToZazizList* items, const CUser* user, CFieldSecurityList* fieldSecurity,
    int32_t sessionValue) {
    const int32_t groupId = sessionValue > 0  ? sessionValue
                            : user != nullptr ? user->GetGroupId()
                                              : 0;
    // A user without a group is unrestricted; a group the cache does not
    // hold grants nothing.
    std::unique_ptr<CSecurity> rights;
    if (groupId > 0) {
        rights = std::make_unique<CSecurity>();
        const auto* group =
            dynamic_cast<const CUserGroup*>(m_pUserGroups->FindItemByRecordID(groupId));
        rights->SetDeniedCommands(group != nullptr ? &group->GetDeniedCommands() : nullptr);
        rights->SetDeniedEvents(group != nullptr ? &group->GetDeniedEvents() : nullptr);
    }
    return std::make_unique<CNBCacheReportRecordWriter>(std::move(rights), file, *this, items, user,
                                                        fieldSecurity);
}
