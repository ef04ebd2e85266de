#pragma once
// Report data: what running a report definition produces. CNBReportData is
// the base of the four producers (detail 1, distribution 2, list 3, trend 4);
// it carries the definition, the wire form, the XML writer primitives with the
// elements every non-detail document shares, and the HTML page frame.
//
// Wire form of the base (the kinds append their own members):
//     int32 restriction flag, int16 1 when a definition follows (else int16 0
//     and nothing more), int16 the definition's kind, the definition's
//     members, string style sheet text.
// Column list: int32 count, per entry int16 1, string label, int32 id,
//     double total (int16 0 for a missing entry).
// Row list: int32 count, per row int16 1, string label, int16 value count,
//     the values as doubles (int16 0 for a missing row). Item list, subtotal
//     and date stay behind.
//
// The XML writers put no line breaks between elements; only the header has
// them. Every element text goes through EscapeXml, every attribute value
// through the attribute escaping.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/nb_string.h"
#include "common/sorted_list.h"
#include "common/time/date_time.h"

class CDisplaySettings;
class CFieldSecurityList;
class CHVLookup;
class CItemToZazizList;
class CNBDropdownData;
class CNBFile;
class CNBLookup;
class CNBReportProject;
class CNBReqBuffer;
class CReport;
class CReportChart;
class CReportSorting;
class CUser;
class CUserGroup;

// Chart data providers that are not columns.
inline constexpr int32_t kChartProviderRowTotals = 400;
inline constexpr int32_t kChartProviderColumnTotals = 401;

// One row of a distribution or trend table.
class CNBReportDataRowInfo {
public:
    CNBReportDataRowInfo() = default;
    ~CNBReportDataRowInfo();
    CNBReportDataRowInfo(const CNBReportDataRowInfo&) = delete;
    CNBReportDataRowInfo& operator=(const CNBReportDataRowInfo&) = delete;

    // Replaces the values by count zeros (none for a count below 1).
    void SetValueCount(int16_t count);
    int16_t GetValueCount() const { return m_nValueCount; }
    // 0-based; 0 (or nothing) outside the values.
    double GetValue(int32_t index) const;
    void SetValue(int32_t index, double value);
    void AddToValue(int32_t index, double value);
    const double* GetValues() const { return m_pValues.get(); }

    // The records counted in the row; the row never deletes them. Created on
    // first use.
    LList& GetItemList();
    LList* GetItemListIfAny() const { return m_pItemList.get(); }

    std::unique_ptr<LList> m_pItemList;
    CNBString m_strLabel;
    std::unique_ptr<double[]> m_pValues;
    int16_t m_nValueCount = 0;
    double m_dSubtotal = 0;
    // Start of a trend row's period; not sent.
    CHVDate m_date;
};

// One column: its label, its total and the key that identifies it (a state
// id, pop-up value id or other key).
class CNBReportDataColumnInfo {
public:
    CNBReportDataColumnInfo() = default;
    CNBReportDataColumnInfo(const char* label, int32_t id, double total = 0)
        : m_strLabel(label), m_dTotal(total), m_nId(id) {}

    CNBString m_strLabel;
    double m_dTotal = 0;
    int32_t m_nId = 0;
};

// Owned columns; an entry may be missing (null), as the wire form allows.
class CNBReportDataColumnInfoList : public LList {
public:
    CNBReportDataColumnInfoList() = default;
    ~CNBReportDataColumnInfoList() override;
    CNBReportDataColumnInfoList(const CNBReportDataColumnInfoList&) = delete;
    CNBReportDataColumnInfoList& operator=(const CNBReportDataColumnInfoList&) = delete;

    // Null appends a missing entry. False when the list cannot grow.
    bool Append(std::unique_ptr<CNBReportDataColumnInfo> column);
    CNBReportDataColumnInfo* GetAt(ArrayIndexT index) const {
        return PtrAt<CNBReportDataColumnInfo>(index);
    }
    void DeleteAll();

    // 1-based position of the first column with the id / with exactly the
    // label; 0 when none.
    ArrayIndexT FindColumnById(int32_t id) const;
    ArrayIndexT FindColumnByLabel(const char* label) const;

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Replaces the content; false, the list empty, for a bad count or a
    // short entry.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

// Owned rows, sorted by values: the primary column and direction, then the
// secondary. Columns are 0-based indexes into the values; direction 1 sorts
// ascending, any other value descending, and the secondary is used only when
// its column is not -1 and its direction not 0.
class CNBReportDataRowInfoList : public USortedList {
public:
    CNBReportDataRowInfoList() = default;
    ~CNBReportDataRowInfoList() override;
    CNBReportDataRowInfoList(const CNBReportDataRowInfoList&) = delete;
    CNBReportDataRowInfoList& operator=(const CNBReportDataRowInfoList&) = delete;

    // Null appends a missing row. False when the list cannot grow.
    bool Append(std::unique_ptr<CNBReportDataRowInfo> row);
    CNBReportDataRowInfo* GetAt(ArrayIndexT index) const {
        return PtrAt<CNBReportDataRowInfo>(index);
    }
    void DeleteAll();

    // Nothing when the primary column is -1 and the primary direction 0.
    void Sort() override;
    int32_t CompareValues(ListValue a, ListValue b) const override;
    int32_t CompareRows(const CNBReportDataRowInfo* a, const CNBReportDataRowInfo* b) const;

    void SetSorting(int32_t primaryColumn, int16_t primaryDirection, int32_t secondaryColumn,
                    int16_t secondaryDirection);

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Replaces the content; false, the list empty, for a bad count or a
    // short row.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    int32_t m_nPrimaryColumn = 0;
    int16_t m_nPrimaryDirection = 0;
    int32_t m_nSecondaryColumn = 0;
    int16_t m_nSecondaryDirection = 0;
};

class CNBReportData {
public:
    // The size past which an HTML report page stops adding rows.
    static constexpr int64_t kMaxHTMLBytes = 7000000;

    CNBReportData();
    explicit CNBReportData(std::unique_ptr<CReport> report);
    virtual ~CNBReportData();
    CNBReportData(const CNBReportData&) = delete;
    CNBReportData& operator=(const CNBReportData&) = delete;

    // The detail report's item list; null for the other kinds.
    virtual CItemToZazizList* GetItemList() const;
    // 1 detail, 2 distribution, 3 list, 4 trend; the base answers 0.
    virtual int16_t GetReportKind() const;
    // True when the fields the report is built on are visible; a null field
    // security always passes.
    virtual bool CheckFieldSecurity(CFieldSecurityList* fieldSecurity, CNBLookup* lookup);
    // The XML document; the base writes nothing. The session value goes to
    // the detail kind's record writer.
    virtual void WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder,
                          CNBLookup* lookup, CFieldSecurityList* fieldSecurity,
                          CNBReportProject* project, int32_t sessionValue);
    // Builds the data from the project; the base answers false.
    virtual bool PrepareReportData(int32_t userId, CNBReportProject* project, CNBLookup* lookup,
                                   CFieldSecurityList* fieldSecurity,
                                   CDisplaySettings* displaySettings);
    // True for graphing reports whose definition holds a chart.
    virtual bool HasCharts() const;
    // The plain HTML page; the base writes nothing. The two values go to the
    // records' HTML summaries (lookup and user data) of the detail kind.
    virtual void WriteHTML(CNBFile* file, CNBLookup* lookup, CHVLookup* summaryLookup,
                           void* summaryData);
    virtual bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // False, with no definition, for a short buffer or a kind other than 1-4.
    virtual bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // The kind of records the report shows (TypeToShow); the base answers
    // issues. Graphing reports count issues.
    virtual int16_t GetContentsKind() const;
    // Whether a member of the group may view records of the contents kind:
    // issues 2, users 6, groups 10, test configs 15, customers 57, tasks 43;
    // filters and reports need one of their two view rights (shared or own).
    // No group denies nothing, as everywhere a user without a group is
    // unrestricted; an unknown kind passes.
    bool CheckViewRight(const CUserGroup* group) const;

    CReport* GetReport() const { return m_pReport; }
    // Takes the definition.
    void SetReport(std::unique_ptr<CReport> report);
    // Uses the definition without owning it; it must outlive the data.
    void SetBorrowedReport(CReport* report);
    bool OwnsReport() const { return m_bOwnsReport; }

    int32_t GetRestrictionFlag() const { return m_nRestrictionFlag; }
    void SetRestrictionFlag(int32_t flag) { m_nRestrictionFlag = flag; }
    const CNBString& GetStyleSheetText() const { return m_strStyleSheetText; }
    void SetStyleSheetText(const CNBString& text) { m_strStyleSheetText = text; }
    int16_t GetElementDepth() const { return m_nElementDepth; }

    // The day the documents and pages show as today; now unless set.
    void SetReportDate(const CHVDateTime& date) { m_reportDate = date; }
    const CHVDateTime& GetReportDate() const { return m_reportDate; }

    // The values a field can take, as (id, text) items, for the columns or
    // rows of trend and distribution reports.
    static void FillValueDropdown(CNBDropdownData& data, int32_t fieldId, CNBLookup* lookup,
                                  bool includeInactive);
    // Applies the report's sorting to the rows: the columns whose ids are the
    // primary and secondary fields (position 0 when none). Nothing when the
    // primary field is 0.
    static void SortReportRows(const CNBReportDataColumnInfoList* columns,
                               CNBReportDataRowInfoList* rows, const CReportSorting* sorting);

    // The lookup list of a fixed pop-up field's values (3 'prod', 4 'type',
    // 5 'prio', 11 'rpro', 13 'scfg', 24 'comp', 33 'sevr', 43 'usta',
    // 44 'ugrp'); 0 for any other field.
    static int32_t GetValueListOfField(int32_t fieldId);

protected:
    // Whether the definition's filter tests a field the field security hides:
    // its conditions show through the counts as much as a column would.
    static bool FilterUsesHiddenField(int32_t filterId, CFieldSecurityList* fieldSecurity,
                                      CNBLookup* lookup);

    // The column and row tables of the tabular kinds on the wire, each behind
    // an int16 presence flag. The reader leaves both empty when it refuses.
    static bool WriteReportTables(CNBReqBuffer& buffer, const CNBReportDataColumnInfoList* columns,
                                  const CNBReportDataRowInfoList* rows);
    static bool ReadReportTables(CNBReqBuffer& buffer,
                                 std::unique_ptr<CNBReportDataColumnInfoList>& columns,
                                 std::unique_ptr<CNBReportDataRowInfoList>& rows);

    // ---- writer primitives
    void WriteStartTag(CNBFile* file, const char* name, const char* attribute = nullptr,
                       const char* value = nullptr);
    void WriteEndTag(CNBFile* file, const char* name);
    void WriteText(CNBFile* file, const char* text);
    void WriteEscapedText(CNBFile* file, const CNBString& text);
    void WriteTextElement(CNBFile* file, const char* name, const char* text);
    void WriteEscapedElement(CNBFile* file, const char* name, const CNBString& text);
    // An element with one attribute and a text, escaped.
    void WriteIdElement(CNBFile* file, const char* name, uint32_t id, const char* text);

    // ---- document header and root
    void WriteXMLHeader(CNBFile* file, const char* schemaFolder);
    void WriteDetailXMLHeader(CNBFile* file, const char* schemaFolder);
    void WriteRootEnd(CNBFile* file);
    void WriteDetailRootEnd(CNBFile* file);

    // ---- common elements
    void WriteName(CNBFile* file, const CNBString& name);
    void WriteTitle(CNBFile* file, const CNBString& title);
    // The user's full name, last name first; empty for no user.
    void WriteUser(CNBFile* file, const CUser* user);
    // The report date, short local form.
    void WriteDate(CNBFile* file);
    void WriteReportPeriod(CNBFile* file, CNBLookup* lookup, const CHVDate& start,
                           const CHVDate& end);

    // ---- table and column formats (nothing without a format list; the
    // sections are those of report_column_format.h)
    void WriteTableFormat(CNBFile* file, int16_t section);
    void WriteColumnFormat(CNBFile* file, int16_t section, int32_t fieldKey);
    // A column's format elements in one section, resolved once for all of
    // its cells; empty when nothing is set.
    struct CColumnFormatElements {
        std::vector<std::pair<const char*, CNBString>> m_elements;
    };
    void ResolveColumnFormat(int16_t section, int32_t fieldKey,
                             CColumnFormatElements& elements) const;
    void WriteColumnFormat(CNBFile* file, const CColumnFormatElements& elements);
    void WriteReportHeader(CNBFile* file);
    void WriteReportFooter(CNBFile* file);
    void WriteShowGrid(CNBFile* file, int32_t flag);

    // ---- tabular body of distribution and trend documents
    void WriteTabularReportBody(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                                const CNBReportDataRowInfoList* rows, bool includeTotals,
                                bool skipEmptyColumns);
    void WriteTableHeader(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                          bool includeTotals, bool skipEmptyColumns);
    void WriteDataRows(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                       const CNBReportDataRowInfoList* rows, bool includeTotals,
                       bool skipEmptyColumns);
    void WriteTableFooter(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                          bool includeTotals, bool skipEmptyColumns);

    // ---- charts
    // Every chart of a graphing definition, by position.
    void WriteCharts(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                     const CNBReportDataRowInfoList* rows, bool skipEmptyColumns);
    void WriteChart(CNBFile* file, const CReportChart& chart,
                    const CNBReportDataColumnInfoList* columns,
                    const CNBReportDataRowInfoList* rows, bool skipEmptyColumns);
    void WriteChartTitle(CNBFile* file, const CNBString& title, int32_t size, uint32_t color);
    void WriteFontSize(CNBFile* file, int32_t size);
    void WriteChartLabel(CNBFile* file, int32_t size, uint32_t color, bool percents,
                         int32_t position, int32_t spacing, int32_t density);
    void WritePie(CNBFile* file, const CReportChart& chart);
    void WriteGraph(CNBFile* file, const CReportChart& chart);

    // ---- HTML
    // The page frame up to the kind's body: the table, the title (the
    // default title when there is no definition) and today's date.
    void WriteHTMLFrameStart(CNBFile* file, const char* defaultTitle);
    void WriteHTMLFrameEnd(CNBFile* file);
    // The distribution and trend body; every column shown.
    void WriteTabularHTMLBody(CNBFile* file, const CNBReportDataColumnInfoList* columns,
                              const CNBReportDataRowInfoList* rows, bool includeTotals);
    // Writes the text as it is.
    static void WriteHTMLText(CNBFile* file, const char* text);
    // Writes the text HTML-encoded.
    static void WriteHTMLEncoded(CNBFile* file, const CNBString& text);

    CReport* m_pReport = nullptr;
    bool m_bOwnsReport = false;
    int32_t m_nRestrictionFlag = 0;
    int16_t m_nReportKind = 0;
    CNBString m_strStyleSheetText;
    int16_t m_nElementDepth = 0;
    CNBString m_strScratch;
    CNBString m_strOutput;
    CHVDateTime m_reportDate;

private:
    void WriteHeaderFor(CNBFile* file, const char* schemaFolder, const char* schemaName,
                        const char* root);
    void ReleaseReport();
};
