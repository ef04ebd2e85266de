// The administration list's kept form: the project definitions and RDBMS
// connections change only through this object's table managers, whose change
// counts tell when the form must be read again; the load states and session
// counts are taken afresh for every answer.
#include <unordered_map>

#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/halvorn_server_db.h"
#include "serverbase/database/server_db_host.h"

bool CHalvornServerDB::GetListedProjects(std::shared_ptr<const CNBListedProjects>& listed,
                                         std::vector<CNBListedProjects::SState>& states) {
    listed = m_listedProjects.load();
    // A write moves its table's count before it touches a row, so equal
    // counts mean no row changed since the form was read.
    if (!listed || listed->m_nProjectChanges != m_NBDatabaseTblMgr.GetChangeCount() ||
        listed->m_nConnectionChanges != m_RDBMSConnectionsTblMgr.GetChangeCount()) {
        listed.reset();
        return false;
    }
    const size_t count = listed->GetProjectCount();
    states.clear();
    states.resize(count);
    if (m_pDbList && count > 0) {
        CNBMutexMgr listLock(&m_pDbList->GetListMutex());
        if (!listLock.GetLock(ListLockTimeoutMs())) {
            listed.reset();
            return false;
        }
        // One walk of the list; a later item of the same project wins, as
        // the list's own search from its end finds it.
        std::unordered_map<int32_t, const CHVDbListItem*> items;
        items.reserve(static_cast<size_t>(m_pDbList->GetCount()));
        for (ArrayIndexT i = 1; i <= m_pDbList->GetCount(); ++i) {
            const CHVDbListItem* item = m_pDbList->GetItemAt(i);
            items.insert_or_assign(item->m_nProjectRecordId, item);
        }
        for (size_t i = 0; i < count; ++i) {
            const auto found = items.find(listed->GetRecordIdAt(i));
            if (found != items.end()) {
                states[i].loadStatus = found->second->m_nLoadStatus;
                found->second->GetLoadStatusText(states[i].loadStatusText);
            }
        }
    }
    // The session manager's mutex is never taken under the list lock.
    for (size_t i = 0; i < count; ++i) {
        const int32_t connectionId = listed->GetConnectionIdAt(i);
        if (connectionId != 0 && connectionId != -1) {
            states[i].sessionCount =
                GetServerDbHost().GetCountOfSessionsUsingDB(listed->GetRecordIdAt(i));
        }
    }
    return true;
}

void CHalvornServerDB::ReadListedProjects(CNBDbProjectList& projects,
                                          CNBDbRDBMSConnectionList& connections, bool& projectsRead,
                                          bool& connectionsRead) {
    // Taken before the rows: a write between the two moves a count past
    // what is kept, so the form is read again the next time.
    const uint64_t projectChanges = m_NBDatabaseTblMgr.GetChangeCount();
    const uint64_t connectionChanges = m_RDBMSConnectionsTblMgr.GetChangeCount();
    projectsRead = ReadAllDbProjectsIntoList(&projects);
    connectionsRead = ReadAllRDBMSConnectionsIntoList(&connections);
    if (!projectsRead || !connectionsRead) {
        m_listedProjects.store(nullptr);
        return;
    }
    auto built = std::make_shared<CNBListedProjects>();
    built->Build(projects, connections);
    built->m_nProjectChanges = projectChanges;
    built->m_nConnectionChanges = connectionChanges;
    m_listedProjects.store(std::move(built));
}
