#pragma once
// Free helpers for paths, folders and small in-place text edits. Failures
// answer false, 0, null or an empty result; nothing throws. Only
// MakeFolderLogged and RenamePathLogged write a log entry.
//
// Paths are taken apart at "/", "\" and ":" (names from the Windows client
// keep working); new separators are "/" unless the caller names another.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>

#include "common/nb_string.h"

class CHVDateTime;

// With a status record the path's status is read first (trailing separators
// dropped) and a failure gives false. Then the access test: 'r', 'R', 'x' and
// 'X' test reading, 'w' and 'W' writing (a path without any write bit is
// read-only even for root), any other letter existence.
bool CheckPathAccess(const char* path, char mode, struct stat* status = nullptr);
bool IsFolder(const char* path, char mode);
bool IsRegularFile(const char* path, char mode);
// True unless the path is both writable and readable.
bool IsNotReadWritePath(const char* path);
// Read-only means no write bit; clearing gives the owner write permission.
// 0 on success, -1 with errno.
int32_t SetReadOnlyAttribute(const char* path);
int32_t ClearReadOnlyAttribute(const char* path);
bool SetPathReadOnly(const char* path);
bool ClearPathReadOnly(const char* path);
// Whether a CNBFile on the path opens for reading (it is closed again).
bool CanOpenFile(const char* path);

// The path up to and including its last separator (the whole path when it has
// none). With a separator that separator is appended unless the result ends
// with "/" or "\"; without one a trailing "/" or "\" is removed. Returns the
// result's length + 1, or 0 when it is empty.
int32_t GetFolderPart(const char* path, CNBString& folder, char separator = '\0');
// The part after the last separator; length + 1, or 0.
int32_t GetFileNamePart(const char* path, CNBString& name);
void StripFolderPart(CNBString& path);
// The folder, a separator unless the folder is empty or already ends with
// "/" or "\", then the name. A name with a ".." part would leave the folder:
// it is refused (0, empty result). Returns length + 1, or 0.
int32_t JoinPath(const char* folder, const char* name, CNBString& path, char separator = '/');
// Whether a name taken apart at "/", "\" and ":" has a ".." part.
bool HasParentReference(const char* name);
// The folder a path lies in, for the file system (taken apart at "/" only):
// "." for a bare name, "/" for a name at the root.
void GetContainingFolder(const char* path, CNBString& folder);
// Creates a new empty file "NBf<8 hex digits>.tmp" (exclusively, mode 0600)
// in the folder (one trailing separator dropped), else in the system's
// temporary folder (GetTempFolder). Returns its unique number,
// 0 on failure.
uint32_t MakeTempFileName(CNBString& path, const char* folder = nullptr);
// The system's temporary folder without a trailing separator: $TMPDIR when it
// names a writable folder, else the C library's default, else ".".
void GetTempFolder(CNBString& folder);
bool GetCurrentFolder(int32_t size, char* buffer);

// Creates the folder (mode 0777 less the umask); when the parent is missing
// and createParents is set, the parent first, then once more.
bool MakeFolder(const char* path, bool createParents);
// MakeFolder; a failure is logged with the kind, errno and the path.
bool MakeFolderLogged(const char* path, int32_t logKind, bool createParents);
// An empty folder.
bool RemoveFolder(const char* path);
// Every entry below the folder, depth first, then the folder; stops at the
// first failure. Symbolic links are removed as links, never followed; a path
// that is itself a link, and "/", are refused.
bool DeleteFolderTree(const char* path);
// Renames a file or folder; an existing new path is not replaced.
bool RenamePath(const char* oldPath, const char* newPath);
// RenamePath; a failure is logged with the kind, errno and both paths.
bool RenamePathLogged(const char* oldPath, const char* newPath, int32_t logKind);
bool DeletePath(const char* path);
// A copy of a regular file with its permission bits and times. The copy is
// written beside the destination and renamed into place, so a failure leaves
// the destination as it was.
bool CopyPath(const char* source, const char* destination, bool failIfExists);
// The bytes as the whole of the file, mode 0644: written beside it, synced and
// renamed into place, so a failure leaves the file as it was.
bool WriteFileReplacing(const char* path, const void* bytes, size_t size);
// Opens the existing file for writing and sets its last-access and last-write
// times to the date-time; one before 1970 (or unset) counts as 1969-12-31
// 23:59:59 UTC.
bool SetFileTimes(const char* path, const CHVDateTime& when);
void SleepMs(uint32_t milliseconds);

// A folder scan in progress. Entries come as the system lists them, "." and
// ".." included; a symbolic link is never reported as a folder.
struct nb_scandirExtHandle {
    DIR* m_pDir = nullptr;
    CNBString m_strFolder;
};
// The first entry's name and kind, or null (no handle kept) when the folder
// cannot be read.
nb_scandirExtHandle* ScanFolderOpen(const char* folder, CNBString& name, bool& isFolder);
// False at the end; the name is empty then.
bool ScanFolderNext(nb_scandirExtHandle* handle, CNBString& name, bool& isFolder);
// Ends the scan and deletes the handle; true for none.
bool ScanFolderClose(nb_scandirExtHandle* handle);
// The lower level: the buffer is zero-filled and takes at most size - 1
// characters of the name. Null when nothing was found.
DIR* FindFirstInFolder(const char* folder, char* name, int32_t size);
bool FindNextInFolder(DIR* handle, char* name, int32_t size);
void CloseFindHandle(DIR* handle);

// In-place edits of C texts. Blanks are spaces.
// Never removes the first character: a text of blanks keeps one.
void TrimTrailingBlanks(char* text);
void TrimLeadingBlanks(char* text);
// A text of blanks becomes empty.
void TrimBlanks(char* text);
// Removes a leading double quote and then a trailing one; nothing unless the
// text starts with one.
void StripQuotes(char* text);
void SwapBytes16(uint16_t& value);
void SwapBytes32(uint32_t& value);
