/*
 * Creates numbered folders, moves files by renaming them and reports failures as one joined log
 * message. Both file operations build their paths with the same helper, so folders may be given
 * with or without a trailing separator. A move tries the rename first and looks at the source only
 * after a failure, to choose between error, warning and silent success.
 */
#include "serverbase/database/database_files.h"

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/nb_string.h"

namespace {

// The folder, "/" unless it already ends in one, then the name.
void BuildPath(const char* folder, const char* name, CNBString& path) {
    path.Assign(folder);
    const int32_t length = path.GetLength();
    // The length is tested first, so an empty folder never leads to reading position -1.
    if (length == 0 || path.GetAt(length - 1) != '/') {
        path.AppendChar('/');
    }
    path.Append(name);
}

}  // namespace

void LogDatabaseBuildMessageWithText(int32_t logKind, const char* message, const char* text,
                                     int32_t errorNumber) {
    CNBString line(message);
    line.Append(text);
    LogServerMessage(logKind, line, errorNumber);
}

bool CreateUniqueNumberedFolder(const char* parentFolder, const char* folderName, CNBString& path) {
    CNBString base;
    BuildPath(parentFolder, folderName, base);
    for (int32_t n = 0; n < 100; ++n) {
        path.AssignString(base);
        if (n > 0) {
            path.AppendInt(n);
        }
        if (!CheckPathAccess(path, 'e')) {
            // The first free name decides; a failed creation ends the search instead of trying a
            // higher number.
            return MakeFolderLogged(path, kLogWarning, false);
        }
    }
    path.Empty();
    return false;
}

bool MoveDatabaseFile(const char* fileName, bool mustExist, const char* sourceFolder,
                      const char* destinationFolder) {
    // Checked before a path is built, so a refused name touches no file.
    if (HasParentReference(fileName)) {
        LogDatabaseBuildMessageWithText(kLogError,
                                        "Unable to move database file because its name leaves its "
                                        "folder:\r\n\t",
                                        fileName, 0);
        return false;
    }
    CNBString source;
    CNBString destination;
    BuildPath(sourceFolder, fileName, source);
    BuildPath(destinationFolder, fileName, destination);
    if (RenamePath(source, destination)) {
        return true;
    }
    // A source that is still readable means the rename itself failed, which is an error even for
    // an optional file.
    if (CheckPathAccess(source, 'r')) {
        LogDatabaseBuildMessageWithText(kLogError, "Unable to move database file:\r\n\t", source,
                                        0);
        return false;
    }
    if (!mustExist) {
        return true;
    }
    LogDatabaseBuildMessageWithText(kLogUnusualActivity,
                                    "Unable to move database file because it does not exist:\r\n\t",
                                    source, 0);
    return false;
}
