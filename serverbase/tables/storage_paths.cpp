#include "serverbase/tables/storage_paths.h"

#include <cerrno>
#include <cstring>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"

namespace {

bool IsPathText(const char* text) {
    return text && std::strpbrk(text, ":/\\") != nullptr;
}

bool EndsWithSeparator(const CNBString& path) {
    const int32_t n = path.GetLength();
    return n > 0 && (path.GetAt(n - 1) == '/' || path.GetAt(n - 1) == '\\');
}

void CloseDirectory(CNBString& target) {
    if (!target.IsEmpty() && !EndsWithSeparator(target)) {
        target.AppendChar('/');
    }
}

void BuildTableFilePath(CNBString& target, const char* directory, const char* tableName,
                        const char* extension) {
    BuildPathInDirectory(target, directory, tableName);
    target.Append(extension);
}

void BuildConfiguredDirectoryPath(CNBString& target, const char* projectDirectory,
                                  const char* configured, const char* defaultName) {
    if (IsPathText(configured)) {
        target.Assign(configured);
        target.Trim();
    } else {
        BuildPathInDirectory(target, projectDirectory, defaultName);
    }
    CloseDirectory(target);
}

const char* CreationFailureReason(int error) {
    switch (error) {
        case EEXIST:
            return " because the name matched an existing file or device";
        case ENOENT:
            return " because the parent directory does not exist";
        case EACCES:
            return " because permission was denied";
        default:
            return "";
    }
}

}  // namespace

void BuildTableDataFilePath(CNBString& target, const char* directory, const char* tableName) {
    BuildTableFilePath(target, directory, tableName, ".NBT");
}

void BuildTableIndexFilePath(CNBString& target, const char* directory, const char* tableName) {
    BuildTableFilePath(target, directory, tableName, ".NBI");
}

void BuildTableMemoFilePath(CNBString& target, const char* directory, const char* tableName) {
    BuildTableFilePath(target, directory, tableName, ".FPT");
}

void BuildPathInDirectory(CNBString& target, const char* directory, const char* name) {
    JoinPath(directory, name, target);
}

void BuildLogDirectoryPath(CNBString& target, const char* directory) {
    BuildPathInDirectory(target, directory, "Log/");
}

void BuildAttachmentDirectoryPath(CNBString& target, const char* directory) {
    BuildPathInDirectory(target, directory, "Attach/");
}

void BuildProjectDirectoryPath(const char* serverDirectory, const char* projectName,
                               CNBString& target) {
    CNBString name(projectName ? projectName : "");
    name.Trim();
    // ".." would lead into or above the server's folder.
    if (HasParentReference(name)) {
        target.Empty();
        return;
    }
    if (IsPathText(projectName)) {
        target.AssignString(name);
    } else {
        target.Assign(serverDirectory ? serverDirectory : "");
        target.Append("NBDbs/");
        target.Append(name);
    }
    CloseDirectory(target);
}

void BuildFenlarkInDirectoryPath(CNBString& target, const char* projectDirectory,
                                 const char* configured) {
    BuildConfiguredDirectoryPath(target, projectDirectory, configured, "Fenlark_In");
}

void BuildFenlarkOutDirectoryPath(CNBString& target, const char* projectDirectory,
                                  const char* configured) {
    BuildConfiguredDirectoryPath(target, projectDirectory, configured, "Fenlark_Out");
}

void BuildStyleSheetDirectoryPath(CNBString& target, const char* projectDirectory,
                                  const char* configured) {
    BuildConfiguredDirectoryPath(target, projectDirectory, configured, "StyleSheets");
}

void BuildArchiveDirectoryPath(CNBString& target, const char* projectDirectory,
                               const char* configured) {
    BuildConfiguredDirectoryPath(target, projectDirectory, configured, "Archive");
}

bool CreateDirectoryWithMessage(const char* path, const char* purpose, bool log,
                                CNBString* message) {
    const char* text = path ? path : "";
    if (CheckPathAccess(text, 'r')) {
        return true;
    }
    // The caller makes the parents it wants; a missing one is reported.
    if (MakeFolder(text, false)) {
        return true;
    }
    const int error = errno;
    if (!log && !message) {
        return false;
    }
    try {
        CNBString sentence("Unable to create directory for the ");
        sentence.Append(purpose ? purpose : "");
        sentence.Append(CreationFailureReason(error));
        sentence.Append(".  Directory name is ");
        sentence.Append(text);
        if (log) {
            LogServerMessage(kLogError, sentence.GetText());
        }
        if (message) {
            message->AssignString(sentence);
        }
    } catch (...) {
        // Out of memory for the sentence: the answer still says it failed.
    }
    return false;
}

bool CreateNewProjectDirectory(const char* path, bool log, CNBString* message) {
    return CreateDirectoryWithMessage(path, "new Nimbra Pro project", log, message);
}

bool CreateServerDatabaseDirectory(const char* path, bool log, CNBString* message) {
    return CreateDirectoryWithMessage(path, "server database", log, message);
}
