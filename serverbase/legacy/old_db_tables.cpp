/*
 * Opens the tables of an old database for reading and tears them down again, and separately copies
 * files out of the old directory. CreateManagers sizes two parallel arrays indexed by role, and
 * SetTable fills a slot in both. InitializeTables, OpenTables, CloseTables and Uninitialize then
 * walk the managers in role order and pass over those without a table. OpenConnection comes before
 * InitializeTables, which hands the managers the connection manager bound to m_connection.
 */
#include "serverbase/legacy/old_db_tables.h"

#include "common/files/fs_helpers.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/tables/connection_types.h"

COldDbTables::COldDbTables() = default;

COldDbTables::~COldDbTables() {
    // Uninitialize reaches the tables through m_managers, so the list is cleared only afterwards.
    Uninitialize();
    m_managers.clear();
}

void COldDbTables::BindConnection() {
    m_connectionMgr.SetDBConnection(&m_connection, kConnectionTypeNative);
}

bool COldDbTables::OpenConnection(const char* directory) {
    BindConnection();
    // The connection gets the path from m_tableDirectory, which may be a folder of links instead
    // of the directory passed in. If Open fails, the connection is not initialised.
    return m_tableDirectory.Open(directory) &&
           m_connection.Initialize(m_tableDirectory.GetPath().GetText(), true);
}

void COldDbTables::CreateManagers(int32_t count) {
    m_managers.clear();
    // Assigning, unlike resizing, also wipes pointers kept from an earlier set of managers.
    m_tables.assign(static_cast<size_t>(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        m_managers.push_back(std::make_unique<CTblMgr>());
    }
}

void COldDbTables::SetTable(int32_t role, std::unique_ptr<CCbDbTblGeneric> table) {
    // A role out of range is ignored without a report, and the table is destroyed on return.
    if (role < 0 || static_cast<size_t>(role) >= m_managers.size()) {
        return;
    }
    // The raw pointer has to be taken before the move below empties table.
    m_tables[static_cast<size_t>(role)] = table.get();
    m_managers[static_cast<size_t>(role)]->SetTableObject(std::move(table), 0, false);
}

CCbDbTblGeneric* COldDbTables::GetTable(int32_t role) const {
    return role >= 0 && static_cast<size_t>(role) < m_tables.size()
               ? m_tables[static_cast<size_t>(role)]
               : nullptr;
}

bool COldDbTables::InitializeTables() {
    for (const std::unique_ptr<CTblMgr>& manager : m_managers) {
        if (manager->IsTableSet() && !manager->Initialize(&m_connectionMgr)) {
            return false;
        }
    }
    return true;
}

bool COldDbTables::OpenTables(CNBString& failure, int32_t& errorCode) {
    failure.Empty();
    errorCode = 0;
    for (const std::unique_ptr<CTblMgr>& manager : m_managers) {
        if (manager->IsTableSet() && !manager->OpenTable(false)) {
            CNBString name;
            CNBString error;
            failure.Assign("Unable to open the ");
            failure.Append(manager->GetTableName(name));
            failure.Append(" table due to the following error: ");
            failure.Append(manager->GetLastError(error));
            errorCode = manager->GetLastErrorCode();
            // Tables opened before this one stay open until CloseTables.
            return false;
        }
    }
    return true;
}

void COldDbTables::CloseTables() {
    for (const std::unique_ptr<CTblMgr>& manager : m_managers) {
        if (manager->IsTableSet()) {
            manager->CloseTable();
        }
    }
    m_ownerLock.CloseTable();
}

void COldDbTables::Uninitialize() {
    for (const std::unique_ptr<CTblMgr>& manager : m_managers) {
        if (manager->IsTableSet()) {
            manager->Uninitialize();
        }
    }
    m_ownerLock.Uninitialize();
    // The connection goes after the tables, and the directory last, because closing it deletes the
    // link folder the connection may have been opened on.
    m_connection.Uninitialize();
    m_tableDirectory.Close();
}

bool COldDbTables::CopyFiles(const CNBString& oldDirectory, const std::vector<CNBString>& names,
                             const CNBString& targetDirectory, CNBString& failed) {
    failed.Empty();
    for (const CNBString& name : names) {
        CNBString source;
        if (!FindFileIgnoringCase(oldDirectory.GetText(), name.GetText(), source)) {
            // A name that was not found still goes to CopyPath under its plain path, so that a
            // failure there reports it in failed.
            JoinPath(oldDirectory.GetText(), name.GetText(), source);
        }
        // The copy takes the spelling from names: a file found as "defects.nbt" for "DEFECTS.NBT"
        // arrives as "DEFECTS.NBT".
        CNBString destination;
        JoinPath(targetDirectory.GetText(), name.GetText(), destination);
        if (!CopyPath(source.GetText(), destination.GetText(), false)) {
            failed.AssignString(name);
            return false;
        }
    }
    return true;
}
