// The plain HTML page of a report: the frame every kind shares and the
// tabular body of distribution and trend reports. Titles and labels come
// from users, so they are HTML-encoded on the way into the page.

#include "common/files/nb_file.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"

// Writes the text exactly as given, with no encoding, so it suits only markup and fixed text.
// Titles, labels and dates go through WriteHTMLEncoded instead.
void CNBReportData::WriteHTMLText(CNBFile* file, const char* text) {
    file->WritePadded(text, 0);
}

void CNBReportData::WriteHTMLEncoded(CNBFile* file, const CNBString& text) {
    CNBString encoded(text);
    // Ampersands are replaced before the other characters. Done afterwards, this would also hit
    // the ampersand that starts any entity the next call had put in, and the reader would see the
    // entity's code.
    encoded.Replace("&", "&amp;");
    encoded.EncodeHtmlChars();
    if (!encoded.IsEmpty()) {
        file->WritePaddedString(encoded, 0);
    }
}

// Opens the outer table, writes title and date as a nested table in its first row, and leaves the
// outer table open. The body adds further rows to it, and WriteHTMLFrameEnd has to close it.
void CNBReportData::WriteHTMLFrameStart(CNBFile* file, const char* defaultTitle) {
    WriteHTMLText(file, "<TABLE BORDER=0 CELLSPACING=4 BGCOLOR=#6699CC >\n");
    WriteHTMLText(file, "<TR><TD><TABLE BORDER=0 CELLSPACING=0 WIDTH=100%>\n");
    WriteHTMLText(file, "<TR><TD BGCOLOR=#6699CC ALIGN=CENTER><FONT SIZE=5>");
    // The report's own title is used only if the attached report is of the same kind as this data;
    // with no report or another kind, the caller's default stands in.
    if (m_pReport && m_pReport->GetReportKind() == GetReportKind()) {
        WriteHTMLEncoded(file, m_pReport->GetTitle());
    } else {
        WriteHTMLEncoded(file, CNBString(defaultTitle));
    }
    WriteHTMLText(file, "</FONT></TD></TR>\n");
    WriteHTMLText(file, "<TR><TD BGCOLOR=#6699CC ALIGN=CENTER><FONT SIZE=4>");
    CNBString date;
    m_reportDate.FormatLocal(date, true, false, false, false, false);
    WriteHTMLEncoded(file, date);
    WriteHTMLText(file, "</FONT></TD></TR>\n");
    WriteHTMLText(file, "</TABLE></TD></TR>\n");
}

void CNBReportData::WriteHTMLFrameEnd(CNBFile* file) {
    WriteHTMLText(file, "</TABLE>");
}

// Adds one row to the open outer table and nests the data table in it. Each column takes a value
// cell and a spacer cell after the two label cells, so 3 columns give 2 + 2 * 3 = 8 cells per row.
// Null entries still get their cells, which keeps the columns aligned.
void CNBReportData::WriteTabularHTMLBody(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                                         const CNBReportDataRowInfoList* rows, bool includeTotals) {
    // A null list counts as empty, so the loops below never dereference it.
    const ArrayIndexT columnCount = columns ? columns->GetCount() : 0;
    const ArrayIndexT rowCount = rows ? rows->GetCount() : 0;
    const auto rowStart = [file](ArrayIndexT number) {
        WriteHTMLText(file, number % 2 == 1 ? "<TR BGCOLOR=#EEEEEE>" : "<TR BGCOLOR=#FFFFFF>");
    };

    WriteHTMLText(file, "<TR><TD><TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n");
    WriteHTMLText(file, "<TR BGCOLOR=#99CCFF><TD ALIGN=LEFT>&nbsp;</TD><TD>&nbsp;</TD>");
    for (ArrayIndexT c = 1; c <= columnCount; ++c) {
        const CNBReportDataColumnInfo* column = columns->GetAt(c);
        WriteHTMLText(file, "<TD ALIGN=RIGHT>");
        if (column) {
            WriteHTMLEncoded(file, column->m_strLabel);
        }
        WriteHTMLText(file, "</TD><TD>&nbsp;</TD>");
    }
    WriteHTMLText(file, "</TR>\n");

    for (ArrayIndexT r = 1; r <= rowCount; ++r) {
        const CNBReportDataRowInfo* row = rows->GetAt(r);
        rowStart(r);
        WriteHTMLText(file, "<TD ALIGN=LEFT>");
        if (row) {
            WriteHTMLEncoded(file, row->m_strLabel);
        }
        WriteHTMLText(file, "</TD><TD>&nbsp;</TD>");
        for (ArrayIndexT c = 1; c <= columnCount; ++c) {
            WriteHTMLText(file, "<TD ALIGN=RIGHT>");
            if (row) {
                CNBString value;
                // List positions start at 1 but row values at 0, so column 1 reads value 0.
                value.SetDouble(row->GetValue(static_cast<int32_t>(c) - 1));
                file->WritePaddedString(value, 0);
            } else {
                WriteHTMLText(file, "?");
            }
            WriteHTMLText(file, "</TD><TD>&nbsp;</TD>");
        }
        WriteHTMLText(file, "</TR>\n");
    }

    if (includeTotals) {
        // The totals row continues the striping as the next row number: after 4 rows it is number
        // 5, which is odd and therefore grey.
        rowStart(rowCount + 1);
        WriteHTMLText(file, "<TD ALIGN=LEFT>Totals</TD><TD>&nbsp;</TD>");
        for (ArrayIndexT c = 1; c <= columnCount; ++c) {
            const CNBReportDataColumnInfo* column = columns->GetAt(c);
            WriteHTMLText(file, "<TD ALIGN=RIGHT>");
            if (column) {
                CNBString total;
                // The total is read from the column, not summed here, so it must be filled in
                // before the page is written.
                total.SetDouble(column->m_dTotal);
                file->WritePaddedString(total, 0);
            } else {
                WriteHTMLText(file, "?");
            }
            WriteHTMLText(file, "</TD><TD>&nbsp;</TD>\n");
        }
        WriteHTMLText(file, "</TR>");
    }
    WriteHTMLText(file, "</TABLE>\n</TD></TR>");
}
