/*
 * Defines the column layouts of the tables that 4.0 changed or added, and reads their current rows
 * into model objects. Initialize passes on a table's name, layout and tags, BindFields ties the
 * columns to field members, and ReadRecord takes its values through those members, so the calls
 * have to come in that order. A changed table lets its 3.0 base class do the shared part and adds
 * only its new columns. Relationship rules are stored as text and go through a small parser, which
 * can also be called without a table.
 */
#include "server/legacy/ver40_tables.h"

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/fields/field_display_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/scc_file_record.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"
#include "serverbase/tables/tbl_generic.h"
#include "serverbase/tables/user_tables.h"

namespace nb_ver40_tables {

using nbcb::FIELD4INFO;
using nbcb::TAG4INFO;

constexpr int16_t kUnique = -340;
// WithAddedColumns walks a layout until it meets a null name, so an array without this last entry
// would be read past its end.
constexpr FIELD4INFO kEnd = {nullptr, 0, 0, 0, 0};

// A column the 4.0 layout adds after the named one (several after one
// column follow it in their order here).
struct CAddedColumn {
    // Compared exactly with the names of the base layout, never with those of added columns. An
    // entry whose name matches none of them adds nothing.
    const char* pszAfter;
    FIELD4INFO column;
};

// An older layout with columns added; ends with an entry without a name.
std::vector<FIELD4INFO> WithAddedColumns(const FIELD4INFO* base,
                                         std::initializer_list<CAddedColumn> added) {
    std::vector<FIELD4INFO> layout;
    for (const FIELD4INFO* field = base; field->name != nullptr; ++field) {
        layout.push_back(*field);
        // The inner loop does not stop at the first match, so several columns can follow one base
        // column. The six entries after AftDefAdd come out in the order in which they are listed.
        for (const CAddedColumn& column : added) {
            if (std::string_view(column.pszAfter) == field->name) {
                layout.push_back(column.column);
            }
        }
    }
    layout.push_back(kEnd);
    return layout;
}

const FIELD4INFO* DefectFields() {
    // Built on the first call and never changed afterwards, so the pointer returned stays valid
    // for later calls.
    static const std::vector<FIELD4INFO> layout =
        WithAddedColumns(kVer30DefectFields, {{"Workaround", {"idTicket", 'N', 10, 0, 0}}});
    return layout.data();
}

const FIELD4INFO* TrendReportFields() {
    static const std::vector<FIELD4INFO> layout =
        WithAddedColumns(kVer20TrendReportFields, {{"SecndField", {"idFilter", 'N', 10, 0, 0}}});
    return layout.data();
}

const FIELD4INFO* UserSettingsFields() {
    // The SCCIUname to WebTzOff entries all name AftDefAdd, because an added column cannot serve
    // as the place for the next one.
    static const std::vector<FIELD4INFO> layout =
        WithAddedColumns(kVer30UserSettingsFields, {{"GrayClosed", {"WarnFldRel", 'L', 1, 0, 0}},
                                                    {"AftDefAdd", {"SCCIUname", 'C', 64, 0, 0}},
                                                    {"AftDefAdd", {"SCCIPwd", 'C', 177, 0, 0}},
                                                    {"AftDefAdd", {"ProjName", 'C', 255, 0, 0}},
                                                    {"AftDefAdd", {"DBPath", 'C', 255, 0, 0}},
                                                    {"AftDefAdd", {"WebTzOpt", 'N', 1, 0, 0}},
                                                    {"AftDefAdd", {"WebTzOff", 'N', 6, 0, 0}}});
    return layout.data();
}

constexpr FIELD4INFO kFieldRelationshipFields[] = {{"idRecord", 'N', 10, 0, 0},
                                                   {"idParent", 'N', 10, 0, 0},
                                                   {"idChild", 'N', 10, 0, 0},
                                                   {"Rules", 'M', 10, 0, 0},
                                                   kEnd};

constexpr FIELD4INFO kSccFileFields[] = {{"idRecord", 'N', 10, 0, 0},  {"idDefRec", 'N', 10, 0, 0},
                                         {"FileName", 'C', 255, 0, 0}, {"FixedRev", 'C', 255, 0, 0},
                                         {"dateFixed", 'T', 8, 0, 0},  kEnd};
// tDefRecId is not declared with kUnique, since one issue may have several file rows.
constexpr TAG4INFO kSccFileTags[] = {{"tRecordId", "idRecord", nullptr, kUnique, 0},
                                     {"tDefRecId", "idDefRec", nullptr, 0, 0},
                                     {nullptr, nullptr, nullptr, 0, 0}};

constexpr FIELD4INFO kSccProjectFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"ProjPath", 'M', 10, 0, 0}, kEnd};

constexpr FIELD4INFO kDisplayNameFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Display", 'C', 255, 0, 0}, kEnd};

// The longest project path the current table takes without a Warning.
constexpr int32_t kLongestProjectPath = 4000;

// A decimal number with an optional sign at the position, held at the ends
// of 32 bits, read as atoi reads it. False, leaving the position, for a 0
// that does not start with the digit 0 (no digits, or "+0").
bool ReadRuleNumber(const char* text, int32_t length, int32_t& position, int32_t& value) {
    // Works on a copy, so that the caller's position moves only when a number has been read.
    int32_t at = position;
    bool negative = false;
    if (at < length && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t number = 0;
    for (; at < length && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
        // Once the number is past INT32_MAX, further digits are consumed but no longer added. The
        // largest value reached is 2147483647 * 10 + 9, which fits into 64 bits, so no length of
        // text can overflow it. For example, 99999999999 stops growing at 9999999999 and ends as
        // 2147483647.
        if (number <= INT32_MAX) {
            number = number * 10 + (text[at] - '0');
        }
    }
    // Looks at the first character and not at the one after the sign: \"0\" passes, while \"+0\",
    // \"-\" and \"x\" are refused. The caller must make sure that position is below length.
    if (number == 0 && text[position] != '0') {
        return false;
    }
    // The sign is applied before the limits, so that -2147483648 is reached exactly and not cut to
    // -2147483647.
    number = negative ? -number : number;
    value = static_cast<int32_t>(number < INT32_MIN ? INT32_MIN
                                                    : (number > INT32_MAX ? INT32_MAX : number));
    position = at;
    return true;
}

}  // namespace nb_ver40_tables

// ---- DEFECTS ----

bool CCbDb4TblDefect::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "DEFECTS", nb_ver40_tables::DefectFields(),
                                       kVer20DefectTags);
}

bool CCbDb4TblDefect::BindFields() {
    // Its result is kept while the base class binds its own columns. The base call stands to the
    // left of && so that it runs even after a failure here.
    const bool ok = BindField(m_fldTicket, "idTicket");
    return CCbDb3TblDefect::BindFields() && ok;
}

bool CCbDb4TblDefect::ReadRecord(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    // The base read comes first, and if it fails the ticket id of the issue is left untouched.
    if (!CCbDb3TblDefect::ReadRecord(issue, driver)) {
        return false;
    }
    issue.SetTicketID(m_fldTicket.GetLong());
    return true;
}

// ---- RPTREND ----

bool CCbDb4TblTrendReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPTREND", nb_ver40_tables::TrendReportFields(),
                                       kVer20RecordIdTags);
}

bool CCbDb4TblTrendReport::BindFields() {
    const bool ok = BindField(m_fldFilter, "idFilter");
    return CCbDb3TblTrendReport::BindFields() && ok;
}

bool CCbDb4TblTrendReport::ReadRecord(CTrendReport& report) {
    if (!CCbDb3TblTrendReport::ReadRecord(report)) {
        // As with issues, a failed base read leaves the filter id unset.
        return false;
    }
    report.SetFilterId(m_fldFilter.GetLong());
    return true;
}

// ---- USERSET ----

bool CCbDb4TblUserSettings::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "USERSET", nb_ver40_tables::UserSettingsFields(),
                                       kVer20RecordIdTags);
}

bool CCbDb4TblUserSettings::BindFields() {
    // Each bind stands to the left of its && so that one missing column does not keep the others
    // from being tried.
    bool ok = BindField(m_fldWarnFldRel, "WarnFldRel");
    ok = BindField(m_fldSccUserName, "SCCIUname") && ok;
    ok = BindField(m_fldSccPassword, "SCCIPwd") && ok;
    ok = BindField(m_fldProjName, "ProjName") && ok;
    ok = BindField(m_fldDBPath, "DBPath") && ok;
    ok = BindField(m_fldWebTzOpt, "WebTzOpt") && ok;
    ok = BindField(m_fldWebTzOff, "WebTzOff") && ok;
    return CCbDb3TblUserSettings::BindFields() && ok;
}

bool CCbDb4TblUserSettings::ReadRecord(CConversionUserDisplaySettings& settings) {
    if (!CCbDb3TblUserSettings::ReadRecord(settings)) {
        return false;
    }
    // One buffer serves all the text columns, so each value must be handed to its setter before
    // the next column is read into it.
    CNBString text;
    settings.SetWarnFieldRelation(m_fldWarnFldRel.GetLogical());
    settings.SetSccUserName(ReadText(m_fldSccUserName, text));
    // Must use the strength with which the password was sealed. A text that cannot be opened gives
    // an empty password and does not fail the row.
    settings.SetSccPassword(
        m_fldSccPassword.GetUnscrambledString(text, CUserSettingsDesc::kPasswordStrength));
    settings.SetSccProjectName(ReadText(m_fldProjName, text));
    settings.SetSccDatabasePath(ReadText(m_fldDBPath, text));
    settings.SetWebTimeZoneOption(static_cast<int16_t>(m_fldWebTzOpt.GetLong()));
    // Keeps only the low 16 bits. The column is six characters wide and can hold more than that:
    // 70000 becomes 70000 - 65536 = 4464, while -300 stays as it is.
    settings.SetWebTimeZoneOffset(static_cast<int16_t>(m_fldWebTzOff.GetLong()));
    return true;
}

// ---- FIELDREL ----

bool CCbDb4TblFieldRelationship::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(
        manager, "FIELDREL", nb_ver40_tables::kFieldRelationshipFields, kVer20RecordIdTags);
}

bool CCbDb4TblFieldRelationship::BindFields() {
    bool ok = BindField(m_fldParent, "idParent");
    ok = BindField(m_fldChild, "idChild") && ok;
    return BindMemoField(m_fldRules, "Rules") && ok;
}

bool CCbDb4TblFieldRelationship::ReadRecord(CRelationalFieldRecord& record) {
    record.SetRecordID(GetRecordID());
    // These are the field codes as stored. The reader converts them after this method has
    // succeeded.
    record.SetParentFieldKey(m_fldParent.GetLong());
    record.SetChildFieldKey(m_fldChild.GetLong());
    CNBString rules;
    ReadMemo(m_fldRules, rules);
    // The ids are already set when the parser fails, so after a false answer the record is only
    // partly filled and should be dropped.
    return TextToRules(rules, &record);
}

// Reads any number of groups, each a parent id followed by its children in parentheses. \"1 (2 3)
// 4 (5)\" becomes parent 1 with 2 and 3, then parent 4 with 5. Rules are added as they are
// completed, so a later failure leaves the earlier ones in the record.
bool CCbDb4TblFieldRelationship::TextToRules(const CNBString& text,
                                             CRelationalFieldRecord* record) {
    if (record == nullptr) {
        return false;
    }
    const char* chars = text.GetText();
    const auto length = static_cast<int32_t>(text.GetLength());
    int32_t position = 0;
    while (true) {
        while (position < length && chars[position] == ' ') {
            ++position;
        }
        // The only successful way out: the text ends between two rules. An empty text, or one of
        // spaces only, leaves through here at once with no rules.
        if (position >= length) {
            return true;
        }
        int32_t parentItemId = 0;
        // A rule that starts with no number has no reading: the row fails.
        if (!nb_ver40_tables::ReadRuleNumber(chars, length, position, parentItemId)) {
            return false;
        }
        // Whatever stands between the parent id and the parenthesis is passed over, so \"4 x(5)\"
        // reads like \"4 (5)\".
        while (position < length && chars[position] != '(') {
            ++position;
        }
        if (position >= length) {
            return false;
        }
        // The increment comes first, so the start lies behind the opening parenthesis. In \"1 (2
        // 3)\" that parenthesis is at 2, the start is 3 and the closing one is found at 6, which
        // gives the 3 characters \"2 3\".
        const int32_t childrenStart = ++position;
        while (position < length && chars[position] != ')') {
            ++position;
        }
        if (position >= length) {
            return false;
        }
        const CNBString children(chars + childrenStart, position - childrenStart);
        auto rule = std::make_unique<CParentChildRule>(parentItemId);
        // Characters that are no number are dropped here and do not fail the rule: \"1 a 2\" gives
        // 1 and 2. Empty parentheses give a rule without children.
        CTblGeneric::TextToIDList(children.GetText(), rule.get());
        if (!record->AddRule(std::move(rule))) {
            return false;
        }
        // Steps over the closing parenthesis; otherwise the next round would try to read it as a
        // parent id and fail.
        ++position;
    }
}

// ---- SCCFILE ----

bool CCbDb4TblSCCFile::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "SCCFILE", nb_ver40_tables::kSccFileFields,
                                       nb_ver40_tables::kSccFileTags);
}

bool CCbDb4TblSCCFile::BindFields() {
    // The tag counts like a column: if it cannot be bound, the whole binding fails, although the
    // columns are still tried.
    bool ok = BindTag(m_pTagDefRecId, "tDefRecId");
    ok = BindField(m_fldDefRec, "idDefRec") && ok;
    ok = BindField(m_fldFileName, "FileName") && ok;
    ok = BindField(m_fldFixedRev, "FixedRev") && ok;
    return BindField(m_fldDateFixed, "dateFixed") && ok;
}

// The issue id of the row is not copied into the file record. The record belongs to the issue to
// which the caller adds it.
bool CCbDb4TblSCCFile::ReadRecord(SCCFileRecord* file) {
    if (file == nullptr) {
        return false;
    }
    CNBString text;
    file->SetRecordID(GetRecordID());
    file->SetFileName(ReadText(m_fldFileName, text));
    file->SetRevisionFixed(ReadText(m_fldFixedRev, text));
    CHVDateTime fixed;
    // An empty column gives a date that is not set, which is a valid state and no failure.
    file->SetDateFixed(m_fldDateFixed.GetDateTime(fixed));
    return true;
}

// ---- SCCPROJ ----

bool CCbDb4TblSCCIProjects::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "SCCPROJ", nb_ver40_tables::kSccProjectFields,
                                       kVer20RecordIdTags);
}

bool CCbDb4TblSCCIProjects::BindFields() {
    return BindMemoField(m_fldProjPath, "ProjPath");
}

bool CCbDb4TblSCCIProjects::ReadRecord(SCCIProjectPathRecord& record) {
    record.SetRecordID(GetRecordID());
    CNBString path;
    ReadMemo(m_fldProjPath, path);
    // Only a length above the limit warns: 4000 passes silently and 4001 does not. The path is
    // still handed on whole below, and the row counts as read.
    if (path.GetLength() > nb_ver40_tables::kLongestProjectPath) {
        CNBString text(
            "Data is being truncated in the output database.  The following record ID in the SCC "
            "Projects table had a Project Path field with more than 4K of data: ");
        CNBString id;
        id.Format(16, "%d", GetRecordID());
        text.AppendString(id);
        LogServerMessage(kLogWarning, text.GetText());
    }
    record.SetProjectPath(path.GetText());
    return true;
}

// ---- DISPNAME ----

bool CCbDb4TblFieldDisplayName::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "DISPNAME", nb_ver40_tables::kDisplayNameFields,
                                       kVer20RecordIdTags);
}

bool CCbDb4TblFieldDisplayName::BindFields() {
    return BindField(m_fldDisplay, "Display");
}

bool CCbDb4TblFieldDisplayName::ReadRecord(CFieldDisplayName& name) {
    CNBString text;
    name.SetRecordID(GetRecordID());
    name.SetText(ReadText(m_fldDisplay, text));
    return true;
}

// Fetches one label by its id and moves the table to that row, so it should not be mixed with a
// walk over the same table.
bool CCbDb4TblFieldDisplayName::ReadLabelText(int32_t labelId, CNBString& text) {
    bool found = false;
    // A failed seek, an absent row and a deleted row all give the same answer, and text is then
    // left as it was. The caller takes this to mean that the label was not renamed.
    if (!SeekByRecordID(labelId, found) || !found || IsDeleted()) {
        return false;
    }
    ReadText(m_fldDisplay, text);
    return true;
}
