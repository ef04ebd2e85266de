#pragma once
// The text export's file: one line per record of the server's record list,
// one field per selected template entry in entry order, optionally under a
// heading line of the field names. Lines end in CR LF. A value's tabs become
// blanks; one that holds the delimiter or held a CR is put in double quotes,
// and one with an odd number of double quotes gets one more after it (the
// quotes inside are not doubled). "<not set>", a value the row lacks and one
// the lookup cannot name are written empty. The delimiter follows each
// selected entry except the template's last, in the heading and the lines
// alike, so every line has the heading's columns.
//
//     CNBTextExportFormatter format(kItemKindUser, entries, lookup, options);
//     CNBReplacingFile file;
//     bool written = file.OpenBeside(path) &&
//                    NBWriteTextExport(file, *list, format, [](int32_t row) { ... }) &&
//                    file.CommitReplace();

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/config/files/import_export_template.h"
#include "common/nb_string.h"
#include "model/items/tracked_item.h"

class CNBFile;
class CNBLookup;
class CNBRecordList;

struct CNBTextExportOptions {
    uint8_t m_nDelimiter = '\t';
    bool m_bHeadings = true;
    bool m_bConvertEols = false;
};

class CNBTextExportFormatter {
public:
    // The entries and the lookup are borrowed for the formatter's lifetime.
    CNBTextExportFormatter(int32_t kind, const CNBTemplateEntries& entries, const CNBLookup& lookup,
                           const CNBTextExportOptions& options);

    // The heading line, CR LF included, whether or not the options ask for it.
    void AppendHeading(std::string& out) const;
    // The line of a row (1-based) of the list, CR LF included.
    void AppendRow(const CNBRecordList& list, int32_t row, std::string& out);
    const CNBTextExportOptions& GetOptions() const { return m_options; }

private:
    // The value as the file holds it, quoting included.
    void AppendValue(const CNBString& text, std::string& out) const;
    void AppendSeparator(size_t entry, std::string& out) const;

    int32_t m_nKind;
    const CNBTemplateEntries& m_entries;
    const CNBLookup& m_lookup;
    CNBTextExportOptions m_options;
    // Each entry's column in the list last formatted (0: none), found once
    // per list rather than once per cell.
    const CNBRecordList* m_pColumnsOf = nullptr;
    std::vector<int32_t> m_columns;
    // Scratch kept between rows so a long export allocates little.
    CNBFieldValue m_value;
    CNBString m_text;
};

// The heading when the options ask for it, then every row, through one
// buffer flushed in large pieces; onRow(row) runs before each row. False as
// soon as a write fails.
bool NBWriteTextExport(CNBFile& file, const CNBRecordList& list, CNBTextExportFormatter& format,
                       const std::function<void(int32_t)>& onRow);
