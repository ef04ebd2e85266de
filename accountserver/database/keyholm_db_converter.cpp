/*
 * Copies an account database into a new one, either between two locations or as an upgrade of an
 * older native database in its own directory. ConvertServerDb opens both sides, runs the transfer
 * steps in one transaction and closes the databases; PerformUpgrade reads the stored version first
 * and lets the matching source class fill the new tables. Native files are built in a temp folder
 * inside the target directory and swapped in only after the copy succeeded, with the previous
 * files kept in an "old" folder. The databases must be closed before any file is moved. Results
 * are 0 for success and otherwise a code for the stage that failed.
 */
#include "accountserver/database/keyholm_db_converter.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/database/ver10b_keyholm_db.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "serverbase/app/upgrade_convert_worker.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/database_files.h"
#include "serverbase/legacy/old_table_files.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"

namespace nb_keyholm_db_converter {
namespace {

constexpr char kFailedCreatingNative[] = "Failed to create native database directories and files";
constexpr char kFailedMovingNative[] = "Failed moving native database directories and files";

bool IsNativeLocation(const CServerDbLocation& location) {
    return IsNativeConnectionType(location.m_nType);
}

// The folder text without trailing separators ("/" stays).
std::string WithoutTrailingSlash(const char* text) {
    // Null counts as an empty path. "/data/db//" becomes "/data/db".
    std::string path(text != nullptr ? text : "");
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The real path has its links and ".." parts resolved, so two spellings of one folder compare
// equal. It exists only for a path that exists; otherwise the answer is false and the output stays
// as it was.
bool RealPathOf(const std::string& path, std::string& resolved) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) {
        return false;
    }
    resolved = buffer;
    return true;
}

// The database closed for the file moves; the ownership lock goes with it.
void CloseForMove(std::unique_ptr<CKeyholmDB>& database) {
    // Only the database inside is closed. The object stays, and a pointer that was not set is
    // passed over, so this also serves a start that failed half-way.
    if (database) {
        database->CleanupForConversionUpgradeMove();
    }
}

}  // namespace
}  // namespace nb_keyholm_db_converter

using namespace nb_keyholm_db_converter;

// Just these names are moved by the swap, so a new table's files must be added here or they would
// stay behind in the temp folder. Keep the count in step too: a larger count would leave null
// names at the end of the array.
const char* const CKeyholmDbConverter::kDatabaseFiles[kDatabaseFileCount] = {
    "EMAIL.NBI",          "EMAIL.NBT",       "KHLDAPSERVER.NBI", "KHLDAPSERVER.NBT",
    "KHUSER.FPT",         "KHUSER.NBI",      "KHUSER.NBT",       "MSGLOG.NBI",
    "MSGLOG.NBT",         "OLDPASSWORD.NBI", "OLDPASSWORD.NBT",  "OLDUSERNAME.NBI",
    "OLDUSERNAME.NBT",    "OWNERLCK.NBI",    "OWNERLCK.NBT",     "PHONEEMAILTYPE.NBI",
    "PHONEEMAILTYPE.NBT", "PHONENUM.NBI",    "PHONENUM.NBT",     "SERVERID.NBI",
    "SERVERID.NBT",       "SERVOPTN.NBI",    "SERVOPTN.NBT"};

CKeyholmDbConverter::CKeyholmDbConverter(CKHDbHost& host) : m_host(host) {}

// PerformUpgrade closes the source but keeps the object, so this may be a second close of the same
// tables. After an exception in the upgrade it can be the first.
CKeyholmDbConverter::~CKeyholmDbConverter() {
    if (m_pUpgradeSource) {
        CloseUpgradeSourceDb();
    }
}

// In live mode the converter has no input of its own, and the transfer steps reach the server's
// open database through this one choice.
CKeyholmDB* CKeyholmDbConverter::Source() {
    return m_bReadsLive ? m_pLiveSource : m_pInput.get();
}

// The sink is optional; without one the status text is dropped, and only what is also logged
// remains.
void CKeyholmDbConverter::PostStatus(const char* text, int32_t code) {
    if (m_pStatusSink != nullptr) {
        m_pStatusSink->SetStatusText(text, code);
    }
}

bool CKeyholmDbConverter::IsStopRequested() {
    bool lockFailed = false;
    // A time-out on the worker's mutex counts as no stop request.
    return m_pStatusSink != nullptr && m_pStatusSink->IsCancelRequested(lockFailed);
}

// Resolves the destination and the live directory to real paths and compares those, so neither a
// link nor a ".." can hide that they are the same. A destination may be missing by one level: for
// "/srv/kh/new", with only "/srv/kh" in place, the parent is resolved and "/new" added, which
// gives "/srv/kh/new/".
bool CKeyholmDbConverter::CheckNativeDestination(const CNBString& directory,
                                                 const CNBString& liveDirectory,
                                                 CNBString& normalized, CNBString& message) {
    const std::string path = WithoutTrailingSlash(directory.GetText());
    // A relative path would depend on the process's working directory.
    if (path.empty() || path.front() != '/') {
        message.Assign("The conversion destination directory must be an absolute path.");
        return false;
    }
    std::string resolved;
    if (!RealPathOf(path, resolved)) {
        // A folder made by the conversion: its parent must exist.
        const std::string::size_type slash = path.rfind('/');
        // A leaf of "." or ".." cannot simply be added to the resolved parent: the result would no
        // longer be a plain path, and the text comparison with the live directory would mean
        // nothing. For "/new" the slash is at 0 and the parent is "/" itself, not an empty text.
        const std::string leaf = path.substr(slash + 1);
        std::string parent;
        if (leaf == "." || leaf == ".." ||
            !RealPathOf(slash == 0 ? std::string("/") : path.substr(0, slash), parent)) {
            message.Assign("The conversion destination directory cannot be resolved.");
            return false;
        }
        // A parent of "/" is dropped here so that the joined path does not begin with two slashes.
        resolved = (parent == "/" ? "" : parent) + "/" + leaf;
    }
    std::string live;
    if (!RealPathOf(WithoutTrailingSlash(liveDirectory.GetText()), live)) {
        // A live directory that cannot be resolved is compared by its text as given.
        live = WithoutTrailingSlash(liveDirectory.GetText());
    }
    // The slash added to the live path makes the prefix end at a folder name: with "/srv/db" in
    // use, "/srv/db/x" is refused but "/srv/db2" is accepted.
    if (!live.empty() &&
        (resolved == live || resolved.compare(0, live.size() + 1, live + "/") == 0)) {
        message.Assign(
            "The conversion destination may be neither the server database directory in use "
            "nor a directory inside it.");
        return false;
    }
    normalized.Assign((resolved + "/").c_str());
    return true;
}

// ---- Conversion ----------------------------------------------------------------

int32_t CKeyholmDbConverter::ConvertServerDb(const CServerDbLocation& source,
                                             const CServerDbLocation& destination,
                                             CHVUpgradeConvertWorkerThread* statusSink) {
    // The order is fixed: check the destination, build the empty native files, open both
    // databases, copy in one transaction, close, and only then move files. Each stage runs only if
    // the one before it returned 0, except for the close, which also cleans up after a failed
    // opening.
    m_pStatusSink = statusSink;
    PostStatus("Starting keyholm database conversion.", kStatusProgress);
    // The destination goes on naming the final directory, while m_pOutputLocation is pointed at
    // the temp folder during the copy.
    const CNBString destinationDirectory(destination.m_strDirectory);
    // With a live source set, the source argument is not opened; the rows come from the database
    // the server is running on.
    m_bReadsLive = m_pLiveSource != nullptr;
    if (m_bReadsLive && IsNativeLocation(destination)) {
        CNBString normalized;
        CNBString message;
        if (!CheckNativeDestination(destinationDirectory, m_pLiveSource->GetLocationText(),
                                    normalized, message)) {
            LogDatabaseBuildMessage(kLogError, message.GetText());
            PostStatus(message.GetText(), kStatusFailureLine);
            return 1;
        }
    }
    int32_t code = CreateNativeDestination(destination);
    if (code != 0) {
        return code;
    }
    // Remembers that the transaction began, since from then on the destination may have been
    // written to. The SERVERID step at the end depends on this and not on the result of the copy.
    bool transferReached = false;
    code = InitializeConversionDatabases(source, destination);
    if (code == 0) {
        CDBConnectionSmartPtr scope;
        if (!m_pOutput->GetDBConnection(scope) || !scope.StartTransaction()) {
            PostStatus(
                "The server was unable to prepare the database connection of the conversion "
                "destination database.",
                kStatusFailureLine);
            code = 1;
        } else {
            PostStatus("Conversion databases open, beginning data transfer.", kStatusProgress);
            transferReached = true;
            // One transaction spans the steps, so when a late step fails, the rollback also takes
            // back the rows of the earlier ones.
            code = TransferData();
            if (code != 0) {
                if (!scope.RollbackTransaction()) {
                    PostStatus(
                        "The server was unable to rollback changes made to the conversion "
                        "destination database after an error was encountered.",
                        kStatusFailureLine);
                    code = 1;
                }
            } else if (!m_pOutput->CommitTransactionWithFileFlushing(scope)) {
                PostStatus(
                    "The server was unable to commit the changes made to the conversion "
                    "destination database.",
                    kStatusFailureLine);
                code = 1;
            }
        }
        // The connection belongs to the output database and is handed back before that database is
        // closed.
        scope.ReleaseDBConnection();
    }
    // Runs after failures as well, because InitializeConversionDatabases may have opened one side
    // before the other failed. The files also have to be closed before they can be moved.
    CloseConversionDatabases();
    if (code == 0) {
        code = MoveNativeFilesIntoPlace(destination, destinationDirectory);
        if (code == 0) {
            PostStatus("The keyholm database conversion is nearly finished.", kStatusProgress);
        }
    }
    // This holds for a failed transfer too, as long as the transaction had begun. A failure here
    // turns an otherwise successful conversion into code 1.
    if (transferReached && destination.IsRDBMS()) {
        // The copy carries this server's claim: a later start claims it anew.
        CKeyholmDB resetter(m_host);
        CNBString errorText;
        if (!resetter.SetServerIDForNewLocation(destination, errorText)) {
            CNBString line("There was a problem resetting the SERVERID table state. ");
            line.AppendString(errorText);
            LogDatabaseBuildMessage(kLogError, line.GetText());
            PostStatus(line.GetText(), kStatusFailureLine);
            code = 1;
        }
    }
    return code;
}

int32_t CKeyholmDbConverter::BuildNativeDatabaseIn(const CNBString& directory,
                                                   CNBString& buildFolder) {
    // The numbered folder is created inside the target directory, so that directory must exist by
    // now.
    if (!CreateUniqueNumberedFolder(directory.GetText(), "temp", buildFolder)) {
        LogDatabaseBuildMessageWithText(kLogError, "Unable to create a temp directory:\r\n\t",
                                        buildFolder.GetText());
        return 1;
    }
    CKHServerDbBuilder builder(true);
    // The tables must start without default rows: the copy brings the source's rows with their own
    // record ids, and defaults would stand beside them or clash with them.
    builder.SetInsertDefaults(false);
    if (!builder.BuildCodeBaseServerDbInDirectory(buildFolder.GetText())) {
        LogDatabaseBuildMessageWithText(kLogError, "Building the new server database failed.",
                                        buildFolder.GetText());
        return 1;
    }
    return 0;
}

// Prepares the location that the output is opened at. For a destination that is not native this is
// a plain copy and nothing is built; for a native one the directory is replaced by the temp
// folder. Code 3 means that the directory could not be created, 1 that the database could not be
// built in it.
int32_t CKeyholmDbConverter::CreateNativeDestination(const CServerDbLocation& destination) {
    m_pOutputLocation = std::make_unique<CServerDbLocation>();
    destination.CopyTo(*m_pOutputLocation);
    if (!IsNativeLocation(destination)) {
        return 0;
    }
    PostStatus("Starting to create native database directories and files", kStatusProgress);
    const auto fail = [&](int32_t code) {
        LogDatabaseBuildMessage(kLogError, kFailedCreatingNative);
        PostStatus(kFailedCreatingNative, kStatusProgress);
        return code;
    };
    const CNBString& directory = destination.m_strDirectory;
    if (!IsFolder(directory.GetText(), 'e') &&
        !MakeFolderLogged(directory.GetText(), kLogWarning, false)) {
        return fail(3);
    }
    CNBString buildFolder;
    if (BuildNativeDatabaseIn(directory, buildFolder) != 0) {
        return fail(1);
    }
    // From here on the output is written to the temp folder, and files already in the destination
    // stay untouched until the swap.
    m_pOutputLocation->m_strDirectory.AssignString(buildFolder);
    PostStatus("Finished creating native database directories and files", kStatusProgress);
    return 0;
}

int32_t CKeyholmDbConverter::InitializeConversionDatabases(const CServerDbLocation& source,
                                                           const CServerDbLocation& destination) {
    // Drops what an earlier run of the same converter may have left.
    m_pInput.reset();
    m_pOutput.reset();
    // CreateNativeDestination normally has set the location; without it the output opens at the
    // destination itself.
    if (!m_pOutputLocation) {
        m_pOutputLocation = std::make_unique<CServerDbLocation>();
        destination.CopyTo(*m_pOutputLocation);
    }
    try {
        m_pOutput = std::make_unique<CKeyholmDB>(m_host);
        // In live mode the input stays null, and Source() answers with the server's database.
        if (!m_bReadsLive) {
            m_pInput = std::make_unique<CKeyholmDB>(m_host);
        }
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "Unable to create a database object during server database "
                                "conversion.");
        return 1;
    }
    m_pOutput->SetConversionMode(true);
    // The two databases can be open at the same time in one process, so each gets a connection
    // name of its own.
    m_pOutput->SetConnectionNameOverride("convoutput");
    // The output is opened first, and the input only if that worked. The caller closes both,
    // whichever one failed.
    bool opened = m_pOutput->Initialize(*m_pOutputLocation, true, true);
    if (opened && m_pInput) {
        m_pInput->SetConversionMode(true);
        m_pInput->SetConnectionNameOverride("convinput");
        opened = m_pInput->Initialize(source, false, false);
    }
    if (!opened) {
        LogDatabaseBuildMessage(kLogError,
                                "Unable to initialize a server database for conversion.");
        return 4;
    }
    return 0;
}

void CKeyholmDbConverter::CloseConversionDatabases() {
    // The live database stays open: the server goes on with it.
    CloseForMove(m_pInput);
    CloseForMove(m_pOutput);
}

int32_t CKeyholmDbConverter::TransferData() {
    // The live database is read under the cache's read lock, so no save
    // lands half-way through the copy.
    CKHDbCacheLock lock(m_pLiveLockState);
    // The guard is taken only for a live source; a separate input is not shared with the cache. It
    // covers the whole run of steps, so that users, options, log and servers come from the same
    // state.
    if (m_bReadsLive && !lock.ReadLock()) {
        LogDatabaseBuildMessage(kLogError,
                                "The conversion could not obtain a read lock on the server "
                                "database in use.");
        return 1;
    }
    bool (CKeyholmDbConverter::*const steps[])() = {
        &CKeyholmDbConverter::TransferServerUsers, &CKeyholmDbConverter::TransferServerOptions,
        &CKeyholmDbConverter::TransferMessageLog, &CKeyholmDbConverter::TransferLDAPServers};
    for (auto step : steps) {
        // A stop is noticed between steps, not inside one, and returns 1 like a failure, so the
        // caller rolls back. After the last step it is not asked for again, and the copy is
        // committed.
        if (IsStopRequested() || !(this->*step)()) {
            return 1;
        }
    }
    return 0;
}

void CKeyholmDbConverter::ReportTransferStart(const char* what) {
    const std::string line = std::string("Starting transfer of ") + what + ".";
    PostStatus(line.c_str(), kStatusProgress);
}

// A failure goes to the log as well as to the status, success to the status only.
void CKeyholmDbConverter::ReportTransferEnd(const char* what, bool succeeded) {
    const std::string line = succeeded ? std::string("Finished transfer of ") + what + "."
                                       : std::string("Failed to transfer ") + what + ".";
    if (!succeeded) {
        LogDatabaseBuildMessage(kLogError, line.c_str());
    }
    PostStatus(line.c_str(), kStatusProgress);
}

void CKeyholmDbConverter::ReportTransferError(const char* what) {
    const std::string line =
        std::string("An unexpected error occurred when transferring ") + what + ".";
    LogDatabaseBuildMessage(kLogError, line.c_str());
    PostStatus(line.c_str(), kStatusProgress);
}

namespace nb_keyholm_db_converter {
namespace {

// One transfer step between its start and end lines; an exception fails it
// with its own line.
template <class Work>
bool RunTransferStep(CKeyholmDbConverter& converter, const char* what, Work&& work) {
    converter.ReportTransferStart(what);
    bool ok = false;
    try {
        ok = work();
    } catch (...) {
        // A step that throws reports twice, first the unexpected error and then the failed end,
        // because control goes on to ReportTransferEnd.
        converter.ReportTransferError(what);
        ok = false;
    }
    converter.ReportTransferEnd(what, ok);
    return ok;
}

}  // namespace
}  // namespace nb_keyholm_db_converter

bool CKeyholmDbConverter::TransferServerUsers() {
    return RunTransferStep(*this, "keyholm users", [&] {
        // The whole list is read before the first write, so a read failure ends the step with no
        // user written.
        CHVUserList users;
        if (!Source()->ReadAllUsersIntoUserList(&users)) {
            return false;
        }
        // Each user keeps its record id, so its child rows and every
        // reference to it stay valid.
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            CHVUser* user = users.GetUserAt(i);
            // One user that cannot be saved ends the step and with it the conversion; a copy
            // lacking some users is not accepted.
            if (user == nullptr || m_pOutput->SaveUserRecord(user, false) == -1) {
                return false;
            }
        }
        return true;
    });
}

bool CKeyholmDbConverter::TransferServerOptions() {
    return RunTransferStep(*this, "keyholm database options", [&] {
        CKHDbOptions options;
        // The write depends on the read: options that were not read would still hold their initial
        // values and would be stored as if they were the source's.
        return Source()->ReadKHDbOptions(options) && m_pOutput->SaveNBDbOptions(options, false);
    });
}

bool CKeyholmDbConverter::TransferMessageLog() {
    return RunTransferStep(*this, "message log", [&] {
        // The list holds the rows not marked deleted.
        CKHLogMessageList messages;
        if (!Source()->ReadAllLogMessagesIntoList(&messages)) {
            return false;
        }
        for (ArrayIndexT i = 1; i <= messages.GetCount(); ++i) {
            const CKHLogMessage* message = messages.GetMessageAt(i);
            // A single message that cannot be written fails the conversion, just as a user would.
            if (message == nullptr || !m_pOutput->WriteLogMessageForConversion(*message)) {
                return false;
            }
        }
        return true;
    });
}

bool CKeyholmDbConverter::TransferLDAPServers() {
    return RunTransferStep(*this, "LDAP servers", [&] {
        CHVLDAPServerList servers;
        return Source()->ReadAllLDAPServers(&servers) &&
               m_pOutput->SaveLDAPServerRecord(&servers, false);
    });
}

// ---- File moves ----------------------------------------------------------------

int32_t CKeyholmDbConverter::MoveNativeFilesIntoPlace(const CServerDbLocation& destination,
                                                      const CNBString& destinationDirectory) {
    // A destination that is not native was written in place by the transaction, so there is
    // nothing to move.
    if (!IsNativeLocation(destination) || !m_pOutputLocation) {
        return 0;
    }
    PostStatus("Starting to move native database directories and files", kStatusProgress);
    const int32_t code = SwapInNewFiles(destinationDirectory, m_pOutputLocation->m_strDirectory);
    if (code != 0) {
        LogDatabaseBuildMessage(kLogError, kFailedMovingNative);
        PostStatus(kFailedMovingNative, kStatusProgress);
        return code;
    }
    PostStatus("Finished moving native database directories and files", kStatusProgress);
    return 0;
}

bool CKeyholmDbConverter::MoveOneDatabaseFile(const char* name, const CNBString& from,
                                              const CNBString& to) {
    return MoveDatabaseFile(name, false, from.GetText(), to.GetText());
}

// Stops at the first file that cannot be moved. The optional list then names exactly the files
// that did move, so the caller can undo just those: if the third existing file fails, it holds two
// names.
bool CKeyholmDbConverter::MoveDatabaseFiles(const CNBString& from, const CNBString& to,
                                            CNBStringList* moved) {
    for (const char* name : kDatabaseFiles) {
        CNBString path;
        JoinPath(from.GetText(), name, path);
        // A file that is not there is no error. A destination directory created just now has none
        // of them, and its first swap moves nothing to the old folder.
        if (!IsRegularFile(path.GetText(), 'e')) {
            continue;
        }
        if (!MoveOneDatabaseFile(name, from, to)) {
            return false;
        }
        if (moved != nullptr) {
            moved->AddText(name);
        }
    }
    return true;
}

// Moves the current files to a new "old" folder and then the new files into the freed directory.
// After success the previous database stays in the old folder; after a failure the moves are
// undone and the answer is 1. Both databases must be closed before the call.
int32_t CKeyholmDbConverter::SwapInNewFiles(const CNBString& currentDirectory,
                                            const CNBString& newFilesDirectory) {
    CNBString oldFolder;
    if (!CreateUniqueNumberedFolder(currentDirectory.GetText(), "old", oldFolder)) {
        LogDatabaseBuildMessageWithText(
            kLogError, "Unable to create a directory to move the original files to:\r\n\t",
            currentDirectory.GetText());
        return 1;
    }
    // A half-swapped directory holds no usable database: what was moved
    // goes back before the failure is answered.
    const auto moveBack = [&](const CNBStringList& names, const CNBString& from,
                              const CNBString& to) {
        for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
            const char* name = names.GetAt(i)->GetText();
            // A file that cannot be moved back is logged, and the rest are still tried, so that as
            // much as possible returns to its place.
            if (!MoveOneDatabaseFile(name, from, to)) {
                LogDatabaseBuildMessageWithText(
                    kLogError, "The Server DB conversion process was unable to move back the file ",
                    name);
            }
        }
    };
    CNBStringList toOld;
    if (!MoveDatabaseFiles(currentDirectory, oldFolder, &toOld)) {
        LogDatabaseBuildMessage(kLogError,
                                "The Server DB conversion process was unable to move files from "
                                "the current to the old directory.");
        moveBack(toOld, oldFolder, currentDirectory);
        return 1;
    }
    CNBStringList toCurrent;
    if (!MoveDatabaseFiles(newFilesDirectory, currentDirectory, &toCurrent)) {
        LogDatabaseBuildMessage(kLogError,
                                "The Server DB conversion process was unable to move files from "
                                "the temp to the current directory.");
        // The new files have to leave first: both sets use the same names, and an old KHUSER.NBT
        // can only return once the new one is out of the way.
        moveBack(toCurrent, currentDirectory, newFilesDirectory);
        moveBack(toOld, oldFolder, currentDirectory);
        return 1;
    }
    // Reached only after both moves succeeded; on a failure the new files are still in the temp
    // folder.
    RemoveTempDirectories(newFilesDirectory);
    return 0;
}

void CKeyholmDbConverter::RemoveTempDirectories(const CNBString& directory) {
    try {
        CNBString logFolder;
        JoinPath(directory.GetText(), "Log", logFolder);
        // The database's own logs, and those of the shared builder, which
        // keeps the default "NB" names.
        for (const char* name : {"KHACTIVE.LOG", "KHLASTOK.LOG", "NBACTIVE.LOG", "NBLASTOK.LOG"}) {
            CNBString file;
            JoinPath(logFolder.GetText(), name, file);
            DeletePath(file.GetText());
        }
        // The log folder lies inside the other one and is removed before it. The results are not
        // looked at, since the new database is already in place and a leftover folder must not
        // turn the swap into a failure.
        RemoveFolder(logFolder.GetText());
        RemoveFolder(directory.GetText());
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "CKeyholmDbConverter::RemoveTempDirectories unexpectedly failed.");
    }
}

// ---- In-place upgrade ----------------------------------------------------------

void CKeyholmDbConverter::CloseUpgradeSourceDb() {
    // The object is kept after the close, because PerformUpgrade still calls it for the file
    // moves. Closing can therefore happen twice, here and again from the destructor.
    if (m_pUpgradeSource) {
        m_pUpgradeSource->CloseDatabaseTables();
        m_pUpgradeSource->UninitializeDatabaseTables();
    }
}

// Opens the directory exclusively just long enough to read the version from the OwnershipLock
// table, closes it again and then opens it through the class for that version. The codes tell the
// cases apart: 3 for a missing table, 4 for a failed initialization, 6 for a log in use, 8 for a
// database already converted and 11 for the rest. When the result is not 0, no upgrade source is
// left open.
int32_t CKeyholmDbConverter::FindAndLockServerDb(const CNBString& directory) {
    try {
        m_pUpgradeSource.reset();
        CNBString ownerLock;
        // The file system may tell upper from lower case, so the name is searched for in any
        // spelling.
        if (!FindFileIgnoringCase(directory.GetText(), "OWNERLCK.NBT", ownerLock)) {
            LogDatabaseBuildMessage(
                kLogError, "The server database directory does not have an OwnershipLock table.");
            return 3;
        }
        CNBString version;
        {
            // Exclusive with its log: a program holding the database holds it.
            CCbDbConnection connection;
            // The prefix decides the log's name and must be the database's own. With another one,
            // this connection would use a different log and would not collide with a program that
            // has the database open.
            connection.SetLogNamePrefix(CKeyholmDB::kLogNamePrefix);
            if (!connection.Initialize(directory.GetText(), false)) {
                CNBString activeLog;
                JoinPath(directory.GetText(), "Log/KHACTIVE.LOG", activeLog);
                // The failed opening alone does not give its reason. An active log in the folder
                // is taken as a sign of use and answers 6; without one the reason stays unknown
                // and the answer is 11.
                if (IsRegularFile(activeLog.GetText(), 'e')) {
                    LogDatabaseBuildMessage(kLogError,
                                            "Server DB conversion is unable to access the current "
                                            "log file because it is in use.");
                    return 6;
                }
                LogDatabaseBuildMessage(kLogError,
                                        "Server DB conversion is unable to access the current log "
                                        "file for an unknown reason.");
                return 11;
            }
            CCurrentDBConnectionMgr manager;
            manager.SetDBConnection(&connection, kConnectionTypeNative);
            CCbDbTblOwnershipLock lock;
            if (!lock.Initialize(&manager)) {
                LogDatabaseBuildMessage(
                    kLogError,
                    "The Server DB conversion process can not initialize the OwnershipLock table.");
                return 4;
            }
            if (!lock.OpenTable(static_cast<int32_t>(CCbDbTblGeneric::kExclusiveAccess))) {
                LogDatabaseBuildMessage(
                    kLogError,
                    "The Server DB conversion process can not open the OwnershipLock table.");
                lock.Uninitialize();
                return 11;
            }
            // An empty table leaves the version empty, which matches neither known version and
            // ends as an unknown one with code 11.
            if (lock.Top() && !lock.Eof()) {
                lock.Column(COwnershipLockDesc::DbVersion).GetString(version);
            }
            // The column may be padded with blanks at its end, and the comparisons below need the
            // exact text.
            version.TrimRight();
            // Table, manager and connection are taken down in this order, because the table works
            // through the manager and the manager through the connection. The exclusive hold must
            // end before the upgrade source opens the same files.
            lock.Uninitialize();
            manager.SetDBConnection(nullptr, kConnectionTypeNone);
            connection.Uninitialize();
        }
        if (version == kUpgradableVersion) {
            m_pUpgradeSource = std::make_unique<CVer10bKeyholmDB>();
        } else if (version == kCurrentVersion) {
            LogDatabaseBuildMessage(kLogError,
                                    "The Server DB appears to have already been converted!");
            return 8;
        } else {
            LogDatabaseBuildMessage(
                kLogError, "The Server DB conversion process has encountered an unknown version!");
            return 11;
        }
        if (!m_pUpgradeSource->Initialize(directory.GetText())) {
            LogDatabaseBuildMessage(kLogError,
                                    "The Server DB conversion process can not initialize the "
                                    "existing server database!");
            CloseUpgradeSourceDb();
            // A source that did not open is dropped at once, so the destructor finds nothing to
            // close and PerformUpgrade can return without any cleanup.
            m_pUpgradeSource.reset();
            return 4;
        }
        return 0;
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "CKeyholmDbConverter::FindAndLockServerDb unexpectedly failed.");
        return 11;
    }
}

// Opens the old tables and then the empty database in the temp folder. On failure it cleans up
// nothing itself: PerformUpgrade closes both sides for any code other than 0.
int32_t CKeyholmDbConverter::InitializeUpgradeOutputDb() {
    if (!m_pUpgradeSource || !m_pUpgradeSource->OpenAllTables()) {
        LogDatabaseBuildMessage(kLogError,
                                "The Server DB conversion process could not open Input Server "
                                "Database tables.");
        return 5;
    }
    m_pOutput.reset();
    try {
        m_pOutput = std::make_unique<CKeyholmDB>(m_host);
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "The Server DB conversion process could not create the output "
                                "Server Database.");
        return 1;
    }
    if (!m_pUpgradeOutputLocation) {
        LogDatabaseBuildMessage(kLogError,
                                "The Server DB conversion process was not provided any server "
                                "database location.");
        return 1;
    }
    m_pOutput->SetConversionMode(true);
    if (!m_pOutput->Initialize(*m_pUpgradeOutputLocation, true, true)) {
        LogDatabaseBuildMessage(kLogError,
                                "The Server DB conversion process could not initialize the new "
                                "server database.");
        return 1;
    }
    return 0;
}

// The version check comes first, so a directory that needs no upgrade or is in use gets no temp
// folder. The current files are replaced only by the swap at the end.
int32_t CKeyholmDbConverter::PerformUpgrade(const CNBString& directory) {
    try {
        int32_t code = FindAndLockServerDb(directory);
        if (code != 0) {
            return code;
        }
        CNBString buildFolder;
        code = BuildNativeDatabaseIn(directory, buildFolder);
        if (code != 0) {
            CloseUpgradeSourceDb();
            return code;
        }
        m_pUpgradeOutputLocation = std::make_unique<CServerDbLocation>();
        m_pUpgradeOutputLocation->m_nType = CServerDbLocation::kNative;
        m_pUpgradeOutputLocation->m_strDirectory.AssignString(buildFolder);
        code = InitializeUpgradeOutputDb();
        if (code != 0) {
            CloseUpgradeSourceDb();
            CloseForMove(m_pOutput);
            return code;
        }
        // The result is kept until both databases are closed, because the close is needed whether
        // or not the tables were upgraded.
        const bool upgraded = m_pUpgradeSource->UpgradeTables(*m_pOutput);
        CloseUpgradeSourceDb();
        CloseForMove(m_pOutput);
        // The file moves need closed tables and are skipped when the table upgrade failed. Either
        // failure answers 9, before SwapInNewFiles has touched the directory.
        if (!upgraded || !m_pUpgradeSource->FinishUpgradeTablesViaFileMoves(buildFolder)) {
            return 9;
        }
        return SwapInNewFiles(directory, buildFolder);
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "CKeyholmDbConverter::PerformUpgrade unexpectedly failed.");
        return 11;
    }
}
