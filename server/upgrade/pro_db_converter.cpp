/*
 * Converts a project from an older native format by running a reader for the old tables against a
 * freshly built output database. PerformUpgrade drives the work: it fixes the source and work
 * directories, opens the reader, builds the destination from the old options, copies the records
 * and, when both directories are the same, swaps the table files. The source directory, work
 * directory and native flag are kept as members because the file moves depend on them after the
 * databases are closed. GetUserList takes only the first part of that path, opening a reader,
 * reading the users and dropping it again.
 */
#include "server/upgrade/pro_db_converter.h"

#include <cstring>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/options/db_options.h"
#include "model/serverdb/project_info.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/legacy/pro_db_reader_factory.h"
#include "server/serverdb/halvorn_server_db.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/database_files.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/legacy/old_table_files.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

// MoveFilesFromTempToFinalDir walks this list twice for a native project: first to take the old
// files out of the project directory, then to bring the new files of the same names in. A name
// left out would therefore stay behind in both directories.
const char* const kProjectTableFiles[] = {
    "AASGNRULE.NBI",  "AASGNRULE.NBT",  "ATTACHMT.NBI",   "ATTACHMT.NBT",   "AUDITLOG.FPT",
    "AUDITLOG.NBI",   "AUDITLOG.NBT",   "COLINFO.NBI",    "COLINFO.NBT",    "CSTDEVTVAL.NBI",
    "CSTDEVTVAL.NBT", "CUSTMVAL.NBI",   "CUSTMVAL.NBT",   "DEFECTEVTS.FPT", "DEFECTEVTS.NBI",
    "DEFECTEVTS.NBT", "DEFECTS.FPT",    "DEFECTS.NBI",    "DEFECTS.NBT",    "DEFLOG.FPT",
    "DEFLOG.NBI",     "DEFLOG.NBT",     "DISPNAME.NBI",   "DISPNAME.NBT",   "EMAILTMP.FPT",
    "EMAILTMP.NBI",   "EMAILTMP.NBT",   "EVENTS.FPT",     "EVENTS.NBI",     "EVENTS.NBT",
    "FIELDREL.FPT",   "FIELDREL.NBI",   "FIELDREL.NBT",   "FILTDISP.FPT",   "FILTDISP.NBI",
    "FILTDISP.NBT",   "FILTER.NBI",     "FILTER.NBT",     "FLDCOMP.NBI",    "FLDCOMP.NBT",
    "FLDCUSTM.NBI",   "FLDCUSTM.NBT",   "FLDDFNTN.NBI",   "FLDDFNTN.NBT",   "FLDDISPO.NBI",
    "FLDDISPO.NBT",   "FLDPRIOR.NBI",   "FLDPRIOR.NBT",   "FLDPROD.NBI",    "FLDPROD.NBT",
    "FLDREPRO.NBI",   "FLDREPRO.NBT",   "FLDSEVER.NBI",   "FLDSEVER.NBT",   "FLDTYPE.NBI",
    "FLDTYPE.NBT",    "FLDVERSN.NBI",   "FLDVERSN.NBT",   "HYPRLNK.NBI",    "HYPRLNK.NBT",
    "LINKDFNTN.NBI",  "LINKDFNTN.NBT",  "LINKHISTRY.NBI", "LINKHISTRY.NBT", "LINKITEM.NBI",
    "LINKITEM.NBT",   "LINKS.NBI",      "LINKS.NBT",      "LINKWRKFLW.NBI", "LINKWRKFLW.NBT",
    "NTFYRULE.NBI",   "NTFYRULE.NBT",   "OWNERLCK.NBI",   "OWNERLCK.NBT",   "REPORTBY.FPT",
    "REPORTBY.NBI",   "REPORTBY.NBT",   "RPCHRT.FPT",     "RPCHRT.NBI",     "RPCHRT.NBT",
    "RPDETL.FPT",     "RPDETL.NBI",     "RPDETL.NBT",     "RPDIST.FPT",     "RPDIST.NBI",
    "RPDIST.NBT",     "RPFRMT.NBI",     "RPFRMT.NBT",     "RPIDS.NBI",      "RPIDS.NBT",
    "RPLIST.FPT",     "RPLIST.NBI",     "RPLIST.NBT",     "RPTREND.FPT",    "RPTREND.NBI",
    "RPTREND.NBT",    "RULEACTN.FPT",   "RULEACTN.NBI",   "RULEACTN.NBT",   "SCCFILE.NBI",
    "SCCFILE.NBT",    "SCCPROJ.FPT",    "SCCPROJ.NBI",    "SCCPROJ.NBT",    "SPELLCHK.FPT",
    "SPELLCHK.NBI",   "SPELLCHK.NBT",   "STATES.NBI",     "STATES.NBT",     "SYSCONF.NBI",
    "SYSCONF.NBT",    "TASK.FPT",       "TASK.NBI",       "TASK.NBT",       "TRANSITION.FPT",
    "TRANSITION.NBI", "TRANSITION.NBT", "NBDBOPTN.NBI",   "NBDBOPTN.NBT",   "USERGRP.FPT",
    "USERGRP.NBI",    "USERGRP.NBT",    "USERS.FPT",      "USERS.NBI",      "USERS.NBT",
    "USERSET.NBI",    "USERSET.NBT",    "WININFO.FPT",    "WININFO.NBI",    "WININFO.NBT",
};
// The header declares the array without a bound, so code that includes it has to rely on the
// separate count. This stops the build when a name is added or removed without changing that
// number.
static_assert(std::size(kProjectTableFiles) == kProjectTableFileCount);

// None of these names is brought back from the work directory. They only leave the project
// directory for the backup folder.
const char* const kOldProjectTableFiles[] = {
    "filter.fpt",   "ASSIGN.FPT",   "ASSIGN.NBI",   "ASSIGN.NBT",   "AUTOASGN.NBT", "AUTOASGN.NBI",
    "CLOSED.FPT",   "CLOSED.NBI",   "CLOSED.NBT",   "COMMENT.FPT",  "COMMENT.NBI",  "COMMENT.NBT",
    "CUSTMDEF.NBI", "CUSTMDEF.NBT", "DEFLTFLD.NBI", "DEFLTFLD.NBT", "ESTFIX.FPT",   "ESTFIX.NBI",
    "ESTFIX.NBT",   "FIXED.FPT",    "FIXED.NBI",    "FIXED.NBT",    "FLDFXRES.NBI", "FLDFXRES.NBT",
    "RELEASE.FPT",  "RELEASE.NBI",  "RELEASE.NBT",  "RELTEST.FPT",  "RELTEST.NBI",  "RELTEST.NBT",
    "REOPEN.FPT",   "REOPEN.NBI",   "REOPEN.NBT",   "VERIFY.FPT",   "VERIFY.NBI",   "VERIFY.NBT",
    "FLDRESOL.NBI", "FLDRESOL.NBT",
};
// Keeps the count in the header equal to the list, as for the array above.
static_assert(std::size(kOldProjectTableFiles) == kOldProjectTableFileCount);

namespace nb_pro_db_converter {

// Puts exactly one separator between folder and name: "/srv/P" and "/srv/P/" both give
// "/srv/P/Log" for "Log". A null or empty folder yields the bare name, not a path from the root.
std::string Joined(const char* folder, const char* name) {
    std::string path(folder != nullptr ? folder : "");
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + name;
}

// The folder path ending in "/", as the database layer keeps directories.
std::string AsDirectory(const char* folder) {
    // An empty or null folder stays empty, since adding the separator would turn it into the root
    // directory.
    std::string path(folder != nullptr ? folder : "");
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

// Every other connection type counts as native, meaning that the project's tables are files in a
// directory. That choice decides whether a temporary folder is used, how the output is opened and
// whether new table files are moved.
bool IsRelational(int16_t connectionType) {
    return connectionType == kConnectionTypeODBC || connectionType == kConnectionTypeOracle;
}

}  // namespace nb_pro_db_converter

namespace {
using namespace nb_pro_db_converter;
}  // namespace

// The server database is borrowed, not owned, and has to outlive the converter.
CProDbConverter::CProDbConverter(CHalvornServerDB* serverDb) : m_pServerDb(serverDb) {}

// Defined here and not in the header because destroying the unique_ptr to CNimbraDatabase needs
// the complete type, which the header only forward-declares.
CProDbConverter::~CProDbConverter() = default;

// Also called back by the reader through the progress interface. The text goes to the project of
// the source parameters, and only while PerformUpgrade has set them; during GetUserList, for
// example, the call does nothing.
void CProDbConverter::SetStatusText(const char* text) {
    if (m_pCurrentParams == nullptr || m_pServerDb == nullptr ||
        m_pCurrentParams->m_pProjectInfo == nullptr) {
        return;
    }
    m_pServerDb->SetProjectLoadStatus(m_pCurrentParams->m_pProjectInfo->m_nServerDbId,
                                      text != nullptr ? text : "");
}

// Opens the ownership table of the old project natively, reads the version text from its first row
// and picks the reader by exact match. The tables are closed again before the reader is made,
// which later opens the directory itself.
bool CProDbConverter::DetermineVersionOfDatabaseFormat(const char* directory) {
    // Dropping the earlier reader first means that a false result never leaves one for another
    // directory behind.
    m_pReader.reset();
    if (directory == nullptr) {
        LogDatabaseBuildMessage(kLogError,
                                "Unable to determine input DB version because database parameter "
                                "is NULL.");
        return false;
    }
    // The order of these locals matters: the lock is given the manager and the manager points at
    // the connection, so destruction in reverse order removes each user before what it uses.
    COldTableDirectory tables;
    CCbDbConnection connection;
    CCurrentDBConnectionMgr manager;
    CCbDbTblOwnershipLock lock;
    // The lock is shut down before the connection it works through. The catch block can call this
    // before anything was initialised or after an earlier call, so the three calls have to
    // tolerate both.
    const auto release = [&] {
        lock.CloseTable();
        lock.Uninitialize();
        connection.Uninitialize();
    };
    try {
        if (!tables.Open(directory) || !connection.Initialize(tables.GetPath().GetText(), true)) {
            return false;
        }
        manager.SetDBConnection(&connection, kConnectionTypeNative);
        // Takes the error text and code from the lock itself, so it has to be called before
        // release() uninitialises it.
        const auto logTableError = [&](const char* text) {
            CNBString detail;
            if (!lock.GetLastErrorText().IsEmpty()) {
                detail.Assign("\r\n\t");
                detail.AppendString(lock.GetLastErrorText());
            }
            LogDatabaseBuildMessageWithText(kLogError, text, detail.GetText(),
                                            lock.GetLastErrorCode());
        };
        if (!lock.Initialize(&manager)) {
            logTableError("Unable to initialize the ownership database table");
            release();
            return false;
        }
        if (!lock.OpenTable(false)) {
            logTableError("Unable to open the ownership database table");
            release();
            return false;
        }
        // With no row in the table the version stays empty, matches nothing below and ends in the
        // unknown-version branch, with a pair of quotation marks as the detail.
        CNBString version;
        if (lock.Top()) {
            lock.Column(COwnershipLockDesc::DbVersion).GetString(version);
        }
        release();
        // The comparisons below are exact, so a value padded with blanks, such as "4.0  ", must
        // become "4.0" first.
        version.TrimRight();
        static constexpr const char* kReadable[] = {"2.0u", "3.0e", "4.0", "5.0", "6.0"};
        for (const char* readable : kReadable) {
            if (std::strcmp(version.GetText(), readable) == 0) {
                // A reader that cannot be made is the caller's to report.
                m_pReader = CreateNimbraProDbReader(readable);
                return true;
            }
        }
        // The two known but unreadable versions are logged as warnings and an unknown one as an
        // error, yet all three return false with no reader set.
        if (std::strcmp(version.GetText(), CHVDbBuilder::kDatabaseVersion) == 0) {
            LogDatabaseBuildMessage(kLogWarning,
                                    "The input database is already in the current format and does "
                                    "not need to be converted.");
        } else if (std::strcmp(version.GetText(), "2.0g") == 0) {
            LogDatabaseBuildMessage(kLogWarning,
                                    "The input database is a Nimbra Pro server database.\r\n\tThe "
                                    "database is in an older format and needs to be converted.");
        } else {
            CNBString detail("\"");
            detail.AppendString(version);
            detail.Append("\"");
            LogDatabaseBuildMessageWithText(kLogError,
                                            "The input database is not in a known format.  The "
                                            "database has a version of ",
                                            detail.GetText());
        }
        return false;
    } catch (...) {
        release();
        LogUnexpectedError(kLogError, "CProDbConverter::DetermineVersionOfDatabaseFormat");
        return false;
    }
}

// Takes the reader through its stages in the order it needs: made, initialised, tables opened. On
// failure the reader may be left half opened; both callers run CloseReader whatever the result.
bool CProDbConverter::OpenReader(const char* directory) {
    if (!DetermineVersionOfDatabaseFormat(directory)) {
        return false;
    }
    // A true result above only says that the version is readable, so the pointer still needs its
    // own check.
    if (!m_pReader) {
        LogDatabaseBuildMessage(kLogError, "Unable to create the input Nimbra Pro database object");
        return false;
    }
    if (!m_pReader->Initialize(directory)) {
        LogDatabaseBuildMessage(kLogError,
                                "Unable to initialize the input Nimbra Pro database object");
        return false;
    }
    if (!m_pReader->OpenDatabaseTables()) {
        LogDatabaseBuildMessage(kLogError, "Unable to open the input Nimbra Pro database object");
        return false;
    }
    return true;
}

// Closes the tables but keeps the reader object, which the callers reset afterwards. Without a
// reader it does nothing, so it can follow an OpenReader that failed early.
void CProDbConverter::CloseReader() {
    if (m_pReader) {
        m_pReader->CloseDatabaseTables();
        m_pReader->UnitializeDatabaseTables();
    }
}

bool CProDbConverter::GetUserList(const char* directory, CUserList* users) {
    try {
        // The order of the conditions matters: m_pReader may be used only after OpenReader has
        // returned true.
        bool ok =
            OpenReader(directory) && users != nullptr && m_pReader->ReadAllUsersIntoList(*users);
        CloseReader();
        m_pReader.reset();
        return ok;
    } catch (...) {
        LogUnexpectedError(kLogError, "CProDbConverter::GetUserList");
        CloseReader();
        m_pReader.reset();
        return false;
    }
}

// Turns the builder's status into a log message and a bool. The builder refuses a directory that
// already holds a database, which is why a native in-place upgrade points the destination at an
// empty temporary folder beforehand.
bool CProDbConverter::CreateNBProDatabase(CNBProjCreateParam* destination, int32_t generation,
                                          CNBDbOptions* options) {
    CNBDbBuilder builder;
    const uint8_t status = builder.CreateDatabaseForConversion(destination, generation, options);
    switch (status) {
        case kBuildOK:
            return true;
        case kBuildDirectoryError:
            LogDatabaseBuildMessage(kLogError,
                                    "Conversion failed because of an error creating the output "
                                    "directory.");
            return false;
        case kBuildProjectExists:
            LogDatabaseBuildMessage(kLogError,
                                    "Conversion failed because the output directory already "
                                    "contains a database.");
            return false;
        default:
            LogUnexpectedError(kLogError, "CProDbConverter::CreateNBProDatabase", status);
            return false;
    }
}

// Opens the project just built, lets the reader copy into it and closes it on every normal return.
// The new files have to be closed here because an in-place upgrade moves them next.
bool CProDbConverter::UpgradeIntoOutput(CNBProjCreateParam* destination, CHVUserList* resolvedUsers,
                                        bool attachmentsInDatabase, int32_t attachmentSizeLimit,
                                        bool inPlace) {
    m_pOutput = std::make_unique<CNimbraDatabase>();
    const int16_t type = destination->m_nConnectionType;
    // Kept as a member because MoveFilesFromTempToFinalDir needs it after the output has been
    // closed.
    m_bOutputNative = !IsRelational(type);
    int32_t lockStatus = 0;
    // A native output is found by its work directory alone. A relational one is found by its
    // connection record, with -1 when there is none, and by the project's UUID when project
    // information is given.
    const bool initialized =
        m_bOutputNative
            ? m_pOutput->Initialize(kConnectionTypeNative, -1, m_strWorkDirectory.GetText(),
                                    &lockStatus, false, nullptr, 1)
            : m_pOutput->Initialize(type,
                                    destination->m_pRDBMSConnection != nullptr
                                        ? destination->m_pRDBMSConnection->GetRecordID()
                                        : -1,
                                    destination->m_strDirectory.GetText(), &lockStatus, false,
                                    destination->m_pProjectInfo != nullptr
                                        ? destination->m_pProjectInfo->m_strUUID.GetText()
                                        : nullptr,
                                    1);
    if (!initialized) {
        LogDatabaseBuildMessage(kLogError,
                                "Unable to initialize the output Nimbra Pro database object");
        return false;
    }
    if (!m_pOutput->OpenDatabaseTables()) {
        LogDatabaseBuildMessage(kLogError, "Unable to open the Nimbra Pro database tables");
        m_pOutput->Uninitialize(true);
        return false;
    }
    bool ok = false;
    {
        // The connection is held for the whole copy and for the removal of rows after a failure.
        // The enclosing block gives it up before the tables are closed and the database is
        // uninitialised.
        CDBConnectionSmartPtr holder;
        if (!m_pOutput->GetDBConnection(holder)) {
            LogDatabaseBuildMessage(kLogError,
                                    "Unable to get a connection from the connection pool.");
        } else {
            ok = m_pReader->ConvertAll(m_pOutput.get(), resolvedUsers, attachmentsInDatabase,
                                       attachmentSizeLimit);
            // The archives are converted only when the project goes to another directory, and only
            // after the records were copied successfully.
            if (ok && !inPlace) {
                ok = m_pReader->ConvertAllFileAttachmentArchives(m_pOutput.get());
            }
        }
        // Runs while the output is still open. A native output has no rows to take back; its files
        // simply stay in the work directory.
        if (!ok && !m_bOutputNative) {
            m_pOutput->DestroyRDBMSRecordsForConversion();
        }
    }
    m_pOutput->CloseAllTables();
    m_pOutput->Uninitialize(true);
    return ok;
}

// Runs the whole conversion and returns true only when each step succeeded, including the file
// moves of an in-place upgrade. The destination's directory may change during the run but has its
// old value again on return.
bool CProDbConverter::PerformUpgrade(CNBProjCreateParam* source, CNBProjCreateParam* destination,
                                     CHVUserList* resolvedUsers, bool attachmentsInDatabase,
                                     int32_t attachmentSizeLimit) {
    bool ok = false;
    CNBString savedDestination;
    try {
        if (source == nullptr || destination == nullptr) {
            return false;
        }
        // The paths are compared byte for byte, lengths first. "/srv/P" and "/srv/P/" count as
        // different directories, so callers have to spell the same directory the same way in both
        // parameters.
        const bool inPlace =
            source->m_strDirectory.GetLength() == destination->m_strDirectory.GetLength() &&
            std::memcmp(source->m_strDirectory.GetText(), destination->m_strDirectory.GetText(),
                        static_cast<size_t>(source->m_strDirectory.GetLength())) == 0;
        m_strSourceDirectory.AssignString(source->m_strDirectory);
        savedDestination.AssignString(destination->m_strDirectory);
        m_strWorkDirectory.AssignString(destination->m_strDirectory);
        // The new table files have the same names as the old ones, so they cannot be built beside
        // them. For a source of "/srv/P/" the project is built in a subfolder such as
        // "/srv/P/temp/". A relational output has no such files and keeps the project directory as
        // its work directory.
        if (inPlace && !IsRelational(destination->m_nConnectionType)) {
            CNBString temp;
            if (!CreateUniqueNumberedFolder(m_strSourceDirectory.GetText(), "temp", temp)) {
                LogDatabaseBuildMessageWithText(kLogError,
                                                "Unable to create a temp directory:\r\n\t",
                                                m_strSourceDirectory.GetText());
                return false;
            }
            m_strWorkDirectory.Assign(AsDirectory(temp.GetText()).c_str());
            destination->m_strDirectory.AssignString(m_strWorkDirectory);
        }
        // Status texts go nowhere until this is set, and it is cleared again after the last text
        // below.
        m_pCurrentParams = source;
        SetStatusText("Opening old Nimbra Pro database");
        if (OpenReader(m_strSourceDirectory.GetText())) {
            // The reader is owned by this converter and reset before this method returns, so the
            // pointer it keeps cannot outlive the object.
            m_pReader->SetProgressSink(this);
            SetStatusText("Creating new Nimbra Pro project");
            CConversionNBDbOptions options;
            // The generation and options come from the old project, so they can be passed on only
            // after the reader has opened its tables.
            if (m_pReader->GetNimbraDbOptions(options) &&
                CreateNBProDatabase(destination, m_pReader->GetGeneration(), &options)) {
                ok = UpgradeIntoOutput(destination, resolvedUsers, attachmentsInDatabase,
                                       attachmentSizeLimit, inPlace);
            }
        }
        // The old table files have to be closed before they are moved to the backup folder.
        CloseReader();
        if (ok && inPlace) {
            CNBString backup;
            ok = MoveFilesFromTempToFinalDir(backup);
        }
    } catch (...) {
        // An exception can also come from the file moves, when ok is already true from the copy,
        // so the result is set back explicitly.
        LogUnexpectedError(kLogError, "CProDbConverter::PerformUpgrade");
        ok = false;
    }
    SetStatusText("");
    m_pCurrentParams = nullptr;
    // Reached after success, failure and exception alike, so the caller never sees the temporary
    // folder in its own parameters.
    destination->m_strDirectory.AssignString(savedDestination);
    try {
        m_pReader.reset();
        m_pOutput.reset();
    } catch (...) {
        LogUnexpectedError(kLogError, "CProDbConverter::PerformUpgrade clean up");
    }
    return ok;
}

// Relies on the directories and native flag left by PerformUpgrade, with both databases closed.
// Old files leave first, new ones come in next, and folders are tidied last; only the table moves
// and the creation of the backup folder affect the result.
bool CProDbConverter::MoveFilesFromTempToFinalDir(CNBString& backupPath) {
    const char* d = m_strSourceDirectory.GetText();
    const char* t = m_strWorkDirectory.GetText();
    SetStatusText("Moving old database files to backup directory");
    if (!CreateUniqueNumberedFolder(d, "old", backupPath)) {
        LogDatabaseBuildMessageWithText(kLogError,
                                        "Unable to create a directory to move the original files "
                                        "to:\r\n\t",
                                        d);
        backupPath.Empty();
        return false;
    }
    for (const char* file : kProjectTableFiles) {
        if (!MoveDatabaseFile(file, false, d, backupPath.GetText())) {
            return false;
        }
    }
    // The results are ignored because a given older project need not have all of these files.
    for (const char* file : kOldProjectTableFiles) {
        MoveDatabaseFile(file, false, d, backupPath.GetText());
    }
    // For a relational output the work directory is the project directory itself, so there is
    // nothing to bring in.
    if (m_bOutputNative) {
        for (const char* file : kProjectTableFiles) {
            if (!MoveDatabaseFile(file, true, t, d)) {
                return false;
            }
        }
    }
    // The tables are in place by now, so an error while tidying is logged and does not turn the
    // upgrade into a failure.
    try {
        // The log files go first, so that the "Log" folder can be empty when its turn comes below.
        for (const char* folder : {d, t}) {
            DeletePath(Joined(folder, "Log/NBACTIVE.LOG").c_str());
            DeletePath(Joined(folder, "Log/NBLASTOK.LOG").c_str());
        }
        // Subfolders stand before their parent: "StyleSheets" can be removed only once
        // "StyleSheets/Detail" and the others are gone.
        static constexpr const char* kWorkFolders[] = {"Fenlark_In",
                                                       "Fenlark_Out",
                                                       "Attach",
                                                       "Log",
                                                       "StyleSheets/Detail",
                                                       "StyleSheets/Distribution",
                                                       "StyleSheets/List",
                                                       "StyleSheets/Trend",
                                                       "StyleSheets",
                                                       "Archive"};
        for (const char* folder : kWorkFolders) {
            RemoveFolder(Joined(t, folder).c_str());
        }
        // Only a native upgrade has a work folder of its own. For a relational one this path would
        // be the project directory.
        if (m_bOutputNative) {
            RemoveFolder(t);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CProDbConverter::MoveFilesFromTempToFinalDir");
    }
    // A separate try block, so that an error in the clean-up does not keep these folders from
    // being made. Here the parent "StyleSheets" comes before its subfolders.
    try {
        for (const char* folder : {"StyleSheets", "StyleSheets/Detail", "StyleSheets/Distribution",
                                   "StyleSheets/List", "StyleSheets/Trend"}) {
            MakeFolder(Joined(d, folder).c_str(), false);
        }
        // The project does not open without these; the clean-up above took
        // them from D when they were empty and D was the work directory.
        CNBString folders[3];
        BuildAttachmentDirectoryPath(folders[0], d);
        BuildFenlarkInDirectoryPath(folders[1], d, "");
        BuildFenlarkOutDirectoryPath(folders[2], d, "");
        for (const CNBString& folder : folders) {
            MakeFolder(folder.GetText(), false);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CProDbConverter::MoveFilesFromTempToFinalDir");
    }
    return true;
}
