#pragma once
// The fixed choices of the report editing pages and the texts the report
// and diagram handlers answer with, byte for byte as clients show them.

#include <cstdint>

struct NBReportChoice {
    int32_t id;
    const char* text;
};

inline constexpr NBReportChoice kReportSharingChoices[] = {
    {3, "Private"},
    {1, "Shared With Everyone"},
    {4, "Shared With Users"},
    {5, "Shared With Customers"},
};

inline constexpr NBReportChoice kReportPeriodUnits[] = {
    {1, "Days"},
    {2, "Weeks"},
    {3, "Months"},
};

inline constexpr NBReportChoice kReportChartTypes[] = {
    {1, "Pie"},  {2, "3DPie"},  {3, "Bar"},  {4, "3DBar"},
    {7, "Area"}, {8, "3DArea"}, {9, "Line"}, {10, "3DLine"},
};

inline constexpr NBReportChoice kReportChartSizes[] = {
    {1, "Very Small"}, {2, "Small"}, {3, "Medium"}, {4, "Large"}, {5, "Very Large"},
};

// The id is the colour as 0xRRGGBB.
inline constexpr NBReportChoice kReportColours[] = {
    {0x000000, "Black"},  {0x000080, "Navy"},    {0x0000FF, "Blue"},   {0x008000, "Green"},
    {0x008080, "Teal"},   {0x00FF00, "Lime"},    {0x00FFFF, "Aqua"},   {0x800000, "Maroon"},
    {0x800080, "Purple"}, {0x808000, "Olive"},   {0x808080, "Gray"},   {0xC0C0C0, "Silver"},
    {0xFF0000, "Red"},    {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Yellow"}, {0xFFFFFF, "White"},
};

// Each format list begins with this choice, then its own.
inline constexpr NBReportChoice kReportUseStyleSheetChoice = {-1, "<use xsl>"};

inline constexpr NBReportChoice kReportFontFamilies[] = {
    {0, "Serif"}, {1, "Sans Serif"}, {2, "Cursive"}, {3, "Monospace"}, {4, "Fantasy"},
};

inline constexpr NBReportChoice kReportFontWeights[] = {
    {0, "100"}, {1, "200"}, {2, "300"}, {3, "400"}, {4, "500"},
    {5, "600"}, {6, "700"}, {7, "800"}, {8, "900"},
};

inline constexpr NBReportChoice kReportHorizontalAlignments[] = {
    {0, "Left"},
    {1, "Center"},
    {2, "Right"},
    {3, "Justify"},
};

inline constexpr NBReportChoice kReportVerticalAlignments[] = {
    {0, "Top"},
    {1, "Middle"},
    {2, "Bottom"},
    {3, "Baseline"},
};

// A list report's format elements; a column's sub-element adds its field
// number to the element's id.
inline constexpr NBReportChoice kReportFormatElements[] = {
    {1000, "Report Header"}, {2000, "Report Detail Table"}, {3000, "Column Heading"},
    {4000, "Row Heading"},   {5000, "Data Cells"},          {6000, "Row Totals"},
    {7000, "Column Totals"}, {8000, "Report Footer"},
};

// What a detail or list report can be on, with the view right each needs.
struct NBReportOnChoice {
    int32_t id;
    const char* text;  // null: the issues' display name
    int32_t viewRight;
};

inline constexpr NBReportOnChoice kReportOnChoices[] = {
    {0, nullptr, 2},         {4, "Customers", 57}, {1, "Users", 6}, {2, "Security Groups", 10},
    {3, "Test Configs", 15},
};

inline constexpr NBReportChoice kReportDistribUserFields[] = {
    {9, "Found by User"},
    {101, "Currently Assigned To"},
};
inline constexpr NBReportChoice kReportDistribStateField = {6, "State"};
inline constexpr NBReportChoice kReportDistribChoices[] = {
    {90, "Actual vs. Estimated Hours"},
    {89, "Open Defect Age"},
};
inline constexpr NBReportChoice kReportTrendOpenAtStart = {91, "Open at Start"};

// A column's sub-element text: this, then the column's field label.
inline constexpr const char kReportColumnIndent[] = "&nbsp;&nbsp;&nbsp;&nbsp;";

// The most columns a report may take; the text gets kReportMaxColumns.
inline constexpr int32_t kReportMaxColumns = 363;
// A chart's address in a web-gateway page: command page, this, the cookie,
// kReportChartFileArgument, the chart's file name.
inline constexpr const char kReportChartCommand[] = "?command=GetGraphicFile&Cookie=";
inline constexpr const char kReportChartFileArgument[] = "&FILE=";
