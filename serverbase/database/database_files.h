#pragma once
// File operations of the database builders and converters, used when
// database files are rebuilt or moved. They log through LogServerMessage with
// neither a database nor a user name.

#include <cstdint>

class CNBString;

// Logs the message with the text appended.
void LogDatabaseBuildMessageWithText(int32_t logKind, const char* message, const char* text,
                                     int32_t errorNumber);

// Creates the first of parent/name, parent/name1 ... parent/name99 that does
// not exist (the parent is not created) and gives its path. False with an
// empty path when all are taken, or when creating the free one failed
// (logged as a Warning).
bool CreateUniqueNumberedFolder(const char* parentFolder, const char* folderName, CNBString& path);

// Renames the file from one folder into the other. A file that is not there
// answers true unless it must exist.
bool MoveDatabaseFile(const char* fileName, bool mustExist, const char* sourceFolder,
                      const char* destinationFolder);
