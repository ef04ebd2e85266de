#pragma once
// CNBProjectInfo: the identification of one project (the row of NBPROJECTS
// in its database): its id inside a shared relational database, its name,
// UUID and format version, and the server that owns it. On the wire it is
// the record part alone.

#include <cstdint>

#include "common/db_record.h"
#include "common/nb_string.h"

class CNBProjectInfo : public CItemWithDBRecordId {
public:
    CNBProjectInfo() = default;

    // New until the shared database has given the project its id.
    bool IsNew() const override { return m_nProjectId == 0; }

    int32_t m_nProjectId = 0;
    CNBString m_strName;
    CNBString m_strUUID;
    // "7.0" for a project built by this version.
    CNBString m_strVersion;
    CNBString m_strServerUUID;
    // The project's record id in the owning server's project list; -1 for none.
    int32_t m_nServerDbId = -1;
};
