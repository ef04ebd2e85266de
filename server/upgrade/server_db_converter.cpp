/*
 * Copies a server database, one kind of record after another, into a second location under one
 * transaction on the destination. A native destination is first built in a temp folder below the
 * final one; the records go in there, the transaction is committed and the databases are closed,
 * and only then do the files move up, after the files already in the final folder have gone to a
 * backup folder. A relational destination skips both the build and the move. Each copy step reads
 * a whole list from the source before it writes, and reports its start and outcome to the worker.
 * The first failure ends the run and gives the returned code.
 */
#include "server/upgrade/server_db_converter.h"

#include <string>

#include "common/crypto/scramble.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"
#include "model/serverdb/server_user.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"
#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/database_files.h"
#include "serverbase/legacy/old_table_files.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/server_options_tables.h"

namespace nb_server_db_converter {
namespace {

constexpr char kFailedToCreateNative[] = "Failed to create native database directories and files";
constexpr char kFinishedCreatingNative[] =
    "Finished creating native database directories and files";

// A null or empty folder yields the bare name. The slash is added only when it is missing, so
// "a/temp" and "a/temp/" both give "a/temp/Log" for the name "Log".
std::string JoinPath(const char* folder, const char* name) {
    std::string path(folder != nullptr ? folder : "");
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    return path + name;
}

constexpr int32_t kMapiPasswordOption = 9;

// Native databases written before the options were sealed hold option 9 in
// clear: such a value is taken as it is stored, so the copy writes it sealed.
void TakeLegacyClearOption(CHalvornServerDB& source, CServerDbOptions& options) {
    // A relational source keeps the password exactly as ReadServerDbOptions delivered it.
    if (source.GetConnectionType() != kConnectionTypeNative) {
        return;
    }
    CNBString stored;
    // A missing row, an empty value or one already in scrambled form leaves options as
    // ReadServerDbOptions filled it. The stored text "mapi-clear" passes the three conditions, so
    // it replaces the password field and goes out with the save that follows.
    if (source.ReadStoredServerOption(kMapiPasswordOption, stored) && !stored.IsEmpty() &&
        !IsScrambledForm(stored.GetText())) {
        options.m_strMapiPassword = stored;
    }
}

// One copy step: its start line, then its finished or failed line; an
// exception fails the step with its own text.
template <class Work>
bool RunStep(CServerDbConverter& converter, const char* start, const char* finished,
             const char* failed, const char* exceptionText, Work&& work) {
    // PostStatus is virtual, so a derived converter sees the lines of each step and can act on
    // them between two steps.
    converter.PostStatus(start);
    bool ok = false;
    try {
        // A false result and an exception both lead to the failed line, but only the exception
        // also logs exceptionText. Nothing thrown by the work leaves this function, so
        // TransferData sees a plain false and ConvertServerDb takes its normal rollback path.
        ok = work();
    } catch (...) {
        LogServerMessage(kLogError, exceptionText);
        ok = false;
    }
    converter.PostStatus(ok ? finished : failed);
    return ok;
}

}  // namespace
}  // namespace nb_server_db_converter

using namespace nb_server_db_converter;

// The array size comes from kServerDbFileCount in the header, so a new file name needs a new count
// as well. A count above the number of names would leave null entries at the end, and
// MoveServerDbFiles builds a std::string from each entry.
const char* const CServerDbConverter::kServerDbFiles[kServerDbFileCount] = {
    "MAILMSG.FPT",    "MAILMSG.NBI",  "MAILMSG.NBT",  "MAILRECP.NBI", "MAILRECP.NBT",
    "MSGLOG.NBI",     "MSGLOG.NBT",   "OWNERLCK.NBI", "OWNERLCK.NBT", "RDBMSCNCTS.NBI",
    "RDBMSCNCTS.NBT", "SERVERID.NBI", "SERVERID.NBT", "SERVOPTN.NBI", "SERVOPTN.NBT",
    "SERVUSER.NBI",   "SERVUSER.NBT", "NBDBS.FPT",    "NBDBS.NBI",    "NBDBS.NBT"};

CServerDbConverter::CServerDbConverter() = default;

// Defaulted here and not in the header, because the unique_ptr members can delete their objects
// only where those types are complete, and the header merely declares them.
CServerDbConverter::~CServerDbConverter() = default;

// The live database takes precedence. With no live source the result is null until ConvertServerDb
// has created the input, and the copy steps use it without a check, so they rely on that setup.
CNimbraServerDB* CServerDbConverter::Source() {
    return m_pLiveSource != nullptr ? m_pLiveSource : m_pInput.get();
}

void CServerDbConverter::PostStatus(const char* text) {
    if (m_pWorker != nullptr) {
        m_pWorker->SetStatusText(text, CNBUpgradeConvertWorkerThread::kStatusInProgress);
    }
}

void CServerDbConverter::KeepAlive() {
    const auto now = std::chrono::steady_clock::now();
    // The steady clock keeps the interval unaffected by changes to the system time. After a stamp
    // at 0 ms, calls at 100 and 240 ms do nothing, and one at 260 ms stamps again. That makes it
    // cheap enough to call for each record.
    if (m_pWorker != nullptr && now - m_lastKeepAlive >= std::chrono::milliseconds(kKeepAliveMs)) {
        m_lastKeepAlive = now;
        m_pWorker->TouchStatusTime();
    }
}

int32_t CServerDbConverter::ConvertServerDb(const CServerDbLocation& source,
                                            const CServerDbLocation& destination,
                                            CNBUpgradeConvertWorkerThread* worker) {
    m_pWorker = worker;
    PostStatus("Starting Nimbra Pro server database conversion.");
    CServerDbLocation target;
    destination.CopyTo(target);
    // CreateNativeDestination redirects target to the temp folder, so the final directory has to
    // be kept first. For "/data/first/" the target then names a folder such as "/data/first/temp",
    // while finalDirectory still says "/data/first/" when the files move.
    const CNBString finalDirectory(destination.m_strDirectory);
    int32_t code = CreateNativeDestination(target);
    if (code != 0) {
        return code;
    }
    // Declared outside the try block, so the catch branch can still roll back on it and the
    // connection is released below on success and failure alike.
    CDBConnectionSmartPtr scope;
    // Does nothing while the scope has no started transaction, so it can be called from each
    // failure path, however early. A rollback that fails is logged and posted but does not change
    // the code returned.
    const auto rollBack = [&] {
        if (scope.HasStartedTransaction() && !scope.RollbackTransaction()) {
            constexpr char kText[] =
                "Failed to roll back the transaction following the failure to transfer data";
            LogDatabaseBuildMessage(kLogError, kText);
            PostStatus(kText);
        }
    };
    try {
        m_pOutput = std::make_unique<CNimbraServerDB>();
        // With a live source no input object is made, so the source location is never opened and
        // the running database is neither initialized nor cleaned up here.
        if (m_pLiveSource == nullptr) {
            m_pInput = std::make_unique<CNimbraServerDB>();
        }
        m_pOutput->SetExplicitLocation(true, target.m_strDirectory.GetText());
        if (!m_pOutput->InitializeForConversion(target, true, scope)) {
            LogDatabaseBuildMessage(kLogError,
                                    "Unable to initialize the output server database "
                                    "conversion.");
            code = 4;
        } else if (m_pInput) {
            m_pInput->SetExplicitLocation(true, source.m_strDirectory.GetText());
            CDBConnectionSmartPtr sourceScope;
            if (!m_pInput->InitializeForConversion(source, false, sourceScope)) {
                LogDatabaseBuildMessage(kLogError,
                                        "Unable to initialize the input server "
                                        "database for conversion.");
                code = 4;
            }
        }
        if (code != 0) {
            // The output may already have opened its transaction when it is the input that fails,
            // so this path rolls back too.
            rollBack();
        } else {
            PostStatus("Conversion databases open, beginning data transfer.");
            code = TransferData();
            if (code != 0) {
                rollBack();
            } else if (!m_pOutput->CommitTransaction(scope)) {
                constexpr char kText[] =
                    "Failed to commit transaction following the transfer of data";
                LogDatabaseBuildMessage(kLogError, kText);
                PostStatus(kText);
                code = 1;
            }
        }
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "Unable to create a database object during server "
                                "database conversion.");
        rollBack();
        code = 1;
    }
    // The order matters: the connection is released first, then the databases are cleaned up, and
    // only then may the files move, since the move takes away the files these databases were
    // working on. This part runs after failures as well.
    scope.ReleaseDBConnection();
    if (m_pOutput) {
        m_pOutput->CleanupForConversionUpgradeMove();
    }
    if (m_pInput) {
        m_pInput->CleanupForConversionUpgradeMove();
    }
    if (code == 0) {
        // Reached only after a successful commit. After an earlier failure the final folder keeps
        // its files, and a native destination's temp folder stays behind.
        code = MoveNativeFiles(target, finalDirectory.GetText());
    }
    if (code == 0) {
        PostStatus("Nimbra Pro server database upgrade nearly finished.");
    }
    return code;
}

int32_t CServerDbConverter::TransferData() {
    bool (CServerDbConverter::*const steps[])() = {
        &CServerDbConverter::TransferNBDatabase,    &CServerDbConverter::TransferServerUsers,
        &CServerDbConverter::TransferServerOptions, &CServerDbConverter::TransferMessageLog,
        &CServerDbConverter::TransferMailMessages,  &CServerDbConverter::TransferRDBMSConnections};
    for (auto step : steps) {
        bool lockFailed = false;
        // The check comes before each step, the first included, but not after the last one. A stop
        // requested while the RDBMS connections are being copied therefore no longer prevents the
        // commit.
        if (m_pWorker != nullptr && m_pWorker->IsCancelRequested(lockFailed)) {
            return 1;
        }
        if (!(this->*step)()) {
            return 1;
        }
    }
    return 0;
}

bool CServerDbConverter::TransferNBDatabase() {
    return RunStep(
        *this, "Starting transfer of project database information.",
        "Finished transfer of project database information.",
        "Failed to transfer project database information.",
        "CServerDbConverter::TransferNBDatabase unexpectedly failed", [&] {
            CNBDbProjectList projects;
            if (!Source()->ReadAllDbProjectsIntoList(&projects)) {
                return false;
            }
            for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
                KeepAlive();
                CNBString directory;
                // A negative result means failure. The directory is an output the save call
                // requires, and the copy has no use for it.
                if (m_pOutput->SaveDbProjectRecord(projects.GetProjectAt(i), directory) < 0) {
                    return false;
                }
            }
            return true;
        });
}

bool CServerDbConverter::TransferServerUsers() {
    return RunStep(*this, "Starting transfer of server user information.",
                   "Finished transfer of server user information.",
                   "Failed to transfer server user information.",
                   "CServerDbConverter::TransferServerUsers unexpectedly failed", [&] {
                       CNBServerUserList users;
                       if (!Source()->ReadAllServerUsersIntoList(&users)) {
                           return false;
                       }
                       // One by one: the list save numbers its rows afresh,
                       // and each user keeps its id here.
                       for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
                           KeepAlive();
                           if (m_pOutput->SaveServerUserRecord(users.GetUserAt(i)) < 0) {
                               return false;
                           }
                       }
                       return true;
                   });
}

bool CServerDbConverter::TransferServerOptions() {
    return RunStep(*this, "Starting transfer of server options.",
                   "Finished transfer of server options.", "Failed to transfer server options.",
                   "CServerDbConverter::TransferServerOptions unexpectedly failed", [&] {
                       CServerDbOptions options;
                       if (!Source()->ReadServerDbOptions(options)) {
                           return false;
                       }
                       // Has to stand between the read and the save: the read fills the same
                       // options object, and the save writes the password this call may have
                       // replaced.
                       TakeLegacyClearOption(*Source(), options);
                       return m_pOutput->SaveServerDbOptions(options, false);
                   });
}

bool CServerDbConverter::TransferMessageLog() {
    return RunStep(*this, "Starting transfer of message log.", "Finished transfer of message log.",
                   "Failed to transfer message log.",
                   "CServerDbConverter::TransferMessageLog unexpectedly failed", [&] {
                       CNBLogMessageList messages;
                       if (!Source()->ReadAllLogMessagesIntoList(&messages)) {
                           return false;
                       }
                       for (ArrayIndexT i = 1; i <= messages.GetCount(); ++i) {
                           KeepAlive();
                           const CNBLogMessage* message = messages.GetMessageAt(i);
                           // The messages logged in this loop name the exact failure; RunStep
                           // posts its general failed line in addition.
                           if (message == nullptr) {
                               LogDatabaseBuildMessage(kLogError,
                                                       "Unable to fetch a log message during "
                                                       "table conversion.");
                               return false;
                           }
                           // With its own date the entry joins the open transaction.
                           if (m_pOutput->WriteLogMessage(
                                   message->m_nLogLevel, message->GetMessageText(),
                                   message->m_nErrorNumber, message->m_strDatabaseName.GetText(),
                                   message->GetUserNameText(), &message->m_logDate) < 0) {
                               LogDatabaseBuildMessage(kLogError,
                                                       "Unable to write a log message during "
                                                       "table conversion.");
                               return false;
                           }
                       }
                       return true;
                   });
}

bool CServerDbConverter::TransferMailMessages() {
    return RunStep(*this, "Starting transfer of mail messages and recipients.",
                   "Finished transfer of mail messages and recipients.",
                   "Failed to transfer mail messages and recipients.",
                   "CServerDbConverter::TransferMailMessages unexpectedly failed", [&] {
                       CNBMailMessageList messages;
                       // The && stops at a failed read, so a partly filled list is not written.
                       // The save takes the list in one call, messages and recipients together.
                       return Source()->ReadAllMailMessagesIntoList(&messages) &&
                              m_pOutput->SaveMailMessageList(&messages);
                   });
}

bool CServerDbConverter::TransferRDBMSConnections() {
    return RunStep(*this, "Starting transfer of RDBMS connection information.",
                   "Finished transfer of RDBMS connection information.",
                   "Failed to transfer RDBMS connection information.",
                   "CServerDbConverter::TransferRDBMSConnections unexpectedly failed", [&] {
                       CNBDbRDBMSConnectionList connections;
                       return Source()->ReadAllRDBMSConnectionsIntoList(&connections) &&
                              m_pOutput->SaveRDBMSConnectionList(&connections);
                   });
}

// For a native destination, makes the folder if needed, a numbered temp folder inside it and an
// empty database in that, and leaves the location pointing at the temp folder. Another type of
// destination is left unchanged and gets only the finished line. Code 3 means the folder itself
// could not be made, code 1 that the temp folder or the build failed.
int32_t CServerDbConverter::CreateNativeDestination(CServerDbLocation& destination) {
    if (destination.m_nType != CServerDbLocation::kNative) {
        PostStatus(kFinishedCreatingNative);
        return 0;
    }
    PostStatus("Starting to create native database directories and files");
    const auto fail = [&](int32_t code) {
        LogDatabaseBuildMessage(kLogError, kFailedToCreateNative);
        PostStatus(kFailedToCreateNative);
        return code;
    };
    const char* directory = destination.m_strDirectory.GetText();
    if (!IsFolder(directory, 'r') && !MakeFolderLogged(directory, kLogError, true)) {
        return fail(3);
    }
    CNBString tempFolder;
    if (!CreateUniqueNumberedFolder(directory, "temp", tempFolder)) {
        LogDatabaseBuildMessageWithText(kLogError, "Unable to create a temp directory:\r\n\t",
                                        directory);
        return fail(1);
    }
    destination.m_strDirectory.AssignString(tempFolder);
    CNBServerDbBuilder builder(true);
    // The rows come from the source under their own ids, so the new database must not start with
    // default rows of its own.
    builder.SetInsertDefaults(false);
    if (!builder.BuildCodeBaseServerDbInDirectory(tempFolder.GetText())) {
        LogDatabaseBuildMessageWithText(kLogError, "Building the new server database failed.",
                                        tempFolder.GetText());
        return fail(1);
    }
    PostStatus(kFinishedCreatingNative);
    return 0;
}

// Here destination is the redirected copy, so its directory is the temp folder the files come
// from, and finalDirectory is where they go.
int32_t CServerDbConverter::MoveNativeFiles(const CServerDbLocation& destination,
                                            const char* finalDirectory) {
    if (destination.m_nType != CServerDbLocation::kNative) {
        return 0;
    }
    PostStatus("Starting to move native database directories and files");
    const int32_t code = MoveFilesIntoPlace(finalDirectory, destination.m_strDirectory.GetText());
    if (code != 0) {
        constexpr char kText[] = "Failed moving native database directories and files";
        LogDatabaseBuildMessage(kLogError, kText);
        PostStatus(kText);
    } else {
        PostStatus("Finished moving native database directories and files");
    }
    return code;
}

// The existing files must leave first, because the new ones arrive under the same names. Either
// move failing returns 10 at once and leaves the files where they had got to; nothing is moved
// back, so the originals are then to be looked for in the backup folder too.
int32_t CServerDbConverter::MoveFilesIntoPlace(const char* currentDirectory,
                                               const char* tempFolder) {
    CNBString backup;
    // Created even when there is nothing to back up, so a conversion into a new folder leaves an
    // empty "old" behind.
    if (!CreateUniqueNumberedFolder(currentDirectory, "old", backup)) {
        LogDatabaseBuildMessageWithText(
            kLogError, "Unable to create a directory to move the original files to:\r\n\t",
            currentDirectory);
        return 10;
    }
    if (!MoveServerDbFiles(currentDirectory, backup.GetText())) {
        LogDatabaseBuildMessage(kLogError,
                                "The Server DB conversion process was unable to move "
                                "files from the current to the old directory.");
        return 10;
    }
    if (!MoveServerDbFiles(tempFolder, currentDirectory)) {
        LogDatabaseBuildMessage(kLogError,
                                "The Server DB conversion process was unable to move "
                                "files from the temp to the current directory.");
        return 10;
    }
    RemoveTempDirectories(tempFolder);
    return 0;
}

bool CServerDbConverter::MoveServerDbFiles(const char* from, const char* to) {
    for (const char* file : kServerDbFiles) {
        // An old database's files may carry their names in another case;
        // they move under the names they have.
        CNBString found;
        std::string name = file;
        // Without a match the listed name is passed on unchanged, and MoveDatabaseFile decides
        // what a missing file means.
        if (FindFileIgnoringCase(from, file, found)) {
            const std::string path = found.GetText();
            // Keeps what follows the last slash: in "/data/servoptn.nbt" it is at index 5, so the
            // name starts at 6. With no slash, npos + 1 wraps to 0 and the whole path is the name.
            name = path.substr(path.rfind('/') + 1);
        }
        if (!MoveDatabaseFile(name.c_str(), false, from, to)) {
            return false;
        }
    }
    return true;
}

void CServerDbConverter::RemoveTempDirectories(const char* tempFolder) {
    // Files go before the folders that hold them, and the temp folder goes last. The results are
    // not checked, since the new files are already in place and a leftover folder does not undo
    // that. MoveNativeFiles runs outside the try block of ConvertServerDb, so an exception let
    // through here would reach its caller.
    try {
        DeletePath(JoinPath(tempFolder, "Log/NBACTIVE.LOG").c_str());
        DeletePath(JoinPath(tempFolder, "Log/NBLASTOK.LOG").c_str());
        RemoveFolder(JoinPath(tempFolder, "Log").c_str());
        RemoveFolder(JoinPath(tempFolder, "NBDbs").c_str());
        RemoveFolder(tempFolder);
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "CServerDbConverter::RemoveTempDirectories unexpectedly failed.");
    }
}
