// The XML of the non-detail report documents: writer primitives, header and
// root, common elements, formats, the tabular body and the charts.

#include <cstring>

#include "common/adv_dynamic_array.h"
#include "common/files/nb_file.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"

#include "common/files/fs_helpers.h"
#include "model/users/user.h"

namespace {

// Namespace bound to the xsi prefix in WriteHeaderFor; without that binding the schema location
// attribute on the root would have an undeclared prefix.
constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// An unknown type gives an empty string rather than null, so WriteChart still writes the ChartType
// element, just without content.
const char* ChartTypeName(int32_t type) {
    switch (type) {
        case kChartTypePie:
            return "Pie";
        case kChartType3DPie:
            return "3D Pie";
        case kChartTypeBar:
            return "Bar";
        case kChartType3DBar:
            return "3D Bar";
        case kChartTypeArea:
            return "Area";
        case kChartType3DArea:
            return "3D Area";
        case kChartTypeLine:
            return "Line";
        case kChartType3DLine:
            return "3D Line";
        default:
            return "";
    }
}

// Only 1 to 5 have a name. For other sizes, such as 0 or 6, the null result makes WriteFontSize
// write nothing.
const char* FontSizeName(int32_t size) {
    switch (size) {
        case 1:
            return "x-small";
        case 2:
            return "small";
        case 3:
            return "medium";
        case 4:
            return "large";
        case 5:
            return "x-large";
        default:
            return nullptr;
    }
}

// Null for an unlisted family makes ResolveColumnFormat leave the FontFamily element out.
const char* FontFamilyName(int32_t family) {
    switch (family) {
        case 0:
            return "times new roman, new century schoolbook, serif";
        case 1:
            return "helvetica, arial, sans-serif";
        case 2:
            return "cursive elegant, brush script mt, cursive";
        case 3:
            return "courier, monospace";
        case 4:
            return "fantasy";
        default:
            return nullptr;
    }
}

// The one rule for which columns appear. A null entry is never kept, and with skipEmptyColumns a
// column whose stored total is exactly 0 is dropped too. Headings, cells, footer and chart
// providers all number columns through this test, so they agree only if they are given the same
// list and the same flag.
bool IsKeptColumn(const CNBReportDataColumnInfo* column, bool skipEmptyColumns) {
    return column && !(skipEmptyColumns && column->m_dTotal == 0);
}

int32_t CountKeptColumns(const CNBReportDataColumnInfoList* columns, bool skipEmptyColumns) {
    int32_t kept = 0;
    for (ArrayIndexT i = 1; columns && i <= columns->GetCount(); ++i) {
        kept += IsKeptColumn(columns->GetAt(i), skipEmptyColumns) ? 1 : 0;
    }
    return kept;
}

// The kept position (1-based) of the first column with the id; 0 when no
// kept column has it.
int32_t KeptPositionOfId(const CNBReportDataColumnInfoList* columns, int32_t id,
                         bool skipEmptyColumns) {
    int32_t kept = 0;
    for (ArrayIndexT i = 1; columns && i <= columns->GetCount(); ++i) {
        const CNBReportDataColumnInfo* column = columns->GetAt(i);
        if (!IsKeptColumn(column, skipEmptyColumns)) {
            continue;
        }
        // Counting before comparing makes the result start at 1, and dropped columns do not
        // advance it. With ids 10, 20 and 30, where 20 is dropped, id 30 gives 2 and id 20 gives
        // 0.
        ++kept;
        if (column->m_nId == id) {
            return kept;
        }
    }
    return 0;
}

// Works on a copy, so the stored label keeps its apostrophes. XML escaping is still needed and
// happens later in WriteEscapedElement.
CNBString LabelWithoutApostrophes(const CNBString& label) {
    CNBString text(label);
    text.ReplaceChar('\'', '`');
    return text;
}

CNBString DoubleText(double value) {
    CNBString text;
    text.SetDouble(value);
    return text;
}

CNBString UnsignedText(uint32_t value) {
    CNBString text;
    text.SetUnsigned(value);
    return text;
}

CNBString IntText(int32_t value) {
    CNBString text;
    text.SetInt(value);
    return text;
}

}  // namespace

// ---- primitives ----------------------------------------------------------------

void CNBReportData::WriteStartTag(CNBFile* file, const char* name, const char* attribute,
                                  const char* value) {
    // The tag is built in the member m_strOutput, which each start and end tag overwrites, so
    // nothing may rely on its content across calls. The element name is written as it is and must
    // already be a valid XML name.
    m_strOutput = "<";
    m_strOutput += name;
    if (attribute) {
        // Escaping is done on a copy of the value, and a null value becomes an empty attribute.
        // Only a null attribute name leaves the attribute out.
        CNBString escaped(value ? value : "");
        escaped.EscapeXmlAttribute(true);
        m_strOutput += " ";
        m_strOutput += attribute;
        m_strOutput += "=\"";
        m_strOutput += escaped;
        m_strOutput += "\"";
    }
    m_strOutput += ">";
    file->WritePaddedString(m_strOutput, 0);
    // The depth rises here and falls in WriteEndTag, so each call needs its matching end tag to
    // bring the count back.
    ++m_nElementDepth;
}

// The name is not checked against the element that is open; the caller has to close elements in
// reverse order of opening.
void CNBReportData::WriteEndTag(CNBFile* file, const char* name) {
    m_strOutput = "</";
    m_strOutput += name;
    m_strOutput += ">";
    file->WritePaddedString(m_strOutput, 0);
    --m_nElementDepth;
}

// Does no escaping, so it is meant for fixed words and formatted numbers. Text from users or
// lookups belongs in WriteEscapedText. Null and empty text write nothing.
void CNBReportData::WriteText(CNBFile* file, const char* text) {
    if (text && *text) {
        file->WritePadded(text, 0);
    }
}

void CNBReportData::WriteEscapedText(CNBFile* file, const CNBString& text) {
    // Escapes in a separate member buffer, which leaves both the caller's string and the tag
    // buffer m_strOutput untouched.
    m_strScratch = text;
    m_strScratch.EscapeXml();
    if (!m_strScratch.IsEmpty()) {
        file->WritePaddedString(m_strScratch, 0);
    }
}

void CNBReportData::WriteTextElement(CNBFile* file, const char* name, const char* text) {
    WriteStartTag(file, name);
    WriteText(file, text);
    WriteEndTag(file, name);
}

// The escaping counterpart of WriteTextElement. Empty text still produces the start and end tags,
// so a caller that wants the element left out must test for that first.
void CNBReportData::WriteEscapedElement(CNBFile* file, const char* name, const CNBString& text) {
    WriteStartTag(file, name);
    WriteEscapedText(file, text);
    WriteEndTag(file, name);
}

void CNBReportData::WriteIdElement(CNBFile* file, const char* name, uint32_t id, const char* text) {
    // The temporary string behind GetText lives until the end of this full statement, which is
    // long enough for WriteStartTag to copy it. Keeping the pointer for a later statement would
    // leave it dangling.
    WriteStartTag(file, name, "ID", UnsignedText(id).GetText());
    WriteEscapedText(file, CNBString(text));
    WriteEndTag(file, name);
}

// ---- header and root -----------------------------------------------------------

void CNBReportData::WriteHeaderFor(CNBFile* file, const char* schemaFolder, const char* schemaName,
                                   const char* root) {
    // Paths are POSIX here: the folder gains a "/" unless it already ends
    // with a separator.
    CNBString path;
    JoinPath(schemaFolder ? schemaFolder : "", schemaName, path, '/');
    // The path ends up inside a quoted attribute, so a quote or ampersand in the folder name would
    // otherwise break the root tag.
    path.EscapeXmlAttribute(true);

    // Declaration, comment and the root's start tag go out in one write, and the root stays open
    // for the elements that follow. The line break after the opening quote belongs to the
    // attribute value, where an XML parser turns it into white space.
    m_strOutput =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!-- Non-Detail Report XML data file generated by Nimbra Pro -->\r\n<";
    m_strOutput += root;
    m_strOutput += " xmlns:xsi=\"";
    m_strOutput += kSchemaInstance;
    m_strOutput += "\" xsi:noNamespaceSchemaLocation=\"\r\n";
    m_strOutput += path;
    m_strOutput += "\">\r\n";
    file->WritePaddedString(m_strOutput, 0);
}

// The root name here must match the one spelled out in WriteRootEnd, which closes the document.
void CNBReportData::WriteXMLHeader(CNBFile* file, const char* schemaFolder) {
    WriteHeaderFor(file, schemaFolder, "NonDetailReport.xsd", "HalvornReport");
}

// Pairs with WriteDetailRootEnd in the same way; a change to the root name has to be made in both.
void CNBReportData::WriteDetailXMLHeader(CNBFile* file, const char* schemaFolder) {
    WriteHeaderFor(file, schemaFolder, "DetailReport.xsd", "NimbraData");
}

// The root's start tag did not raise the depth, so its end keeps it.
void CNBReportData::WriteRootEnd(CNBFile* file) {
    file->WritePadded("</HalvornReport>", 0);
}

void CNBReportData::WriteDetailRootEnd(CNBFile* file) {
    file->WritePadded("</NimbraData>", 0);
}

// ---- common elements -----------------------------------------------------------

void CNBReportData::WriteName(CNBFile* file, const CNBString& name) {
    WriteEscapedElement(file, "Name", name);
}

void CNBReportData::WriteTitle(CNBFile* file, const CNBString& title) {
    WriteEscapedElement(file, "Title", title);
}

// A null user still gives a User element, with no content.
void CNBReportData::WriteUser(CNBFile* file, const CUser* user) {
    CNBString name;
    if (user) {
        user->GetFullNameLastFirst(name);
    }
    WriteEscapedElement(file, "User", name);
}

void CNBReportData::WriteDate(CNBFile* file) {
    CNBString text;
    m_reportDate.FormatLocal(text, true, false, false, false, false);
    WriteEscapedElement(file, "Date", text);
}

void CNBReportData::WriteReportPeriod(CNBFile* file, CNBLookup* lookup, const CHVDate& start,
                                      const CHVDate& end) {
    // Wording for an open end of the period, with the label macro filled in by the lookup if there
    // is one. With only the start date set, the result reads "from", the date, "through last", the
    // label and "found".
    CNBString first("first %DFLS_L% found");
    CNBString last("last %DFLS_L% found");
    if (lookup) {
        lookup->ReplaceLabelMacros(first);
        lookup->ReplaceLabelMacros(last);
    }
    if (start.IsSet()) {
        start.FormatForDisplay(first, true, false, false, false, false);
    }
    if (end.IsSet()) {
        end.FormatForDisplay(last, true, false, false, false, false);
    }
    CNBString period("from ");
    period += first;
    period += " through ";
    period += last;
    // The limit applies before escaping. Cutting the escaped text could split an entity and leave
    // the XML malformed.
    period.Truncate(1024);
    WriteEscapedElement(file, "report_period", period);
}

// ---- formats -------------------------------------------------------------------

void CNBReportData::WriteTableFormat(CNBFile* file, int16_t section) {
    // Without a report or a format list, nothing is written at all.
    const CReportColumnFormatList* formats = m_pReport ? m_pReport->GetColumnFormatList() : nullptr;
    if (!formats) {
        return;
    }
    CNBString text;
    formats->GetBorderSizeText(section, text);
    // A list report that shows grid lines gets a border of 1 on its detail table when no size is
    // set; an explicit size wins. The kind is tested before the cast to CListReport, and m_pReport
    // cannot be null here because formats came from it.
    if (text.IsEmpty() && section == kReportSectionDetailTable &&
        m_pReport->GetReportKind() == kReportKindList &&
        static_cast<const CListReport*>(m_pReport)->GetGridLines()) {
        text = "1";
    }
    if (!text.IsEmpty()) {
        WriteEscapedElement(file, "BorderSize", text);
    }
    // Pairs each element name with the getter that supplies its text. The order of the entries is
    // the order of the elements in the output.
    const struct {
        const char* name;
        void (CReportColumnFormatList::*get)(int32_t, CNBString&) const;
    } kAttributes[] = {
        {"CellPadding", &CReportColumnFormatList::GetPaddingText},
        {"CellSpacing", &CReportColumnFormatList::GetSpacingText},
        {"TableBackgroundColor", &CReportColumnFormatList::GetTableBackgroundColorText},
    };
    for (const auto& attribute : kAttributes) {
        // Emptied on each pass so that a value left from the border size or the previous attribute
        // cannot appear under this name if the getter sets nothing.
        text.Empty();
        (formats->*attribute.get)(section, text);
        if (!text.IsEmpty()) {
            WriteEscapedElement(file, attribute.name, text);
        }
    }
}

// Resolves and writes in one step. For a format that is written many times, call
// ResolveColumnFormat once and pass its result to the other overload.
void CNBReportData::WriteColumnFormat(CNBFile* file, int16_t section, int32_t fieldKey) {
    CColumnFormatElements elements;
    ResolveColumnFormat(section, fieldKey, elements);
    WriteColumnFormat(file, elements);
}

void CNBReportData::ResolveColumnFormat(int16_t section, int32_t fieldKey,
                                        CColumnFormatElements& elements) const {
    // Cleared first, so a reused object keeps nothing from an earlier column, even on the early
    // return below.
    elements.m_elements.clear();
    // Formats are found by number: the section itself, and section + fieldKey for a single field.
    // For example, section 300 with key 4 checks 300 and 304, while key 0 checks the section
    // alone.
    const CReportColumnFormatList* formats = m_pReport ? m_pReport->GetColumnFormatList() : nullptr;
    // Every attribute resolves from these two formats: without both, all
    // would be unset.
    if (!formats || (!formats->FindFormat(section) &&
                     (fieldKey == 0 || !formats->FindFormat(section + fieldKey)))) {
        return;
    }
    using Getter = void (CReportColumnFormatList::*)(int32_t, int32_t, CNBString&) const;
    // As in WriteTableFormat, the entry order sets the output order. FontFamily has no getter here
    // because its value is a number that must first go through FontFamilyName.
    const struct {
        const char* name;
        Getter get;
    } kAttributes[] = {
        {"Width", &CReportColumnFormatList::GetWidthText},
        {"HAlign", &CReportColumnFormatList::GetHAlignText},
        {"VAlign", &CReportColumnFormatList::GetVAlignText},
        {"FontColor", &CReportColumnFormatList::GetFontColorText},
        {"FontSize", &CReportColumnFormatList::GetFontSizeText},
        {"FontWeight", &CReportColumnFormatList::GetFontWeightText},
        {"FontFamily", nullptr},
        {"BackgroundColor", &CReportColumnFormatList::GetBackgroundColorText},
        {"Height", &CReportColumnFormatList::GetHeightText},
    };
    for (const auto& attribute : kAttributes) {
        CNBString text;
        if (attribute.get) {
            (formats->*attribute.get)(section, fieldKey, text);
        } else if (const char* family = FontFamilyName(formats->GetFontFamily(section, fieldKey))) {
            text = family;
        }
        // Unset attributes are left out instead of being stored empty. The text can be moved
        // because each pass declares a new one.
        if (!text.IsEmpty()) {
            elements.m_elements.emplace_back(attribute.name, std::move(text));
        }
    }
}

void CNBReportData::WriteColumnFormat(CNBFile* file, const CColumnFormatElements& elements) {
    for (const auto& [name, text] : elements.m_elements) {
        WriteEscapedElement(file, name, text);
    }
}

// Key 0 asks for the section's own column format, not that of a field. The ReportHeader element is
// written even when no format is set.
void CNBReportData::WriteReportHeader(CNBFile* file) {
    WriteStartTag(file, "ReportHeader");
    WriteTableFormat(file, kReportSectionHeader);
    WriteColumnFormat(file, kReportSectionHeader, 0);
    WriteEndTag(file, "ReportHeader");
}

void CNBReportData::WriteReportFooter(CNBFile* file) {
    WriteStartTag(file, "ReportFooter");
    WriteTableFormat(file, kReportSectionFooter);
    WriteColumnFormat(file, kReportSectionFooter, 0);
    WriteEndTag(file, "ReportFooter");
}

void CNBReportData::WriteShowGrid(CNBFile* file, int32_t flag) {
    // Only the value 1 produces the element; any other flag leaves it out instead of writing
    // "False".
    if (flag == 1) {
        WriteTextElement(file, "ShowGrid", "True");
    }
}

// ---- tabular body --------------------------------------------------------------

void CNBReportData::WriteTabularReportBody(CNBFile* file,
                                           const CNBReportDataColumnInfoList* columns,
                                           const CNBReportDataRowInfoList* rows, bool includeTotals,
                                           bool skipEmptyColumns) {
    // The three parts receive the same columns and flags, since each numbers the columns for
    // itself. Heading ids run one ahead of cell ids, because heading 1 stands over the row labels:
    // the cells with Col ID 2 belong under ColHeading ID 3.
    WriteStartTag(file, "Report");
    WriteTableHeader(file, columns, includeTotals, skipEmptyColumns);
    WriteDataRows(file, columns, rows, includeTotals, skipEmptyColumns);
    WriteTableFooter(file, columns, includeTotals, skipEmptyColumns);
    WriteEndTag(file, "Report");
}

// Numbers the headings without gaps. With columns A, B and C, where B is dropped, A gets 2, C gets
// 3 and the totals heading gets 4. A null list leaves TableHeader empty, without even the totals
// heading.
void CNBReportData::WriteTableHeader(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                                     bool includeTotals, bool skipEmptyColumns) {
    WriteStartTag(file, "TableHeader");
    if (columns) {
        // Heading for the row label column; it has an id but no Label.
        WriteStartTag(file, "ColHeading", "ID", "1");
        WriteEndTag(file, "ColHeading");
        uint32_t id = 1;
        for (ArrayIndexT i = 1; i <= columns->GetCount(); ++i) {
            const CNBReportDataColumnInfo* column = columns->GetAt(i);
            if (!IsKeptColumn(column, skipEmptyColumns)) {
                continue;
            }
            // The id is raised before use, so the first kept column gets 2.
            WriteStartTag(file, "ColHeading", "ID", UnsignedText(++id).GetText());
            WriteEscapedElement(file, "Label", LabelWithoutApostrophes(column->m_strLabel));
            WriteEndTag(file, "ColHeading");
        }
        if (includeTotals) {
            WriteStartTag(file, "ColHeading", "ID", UnsignedText(++id).GetText());
            WriteTextElement(file, "Label", "Totals");
            WriteEndTag(file, "ColHeading");
        }
    }
    WriteEndTag(file, "TableHeader");
}

// Row ids are list positions, so a null row leaves a gap in them, while cell ids count only kept
// columns and have no gaps.
void CNBReportData::WriteDataRows(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                                  const CNBReportDataRowInfoList* rows, bool includeTotals,
                                  bool skipEmptyColumns) {
    WriteStartTag(file, "DataRows");
    for (ArrayIndexT r = 1; rows && r <= rows->GetCount(); ++r) {
        const CNBReportDataRowInfo* row = rows->GetAt(r);
        if (!row) {
            continue;
        }
        // Held in a named string because Row and RowHeading carry the same id.
        const CNBString rowId = UnsignedText(r);
        WriteStartTag(file, "Row", "ID", rowId.GetText());
        WriteStartTag(file, "RowHeading", "ID", rowId.GetText());
        WriteEscapedElement(file, "Label", LabelWithoutApostrophes(row->m_strLabel));
        WriteEndTag(file, "RowHeading");
        uint32_t kept = 0;
        for (ArrayIndexT c = 1; columns && c <= columns->GetCount(); ++c) {
            if (!IsKeptColumn(columns->GetAt(c), skipEmptyColumns)) {
                continue;
            }
            WriteStartTag(file, "Col", "ID", UnsignedText(++kept).GetText());
            WriteTextElement(file, "DataType", "String");
            // The value is read by list position, not by the kept count. If column 2 of 3 is
            // dropped, column 3 is written as Col ID 2 but still reads value 2, counting from 0.
            WriteEscapedElement(file, "Data",
                                DoubleText(row->GetValue(static_cast<int32_t>(c) - 1)));
            WriteEndTag(file, "Col");
        }
        if (includeTotals) {
            WriteStartTag(file, "Subtotal");
            // The subtotal comes ready from the row and is not added up from the cells written
            // above.
            WriteEscapedElement(file, "Data", DoubleText(row->m_dSubtotal));
            WriteEndTag(file, "Subtotal");
        }
        WriteEndTag(file, "Row");
    }
    WriteEndTag(file, "DataRows");
}

void CNBReportData::WriteTableFooter(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                                     bool includeTotals, bool skipEmptyColumns) {
    // Without totals the TableFooter element is missing altogether, unlike TableHeader and
    // DataRows, which are always written.
    if (!includeTotals) {
        return;
    }
    WriteStartTag(file, "TableFooter");
    if (columns) {
        WriteStartTag(file, "RowHeading");
        WriteTextElement(file, "Label", "Totals");
        WriteEndTag(file, "RowHeading");
        uint32_t kept = 0;
        for (ArrayIndexT c = 1; c <= columns->GetCount(); ++c) {
            const CNBReportDataColumnInfo* column = columns->GetAt(c);
            if (!IsKeptColumn(column, skipEmptyColumns)) {
                continue;
            }
            // Ids match the Col ids of the data rows, since both count kept columns from 1.
            WriteStartTag(file, "Subtotal", "ID", UnsignedText(++kept).GetText());
            WriteTextElement(file, "DataType", "String");
            WriteEscapedElement(file, "Data", DoubleText(column->m_dTotal));
            WriteEndTag(file, "Subtotal");
        }
        // Closes the row with an empty cell beneath the totals column, where no grand total is
        // given. With 2 kept columns the totals have ids 1 and 2, and this cell has id 3.
        WriteStartTag(file, "Subtotal", "ID", UnsignedText(kept + 1).GetText());
        WriteTextElement(file, "DataType", "String");
        WriteTextElement(file, "Data", "");
        WriteEndTag(file, "Subtotal");
    }
    WriteEndTag(file, "TableFooter");
}

// ---- charts --------------------------------------------------------------------

void CNBReportData::WriteCharts(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                                const CNBReportDataRowInfoList* rows, bool skipEmptyColumns) {
    // This test also guards the cast to CGraphingReport below, so another kind may be added only
    // if its class derives from that one.
    if (!m_pReport || (m_pReport->GetReportKind() != kReportKindDistrib &&
                       m_pReport->GetReportKind() != kReportKindTrend)) {
        return;
    }
    const CReportChartList& charts = static_cast<const CGraphingReport*>(m_pReport)->GetChartList();
    // Goes by chart position rather than by list order, so charts are written in position order. A
    // position that has no chart, or a deleted one, is passed over.
    for (int32_t position = 1; position <= static_cast<int32_t>(charts.GetCount()); ++position) {
        const CReportChart* chart = charts.FindChartAtPosition(position);
        if (chart && !chart->IsDeleted()) {
            WriteChart(file, *chart, columns, rows, skipEmptyColumns);
        }
    }
}

// Translates each data provider into an id of the table written by WriteTabularReportBody. The
// columns, rows and skipEmptyColumns passed here must therefore be the ones used for that table.
void CNBReportData::WriteChart(CNBFile* file, const CReportChart& chart,
                               const CNBReportDataColumnInfoList* columns,
                               const CNBReportDataRowInfoList* rows, bool skipEmptyColumns) {
    WriteStartTag(file, "Chart");
    WriteChartTitle(file, chart.GetTitle(), chart.GetTitleSize(),
                    static_cast<uint32_t>(chart.GetTitleColor()));
    WriteEscapedElement(file, "ChartType", CNBString(ChartTypeName(chart.GetChartType())));
    WriteTextElement(file, "ImageType", "PNG");

    const CAdvDynamicArray* providers = chart.GetDataProviderList();
    for (ArrayIndexT i = 1; providers && i <= providers->GetCount(); ++i) {
        const int32_t provider = providers->GetValue(i);
        const char* base = "col";
        int32_t id = 0;
        if (provider == kChartProviderRowTotals) {
            // Row totals come right after the last kept column, so with 3 kept columns the id is
            // 4.
            id = CountKeptColumns(columns, skipEmptyColumns) + 1;
        } else if (provider == kChartProviderColumnTotals) {
            base = "row";
            id = rows ? static_cast<int32_t>(rows->GetCount()) : 0;
        } else {
            // Any other provider is a column id and is turned into its kept position. A column
            // that is dropped or not in the list gives 0, and the provider is left out instead of
            // pointing to a missing column.
            id = KeptPositionOfId(columns, provider, skipEmptyColumns);
            if (id == 0) {
                continue;
            }
        }
        WriteStartTag(file, "DataProvider");
        WriteTextElement(file, "Base", base);
        WriteTextElement(file, "ID", IntText(id).GetText());
        WriteEndTag(file, "DataProvider");
    }

    WriteTextElement(file, "ChartWidth", IntText(chart.GetWidth()).GetText());
    WriteTextElement(file, "ChartHeight", IntText(chart.GetHeight()).GetText());
    // Colours are written as unsigned decimal numbers; the cast keeps a value with its top bit set
    // from coming out negative.
    WriteTextElement(file, "BackgroundColor",
                     UnsignedText(static_cast<uint32_t>(chart.GetBackgroundColor())).GetText());
    // Only the two pie types get a Pie element; everything else, including an unknown type, is
    // written as a Graph.
    if (chart.GetChartType() == kChartTypePie || chart.GetChartType() == kChartType3DPie) {
        WritePie(file, chart);
    } else {
        WriteGraph(file, chart);
    }
    WriteEndTag(file, "Chart");
}

void CNBReportData::WriteChartTitle(CNBFile* file, const CNBString& title, int32_t size,
                                    uint32_t color) {
    // An empty title drops the whole ChartTitle element, including its size and colour.
    if (title.IsEmpty()) {
        return;
    }
    WriteStartTag(file, "ChartTitle");
    WriteEscapedElement(file, "Title", title);
    WriteStartTag(file, "TitleSize");
    WriteFontSize(file, size);
    WriteEndTag(file, "TitleSize");
    WriteTextElement(file, "TitleColor", UnsignedText(color).GetText());
    WriteEndTag(file, "ChartTitle");
}

// Writes only the text, so the caller supplies the enclosing element, such as TitleSize or
// LabelSize. With an unnamed size that element stays empty.
void CNBReportData::WriteFontSize(CNBFile* file, int32_t size) {
    if (const char* name = FontSizeName(size)) {
        WriteText(file, name);
    }
}

// Shared by pies and both graph axes. ShowLabel is fixed at 1, and all the other elements are
// written whatever their values.
void CNBReportData::WriteChartLabel(CNBFile* file, int32_t size, uint32_t color, bool percents,
                                    int32_t position, int32_t spacing, int32_t density) {
    WriteStartTag(file, "ChartLabel");
    WriteTextElement(file, "ShowLabel", "1");
    WriteStartTag(file, "LabelSize");
    WriteFontSize(file, size);
    WriteEndTag(file, "LabelSize");
    WriteTextElement(file, "Percents", percents ? "1" : "0");
    WriteTextElement(file, "Position", IntText(position).GetText());
    WriteTextElement(file, "Spacing", IntText(spacing).GetText());
    WriteTextElement(file, "Density", IntText(density).GetText());
    WriteTextElement(file, "LabelColor", UnsignedText(color).GetText());
    WriteEndTag(file, "ChartLabel");
}

void CNBReportData::WritePie(CNBFile* file, const CReportChart& chart) {
    WriteStartTag(file, "Pie");
    // Spacing and density are passed as 0 here, since the shared label writer outputs both
    // elements in any case.
    WriteChartLabel(file, chart.GetPieLabelSize(), static_cast<uint32_t>(chart.GetPieLabelColor()),
                    chart.GetPieShowPercents(), chart.GetPieLabelPosition(), 0, 0);
    WriteEndTag(file, "Pie");
}

void CNBReportData::WriteGraph(CNBFile* file, const CReportChart& chart) {
    WriteStartTag(file, "Graph");
    // Flags inside a chart are written as 1 or 0, whereas WriteShowGrid uses the word True for the
    // element of the same name.
    WriteTextElement(file, "ShowGrid", chart.GetBarShowGrid() ? "1" : "0");
    WriteTextElement(file, "ShowXAxis", chart.GetBarShowX() ? "1" : "0");
    WriteTextElement(file, "ShowYAxis", chart.GetBarShowY() ? "1" : "0");
    WriteTextElement(file, "GridColor",
                     UnsignedText(static_cast<uint32_t>(chart.GetBarGridColor())).GetText());
    // WriteChartTitle skips an empty title by itself, but without this test the XAxisTitle wrapper
    // would remain as an empty element.
    if (!chart.GetBarXTitle().IsEmpty()) {
        WriteStartTag(file, "XAxisTitle");
        WriteChartTitle(file, chart.GetBarXTitle(), chart.GetBarXTitleSize(),
                        static_cast<uint32_t>(chart.GetBarXTitleColor()));
        WriteEndTag(file, "XAxisTitle");
    }
    if (!chart.GetBarYTitle().IsEmpty()) {
        WriteStartTag(file, "YAxisTitle");
        WriteChartTitle(file, chart.GetBarYTitle(), chart.GetBarYTitleSize(),
                        static_cast<uint32_t>(chart.GetBarYTitleColor()));
        WriteEndTag(file, "YAxisTitle");
    }
    WriteStartTag(file, "XAxisLabel");
    WriteChartLabel(file, chart.GetBarXLabelSize(),
                    static_cast<uint32_t>(chart.GetBarXLabelColor()), chart.GetPieShowPercents(),
                    chart.GetPieLabelPosition(), chart.GetBarLabelSpacing(), chart.GetBarDensity());
    WriteEndTag(file, "XAxisLabel");
    WriteStartTag(file, "YAxisLabel");
    // Label size and colour are the Y axis's own, while spacing and density are the same chart
    // settings that the X axis uses.
    WriteChartLabel(file, chart.GetBarYLabelSize(),
                    static_cast<uint32_t>(chart.GetBarYLabelColor()), chart.GetPieShowPercents(),
                    chart.GetPieLabelPosition(), chart.GetBarLabelSpacing(), chart.GetBarDensity());
    WriteEndTag(file, "YAxisLabel");
    WriteEndTag(file, "Graph");
}
