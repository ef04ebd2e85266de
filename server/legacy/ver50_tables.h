#pragma once
// The table classes of a 5.0 project directory that differ from 4.0: the
// four report tables with the report's style sheet, its sorting and the
// further columns 5.0 added, WININFO with the quick-links value, and the
// three new tables (report charts, column formats of list reports, the
// auto-assignment rules). A 5.0 class that only gained columns derives from
// the class of the format before, binds the new columns and then the old
// ones. RPCHRT and RPFRMT have the layout they keep in 6.0 and are read
// through the 6.0 classes. Nothing here writes.
//
//     CCbDb5TblReportChart charts;             // the driver initialises and opens it
//     charts.ReadReportCharts(&distribution);  // every RPCHRT row of that report

#include <cstdint>

#include "platform/codebase/nbcb.h"
#include "server/legacy/ver40_tables.h"
#include "server/legacy/ver60_tables.h"
#include "serverbase/legacy/conversion_tbl_generic.h"

class CConversionAssignRule;
class CConversionDefectActionRules;
class CConversionUserDisplaySettings;
class CReport;
class CReportSorting;

// ---- Unchanged tables ----

using CCbDb5TblEmailTemplate = CCbDb4TblEmailTemplate;
using CCbDb5TblDefect = CCbDb4TblDefect;
using CCbDb5TblDefectEvent = CCbDb4TblDefectEvent;
using CCbDb5TblAssignmentEvent = CCbDb4TblAssignmentEvent;
using CCbDb5TblReopenEvent = CCbDb4TblReopenEvent;
using CCbDb5TblCommentEvent = CCbDb4TblCommentEvent;
using CCbDb5TblReleaseNoteEvent = CCbDb4TblReleaseNoteEvent;
using CCbDb5TblReleaseToTestEvent = CCbDb4TblReleaseToTestEvent;
using CCbDb5TblEstimatedEvent = CCbDb4TblEstimatedEvent;
using CCbDb5TblFixedEvent = CCbDb4TblFixedEvent;
using CCbDb5TblVerifyEvent = CCbDb4TblVerifyEvent;
using CCbDb5TblClosedEvent = CCbDb4TblClosedEvent;
using CCbDb5TblDefectLog = CCbDb4TblDefectLog;
using CCbDb5TblReportedBy = CCbDb4TblReportedBy;
using CCbDb5TblCustomFieldValue = CCbDb4TblCustomFieldValue;
using CCbDb5TblCustomFieldDefinition = CCbDb4TblCustomFieldDefinition;
using CCbDb5TblCustomFieldItem = CCbDb4TblCustomFieldItem;
using CCbDb5TblFieldDefault = CCbDb4TblFieldDefault;
using CCbDb5TblFieldItem = CCbDb4TblFieldItem;
using CCbDb5TblFieldDefectType = CCbDb4TblFieldDefectType;
using CCbDb5TblFieldResolution = CCbDb4TblFieldResolution;
using CCbDb5TblFieldFixedResolution = CCbDb4TblFieldFixedResolution;
using CCbDb5TblFieldPriority = CCbDb4TblFieldPriority;
using CCbDb5TblFieldSeverity = CCbDb4TblFieldSeverity;
using CCbDb5TblFieldProduct = CCbDb4TblFieldProduct;
using CCbDb5TblFieldDisposition = CCbDb4TblFieldDisposition;
using CCbDb5TblFieldReproduced = CCbDb4TblFieldReproduced;
using CCbDb5TblFieldComponent = CCbDb4TblFieldComponent;
using CCbDb5TblFieldVersion = CCbDb4TblFieldVersion;
using CCbDb5TblFileAttachment = CCbDb4TblFileAttachment;
using CCbDb5TblFilter = CCbDb4TblFilter;
using CCbDb5TblFilterDisplayLine = CCbDb4TblFilterDisplayLine;
using CCbDb5TblListWinColAttribute = CCbDb4TblListWinColAttribute;
using CCbDb5TblReportIdTbl = CCbDb4TblReportIdTbl;
using CCbDb5TblSystemConfiguration = CCbDb4TblSystemConfiguration;
using CCbDb5TblTask = CCbDb4TblTask;
using CCbDb5TblUser = CCbDb4TblUser;
using CCbDb5TblUserSettings = CCbDb4TblUserSettings;
using CCbDb5TblUserGroup = CCbDb4TblUserGroup;
using CCbDb5TblFieldRelationship = CCbDb4TblFieldRelationship;
using CCbDb5TblSCCFile = CCbDb4TblSCCFile;
using CCbDb5TblSCCIProjects = CCbDb4TblSCCIProjects;
using CCbDb5TblFieldDisplayName = CCbDb4TblFieldDisplayName;

// ---- Layouts (each array ends with an entry without a name) ----

extern const nbcb::FIELD4INFO kVer50DetailReportFields[];
extern const nbcb::FIELD4INFO kVer50DistributionReportFields[];
extern const nbcb::FIELD4INFO kVer50ListReportFields[];
extern const nbcb::FIELD4INFO kVer50TrendReportFields[];
extern const nbcb::FIELD4INFO kVer50ListWinAttributeFields[];
extern const nbcb::FIELD4INFO kVer50AutoAssignFields[];
// tRecordId, tDAType.
extern const nbcb::TAG4INFO kVer50AutoAssignTags[];

// ---- Reports ----

// The five style-sheet columns every 5.0 report table gained, on top of the
// report class of the format before (which reads the shared Name, Title,
// idOwner and AccessStat).
template <class Before>
class CCbDb5TblReport : public Before {
public:
    bool BindFields() override {
        bool ok = this->BindField(m_fldStyleName, "StyleName");
        ok = this->BindField(m_fldStyleDir, "StyleDir") && ok;
        ok = this->BindField(m_fldStylRepTyp, "StylRepTyp") && ok;
        ok = this->BindField(m_fldStylScope, "StylScope") && ok;
        ok = this->BindField(m_fldStylDtPrv, "StylDtPrv") && ok;
        return Before::BindFields() && ok;
    }

protected:
    // The style sheet as stored: name, folder, report kind, scope and data
    // provider (the last three narrowed to 16 bits).
    void ReadStyleSheet(CReport& report);
    // The four sort columns of RPDETL, RPDIST and RPLIST: the sort fields as
    // stored (old field codes) and the two orders; nothing for a report
    // without a sorting.
    bool BindSortFields();
    void ReadSorting(CReportSorting* sorting);

    CNBField4 m_fldStyleName;
    CNBField4 m_fldStyleDir;
    CNBField4 m_fldStylRepTyp;
    CNBField4 m_fldStylScope;
    CNBField4 m_fldStylDtPrv;
    CNBField4 m_fldSortPrimary;
    CNBField4 m_fldSortSecondary;
    CNBField4 m_fldSortPrimaryOrder;
    CNBField4 m_fldSortSecondaryOrder;
};

// RPDETL with the style sheet and the sorting.
class CCbDb5TblDetailReport : public CCbDb5TblReport<CCbDb4TblDetailReport> {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // A ShowList over 4000 characters refuses the row with its Error.
    bool ReadRecord(CDetailReport& report, CVerIndependentNimbraProDB& driver);
};

// RPDIST with the style sheet, the filter, the axes, the sorting, the
// excluded columns and the records per page.
class CCbDb5TblDistributionReport : public CCbDb5TblReport<CCbDb4TblDistributionReport> {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // An ExclCols over 4000 characters refuses the row with its Error.
    bool ReadRecord(CDistribReport& report, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldFilter;
    CNBField4 m_fldXAxis;
    CNBField4 m_fldYAxis;
    CNBField4Memo m_fldExclCols;
    CNBField4 m_fldRecPerPg;
};

// RPLIST with the style sheet, the sorting and the records per page.
class CCbDb5TblListReport : public CCbDb5TblReport<CCbDb4TblListReport> {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // A ShowList over 4000 characters refuses the row with its Error; the
    // shown fields stay old field codes (the driver maps them).
    bool ReadRecord(CListReport& report, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldRecPerPg;
};

// RPTREND with the style sheet, the two state flags, the excluded columns
// and the records per page.
class CCbDb5TblTrendReport : public CCbDb5TblReport<CCbDb4TblTrendReport> {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // An ExclCols over 4000 characters refuses the row with its Error.
    bool ReadRecord(CTrendReport& report, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldIncAllSts;
    CNBField4 m_fldIncTotOp;
    CNBField4Memo m_fldExclCols;
    CNBField4 m_fldRecPerPg;
};

// RPCHRT: the charts of distribution and trend reports, found by reading
// the whole table (no tag on ChrtRptID).
class CCbDb5TblReportChart : public CCbDb6TblReportChart {
public:
    // A chart from the current row appended to the report's charts; false
    // without a report or when the chart cannot be read.
    virtual bool AddChartToReport(CGraphingReport* report);
    // Every live row of the report: true without a report, false (nothing
    // read) when the report holds charts already, when a chart fails (those
    // before it stay) or the walk fails.
    bool ReadReportCharts(CGraphingReport* report);
};

// RPFRMT: the column formats of list reports, found by reading the whole
// table.
class CCbDb5TblReportFormat : public CCbDb6TblReportFormat {
public:
    // The current row as the current RPFRMT table maps it; FrmtFldID stays
    // an old field code.
    bool ReadRecord(CReportColumnFormat* format);
    // False without a report or its format list, or when the row fails.
    virtual bool AddColumnFormatToReport(CListReport* report);
    // The report's formats replaced by those of its live rows: true without
    // a format list, false when a format fails or the walk fails.
    bool ReadReportColumnFormats(CListReport* report);
};

// ---- List windows ----

// WININFO with QuickLinks.
class CCbDb5TblListWinAttribute : public CCbDb4TblListWinAttribute {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The 4.0 values of the row's list window and its quick-links value; a
    // list id the settings do not hold changes nothing.
    bool ReadRecord(CConversionUserDisplaySettings& settings);
    // Every live row of the user through ReadRecord (the shared list-window
    // walk reads the 4.0 values only); false when a seek fails.
    bool ReadRowsOfUser(int32_t userId, CConversionUserDisplaySettings& settings);

protected:
    CNBField4 m_fldQuickLinks;
};

// ---- Auto-assignment ----

// AUTOASGN: the rules of the automatic assignment, one row per rule.
class CCbDb5TblAutoAssign : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // Record id, Order, RuleName, idFilter, AAType and DAType (each 16-bit,
    // sign-extended), idUser and Disable as the rule's flag; false without a
    // rule.
    bool ReadRecord(CConversionAssignRule* rule);

protected:
    CNBField4 m_fldOrder;
    CNBField4 m_fldRuleName;
    CNBField4 m_fldFilter;
    CNBField4 m_fldAAType;
    CNBField4 m_fldUser;
    CNBField4 m_fldDAType;
    CNBField4 m_fldDisable;
    nbcb::TAG4* m_pTagDAType = nullptr;
};

// Files every live AUTOASGN rule under its action kind: order -1 becomes
// the kind's default rule (the list marked as having one), any other order
// joins the kind's rules. A second default rule of one kind or a kind
// outside 0..7 logs "Error reading auto assign rules", drops the rule and
// makes the answer false; the walk goes on.
bool ReadVer50DefectActionRules(CVerIndependentNimbraProDB& driver, CCbDb5TblAutoAssign& table,
                                CConversionDefectActionRules& rules);
