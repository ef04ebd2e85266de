#pragma once
// Local paths of source-control files. Provider paths ("$/Proj\Sub",
// "//depot/x") keep their separators; local folders and names are joined
// here, and a name that comes from a provider is checked before it touches
// the disk.

#include <cstdint>

#include "common/nb_string.h"

// The folder, one "/" and the name; no second separator after a folder
// ending in "/" or "\". An empty folder gives the name.
CNBString NBJoinLocalPath(const CNBString& folder, const CNBString& name);
// False for "", ".", ".." and a name holding "/" or "\".
bool NBIsSafeLocalFilePart(const CNBString& part);
// True for a path starting with one "/" (two begin a depot path).
bool NBIsAbsoluteLocalPath(const CNBString& path);
// Joins the last part of the provider's file name to the folder; false for
// an unsafe part, a folder that is not absolute, or a joined path that
// leaves the folder.
bool NBJoinCheckedLocalPath(const CNBString& folder, const CNBString& providerFileName,
                            CNBString* out);
// Read-only means the owner's write bit is clear. False for a missing file.
bool NBIsLocalFileReadOnly(const CNBString& path);
// True when the file now has the wanted state; a file already in it is not
// touched.
bool NBSetLocalFileReadOnly(const CNBString& path, bool readOnly);
// The name an undo keeps the local copy under: "a.nbpro_1" for "a.c", or
// "a.c.nbpro_1" keeping the extension; position counts from 1.
CNBString NBUndoBackupPath(const CNBString& localPath, int32_t position, bool keepExtension);
// Moves the file to a name that must not exist yet; never replaces one.
// False, with the file left where it was, when the move did not happen.
bool NBMoveLocalFileAside(const CNBString& from, const CNBString& to);
