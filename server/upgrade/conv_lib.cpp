// The project steps of the conversion library: the destination's build, the
// opening and closing of both databases, the one transaction of the copy,
// the copy of the project's folders and the switch of the definitions; and
// the upgrade of an old project through CProDbConverter.

#include "server/upgrade/conv_lib.h"

#include <sys/stat.h>

#include <string>

#include "common/crypto/uuid_text.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/project_info.h"
#include "model/workflow/defect_workflow.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/halvorn_server_db.h"
#include "server/upgrade/pro_db_converter.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace nb_conv_lib {

constexpr int32_t kBuildResultNameExists = 219;
constexpr int32_t kMaxNumberedSuffix = 99;
// NBDBS's DbDesc column.
constexpr size_t kMaxDescriptionChars = 32;

// Trailing dots and blanks go, as a stored directory keeps them off.
std::string WithoutTrailingDotsAndBlanks(std::string path) {
    while (!path.empty() && (path.back() == '.' || path.back() == ' ')) {
        path.pop_back();
    }
    return path;
}

bool PathExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool IsRegularFilePath(const char* path) {
    struct stat status {};
    return ::lstat(path, &status) == 0 && S_ISREG(status.st_mode);
}

std::string JoinFolder(const char* folder, const char* name) {
    std::string path = folder != nullptr ? folder : "";
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + name;
}

void FlushTables(CNimbraDatabase& database) {
    const LList& tables = database.GetAllTables();
    for (ArrayIndexT i = 1; i <= tables.GetCount(); ++i) {
        if (CTblMgr* table = tables.PtrAt<CTblMgr>(i)) {
            table->FlushIfModified();
        }
    }
}

// Two definitions cannot share a description (the unique tag refuses the
// second append), and the converted project stands beside its source under
// the source's description: it takes its project name when that is free,
// else the first free "<description> 2" ... "<description> 99", within the
// column's width.
void MakeDescriptionUnique(CHalvornServerDB& serverDb, CNBDbProject& project) {
    // A project listed without its connection's copy still has its
    // description; a list that could not be read at all leaves the
    // description to the append's check.
    CNBDbProjectList projects;
    serverDb.ReadAllDbProjectsIntoList(&projects);
    auto taken = [&](const std::string& text) {
        for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
            const CNBDbProject* other = projects.GetProjectAt(i);
            if (other != nullptr && other->GetRecordID() != project.GetRecordID() &&
                text == other->m_strDescription.GetText()) {
                return true;
            }
        }
        return false;
    };
    const std::string description = project.m_strDescription.GetText();
    if (!taken(description)) {
        return;
    }
    const std::string name = project.m_strProjectName.GetText();
    if (!name.empty() && name.size() <= kMaxDescriptionChars && !taken(name)) {
        project.m_strDescription.Assign(name.c_str());
        return;
    }
    for (int32_t number = 2; number <= kMaxNumberedSuffix; ++number) {
        const std::string suffix = " " + std::to_string(number);
        const std::string candidate =
            description.substr(0, kMaxDescriptionChars - suffix.size()) + suffix;
        if (!taken(candidate)) {
            project.m_strDescription.Assign(candidate.c_str());
            return;
        }
    }
}

// The definition saved and placed in the project list.
bool SaveDefinition(CHalvornServerDB& serverDb, CNBDbProject& project) {
    CNBString fullDirectory;
    if (serverDb.SaveDbProjectRecord(&project, fullDirectory) == -1) {
        return false;
    }
    bool placed = true;
    int32_t value = 0;
    serverDb.UpdateDbProjectInList(&project, placed, value);
    return true;
}

}  // namespace nb_conv_lib

CConvLib::CConvLib(CHalvornServerDB* serverDb) : m_pServerDb(serverDb) {}

CConvLib::~CConvLib() {
    CloseNotesFile();
}

void CConvLib::LogConversionMessage(const char* text) const {
    LogServerMessage(kLogError, text);
}

int32_t CConvLib::SetStatusText(const char* text) {
    if (m_nStatusProject == -1 || m_pServerDb == nullptr) {
        return -1;
    }
    m_pServerDb->SetProjectLoadStatus(m_nStatusProject, text);
    return 0;
}

bool CConvLib::ConvertProject(CNBDbProject* source, CNBDbProject* destination,
                              const char* sourceStoredDirectory,
                              const char* destinationStoredDirectory, bool attachmentsInDatabase,
                              int32_t attachmentSizeLimit) {
    bool result = false;
    try {
        if (source == nullptr || destination == nullptr || m_pServerDb == nullptr) {
            return false;
        }
        m_nStatusProject = destination->GetRecordID();
        SetStatusText("Creating destination Nimbra Pro project");
        if (CreateProjectDatabase(destination, destinationStoredDirectory)) {
            CNimbraDatabase input;
            CNimbraDatabase output;
            SetStatusText("Opening source database");
            bool opened = OpenDatabase(source, &input);
            if (opened) {
                SetStatusText("Opening destination database");
                opened = OpenDatabase(destination, &output, true);
            }
            if (opened) {
                CDBConnectionSmartPtr holder;
                try {
                    bool ok = output.GetDBConnection(holder);
                    if (!ok) {
                        LogConversionMessage(
                            "Unable to get a connection from the connection pool before "
                            "transferring data.");
                    } else if (!(ok = holder.StartTransaction())) {
                        LogConversionMessage(
                            "Unable to start a transaction before transferring data.");
                    }
                    if (ok) {
                        ok = TransferData(&input, &output, attachmentsInDatabase,
                                          attachmentSizeLimit);
                        if (ok) {
                            SetStatusText("Copying project files");
                            ok = TransferFiles(&input, &output);
                        }
                        ok = ok && output.CommitTransactionWithFileFlushing(holder);
                        // Opened without flushing each write: the one commit
                        // flushes when the server is configured to.
                        if (ok && GetServerDbHost().GetFlushFilesAfterWrite()) {
                            nb_conv_lib::FlushTables(output);
                        }
                    }
                    if (!ok && holder.HasStartedTransaction() && !holder.RollbackTransaction()) {
                        LogConversionMessage(
                            "Unable to roll back the transaction after conversion failure.");
                    }
                    result = ok;
                } catch (...) {
                    holder.RollbackTransaction();
                    result = false;
                }
                holder.ReleaseDBConnection();
            }
            if (!result && destination->m_nProjectType == CNBDbProject::kRDBMSProject &&
                output.IsInitialized()) {
                output.DestroyRDBMSRecordsForConversion();
            }
            CloseDatabase(&input);
            CloseDatabase(&output);
            if (result) {
                result = RenameConvertedProject(source, destination, sourceStoredDirectory,
                                                destinationStoredDirectory);
            }
            if (!result) {
                m_pServerDb->SetProjectLoadStatus(destination, 0);
                CNBString directory;
                if (!m_pServerDb->DeleteDbProjectRecord(destination->GetRecordID(), directory,
                                                        false,
                                                        destination->m_strProjectUUID.GetText())) {
                    LogConversionMessage(
                        "Unable to delete the destination project record from the server "
                        "database after a conversion failed.");
                }
            }
        }
        SetStatusText("");
    } catch (...) {
        LogUnexpectedError(kLogError, "CConvLib::ConvertProject");
        return false;
    }
    return result;
}

bool CConvLib::MakeUniqueProjectDirectory(const char* directory, const char* suffix,
                                          CNBString& result) {
    std::string base = directory != nullptr ? directory : "";
    if (!base.empty() && (base.back() == '/' || base.back() == '\\')) {
        base.pop_back();
    }
    base += suffix != nullptr ? suffix : "";
    for (int32_t number = 0; number <= nb_conv_lib::kMaxNumberedSuffix; ++number) {
        const std::string candidate = number == 0 ? base : base + std::to_string(number);
        if (nb_conv_lib::PathExists(candidate)) {
            continue;
        }
        if (!MakeFolderLogged(candidate.c_str(), kLogWarning, false)) {
            break;
        }
        result.Assign(candidate.c_str());
        return true;
    }
    LogConversionMessage("Unable to create a new directory during conversion.");
    return false;
}

bool CConvLib::CreateProjectDatabase(CNBDbProject* destination,
                                     const char* /*destinationStoredDirectory*/) {
    if (destination == nullptr || m_pServerDb == nullptr) {
        return false;
    }
    CNBString folder;
    if (!MakeUniqueProjectDirectory(destination->m_strDirectory.GetText(), "_new", folder)) {
        return false;
    }
    const std::string directory = nb_conv_lib::WithoutTrailingDotsAndBlanks(folder.GetText()) + "/";
    destination->m_strDirectory.Assign(directory.c_str());
    const bool relational = destination->m_nProjectType == CNBDbProject::kRDBMSProject;
    CNBProjectInfo info;
    CNBProjCreateParam param(relational ? kConnectionTypeODBC : kConnectionTypeNative,
                             directory.c_str(), nullptr, nullptr);
    if (relational) {
        CNBString uuid;
        if (!MakeRandomUUIDText(uuid)) {
            LogConversionMessage("Unable to create a destination project for conversion.");
            return false;
        }
        destination->m_strProjectUUID = uuid;
        info.m_strUUID = uuid;
        info.m_strName = destination->m_strProjectName;
        GetServerDbHost().GetServerUUIDText(info.m_strServerUUID);
        info.m_nServerDbId = -1;
        info.m_strVersion.Assign(CHalvornDatabase::kDatabaseVersion);
        param.m_pRDBMSConnection = &destination->m_connection;
        param.m_pProjectInfo = &info;
    }
    CNBDbBuilder builder;
    const uint8_t built = builder.CreateDatabaseForConversion(&param, 7, nullptr);
    if (built != 0) {
        std::string text = "Unable to create a destination project for conversion.";
        if (built == nb_conv_lib::kBuildResultNameExists) {
            text += " A project with the specified name already exists in the selected database. ";
        }
        LogConversionMessage(text.c_str());
        return false;
    }
    destination->SetRecordID(-1);
    destination->m_nLoadStatus = kLoadStatusConverting;
    nb_conv_lib::MakeDescriptionUnique(*m_pServerDb, *destination);
    return nb_conv_lib::SaveDefinition(*m_pServerDb, *destination);
}

bool CConvLib::OpenDatabase(CNBDbProject* definition, CNimbraDatabase* database, bool destination) {
    try {
        if (definition == nullptr || database == nullptr) {
            return false;
        }
        int16_t type = 0;
        int32_t connectionId = -1;
        if (definition->m_nProjectType == CNBDbProject::kNativeProject) {
            type = kConnectionTypeNative;
        } else if (definition->m_nProjectType == CNBDbProject::kRDBMSProject) {
            type = kConnectionTypeODBC;
            connectionId = definition->m_nConnectionId;
        } else {
            LogConversionMessage(
                "Trying to open an unknown project type during project conversion.");
            return false;
        }
        int32_t lockStatus = 0;
        // The destination takes every record under its own id and is made
        // durable by its one commit.
        if (!database->Initialize(type, connectionId, definition->m_strDirectory.GetText(),
                                  &lockStatus, !destination, definition->m_strProjectUUID.GetText(),
                                  destination ? 1 : 0)) {
            LogConversionMessage(
                "Unable to initialize an input or output Nimbra Pro database object for "
                "conversion.");
            return false;
        }
        bool corrupt = false;
        const bool opened = database->OpenDatabaseTables(&corrupt);
        if (corrupt) {
            LogConversionMessage(
                "Project database was noted as being possibly corrupt while trying to open it.");
            return false;
        }
        return opened;
    } catch (...) {
        LogUnexpectedError(kLogError, "CConvLib::OpenDatabase");
        return false;
    }
}

bool CConvLib::CloseDatabase(CNimbraDatabase* database) {
    try {
        if (database == nullptr) {
            return false;
        }
        database->CloseAllTables();
        database->Uninitialize(false);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CConvLib::CloseDatabase");
        return false;
    }
}

bool CConvLib::TransferFiles(CNimbraDatabase* source, CNimbraDatabase* destination) {
    try {
        if (source == nullptr || destination == nullptr) {
            return false;
        }
        const char* from = source->GetDatabaseDirectory().GetText();
        const char* to = destination->GetDatabaseDirectory().GetText();
        using Builder = void (*)(CNBString&, const char*, const char*);
        for (const Builder build : {&BuildFenlarkInDirectoryPath, &BuildFenlarkOutDirectoryPath,
                                    &BuildArchiveDirectoryPath}) {
            CNBString sourceFolder;
            CNBString destinationFolder;
            build(sourceFolder, from, nullptr);
            build(destinationFolder, to, nullptr);
            TransferAllFilesFromDirToDir(sourceFolder.GetText(), destinationFolder.GetText());
        }
        CNBString sourceSheets;
        CNBString destinationSheets;
        BuildStyleSheetDirectoryPath(sourceSheets, from, nullptr);
        BuildStyleSheetDirectoryPath(destinationSheets, to, nullptr);
        for (const char* kind : {"Detail", "Trend", "Distribution", "List"}) {
            TransferAllFilesFromDirToDir(
                nb_conv_lib::JoinFolder(sourceSheets.GetText(), kind).c_str(),
                nb_conv_lib::JoinFolder(destinationSheets.GetText(), kind).c_str());
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CConvLib::TransferFiles");
        return false;
    }
}

bool CConvLib::TransferAllFilesFromDirToDir(const char* fromFolder, const char* toFolder) {
    if (fromFolder == nullptr || toFolder == nullptr ||
        nb_conv_lib::IsRegularFilePath(fromFolder) || nb_conv_lib::IsRegularFilePath(toFolder)) {
        return false;
    }
    CNBString name;
    bool isFolder = false;
    nb_scandirExtHandle* scan = ScanFolderOpen(fromFolder, name, isFolder);
    if (scan == nullptr) {
        return true;
    }
    bool ok = true;
    bool made = false;
    for (bool more = true; more; more = ScanFolderNext(scan, name, isFolder)) {
        const std::string from = nb_conv_lib::JoinFolder(fromFolder, name.GetText());
        // Links, devices and pipes are not the project's files.
        if (isFolder || !nb_conv_lib::IsRegularFilePath(from.c_str())) {
            continue;
        }
        // A folder the new project does not have yet would lose the files.
        if (!made) {
            made = IsFolder(toFolder, 'e') || MakeFolderLogged(toFolder, kLogWarning, true);
        }
        const std::string to = nb_conv_lib::JoinFolder(toFolder, name.GetText());
        if (!CopyPath(from.c_str(), to.c_str(), true)) {
            const std::string text =
                std::string("Unable to copy the following file during conversion: ") +
                name.GetText();
            LogConversionMessage(text.c_str());
            ok = false;
            break;
        }
    }
    if (!ScanFolderClose(scan)) {
        ok = false;
    }
    return ok;
}

bool CConvLib::RenameConvertedProject(CNBDbProject* source, CNBDbProject* destination,
                                      const char* sourceStoredDirectory,
                                      const char* destinationStoredDirectory) {
    if (source == nullptr || destination == nullptr || m_pServerDb == nullptr) {
        return false;
    }
    CNBString finalPath;
    BuildProjectDirectoryPath(m_pServerDb->GetServerDirectory().GetText(),
                              destinationStoredDirectory, finalPath);
    std::string from = destination->m_strDirectory.GetText();
    std::string to = finalPath.GetText();
    for (std::string* path : {&from, &to}) {
        if (path->size() > 1 && path->back() == '/') {
            path->pop_back();
        }
    }
    // rename() would put an empty folder aside without a word.
    if (nb_conv_lib::PathExists(to) || !RenamePathLogged(from.c_str(), to.c_str(), kLogError)) {
        LogConversionMessage("Unable to rename the destination project during conversion");
        return false;
    }
    source->SetDbPath(sourceStoredDirectory);
    destination->SetDbPath(destinationStoredDirectory);
    if (!nb_conv_lib::SaveDefinition(*m_pServerDb, *destination) ||
        !nb_conv_lib::SaveDefinition(*m_pServerDb, *source)) {
        LogConversionMessage(
            "Unable to update the server database project records during conversion.");
        return false;
    }
    m_pServerDb->SetProjectLoadStatus(destination, 0);
    return true;
}

bool CConvLib::UpgradeProject(CNBDbProject* source, CNBDbProject* destination,
                              const char* destinationStoredDirectory, CHVUserList* resolvedUsers,
                              bool attachmentsInDatabase, int32_t attachmentSizeLimit) {
    if (source == nullptr || destination == nullptr || m_pServerDb == nullptr) {
        return false;
    }
    const bool sourceRelational = source->m_nProjectType == CNBDbProject::kRDBMSProject;
    CNBProjectInfo sourceInfo;
    sourceInfo.m_strUUID = source->m_strProjectUUID;
    sourceInfo.m_nServerDbId = source->GetRecordID();
    sourceInfo.m_strName = source->m_strProjectName;
    CNBProjCreateParam sourceParam(sourceRelational ? kConnectionTypeODBC : kConnectionTypeNative,
                                   source->m_strDirectory.GetText(),
                                   sourceRelational ? &source->m_connection : nullptr, &sourceInfo);

    const bool relational = destination->m_nProjectType == CNBDbProject::kRDBMSProject;
    CNBString uuid;
    if (!MakeRandomUUIDText(uuid)) {
        return false;
    }
    destination->m_strProjectUUID = uuid;
    CNBProjectInfo destinationInfo;
    destinationInfo.m_strUUID = uuid;
    destinationInfo.m_nServerDbId = source->GetRecordID();
    destinationInfo.m_strName = destination->m_strProjectName;
    GetServerDbHost().GetServerUUIDText(destinationInfo.m_strServerUUID);
    destinationInfo.m_strVersion.Assign(CHalvornDatabase::kDatabaseVersion);
    CNBProjCreateParam destinationParam(relational ? kConnectionTypeODBC : kConnectionTypeNative,
                                        destination->m_strDirectory.GetText(),
                                        relational ? &destination->m_connection : nullptr,
                                        &destinationInfo);

    CProDbConverter converter(m_pServerDb);
    if (!converter.PerformUpgrade(&sourceParam, &destinationParam, resolvedUsers,
                                  attachmentsInDatabase, attachmentSizeLimit)) {
        return false;
    }
    destination->SetRecordID(source->GetRecordID());
    destination->SetDbPath(destinationStoredDirectory);
    return nb_conv_lib::SaveDefinition(*m_pServerDb, *destination);
}

bool CConvLib::GetUserList(const char* directory, CUserList* users) {
    CProDbConverter converter(m_pServerDb);
    return converter.GetUserList(directory, users);
}
