/*
 * Describes the seven report tables at compile time and gives callers typed access to them. In a
 * description the Column enum and the column array run in parallel, so an enum value serves as
 * index into the array; the four kinds build theirs by joining a shared leading part to their own
 * columns. The abstract interfaces state what a back end's table must do beyond the generic table
 * work. The managers hold no report logic: each method passes its name, a default result and an
 * interface member on to the table set in the manager.
 */
#pragma once
// A project's saved reports, as both back ends store them: RPIDS (the ids
// the four kinds share, with each report's kind), RPDETL, RPDIST, RPLIST and
// RPTREND (one table per kind, each row under its RPIDS id), RPCHRT (the
// charts of distribution and trend reports) and RPFRMT (the column formats of
// list reports), with their interfaces and managers.
//
// The four kind tables begin with the same eleven columns (CReportCommonDesc);
// each kind's description appends its own to that one list.
//
//     CReportChartTblMgr charts;             // given its table by the database
//     charts.SaveChartsForReport(&report, report.GetRecordID());
//     charts.ReadChartsForReport(&copy);     // the list must be empty
//
// RPCHRT and RPFRMT keep the owning report's id in ChrtRptID without an index
// on it: every operation on one report's rows walks the whole table.

#include <cstddef>
#include <cstdint>

#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

// Declarations are enough because only pointers to reports are passed here, so this header does
// not pull in the report classes.
class CGraphingReport;
class CListReport;

// A column list made of two, for descriptions that share a leading part.
template <size_t N>
struct CTableColumnList {
    // The array is wrapped in a struct because a C++ function cannot return a plain array.
    CTableColumnDesc columns[N];
};

// Both lengths are deduced from the arguments, so the result always has exactly N + M entries: the
// eleven common columns and the nine of the detail report give 20.
template <size_t N, size_t M>
constexpr CTableColumnList<N + M> JoinTableColumns(const CTableColumnDesc (&first)[N],
                                                   const CTableColumnDesc (&second)[M]) {
    // The braces give all entries a value first; before C++20 a constexpr function may not hold an
    // uninitialized variable.
    CTableColumnList<N + M> joined{};
    for (size_t i = 0; i < N; ++i) {
        joined.columns[i] = first[i];
    }
    for (size_t i = 0; i < M; ++i) {
        // The second part starts at N, which is what lets the kinds number their own columns from
        // kCommonColumnCount: with N = 11, second[0] becomes column 11.
        joined.columns[N + i] = second[i];
    }
    return joined;
}

struct CReportIdsDesc {
    static constexpr char kTableName[] = "RPIDS";
    // kColumnCount comes after the last column and so equals their number, here 3. A new column
    // has to go before it, and at the same place in kColumns.
    enum Column { ProjectID, idRecord, Type, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"Type", 'N', 5, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// The first eleven columns of every report kind's table.
struct CReportCommonDesc {
    // An unscoped enum, so the kinds that inherit this struct can use the names as their own, for
    // example D::Name in CReportColumns. The values start at 0, which makes kCommonColumnCount 11.
    enum CommonColumn {
        ProjectID,
        idRecord,
        Name,
        Title,
        idOwner,
        AccessStat,
        StyleName,
        StyleDir,
        StylRepTyp,
        StylScope,
        StylDtPrv,
        kCommonColumnCount
    };
    // The order must follow CommonColumn entry by entry. A column inserted here moves the own
    // columns of all four kinds up by one.
    static constexpr CTableColumnDesc kCommonColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},  {"Name", 'C', 32, 0},
        {"Title", 'C', 255, 0},     {"idOwner", 'N', 10, 0},   {"AccessStat", 'N', 1, 0},
        {"StyleName", 'C', 255, 0}, {"StyleDir", 'C', 255, 0}, {"StylRepTyp", 'N', 2, 0},
        {"StylScope", 'N', 2, 0},   {"StylDtPrv", 'N', 10, 0}};
    // The four kinds declare no tags of their own and inherit this one; its column idRecord has
    // index 1 in each of them.
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CDetailReportDesc : CReportCommonDesc {
    static constexpr char kTableName[] = "RPDETL";
    enum Column {
        // Numbering goes on where the shared part ends: BrkAftItem is 11 and SrtScOrder 19, so
        // kColumnCount is 20.
        BrkAftItem = kCommonColumnCount,
        TypeToShow,
        PrintAll,
        idFilter,
        ShowList,
        SrtPrFldID,
        SrtScFldID,
        SrtPrOrder,
        SrtScOrder,
        kColumnCount
    };
    static constexpr CTableColumnDesc kOwnColumns[] = {
        {"BrkAftItem", 'L', 1, 0},  {"TypeToShow", 'N', 2, 0}, {"PrintAll", 'L', 1, 0},
        {"idFilter", 'N', 10, 0},   {"ShowList", 'M', 10, 0},  {"SrtPrFldID", 'N', 10, 0},
        {"SrtScFldID", 'N', 10, 0}, {"SrtPrOrder", 'N', 2, 0}, {"SrtScOrder", 'N', 2, 0}};
    // The declared type checks the lengths: if enum and arrays disagree in number, the joined list
    // has another type and this does not compile. Two columns swapped in only one of them would
    // still compile.
    static constexpr CTableColumnList<kColumnCount> kAll =
        JoinTableColumns(kCommonColumns, kOwnColumns);
    // A reference to the joined array, size included, so code can use kColumns here just as in the
    // descriptions that define the array directly.
    static constexpr const CTableColumnDesc (&kColumns)[kColumnCount] = kAll.columns;
};

struct CDistributionReportDesc : CReportCommonDesc {
    static constexpr char kTableName[] = "RPDIST";
    enum Column {
        // The own columns run from 11 to HideEmptyC at 28, which gives 29 in all.
        ReportOn = kCommonColumnCount,
        UserAction,
        ReprtByFld,
        StatsByFld,
        datePrFrom,
        datePrThru,
        IncTotals,
        idFilter,
        XAxisFldID,
        YAxisFldID,
        SrtPrFldID,
        SrtScFldID,
        SrtPrOrder,
        SrtScOrder,
        // ExclCols stands after the sorting columns here, whereas the trend table, which has no
        // sorting, places it after IncTotOp.
        ExclCols,
        RecPerPg,
        HideEmptyR,
        HideEmptyC,
        kColumnCount
    };
    static constexpr CTableColumnDesc kOwnColumns[] = {
        {"ReportOn", 'N', 2, 0},    {"UserAction", 'N', 10, 0}, {"ReprtByFld", 'N', 10, 0},
        {"StatsByFld", 'N', 2, 0},  {"datePrFrom", 'T', 8, 0},  {"datePrThru", 'T', 8, 0},
        {"IncTotals", 'L', 1, 0},   {"idFilter", 'N', 10, 0},   {"XAxisFldID", 'N', 10, 0},
        {"YAxisFldID", 'N', 10, 0}, {"SrtPrFldID", 'N', 10, 0}, {"SrtScFldID", 'N', 10, 0},
        {"SrtPrOrder", 'N', 2, 0},  {"SrtScOrder", 'N', 2, 0},  {"ExclCols", 'M', 10, 0},
        {"RecPerPg", 'N', 53, 0},   {"HideEmptyR", 'L', 1, 0},  {"HideEmptyC", 'L', 1, 0}};
    static constexpr CTableColumnList<kColumnCount> kAll =
        JoinTableColumns(kCommonColumns, kOwnColumns);
    static constexpr const CTableColumnDesc (&kColumns)[kColumnCount] = kAll.columns;
};

struct CListReportDesc : CReportCommonDesc {
    static constexpr char kTableName[] = "RPLIST";
    enum Column {
        // Shares several names with the detail report, but not their places: ShowList is 13 here
        // and 15 there. An index therefore has to come from the description of the table in use.
        GridLines = kCommonColumnCount,
        TypeToShow,
        // Placed before the sorting columns, the order in which CListReportColumns has to read
        // them.
        ShowList,
        idFilter,
        SrtPrFldID,
        SrtScFldID,
        SrtPrOrder,
        SrtScOrder,
        RecPerPg,
        kColumnCount
    };
    static constexpr CTableColumnDesc kOwnColumns[] = {
        {"GridLines", 'L', 1, 0},  {"TypeToShow", 'N', 2, 0},  {"ShowList", 'M', 10, 0},
        {"idFilter", 'N', 10, 0},  {"SrtPrFldID", 'N', 10, 0}, {"SrtScFldID", 'N', 10, 0},
        {"SrtPrOrder", 'N', 2, 0}, {"SrtScOrder", 'N', 2, 0},  {"RecPerPg", 'N', 53, 0}};
    static constexpr CTableColumnList<kColumnCount> kAll =
        JoinTableColumns(kCommonColumns, kOwnColumns);
    static constexpr const CTableColumnDesc (&kColumns)[kColumnCount] = kAll.columns;
};

struct CTrendReportDesc : CReportCommonDesc {
    static constexpr char kTableName[] = "RPTREND";
    enum Column {
        // The own columns run from 11 to HideEmptyC at 23, so there are 24 in all.
        datePrFrom = kCommonColumnCount,
        datePrThru,
        PerdUnits,
        IncTotals,
        ReportOn,
        DefEvtRept,
        SecndField,
        idFilter,
        IncAllSts,
        IncTotOp,
        ExclCols,
        RecPerPg,
        HideEmptyC,
        kColumnCount
    };
    static constexpr CTableColumnDesc kOwnColumns[] = {
        {"datePrFrom", 'T', 8, 0},  {"datePrThru", 'T', 8, 0}, {"PerdUnits", 'N', 2, 0},
        {"IncTotals", 'L', 1, 0},   {"ReportOn", 'N', 2, 0},   {"DefEvtRept", 'N', 10, 0},
        {"SecndField", 'N', 10, 0}, {"idFilter", 'N', 10, 0},  {"IncAllSts", 'L', 1, 0},
        {"IncTotOp", 'L', 1, 0},    {"ExclCols", 'M', 10, 0},  {"RecPerPg", 'N', 53, 0},
        {"HideEmptyC", 'L', 1, 0}};
    static constexpr CTableColumnList<kColumnCount> kAll =
        JoinTableColumns(kCommonColumns, kOwnColumns);
    static constexpr const CTableColumnDesc (&kColumns)[kColumnCount] = kAll.columns;
};

struct CReportChartDesc {
    static constexpr char kTableName[] = "RPCHRT";
    // This table shares nothing with the kinds and numbers its columns from 0 itself. ProjectID
    // and idRecord still come first, as in the other tables.
    enum Column {
        ProjectID,
        idRecord,
        ChrtRptID,
        ChrtPos,
        ChrtTyp,
        Title,
        TitleSz,
        DataFldID,
        TitleClr,
        Width,
        Height,
        BkgClr,
        DatPrvLst,
        PieLbls,
        PieLblSz,
        PieShwPcts,
        PieLblPos,
        PieLblClr,
        BarShwGrd,
        BarShowX,
        BarShowY,
        BarXTtle,
        BarXTtleSz,
        BarYTtle,
        BarYTtleSz,
        BarAxsLbls,
        BarXLblSz,
        BarXLblClr,
        BarYLblSz,
        BarYLblClr,
        BarLblSpc,
        BarDnsty,
        BarXTtlClr,
        BarYTtlClr,
        BarGrdClr,
        BarXClr,
        BarYClr,
        kColumnCount
    };
    // Takes its length from the entries, so the struct does not compare it with kColumnCount; both
    // are 37. Enum and array have to be changed together, at the same position.
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},  {"ChrtRptID", 'N', 10, 0},
        {"ChrtPos", 'N', 2, 0},     {"ChrtTyp", 'N', 2, 0},    {"Title", 'C', 255, 0},
        {"TitleSz", 'N', 2, 0},     {"DataFldID", 'N', 10, 0}, {"TitleClr", 'N', 10, 0},
        {"Width", 'N', 5, 0},       {"Height", 'N', 5, 0},     {"BkgClr", 'N', 10, 0},
        {"DatPrvLst", 'M', 10, 0},  {"PieLbls", 'L', 1, 0},    {"PieLblSz", 'N', 2, 0},
        {"PieShwPcts", 'L', 1, 0},  {"PieLblPos", 'N', 5, 0},  {"PieLblClr", 'N', 10, 0},
        {"BarShwGrd", 'L', 1, 0},   {"BarShowX", 'L', 1, 0},   {"BarShowY", 'L', 1, 0},
        {"BarXTtle", 'C', 32, 0},   {"BarXTtleSz", 'N', 2, 0}, {"BarYTtle", 'C', 32, 0},
        {"BarYTtleSz", 'N', 2, 0},  {"BarAxsLbls", 'L', 1, 0}, {"BarXLblSz", 'N', 2, 0},
        {"BarXLblClr", 'N', 10, 0}, {"BarYLblSz", 'N', 2, 0},  {"BarYLblClr", 'N', 10, 0},
        {"BarLblSpc", 'N', 5, 0},   {"BarDnsty", 'N', 5, 0},   {"BarXTtlClr", 'N', 10, 0},
        {"BarYTtlClr", 'N', 10, 0}, {"BarGrdClr", 'N', 10, 0}, {"BarXClr", 'N', 10, 0},
        {"BarYClr", 'N', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CReportFormatDesc {
    static constexpr char kTableName[] = "RPFRMT";
    // FrmtFldID, the last column, has index 18, which matches the nineteen entries of kColumns.
    enum Column {
        ProjectID,
        idRecord,
        ChrtRptID,
        FrmtFnt,
        FntSz,
        FntWt,
        FntClr,
        FntBkgClr,
        HAlign,
        VAlign,
        Width,
        Height,
        BrdrSz,
        TblBkgClr,
        FrmtPad,
        FrmtSp,
        FrmtTyp,
        PrntTyp,
        FrmtFldID,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0},  {"ChrtRptID", 'N', 10, 0},
        {"FrmtFnt", 'N', 2, 0},    {"FntSz", 'N', 5, 0},      {"FntWt", 'N', 2, 0},
        {"FntClr", 'N', 10, 0},    {"FntBkgClr", 'N', 10, 0}, {"HAlign", 'N', 2, 0},
        {"VAlign", 'N', 2, 0},     {"Width", 'N', 5, 0},      {"Height", 'N', 5, 0},
        {"BrdrSz", 'N', 5, 0},     {"TblBkgClr", 'N', 10, 0}, {"FrmtPad", 'N', 5, 0},
        {"FrmtSp", 'N', 5, 0},     {"FrmtTyp", 'N', 5, 0},    {"PrntTyp", 'N', 5, 0},
        {"FrmtFldID", 'N', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
    // One column goes by a second name, FrmtType, while kColumns keeps FrmtTyp. The entry refers
    // to the column by enum value, so it still fits if the column moves.
    static constexpr CTableColumnRename kRdbmsNames[] = {{FrmtTyp, "FrmtType"}};
};

// RPIDS: the kind stored with the current row, which a report read back
// takes from its class.
class CReportIdTblGeneric {
public:
    virtual ~CReportIdTblGeneric() = default;
    // 0 when there is no current row.
    virtual int16_t GetStoredReportKind() = 0;
};

// On the current row of a report kind's table.
class CReportTblGeneric {
public:
    virtual ~CReportTblGeneric() = default;
    virtual int16_t GetAccessState() = 0;
    // Changes the owner in the current row only; no report object is passed, so one already in
    // memory keeps its old owner.
    virtual bool SetOwnerUserID(int32_t userId) = 0;
    virtual int32_t GetOwnerUserID() = 0;
};

class CListReportTblGeneric {
public:
    virtual ~CListReportTblGeneric() = default;
    // The report's shown column ids into the current row.
    virtual bool SaveFieldsToShowList(CListReport* report) = 0;
};

class CReportChartTblGeneric {
public:
    virtual ~CReportChartTblGeneric() = default;
    // True also when the report has no charts.
    virtual bool DeleteChartsForReportFromDatabase(int32_t reportId) = 0;
    // Refused while the report's chart list holds charts.
    virtual bool ReadChartsForReport(CGraphingReport* report) = 0;
    // Writes every chart, deletes the rows of those marked deleted and, when
    // all went well, drops those from the list.
    virtual bool SaveChartsForReport(CGraphingReport* report, int32_t reportId) = 0;
};

class CReportFormatTblGeneric {
public:
    virtual ~CReportFormatTblGeneric() = default;
    // Replaces the report's formats with its stored ones.
    virtual bool ReadColumnFormatsForReport(CListReport* report) = 0;
    // Takes only an id, so it also works without the report being loaded. A format list in memory
    // is not changed by the call.
    virtual bool DeleteColumnFormatsForReportFromDatabase(int32_t reportId) = 0;
    // The id is passed beside the report, so the formats can be stored under an id other than the
    // one the report carries.
    virtual bool SaveColumnFormatsForReport(CListReport* report, int32_t reportId) = 0;
};

class CReportIdTblMgr : public CTypedTblMgr<CReportIdTblGeneric> {
public:
    int16_t GetStoredReportKind() {
        // The default is written as int16_t{0} to have the very type the interface method returns;
        // a plain 0 would be an int.
        return ForwardTyped("CReportIdTblMgr::GetStoredReportKind", int16_t{0},
                            &CReportIdTblGeneric::GetStoredReportKind);
    }
};

class CReportTblMgr : public CTypedTblMgr<CReportTblGeneric> {
public:
    using T = CReportTblGeneric;
    int16_t GetAccessState() {
        return ForwardTyped("CReportTblMgr::GetAccessState", int16_t{0}, &T::GetAccessState);
    }
    bool SetOwnerUserID(int32_t userId) {
        return ForwardTyped("CReportTblMgr::SetOwnerUserID", false, &T::SetOwnerUserID, userId);
    }
    int32_t GetOwnerUserID() {
        // The default here is -1, not the 0 used for the access state, so it differs from an owner
        // id of 0.
        return ForwardTyped("CReportTblMgr::GetOwnerUserID", int32_t{-1}, &T::GetOwnerUserID);
    }
};

// Needs both interfaces of its table.
class CListReportTblMgr : public CReportTblMgr {
public:
    // The base is given the table first and keeps the CReportTblGeneric side; the cast then looks
    // for the second interface on the same object. It yields null when the table lacks that
    // interface or is null itself, so setting another table never leaves the old pointer behind.
    void SetTypedTable(CTblGeneric* table) override {
        CReportTblMgr::SetTypedTable(table);
        m_pListTable = dynamic_cast<CListReportTblGeneric*>(table);
    }
    // A table with only one of the two interfaces does not count as set.
    bool IsTableSet() override { return m_pListTable != nullptr && CReportTblMgr::IsTableSet(); }

    bool SaveFieldsToShowList(CListReport* report) {
        // Uses CallTable with its own pointer because ForwardTyped works on the interface the base
        // was declared with, CReportTblGeneric, which has no SaveFieldsToShowList.
        return CallTable(m_pListTable, "CListReportTblMgr::SaveFieldsToShowList", false,
                         &CListReportTblGeneric::SaveFieldsToShowList, report);
    }

private:
    // A second view of the table the base already knows, changed only in SetTypedTable. This class
    // does not delete it.
    CListReportTblGeneric* m_pListTable = nullptr;
};

class CReportChartTblMgr : public CTypedTblMgr<CReportChartTblGeneric> {
public:
    using T = CReportChartTblGeneric;
    bool DeleteChartsForReportFromDatabase(int32_t reportId) {
        // The default is false, the same answer as a failed deletion, so a caller cannot tell the
        // two apart by the result.
        return ForwardTyped("CReportChartTblMgr::DeleteChartsForReportFromDatabase", false,
                            &T::DeleteChartsForReportFromDatabase, reportId);
    }
    bool ReadChartsForReport(CGraphingReport* report) {
        return ForwardTyped("CReportChartTblMgr::ReadChartsForReport", false,
                            &T::ReadChartsForReport, report);
    }
    // The list in the report may be changed by the call: new charts receive their record ids, and
    // those marked deleted are dropped after a full success.
    bool SaveChartsForReport(CGraphingReport* report, int32_t reportId) {
        return ForwardTyped("CReportChartTblMgr::SaveChartsForReport", false,
                            &T::SaveChartsForReport, report, reportId);
    }
};

class CReportFormatTblMgr : public CTypedTblMgr<CReportFormatTblGeneric> {
public:
    using T = CReportFormatTblGeneric;
    // Unlike the reading of charts, this may be called on a report that already has formats; they
    // are discarded first, unsaved changes included.
    bool ReadColumnFormatsForReport(CListReport* report) {
        return ForwardTyped("CReportFormatTblMgr::ReadColumnFormatsForReport", false,
                            &T::ReadColumnFormatsForReport, report);
    }
    bool DeleteColumnFormatsForReportFromDatabase(int32_t reportId) {
        return ForwardTyped("CReportFormatTblMgr::DeleteColumnFormatsForReportFromDatabase", false,
                            &T::DeleteColumnFormatsForReportFromDatabase, reportId);
    }
    bool SaveColumnFormatsForReport(CListReport* report, int32_t reportId) {
        return ForwardTyped("CReportFormatTblMgr::SaveColumnFormatsForReport", false,
                            &T::SaveColumnFormatsForReport, report, reportId);
    }
};
