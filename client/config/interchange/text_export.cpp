/*
 * Turns a record list into delimited text and writes it to an open file. NBWriteTextExport gathers
 * the heading and the rows in one buffer and flushes it by size. For each row the formatter finds
 * the cell of every selected entry, gets its text directly or through the lookup, and lets
 * AppendValue clean and quote it. Unselected entries are skipped, but they still count when the
 * last separator is decided.
 */
#include "client/config/interchange/text_export.h"

#include <algorithm>
#include <cstring>

#include "common/files/nb_file.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"

namespace {

// Type of a column whose cell is a text used as it stands.
constexpr int32_t kTextExportPlainText = 13;
constexpr char kTextExportNotSet[] = "<not set>";
// The buffer goes to the file once it holds this much.
constexpr size_t kTextExportFlushBytes = 256 * 1024;

// An empty buffer counts as written without touching the file. The buffer is cleared even when the
// write falls short, so after false its text is gone and the export cannot be resumed.
bool TextExportFlush(CNBFile& file, std::string& buffer) {
    const auto length = static_cast<int32_t>(buffer.size());
    const bool written = length == 0 || file.Write(buffer.data(), length) == length;
    buffer.clear();
    return written;
}

}  // namespace

CNBTextExportFormatter::CNBTextExportFormatter(int32_t kind, const CNBTemplateEntries& entries,
                                               const CNBLookup& lookup,
                                               const CNBTextExportOptions& options)
    : m_nKind(kind), m_entries(entries), m_lookup(lookup), m_options(options) {}

void CNBTextExportFormatter::AppendSeparator(size_t entry, std::string& out) const {
    // Goes by the place in the whole template, not among the selected entries: of three entries
    // with only the last unticked, a line reads value, delimiter, value, delimiter.
    if (entry + 1 < m_entries.size()) {
        out.push_back(static_cast<char>(m_options.m_nDelimiter));
    }
}

void CNBTextExportFormatter::AppendHeading(std::string& out) const {
    CNBString name;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].m_nSelected == 0) {
            continue;
        }
        // An unknown key leaves the heading empty, but its separator is still written, so later
        // headings stay over their columns.
        if (m_lookup.GetFieldName(m_nKind, m_entries[i].m_nFieldKey, name, false)) {
            out.append(name.GetText(), static_cast<size_t>(name.GetLength()));
        }
        AppendSeparator(i, out);
    }
    out.append("\r\n");
}

void CNBTextExportFormatter::AppendValue(const CNBString& text, std::string& out) const {
    const char* bytes = text.GetText();
    const auto length = static_cast<size_t>(text.GetLength());
    // The length test comes first, so the comparison reads no further than the value's own bytes.
    if (length == 0 || (length == sizeof kTextExportNotSet - 1 &&
                        std::memcmp(bytes, kTextExportNotSet, length) == 0)) {
        return;
    }
    const char delimiter = static_cast<char>(m_options.m_nDelimiter);
    bool heldCr = false;
    bool holdsDelimiter = false;
    size_t quotes = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        // Noted from the source bytes, before any CR is turned into a blank: an LF after it stays
        // in the value, which therefore still needs its quotes.
        heldCr |= c == '\r';
        // A tab delimiter is never inside: tabs become blanks.
        holdsDelimiter |= c == delimiter && c != '\t';
        quotes += c == '"';
    }
    const bool quoted = heldCr || holdsDelimiter;
    const size_t start = out.size();
    if (quoted) {
        out.push_back('"');
    }
    out.append(bytes, length);
    // Starts at this value's first byte, past an opening quote. Starting earlier would turn the
    // tab delimiters already in the buffer into blanks.
    for (size_t i = start + (quoted ? 1 : 0); i < out.size(); ++i) {
        char& c = out[i];
        if (c == '\t' || (c == '\r' && m_options.m_bConvertEols)) {
            c = ' ';
        }
    }
    if (quoted) {
        out.push_back('"');
    }
    // Counts only the value's own quotes, not the enclosing pair, which is even anyway: 5" is
    // written as 5"".
    if (quotes % 2 != 0) {
        out.push_back('"');
    }
}

void CNBTextExportFormatter::AppendRow(const CNBRecordList& list, int32_t row, std::string& out) {
    // The columns are remembered by the list's address, so neither the entries nor the list's
    // columns may change between rows of one export.
    if (m_pColumnsOf != &list) {
        m_pColumnsOf = &list;
        m_columns.clear();
        for (const CNBTemplateEntry& entry : m_entries) {
            m_columns.push_back(list.FindColumnByKey(entry.m_nFieldKey));
        }
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].m_nSelected == 0) {
            continue;
        }
        const CNBRecordListCell* cell = nullptr;
        int32_t valueKind = 0;
        // Column 0 means the list has no such field. Whatever fails here, the separator below is
        // still written, so the line keeps its columns.
        if (m_columns[i] != 0 && list.GetCell(row, m_columns[i], &cell, &valueKind)) {
            if (valueKind == kTextExportPlainText) {
                // Used as it stands: no copy of the text.
                if (const CNBString* text = cell->GetObject<CNBString>()) {
                    AppendValue(*text, out);
                }
            } else {
                // The cell is converted into the scratch value first, and the lookup then words
                // it. Both scratch members are overwritten by the next cell, so one formatter
                // serves one export at a time.
                CNBItemListReportData::CellToFieldValue(*cell, valueKind, m_value);
                if (m_lookup.GetFieldValueText(m_text, m_value, valueKind)) {
                    AppendValue(m_text, out);
                }
            }
        }
        AppendSeparator(i, out);
    }
    out.append("\r\n");
}

bool NBWriteTextExport(CNBFile& file, const CNBRecordList& list, CNBTextExportFormatter& format,
                       const std::function<void(int32_t)>& onRow) {
    std::string buffer;
    // A flush is checked only after a whole row is added, so the extra 64 KB takes the row that
    // crosses the limit; a longer one just makes the string grow.
    buffer.reserve(kTextExportFlushBytes + 64 * 1024);
    if (format.GetOptions().m_bHeadings) {
        format.AppendHeading(buffer);
    }
    const int32_t rows = list.GetRowCount();
    for (int32_t row = 1; row <= rows; ++row) {
        // Calling an empty std::function throws, so the callback may be left out.
        if (onRow) {
            onRow(row);
        }
        format.AppendRow(list, row, buffer);
        if (buffer.size() >= kTextExportFlushBytes && !TextExportFlush(file, buffer)) {
            return false;
        }
    }
    // Writes what the last full flush left over. With no rows and no heading, this succeeds
    // without writing.
    return TextExportFlush(file, buffer);
}
