/*
 * Maps the members of the four report kinds, the charts and the column formats to table columns,
 * one function serving both reading and writing. A Columns function copies members into locals,
 * passes each with its column index to the archive Ar, and, when Ar::kReading is true, sets the
 * locals back on the record. The kinds run the common columns first and then their own, with
 * shared helpers for id lists and sorting. Some values are walked in place or set during the walk,
 * so the order of the calls matters there. The closing part declares the operations on one
 * report's rows and the functions a back end supplies for them.
 */
#pragma once
// The member lists of the report tables (serverbase/tables/report_tables.h),
// one for both back ends: each table class of either back end inherits its
// list's struct, so Table::Columns walks the same columns into a native row
// or a relational one. The four report kinds share CReportColumns, their
// eleven common columns.
//
// The walks over one report's charts or formats (nb_report_rows) sit here
// too: they need only the table interface and a back end's CReportRowWalk.

#include <cstdint>
#include <functional>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/l_array.h"
#include "common/nb_string.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "serverbase/tables/report_tables.h"
#include "serverbase/tables/tbl_generic.h"

namespace nb_report_columns {

// A blank-form id list column over a list the record hands out read-only
// and takes back whole.
template <class Ar, class Set>
void IdListColumn(Ar& ar, int32_t column, const CAdvDynamicArray& current, Set&& set) {
    // The archive gets a list of its own because the record's is const here. When reading, it
    // starts empty and is filled by the archive.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    if constexpr (!Ar::kReading) {
        ids->CopyFrom(current);
    }
    ar.IdList(column, *ids, CIdListForm::kBlank, CTblGeneric::kMaxIdListTextLength);
    // Writing never calls set, so a record being saved is not touched. When reading, ownership of
    // the new list passes to the setter.
    if constexpr (Ar::kReading) {
        set(std::move(ids));
    }
}

// The sorting columns of a kind whose description D names them.
template <class D, class Ar>
void SortingColumns(Ar& ar, CReportSorting* sorting) {
    // Stands in when the report has no sorting object. Writing then stores the values of a default
    // CReportSorting; reading still walks the four columns, but what it reads ends with this
    // local.
    CReportSorting none;
    CReportSorting& s = sorting != nullptr ? *sorting : none;
    int32_t primary = s.GetPrimaryField();
    int32_t secondary = s.GetSecondaryField();
    int16_t primaryOrder = s.GetPrimaryOrder();
    int16_t secondaryOrder = s.GetSecondaryOrder();
    // The indexes come from D because the same four columns sit at different places in each kind:
    // SrtPrFldID is 16 in the detail table, 21 in the distribution table and 15 in the list table.
    ar.Long(D::SrtPrFldID, primary);
    ar.Long(D::SrtScFldID, secondary);
    ar.Short(D::SrtPrOrder, primaryOrder);
    ar.Short(D::SrtScOrder, secondaryOrder);
    if constexpr (Ar::kReading) {
        s.SetPrimaryField(primary);
        s.SetSecondaryField(secondary);
        s.SetPrimaryOrder(primaryOrder);
        s.SetSecondaryOrder(secondaryOrder);
    }
}

}  // namespace nb_report_columns

// The first eleven columns of every report kind's table (D names them).
template <class D>
struct CReportColumns {
protected:
    // The style sheet's own record id has no column: a report keeps the
    // sheet's five members only.
    template <class Ar>
    static void CommonColumns(Ar& ar, CReport& r) {
        // Nine of the eleven common columns are walked here; ProjectID and idRecord are left out,
        // so a report's own record id is not set by this function.
        int32_t owner = r.GetOwnerId();
        int16_t access = r.GetAccessStat();
        CNBString name(r.GetName());
        CNBString title(r.GetTitle());
        // A reference to the report's own sheet, so the setters below change the report directly.
        CStyleSheet& sheet = r.GetStyleSheet();
        CNBString styleName(sheet.GetStyleName());
        CNBString styleDir(sheet.GetStyleDir());
        int16_t styleKind = sheet.GetReportKind();
        int16_t styleScope = sheet.GetScope();
        int16_t styleProvider = sheet.GetDataProvider();
        // Each call names its column by index, so the calls need not follow the table: idOwner,
        // column 4, goes before Name, column 2.
        ar.Long(D::idOwner, owner);
        ar.Short(D::AccessStat, access);
        ar.Text(D::Name, name);
        ar.Text(D::Title, title);
        ar.Text(D::StyleName, styleName);
        ar.Text(D::StyleDir, styleDir);
        ar.Short(D::StylRepTyp, styleKind);
        ar.Short(D::StylScope, styleScope);
        ar.Short(D::StylDtPrv, styleProvider);
        // The condition is settled at compile time: a writing archive gets no setter calls at all,
        // and a reading one sets the values only after the nine columns have been walked.
        if constexpr (Ar::kReading) {
            r.SetOwnerId(owner);
            r.SetAccessStat(access);
            r.SetName(name.GetText());
            r.SetTitle(title.GetText());
            sheet.SetStyleName(styleName.GetText());
            sheet.SetStyleDir(styleDir.GetText());
            sheet.SetReportKind(styleKind);
            sheet.SetScope(styleScope);
            sheet.SetDataProvider(styleProvider);
        }
    }
};

// D is declared again in each kind's struct so that its own functions can name the columns;
// CommonColumns uses the same description through the template argument of the base.
struct CDetailReportColumns : CReportColumns<CDetailReportDesc> {
    using D = CDetailReportDesc;

    template <class Ar>
    static void Columns(Ar& ar, CDetailReport& r) {
        CommonColumns(ar, r);
        bool breakAfterItem = r.GetBreakAfterItem();
        int16_t typeToShow = r.GetTypeToShow();
        bool printAll = r.GetPrintAll();
        int32_t filter = r.GetFilterId();
        ar.Byte(D::BrkAftItem, breakAfterItem);
        ar.Short(D::TypeToShow, typeToShow);
        ar.Byte(D::PrintAll, printAll);
        ar.Long(D::idFilter, filter);
        // The id list goes into the report during the walk, before the plain members, which wait
        // for the block at the end.
        nb_report_columns::IdListColumn(ar, D::ShowList, r.GetRecordIds(),
                                        [&](auto ids) { r.SetShowList(std::move(ids)); });
        nb_report_columns::SortingColumns<D>(ar, r.GetSorting());
        if constexpr (Ar::kReading) {
            r.SetBreakAfterItem(breakAfterItem);
            r.SetTypeToShow(typeToShow);
            r.SetPrintAll(printAll);
            r.SetFilterId(filter);
        }
    }
};

// The widest of the four kinds: eleven common columns and eighteen of its own.
struct CDistributionReportColumns : CReportColumns<CDistributionReportDesc> {
    using D = CDistributionReportDesc;

    template <class Ar>
    static void Columns(Ar& ar, CDistribReport& r) {
        CommonColumns(ar, r);
        int16_t reportOn = r.GetReportOn();
        int32_t userAction = r.GetUserAction();
        int32_t reportBy = r.GetReportByField();
        int16_t statsBy = r.GetStatsByField();
        bool totals = r.GetIncludeTotals();
        int32_t filter = r.GetFilterId();
        int32_t xAxis = r.GetXAxisField();
        int32_t yAxis = r.GetYAxisField();
        int16_t perPage = r.GetRecordsPerPage();
        bool hideRows = r.GetHideEmptyRows();
        bool hideColumns = r.GetHideEmptyColumns();
        ar.Short(D::ReportOn, reportOn);
        ar.Long(D::UserAction, userAction);
        ar.Long(D::ReprtByFld, reportBy);
        ar.Short(D::StatsByFld, statsBy);
        // Both dates are handed over straight from the report, without a local, so reading has no
        // setter for them in the block below.
        ar.DateTime(D::datePrFrom, r.GetDateFrom());
        ar.DateTime(D::datePrThru, r.GetDateThru());
        ar.Byte(D::IncTotals, totals);
        ar.Long(D::idFilter, filter);
        ar.Long(D::XAxisFldID, xAxis);
        ar.Long(D::YAxisFldID, yAxis);
        // Sorting goes through its own helper, which sets the values at once. It comes before
        // ExclCols here, as in the table.
        nb_report_columns::SortingColumns<D>(ar, r.GetSorting());
        nb_report_columns::IdListColumn(ar, D::ExclCols, r.GetExcludedColumns(),
                                        [&](auto ids) { r.SetExcludedColumns(std::move(ids)); });
        ar.Short(D::RecPerPg, perPage);
        ar.Byte(D::HideEmptyR, hideRows);
        ar.Byte(D::HideEmptyC, hideColumns);
        // A column added to this walk needs all three parts: a local filled from the getter, the
        // archive call and a setter here. Without the setter the column would be stored but lost
        // on reading.
        if constexpr (Ar::kReading) {
            r.SetReportOn(reportOn);
            r.SetUserAction(userAction);
            r.SetReportByField(reportBy);
            r.SetStatsByField(statsBy);
            r.SetIncludeTotals(totals);
            r.SetFilterId(filter);
            r.SetXAxisField(xAxis);
            r.SetYAxisField(yAxis);
            r.SetRecordsPerPage(perPage);
            r.SetHideEmptyRows(hideRows);
            r.SetHideEmptyColumns(hideColumns);
        }
    }
};

struct CListReportColumns : CReportColumns<CListReportDesc> {
    using D = CListReportDesc;

    // Setting the columns resets the sorting and the formats, so the sorting
    // is read after them (as the table orders them); the formats come from
    // RPFRMT.
    template <class Ar>
    static void Columns(Ar& ar, CListReport& r) {
        CommonColumns(ar, r);
        bool gridLines = r.GetGridLines();
        int16_t typeToShow = r.GetTypeToShow();
        int32_t filter = r.GetFilterId();
        int16_t perPage = r.GetRecordsPerPage();
        ar.Byte(D::GridLines, gridLines);
        ar.Short(D::TypeToShow, typeToShow);
        if constexpr (Ar::kReading) {
            // Set in mid-walk, unlike the other plain members, so that the report already has the
            // stored value when SetShowList runs in the next step.
            r.SetTypeToShow(typeToShow);
        }
        ShowListColumn(ar, r);
        ar.Long(D::idFilter, filter);
        // Must stay after ShowListColumn. The other way round, the sorting just read would be
        // wiped when the columns are set.
        nb_report_columns::SortingColumns<D>(ar, r.GetSorting());
        ar.Short(D::RecPerPg, perPage);
        if constexpr (Ar::kReading) {
            // These three can wait for the end because no step of the walk above reads them from
            // the report.
            r.SetGridLines(gridLines);
            r.SetFilterId(filter);
            r.SetRecordsPerPage(perPage);
        }
    }

protected:
    // As a separate protected member it lets a table class that inherits this struct walk the one
    // column without the rest of the report.
    template <class Ar>
    static void ShowListColumn(Ar& ar, CListReport& r) {
        nb_report_columns::IdListColumn(ar, D::ShowList, r.GetColumns(),
                                        [&](auto ids) { r.SetShowList(std::move(ids)); });
    }
};

// This kind has no sorting columns, so the sorting helper is not called for it.
struct CTrendReportColumns : CReportColumns<CTrendReportDesc> {
    using D = CTrendReportDesc;

    template <class Ar>
    static void Columns(Ar& ar, CTrendReport& r) {
        CommonColumns(ar, r);
        int16_t units = r.GetPeriodUnits();
        bool totals = r.GetIncludeTotals();
        int16_t reportOn = r.GetReportOn();
        int32_t event = r.GetDefiningState();
        int32_t second = r.GetSecondField();
        int32_t filter = r.GetFilterId();
        bool allStates = r.GetIncludeAllStates();
        bool openAtStart = r.GetIncludeOpenAtStart();
        int16_t perPage = r.GetRecordsPerPage();
        bool hideColumns = r.GetHideEmptyColumns();
        // As in the distribution report, the dates are walked on the report itself and need no
        // setter afterwards.
        ar.DateTime(D::datePrFrom, r.GetDateFrom());
        ar.DateTime(D::datePrThru, r.GetDateThru());
        ar.Short(D::PerdUnits, units);
        ar.Byte(D::IncTotals, totals);
        ar.Short(D::ReportOn, reportOn);
        ar.Long(D::DefEvtRept, event);
        ar.Long(D::SecndField, second);
        ar.Long(D::idFilter, filter);
        ar.Byte(D::IncAllSts, allStates);
        ar.Byte(D::IncTotOp, openAtStart);
        // The list is set on the report at this point; the locals around it follow in the closing
        // block.
        nb_report_columns::IdListColumn(ar, D::ExclCols, r.GetExcludedColumns(),
                                        [&](auto ids) { r.SetExcludedColumns(std::move(ids)); });
        ar.Short(D::RecPerPg, perPage);
        ar.Byte(D::HideEmptyC, hideColumns);
        if constexpr (Ar::kReading) {
            r.SetPeriodUnits(units);
            r.SetIncludeTotals(totals);
            r.SetReportOn(reportOn);
            r.SetDefiningState(event);
            r.SetSecondField(second);
            r.SetFilterId(filter);
            r.SetIncludeAllStates(allStates);
            r.SetIncludeOpenAtStart(openAtStart);
            r.SetRecordsPerPage(perPage);
            r.SetHideEmptyColumns(hideColumns);
        }
    }
};

struct CReportChartColumns {
    using D = CReportChartDesc;

    // The record keeps its members private: the walk goes through copies.
    // The 16-bit columns read through int16.
    template <class Ar>
    static void Columns(Ar& ar, CReportChart& r) {
        // Only a placeholder for the owning report's id, which is not taken from the chart.
        // SaveRowsOfReport passes that id to WriteRecordToDatabase beside the entry.
        int32_t report = 0;
        // Position and type are narrowed to fit the 16-bit call, so a value outside -32768 to
        // 32767 would not come back as it was.
        auto position = static_cast<int16_t>(r.GetPosition());
        auto type = static_cast<int16_t>(r.GetChartType());
        CNBString title(r.GetTitle());
        int32_t titleSize = r.GetTitleSize();
        int32_t dataField = r.GetDataFieldID();
        int32_t titleColor = r.GetTitleColor();
        int16_t width = r.GetWidth();
        int16_t height = r.GetHeight();
        int32_t background = r.GetBackgroundColor();
        bool pieLabels = r.GetPieLabels();
        int32_t pieLabelSize = r.GetPieLabelSize();
        bool piePercents = r.GetPieShowPercents();
        int16_t pieLabelPosition = r.GetPieLabelPosition();
        int32_t pieLabelColor = r.GetPieLabelColor();
        bool barGrid = r.GetBarShowGrid();
        bool barShowX = r.GetBarShowX();
        bool barShowY = r.GetBarShowY();
        CNBString barXTitle(r.GetBarXTitle());
        int32_t barXTitleSize = r.GetBarXTitleSize();
        CNBString barYTitle(r.GetBarYTitle());
        int32_t barYTitleSize = r.GetBarYTitleSize();
        bool barAxisLabels = r.GetBarAxisLabels();
        int32_t barXLabelSize = r.GetBarXLabelSize();
        int32_t barXLabelColor = r.GetBarXLabelColor();
        int32_t barYLabelSize = r.GetBarYLabelSize();
        int32_t barYLabelColor = r.GetBarYLabelColor();
        int16_t barLabelSpacing = r.GetBarLabelSpacing();
        int16_t barDensity = r.GetBarDensity();
        int32_t barXTitleColor = r.GetBarXTitleColor();
        int32_t barYTitleColor = r.GetBarYTitleColor();
        int32_t barGridColor = r.GetBarGridColor();
        int32_t barXColor = r.GetBarXColor();
        int32_t barYColor = r.GetBarYColor();
        // What passes through here on reading is not set on the chart: the closing block has no
        // line for it. During a walk over rows the owner is asked through
        // CReportRowWalk::rowReportId.
        ar.Long(D::ChrtRptID, ar.Context1(report));
        ar.Short(D::ChrtPos, position);
        ar.Short(D::ChrtTyp, type);
        ar.Text(D::Title, title);
        ar.Long(D::TitleSz, titleSize);
        ar.Long(D::DataFldID, dataField);
        ar.Long(D::TitleClr, titleColor);
        ar.Short(D::Width, width);
        ar.Short(D::Height, height);
        ar.Long(D::BkgClr, background);
        if (r.GetDataProviderList() == nullptr) {
            r.SetDataProviderList(nullptr);
        }
        // The chart's own list is walked, not a copy as in IdListColumn, so the block below has no
        // setter for it.
        ar.IdList(D::DatPrvLst, *r.GetDataProviderList(), CIdListForm::kBlank,
                  CTblGeneric::kMaxIdListTextLength);
        ar.Byte(D::PieLbls, pieLabels);
        ar.Long(D::PieLblSz, pieLabelSize);
        ar.Byte(D::PieShwPcts, piePercents);
        ar.Short(D::PieLblPos, pieLabelPosition);
        ar.Long(D::PieLblClr, pieLabelColor);
        ar.Byte(D::BarShwGrd, barGrid);
        ar.Byte(D::BarShowX, barShowX);
        ar.Byte(D::BarShowY, barShowY);
        ar.Text(D::BarXTtle, barXTitle);
        ar.Long(D::BarXTtleSz, barXTitleSize);
        ar.Text(D::BarYTtle, barYTitle);
        ar.Long(D::BarYTtleSz, barYTitleSize);
        ar.Byte(D::BarAxsLbls, barAxisLabels);
        ar.Long(D::BarXLblSz, barXLabelSize);
        ar.Long(D::BarXLblClr, barXLabelColor);
        ar.Long(D::BarYLblSz, barYLabelSize);
        ar.Long(D::BarYLblClr, barYLabelColor);
        ar.Short(D::BarLblSpc, barLabelSpacing);
        ar.Short(D::BarDnsty, barDensity);
        ar.Long(D::BarXTtlClr, barXTitleColor);
        ar.Long(D::BarYTtlClr, barYTitleColor);
        ar.Long(D::BarGrdClr, barGridColor);
        ar.Long(D::BarXClr, barXColor);
        ar.Long(D::BarYClr, barYColor);
        // The setters run after the last column, in the order of the walk. A local without its
        // line here would be read from the row and then dropped.
        if constexpr (Ar::kReading) {
            r.SetPosition(position);
            r.SetChartType(type);
            r.SetTitle(title);
            r.SetTitleSize(titleSize);
            r.SetDataFieldID(dataField);
            r.SetTitleColor(titleColor);
            r.SetWidth(width);
            r.SetHeight(height);
            r.SetBackgroundColor(background);
            r.SetPieLabels(pieLabels);
            r.SetPieLabelSize(pieLabelSize);
            r.SetPieShowPercents(piePercents);
            r.SetPieLabelPosition(pieLabelPosition);
            r.SetPieLabelColor(pieLabelColor);
            r.SetBarShowGrid(barGrid);
            r.SetBarShowX(barShowX);
            r.SetBarShowY(barShowY);
            r.SetBarXTitle(barXTitle);
            r.SetBarXTitleSize(barXTitleSize);
            r.SetBarYTitle(barYTitle);
            r.SetBarYTitleSize(barYTitleSize);
            r.SetBarAxisLabels(barAxisLabels);
            r.SetBarXLabelSize(barXLabelSize);
            r.SetBarXLabelColor(barXLabelColor);
            r.SetBarYLabelSize(barYLabelSize);
            r.SetBarYLabelColor(barYLabelColor);
            r.SetBarLabelSpacing(barLabelSpacing);
            r.SetBarDensity(barDensity);
            r.SetBarXTitleColor(barXTitleColor);
            r.SetBarYTitleColor(barYTitleColor);
            r.SetBarGridColor(barGridColor);
            r.SetBarXColor(barXColor);
            r.SetBarYColor(barYColor);
        }
    }
};

struct CReportFormatColumns {
    using D = CReportFormatDesc;

    // The record keeps its members private: the walk goes through copies.
    // PrntTyp and FrmtFldID are stored as they are, though their sum is the
    // format's key in the list.
    template <class Ar>
    static void Columns(Ar& ar, CReportColumnFormat& r) {
        // The same arrangement as for charts: the owning id is no member of the format in this
        // walk, and reading does not carry it into the record.
        int32_t report = 0;
        int16_t font = r.GetFontFamily();
        int16_t fontSize = r.GetFontSize();
        int16_t fontWeight = r.GetFontWeight();
        int32_t fontColor = r.GetFontColor();
        int32_t background = r.GetBackgroundColor();
        int16_t hAlign = r.GetHAlign();
        int16_t vAlign = r.GetVAlign();
        int16_t width = r.GetWidth();
        int16_t height = r.GetHeight();
        int16_t border = r.GetBorderSize();
        int32_t tableBackground = r.GetTableBackgroundColor();
        int16_t padding = r.GetPadding();
        int16_t spacing = r.GetSpacing();
        int16_t formatType = r.GetFormatType();
        int16_t parentType = r.GetParentType();
        int32_t field = r.GetFieldID();
        // The column has the name ChrtRptID in this table too, although the rows belong to list
        // reports.
        ar.Long(D::ChrtRptID, ar.Context1(report));
        ar.Short(D::FrmtFnt, font);
        ar.Short(D::FntSz, fontSize);
        ar.Short(D::FntWt, fontWeight);
        ar.Long(D::FntClr, fontColor);
        ar.Long(D::FntBkgClr, background);
        ar.Short(D::HAlign, hAlign);
        ar.Short(D::VAlign, vAlign);
        ar.Short(D::Width, width);
        ar.Short(D::Height, height);
        ar.Short(D::BrdrSz, border);
        ar.Long(D::TblBkgClr, tableBackground);
        ar.Short(D::FrmtPad, padding);
        ar.Short(D::FrmtSp, spacing);
        ar.Short(D::FrmtTyp, formatType);
        // Parent type and field id pass as two separate columns. Storing the sum instead would
        // lose the parts: 2 and 5 give the same 7 as 3 and 4.
        ar.Short(D::PrntTyp, parentType);
        ar.Long(D::FrmtFldID, field);
        // Runs before the format enters a list: ReadColumnFormatIntoList reads the row first and
        // calls AddItem afterwards, so the two values behind the key are already set when the list
        // receives it.
        if constexpr (Ar::kReading) {
            r.SetFontFamily(font);
            r.SetFontSize(fontSize);
            r.SetFontWeight(fontWeight);
            r.SetFontColor(fontColor);
            r.SetBackgroundColor(background);
            r.SetHAlign(hAlign);
            r.SetVAlign(vAlign);
            r.SetWidth(width);
            r.SetHeight(height);
            r.SetBorderSize(border);
            r.SetTableBackgroundColor(tableBackground);
            r.SetPadding(padding);
            r.SetSpacing(spacing);
            r.SetFormatType(formatType);
            r.SetParentType(parentType);
            r.SetFieldID(field);
        }
    }
};

// How one back end walks a chart or format table over one report's rows.
struct CReportRowWalk {
    // Held by reference, so the table must outlive the walk. The functions below have to work on
    // this same table, because the loop mixes their calls with its Eof, IsDeleted and Skip.
    CTblGeneric& table;
    // Selects every row of the table in record-id order and stands on the
    // first.
    std::function<void()> selectAll;
    // The owning report's id (ChrtRptID) of the current row.
    std::function<int32_t()> rowReportId;
    // Deletes the current row so that the walk goes on with the next.
    std::function<bool()> deleteCurrent;
};

// The list operations of RPCHRT and RPFRMT, the same on both back ends; each
// logs its failures as the interface says and answers false.
namespace nb_report_rows {

// Refused while the report's chart list holds charts.
bool ReadChartsForReport(const CReportRowWalk& walk, CGraphingReport* report);
// Replaces the report's formats with its stored ones.
bool ReadColumnFormatsForReport(const CReportRowWalk& walk, CListReport* report);
// Answers true when the report has no rows, and false as soon as one deletion fails.
bool DeleteRowsOfReport(const CReportRowWalk& walk, int32_t reportId);
// A null report answers false without a log entry. After a failed save the entries marked deleted
// are still in the list, even where their rows are already gone.
bool SaveChartsForReport(CTblGeneric& table, CGraphingReport* report, int32_t reportId);
// A report without a format list answers true, as there is nothing to write.
bool SaveColumnFormatsForReport(CTblGeneric& table, CListReport* report, int32_t reportId);
// A new chart or format from the current row, appended to the report's list.
bool ReadChartIntoList(CTblGeneric& table, CGraphingReport* report);
// Stricter than ReadColumnFormatsForReport about a report without a format list: this one logs it
// and answers false, the other answers true.
bool ReadColumnFormatIntoList(CTblGeneric& table, CListReport* report);

}  // namespace nb_report_rows
