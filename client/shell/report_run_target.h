#pragma once
// CNBReportRunTarget: what a report window gives the document's report run
// and takes back: its report data, and the local paths of the pages and
// images the run fetched, in the order the server listed them. The window
// answers for those files from then on.
//
//     class CReportBody : public CNBReportRunTarget { ... };
//     document.RunReportHTMLFiles(body);      // pages first, then images

#include "common/nb_string.h"

class CNBReportData;

class CNBReportRunTarget {
public:
    virtual ~CNBReportRunTarget() = default;
    // Null when the window holds no report data.
    virtual CNBReportData* GetReportData() const = 0;
    virtual void AddHtmlFile(const CNBString& path) = 0;
    virtual void AddGraphicFile(const CNBString& path) = 0;
};
