#include "client/shell/base/about_dlg.h"

// The build gives this one file the project's version.
#ifndef NIMBRA_FILE_VERSION
#define NIMBRA_FILE_VERSION ""
#endif

const char* NBFileVersion() {
    static constexpr char kVersion[] = NIMBRA_FILE_VERSION;
    return kVersion[0] != '\0' ? kVersion : "7.0.3";
}
