#pragma once
// The release-notes options the Build Release Notes dialog edits and the
// document's request is built from. The client keeps one set for its whole
// run (NBGetReleaseNotesSettings, client/reports); nothing is stored.

#include <cstdint>

#include "common/nb_string.h"

struct ReleaseNotesSettings {
    // Each at most 31 Windows-1252 bytes, as the dialog reads them.
    CNBString strFromVersion;
    CNBString strThroughVersion;
    CNBString strPrefix{"- "};
    // Only the issues selected in the issue list window.
    bool bSelectedOnly = false;
    bool bBlankLine = false;
    // 0: "Not Filtered".
    int32_t nFilterId = 0;
    bool bNewestFirst = false;
    // 0: every product.
    int32_t nProductId = 0;
};
