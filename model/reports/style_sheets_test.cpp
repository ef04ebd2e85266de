// The default style sheets the server ships, run through the real renderer.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/files/mem_file.h"
#include "common/nb_string.h"
#include "model/reports/data/distrib_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/data/report_test_project.h"
#include "model/reports/data/trend_report_data.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/reports/style_sheet.h"
#include "platform/plotwright/plotwright.h"
#include "tests/support/cairo_cache_reset.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_report_test::MakeIdArray;

// The build passes this folder in as a macro. Sheet names such as "List/NonDetailReport.xslt" are
// appended to it after a slash, and SetUp hands the same folder to the renderer's settings.
const std::string kSheetsDir = NIMBRA_STYLE_SHEETS_DIR;

// Reads in binary mode so that line ends and image bytes come back unchanged. A file that can't be
// opened gives an empty string instead of an error, so callers that must tell the two apart check
// for text themselves.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts matches of plain text, not elements: "<tr" also matches "<tr class=...". The search
// resumes one character after each hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The body only, so the style block's class names do not count as markup.
std::string Body(const std::string& html) {
    // A page with no body tag gives an empty string. Checks that a text is absent hold on an empty
    // string as well, so tests pair them with a text that has to be there.
    const size_t start = html.find("<body");
    return start == std::string::npos ? std::string() : html.substr(start);
}

// The cell texts of the table row headed `label`, in order; none when no
// row has that heading.
std::vector<std::string> RowCells(const std::string& body, const std::string& label) {
    std::vector<std::string> cells;
    // The "<td" at the end of the search text keeps a column heading from matching: "Totals" heads
    // both the last column and the footer row, and only the footer's heading is directly followed
    // by a data cell. If nothing matches, the position is npos, the searches from there also give
    // npos, and the loop never runs.
    size_t at = body.find("<th>" + label + "</th><td");
    // The end of the row bounds the loop, which would otherwise run on into the cells of the rows
    // below.
    const size_t end = body.find("</tr>", at);
    for (at = body.find("<td", at); at != std::string::npos && at < end;
         at = body.find("<td", at)) {
        // Starts the text after the tag's closing bracket, so a cell with a class or style
        // attribute gives the same text as a bare one.
        const size_t open = body.find('>', at) + 1;
        // Moving on to the closing tag lets the loop's next search start behind this cell. An
        // empty cell adds an empty string, so a value's index still tells its column.
        at = body.find("</td>", open);
        cells.push_back(body.substr(open, at - open));
    }
    return cells;
}

using Cells = std::vector<std::string>;

// "Trend/NonDetailReport.xslt" gives "Trend", "UserDetailReport.xslt" "User".
std::string KindOf(const std::string& sheet) {
    const size_t slash = sheet.find('/');
    if (slash != std::string::npos) {
        return sheet.substr(0, slash);
    }
    // A name without "DetailReport" comes back whole, since substr takes npos as "to the end".
    // Detail sheets are passed here without their "Detail/" folder; with it, they would all give
    // "Detail" and their output files would share one name.
    return sheet.substr(0, sheet.find("DetailReport"));
}

// An array, not a std::string, so the document builders wrap it in one before they join literals
// to it with +.
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// A list report: the cells' Data is HTML-encoded by the server, then escaped
// for XML, so "a < b" arrives as "a &amp;lt; b".
std::string ListDocument(int rows, int rowsPerPage) {
    // The two columns carry different formats on purpose: the first has a width and an alignment,
    // the second a named font color, a weight and a hex background without "#". Tests match the
    // resulting style attributes as whole strings, so a changed value here has to be changed there
    // too.
    std::string xml = std::string(kXmlHead) +
                      "<HalvornReport><Name>Issues list</Name><Title>All open issues</Title>"
                      "<Report><TableHeader>"
                      "<ColHeading ID=\"1\"><Label>Number</Label><Width>60</Width>"
                      "<HAlign>right</HAlign></ColHeading>"
                      "<ColHeading ID=\"2\"><Label>Summary &amp; notes</Label>"
                      "<FontColor>Red</FontColor><FontWeight>700</FontWeight>"
                      "<BackgroundColor>00FF80</BackgroundColor></ColHeading>"
                      "</TableHeader><DataRows>";
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        // The second cell starts with "row" and the number, followed by a space. Tests search for
        // "row1 " with that space, so that row 1 could not be mistaken for row 10 in a longer
        // list.
        xml += "<Row ID=\"" + n + "\"><Col ID=\"1\"><DataType>String</DataType><Data>" + n +
               "</Data></Col><Col ID=\"2\"><DataType>String</DataType><Data>row" + n +
               " a &amp;lt; b &amp;#39;q&amp;#39;</Data><FontFamily>courier, monospace</FontFamily>"
               "<FontSize>9</FontSize></Col></Row>";
    }
    // A rowsPerPage of 0 leaves the list in one table; 2 with five rows splits it into tables of
    // 2, 2 and 1.
    xml +=
        "</DataRows><ShowGrid>True</ShowGrid><BorderSize>1</BorderSize>"
        "<CellPadding>3</CellPadding></Report><User>Doe, Jane</User><Date>12/15/2026</Date>"
        "<filter>High Priority</filter><rows_per_page>" +
        std::to_string(rowsPerPage) +
        "</rows_per_page><ReportHeader><TableBackgroundColor>Navy</TableBackgroundColor>"
        "</ReportHeader><ReportFooter/></HalvornReport>";
    return xml;
}

// A bar chart over columns 1 and 2, then a pie over row 2 that has no title. The sizes differ, 320
// by 200 and 240 by 260, so a test can tell from an image's size which chart it belongs to.
const char kChart[] =
    "<Chart><ChartTitle><Title>By product</Title><TitleSize>large</TitleSize>"
    "<TitleColor>0</TitleColor></ChartTitle><ChartType>Bar</ChartType><ImageType>PNG</ImageType>"
    "<DataProvider><Base>col</Base><ID>1</ID></DataProvider>"
    "<DataProvider><Base>col</Base><ID>2</ID></DataProvider>"
    "<ChartWidth>320</ChartWidth><ChartHeight>200</ChartHeight>"
    "<BackgroundColor>16777215</BackgroundColor><Graph><ShowGrid>1</ShowGrid>"
    "<ShowXAxis>1</ShowXAxis><ShowYAxis>1</ShowYAxis><GridColor>12632256</GridColor></Graph>"
    "</Chart>"
    "<Chart><ChartType>3D Pie</ChartType><ImageType>PNG</ImageType>"
    "<DataProvider><Base>row</Base><ID>2</ID></DataProvider>"
    "<ChartWidth>240</ChartWidth><ChartHeight>260</ChartHeight>"
    "<BackgroundColor>16777215</BackgroundColor><Pie><ChartLabel><ShowLabel>1</ShowLabel>"
    "<LabelSize>small</LabelSize><Percents>1</Percents><Position>0</Position>"
    "<Spacing>0</Spacing><Density>0</Density><LabelColor>0</LabelColor></ChartLabel></Pie>"
    "</Chart>";

// A distribution or trend report with totals and two charts.
std::string TabularDocument() {
    // The numbers add up: the rows give 3 + 1 = 4 and 5 + 2 = 7, the columns 3 + 5 = 8 and 1 + 2 =
    // 3. The footer's last subtotal, where the grand total would stand, has empty Data. Column
    // heading 1 has no label because it stands over the row headings. "Core <lib>" and "Open &
    // closed" are there to test escaping.
    return std::string(kXmlHead) +
           "<HalvornReport><Name>By product</Name><Title>Open &amp; closed</Title>"
           "<Report><TableHeader><ColHeading ID=\"1\"/>"
           "<ColHeading ID=\"2\"><Label>Open</Label></ColHeading>"
           "<ColHeading ID=\"3\"><Label>Won`t fix</Label></ColHeading>"
           "<ColHeading ID=\"4\"><Label>Totals</Label></ColHeading></TableHeader><DataRows>"
           "<Row ID=\"1\"><RowHeading ID=\"1\"><Label>Core &lt;lib&gt;</Label></RowHeading>"
           "<Col ID=\"1\"><DataType>String</DataType><Data>3</Data></Col>"
           "<Col ID=\"2\"><DataType>String</DataType><Data>1</Data></Col>"
           "<Subtotal><Data>4</Data></Subtotal></Row>"
           "<Row ID=\"2\"><RowHeading ID=\"2\"><Label>Web</Label></RowHeading>"
           "<Col ID=\"1\"><DataType>String</DataType><Data>5</Data></Col>"
           "<Col ID=\"2\"><DataType>String</DataType><Data>2</Data></Col>"
           "<Subtotal><Data>7</Data></Subtotal></Row></DataRows>"
           "<TableFooter><RowHeading><Label>Totals</Label></RowHeading>"
           "<Subtotal ID=\"1\"><DataType>String</DataType><Data>8</Data></Subtotal>"
           "<Subtotal ID=\"2\"><DataType>String</DataType><Data>3</Data></Subtotal>"
           "<Subtotal ID=\"3\"><DataType>String</DataType><Data></Data></Subtotal>"
           "</TableFooter></Report>" +
           kChart +
           "<User>Doe, Jane</User><Date>12/15/2026</Date>"
           "<report_period>from 1/1/2026 through 1/31/2026</report_period>"
           "<rows_per_page>0</rows_per_page><ReportHeader/><ReportFooter/></HalvornReport>";
}

// Wraps records in the frame that detail sheets read. The records go in as they are, so they must
// already be well-formed, escaped XML. Without page breaks the include_page_breaks element is left
// out altogether instead of being set to "No".
std::string DetailDocument(const std::string& records, bool pageBreaks) {
    return std::string(kXmlHead) +
           "<NimbraData><Title>Detail &amp; more</Title><Date>12/15/2026</Date>"
           "<User>Doe, Jane</User>" +
           (pageBreaks ? "<include_page_breaks>Yes</include_page_breaks>" : "") + records +
           "<total-defects field-label=\"Issues: \">40</total-defects></NimbraData>";
}

// Shared setup for the rendering tests: SetUp chooses a run folder and fills the settings, each
// test builds its own CPlotwright from them, and Render writes the document, runs the sheet and
// reads the page back. Tests pass different output names, so with a kept folder the page of one
// doesn't replace that of another.
class StyleSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // scripts/report-screenshots keeps the pages in a folder of its own.
        if (const char* keep = std::getenv("NIMBRA_REPORT_SAMPLES_DIR"); keep && *keep) {
            // A variable that is set but empty counts as not set. The named folder has to exist
            // beforehand, because the file stream in Render doesn't create folders.
            m_strRun = keep;
        } else {
            // A fatal failure in SetUp makes googletest skip the test body, so nothing gets
            // rendered into an empty path.
            ASSERT_TRUE(m_temp.Ok());
            m_strRun = m_temp.Root();
        }
#if defined(NIMBRA_XSLT_HELPER_PATH)
        m_settings.m_sandbox.m_strHelperPath = NIMBRA_XSLT_HELPER_PATH;
#endif
        // Half a minute for a run, with 512 << 20 bytes, which is 512 MiB, as the memory limit.
        m_settings.m_sandbox.m_nTimeoutMs = 30000;
        m_settings.m_sandbox.m_nMemoryBytes = 512ull << 20;
        m_settings.m_strStyleSheetsFolder = kSheetsDir;
    }
    // Renders the document with the sheet (relative to the StyleSheets
    // folder) into <name>.html and answers the page; fails the test on a
    // non-zero result.
    std::string Render(const std::string& xml, const std::string& sheet, bool hasCharts,
                       CPlotwright& plotwright, const std::string& name) {
        const std::string base = m_strRun + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file before GenerateReport opens it; a named stream would still hold
        // unwritten text at that point.
        std::ofstream(base + ".xml", std::ios::binary) << xml;
        // The output is given as a base path without an extension. The page is read back from base
        // + ".html", and chart images take the same base, as in "Trend_chart1.png".
        const uint8_t result =
            plotwright.GenerateReport(base + ".xml", kSheetsDir + "/" + sheet, base, hasCharts);
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns a string. After a failure the caller still gets whatever the page
        // file holds, or an empty string if there is none.
        EXPECT_EQ(result, 0) << sheet << ": " << plotwright.GetErrorText();
        return ReadAll(base + ".html");
    }

    NBTempFolder m_temp;
    // The folder that holds documents, pages and images. It is empty until SetUp runs, and has no
    // trailing slash, so paths are built with one.
    std::string m_strRun;
    CPlotwright::Settings m_settings;
};

TEST_F(StyleSheetsTest, ListPageShowsEncodedDataAsTextAndFormatsAsStyles) {
    CPlotwright plotwright(m_settings);
    const std::string body =
        Body(Render(ListDocument(3, 0), "List/NonDetailReport.xslt", false, plotwright, "list"));
    EXPECT_NE(body.find("All open issues"), std::string::npos);
    EXPECT_NE(body.find("Issues list"), std::string::npos);
    EXPECT_NE(body.find("Filter: High Priority"), std::string::npos);
    EXPECT_NE(body.find("Prepared for Doe, Jane"), std::string::npos);
    EXPECT_NE(body.find("12/15/2026"), std::string::npos);
    // Labels are text: escaped once.
    EXPECT_NE(body.find("Summary &amp; notes"), std::string::npos);
    // Data is HTML already: its entities reach the page as they are.
    EXPECT_NE(body.find("row2 a &lt; b &#39;q&#39;"), std::string::npos);
    // A doubly escaped entity would show the reader "&lt;" instead of "<". These two checks catch
    // a sheet that escapes the already encoded Data once more.
    EXPECT_EQ(body.find("&amp;lt;"), std::string::npos);
    EXPECT_EQ(body.find("&amp;#39;"), std::string::npos);
    // One heading row plus three data rows.
    EXPECT_EQ(CountOf(body, "<tr"), 4u);

    // The whole attribute is compared, so the order of the properties counts as well as their
    // values. The number 60 gains its unit on the way.
    EXPECT_NE(body.find("style=\"width:60px;text-align:right;\""), std::string::npos);
    // A color name passes through unchanged, while the hex value 00FF80 gains a leading "#".
    EXPECT_NE(body.find("style=\"color:Red;font-weight:700;background-color:#00FF80;\""),
              std::string::npos);
    // The size comes first here although the document gives the family first: the sheet sets the
    // order, not the data.
    EXPECT_NE(body.find("style=\"font-size:9pt;font-family:courier, monospace;\""),
              std::string::npos);
    EXPECT_NE(body.find("class=\"report grid\""), std::string::npos);
    EXPECT_NE(body.find("border=\"1\""), std::string::npos);
    EXPECT_NE(body.find("cellpadding=\"3\""), std::string::npos);
    EXPECT_NE(body.find("background-color:Navy"), std::string::npos);
    EXPECT_EQ(body.find("<img"), std::string::npos);
}

TEST_F(StyleSheetsTest, RowsPerPageStartsNewTableSections) {
    CPlotwright plotwright(m_settings);
    const std::string body = Body(
        Render(ListDocument(5, 2), "List/NonDetailReport.xslt", false, plotwright, "list-pages"));
    // Five rows at two a page make three tables, and the breaks stand between them, so there is
    // one fewer break than tables.
    EXPECT_EQ(CountOf(body, "<table"), 3u);
    EXPECT_EQ(CountOf(body, "section-break"), 2u);
    EXPECT_EQ(CountOf(body, "Summary &amp; notes"), 3u);  // the heading on every section
    size_t last = 0;
    for (int i = 1; i <= 5; ++i) {
        const size_t at = body.find("row" + std::to_string(i) + " ");
        // This has to stop the test: npos is the largest size_t value, so a missing row would pass
        // the order check below and then make the following rows fail.
        ASSERT_NE(at, std::string::npos) << i;
        // Growing offsets prove that splitting the list neither reorders rows nor moves one into
        // an earlier section.
        EXPECT_GT(at, last) << i;
        last = at;
    }
    // Zebra rows continue over the sections: rows 1, 3 and 5.
    EXPECT_EQ(CountOf(body, "<tr class=\"odd\""), 3u);
}

TEST_F(StyleSheetsTest, TabularPagesShowTotalsAndLinkEveryChart) {
    // Both sheets read the same document, so one set of checks covers the two. The trace names the
    // sheet in a failure message.
    for (const char* sheet : {"Distribution/NonDetailReport.xslt", "Trend/NonDetailReport.xslt"}) {
        SCOPED_TRACE(sheet);
        CPlotwright plotwright(m_settings);
        // The kind becomes the output name, so the two rounds write separate files and the image
        // names checked below follow from it.
        const std::string body =
            Body(Render(TabularDocument(), sheet, true, plotwright, KindOf(sheet)));
        EXPECT_NE(body.find("<h1>Open &amp; closed</h1>"), std::string::npos);
        EXPECT_NE(body.find("from 1/1/2026 through 1/31/2026"), std::string::npos);
        EXPECT_NE(body.find("<th>Core &lt;lib&gt;</th>"), std::string::npos);
        EXPECT_NE(body.find("<th>Won`t fix</th>"), std::string::npos);
        EXPECT_NE(body.find(">Totals</th>"), std::string::npos);
        // 3 and 5 are cells, 7 is the second row's total and 8 the first column's. The brackets
        // around each number keep it from matching inside a date or a size.
        for (const char* value : {">3<", ">5<", ">7<", ">8<"}) {
            EXPECT_NE(body.find(value), std::string::npos) << value;
        }
        EXPECT_EQ(CountOf(body, "<tfoot>"), 1u);
        EXPECT_EQ(CountOf(body, "<img"), 2u);
        // The source is a bare file name right after the quote, with no folder before it, so the
        // page finds its images beside itself wherever the folder is moved.
        EXPECT_NE(body.find("src=\"" + KindOf(sheet) + "_chart1.png\""), std::string::npos);
        EXPECT_NE(body.find("src=\"" + KindOf(sheet) + "_chart2.png\""), std::string::npos);
        // The size of the second chart, which shows that the page takes each image's size from the
        // document.
        EXPECT_NE(body.find("width=\"240\" height=\"260\""), std::string::npos);
        ASSERT_EQ(plotwright.GetNumberOfGraphs(), 2);
        for (const std::string& png : plotwright.GetGraphFilenames()) {
            // A PNG file begins with the byte 0x89 and the letters PNG. A missing or empty file
            // reads as an empty string and fails here too, so this also proves that the image was
            // written.
            EXPECT_EQ(ReadAll(png).substr(0, 4), "\x89PNG") << png;
        }
    }
}

// A sheet sent as text runs from a copy in the run's folder; its import of
// "../NonDetailCommon.xslt" must still find the shared sheet.
TEST_F(StyleSheetsTest, CopyOfListSheetInTheRunFolderRendersTheSamePage) {
    CPlotwright plotwright(m_settings);
    // Render returns the page as a string, so this result survives the second run, which writes to
    // the same files.
    const std::string original =
        Render(ListDocument(3, 2), "List/NonDetailReport.xslt", false, plotwright, "copied");
    // Without this check two empty pages would count as equal at the end of the test.
    ASSERT_NE(Body(original).find("row3 "), std::string::npos);
    const std::string copy = m_strRun + "/NBs1.xslt";
    // A kept run folder can still hold the copy from an earlier run, and copy_file throws on an
    // existing target unless told to overwrite it.
    std::filesystem::copy_file(kSheetsDir + "/List/NonDetailReport.xslt", copy,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string base = m_strRun + "/copied";
    // Calls the renderer directly because Render puts the sheets folder in front of the sheet's
    // name, while this copy lies in the run folder. The input is the copied.xml that Render wrote
    // above.
    ASSERT_EQ(plotwright.GenerateReport(base + ".xml", copy, base, false), 0)
        << plotwright.GetErrorText();
    // Compares the complete page, style block included, and not just the body.
    EXPECT_EQ(ReadAll(base + ".html"), original);
}

TEST_F(StyleSheetsTest, FormatValuesThatAreNotCssAreLeftOut) {
    std::string xml = ListDocument(1, 0);
    const std::string from = "<FontColor>Red</FontColor>";
    // Works on text that ListDocument puts in each document; if it were renamed there, find would
    // give npos and replace would throw. The new values go into the second column's heading, which
    // has no width of its own.
    xml.replace(xml.find(from), from.size(),
                "<FontColor>red;background:url(x)</FontColor><Width>9px;x</Width>");
    CPlotwright plotwright(m_settings);
    const std::string body =
        Body(Render(xml, "List/NonDetailReport.xslt", false, plotwright, "list-bad-format"));
    EXPECT_EQ(body.find("url("), std::string::npos);
    EXPECT_EQ(body.find("9px"), std::string::npos);
    // The attribute holds just the two valid formats. A bad value is dropped whole:
    // "red;background:url(x)" is not cut down to "red", and "9px;x" does not leave a width behind.
    EXPECT_NE(body.find("style=\"font-weight:700;background-color:#00FF80;\""), std::string::npos);
}

// One detail sheet with sample records and the texts its page must and must not contain. The
// provider is the number that the sheet itself has to name, which the last test in this file
// checks without rendering. The pointers refer to string literals, so copying a case is cheap and
// nothing needs freeing.
struct DetailCase {
    const char* sheet;
    int16_t provider;
    const char* records;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

// Multi-line texts come as HTML ("&lt;" and "<br>") escaped for XML.
const std::vector<DetailCase>& DetailCases() {
    // Built on the first call and kept until the program ends, so references to it stay valid. Two
    // tests take element 0 as the issue case with two records, so that one must stay first. To
    // trace its summary: "a &amp;lt; b&lt;br&gt;" is parsed as "a &lt; b<br>", and the page shows
    // "a &lt; b" with a newline for the break. The second issue has an empty summary, so its
    // heading is "102" without a colon, and an empty first name gives "Roe" without a comma.
    static const std::vector<DetailCase> cases = {
        {"DefectDetailReport.xslt",
         0,
         "<defect><defect-number field-label=\"Number: \">101</defect-number>"
         "<summary field-label=\"Summary: \">Crash when a &amp;lt; b&lt;br&gt;"
         "&amp;lt;script&amp;gt;x</summary>"
         "<entered-by field-label=\"Entered By: \"><last-name>Doe</last-name>"
         "<first-name>Jane</first-name></entered-by>\t\t"
         "<custom-field-value field-name=\"Build\" field-value=\"1.2&amp;lt;3\"/>\r\n"
         "<reported-by-record><found-by field-label=\"Found By: \"><last-name>Roe</last-name>"
         "<first-name></first-name></found-by><computer-config field-label=\"Config: \" "
         "type=\"users\"/><attachment-list field-label=\"Attachments: \">\t\t\t<attachment "
         "name=\"log.txt\" last-modified=\"Never\" creator=\"ttxt\" type=\"TEXT\" "
         "size=\"97K\"/>\r\n</attachment-list></reported-by-record>"
         "<defect-event include-in-release-notes=\"no\" information-only=\"no\">"
         "<event-name field-label=\"Event: \">Assign</event-name>\t\t\t<event-date-seconds>"
         "20260102</event-date-seconds>\r\n</defect-event>"
         "<defect-status field-label=\"Status: \">Open</defect-status></defect>"
         "<defect><defect-number field-label=\"Number: \">102</defect-number>"
         "<summary field-label=\"Summary: \"></summary></defect>",
         {"<h2>101: Crash when a &lt; b\n&lt;script&gt;x</h2>", "<th>Summary:</th>",
          "<td>Doe, Jane</td>", "<th>Build:</th><td>1.2&lt;3</td>", "<td>Roe</td>",
          "Own configuration", "log.txt (97K, Never)", "<td>Assign</td>", "<td>Open</td>",
          "<h2>102</h2>"},
         {"20260102", "<script", "&amp;lt;"}},
        {"UserDetailReport.xslt",
         1,
         "<user><full-name field-label=\"Name: \"><last-name>Doe</last-name>"
         "<first-name>Jane</first-name></full-name><login-name field-label=\"Login: \">jdoe"
         "</login-name>\t\t<display-settings\r\n\t\t\t\t\twhen-assigned-play-sound=\"true\"/>\r\n"
         "<notes field-label=\"Notes: \">Line 1&lt;br&gt;x &amp;gt; y</notes>"
         "<global-user field-label=\"Global User: \" value=\"no\"/>"
         "<defects-reported field-label=\"Issues Reported: \">2 (50%)</defects-reported></user>",
         {"<h2>Doe, Jane</h2>", "<th>Login:</th><td>jdoe</td>", "<td>Line 1\nx &gt; y</td>",
          "<th>Global User:</th><td>no</td>", "2 (50%)"},
         {"when-assigned-play-sound"}},
        {"UserGroupDetailReport.xslt",
         2,
         "<user_group><name field-label=\"Name: \">Testers</name>"
         "<user><full-name field-label=\"Name: \"><last-name>Roe</last-name>"
         "<first-name>Rick</first-name></full-name></user>"
         "<enabled_commands><command>Add Issues</command><command>See Links Tab</command>"
         "</enabled_commands><disabled_commands><command>Add &lt;Attachments&gt;</command>"
         "</disabled_commands></user_group>",
         {"<h2>Testers</h2>", "<div class=\"nested-heading\">Roe, Rick</div>",
          "<th>Enabled commands:</th>", "<li>Add Issues</li><li>See Links Tab</li>",
          "<li>Add &lt;Attachments&gt;</li>"},
         {}},
        {"TestConfigDetailReport.xslt",
         3,
         "<test-config><name field-label=\"Name: \">Lab PC</name><base-test-config>"
         "<model field-label=\"Model: \">T480</model><cdrom field-label=\"CD-ROM: \" "
         "present=\"no\"></cdrom><has-multiple-monitors field-label=\"Monitors: \" "
         "value=\"yes\"/></base-test-config></test-config>",
         {"<h2>Lab PC</h2>", "<td>T480</td>", "<th>CD-ROM:</th><td>no</td>",
          "<th>Monitors:</th><td>yes</td>"},
         {}},
        {"CustomerDetailReport.xslt",
         4,
         "<customer><full-name field-label=\"Name: \"><last-name>Buyer</last-name>"
         "<first-name>Bea</first-name></full-name><company-name field-label=\"Company: \">"
         "Acme &amp; Co</company-name>\t\t<history defect-number=\"101\" date=\"1/2/2026\" "
         "summary=\"Boom&lt;br/&gt;again\" status=\"Open\"/>\r\n</customer>",
         {"<h2>Buyer, Bea</h2>", "<td>Acme &amp; Co</td>", "<th>#101</th>",
          "Boom\nagain (Open) (1/2/2026)"},
         {}},
        {"FilterDetailReport.xslt",
         8,
         "<filter><name field-label=\"Name: \">High Priority</name>"
         "<owner field-label=\"Owner: \"><last-name>Doe</last-name><first-name>Jane"
         "</first-name></owner><restrictions field-label=\"Filter Restrictions (Issues to "
         "Include): \"><restriction>Priority is High AND </restriction><restriction>"
         "(Status is Open)</restriction></restrictions></filter>",
         {"<h2>High Priority</h2>", "<th>Owner:</th><td>Doe, Jane</td>",
          "<th>Filter Restrictions (Issues to Include):</th>",
          "<li>Priority is High AND </li><li>(Status is Open)</li>"},
         {}},
        {"ReportDetailReport.xslt",
         9,
         "<report><name field-label=\"Name: \">Weekly</name><type field-label=\"Type: \">Trend"
         "</type><report_contains field-label=\"Report On: \">Issues open age in period"
         "</report_contains><filter><name field-label=\"Name: \">High Priority</name>"
         "</filter><chart><chart_title field-label=\"Chart Title: \">By state</chart_title>"
         "<chart_type field-label=\"Chart Type: \">Bar</chart_type></chart></report>",
         {"<h2>Weekly</h2>", "<th>Report On:</th><td>Issues open age in period</td>",
          "<div class=\"nested-heading\">High Priority</div>", "<td>By state</td>"},
         {}},
        {"WorkbookDetailReport.xslt",
         10,
         "\t<workbook>\r\n<task><todo><status field-label=\"Status: \">Open</status>"
         "<summary field-label=\"Summary: \">Call back</summary></todo></task>"
         "<task><defect><defect-number field-label=\"Number: \">103</defect-number>"
         "<summary field-label=\"Summary: \">Slow</summary></defect></task></workbook>",
         {"<h2>Call back</h2>", "<th>Status:</th><td>Open</td>", "<h2>103: Slow</h2>"},
         {}},
    };
    return cases;
}

TEST_F(StyleSheetsTest, DetailPagesShowEachRecordWithItsFields) {
    for (const DetailCase& test : DetailCases()) {
        SCOPED_TRACE(test.sheet);
        CPlotwright plotwright(m_settings);
        const std::string body =
            Body(Render(DetailDocument(test.records, false), std::string("Detail/") + test.sheet,
                        false, plotwright, "detail-" + KindOf(test.sheet)));
        EXPECT_NE(body.find("<h1>Detail &amp; more</h1>"), std::string::npos);
        EXPECT_NE(body.find("Prepared for Doe, Jane"), std::string::npos);
        // Label and number come from the total-defects element that DetailDocument adds after the
        // records. It is a given value and is not counted from them, which is why 40 can stand
        // beside two issues.
        EXPECT_NE(body.find("Issues: 40"), std::string::npos);
        EXPECT_EQ(body.find("page-break"), std::string::npos);
        for (const char* text : test.shown) {
            // The page is printed along with the text, because a miss is often a difference in
            // spacing or escaping that the text alone doesn't reveal.
            EXPECT_NE(body.find(text), std::string::npos) << text << "\n" << body;
        }
        // Covers values that are for programs and not readers, such as event-date-seconds, as well
        // as markup that got through unescaped or was escaped twice.
        for (const char* text : test.hidden) {
            EXPECT_EQ(body.find(text), std::string::npos) << text;
        }
    }
}

TEST_F(StyleSheetsTest, DetailPageBreaksSeparateRecords) {
    const DetailCase& issues = DetailCases()[0];
    CPlotwright plotwright(m_settings);
    const std::string body =
        Body(Render(DetailDocument(issues.records, true), "Detail/DefectDetailReport.xslt", false,
                    plotwright, "detail-page-breaks"));
    // Two records give one plain and one with the break class, so there is no break for a lone or
    // outermost record. The closing quote in the search text keeps the first count from including
    // the second kind.
    EXPECT_EQ(CountOf(body, "class=\"record\""), 1u);
    EXPECT_EQ(CountOf(body, "class=\"record page-break\""), 1u);
}

// A detail sheet shows the records of its own kind only.
TEST_F(StyleSheetsTest, DetailSheetSkipsRecordsOfOtherKinds) {
    CPlotwright plotwright(m_settings);
    const std::string body =
        Body(Render(DetailDocument(DetailCases()[0].records, false), "Detail/UserDetailReport.xslt",
                    false, plotwright, "detail-other-kind"));
    // The document holds issues while the sheet is for users. The "No records." text proves that
    // the page was rendered, as the first check would also hold on an empty body.
    EXPECT_EQ(body.find("Crash"), std::string::npos);
    EXPECT_NE(body.find("No records."), std::string::npos);
}

// ---- pages of documents the producers write over the report test project

// A pie of the row totals and a bar of the column totals and one column.
void AddStyleCharts(CGraphingReport& report, int32_t columnId) {
    // Both charts are filled in completely before they are added, because std::move hands them
    // over to the report's list and leaves the local pointers null.
    auto pie = std::make_unique<CReportChart>();
    pie->SetPosition(1);
    pie->SetChartType(kChartType3DPie);
    pie->SetTitle("Share");
    pie->SetDataProviderList(MakeIdArray({400}));
    report.GetChartList().AddChart(std::move(pie));
    auto bar = std::make_unique<CReportChart>();
    bar->SetPosition(2);
    bar->SetChartType(kChartTypeBar);
    bar->SetTitle("Counts");
    // Takes the column totals together with the caller's column, so the bar chart has two data
    // providers and the pie has one.
    bar->SetDataProviderList(MakeIdArray({401, columnId}));
    report.GetChartList().AddChart(std::move(bar));
}

// Runs the sheets on XML that the report classes write themselves, where the tests above use
// handwritten documents. A test fills a report, moves it into a data object, gets the XML from
// Write and renders that, so a mismatch between the element names of producer and sheet shows up
// here.
class StyleSheetsProducedTest : public StyleSheetsTest {
protected:
    std::string Write(CNBReportData& data) {
        // Preparation comes before writing and uses the same user, 1, whose name the page then
        // shows as "Prepared for".
        EXPECT_TRUE(data.PrepareReportData(1, &project, &project.Lookup(), nullptr, nullptr));
        CNBMemFile file;
        data.WriteXML(&file, project.User(1), "/opt/nimbra", &project.Lookup(), nullptr, &project,
                      0);
        // Copies the bytes by their length, with no reliance on a terminating null. The copy is
        // needed because the memory file is destroyed when this function returns.
        return std::string(reinterpret_cast<const char*>(file.GetBytes()),
                           static_cast<size_t>(file.GetLength()));
    }

    // Renders with charts and checks that the document has them all and every
    // chart has its image.
    std::string RenderWithCharts(const std::string& xml, const std::string& sheet,
                                 const std::string& name, size_t charts) {
        CPlotwright plotwright(m_settings);
        const std::string body = Body(Render(xml, sheet, true, plotwright, name));
        // The closing bracket keeps ChartTitle, ChartType and the like out of the count. Comparing
        // document, page and renderer with the same number tells which of the stages lost a chart.
        EXPECT_EQ(CountOf(xml, "<Chart>"), charts);
        EXPECT_EQ(CountOf(body, "<img"), charts);
        EXPECT_EQ(static_cast<size_t>(plotwright.GetNumberOfGraphs()), charts);
        // Starts at 1 because image names do: the first chart of "produced-trend" is
        // "produced-trend_chart1.png".
        for (size_t i = 1; i <= charts; ++i) {
            EXPECT_NE(body.find("src=\"" + name + "_chart" + std::to_string(i) + ".png\""),
                      std::string::npos)
                << i;
        }
        return body;
    }

    // Googletest creates a new fixture object for each test, so changes to the project don't carry
    // over. As a member it also outlives the data objects in the test bodies that were given its
    // address.
    nb_report_test::NBReportTestProject project;
};

TEST_F(StyleSheetsProducedTest, ListOfIssuesWithFormats) {
    auto report = std::make_unique<CListReport>();
    report->SetName("List");
    report->SetTitle("Open & <new>");
    report->SetRecordsPerPage(4);
    report->SetTypeToShow(kReportShowDefects);
    report->SetShowList(MakeIdArray({1, 2}));
    report->SetGridLines(true);
    // Refers to a list that belongs to the report, so the formats are set before the report is
    // moved into the data object below.
    CReportColumnFormatList& formats = *report->GetColumnFormatList();
    // These asserts end the test before the pointers from FindFormat are used, in case the
    // sections or columns could not be set up.
    ASSERT_TRUE(formats.EnsureSectionFormats(3));
    ASSERT_TRUE(formats.AddColumnFormats(2));
    // Comes out on the page as the color name Navy, which in CSS is #000080, so the lowest byte of
    // the number is blue.
    formats.FindFormat(3002)->SetFontColor(0x000080);
    formats.FindFormat(5002)->SetFontFamily(3);
    CNBItemListReportData data(std::move(report));
    const std::string xml = Write(data);

    CPlotwright plotwright(m_settings);
    const std::string body =
        Body(Render(xml, "List/NonDetailReport.xslt", false, plotwright, "produced-list"));
    EXPECT_NE(body.find("<h1>Open &amp; &lt;new&gt;</h1>"), std::string::npos);
    for (const char* summary : {"Crash on save", "Slow search", "Wrong total", "Printer jam"}) {
        EXPECT_NE(body.find(summary), std::string::npos) << summary;
    }
    // "Label <b> & \"quote\"": the value's markup stays text.
    EXPECT_NE(body.find("Label &lt;b&gt;"), std::string::npos);
    // Together with the check above this pins the escaping to exactly one level: not raw, and not
    // doubled.
    EXPECT_EQ(body.find("<b>"), std::string::npos);
    EXPECT_EQ(body.find("&amp;lt;"), std::string::npos);
    EXPECT_NE(body.find("color:Navy;"), std::string::npos);
    EXPECT_NE(body.find("font-family:courier, monospace;"), std::string::npos);
    EXPECT_EQ(CountOf(body, "<table"), 2u);  // five issues, four a page
    EXPECT_NE(body.find("Prepared for Lovelace, Ada"), std::string::npos);
}

TEST_F(StyleSheetsProducedTest, TrendByStateWithCharts) {
    auto report = std::make_unique<CTrendReport>();
    report->SetName("Trend");
    report->SetTitle("Weekly trend");
    report->SetReportOn(kTrendByState);
    report->SetPeriodUnits(kTrendPeriodWeek);
    // January 4 through March 28 is 28 + 28 + 28 = 84 days, exactly twelve weeks, so no partial
    // week appears at either end.
    report->GetDateFrom() = CHVDate(2026, 1, 4);
    report->GetDateThru() = CHVDate(2026, 3, 28);
    report->SetIncludeTotals(true);
    AddStyleCharts(*report, 2);
    CNBItemTrendReportData data(std::move(report));
    const std::string body =
        RenderWithCharts(Write(data), "Trend/NonDetailReport.xslt", "produced-trend", 2);
    // The headings are matched as one run of text, which fixes the column order that the cell
    // lists below rely on.
    EXPECT_NE(body.find("<th>Found</th><th>Assigned</th><th>Closed</th><th>Totals</th>"),
              std::string::npos);
    EXPECT_NE(body.find("from 1/4/2026 through 3/28/2026"), std::string::npos);
    // Twelve weeks from Sunday 1/4; found, assigned, closed and the week's total
    // of the live issues (105, deleted, found 1/20 and closed 1/21, counts nowhere).
    EXPECT_EQ(CountOf(body, "<tr"), 1u + 12u + 1u);
    EXPECT_EQ(RowCells(body, "1/4/2026"), (Cells{"1", "0", "0", "1"}));
    EXPECT_EQ(RowCells(body, "1/11/2026"), (Cells{"1", "1", "0", "2"}));
    // The row labeled 1/18 covers 1/18 to 1/24, the week in which the deleted issue was found and
    // closed. Its zeros show that the issue was left out.
    EXPECT_EQ(RowCells(body, "1/18/2026"), (Cells{"0", "0", "0", "0"}));
    EXPECT_EQ(RowCells(body, "2/1/2026"), (Cells{"1", "1", "0", "2"}));
    EXPECT_EQ(RowCells(body, "2/8/2026"), (Cells{"0", "0", "1", "1"}));
    EXPECT_EQ(RowCells(body, "2/15/2026"), (Cells{"1", "0", "0", "1"}));
    EXPECT_EQ(RowCells(body, "3/1/2026"), (Cells{"1", "1", "0", "2"}));
    EXPECT_EQ(RowCells(body, "3/22/2026"), (Cells{"0", "0", "0", "0"}));
    // The weeks above already account for these sums: found 1 + 1 + 1 + 1 + 1, assigned 1 + 1 + 1
    // and closed 1. The weeks not listed must therefore be zero. The last cell is empty because no
    // grand total is given.
    EXPECT_EQ(RowCells(body, "Totals"), (Cells{"5", "3", "1", ""}));
}

TEST_F(StyleSheetsProducedTest, DistributionByPriorityWithCharts) {
    auto report = std::make_unique<CDistribReport>();
    report->SetName("Distribution");
    report->SetTitle("By 'kind'");
    report->SetReportOn(2);
    report->SetReportByField(5);
    report->SetIncludeTotals(true);
    report->SetFilterId(nb_report_test::kClosedFilterId);
    // The column given to the bar chart differs from the trend test's 2, since the charts refer to
    // columns by their id in the report at hand.
    AddStyleCharts(*report, 98);
    CNBItemDistribReportData data(std::move(report));
    const std::string body = RenderWithCharts(Write(data), "Distribution/NonDetailReport.xslt",
                                              "produced-distribution", 2);
    // The apostrophes reach the page as plain characters, as text content doesn't need them
    // escaped.
    EXPECT_NE(body.find("<h1>By 'kind'</h1>"), std::string::npos) << body;
    EXPECT_NE(body.find("Filter: Closed"), std::string::npos);
    // The closed live issues by priority: only 103 (High; 105 is deleted).
    EXPECT_EQ(CountOf(body, "<tr"), 3u);
    // The filter leaves a single column, so the row's subtotal equals its one cell. With the
    // heading and the totals this makes the three table rows counted above.
    EXPECT_EQ(RowCells(body, "High"), (Cells{"1", "1"}));
    EXPECT_EQ(RowCells(body, "Totals"), (Cells{"1", ""}));
}

// Needs no fixture, because it reads the sheets as text and never runs the renderer.
TEST(StyleSheetsProviderTest, EachDetailSheetNamesItsOwnProvider) {
    for (const DetailCase& test : DetailCases()) {
        SCOPED_TRACE(test.sheet);
        const std::string text = ReadAll(kSheetsDir + "/Detail/" + test.sheet);
        // ReadAll gives an empty string for a missing sheet, so this reports a wrong name in the
        // table before the parser sees the text.
        ASSERT_FALSE(text.empty());
        CStyleSheet sheet;
        ASSERT_TRUE(sheet.SetDataProviderFromText(
            CNBString(text.data(), static_cast<int32_t>(text.size()))));
        // Compares the number found in the sheet's text with the one in the table, so a sheet
        // copied from another kind with its old provider fails here.
        EXPECT_EQ(sheet.GetDataProvider(), test.provider);
    }
}

}  // namespace
