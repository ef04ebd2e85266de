#pragma once
// The names the file messages' handlers give to what a client sends: the
// safe form of each name is made here, beside the messages, so every
// handler applies the same rule.

#include "common/nb_string.h"

// What follows the last '\' or '/' of the display name a client sent with a
// file (50, 246): the attachment's name. Clients on either system send
// their own separator.
CNBString AttachmentNameFromDisplayName(const CNBString& displayName);

// Whether an image a style sheet asks for (198) is a bare file name that
// can only be looked up inside the folders searched: not empty, no '\' or
// '/', not "..".
bool IsPlainImageName(const CNBString& name);

// The display name of a report's result file (196): the prefix immediately
// followed by the last component of the file's path; no separator is added.
CNBString ReportResultDisplayName(const CNBString& prefix, const CNBString& path);
