#pragma once
// The system's temporary folder: $TMPDIR when it names a writable folder,
// else the C library's default when that is one, else ".". No trailing
// separator. Read on every call, so a changed TMPDIR counts at once.

#include <string>

std::string GetSystemTempFolder();
