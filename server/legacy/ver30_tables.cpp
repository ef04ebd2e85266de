/*
 * Describes the tables that 3.0 changed or added and turns their rows into current model objects.
 * Initialize hands a table's name, columns and tags to the generic table, BindFields ties member
 * fields to columns by name, and a read method copies out the current row; moving between rows is
 * left to the reader. Classes that extend a 2.0 table call its methods and add their own columns.
 * Filter rows take the longest path: their Restrict text is parsed as a current restriction, then
 * its old field code and list values are replaced with the driver's help.
 */
#include "server/legacy/ver30_tables.h"

#include <algorithm>
#include <utility>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_security.h"
#include "model/fields/pre7_custom_field.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/filters/filter.h"
#include "model/items/defect_history_event.h"
#include "model/users/display_settings.h"
#include "model/users/user_group.h"
#include "server/legacy/pro_db_reader.h"
#include "server/legacy/project_upgrade_codes.h"
#include "serverbase/tables/filter_tables.h"
#include "serverbase/tables/tbl_generic.h"

namespace nb_ver30_tables {

// Marks the tRecordId tag of FILTDISP. The tFiltID tag has 0 in that place, because the rows of
// one filter share a FilterID.
constexpr int16_t kUnique = -340;

// Names the step in the driver's warnings, both for a field code without a target and for a list
// entry without a current value.
constexpr char kFilterRowStep[] = "Upgrading filter rows";

// The user fields of the old codes whose "current user" entry -1 is -2 now.
constexpr int32_t kOldUserFieldCodes[] = {10, 12, 14, 19, 26, 28, 34, 42, 45, 47, 49, 61, 65, 72};

bool IsOldUserFieldCode(int32_t code) {
    for (int32_t user : kOldUserFieldCodes) {
        if (user == code) {
            return true;
        }
    }
    return false;
}

// Old values 0, 1, 2 of the verification codes as default state positions.
struct CVerifyValueStates {
    int32_t nCode;
    // Positions among the default states, not state ids. GetDefaultStateID turns a position into
    // the id that is stored.
    int32_t nStates[3];
    // How many leading entries of nStates count. Code 53 has two, so its third entry is only
    // padding and is not looked up.
    int32_t nCount;
};
// The old value is the index into nStates. For code 48, value 1 gives
// kDefStateNeedsCustomerVerification; for code 53, value 1 gives kDefStateClosedCustomerVerified
// and value 2 is turned down.
constexpr CVerifyValueStates kVerifyValueStates[] = {
    {48, {kDefStateFixed, kDefStateNeedsCustomerVerification, kDefStateClosedFixed}, 3},
    {52,
     {kDefStateOpenVerifyFailed, kDefStateClosedVerified, kDefStateNeedsCustomerVerification},
     3},
    {53, {kDefStateOpenVerifyFailed, kDefStateClosedCustomerVerified, 0}, 2}};

// One entry of an item list under its old field code; false when the entry
// has no current value.
bool MapItemEntry(CVerIndependentNimbraProDB& driver, int32_t oldCode, int32_t entry,
                  int32_t& mapped) {
    // The starting answer: an entry that no rule below touches keeps its value and counts as
    // mapped.
    mapped = entry;
    switch (oldCode) {
        case 4:
            // May fail, unlike the two item lookups below, whose result is taken as it comes and
            // reported as mapped.
            return driver.MapOldStateCode(entry, &mapped);
        case 7:
            mapped = driver.FindMappedFieldItem(7, entry);
            return true;
        case 77:
            // Entries of code 77 are looked up under 42, not under the code's own number.
            mapped = driver.FindMappedFieldItem(42, entry);
            return true;
        default:
            break;
    }
    for (const CVerifyValueStates& states : kVerifyValueStates) {
        if (states.nCode == oldCode) {
            // The range test has to stand before the lookup, since entry comes from stored text
            // and is used as an array index. With code 48, entries 0 to 2 go on to the driver,
            // while -1 and 3 give false.
            return entry >= 0 && entry < states.nCount &&
                   driver.GetDefaultStateID(states.nStates[entry], &mapped);
        }
    }
    // Only -1 changes. Under code 10 an entry of -1 becomes -2, while 5 stays 5; under a code that
    // is not in the user list, -1 stays -1.
    if (IsOldUserFieldCode(oldCode) && entry == -1) {
        mapped = -2;
    }
    return true;
}

// Builds a new list with as many entries as the old one and in the same order, then swaps it in.
// The code passed must be the old one, because the rules in MapItemEntry are keyed by old codes.
void MapItemList(CVerIndependentNimbraProDB& driver, int32_t oldCode,
                 CItemsRestriction& restriction) {
    const CAdvDynamicArray& items = restriction.GetItemList();
    auto mapped = std::make_unique<CAdvDynamicArray>(4);
    // Positions in these arrays start at 1, hence the bound with <= and the insertion at
    // GetCount() + 1, which appends.
    for (ArrayIndexT i = 1; i <= items.GetCount(); ++i) {
        int32_t value = 0;
        if (!MapItemEntry(driver, oldCode, items.GetValue(i), value)) {
            // No current value names it: stored as 0, never as another item.
            driver.WarnUnmappedCode(kFilterRowStep, items.GetValue(i));
            // Set again because a failed mapping may have left something in value: MapItemEntry
            // writes the entry itself there before it tries any rule.
            value = 0;
        }
        mapped->InsertItems(1, mapped->GetCount() + 1, &value);
    }
    // Waits until the loop is done, because items refers to the list the restriction holds and
    // this call replaces it.
    restriction.SetItemList(std::move(mapped));
}

}  // namespace nb_ver30_tables

// ---- Layouts ----

// The six columns every event table starts with.
#define NB_VER30_EVENT_FIELDS                                                            \
    {"idRecord", 'N', 10, 0, 0}, {"idDefRec", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0}, \
        {"dateEvent", 'T', 8, 0, 0}, {"OrderNum", 'N', 5, 0, 0}, {                       \
        "Notes", 'M', 10, 0, 0                                                           \
    }

// Each entry gives name, type, length and decimals, and the entry with a null name ends the table.
// The names must match the strings given to BindField, as columns are found by name. The other
// layouts below work the same way.
const nbcb::FIELD4INFO kVer30DefectFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"dateCreate", 'T', 8, 0, 0},  {"idCreateBy", 'N', 10, 0, 0},
    {"dateModify", 'T', 8, 0, 0},  {"idModifyBy", 'N', 10, 0, 0}, {"DefectNum", 'N', 10, 0, 0},
    {"Summary", 'C', 255, 0, 0},   {"Status", 'N', 5, 0, 0},      {"idType", 'N', 10, 0, 0},
    {"idProduct", 'N', 10, 0, 0},  {"Reference", 'C', 255, 0, 0}, {"idEnterBy", 'N', 10, 0, 0},
    {"idDisposit", 'N', 10, 0, 0}, {"idPriority", 'N', 10, 0, 0}, {"idCompon", 'N', 10, 0, 0},
    {"idSeverity", 'N', 10, 0, 0}, {"dateEnter", 'T', 8, 0, 0},   {"AddLocat", 'N', 5, 0, 0},
    {"Workaround", 'M', 10, 0, 0}, {"Notify", 'M', 10, 0, 0},     {nullptr, 0, 0, 0, 0}};

// The shared event columns come first, then the one 3.0 added here: AsgnByUser holds who made the
// assignment, while idUser holds who received it.
const nbcb::FIELD4INFO kVer30AssignFields[] = {
    NB_VER30_EVENT_FIELDS, {"AsgnByUser", 'N', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};

const nbcb::FIELD4INFO kVer30ReleaseToTestFields[] = {NB_VER30_EVENT_FIELDS,
                                                      {"RelType", 'N', 1, 0, 0},
                                                      {"Version", 'C', 32, 0, 0},
                                                      {nullptr, 0, 0, 0, 0}};

const nbcb::FIELD4INFO kVer30FixedFields[] = {
    NB_VER30_EVENT_FIELDS,        {"HoursToFix", 'F', 20, 2, 0}, {"AffDoc", 'L', 1, 0, 0},
    {"AffTstPlan", 'L', 1, 0, 0}, {"NeedVerify", 'C', 1, 0, 0},  {"Resolution", 'N', 10, 0, 0},
    {"Version", 'C', 32, 0, 0},   {nullptr, 0, 0, 0, 0}};

const nbcb::FIELD4INFO kVer30VerifyFields[] = {NB_VER30_EVENT_FIELDS,
                                               {"VerifyType", 'N', 1, 0, 0},
                                               {"PassVerify", 'C', 1, 0, 0},
                                               {"Version", 'C', 32, 0, 0},
                                               {nullptr, 0, 0, 0, 0}};

#undef NB_VER30_EVENT_FIELDS

// Only the header of a filter. Its rows are kept in FILTDISP, one record for each, and point back
// here through FilterID.
const nbcb::FIELD4INFO kVer30FilterFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Type", 'N', 2, 0, 0},     {"Name", 'C', 32, 0, 0},
    {"Desc", 'C', 255, 0, 0},    {"idOwner", 'N', 10, 0, 0}, {"AccessStat", 'N', 1, 0, 0},
    {nullptr, 0, 0, 0, 0}};

const nbcb::FIELD4INFO kVer30UserSettingsFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"MailFlags", 'N', 10, 0, 0},  {"idAsgNtFlt", 'N', 10, 0, 0},
    {"idAddNtFlt", 'N', 10, 0, 0}, {"idChgNtFlt", 'N', 10, 0, 0}, {"NotfSound", 'L', 1, 0, 0},
    {"NotfDialog", 'L', 1, 0, 0},  {"DblClkEdit", 'L', 1, 0, 0},  {"NameOrder", 'N', 1, 0, 0},
    {"RecPerPage", 'N', 5, 0, 0},  {"AsgnInStat", 'L', 1, 0, 0},  {"GrayClosed", 'L', 1, 0, 0},
    {"AftDefAdd", 'N', 2, 0, 0},   {nullptr, 0, 0, 0, 0}};

const nbcb::FIELD4INFO kVer30UserGroupFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"Name", 'C', 32, 0, 0},      {"Desc", 'C', 255, 0, 0},
    {"Notes", 'C', 255, 0, 0},    {"InUsrPopup", 'L', 1, 0, 0}, {"InCstPopup", 'L', 1, 0, 0},
    {"idDefFilt", 'N', 10, 0, 0}, {"OnlyMyAdd", 'L', 1, 0, 0},  {"CommDenied", 'M', 10, 0, 0},
    {"FieldSec", 'M', 10, 0, 0},  {nullptr, 0, 0, 0, 0}};

// Notes is a memo column, so its text is not bound to a fixed width; ReadRecord of this table
// checks the length itself.
const nbcb::FIELD4INFO kVer30DefectLogFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"idDefRec", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0},
    {"dateLog", 'T', 8, 0, 0},   {"Notes", 'M', 10, 0, 0},    {nullptr, 0, 0, 0, 0}};

const nbcb::FIELD4INFO kVer30FieldDefaultFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"FieldCode", 'N', 10, 0, 0}, {"DefaultVal", 'N', 10, 0, 0},
    {"AllowDeflt", 'L', 1, 0, 0}, {"Required", 'L', 1, 0, 0},   {nullptr, 0, 0, 0, 0}};

const nbcb::FIELD4INFO kVer30FilterDisplayLineFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"FilterID", 'N', 10, 0, 0}, {"Order", 'N', 3, 0, 0},
    {"Not", 'L', 1, 0, 0},       {"OpenParen", 'N', 2, 0, 0}, {"CloseParen", 'N', 2, 0, 0},
    {"Type", 'N', 2, 0, 0},      {"Restrict", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
// ReadFilterDisplayLines finds the rows of a filter by its id. That calls for a tag on FilterID
// besides the one on the record id.
const nbcb::TAG4INFO kVer30FilterDisplayLineTags[] = {
    {"tRecordId", "idRecord", nullptr, nb_ver30_tables::kUnique, 0},
    {"tFiltID", "FilterID", nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0}};

// ---- DEFECTS ----

bool CCbDb3TblDefect::Initialize(CCurrentDBConnectionMgr* manager) {
    // New columns go with the 2.0 tags here, so the columns those tags index have to remain in the
    // 3.0 layout.
    return CCbDbTblGeneric::Initialize(manager, "DEFECTS", kVer30DefectFields, kVer20DefectTags);
}

// Every bind is tried even after one has failed, because the call stands to the left of && and ok
// to the right. Written the other way round, the first failure would leave the later fields
// unbound. The result is true only if all binds worked. The other BindFields methods follow the
// same pattern.
bool CCbDb3TblDefect::BindFields() {
    bool ok = BindField(m_fldCreateBy, "idCreateBy");
    ok = BindField(m_fldModifyBy, "idModifyBy") && ok;
    return CCbDb2TblDefect::BindFields() && ok;
}

bool CCbDb3TblDefect::ReadRecord(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    // The 2.0 part fills the issue first. If it fails, creator and modifier are not set and the
    // caller gets false.
    if (!CCbDb2TblDefect::ReadRecord(issue, driver)) {
        return false;
    }
    issue.SetCreatedByID(m_fldCreateBy.GetLong());
    issue.SetModifiedByID(m_fldModifyBy.GetLong());
    return true;
}

// ---- Event tables ----

bool CCbDb3TblAssignmentEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "ASSIGN", kVer30AssignFields, kVer20DefRecIdTags);
}

bool CCbDb3TblAssignmentEvent::BindFields() {
    const bool ok = BindField(m_fldAsgnByUser, "AsgnByUser");
    return CCbDb2TblAssignmentEvent::BindFields() && ok;
}

bool CCbDb3TblAssignmentEvent::ReadEventIntoDefect(CDefect& issue,
                                                   CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventAssign);
    if (!event) {
        return false;
    }
    // idUser went into the assigned users; the event's user is who assigned.
    event->SetUserID(m_fldAsgnByUser.GetLong());
    // An assignment gets 0 here, whereas a fix event gets its resulting state from NeedVerify.
    event->SetResultingState(0);
    return AddToIssue(issue, std::move(event));
}

bool CCbDb3TblReleaseToTestEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RELTEST", kVer30ReleaseToTestFields,
                                       kVer20DefRecIdTags);
}

bool CCbDb3TblReleaseToTestEvent::BindFields() {
    const bool ok = BindField(m_fldVersion, "Version");
    return CCbDb2TblReleaseToTestEvent::BindFields() && ok;
}

bool CCbDb3TblReleaseToTestEvent::ReadEventIntoDefect(CDefect& issue,
                                                      CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadReleaseEvent(driver);
    CNBString version;
    // The order of the chain matters: the null test guards the dereference, and the event is moved
    // away only in the last part. If the version cannot be set, the issue gets no event and the
    // unique_ptr frees it. The string is a variable of its own, so that text ReadText may keep in
    // it lives through the call.
    return event && SetEventFieldText(*event, driver, 301, ReadText(m_fldVersion, version)) &&
           AddToIssue(issue, std::move(event));
}

bool CCbDb3TblFixedEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "FIXED", kVer30FixedFields, kVer20DefRecIdTags);
}

bool CCbDb3TblFixedEvent::BindFields() {
    const bool ok = BindField(m_fldNeedVerify, "NeedVerify");
    return CCbDb2TblFixedEvent::BindFields() && ok;
}

// Judges by the first character alone, in either case: "C" gives
// kDefStateNeedsCustomerVerification and "n" gives kDefStateClosedFixed. Anything else, such as
// "Y", an empty text or a null pointer, gives kDefStateFixed, so there is an answer for every
// input.
int32_t CCbDb3TblFixedEvent::NeedVerifyResultPosition(const char* needVerify) {
    const char first = needVerify != nullptr ? needVerify[0] : '\0';
    if (first == 'C' || first == 'c') {
        return kDefStateNeedsCustomerVerification;
    }
    if (first == 'N' || first == 'n') {
        return kDefStateClosedFixed;
    }
    return kDefStateFixed;
}

bool CCbDb3TblFixedEvent::ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventFix);
    // The null test must come first, since ReadFixFields gets the event by reference.
    if (!event || !ReadFixFields(*event, driver)) {
        return false;
    }
    CNBString needVerify;
    if (!SetResultState(*event, driver,
                        NeedVerifyResultPosition(ReadText(m_fldNeedVerify, needVerify)))) {
        return false;
    }
    // Handing over the event is the last step, so a failure in the fix fields or the state leaves
    // no half-filled event in the issue.
    return AddToIssue(issue, std::move(event));
}

bool CCbDb3TblVerifyEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "VERIFY", kVer30VerifyFields, kVer20DefRecIdTags);
}

bool CCbDb3TblVerifyEvent::BindFields() {
    const bool ok = BindField(m_fldVersion, "Version");
    return CCbDb2TblVerifyEvent::BindFields() && ok;
}

bool CCbDb3TblVerifyEvent::ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    // The version is set after the state.
    std::unique_ptr<CDefectEvent> event = ReadVerifyEvent(driver);
    CNBString version;
    // The version goes under field 301, the same number the release event uses.
    return event && SetEventFieldText(*event, driver, 301, ReadText(m_fldVersion, version)) &&
           AddToIssue(issue, std::move(event));
}

// ---- USERGRP ----

bool CCbDb3TblUserGroup::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "USERGRP", kVer30UserGroupFields,
                                       kVer20RecordIdTags);
}

bool CCbDb3TblUserGroup::BindFields() {
    bool ok = BindField(m_fldInCstPopup, "InCstPopup");
    // Memo columns are bound with BindMemoField and read with ReadMemo; plain columns use
    // BindField.
    ok = BindMemoField(m_fldFieldSec, "FieldSec") && ok;
    return CCbDb2TblUserGroup::BindFields() && ok;
}

bool CCbDb3TblUserGroup::ReadRecord(CConversionUserGroup& group,
                                    CVerIndependentNimbraProDB& driver) {
    if (!CCbDb2TblUserGroup::ReadRecord(group, driver)) {
        return false;
    }
    group.SetInCustomerPopups(m_fldInCstPopup.GetLogical());
    // The current column's text form: a later entry for a field and kind
    // replaces an earlier one, level 0 removes it.
    CNBString text;
    group.SetFieldSecurityList(CTblGeneric::TextToFieldSecurityList(ReadMemo(m_fldFieldSec, text)));
    return true;
}

// ---- FILTER ----

bool CCbDb3TblFilter::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "FILTER", kVer30FilterFields, kVer20RecordIdTags);
}

bool CCbDb3TblFilter::BindFields() {
    return BindHeaderColumns();
}

// Fills the header only and has no way to fail. The rows follow through ReadFilterDisplayLines of
// the reader, as a separate call.
bool CCbDb3TblFilter::ReadRecord(CDefectFilter& filter) {
    ReadHeader(filter);
    return true;
}

// ---- COLINFO ----

bool CCbDb3TblListWinColAttribute::Initialize(CCurrentDBConnectionMgr* manager) {
    // tRecordId and tUser: the tags WININFO has.
    return CCbDbTblGeneric::Initialize(manager, "COLINFO", kVer20ListWinColAttributeFields,
                                       kVer20ListWinAttributeTags);
}

bool CCbDb3TblListWinColAttribute::BindFields() {
    return BindColumns();
}

// ---- USERSET ----

bool CCbDb3TblUserSettings::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "USERSET", kVer30UserSettingsFields,
                                       kVer20RecordIdTags);
}

// Binds every column of the layout except idRecord, whose value ReadRecord takes from GetRecordID.
bool CCbDb3TblUserSettings::BindFields() {
    bool ok = BindField(m_fldMailFlags, "MailFlags");
    ok = BindField(m_fldAsgNtFlt, "idAsgNtFlt") && ok;
    ok = BindField(m_fldAddNtFlt, "idAddNtFlt") && ok;
    ok = BindField(m_fldChgNtFlt, "idChgNtFlt") && ok;
    ok = BindField(m_fldNotfSound, "NotfSound") && ok;
    ok = BindField(m_fldNotfDialog, "NotfDialog") && ok;
    ok = BindField(m_fldDblClkEdit, "DblClkEdit") && ok;
    ok = BindField(m_fldNameOrder, "NameOrder") && ok;
    ok = BindField(m_fldRecPerPage, "RecPerPage") && ok;
    ok = BindField(m_fldAsgnInStat, "AsgnInStat") && ok;
    ok = BindField(m_fldGrayClosed, "GrayClosed") && ok;
    return BindField(m_fldAftDefAdd, "AftDefAdd") && ok;
}

bool CCbDb3TblUserSettings::ReadRecord(CConversionUserDisplaySettings& settings) {
    settings.SetRecordID(GetRecordID());
    // Already in the current bit layout.
    settings.SetNotificationFlags(m_fldMailFlags.GetLong());
    // The settings take their three filters through their import codes only.
    const std::pair<int32_t, CNBField4*> filters[] = {{NBKindCode("FILS"), &m_fldAsgNtFlt},
                                                      {NBKindCode("FILA"), &m_fldAddNtFlt},
                                                      {NBKindCode("FILC"), &m_fldChgNtFlt}};
    for (const auto& [code, field] : filters) {
        CNBString id;
        id.Format(16, "%d", field->GetLong());
        // The id travels as decimal text: an idAsgNtFlt of 17 arrives as "17" under the code FILS,
        // and an id of 0 as "0".
        settings.SetFieldFromImportCode(code, id);
    }
    settings.SetPlaySound(m_fldNotfSound.GetLogical());
    settings.SetShowDialog(m_fldNotfDialog.GetLogical());
    settings.SetDoubleClickEdits(m_fldDblClkEdit.GetLogical());
    settings.SetNameOrder(static_cast<int16_t>(m_fldNameOrder.GetLong()));
    settings.SetRecordsPerPage(static_cast<int16_t>(m_fldRecPerPage.GetLong()));
    settings.SetAssignmentInStatus(m_fldAsgnInStat.GetLogical());
    settings.SetGreyClosed(m_fldGrayClosed.GetLogical());
    settings.SetAfterAdd(static_cast<int16_t>(m_fldAftDefAdd.GetLong()));
    return true;
}

// ---- DEFLOG ----

bool CCbDb3TblDefectLog::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "DEFLOG", kVer30DefectLogFields,
                                       kVer20DefRecIdTags);
}

bool CCbDb3TblDefectLog::BindFields() {
    // The reader seeks this table by issue and not by log record, so the tag is needed as much as
    // the columns.
    bool ok = BindTag(m_pTagDefRecId, "tDefRecId");
    ok = BindField(m_fldDefRec, "idDefRec") && ok;
    ok = BindField(m_fldUser, "idUser") && ok;
    ok = BindField(m_fldDateLog, "dateLog") && ok;
    return BindMemoField(m_fldNotes, "Notes") && ok;
}

// Leaves the issue id out of the entry: the caller has looked the row up by that id and adds the
// entry to the same issue.
bool CCbDb3TblDefectLog::ReadRecord(CDefectHistoryEvent* entry) {
    if (entry == nullptr) {
        return false;
    }
    entry->SetRecordID(GetRecordID());
    entry->SetUserId(m_fldUser.GetLong());
    CNBString notes;
    ReadMemo(m_fldNotes, notes);
    // Only logs a warning with the record id. Nothing is cut here, and SetText below gets the
    // whole text. Notes of exactly the limit pass without a warning.
    if (notes.GetLength() > kVer20LongestIdListText) {
        CNBString text(
            "Data is being truncated in the output database.  The following record ID in the "
            "Defect Log table had a Notes field with more than 4K of data: ");
        CNBString id;
        id.Format(16, "%u", static_cast<uint32_t>(GetRecordID()));
        text.AppendString(id);
        LogServerMessage(kLogWarning, text.GetText());
    }
    entry->SetText(notes.GetText());
    CHVBaseDateTime when;
    entry->SetDate(m_fldDateLog.GetDateTime(when));
    return true;
}

// ---- DEFLTFLD ----

bool CCbDb3TblFieldDefault::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "DEFLTFLD", kVer30FieldDefaultFields,
                                       kVer20RecordIdTags);
}

bool CCbDb3TblFieldDefault::BindFields() {
    bool ok = BindField(m_fldFieldCode, "FieldCode");
    ok = BindField(m_fldDefaultVal, "DefaultVal") && ok;
    ok = BindField(m_fldAllowDeflt, "AllowDeflt") && ok;
    return BindField(m_fldRequired, "Required") && ok;
}

bool CCbDb3TblFieldDefault::ReadRecord(CPre7NBFieldDefaultList* list) {
    if (list == nullptr) {
        return false;
    }
    // Required comes before AllowDeflt in this call, the reverse of the column order. Both are
    // read as logical values, so the compiler would not notice if they were swapped. The field
    // code is passed on as stored, without a mapping in this method.
    list->SetDefault(m_fldFieldCode.GetLong(), m_fldRequired.GetLogical(),
                     m_fldAllowDeflt.GetLogical(), m_fldDefaultVal.GetLong());
    return true;
}

// ---- FILTDISP ----

bool CCbDb3TblFilterDisplayLine::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "FILTDISP", kVer30FilterDisplayLineFields,
                                       kVer30FilterDisplayLineTags);
}

bool CCbDb3TblFilterDisplayLine::BindFields() {
    bool ok = BindField(m_fldFilterID, "FilterID");
    ok = BindField(m_fldOrder, "Order") && ok;
    ok = BindField(m_fldNot, "Not") && ok;
    ok = BindField(m_fldOpenParen, "OpenParen") && ok;
    ok = BindField(m_fldCloseParen, "CloseParen") && ok;
    ok = BindField(m_fldType, "Type") && ok;
    ok = BindMemoField(m_fldRestrict, "Restrict") && ok;
    return BindTag(m_pTagFiltID, "tFiltID") && ok;
}

// Returns null when the Restrict text yields no restriction, and order is then left untouched. The
// reader takes null as a failure of the whole filter, not as a row to skip.
std::unique_ptr<CFilterRow> CCbDb3TblFilterDisplayLine::ReadRecord(
    const CFilter& filter, CVerIndependentNimbraProDB& driver, int32_t* order) {
    CNBString text;
    std::unique_ptr<CFieldRestriction> restriction =
        ReadVer30RestrictionText(filter, ReadMemo(m_fldRestrict, text), driver);
    if (!restriction) {
        return nullptr;
    }
    auto row = std::make_unique<CFilterRow>();
    row->m_bNot = m_fldNot.GetLogical();
    // The parenthesis and Type columns are two digits wide, so their values fit into 16 bits.
    row->m_nOpenParen = static_cast<int16_t>(m_fldOpenParen.GetLong());
    row->m_nCloseParen = static_cast<int16_t>(m_fldCloseParen.GetLong());
    row->m_nConnector = static_cast<int16_t>(m_fldType.GetLong());
    row->m_pRestriction = std::move(restriction);
    // A caller that has no use for the position may pass null.
    if (order != nullptr) {
        *order = m_fldOrder.GetLong();
    }
    return row;
}

std::unique_ptr<CFieldRestriction> ReadVer30RestrictionText(const CFilter& filter, const char* text,
                                                            CVerIndependentNimbraProDB& driver) {
    // The current rows' text form, read with the same readers; only the
    // field code and the values named by it are old.
    std::unique_ptr<CFieldRestriction> restriction = ParseRestrictionText(filter, text);
    if (!restriction) {
        return nullptr;
    }
    // Kept in a variable because SetFieldKey below overwrites the key, while MapItemList still
    // needs the old code to choose its rule.
    const auto oldCode = static_cast<int16_t>(restriction->GetFieldKey());
    // A code of the map gives its id whatever the answer (12 is 101 and
    // false); a code outside it names no field.
    int32_t fieldId = 0;
    const auto map = GetOldFieldCodeMap();
    if (std::any_of(map.begin(), map.end(),
                    [oldCode](const CUpgradeFieldTarget& t) { return t.nOld == oldCode; })) {
        driver.ConvertOldFieldCode(oldCode, &fieldId);
    } else {
        // Such a row is not dropped: it stays in the filter with field key 0, and the warning
        // names the old code.
        driver.WarnUnmappedCode(nb_ver30_tables::kFilterRowStep, oldCode);
    }
    restriction->SetFieldKey(fieldId);
    if (auto* range = dynamic_cast<CIntRangeRestriction*>(restriction.get())) {
        // Keeps the low 16 bits of each bound as a signed number: 100 stays 100, and 65535 becomes
        // -1.
        range->SetRange(static_cast<int16_t>(range->GetMinimum()),
                        static_cast<int16_t>(range->GetMaximum()));
    } else if (auto* items = dynamic_cast<CItemsRestriction*>(restriction.get())) {
        // Also runs for a code outside the map, whose entries then pass through unless a rule
        // names that code. A restriction that is neither a range nor an item list changes only its
        // field key.
        nb_ver30_tables::MapItemList(driver, oldCode, *items);
    }
    return restriction;
}
