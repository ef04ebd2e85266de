/*
 * Tests NBReadReportCharts through real files: a document is written to a temporary folder, read
 * back, and the resulting charts are compared field by field. The Table helper supplies the data
 * for the series and settings tests, with or without totals, and the fixture's Read method adds
 * the XML declaration and root element. The cases cover the choice of series, the chart settings,
 * and documents that are refused or refer to an external entity.
 */
#include "platform/plotwright/report_chart_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace {

// Two rows, two data columns; `totals` adds the row subtotals and the footer.
std::string Table(bool totals) {
    // Heading 1 has no label because it stands over the row names. The data columns 1 and 2
    // therefore have their labels under headings 2 and 3.
    std::string text =
        "<Report><TableHeader><ColHeading ID='1'/><ColHeading ID='2'><Label>Open</Label>"
        "</ColHeading><ColHeading ID='3'><Label>Closed</Label></ColHeading>";
    // The totals are column 3, one past the data, so their heading has ID 4.
    text += totals ? "<ColHeading ID='4'><Label>Totals</Label></ColHeading>" : "";
    text += "</TableHeader><DataRows>";
    const char* rows[][3] = {{"Alpha", "3", "1"}, {"Beta", "5", "2.5"}};
    // Row Alpha adds up to 3 + 1 = 4 but claims 40, and Beta adds up to 7.5 but claims 70, so a
    // result shows which source the reader used.
    const char* subtotals[] = {"40", "70"};  // deliberately not the sums
    for (int i = 0; i < 2; ++i) {
        const std::string id = std::to_string(i + 1);
        text += "<Row ID='" + id + "'><RowHeading ID='" + id + "'><Label>" + rows[i][0] +
                "</Label></RowHeading>";
        for (int c = 1; c <= 2; ++c) {
            text += "<Col ID='" + std::to_string(c) + "'><DataType>String</DataType><Data>" +
                    rows[i][c] + "</Data></Col>";
        }
        // The explicit std::string makes the concatenation possible and gives both branches of the
        // conditional a common type.
        text += totals ? std::string("<Subtotal><Data>") + subtotals[i] + "</Data></Subtotal>" : "";
        text += "</Row>";
    }
    text += "</DataRows>";
    if (totals) {
        // The footer values 80 and 35 likewise differ from the column sums 8 and 3.5. The empty
        // entry for ID 3 lies past the two data columns and must not show up as a third value in a
        // "row" series.
        text +=
            "<TableFooter><RowHeading><Label>Totals</Label></RowHeading>"
            "<Subtotal ID='1'><DataType>String</DataType><Data>80</Data></Subtotal>"
            "<Subtotal ID='2'><DataType>String</DataType><Data>35</Data></Subtotal>"
            "<Subtotal ID='3'><DataType>String</DataType><Data></Data></Subtotal></TableFooter>";
    }
    return text + "</Report>";
}

// GoogleTest builds a new fixture object for each test, so the members are not shared between
// tests.
class ReportChartReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a usable folder.
        ASSERT_TRUE(m_temp.Ok());
        m_strPath = m_temp.Path("report.xml");
    }

    bool Read(const std::string& body, std::vector<CPlotChart>& charts, std::string& error) {
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the reader opens it. Opening it also truncates what an
        // earlier call in the same test wrote. The body is inserted unchanged, so a test can pass
        // malformed XML.
        std::ofstream(m_strPath) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<HalvornReport>"
                                 << body << "</HalvornReport>";
        return NBReadReportCharts(m_strPath, charts, error);
    }

    NBTempFolder m_temp;
    std::string m_strPath;
};

TEST_F(ReportChartReaderTest, DataProvidersPickSeriesFromTheTable) {
    // In each case the names and the value lists run in parallel, one entry per expected series,
    // while the categories are shared by the whole chart.
    const struct {
        const char* m_szName;
        bool m_bTotals;
        std::string m_strProviders;
        std::vector<std::string> m_vstrCategories;
        std::vector<std::string> m_vstrNames;
        std::vector<std::vector<double>> m_vValues;
    } cases[] = {
        {"two columns",
         true,
         "<DataProvider><Base>col</Base><ID>1</ID></DataProvider>"
         "<DataProvider><Base>col</Base><ID>2</ID></DataProvider>",
         {"Alpha", "Beta"},
         {"Open", "Closed"},
         {{3, 5}, {1, 2.5}}},
        {"row totals from the subtotals",
         true,
         "<DataProvider><Base>col</Base><ID>3</ID></DataProvider>",
         {"Alpha", "Beta"},
         {"Totals"},
         {{40, 70}}},
        {"row totals summed without totals",
         false,
         "<DataProvider><Base>col</Base><ID>3</ID></DataProvider>",
         {"Alpha", "Beta"},
         {"Totals"},
         {{4, 7.5}}},
        {"column totals from the footer",
         true,
         "<DataProvider><Base>row</Base><ID>2</ID></DataProvider>",
         {"Open", "Closed"},
         {"Totals"},
         {{80, 35}}},
        {"column totals summed without totals",
         false,
         "<DataProvider><Base>row</Base><ID>2</ID></DataProvider>",
         {"Open", "Closed"},
         {"Totals"},
         {{8, 3.5}}},
        {"attributes",
         true,
         "<DataProvider Base='col' ID='2'/>",
         {"Alpha", "Beta"},
         {"Closed"},
         {{1, 2.5}}},
        {"unknown column and base",
         true,
         "<DataProvider><Base>col</Base><ID>9</ID></DataProvider>"
         "<DataProvider><Base>col</Base><ID>0</ID></DataProvider>"
         "<DataProvider><Base>cell</Base><ID>1</ID></DataProvider>",
         {},
         {},
         {}},
    };
    for (const auto& c : cases) {
        // Adds the case name to failure messages, since all cases run through the same assertions.
        SCOPED_TRACE(c.m_szName);
        std::vector<CPlotChart> charts;
        std::string error;
        // Reading has to succeed even for the last case, whose providers match nothing: column 9
        // is past the totals column 3, column 0 is below the first, and "cell" is no known base.
        // That chart is returned without series or categories.
        ASSERT_TRUE(Read(Table(c.m_bTotals) + "<Chart><ChartType>Line</ChartType>" +
                             c.m_strProviders + "</Chart>",
                         charts, error))
            << error;
        ASSERT_EQ(charts.size(), 1u);
        EXPECT_EQ(charts[0].m_vstrCategories, c.m_vstrCategories);
        // Has to be fatal, because the loop below indexes the series by the expected count.
        ASSERT_EQ(charts[0].m_vSeries.size(), c.m_vstrNames.size());
        for (size_t i = 0; i < c.m_vstrNames.size(); ++i) {
            EXPECT_EQ(charts[0].m_vSeries[i].m_strName, c.m_vstrNames[i]);
            // Exact comparison of doubles works here because values such as 2.5, 3.5 and 7.5 have
            // exact binary representations.
            EXPECT_EQ(charts[0].m_vSeries[i].m_vdValues, c.m_vValues[i]);
        }
    }
}

TEST_F(ReportChartReaderTest, ChartSettingsAreRead) {
    std::vector<CPlotChart> charts;
    std::string error;
    // Two charts in one document show that settings stay separate. The X axis title is wrapped in
    // a ChartTitle while the Y axis title sits directly in its group, so both layouts are covered.
    ASSERT_TRUE(
        Read(Table(false) +
                 "<Chart><ChartTitle><Title>Counts</Title><TitleSize>x-large</TitleSize>"
                 "<TitleColor>255</TitleColor></ChartTitle><ChartType>3D Pie</ChartType>"
                 "<ImageType>PNG</ImageType><ChartWidth>300</ChartWidth>"
                 "<ChartHeight>150</ChartHeight><BackgroundColor>65280</BackgroundColor>"
                 "<Pie><ChartLabel><ShowLabel>1</ShowLabel><LabelSize></LabelSize>"
                 "<Percents>0</Percents><Position>1</Position><Spacing>0</Spacing>"
                 "<Density>0</Density><LabelColor>128</LabelColor></ChartLabel></Pie></Chart>"
                 "<Chart><ChartType>3D Bar</ChartType><Graph><ShowGrid>0</ShowGrid>"
                 "<ShowXAxis>1</ShowXAxis><ShowYAxis>0</ShowYAxis><GridColor>8421504</GridColor>"
                 "<XAxisTitle><ChartTitle><Title>Product</Title><TitleSize>small</TitleSize>"
                 "<TitleColor>16711680</TitleColor></ChartTitle></XAxisTitle>"
                 "<YAxisTitle><Title>Issues</Title><TitleSize>x-small</TitleSize>"
                 "<TitleColor>32768</TitleColor></YAxisTitle>"
                 "<XAxisLabel><ChartLabel><ShowLabel>1</ShowLabel><LabelSize>large</LabelSize>"
                 "<Percents>0</Percents><Position>0</Position><Spacing>9</Spacing>"
                 "<Density>50</Density><LabelColor>8388608</LabelColor></ChartLabel></XAxisLabel>"
                 "<YAxisLabel><ChartLabel><LabelSize>medium</LabelSize>"
                 "<LabelColor>8388736</LabelColor></ChartLabel></YAxisLabel></Graph></Chart>",
             charts, error))
        << error;
    // Stops the test before the references below would index a chart that is not there.
    ASSERT_EQ(charts.size(), 2u);
    const CPlotChart& pie = charts[0];
    EXPECT_EQ(pie.m_nType, NB_CHART_3DPIE);
    EXPECT_EQ(pie.m_strTitle, "Counts");
    // The size names used in this test map to numbers in ascending order: x-small 1, small 2,
    // medium 3, large 4 and x-large 5.
    EXPECT_EQ(pie.m_nTitleSize, 5);
    // Colors are plain decimal integers in the XML and are expected back unchanged.
    EXPECT_EQ(pie.m_nTitleColor, 255u);
    EXPECT_EQ(pie.m_nWidth, 300);
    EXPECT_EQ(pie.m_nHeight, 150);
    EXPECT_EQ(pie.m_nBackgroundColor, 65280u);
    EXPECT_TRUE(pie.m_bPieLabels);
    EXPECT_EQ(pie.m_nPieLabelSize, 0);  // empty: the default size
    // The element holds 0, so this checks an explicit false and not an absent flag.
    EXPECT_FALSE(pie.m_bPiePercents);
    EXPECT_EQ(pie.m_nPieLabelPosition, 1);
    EXPECT_EQ(pie.m_nPieLabelColor, 128u);

    const CPlotChart& bar = charts[1];
    EXPECT_EQ(bar.m_nType, NB_CHART_3DBAR);
    // The second chart has no title group, so "Counts" from the first must not appear here.
    EXPECT_TRUE(bar.m_strTitle.empty());
    EXPECT_EQ(bar.m_nWidth, 400);  // absent: the chart default
    EXPECT_FALSE(bar.m_bShowGrid);
    EXPECT_TRUE(bar.m_bShowXAxis);
    EXPECT_FALSE(bar.m_bShowYAxis);
    EXPECT_EQ(bar.m_nGridColor, 8421504u);
    // Found one level down, inside the nested ChartTitle.
    EXPECT_EQ(bar.m_strXAxisTitle, "Product");
    EXPECT_EQ(bar.m_nXAxisTitleSize, 2);
    EXPECT_EQ(bar.m_nXAxisTitleColor, 16711680u);
    // Found directly in the YAxisTitle group.
    EXPECT_EQ(bar.m_strYAxisTitle, "Issues");
    EXPECT_EQ(bar.m_nYAxisTitleSize, 1);
    EXPECT_EQ(bar.m_nYAxisTitleColor, 32768u);
    EXPECT_EQ(bar.m_nXLabelSize, 4);
    EXPECT_EQ(bar.m_nXLabelColor, 8388608u);
    EXPECT_EQ(bar.m_nLabelSpacing, 9);
    EXPECT_EQ(bar.m_nBarDensity, 50);
    EXPECT_EQ(bar.m_nYLabelSize, 3);
    EXPECT_EQ(bar.m_nYLabelColor, 8388736u);
}

TEST_F(ReportChartReaderTest, BadDocumentsAreRefused) {
    std::vector<CPlotChart> charts;
    std::string error;
    // The document is well-formed and only the chart type is unknown, so the refusal comes from
    // reading the chart and not from the parser.
    EXPECT_FALSE(Read("<Chart><ChartType>Radar</ChartType></Chart>", charts, error));
    // The message has to quote the offending type name.
    EXPECT_NE(error.find("\"Radar\""), std::string::npos) << error;
    EXPECT_TRUE(charts.empty());

    // The Chart element is not closed, so the root's end tag that Read appends does not match and
    // parsing fails.
    EXPECT_FALSE(Read("<Chart><ChartType>Pie</ChartType>", charts, error));
    EXPECT_NE(error.find("not well-formed"), std::string::npos) << error;

    // An external entity is not loaded, so no file's text reaches a label.
    std::ofstream(m_strPath) << "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM "
                                "\"file:///etc/passwd\">]><HalvornReport><Chart><ChartTitle>"
                                "<Title>&x;</Title></ChartTitle><ChartType>Pie</ChartType></Chart>"
                                "</HalvornReport>";
    // Calls the reader directly because the file needs a DOCTYPE ahead of the root element, which
    // Read cannot produce. The document is still accepted: an entity that is not loaded is no
    // reason to refuse it.
    ASSERT_TRUE(NBReadReportCharts(m_strPath, charts, error)) << error;
    ASSERT_EQ(charts.size(), 1u);
    // Searches for "root", an account name that a Unix password file normally contains, and does
    // not depend on what the title holds instead.
    EXPECT_EQ(charts[0].m_strTitle.find("root"), std::string::npos);
}

}  // namespace
