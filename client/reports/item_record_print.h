#pragma once
// Printing the record an item window shows: the print-options dialog, then
// the record as the document stores it (unsaved edits are not printed) as a
// one-item detail report on the default printer, or its print preview.
//
//     const SItemRecordPrint print{kItemKindDefect, GetRecordId(), kReportShowDefects,
//                                  CLocalOptions::kDefect, "%DFUP_L%", false};
//     NBPrintItemRecord(*this, GetDocument(), print);

#include <cstdint>

#include "client/shell/base/local_options.h"

class CHVDoc;
class QWidget;
class TWindow;

struct SItemRecordPrint {
    int32_t kind;
    int32_t id;
    int16_t typeToShow;
    CLocalOptions::EStyleSheet styleSheet;
    // Field-label macros are expanded.
    const char* title;
    // A record the document cannot give prints an empty list instead of nothing.
    bool emptyWhenMissing;
};

// The report body, null when there is nothing to print; the caller owns it.
TWindow* NBCreateItemRecordBody(QWidget& view, CHVDoc& document, const SItemRecordPrint& print);
// Asks the print options; Print prints, Preview previews.
void NBPrintItemRecord(QWidget& view, CHVDoc* document, const SItemRecordPrint& print,
                       int32_t printChoice);
void NBPreviewItemRecord(QWidget& view, CHVDoc* document, const SItemRecordPrint& print);
