// A new project as a copy of a template project's configuration: the
// template tables come from the template (native: their files; RDBMS: their
// rows, keeping their ids), the data tables start empty.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/db_record_parent_list.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_identity_tables.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace {

bool HasMemoColumns(const CTblGeneric* table) {
    const auto* native = dynamic_cast<const CCbDbTblGeneric*>(table);
    if (native == nullptr || native->GetDesc() == nullptr) {
        return false;
    }
    const CTableDesc& desc = *native->GetDesc();
    for (int32_t i = 0; i < desc.columnCount; ++i) {
        if (desc.columns[i].type == 'M') {
            return true;
        }
    }
    return false;
}

// The renamed copies reach the disk only with their folder.
bool SyncFolder(const char* folder) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

bool CopyFileContents(const char* sourcePath, const char* destinationPath) {
    if (sourcePath == nullptr || destinationPath == nullptr) {
        return false;
    }
    return CopyPath(sourcePath, destinationPath, true);
}

uint8_t CHVDbBuilder::CreateDatabaseFromTemplate(CNBProjCreateParam* destination,
                                                 CNBProjCreateParam* source) {
    try {
        if (!IsUsableParam(destination) || !IsUsableParam(source)) {
            return kBuildUnknownError;
        }
        uint8_t status = BeginBuild(destination, source);
        if (status != kBuildOK) {
            return status;
        }
        if (IsNativeDestination()) {
            for (auto it = m_dataTables.rbegin(); it != m_dataTables.rend(); ++it) {
                if (!CreateTable(**it)) {
                    return kBuildUnknownError;
                }
            }
            return CopyTemplateData();
        }
        if (!IsRDBMSDestination()) {
            return CopyTemplateData();
        }
        int32_t lockStatus = 0;
        if (!m_OwnershipLockTblMgr.ObtainDatabaseLock(&m_destConnectionMgr, kDatabaseVersion,
                                                      &lockStatus, nullptr)) {
            return kBuildOlderVersion;
        }
        if (!OpenTemplateRDBMSTables()) {
            return kBuildUnknownError;
        }
        if (!m_destConnectionMgr.StartTransaction()) {
            return kBuildDatabaseError;
        }
        status = InsertProjectRecord(destination->m_pProjectInfo);
        return status == kBuildOK ? CopyTemplateData() : status;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVDbBuilder::CreateDatabaseFromTemplate");
        return kBuildUnknownError;
    }
}

uint8_t CHVDbBuilder::CopyTemplateData() {
    if (IsNativeDestination()) {
        return CopyNativeTableFiles();
    }
    if (IsRDBMSDestination()) {
        return CopyRDBMSTableData();
    }
    return kBuildUnknownError;
}

uint8_t CHVDbBuilder::CopyNativeTableFiles() {
    const char* from = CNBProjCreateParam::GetDirectory(m_pSource);
    const char* to = CNBProjCreateParam::GetDirectory(m_pDestination);
    if (from == nullptr || to == nullptr) {
        return kBuildUnknownError;
    }
    for (auto it = m_templateTables.rbegin(); it != m_templateTables.rend(); ++it) {
        if (!CopyTableFiles(**it, from, to)) {
            return kBuildUnknownError;
        }
    }
    if (!CopyTableFiles(m_OwnershipLockTblMgr, from, to) || !SyncFolder(to)) {
        return kBuildUnknownError;
    }
    return kBuildOK;
}

bool CHVDbBuilder::CopyTableFiles(CTblMgr& manager, const char* sourceDirectory,
                                  const char* destinationDirectory) {
    if (!IsNativeDestination()) {
        return false;
    }
    CNBString name;
    manager.GetTableName(name);
    using PathBuilder = void (*)(CNBString&, const char*, const char*);
    std::vector<PathBuilder> builders = {BuildTableDataFilePath, BuildTableIndexFilePath};
    if (HasMemoColumns(GetTableObjectOf(manager))) {
        builders.push_back(BuildTableMemoFilePath);
    }
    bool copied = true;
    for (PathBuilder build : builders) {
        CNBString from;
        CNBString to;
        build(from, sourceDirectory, name.GetText());
        build(to, destinationDirectory, name.GetText());
        if (CopyFileContents(from.GetText(), to.GetText())) {
            m_createdFiles.emplace_back(to.GetText());
        } else {
            copied = false;
        }
    }
    if (!copied) {
        LogServerMessage(kLogError, (std::string("Creation of project failed while copying ") +
                                     name.GetText() + " to the new directory")
                                        .c_str());
    }
    return copied;
}

bool CHVDbBuilder::OpenTemplateRDBMSTables() {
    if (IsNativeDestination() || m_pSource == nullptr || m_pSource->m_pProjectInfo == nullptr) {
        return false;
    }
    CQtDbTblNBProjects projects;
    if (!projects.Initialize(&m_sourceConnectionMgr) || !projects.OpenTable(false)) {
        projects.Uninitialize();
        return false;
    }
    CNBProjectInfo& sourceInfo = *m_pSource->m_pProjectInfo;
    sourceInfo.m_nProjectId = projects.GetProjectIDByUUID(sourceInfo.m_strUUID.GetText());
    projects.Uninitialize();
    for (CTblMgr* manager : m_genericTemplateTables) {
        bool ok = true;
        std::unique_ptr<CQtDbTblGeneric> table = OpenSourceTable(*manager, ok);
        if (!ok) {
            return false;
        }
        if (table != nullptr) {
            AddSourceTable(std::move(table));
        }
    }
    return true;
}

std::unique_ptr<CQtDbTblGeneric> CHVDbBuilder::OpenSourceTable(CTblMgr& manager, bool& ok) {
    ok = true;
    std::unique_ptr<CQtDbTblGeneric> table = NewRDBMSTableLike(manager);
    if (table == nullptr) {
        return nullptr;
    }
    table->SetProjectID(m_pSource->m_pProjectInfo->m_nProjectId);
    if (!table->Initialize(&m_sourceConnectionMgr) || !table->OpenTable(false)) {
        table->Uninitialize();
        ok = false;
        return nullptr;
    }
    return table;
}

uint8_t CHVDbBuilder::CopyRDBMSTableData() {
    uint8_t status = kBuildOK;
    for (size_t i = 0;
         i < m_templateTables.size() && i < m_sourceTables.size() && status == kBuildOK; ++i) {
        CTblMgr& manager = *m_templateTables[i];
        auto* target = dynamic_cast<CQtDbTblGeneric*>(GetTableObjectOf(manager));
        CQtDbTblGeneric* from = m_sourceTables[i].get();
        if (target == nullptr || from == nullptr || !EnsureOpen(manager)) {
            return kBuildUnknownError;
        }
        CNBString name;
        SendProgress(
            (std::string("Copying data for table ") + manager.GetTableName(name) + "\n").c_str());
        manager.SetInsertWithGivenID(true);
        CItemWithDBRecordIdAndParentIdList records;
        if (!from->ReadAllRecordsIntoList(records) || !target->WriteAllRecordsFromList(records)) {
            status = kBuildDatabaseError;
        }
    }
    return status;
}
