#pragma once
// Reads the chart descriptions of a report XML document.
//
// Each `Chart` element (in document order) becomes one CPlotChart. Its data
// series come from the document's table (`Report`: `TableHeader`,
// `DataRows`, `TableFooter`), one series per `DataProvider`:
//   Base "col", ID k: column k over the rows (categories are the row labels,
//     the name is that column's heading). The column after the last one is
//     the row totals: the rows' `Subtotal`, or their sums when the document
//     carries no totals.
//   Base "row": the column totals (categories are the column headings), from
//     `TableFooter`, or the columns' sums when the document carries no totals.
// `Base` and `ID` are read as child elements or as attributes.

#include <string>
#include <vector>

#include "platform/plotwright/chart_renderer.h"

// False with an error text ("Unable to read the report charts because ...")
// when the document cannot be parsed or a chart names an unknown type.
bool NBReadReportCharts(const std::string& strXmlPath, std::vector<CPlotChart>& vCharts,
                        std::string& strError);
