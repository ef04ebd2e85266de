#pragma once

// Draws one report chart as a PNG image with Cairo.
//
// The report XML's `Chart` element is read into a CPlotChart (sizes as codes
// 1..5, colours as 0xRRGGBB) and handed to NBRenderChartPng:
//
//   CPlotChart chart;
//   chart.m_nType = 9;  // Line
//   chart.m_vstrCategories = {"Jan", "Feb", "Mar"};
//   chart.m_vSeries.push_back({"Open", {3, 5, 2}});
//   std::string strError;
//   if (!NBRenderChartPng(chart, "/run/dir/chart1.png", strError)) ...
//
// Every series value i belongs to category i. A series shorter than the
// category list has no value for the remaining categories; categories
// missing for longer series are drawn without a label. No data at all gives
// an empty chart that still carries its title. Pie types draw one pie per
// series, a slice per category (values of zero or less have no slice); the
// other types draw every series over the categories, with a legend of the
// series names below. Texts that are not UTF-8 are drawn with '?' for the
// bytes that cannot be read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : int32_t {
    NB_CHART_PIE = 1,
    NB_CHART_3DPIE = 2,
    NB_CHART_BAR = 3,
    NB_CHART_3DBAR = 4,
    NB_CHART_AREA = 7,
    NB_CHART_3DAREA = 8,
    NB_CHART_LINE = 9,
    NB_CHART_3DLINE = 10,
};

// Smallest and largest width or height accepted, in pixels.
inline constexpr int32_t NB_CHART_MIN_SIDE = 1;
inline constexpr int32_t NB_CHART_MAX_SIDE = 2000;

struct CPlotChartSeries {
    std::string m_strName;
    std::vector<double> m_vdValues;
};

// Sizes are codes 1 (Very Small) .. 5 (Very Large); any other code (0 for
// an empty size element) draws that text in its default size.
struct CPlotChart {
    int32_t m_nType = NB_CHART_BAR;
    int32_t m_nWidth = 400;
    int32_t m_nHeight = 400;
    uint32_t m_nBackgroundColor = 0xFFFFFF;

    std::string m_strTitle;  // empty: no title
    int32_t m_nTitleSize = 4;
    uint32_t m_nTitleColor = 0x000000;

    // Pie types (1, 2).
    bool m_bPieLabels = true;
    int32_t m_nPieLabelSize = 2;
    uint32_t m_nPieLabelColor = 0x000000;
    int32_t m_nPieLabelPosition = 0;  // 0 outside the slice, otherwise inside
    bool m_bPiePercents = true;

    // Bar, area and line types (3, 4, 7, 8, 9, 10).
    bool m_bShowGrid = true;
    uint32_t m_nGridColor = 0xC0C0C0;
    bool m_bShowXAxis = true;
    uint32_t m_nXAxisColor = 0xC0C0C0;
    bool m_bShowYAxis = true;
    uint32_t m_nYAxisColor = 0xC0C0C0;
    std::string m_strXAxisTitle;  // empty: no title
    int32_t m_nXAxisTitleSize = 3;
    uint32_t m_nXAxisTitleColor = 0x000080;
    std::string m_strYAxisTitle;
    int32_t m_nYAxisTitleSize = 3;
    uint32_t m_nYAxisTitleColor = 0x000080;
    bool m_bAxisLabels = true;
    int32_t m_nXLabelSize = 2;
    uint32_t m_nXLabelColor = 0x000000;
    int32_t m_nYLabelSize = 2;
    uint32_t m_nYLabelColor = 0x000000;
    int32_t m_nLabelSpacing = 5;  // least gap in pixels between x labels
    int32_t m_nBarDensity = 80;   // percent of a category's slot the bars fill

    std::vector<std::string> m_vstrCategories;
    std::vector<CPlotChartSeries> m_vSeries;
};

// Size code for the XML's size names "x-small" (1) .. "x-large" (5); 0 for
// any other text, the empty one included.
int32_t NBPlotChartSizeFromName(const std::string& strName);

// Chart type for the XML's type names ("Pie", "3D Pie", "Bar", "3D Bar",
// "Area", "3D Area", "Line", "3D Line"); 0 for any other text.
int32_t NBPlotChartTypeFromName(const std::string& strName);

// Fill colour (0xRRGGBB) of series nIndex; pie slices use it per category.
uint32_t NBPlotSeriesColor(size_t nIndex);

// Draws the chart into PNG bytes. False with an error text ("Unable to draw
// the chart because ...") for a type outside the eight, a width or height
// outside NB_CHART_MIN_SIDE..NB_CHART_MAX_SIDE, or a Cairo failure.
bool NBRenderChartPngBytes(const CPlotChart& chart, std::vector<unsigned char>& vBytes,
                           std::string& strError);

// As above, into a file (created or replaced); no file is left on failure.
bool NBRenderChartPng(const CPlotChart& chart, const std::string& strPath, std::string& strError);
