#pragma once
// The HTML cell writer of the server's item detail pages and summaries.

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "common/files/nb_file.h"
#include "common/nb_string.h"
#include "model/fields/hv_lookup.h"

// Writes HTML cells. Values are HTML-encoded; a label macro of the pattern
// is expanded on its own and the label encoded too, so neither a value nor a
// project's label text can inject markup or act as a format.
class CNBHtmlCellWriter {
public:
    // Room of one formatted line, its terminator included.
    static constexpr int32_t kLineRoom = 512;

    CNBHtmlCellWriter(CNBFile& file, const CHVLookup& lookup) : m_file(file), m_lookup(lookup) {}

    void Put(const char* text) {
        const auto n = static_cast<int32_t>(std::strlen(text));
        if (n > 0) {
            m_file.Write(text, n);
        }
    }
    void Put(const CNBString& text) {
        if (text.GetLength() > 0) {
            m_file.Write(text.GetText(), text.GetLength());
        }
    }
    // Each %s of the pattern takes the next value.
    void Cell(const char* pattern, std::initializer_list<const CNBString*> values) {
        CNBString line;
        const CNBString* const* value = values.begin();
        const char* p = pattern;
        while (const char* at = std::strstr(p, "%s")) {
            AppendLiteral(line, p, at);
            if (value != values.end()) {
                CNBString encoded(**value++);
                encoded.EncodeHtmlChars();
                line.AppendString(encoded);
            }
            p = at + 2;
        }
        AppendLiteral(line, p, p + std::strlen(p));
        line.Truncate(kLineRoom - 1);
        Put(line);
    }
    void Cell(const char* pattern) { Cell(pattern, {}); }
    void Cell(const char* pattern, const CNBString& value) { Cell(pattern, {&value}); }
    void NewRow() { Put("</TR>\n<TR BGCOLOR=#FFFFFF>"); }
    // A label macro's text, as the lookup gives it.
    CNBString Label(const char* macro) const {
        CNBString text(macro);
        m_lookup.ReplaceLabelMacros(text);
        return text;
    }

    // A multi-line text in a wide cell: encoded, line ends as <BR>, "&nbsp;"
    // when empty.
    void TextCell(const char* opening, const CNBString& text) {
        Cell(opening);
        if (text.IsEmpty()) {
            Put("&nbsp;");
        } else {
            CNBString encoded(text);
            encoded.EncodeHtmlChars();
            encoded.Replace("\r\n", "<BR>");
            Put(encoded);
        }
        Put("</TD>");
    }

private:
    void AppendLiteral(CNBString& line, const char* from, const char* to) const {
        const char* p = from;
        while (p < to) {
            const char* open = static_cast<const char*>(std::memchr(p, '%', to - p));
            const char* close =
                open ? static_cast<const char*>(std::memchr(open + 1, '%', to - open - 1))
                     : nullptr;
            if (!close) {
                line.AppendText(p, static_cast<int32_t>(to - p));
                return;
            }
            line.AppendText(p, static_cast<int32_t>(open - p));
            CNBString macro;
            macro.AssignBytes(open, static_cast<int32_t>(close + 1 - open));
            CNBString expanded(macro);
            m_lookup.ReplaceLabelMacros(expanded);
            if (!expanded.Equals(macro)) {
                expanded.EncodeHtmlChars();
                line.AppendString(expanded);
                p = close + 1;
            } else {
                // Not a macro: keep the first '%' and look again from the second.
                line.AppendChar('%');
                p = open + 1;
            }
        }
    }

    CNBFile& m_file;
    const CHVLookup& m_lookup;
};
