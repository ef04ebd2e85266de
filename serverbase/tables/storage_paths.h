#pragma once
// Where a native database keeps its files and folders, and the creation of a
// database directory with a message that says what it was for.
//
//     server directory/             the server database's tables, "Log/", "NBDbs/"
//     server directory/NBDbs/name/  a project given by a bare name
//     database directory/TABLE.NBT  data (".NBI" index, ".FPT" memo)
//     database directory/Log/       transaction log
//     database directory/Attach/    attachment archive files
//     project directory/Fenlark_In/, Fenlark_Out/, StyleSheets/, Archive/
//                                   unless the project names an absolute folder
//
// A directory ends with "/" or "\"; where one does not, "/" is added. A text
// that holds ':', '/' or '\' is a path; any other is a bare name. The
// builders overwrite their target and never fail; only the creators touch
// the disk.

#include "common/nb_string.h"

void BuildTableDataFilePath(CNBString& target, const char* directory, const char* tableName);
void BuildTableIndexFilePath(CNBString& target, const char* directory, const char* tableName);
void BuildTableMemoFilePath(CNBString& target, const char* directory, const char* tableName);
// A name with a ".." part gives the empty text (JoinPath).
void BuildPathInDirectory(CNBString& target, const char* directory, const char* name);
void BuildLogDirectoryPath(CNBString& target, const char* directory);
void BuildAttachmentDirectoryPath(CNBString& target, const char* directory);
// A bare name (trimmed) under serverDirectory + "NBDbs/", where the server
// directory comes with its closing separator or is absent; a path (trimmed)
// as it is. Either with a closing separator.
void BuildProjectDirectoryPath(const char* serverDirectory, const char* projectName,
                               CNBString& target);
// The configured folder when it is a path (trimmed), otherwise the default
// folder in the project directory, whatever bare name was configured.
void BuildFenlarkInDirectoryPath(CNBString& target, const char* projectDirectory,
                                 const char* configured);
void BuildFenlarkOutDirectoryPath(CNBString& target, const char* projectDirectory,
                                  const char* configured);
void BuildStyleSheetDirectoryPath(CNBString& target, const char* projectDirectory,
                                  const char* configured);
void BuildArchiveDirectoryPath(CNBString& target, const char* projectDirectory,
                               const char* configured);

// True when the path can be read already or the directory was made (its
// parent must exist). On failure the message "Unable to create directory for
// the <purpose><reason>.  Directory name is <path>" is logged as an Error
// when asked for and replaces the message target's text when one is given.
bool CreateDirectoryWithMessage(const char* path, const char* purpose, bool log,
                                CNBString* message);
bool CreateNewProjectDirectory(const char* path, bool log, CNBString* message);
bool CreateServerDatabaseDirectory(const char* path, bool log, CNBString* message);
