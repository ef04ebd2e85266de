/*
 * Turns a report XML document into chart descriptions by walking a libxml2 tree. The table is read
 * once into a CTable, which the charts then share read-only; ReadChart fills one chart at a time
 * and lets its data providers pull series out of that table. The lookup helpers accept a null
 * node, so a chain of lookups through an absent element ends in empty text and the chart's default
 * stays in place. Text is copied out of the tree, so the results do not depend on the document
 * once it is freed.
 */
#include "platform/plotwright/report_chart_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

// Lets a unique_ptr own the tree, so the early returns release it as well.
struct CChartDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The type test comes first because sibling lists also hold text and comment nodes, for example
// the white space between tags. The name match is exact and case-sensitive.
bool IsElement(const xmlNode* node, const char* name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only and returns the first match. A null parent gives null, which is
// what makes nested Child calls possible without checks in between.
const xmlNode* Child(const xmlNode* parent, const char* name) {
    for (const xmlNode* node = parent ? parent->children : nullptr; node; node = node->next) {
        if (IsElement(node, name)) {
            return node;
        }
    }
    return nullptr;
}

// Depth-first, so that a title group may sit directly in its parent or one
// level down.
const xmlNode* Descendant(const xmlNode* parent, const char* name) {
    for (const xmlNode* node = parent ? parent->children : nullptr; node; node = node->next) {
        if (IsElement(node, name)) {
            return node;
        }
        // The search goes down into a node before moving to its next sibling, so a nested match in
        // an earlier sibling wins over a direct child that comes later.
        if (const xmlNode* found = Descendant(node, name)) {
            return found;
        }
    }
    return nullptr;
}

std::string Text(const xmlNode* node) {
    if (node == nullptr) {
        return {};
    }
    // libxml2 returns an allocated copy holding the text of the whole subtree, which has to be
    // released with xmlFree once it is in the string.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // Both ends are inclusive, hence the + 1: for a line break, a blank, "12" and a blank, first
    // is 2 and last is 3, so two characters are kept.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// An attribute, or else a child element, of that name.
std::string Field(const xmlNode* node, const char* name) {
    if (node == nullptr) {
        return {};
    }
    // An attribute wins even when it is empty, and its text is returned untrimmed, unlike that of
    // an element.
    if (xmlChar* value = xmlGetProp(node, BAD_CAST name)) {
        std::string text = reinterpret_cast<const char*>(value);
        xmlFree(value);
        return text;
    }
    return Text(Child(node, name));
}

// Accepts a decimal integer only if it takes up the text to its end: "12" gives 12, while "12px",
// "2.5" and empty text give no value.
std::optional<long long> Number(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

// More lenient than Number: it takes the leading numeric part, so "12 %" counts as 12, and text
// without one counts as 0.
double Value(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? 0.0 : value;
}

// The target is written only when the element holds an integer, so the caller's default survives
// an absent, empty or malformed element.
template <typename T>
void ReadNumber(const xmlNode* parent, const char* name, T& target) {
    if (auto value = Number(Text(Child(parent, name)))) {
        target = static_cast<T>(*value);
    }
}

// Any non-zero integer means true. A word such as "true" is no integer and leaves the flag as it
// was.
void ReadFlag(const xmlNode* parent, const char* name, bool& target) {
    if (auto value = Number(Text(Child(parent, name)))) {
        target = *value != 0;
    }
}

// A size element that is present but empty means the default size (0).
void ReadSize(const xmlNode* parent, const char* name, int32_t& target) {
    // An absent element leaves the target alone, while a present one overwrites it in every case.
    const xmlNode* node = Child(parent, name);
    if (node == nullptr) {
        return;
    }
    const std::string text = Text(node);
    const auto number = Number(text);
    // The numbers 1 to 5 are sizes as they stand. Anything else, including an integer outside that
    // range such as "9", is looked up as a size name.
    target = number && *number >= 1 && *number <= 5 ? static_cast<int32_t>(*number)
                                                    : NBPlotChartSizeFromName(text);
}

// The three row vectors run in parallel: one index addresses the label, cells and subtotal of the
// same row. Column IDs start at 1.
struct CTable {
    std::map<long long, std::string> m_mapHeadings;  // ColHeading ID -> label
    std::vector<std::string> m_vstrRowLabels;
    // Keyed by ID because a row may leave out cells.
    std::vector<std::map<long long, double>> m_vRowValues;  // Col ID -> value
    // No value means the row has no Subtotal element, which is different from a subtotal of 0:
    // only the former makes AddColumnSeries add up the cells.
    std::vector<std::optional<double>> m_vRowSubtotals;
    std::map<long long, double> m_mapColumnTotals;  // TableFooter Subtotal ID -> value
    bool m_bHasFooter = false;
    // The highest Col ID found in the rows, or a number derived from the headings when there are
    // no rows.
    long long m_nColumns = 0;
};

CTable ReadTable(const xmlNode* root) {
    CTable table;
    // The table is looked for in a Report child of the root, or else in the root itself.
    const xmlNode* report = Child(root, "Report");
    if (report == nullptr) {
        report = root;
    }
    for (const xmlNode* heading = Child(Child(report, "TableHeader"), "ColHeading"); heading;
         heading = heading->next) {
        // The walk starts at the first ColHeading but then visits all later siblings, so the name
        // is tested again. With duplicate IDs the last heading wins.
        if (IsElement(heading, "ColHeading")) {
            if (auto id = Number(Field(heading, "ID"))) {
                table.m_mapHeadings[*id] = Text(Child(heading, "Label"));
            }
        }
    }
    for (const xmlNode* row = Child(Child(report, "DataRows"), "Row"); row; row = row->next) {
        if (!IsElement(row, "Row")) {
            continue;
        }
        // A row without a label still adds an empty one, which keeps the row vectors aligned.
        table.m_vstrRowLabels.push_back(Text(Child(Child(row, "RowHeading"), "Label")));
        std::map<long long, double> values;
        for (const xmlNode* col = row->children; col; col = col->next) {
            if (IsElement(col, "Col")) {
                if (auto id = Number(Field(col, "ID"))) {
                    values[*id] = Value(Text(Child(col, "Data")));
                    // Takes the highest ID and not the number of cells, so a row with only columns
                    // 1 and 3 still makes three columns.
                    table.m_nColumns = std::max(table.m_nColumns, *id);
                }
            }
        }
        table.m_vRowValues.push_back(std::move(values));
        const xmlNode* subtotal = Child(row, "Subtotal");
        table.m_vRowSubtotals.push_back(
            subtotal ? std::optional<double>(Value(Text(Child(subtotal, "Data")))) : std::nullopt);
    }
    if (const xmlNode* footer = Child(report, "TableFooter")) {
        table.m_bHasFooter = true;
        for (const xmlNode* total = footer->children; total; total = total->next) {
            if (IsElement(total, "Subtotal")) {
                if (auto id = Number(Field(total, "ID"))) {
                    table.m_mapColumnTotals[*id] = Value(Text(Child(total, "Data")));
                }
            }
        }
    }
    // With four headings and a footer this gives 4 - 2 = 2 data columns, and with three headings
    // and no footer 3 - 1 = 2. The signed cast matters: without headings the result is negative
    // and is raised to 0, where an unsigned subtraction would wrap.
    if (table.m_vRowValues.empty()) {
        // Headings: the row-heading column, the data columns, maybe "Totals".
        table.m_nColumns = std::max<long long>(
            0, static_cast<long long>(table.m_mapHeadings.size()) - (table.m_bHasFooter ? 2 : 1));
    }
    return table;
}

// Heading 1 stands over the row labels, so data column 1 has its label under heading ID 2. A
// missing heading gives an empty name.
std::string Heading(const CTable& table, long long column) {
    auto it = table.m_mapHeadings.find(column + 1);
    return it != table.m_mapHeadings.end() ? it->second : std::string();
}

void AddColumnSeries(const CTable& table, long long column, CPlotChart& chart) {
    CPlotChartSeries series;
    series.m_strName = column == table.m_nColumns + 1 ? "Totals" : Heading(table, column);
    for (size_t i = 0; i < table.m_vRowValues.size(); ++i) {
        const auto& values = table.m_vRowValues[i];
        double value = 0;
        // The totals column, m_nColumns + 1, is never found here because m_nColumns is the highest
        // cell ID, so it falls to the branch below.
        if (auto it = values.find(column); it != values.end()) {
            value = it->second;
        } else if (column == table.m_nColumns + 1) {
            // The document's own subtotal takes precedence. Without one, cells of 3 and 1 give 4.
            if (table.m_vRowSubtotals[i]) {
                value = *table.m_vRowSubtotals[i];
            } else {
                for (const auto& [id, cell] : values) {
                    value += cell;
                }
            }
        }
        // Each row adds exactly one value, 0 for a missing cell, so that values and row labels
        // keep the same positions.
        series.m_vdValues.push_back(value);
    }
    // The first provider with a non-empty list sets the categories, and later series leave them
    // unchanged.
    if (chart.m_vstrCategories.empty()) {
        chart.m_vstrCategories = table.m_vstrRowLabels;
    }
    chart.m_vSeries.push_back(std::move(series));
}

void AddTotalsSeries(const CTable& table, CPlotChart& chart) {
    CPlotChartSeries series;
    series.m_strName = "Totals";
    std::vector<std::string> categories;
    for (long long column = 1; column <= table.m_nColumns; ++column) {
        categories.push_back(Heading(table, column));
        double value = 0;
        // The choice is made column by column: one that the footer omits is summed over the rows
        // even if others come from the footer. Footer IDs above m_nColumns are not used.
        if (auto it = table.m_mapColumnTotals.find(column); it != table.m_mapColumnTotals.end()) {
            value = it->second;
        } else {
            for (const auto& values : table.m_vRowValues) {
                if (auto cell = values.find(column); cell != values.end()) {
                    value += cell->second;
                }
            }
        }
        series.m_vdValues.push_back(value);
    }
    if (chart.m_vstrCategories.empty()) {
        chart.m_vstrCategories = std::move(categories);
    }
    chart.m_vSeries.push_back(std::move(series));
}

void ReadTitleGroup(const xmlNode* group, std::string& title, int32_t& size, uint32_t& color) {
    if (group == nullptr) {
        return;
    }
    // A group that is present replaces the title even if it has no Title inside.
    title = Text(Descendant(group, "Title"));
    if (const xmlNode* sizeNode = Descendant(group, "TitleSize")) {
        // ReadSize searches the children of the node it is given, so it gets the parent of the
        // node just found. The same holds for the color below.
        ReadSize(sizeNode->parent, "TitleSize", size);
    }
    if (const xmlNode* colorNode = Descendant(group, "TitleColor")) {
        ReadNumber(colorNode->parent, "TitleColor", color);
    }
}

// The chart-label group, directly inside parent or in its `ChartLabel`.
const xmlNode* LabelGroup(const xmlNode* parent) {
    // Lets callers read label settings the same way whether or not the wrapper element is there.
    const xmlNode* label = Child(parent, "ChartLabel");
    return label != nullptr ? label : parent;
}

bool ReadChart(const xmlNode* node, const CTable& table, CPlotChart& chart, std::string& error) {
    if (const xmlNode* title = Child(node, "ChartTitle")) {
        ReadTitleGroup(title, chart.m_strTitle, chart.m_nTitleSize, chart.m_nTitleColor);
    }
    const std::string type = Text(Child(node, "ChartType"));
    // A result of 0 marks an unknown name and is the only reason for ReadChart to fail. The chart
    // may already have its title by then, so callers must discard it.
    chart.m_nType = NBPlotChartTypeFromName(type);
    if (chart.m_nType == 0) {
        error = "the chart type \"" + type + "\" is unknown";
        return false;
    }
    ReadNumber(node, "ChartWidth", chart.m_nWidth);
    ReadNumber(node, "ChartHeight", chart.m_nHeight);
    ReadNumber(node, "BackgroundColor", chart.m_nBackgroundColor);
    // The Pie and Graph groups are read whenever they are present, whatever the chart type.
    if (const xmlNode* pie = Child(node, "Pie")) {
        const xmlNode* label = LabelGroup(pie);
        ReadFlag(label, "ShowLabel", chart.m_bPieLabels);
        ReadSize(label, "LabelSize", chart.m_nPieLabelSize);
        ReadFlag(label, "Percents", chart.m_bPiePercents);
        ReadNumber(label, "Position", chart.m_nPieLabelPosition);
        ReadNumber(label, "LabelColor", chart.m_nPieLabelColor);
    }
    if (const xmlNode* graph = Child(node, "Graph")) {
        ReadFlag(graph, "ShowGrid", chart.m_bShowGrid);
        ReadFlag(graph, "ShowXAxis", chart.m_bShowXAxis);
        ReadFlag(graph, "ShowYAxis", chart.m_bShowYAxis);
        ReadNumber(graph, "GridColor", chart.m_nGridColor);
        ReadTitleGroup(Child(graph, "XAxisTitle"), chart.m_strXAxisTitle, chart.m_nXAxisTitleSize,
                       chart.m_nXAxisTitleColor);
        ReadTitleGroup(Child(graph, "YAxisTitle"), chart.m_strYAxisTitle, chart.m_nYAxisTitleSize,
                       chart.m_nYAxisTitleColor);
        if (const xmlNode* x = Child(graph, "XAxisLabel")) {
            const xmlNode* label = LabelGroup(x);
            ReadFlag(label, "ShowLabel", chart.m_bAxisLabels);
            ReadSize(label, "LabelSize", chart.m_nXLabelSize);
            ReadNumber(label, "LabelColor", chart.m_nXLabelColor);
            ReadNumber(label, "Spacing", chart.m_nLabelSpacing);
            ReadNumber(label, "Density", chart.m_nBarDensity);
        }
        if (const xmlNode* y = Child(graph, "YAxisLabel")) {
            const xmlNode* label = LabelGroup(y);
            ReadSize(label, "LabelSize", chart.m_nYLabelSize);
            ReadNumber(label, "LabelColor", chart.m_nYLabelColor);
        }
    }
    // Series are added in the order of the providers.
    for (const xmlNode* provider = node->children; provider; provider = provider->next) {
        if (!IsElement(provider, "DataProvider")) {
            continue;
        }
        const std::string base = Field(provider, "Base");
        const auto id = Number(Field(provider, "ID"));
        // For "row" the ID has no influence. For "col" the upper bound is one past the last column
        // to admit the row totals: with two columns, IDs 1 to 3 pass. A provider that fits neither
        // case is skipped without an error.
        if (base == "row") {
            AddTotalsSeries(table, chart);
        } else if (base == "col" && id && *id >= 1 && *id <= table.m_nColumns + 1) {
            AddColumnSeries(table, *id, chart);
        }
    }
    return true;
}

void CollectCharts(const xmlNode* parent, std::vector<const xmlNode*>& charts) {
    for (const xmlNode* node = parent->children; node; node = node->next) {
        // A Chart is taken whole and not searched further, so a Chart nested in another is not
        // collected.
        if (IsElement(node, "Chart")) {
            charts.push_back(node);
        } else if (node->type == XML_ELEMENT_NODE) {
            CollectCharts(node, charts);
        }
    }
}

}  // namespace

bool NBReadReportCharts(const std::string& strXmlPath, std::vector<CPlotChart>& vCharts,
                        std::string& strError) {
    // Both outputs are cleared first, so nothing from an earlier call remains on any return path.
    vCharts.clear();
    strError.clear();
    // No network, no DTD loading, no entity substitution.
    std::unique_ptr<xmlDoc, CChartDocFree> doc(
        xmlReadFile(strXmlPath.c_str(), nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    // The root and the collected nodes are pointers into the tree owned by doc, which therefore
    // has to live until the last chart is read.
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr) {
        strError = "Unable to read the report charts because the report XML " + strXmlPath +
                   " cannot be read or is not well-formed.";
        return false;
    }
    const CTable table = ReadTable(root);
    std::vector<const xmlNode*> nodes;
    CollectCharts(root, nodes);
    for (size_t i = 0; i < nodes.size(); ++i) {
        // A new chart for each node, so settings absent from one chart do not carry over from the
        // one before.
        CPlotChart chart;
        std::string reason;
        if (!ReadChart(nodes[i], table, chart, reason)) {
            // One bad chart rejects the whole document, including charts already read. The message
            // counts charts from 1.
            vCharts.clear();
            strError = "Unable to read the report charts because in chart " +
                       std::to_string(i + 1) + " " + reason + ".";
            return false;
        }
        vCharts.push_back(std::move(chart));
    }
    return true;
}
