/*
 * Loads rows of an older project's report, list-window and assignment-rule tables into the objects
 * the program works with. Each table class hands its name, column layout and keys to the generic
 * Initialize, ties its field members to columns in BindFields, and then copies the current row in
 * ReadRecord. The members have to be bound before a row is read, because ReadRecord goes through
 * them. The table's current row is the shared state: the walking functions move it, and the
 * readers take whatever row it stands on. Failures travel up as a false result, and the Top/Skip
 * walks also turn exceptions into false.
 */
#include "server/legacy/ver50_tables.h"

#include <memory>
#include <utility>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/rules/conversion_assign_rule.h"
#include "model/users/display_settings.h"
#include "server/legacy/pro_db_reader.h"

using nbcb::FIELD4INFO;
using nbcb::TAG4INFO;

namespace nb_ver50_tables {

constexpr int16_t kUniqueKey50 = -340;
// Terminator for the column arrays. It must stay the last entry of each layout, since the arrays
// are passed on without a length.
constexpr FIELD4INFO kFieldsEnd50 = {nullptr, 0, 0, 0, 0};
constexpr TAG4INFO kTagsEnd50 = {nullptr, nullptr, nullptr, 0, 0};
constexpr TAG4INFO kRecordIdKey50 = {"tRecordId", "idRecord", nullptr, kUniqueKey50, 0};

// Shared by the four report tables, whose only key is the record id.
const TAG4INFO kRecordIdKeys50[] = {kRecordIdKey50, kTagsEnd50};

// Keeps the low 16 bits of the stored number, with sign: 12 stays 12, 65535 becomes -1 and 70000
// becomes 4464. Columns such as StylDtPrv are 10 digits wide, so a large stored value changes here
// without an error.
int16_t NarrowVer50(CNBField4& field) {
    return static_cast<int16_t>(field.GetLong());
}

}  // namespace nb_ver50_tables

using namespace nb_ver50_tables;

// The report tables: the 4.0 columns with the five style-sheet columns at
// 6 to 10 and the new columns at the end.
#define NB_VER50_REPORT_FIELDS                                                                     \
    {"idRecord", 'N', 10, 0, 0}, {"Name", 'C', 32, 0, 0}, {"Title", 'C', 255, 0, 0},               \
        {"idOwner", 'N', 10, 0, 0}, {"AccessStat", 'N', 1, 0, 0}, {"StyleName", 'C', 255, 0, 0},   \
        {"StyleDir", 'C', 255, 0, 0}, {"StylRepTyp", 'N', 2, 0, 0}, {"StylScope", 'N', 2, 0, 0}, { \
        "StylDtPrv", 'N', 10, 0, 0                                                                 \
    }
// Kept apart from the common report columns because RPTREND has no sort columns; the other three
// report layouts use both macros.
#define NB_VER50_SORT_FIELDS                                                                      \
    {"SrtPrFldID", 'N', 10, 0, 0}, {"SrtScFldID", 'N', 10, 0, 0}, {"SrtPrOrder", 'N', 2, 0, 0}, { \
        "SrtScOrder", 'N', 2, 0, 0                                                                \
    }

const FIELD4INFO kVer50DetailReportFields[] = {
    NB_VER50_REPORT_FIELDS,       {"BrkAftItem", 'L', 1, 0, 0},
    {"TypeToShow", 'N', 2, 0, 0}, {"PrintAll", 'L', 1, 0, 0},
    {"idFilter", 'N', 10, 0, 0},  {"ShowList", 'M', 10, 0, 0},
    NB_VER50_SORT_FIELDS,         kFieldsEnd50};
// The filter, both axes, the sort columns, ExclCols and RecPerPg are bound by the 5.0 class
// itself; the other columns are left to the classes it derives from.
const FIELD4INFO kVer50DistributionReportFields[] = {
    NB_VER50_REPORT_FIELDS,       {"ReportOn", 'N', 2, 0, 0},   {"UserAction", 'N', 2, 0, 0},
    {"ReprtByFld", 'N', 2, 0, 0}, {"StatsByFld", 'N', 2, 0, 0}, {"datePrFrom", 'T', 8, 0, 0},
    {"datePrThru", 'T', 8, 0, 0}, {"IncTotals", 'L', 1, 0, 0},  {"idFilter", 'N', 10, 0, 0},
    {"XAxisFldID", 'N', 5, 0, 0}, {"YAxisFldID", 'N', 5, 0, 0}, NB_VER50_SORT_FIELDS,
    {"ExclCols", 'M', 10, 0, 0},  {"RecPerPg", 'N', 53, 0, 0},  kFieldsEnd50};
const FIELD4INFO kVer50ListReportFields[] = {
    NB_VER50_REPORT_FIELDS,       {"GridLines", 'L', 1, 0, 0},
    {"TypeToShow", 'N', 2, 0, 0}, {"ShowList", 'M', 10, 0, 0},
    {"idFilter", 'N', 10, 0, 0},  NB_VER50_SORT_FIELDS,
    {"RecPerPg", 'N', 53, 0, 0},  kFieldsEnd50};
// The one report layout without the sort columns, so its class must not bind or read the inherited
// sort members.
const FIELD4INFO kVer50TrendReportFields[] = {
    NB_VER50_REPORT_FIELDS,       {"datePrFrom", 'T', 8, 0, 0},
    {"datePrThru", 'T', 8, 0, 0}, {"PerdUnits", 'N', 2, 0, 0},
    {"IncTotals", 'L', 1, 0, 0},  {"ReportOn", 'N', 2, 0, 0},
    {"DefEvtRept", 'N', 2, 0, 0}, {"SecndField", 'N', 2, 0, 0},
    {"idFilter", 'N', 10, 0, 0},  {"IncAllSts", 'L', 1, 0, 0},
    {"IncTotOp", 'L', 1, 0, 0},   {"ExclCols", 'M', 10, 0, 0},
    {"RecPerPg", 'N', 53, 0, 0},  kFieldsEnd50};
const FIELD4INFO kVer50ListWinAttributeFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0},     {"idList", 'N', 10, 0, 0},
    {"PriSort", 'N', 5, 0, 0},   {"SecSort", 'N', 5, 0, 0},     {"SortOrder", 'N', 1, 0, 0},
    {"Filter", 'N', 10, 0, 0},   {"QuickLinks", 'N', 10, 0, 0}, kFieldsEnd50};
// Order is a signed number: -1 marks the default rule of an action kind, as
// ReadVer50DefectActionRules tests.
const FIELD4INFO kVer50AutoAssignFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Order", 'N', 10, 0, 0},  {"RuleName", 'C', 100, 0, 0},
    {"idFilter", 'N', 10, 0, 0}, {"AAType", 'N', 3, 0, 0},  {"idUser", 'N', 10, 0, 0},
    {"DAType", 'N', 3, 0, 0},    {"Disable", 'L', 1, 0, 0}, kFieldsEnd50};

#undef NB_VER50_REPORT_FIELDS
#undef NB_VER50_SORT_FIELDS

// Several rules may share one DAType, so unlike the record id this tag does not carry the
// unique-key value.
const TAG4INFO kVer50AutoAssignTags[] = {
    kRecordIdKey50, {"tDAType", "DAType", nullptr, 0, 0}, kTagsEnd50};

// ---- Reports ----

template <class Before>
void CCbDb5TblReport<Before>::ReadStyleSheet(CReport& report) {
    CNBString text;
    // A reference into the report, so the setters below change the report's own style sheet and
    // nothing has to be stored back.
    CStyleSheet& sheet = report.GetStyleSheet();
    sheet.SetStyleName(CCbDbConversionTblGeneric::ReadText(m_fldStyleName, text));
    sheet.SetStyleDir(CCbDbConversionTblGeneric::ReadText(m_fldStyleDir, text));
    sheet.SetReportKind(NarrowVer50(m_fldStylRepTyp));
    sheet.SetScope(NarrowVer50(m_fldStylScope));
    sheet.SetDataProvider(NarrowVer50(m_fldStylDtPrv));
}

// Not called by the template's own BindFields, because the trend table lacks these columns; a
// class whose table has them must call it before ReadSorting.
template <class Before>
bool CCbDb5TblReport<Before>::BindSortFields() {
    // The base class depends on the template parameter, so its members are found only through
    // this->. Each later bind stands to the left of "&& ok", which makes it run even after an
    // earlier one failed.
    bool ok = this->BindField(m_fldSortPrimary, "SrtPrFldID");
    ok = this->BindField(m_fldSortSecondary, "SrtScFldID") && ok;
    ok = this->BindField(m_fldSortPrimaryOrder, "SrtPrOrder") && ok;
    return this->BindField(m_fldSortSecondaryOrder, "SrtScOrder") && ok;
}

// The two sort fields keep their full 32-bit codes, while the two orders are narrowed to 16 bits.
// A report without a sorting is accepted and left as it is.
template <class Before>
void CCbDb5TblReport<Before>::ReadSorting(CReportSorting* sorting) {
    if (sorting == nullptr) {
        return;
    }
    sorting->SetPrimaryField(m_fldSortPrimary.GetLong());
    sorting->SetSecondaryField(m_fldSortSecondary.GetLong());
    sorting->SetPrimaryOrder(NarrowVer50(m_fldSortPrimaryOrder));
    sorting->SetSecondaryOrder(NarrowVer50(m_fldSortSecondaryOrder));
}

// The template's reading functions are defined in this .cpp, so they exist for other files only
// through these instantiations. Using the template over a further base class needs a line here, or
// linking fails.
template class CCbDb5TblReport<CCbDb4TblDetailReport>;
template class CCbDb5TblReport<CCbDb4TblDistributionReport>;
template class CCbDb5TblReport<CCbDb4TblListReport>;
template class CCbDb5TblReport<CCbDb4TblTrendReport>;

// The override hides the four-argument overload, hence the qualified call. It goes straight to the
// generic class, so the table is set up with the 5.0 layout and not through the 4.0 Initialize.
bool CCbDb5TblDetailReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPDETL", kVer50DetailReportFields,
                                       kRecordIdKeys50);
}

bool CCbDb5TblDetailReport::BindFields() {
    const bool ok = BindSortFields();
    // Binds the style-sheet columns and then, through the template, those of the 4.0 class. It is
    // called before ok is tested, so a missing sort column does not keep the others from being
    // bound.
    return CCbDb5TblReport::BindFields() && ok;
}

bool CCbDb5TblDetailReport::ReadRecord(CDetailReport& report, CVerIndependentNimbraProDB& driver) {
    // The driver is passed on for the ShowList check. When the 4.0 part refuses the row, neither
    // style sheet nor sorting is touched.
    if (!CCbDb4TblDetailReport::ReadRecord(report, driver)) {
        return false;
    }
    ReadStyleSheet(report);
    ReadSorting(report.GetSorting());
    return true;
}

bool CCbDb5TblDistributionReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPDIST", kVer50DistributionReportFields,
                                       kRecordIdKeys50);
}

bool CCbDb5TblDistributionReport::BindFields() {
    bool ok = BindField(m_fldFilter, "idFilter");
    ok = BindField(m_fldXAxis, "XAxisFldID") && ok;
    ok = BindField(m_fldYAxis, "YAxisFldID") && ok;
    ok = BindSortFields() && ok;
    ok = BindMemoField(m_fldExclCols, "ExclCols") && ok;
    ok = BindField(m_fldRecPerPg, "RecPerPg") && ok;
    return CCbDb5TblReport::BindFields() && ok;
}

bool CCbDb5TblDistributionReport::ReadRecord(CDistribReport& report,
                                             CVerIndependentNimbraProDB& driver) {
    // Read before anything is written to the report, so a refused ExclCols leaves the report
    // unchanged. The record id goes along to complete the message.
    std::unique_ptr<CAdvDynamicArray> excluded =
        ReadVer20IdListMemo(m_fldExclCols, driver,
                            "The project can not be upgraded because the following record ID in "
                            "the Distribution Report table has an Excluded Columns field with more "
                            "than 4K of data: ",
                            GetRecordID());
    // A null list means the memo was refused, and the short circuit then skips the 4.0 read as
    // well.
    if (!excluded || !CCbDb4TblDistributionReport::ReadRecord(report)) {
        return false;
    }
    ReadStyleSheet(report);
    report.SetFilterId(m_fldFilter.GetLong());
    report.SetXAxisField(NarrowVer50(m_fldXAxis));
    report.SetYAxisField(NarrowVer50(m_fldYAxis));
    ReadSorting(report.GetSorting());
    // Ownership of the list passes to the report; excluded must not be used after this line.
    report.SetExcludedColumns(std::move(excluded));
    report.SetRecordsPerPage(NarrowVer50(m_fldRecPerPg));
    return true;
}

bool CCbDb5TblListReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPLIST", kVer50ListReportFields, kRecordIdKeys50);
}

bool CCbDb5TblListReport::BindFields() {
    bool ok = BindSortFields();
    ok = BindField(m_fldRecPerPg, "RecPerPg") && ok;
    return CCbDb5TblReport::BindFields() && ok;
}

bool CCbDb5TblListReport::ReadRecord(CListReport& report, CVerIndependentNimbraProDB& driver) {
    // Has to come before the setters below, so that the grid lines stored in the row replace
    // whatever the 4.0 read left in the report.
    if (!CCbDb4TblListReport::ReadRecord(report, driver, false)) {
        return false;
    }
    // 5.0 keeps its grid lines and formats of its own (RPFRMT): the upgrade
    // form of the earlier formats does not apply.
    report.SetGridLines(m_fldGridLines.GetLogical());
    ReadStyleSheet(report);
    ReadSorting(report.GetSorting());
    report.SetRecordsPerPage(NarrowVer50(m_fldRecPerPg));
    return true;
}

bool CCbDb5TblTrendReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPTREND", kVer50TrendReportFields,
                                       kRecordIdKeys50);
}

// Leaves the inherited sort members unbound, as RPTREND has no such columns; ReadRecord
// accordingly never calls ReadSorting.
bool CCbDb5TblTrendReport::BindFields() {
    bool ok = BindField(m_fldIncAllSts, "IncAllSts");
    ok = BindField(m_fldIncTotOp, "IncTotOp") && ok;
    ok = BindMemoField(m_fldExclCols, "ExclCols") && ok;
    ok = BindField(m_fldRecPerPg, "RecPerPg") && ok;
    return CCbDb5TblReport::BindFields() && ok;
}

bool CCbDb5TblTrendReport::ReadRecord(CTrendReport& report, CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CAdvDynamicArray> excluded =
        ReadVer20IdListMemo(m_fldExclCols, driver,
                            "The project can not be upgraded because the following record ID in "
                            "the Trend Report table has a Excluded Columns field with more than 4K "
                            "of data: ",
                            GetRecordID());
    // Same order as for the distribution report: the memo first, then the 4.0 columns, so an
    // oversized list stops the row before the report is changed.
    if (!excluded || !CCbDb4TblTrendReport::ReadRecord(report)) {
        return false;
    }
    ReadStyleSheet(report);
    report.SetIncludeAllStates(m_fldIncAllSts.GetLogical());
    report.SetIncludeOpenAtStart(m_fldIncTotOp.GetLogical());
    report.SetExcludedColumns(std::move(excluded));
    report.SetRecordsPerPage(NarrowVer50(m_fldRecPerPg));
    return true;
}

// ---- RPCHRT, RPFRMT ----

bool CCbDb5TblReportChart::AddChartToReport(CGraphingReport* report) {
    // The per-row step of ReadReportCharts; being virtual, it lets a derived class change how a
    // row becomes a chart without repeating the walk.
    return AppendCurrentRecord(report);
}

bool CCbDb5TblReportChart::ReadReportCharts(CGraphingReport* report) {
    if (report == nullptr) {
        return true;
    }
    // Guards against loading the same charts twice: once a call has added charts, a second call
    // for that report returns false instead of appending duplicates.
    if (report->GetChartList().GetCount() != 0) {
        return false;
    }
    try {
        const int32_t reportId = report->GetRecordID();
        for (Top(); !Eof(); Skip(1)) {
            // The order of the tests matters: deleted rows are passed over first, and only a row
            // of this report reaches AddChartToReport. A row of another report therefore cannot
            // make the walk fail.
            if (!IsDeleted() && LongOf("ChrtRptID") == reportId && !AddChartToReport(report)) {
                return false;
            }
        }
        return true;
    } catch (...) {
        // An exception is not logged here; the caller only sees false, and charts added before it
        // remain in the report.
        return false;
    }
}

bool CCbDb5TblReportFormat::ReadRecord(CReportColumnFormat* format) {
    return ReadColumnFormat(format);
}

bool CCbDb5TblReportFormat::AddColumnFormatToReport(CListReport* report) {
    return AppendCurrentRecord(report);
}

bool CCbDb5TblReportFormat::ReadReportColumnFormats(CListReport* report) {
    if (report == nullptr || report->GetColumnFormatList() == nullptr) {
        return true;
    }
    try {
        // Unlike the charts, existing formats are deleted first, so repeating the call gives the
        // same list rather than duplicates. The old formats are gone even if the walk then fails,
        // which leaves only the rows read so far.
        report->GetColumnFormatList()->EmptyListAndDeleteContents();
        const int32_t reportId = report->GetRecordID();
        for (Top(); !Eof(); Skip(1)) {
            // RPFRMT names its report id column ChrtRptID too, the same as RPCHRT.
            if (!IsDeleted() && LongOf("ChrtRptID") == reportId &&
                !AddColumnFormatToReport(report)) {
                return false;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

// ---- WININFO ----

bool CCbDb5TblListWinAttribute::Initialize(CCurrentDBConnectionMgr* manager) {
    // The columns are the 5.0 ones, but the keys are still those of the 2.0 table.
    return CCbDbTblGeneric::Initialize(manager, "WININFO", kVer50ListWinAttributeFields,
                                       kVer20ListWinAttributeTags);
}

bool CCbDb5TblListWinAttribute::BindFields() {
    const bool ok = BindField(m_fldQuickLinks, "QuickLinks");
    return CCbDb4TblListWinAttribute::BindFields() && ok;
}

bool CCbDb5TblListWinAttribute::ReadRecord(CConversionUserDisplaySettings& settings) {
    if (!CCbDb4TblListWinAttribute::ReadRecord(settings)) {
        return false;
    }
    // The value is filed under the row's list id, read through the field member that the 4.0 class
    // binds. It follows the 4.0 read, so a row refused there sets no quick links.
    settings.SetQuickLinks(m_fldList.GetLong(), m_fldQuickLinks.GetLong());
    return true;
}

bool CCbDb5TblListWinAttribute::ReadRowsOfUser(int32_t userId,
                                               CConversionUserDisplaySettings& settings) {
    bool found = false;
    // Two separate answers: the return value tells whether the seek worked, found whether the user
    // has a row. A user without rows thus skips the loop and yields true.
    if (!SeekByKey(GetUserTag(), userId, found)) {
        return false;
    }
    while (found) {
        // A deleted row is not read, but the loop must still reach the seek below. Jumping back
        // from here would test the same row forever.
        if (!IsDeleted() && !ReadRecord(settings)) {
            return false;
        }
        // Moves on to the user's next row and updates found, which ends the loop. With three rows
        // of which the second is deleted, the first and third are read and the result is true.
        if (!SeekToNextRecord(userId, found)) {
            return false;
        }
    }
    return true;
}

// ---- AUTOASGN ----

bool CCbDb5TblAutoAssign::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "AUTOASGN", kVer50AutoAssignFields,
                                       kVer50AutoAssignTags);
}

bool CCbDb5TblAutoAssign::BindFields() {
    // The tag is bound along with the fields, and a missing one makes the result false just as a
    // missing column does.
    bool ok = BindTag(m_pTagDAType, "tDAType");
    ok = BindField(m_fldOrder, "Order") && ok;
    ok = BindField(m_fldRuleName, "RuleName") && ok;
    ok = BindField(m_fldFilter, "idFilter") && ok;
    ok = BindField(m_fldAAType, "AAType") && ok;
    ok = BindField(m_fldUser, "idUser") && ok;
    ok = BindField(m_fldDAType, "DAType") && ok;
    return BindField(m_fldDisable, "Disable") && ok;
}

bool CCbDb5TblAutoAssign::ReadRecord(CConversionAssignRule* rule) {
    if (rule == nullptr) {
        return false;
    }
    CNBString text;
    rule->SetRecordID(GetRecordID());
    rule->SetOrder(m_fldOrder.GetLong());
    rule->SetName(ReadText(m_fldRuleName, text));
    rule->SetFilterId(m_fldFilter.GetLong());
    // AAType and DAType are three characters wide, so narrowing to 16 bits cannot alter a value
    // that fits the column.
    rule->SetAssignMode(NarrowVer50(m_fldAAType));
    rule->SetUserId(m_fldUser.GetLong());
    rule->SetActionKind(NarrowVer50(m_fldDAType));
    rule->SetFlag(m_fldDisable.GetLogical());
    return true;
}

// Expects rule lists not yet marked as having a default; a list marked by an earlier call would
// refuse its default rule. False does not mean that nothing was loaded, as the good rules stay
// filed.
bool ReadVer50DefectActionRules(CVerIndependentNimbraProDB& driver, CCbDb5TblAutoAssign& table,
                                CConversionDefectActionRules& rules) {
    bool ok = true;
    try {
        for (table.Top(); !table.Eof(); table.Skip(1)) {
            if (table.IsDeleted()) {
                continue;
            }
            // A new rule for each row, owned here until it is moved into a list; on the other
            // paths it is freed at the end of the pass.
            auto rule = std::make_unique<CConversionAssignRule>();
            if (!table.ReadRecord(rule.get())) {
                ok = false;
                continue;
            }
            CConversionAssignRuleList* list = rules.GetList(rule->GetActionKind());
            // Taken before the rule is moved away, since the rule pointer is empty afterwards.
            const bool isDefault = rule->GetOrder() == -1;
            // The null test must come first because GetMarked needs a list. For one kind with
            // orders -1, 0, -1, 1, the first becomes the default, 0 and 1 are added, and the
            // second -1 is logged and dropped, so the answer is false.
            if (list == nullptr || (isDefault && list->GetMarked())) {
                driver.LogUpgradeMessage(kLogError, "Error reading auto assign rules");
                ok = false;
            } else if (isDefault) {
                list->SetDefaultRule(std::move(rule));
                // The mark is what the test above relies on to recognise a second default rule;
                // without it the later one would replace the first unnoticed.
                list->SetMarked(true);
            } else {
                list->AddRule(std::move(rule));
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CVer50NimbraProDB::ReadDefectActionRules", 0,
                           driver.GetDirectory().GetText());
        // An exception ends the walk, unlike a bad rule, which is only skipped. Rules filed before
        // it stay in their lists.
        return false;
    }
    return ok;
}
