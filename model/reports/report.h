#pragma once
// Report definitions: a named, owned and shareable description of a report
// the server runs. CReport is the common part; the four kinds are classes of
// their own: detail (1), distribution (2), list (3) and trend (4). The
// distribution and trend reports are graphing reports that carry charts.
//
// Wire form of CReport (after the record part: int32 id, byte modified,
// byte deleted):
//     int16 report kind, string Name, string Title, int32 idOwner,
//     int16 AccessStat, int16 RecPerPg, the style sheet (style_sheet.h)
// then the kind's tail:
//     detail:  byte BrkAftItem, int16 TypeToShow, int32 idFilter, byte PrintAll,
//              ShowList (number list), sorting
//     list:    int16 TypeToShow, byte GridLines, int32 idFilter, ShowList,
//              sorting, column formats, int32 selected column format
//     distrib: date from, date thru, int16 ReportOn, int32 UserAction,
//              int32 ReprtByFld, int16 StatsByFld, byte IncTotals, int32 idFilter,
//              int32 XAxisFldID, int32 YAxisFldID, sorting, charts,
//              int32 selected chart, byte HideEmptyR, byte HideEmptyC, ExclCols
//     trend:   date from, date thru, int16 PerdUnits, int16 ReportOn,
//              int32 DefEvtRept, int32 SecndField, byte IncTotals, int32 idFilter,
//              number list, byte IncAllSts, byte IncTotOp, charts,
//              int32 selected chart, byte HideEmptyC, ExclCols
//
// Each kind writes and reads both parts; a read answers false for a short or
// malformed message and for a report kind that is not the class's.
//
// CReportList sends each report with its int16 kind in front, so that the
// receiver creates the right class; a kind it cannot create fails the read.
//
// Import codes answer 0 (taken), 1 (unknown code), 2 (invalid value),
// 3 (empty text) and, for a detail report's 'LIST', 4 (too many records).

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/tracked_item.h"
#include "model/reports/style_sheet.h"

class CAdvDynamicArray;
class CFieldSecurityList;
class CHVLookup;
class CNBReqBuffer;
class CReportChart;
class CReportChartList;
class CReportColumnFormatList;
class CReportSorting;

// Report kinds.
inline constexpr int16_t kReportKindDetail = 1;
inline constexpr int16_t kReportKindDistrib = 2;
inline constexpr int16_t kReportKindList = 3;
inline constexpr int16_t kReportKindTrend = 4;

// Report field numbers.
inline constexpr int32_t kReportFieldName = 1;
inline constexpr int32_t kReportFieldTitle = 2;
inline constexpr int32_t kReportFieldKind = 3;
inline constexpr int32_t kReportFieldOwner = 4;
inline constexpr int32_t kReportFieldAccess = 5;

// Value kinds of the report kind and access state fields.
inline constexpr int32_t kValueKindReportKind = 10;
inline constexpr int32_t kValueKindReportAccess = 9;

// Access states.
inline constexpr int16_t kReportSharedWithEveryone = 1;
inline constexpr int16_t kReportPrivate = 3;
inline constexpr int16_t kReportSharedWithUsers = 4;
inline constexpr int16_t kReportSharedWithCustomers = 5;

// Import code answers.
inline constexpr int32_t kReportImportTaken = 0;
inline constexpr int32_t kReportImportUnknownCode = 1;
inline constexpr int32_t kReportImportInvalidValue = 2;
inline constexpr int32_t kReportImportEmptyText = 3;
inline constexpr int32_t kReportImportTooManyRecords = 4;

// A detail report's 'LIST' answers 4 from this many record ids on.
inline constexpr int32_t kReportMaxShowListIds = 364;

// Kinds of records a detail or list report shows (TypeToShow).
inline constexpr int16_t kReportShowDefects = 0;
inline constexpr int16_t kReportShowUsers = 1;
inline constexpr int16_t kReportShowUserGroups = 2;
inline constexpr int16_t kReportShowTestConfigs = 3;
inline constexpr int16_t kReportShowCustomers = 4;
inline constexpr int16_t kReportShowFilters = 8;
inline constexpr int16_t kReportShowReports = 9;
inline constexpr int16_t kReportShowTasks = 10;

// The item kind of the records a TypeToShow names; 0 for a kind without fields.
int32_t NBItemKindOfReportContents(int32_t contents);

class CReport : public CItemToZaziz {
public:
    // Record part, kind, two empty texts, owner, access, records per page and
    // the smallest style sheet.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 2 + 4 + 4 + 4 + 2 + 2 + CStyleSheet::kMinWireBytes;

    ~CReport() override;
    CReport(const CReport&) = delete;
    CReport& operator=(const CReport&) = delete;

    const char* GetDisplayName(CNBString& text) const override;
    bool GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                       CHVLookup* lookup) const override;
    bool GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const override;
    bool WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                    CHVLookup* lookup, int32_t maxLength) const override;
    // 'NAME', 'TTLE', 'RCRD', 'SHAR', 'STYL'; the kinds try their own first.
    // 'SHAR' keeps only the four access states and answers 2 for another.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    // Makes the report private; the kinds clear more by group.
    void ClearFieldGroup(int32_t group) override;
    // Appends the field keys the report shows or groups by that the list lacks.
    void CollectFieldKeys(CAdvDynamicArray& keys) const override;

    // A copy of the same kind through the wire form.
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    [[nodiscard]] std::unique_ptr<CReport> CloneReport() const;
    // Appends the field numbers the report shows or groups by; answers how
    // many (the list report replaces the list's contents).
    virtual int32_t GetShowList(CAdvDynamicArray& list) const;
    virtual CReportSorting* GetSorting() const;
    virtual CReportColumnFormatList* GetColumnFormatList() const;
    // Fills in the kind's default sheet; false, the sheet unchanged, when the
    // kind has none.
    virtual bool GetDefaultStyleSheet(CStyleSheet& sheet) const;
    void ApplyDefaultStyleSheet();
    // The default sheet with an unknown data provider, for converted reports.
    virtual void ApplyUpgradeStyleSheet();

    static int32_t GetFieldMaxLength(int32_t field, bool asText);
    static int32_t GetFieldValueKind(int32_t field);

    int16_t GetReportKind() const { return m_nReportKind; }
    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* text) { m_strName.Assign(text); }
    const CNBString& GetTitle() const { return m_strTitle; }
    void SetTitle(const char* text) { m_strTitle.Assign(text); }
    int32_t GetOwnerId() const { return m_idOwner; }
    void SetOwnerId(int32_t id) { m_idOwner = id; }
    int16_t GetAccessStat() const { return m_nAccessStat; }
    void SetAccessStat(int16_t access) { m_nAccessStat = access; }
    int16_t GetRecordsPerPage() const { return m_nRecPerPg; }
    void SetRecordsPerPage(int16_t count) { m_nRecPerPg = count; }
    // The options pages' text: the number, or "<not set>" for 0.
    CNBString GetRecordsPerPageText() const;
    // 1 to 999 is stored; an empty text, "<not set>" and anything else 0.
    void SetRecordsPerPageText(const char* text);
    CStyleSheet& GetStyleSheet() { return m_styleSheet; }
    const CStyleSheet& GetStyleSheet() const { return m_styleSheet; }

protected:
    explicit CReport(int16_t kind) : m_nReportKind(kind) {}

    // The CReport part; a read answers false for a kind other than the
    // class's. Each kind's Members() starts with it.
    template <class Ar>
    bool Members(Ar& ar) {
        if constexpr (Ar::kReading) {
            if (!ar.Buffer().CanHold(1, kMinWireBytes)) {
                return false;
            }
        }
        CItemToZaziz::Members(ar);
        int16_t kind = m_nReportKind;
        ar.Short(kind);
        ar.Text(m_strName);
        ar.Text(m_strTitle);
        ar.Long(m_idOwner);
        ar.Short(m_nAccessStat);
        ar.Short(m_nRecPerPg);
        ar.Record(m_styleSheet);
        return kind == m_nReportKind && ar.Ok();
    }
    // Whether a reader has the bytes of a fixed block left; a short read
    // would give zeros silently.
    template <class Ar>
    static bool HasBytes(Ar& ar, int32_t bytes) {
        if constexpr (Ar::kReading) {
            return ar.Buffer().GetRemaining() >= bytes;
        } else {
            return true;
        }
    }
    // A number list member; reading gives a fresh list, and an empty one
    // keeps 4-byte items whatever item size the sender wrote.
    template <class Ar>
    static bool NumberList(Ar& ar, std::unique_ptr<CAdvDynamicArray>& list) {
        if constexpr (Ar::kReading) {
            return ReadNumberList(ar.Buffer(), list);
        } else {
            return ar.List(list.get());
        }
    }
    static bool ReadNumberList(CNBReqBuffer& buffer, std::unique_ptr<CAdvDynamicArray>& list);

    int16_t m_nReportKind;
    CNBString m_strName;
    CNBString m_strTitle;
    int32_t m_idOwner = 0;
    int16_t m_nAccessStat = kReportSharedWithEveryone;
    int16_t m_nRecPerPg = 0;
    CStyleSheet m_styleSheet;
};

class CGraphingReport : public CReport {
public:
    ~CGraphingReport() override;

    // Chart codes on the chart at the selected position, 'NEWG', 'DELG',
    // then the CReport codes.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;

    // Exchanges the selected chart with the one step places away and
    // answers the new selected position; 0 for step 0.
    int32_t MoveChart(int32_t step);
    // The chart at the selected position; null when none.
    CReportChart* GetSelectedChart() const;

    CReportChartList& GetChartList() const { return *m_pCharts; }
    int32_t GetSelectedChartPosition() const { return m_nSelectedChart; }
    void SetSelectedChartPosition(int32_t position) { m_nSelectedChart = position; }
    bool GetNewChartFlag() const { return m_bNewChart; }
    bool GetDeleteChartFlag() const { return m_bDeleteChart; }
    void SetNewChartFlag(bool set) { m_bNewChart = set; }
    void SetDeleteChartFlag(bool set) { m_bDeleteChart = set; }

protected:
    explicit CGraphingReport(int16_t kind);
    // Empties the data list of every chart at positions 1 to the count.
    void EmptyChartDataLists();

    // The members of the codes both graphing kinds take.
    struct PeriodMembers {
        CHVDate& from;
        CHVDate& thru;
        int16_t& reportOn;
        bool& includeTotals;
        int32_t& filterId;
        bool& hideEmptyColumns;
    };
    // 'FILT', 'FROM', 'THRU', 'HECC', 'TOTL' and 'RPON'; 1 for another code.
    int32_t SetPeriodFieldFromImportCode(int32_t code, const CNBString& text,
                                         const PeriodMembers& members);

    std::unique_ptr<CReportChartList> m_pCharts;
    bool m_bNewChart = false;
    bool m_bDeleteChart = false;
    int32_t m_nSelectedChart = 0;
};

class CDetailReport : public CReport {
public:
    CDetailReport();
    ~CDetailReport() override;

    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    void ClearFieldGroup(int32_t group) override;
    int32_t GetShowList(CAdvDynamicArray& list) const override;
    CReportSorting* GetSorting() const override { return m_pSorting.get(); }
    bool GetDefaultStyleSheet(CStyleSheet& sheet) const override;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    template <class Ar>
    bool Members(Ar& ar);

    // Takes the list (null: an empty one).
    void SetShowList(std::unique_ptr<CAdvDynamicArray> list);
    // Empties ShowList, sets PrintAll and resets the sorting.
    void ResetSelection();

    bool GetBreakAfterItem() const { return m_bBrkAftItem; }
    void SetBreakAfterItem(bool set) { m_bBrkAftItem = set; }
    int16_t GetTypeToShow() const { return m_nTypeToShow; }
    void SetTypeToShow(int16_t type) { m_nTypeToShow = type; }
    int32_t GetFilterId() const { return m_idFilter; }
    void SetFilterId(int32_t id) { m_idFilter = id; }
    bool GetPrintAll() const { return m_bPrintAll; }
    void SetPrintAll(bool set) { m_bPrintAll = set; }
    const CAdvDynamicArray& GetRecordIds() const { return *m_pShowList; }

private:
    bool m_bBrkAftItem = true;
    int16_t m_nTypeToShow = 0;
    int32_t m_idFilter = 0;
    bool m_bPrintAll = true;
    std::unique_ptr<CAdvDynamicArray> m_pShowList;
    std::unique_ptr<CReportSorting> m_pSorting;
};

class CListReport : public CReport {
public:
    CListReport();
    ~CListReport() override;

    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    void ClearFieldGroup(int32_t group) override;
    int32_t GetShowList(CAdvDynamicArray& list) const override;
    CReportSorting* GetSorting() const override { return m_pSorting.get(); }
    CReportColumnFormatList* GetColumnFormatList() const override { return m_pFormats.get(); }
    bool GetDefaultStyleSheet(CStyleSheet& sheet) const override;
    // Also turns grid lines into a border of the detail table section.
    void ApplyUpgradeStyleSheet() override;
    // The record kind of TypeToShow; 0 for a kind without one.
    virtual int32_t GetItemTypeToShow() const;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    template <class Ar>
    bool Members(Ar& ar);

    // Takes the columns (null: none), resets the sorting and sets up the
    // formats again; false when some field's formats could not be made.
    bool SetShowList(std::unique_ptr<CAdvDynamicArray> list);
    // False when the field is a column already or its formats cannot be made.
    bool AddColumn(int32_t field);
    // False when the field is not a column.
    bool RemoveColumn(int32_t field);
    // Exchanges the column, and its formats, with its neighbour one place up or down; false
    // (nothing changed) when it is no column or already at that end.
    bool MoveColumn(int32_t field, bool up);
    // No columns, sorting reset, only the section formats for TypeToShow.
    void ResetColumns();
    // Whether an issue report shows a field the user may not see.
    bool UsesHiddenField(const CFieldSecurityList* security) const;

    int16_t GetTypeToShow() const { return m_nTypeToShow; }
    void SetTypeToShow(int16_t type) { m_nTypeToShow = type; }
    bool GetGridLines() const { return m_bGridLines; }
    void SetGridLines(bool set) { m_bGridLines = set; }
    int32_t GetFilterId() const { return m_idFilter; }
    void SetFilterId(int32_t id) { m_idFilter = id; }
    const CAdvDynamicArray& GetColumns() const { return *m_pShowList; }
    int32_t GetSelectedColumnFormat() const { return m_nSelectedFormat; }
    void SetSelectedColumnFormat(int32_t key) { m_nSelectedFormat = key; }

private:
    int16_t m_nTypeToShow = 0;
    bool m_bGridLines = false;
    int32_t m_idFilter = 0;
    std::unique_ptr<CAdvDynamicArray> m_pShowList;
    std::unique_ptr<CReportSorting> m_pSorting;
    std::unique_ptr<CReportColumnFormatList> m_pFormats;
    int32_t m_nSelectedFormat = 0;
};

class CDistribReport : public CGraphingReport {
public:
    CDistribReport();
    ~CDistribReport() override;

    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    void ClearFieldGroup(int32_t group) override;
    int32_t GetShowList(CAdvDynamicArray& list) const override;
    CReportSorting* GetSorting() const override { return m_pSorting.get(); }
    bool GetDefaultStyleSheet(CStyleSheet& sheet) const override;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    template <class Ar>
    bool Members(Ar& ar);

    // Takes the list (null: an empty one).
    void SetExcludedColumns(std::unique_ptr<CAdvDynamicArray> list);

    CHVDate& GetDateFrom() { return m_datePrFrom; }
    CHVDate& GetDateThru() { return m_datePrThru; }
    int16_t GetReportOn() const { return m_nReportOn; }
    void SetReportOn(int16_t on) { m_nReportOn = on; }
    int32_t GetUserAction() const { return m_nUserAction; }
    void SetUserAction(int32_t field) { m_nUserAction = field; }
    int32_t GetReportByField() const { return m_nReprtByFld; }
    void SetReportByField(int32_t field) { m_nReprtByFld = field; }
    int16_t GetStatsByField() const { return m_nStatsByFld; }
    void SetStatsByField(int16_t which) { m_nStatsByFld = which; }
    bool GetIncludeTotals() const { return m_bIncTotals; }
    void SetIncludeTotals(bool set) { m_bIncTotals = set; }
    int32_t GetFilterId() const { return m_idFilter; }
    void SetFilterId(int32_t id) { m_idFilter = id; }
    int32_t GetXAxisField() const { return m_nXAxisFldID; }
    void SetXAxisField(int32_t field) { m_nXAxisFldID = field; }
    int32_t GetYAxisField() const { return m_nYAxisFldID; }
    void SetYAxisField(int32_t field) { m_nYAxisFldID = field; }
    bool GetHideEmptyRows() const { return m_bHideEmptyR; }
    void SetHideEmptyRows(bool set) { m_bHideEmptyR = set; }
    bool GetHideEmptyColumns() const { return m_bHideEmptyC; }
    void SetHideEmptyColumns(bool set) { m_bHideEmptyC = set; }
    const CAdvDynamicArray& GetExcludedColumns() const { return *m_pExclCols; }

private:
    CHVDate m_datePrFrom;
    CHVDate m_datePrThru;
    int16_t m_nReportOn = 1;
    int32_t m_nUserAction = 9;
    int32_t m_nReprtByFld = 6;
    int16_t m_nStatsByFld = 1;
    bool m_bIncTotals = true;
    int32_t m_idFilter = 0;
    int32_t m_nXAxisFldID = 4;
    int32_t m_nYAxisFldID = 5;
    std::unique_ptr<CReportSorting> m_pSorting;
    bool m_bHideEmptyR = true;
    bool m_bHideEmptyC = true;
    std::unique_ptr<CAdvDynamicArray> m_pExclCols;
};

class CTrendReport : public CGraphingReport {
public:
    CTrendReport();
    ~CTrendReport() override;

    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    void ClearFieldGroup(int32_t group) override;
    int32_t GetShowList(CAdvDynamicArray& list) const override;
    bool GetDefaultStyleSheet(CStyleSheet& sheet) const override;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    template <class Ar>
    bool Members(Ar& ar);

    // Takes the list (null: an empty one).
    void SetExcludedColumns(std::unique_ptr<CAdvDynamicArray> list);

    CHVDate& GetDateFrom() { return m_datePrFrom; }
    CHVDate& GetDateThru() { return m_datePrThru; }
    int16_t GetPeriodUnits() const { return m_nPerdUnits; }
    void SetPeriodUnits(int16_t units) { m_nPerdUnits = units; }
    int16_t GetReportOn() const { return m_nReportOn; }
    void SetReportOn(int16_t on) { m_nReportOn = on; }
    int32_t GetDefiningState() const { return m_nDefEvtRept; }
    void SetDefiningState(int32_t state) { m_nDefEvtRept = state; }
    int32_t GetSecondField() const { return m_nSecndField; }
    void SetSecondField(int32_t field) { m_nSecndField = field; }
    bool GetIncludeTotals() const { return m_bIncTotals; }
    void SetIncludeTotals(bool set) { m_bIncTotals = set; }
    int32_t GetFilterId() const { return m_idFilter; }
    void SetFilterId(int32_t id) { m_idFilter = id; }
    const CAdvDynamicArray& GetNumberList() const { return *m_pNumbers; }
    bool GetIncludeAllStates() const { return m_bIncAllSts; }
    void SetIncludeAllStates(bool set) { m_bIncAllSts = set; }
    bool GetIncludeOpenAtStart() const { return m_bIncTotOp; }
    void SetIncludeOpenAtStart(bool set) { m_bIncTotOp = set; }
    bool GetHideEmptyColumns() const { return m_bHideEmptyC; }
    void SetHideEmptyColumns(bool set) { m_bHideEmptyC = set; }
    const CAdvDynamicArray& GetExcludedColumns() const { return *m_pExclCols; }

private:
    CHVDate m_datePrFrom;
    CHVDate m_datePrThru;
    int16_t m_nPerdUnits = 1;
    int16_t m_nReportOn = 1;
    int32_t m_nDefEvtRept = 1;
    int32_t m_nSecndField = 4;
    bool m_bIncTotals = true;
    int32_t m_idFilter = 0;
    std::unique_ptr<CAdvDynamicArray> m_pNumbers;
    bool m_bIncAllSts = false;
    bool m_bIncTotOp = false;
    bool m_bHideEmptyC = true;
    std::unique_ptr<CAdvDynamicArray> m_pExclCols;
};

class CReportList : public CNBItemToZazizList {
public:
    explicit CReportList(int32_t ownerValue = 0);
    ~CReportList() override;

    // A new report of the kind; null for a kind other than 1 to 4.
    [[nodiscard]] static std::unique_ptr<CReport> CreateReport(int16_t kind);

    // Null: reports are created by kind.
    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    // The int16 kind and the smallest report.
    int32_t GetMinItemWireBytes() const override { return 2 + CReport::kMinWireBytes; }
    // Reads the header, then per report the kind and the report, and adds
    // the reports in sort order. False, the list as it was, for -1, a count
    // the message cannot hold, a kind that is not 1 to 4 and a short report.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteItemToReqBuffer(const CItemToZaziz& item, CNBReqBuffer& buffer) const override;
    // An unknown kind's members cannot be skipped, so it refuses the rest.
    std::unique_ptr<CItemToZaziz> ReadItemFromReqBuffer(CNBReqBuffer& buffer) const override;

    CReport* GetReportAt(ArrayIndexT index) const { return GetRecordAt<CReport>(index); }
    CReport* FindReport(int32_t id) const { return static_cast<CReport*>(FindItemByRecordID(id)); }
};
