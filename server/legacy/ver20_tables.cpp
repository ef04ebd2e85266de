#include "server/legacy/ver20_tables.h"

#include <algorithm>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/pre7_custom_field.h"
#include "model/items/custom_value.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/mail/email_template.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/legacy/pro_db_reader.h"
#include "serverbase/tables/server_tables.h"
#include "serverbase/tables/tbl_generic.h"
#include "serverbase/tables/user_tables.h"

using nbcb::FIELD4INFO;
using nbcb::TAG4INFO;

namespace nb_ver20_tables {

constexpr int16_t kVer20UniqueTag = -340;

// The six columns every event table starts with.
#define NB_VER20_EVENT_FIELDS                                                            \
    {"idRecord", 'N', 10, 0, 0}, {"idDefRec", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0}, \
        {"dateEvent", 'T', 8, 0, 0}, {"OrderNum", 'N', 5, 0, 0}, {                       \
        "Notes", 'M', 10, 0, 0                                                           \
    }
// The five columns every report table starts with.
#define NB_VER20_REPORT_FIELDS                                                       \
    {"idRecord", 'N', 10, 0, 0}, {"Name", 'C', 32, 0, 0}, {"Title", 'C', 255, 0, 0}, \
        {"idOwner", 'N', 10, 0, 0}, {                                                \
        "AccessStat", 'N', 1, 0, 0                                                   \
    }

constexpr FIELD4INFO kVer20EndField = {nullptr, 0, 0, 0, 0};
constexpr TAG4INFO kVer20EndTag = {nullptr, nullptr, nullptr, 0, 0};
constexpr TAG4INFO kVer20RecordIdTag = {"tRecordId", "idRecord", nullptr, kVer20UniqueTag, 0};

// The logon names and passwords of 2.0 users are kept scrambled with the
// parameters of the current logon-name and server-password columns.
constexpr int32_t kLoginNameStrength = CUserDesc::kLoginNameStrength;
constexpr int32_t kPasswordStrength = CServerUsersDesc::kPasswordStrength;

void LogRecordRefusal(CVerIndependentNimbraProDB& driver, int32_t kind, const char* text,
                      int32_t recordId) {
    CNBString line(text);
    line.AppendUnsigned(static_cast<uint32_t>(recordId));
    driver.LogUpgradeMessage(kind, line.GetText());
}

CHVDateTime ReadDateTime(CNBField4& field) {
    CHVDateTime value;
    field.GetDateTime(value);
    return value;
}

CHVDate ReadDate(CNBField4& field) {
    CHVDateTime value;
    field.GetDateTime(value);
    CHVDate date;
    date.AssignDateOf(value);
    return date;
}

int16_t ReadShort(CNBField4& field) {
    return static_cast<int16_t>(field.GetLong());
}

}  // namespace nb_ver20_tables

using namespace nb_ver20_tables;

std::unique_ptr<CAdvDynamicArray> ReadVer20IdListMemo(CNBField4Memo& field,
                                                      CVerIndependentNimbraProDB& driver,
                                                      const char* refusal, int32_t recordId) {
    CNBString text;
    CCbDbConversionTblGeneric::ReadMemo(field, text);
    if (text.GetLength() > kVer20LongestIdListText) {
        LogRecordRefusal(driver, kLogError, refusal, recordId);
        return nullptr;
    }
    return CTblGeneric::NewIDArrayFromText(text.GetText());
}

// ---- Layouts ----

const FIELD4INFO kVer20DefectFields[] = {{"idRecord", 'N', 10, 0, 0},
                                         {"dateCreate", 'T', 8, 0, 0},
                                         {"dateModify", 'T', 8, 0, 0},
                                         {"DefectNum", 'N', 10, 0, 0},
                                         {"Summary", 'C', 255, 0, 0},
                                         {"Status", 'N', 5, 0, 0},
                                         {"idType", 'N', 10, 0, 0},
                                         {"idProduct", 'N', 10, 0, 0},
                                         {"Reference", 'C', 255, 0, 0},
                                         {"idEnterBy", 'N', 10, 0, 0},
                                         {"idDisposit", 'N', 10, 0, 0},
                                         {"idPriority", 'N', 10, 0, 0},
                                         {"idCompon", 'N', 10, 0, 0},
                                         {"idSeverity", 'N', 10, 0, 0},
                                         {"dateEnter", 'T', 8, 0, 0},
                                         {"AddLocat", 'N', 5, 0, 0},
                                         {"Workaround", 'M', 10, 0, 0},
                                         {"Notify", 'M', 10, 0, 0},
                                         kVer20EndField};
const FIELD4INFO kVer20EventFields[] = {NB_VER20_EVENT_FIELDS, kVer20EndField};
const FIELD4INFO kVer20ReleaseNoteFields[] = {
    NB_VER20_EVENT_FIELDS, {"Version", 'C', 32, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20ReleaseToTestFields[] = {
    NB_VER20_EVENT_FIELDS, {"RelType", 'N', 1, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20EstimatedFields[] = {NB_VER20_EVENT_FIELDS,
                                            {"EstHours", 'F', 20, 2, 0},
                                            {"Version", 'C', 32, 0, 0},
                                            {"dateComplt", 'T', 8, 0, 0},
                                            kVer20EndField};
const FIELD4INFO kVer20FixedFields[] = {NB_VER20_EVENT_FIELDS,
                                        {"HoursToFix", 'F', 20, 2, 0},
                                        {"AffDoc", 'L', 1, 0, 0},
                                        {"AffTstPlan", 'L', 1, 0, 0},
                                        {"Resolution", 'N', 10, 0, 0},
                                        {"Version", 'C', 32, 0, 0},
                                        kVer20EndField};
const FIELD4INFO kVer20VerifyFields[] = {NB_VER20_EVENT_FIELDS,
                                         {"VerifyType", 'N', 1, 0, 0},
                                         {"PassVerify", 'C', 1, 0, 0},
                                         kVer20EndField};
const FIELD4INFO kVer20ClosedFields[] = {
    NB_VER20_EVENT_FIELDS, {"Resolution", 'N', 10, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20ReportedByFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"idDefRec", 'N', 10, 0, 0},
    {"idFoundBy", 'N', 10, 0, 0},  {"dateFound", 'T', 8, 0, 0},
    {"OrderNum", 'N', 5, 0, 0},    {"VersnFound", 'C', 32, 0, 0},
    {"Descrptn", 'M', 10, 0, 0},   {"idReprod", 'N', 10, 0, 0},
    {"ReproSteps", 'M', 10, 0, 0}, {"TstConType", 'N', 5, 0, 0},
    {"idConfig", 'N', 10, 0, 0},   {"OtherHwSw", 'M', 10, 0, 0},
    {"Contact", 'C', 63, 0, 0},    kVer20EndField};
const FIELD4INFO kVer20CustomFieldDefinitionFields[] = {{"idRecord", 'N', 10, 0, 0},
                                                        {"Position", 'N', 5, 0, 0},
                                                        {"FieldName", 'C', 32, 0, 0},
                                                        {"ContrType", 'N', 2, 0, 0},
                                                        {"ContrOpts", 'N', 2, 0, 0},
                                                        {"MaxSize", 'N', 3, 0, 0},
                                                        kVer20EndField};
const FIELD4INFO kVer20CustomFieldValueFields[] = {{"idRecord", 'N', 10, 0, 0},
                                                   {"idDefRec", 'N', 10, 0, 0},
                                                   {"idCustRec", 'N', 10, 0, 0},
                                                   {"CustValue", 'C', 255, 0, 0},
                                                   kVer20EndField};
const FIELD4INFO kVer20FieldItemFields[] = {{"idRecord", 'N', 10, 0, 0},
                                            {"FieldOrder", 'N', 10, 0, 0},
                                            {"Descriptor", 'C', 255, 0, 0},
                                            kVer20EndField};
const FIELD4INFO kVer20CustomFieldItemFields[] = {{"idRecord", 'N', 10, 0, 0},
                                                  {"idCustRec", 'N', 10, 0, 0},
                                                  {"FieldOrder", 'N', 10, 0, 0},
                                                  {"Descriptor", 'C', 255, 0, 0},
                                                  kVer20EndField};
const FIELD4INFO kVer20FileAttachmentFields[] = {
    {"idRecord", 'N', 10, 0, 0},  {"idRepByRec", 'N', 10, 0, 0}, {"Type", 'N', 1, 0, 0},
    {"FileName", 'C', 200, 0, 0}, {"MacType", 'N', 10, 0, 0},    {"MacCreator", 'N', 10, 0, 0},
    {"dateCreate", 'T', 8, 0, 0}, {"dateModify", 'T', 8, 0, 0},  {"FileSize", 'N', 10, 0, 0},
    {"ArchvFile", 'C', 24, 0, 0}, {"Compressed", 'L', 1, 0, 0},  kVer20EndField};
const FIELD4INFO kVer20FilterFields[] = {{"idRecord", 'N', 10, 0, 0}, {"Type", 'N', 2, 0, 0},
                                         {"Name", 'C', 32, 0, 0},     {"Desc", 'C', 255, 0, 0},
                                         {"idOwner", 'N', 10, 0, 0},  {"AccessStat", 'N', 1, 0, 0},
                                         {"Restrict", 'M', 10, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20ListWinAttributeFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0},
    {"idList", 'N', 10, 0, 0},   {"PriSort", 'N', 5, 0, 0},
    {"SecSort", 'N', 5, 0, 0},   {"SortOrder", 'N', 1, 0, 0},
    {"Filter", 'N', 10, 0, 0},   kVer20EndField};
const FIELD4INFO kVer20ListWinColAttributeFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"idUser", 'N', 10, 0, 0},
    {"idList", 'N', 10, 0, 0},   {"ColOrder", 'N', 5, 0, 0},
    {"idItem", 'N', 5, 0, 0},    {"Width", 'N', 5, 0, 0},
    {"Flags", 'N', 5, 0, 0},     kVer20EndField};
const FIELD4INFO kVer20ReportIdFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Type", 'N', 5, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20DetailReportFields[] = {NB_VER20_REPORT_FIELDS,
                                               {"BrkAftItem", 'L', 1, 0, 0},
                                               {"TypeToShow", 'N', 2, 0, 0},
                                               {"PrintAll", 'L', 1, 0, 0},
                                               {"idFilter", 'N', 10, 0, 0},
                                               {"ShowList", 'M', 10, 0, 0},
                                               kVer20EndField};
const FIELD4INFO kVer20DistributionReportFields[] = {
    NB_VER20_REPORT_FIELDS,       {"ReportOn", 'N', 2, 0, 0},   {"UserAction", 'N', 2, 0, 0},
    {"ReprtByFld", 'N', 2, 0, 0}, {"StatsByFld", 'N', 2, 0, 0}, {"datePrFrom", 'T', 8, 0, 0},
    {"datePrThru", 'T', 8, 0, 0}, {"IncTotals", 'L', 1, 0, 0},  kVer20EndField};
const FIELD4INFO kVer20ListReportFields[] = {
    NB_VER20_REPORT_FIELDS,      {"GridLines", 'L', 1, 0, 0}, {"TypeToShow", 'N', 2, 0, 0},
    {"ShowList", 'M', 10, 0, 0}, {"idFilter", 'N', 10, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20TrendReportFields[] = {
    NB_VER20_REPORT_FIELDS,       {"datePrFrom", 'T', 8, 0, 0}, {"datePrThru", 'T', 8, 0, 0},
    {"PerdUnits", 'N', 2, 0, 0},  {"IncTotals", 'L', 1, 0, 0},  {"ReportOn", 'N', 2, 0, 0},
    {"DefEvtRept", 'N', 2, 0, 0}, {"SecndField", 'N', 2, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20SystemConfigurationFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"ConfType", 'N', 1, 0, 0},
    {"SysName", 'C', 32, 0, 0},    {"Location", 'C', 255, 0, 0},
    {"CompModel", 'C', 255, 0, 0}, {"CompBrand", 'C', 255, 0, 0},
    {"CPUType", 'C', 32, 0, 0},    {"CPUSpeed", 'C', 32, 0, 0},
    {"HDiskTypt", 'C', 255, 0, 0}, {"HDiskSize", 'C', 255, 0, 0},
    {"RAMSize", 'C', 32, 0, 0},    {"ROMSize", 'C', 32, 0, 0},
    {"OSName", 'C', 63, 0, 0},     {"OSVersion", 'C', 32, 0, 0},
    {"VideoName", 'C', 63, 0, 0},  {"HasMultMon", 'L', 1, 0, 0},
    {"HasCDROM", 'L', 1, 0, 0},    {"CDROMModel", 'C', 63, 0, 0},
    {"HasScanr", 'L', 1, 0, 0},    {"ScanrModel", 'C', 63, 0, 0},
    {"HasModem", 'L', 1, 0, 0},    {"ModemModel", 'C', 63, 0, 0},
    {"HasPrint", 'L', 1, 0, 0},    {"PrintModel", 'C', 63, 0, 0},
    {"OtherHW", 'C', 255, 0, 0},   kVer20EndField};
const FIELD4INFO kVer20TaskFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"TaskType", 'N', 2, 0, 0},   {"TaskStatus", 'N', 2, 0, 0},
    {"idPriority", 'N', 10, 0, 0}, {"Summary", 'C', 255, 0, 0},  {"VersionDue", 'C', 32, 0, 0},
    {"dateDue", 'T', 8, 0, 0},     {"dateAssign", 'T', 8, 0, 0}, {"idAsgToUsr", 'N', 10, 0, 0},
    {"idAsgByUsr", 'N', 10, 0, 0}, {"Desc", 'M', 10, 0, 0},      kVer20EndField};
const FIELD4INFO kVer20UserFields[] = {
    {"idRecord", 'N', 10, 0, 0},   {"Active", 'L', 1, 0, 0},     {"idUsrGroup", 'N', 10, 0, 0},
    {"FirstName", 'C', 32, 0, 0},  {"LastName", 'C', 32, 0, 0},  {"LoginName", 'C', 89, 0, 0},
    {"Password", 'C', 89, 0, 0},   {"dateLogout", 'T', 8, 0, 0}, {"Notes", 'M', 10, 0, 0},
    {"PhoneType1", 'N', 2, 0, 0},  {"PhoneNum1", 'C', 32, 0, 0}, {"PhoneType2", 'N', 2, 0, 0},
    {"PhoneNum2", 'C', 32, 0, 0},  {"BetaSite", 'L', 1, 0, 0},   {"Company", 'C', 63, 0, 0},
    {"Address", 'C', 255, 0, 0},   {"EMailType", 'N', 2, 0, 0},  {"EMailAddr", 'C', 63, 0, 0},
    {"idTestConf", 'N', 10, 0, 0}, {"IsCustomer", 'L', 1, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20UserSettingsFields[] = {{"idRecord", 'N', 10, 0, 0},
                                               {"MailFlags", 'N', 10, 0, 0},
                                               {"idNotfFilt", 'N', 10, 0, 0},
                                               {"NotfSound", 'L', 1, 0, 0},
                                               {"NotfDialog", 'L', 1, 0, 0},
                                               {"DblClkEdit", 'L', 1, 0, 0},
                                               {"NameOrder", 'N', 1, 0, 0},
                                               {"RecPerPage", 'N', 5, 0, 0},
                                               {"AsgnInStat", 'L', 1, 0, 0},
                                               {"GrayClosed", 'L', 1, 0, 0},
                                               kVer20EndField};
const FIELD4INFO kVer20UserGroupFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Name", 'C', 32, 0, 0},       {"Desc", 'C', 255, 0, 0},
    {"Notes", 'C', 255, 0, 0},   {"InUsrPopup", 'L', 1, 0, 0},  {"idDefFilt", 'N', 10, 0, 0},
    {"OnlyMyAdd", 'L', 1, 0, 0}, {"CommDenied", 'M', 10, 0, 0}, kVer20EndField};
const FIELD4INFO kVer20EmailTemplateFields[] = {{"idRecord", 'N', 10, 0, 0},
                                                {"Desc", 'C', 32, 0, 0},
                                                {"SUbject", 'C', 255, 0, 0},
                                                {"Template", 'M', 10, 0, 0},
                                                kVer20EndField};

#undef NB_VER20_EVENT_FIELDS
#undef NB_VER20_REPORT_FIELDS

const TAG4INFO kVer20RecordIdTags[] = {kVer20RecordIdTag, kVer20EndTag};
const TAG4INFO kVer20DefectTags[] = {kVer20RecordIdTag,
                                     {"tDefNum", "DefectNum", nullptr, 0, 0},
                                     {"tStatus", "Status", nullptr, 0, 0},
                                     kVer20EndTag};
const TAG4INFO kVer20DefRecIdTags[] = {
    kVer20RecordIdTag, {"tDefRecId", "idDefRec", nullptr, 0, 0}, kVer20EndTag};
const TAG4INFO kVer20OrderTags[] = {
    kVer20RecordIdTag, {"tOrder", "FieldOrder", nullptr, 0, 0}, kVer20EndTag};
const TAG4INFO kVer20FileAttachmentTags[] = {
    kVer20RecordIdTag, {"tRepByRec", "idRepByRec", nullptr, 0, 0}, kVer20EndTag};
const TAG4INFO kVer20ListWinAttributeTags[] = {
    kVer20RecordIdTag, {"tUser", "idUser", nullptr, 0, 0}, kVer20EndTag};
const TAG4INFO kVer20ListWinColAttributeTags[] = {kVer20RecordIdTag,
                                                  {"tUser", "idUser", nullptr, 0, 0},
                                                  {"tOrder", "ColOrder", nullptr, 0, 0},
                                                  kVer20EndTag};

// ---- DEFECTS ----

bool CCbDb2TblDefect::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "DEFECTS", kVer20DefectFields, kVer20DefectTags);
}

bool CCbDb2TblDefect::BindFields() {
    bool ok = BindField(m_fldDateCreate, "dateCreate");
    ok = BindField(m_fldDateModify, "dateModify") && ok;
    ok = BindField(m_fldDefectNum, "DefectNum") && ok;
    ok = BindField(m_fldSummary, "Summary") && ok;
    ok = BindField(m_fldStatus, "Status") && ok;
    ok = BindField(m_fldType, "idType") && ok;
    ok = BindField(m_fldProduct, "idProduct") && ok;
    ok = BindField(m_fldReference, "Reference") && ok;
    ok = BindField(m_fldEnterBy, "idEnterBy") && ok;
    ok = BindField(m_fldDisposition, "idDisposit") && ok;
    ok = BindField(m_fldPriority, "idPriority") && ok;
    ok = BindField(m_fldComponent, "idCompon") && ok;
    ok = BindField(m_fldSeverity, "idSeverity") && ok;
    ok = BindField(m_fldDateEnter, "dateEnter") && ok;
    ok = BindField(m_fldAddLocat, "AddLocat") && ok;
    ok = BindMemoField(m_fldWorkaround, "Workaround") && ok;
    ok = BindMemoField(m_fldNotify, "Notify") && ok;
    return BindTag(m_pTagDefNum, "tDefNum") && ok;
}

bool CCbDb2TblDefect::ReadRecord(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    const int32_t id = GetRecordID();
    std::unique_ptr<CAdvDynamicArray> notify = ReadVer20IdListMemo(
        m_fldNotify, driver,
        "The project can not be upgraded because the following record ID in the Defects table "
        "has a Notify field with more than 4K of data: ",
        id);
    if (!notify) {
        return false;
    }
    CNBString text;
    issue.SetRecordID(id);
    issue.SetDateCreated(ReadDateTime(m_fldDateCreate));
    issue.SetDateModified(ReadDateTime(m_fldDateModify));
    issue.SetDefectNum(m_fldDefectNum.GetLong());
    ReadText(m_fldSummary, text);
    text.Truncate(255);
    issue.SetSummary(text.GetText());
    issue.SetCurrentState(ReadShort(m_fldStatus));
    issue.SetTypeID(m_fldType.GetLong());
    issue.SetProductID(m_fldProduct.GetLong());
    issue.SetReference(ReadText(m_fldReference, text));
    issue.SetEnteredByID(m_fldEnterBy.GetLong());
    issue.SetDispositionID(m_fldDisposition.GetLong());
    issue.SetCreationMethod(ReadShort(m_fldAddLocat));
    issue.SetPriorityID(m_fldPriority.GetLong());
    issue.SetComponentID(m_fldComponent.GetLong());
    issue.SetSeverityID(m_fldSeverity.GetLong());
    const CHVDate entered = ReadDate(m_fldDateEnter);
    if (entered.IsSet()) {
        issue.SetDateEntered(entered);
    } else {
        issue.ClearDateEntered();
    }
    issue.SetWorkaround(ReadMemo(m_fldWorkaround, text));
    issue.SetNotifyList(std::move(notify));
    return true;
}

// ---- The event tables ----

bool CCbDb2TblDefectEvent::BindFields() {
    bool ok = BindField(m_fldDefRec, "idDefRec");
    ok = BindField(m_fldUser, "idUser") && ok;
    ok = BindField(m_fldDateEvent, "dateEvent") && ok;
    ok = BindField(m_fldOrderNum, "OrderNum") && ok;
    ok = BindMemoField(m_fldNotes, "Notes") && ok;
    return BindTag(m_pTagDefRecId, "tDefRecId") && ok;
}

std::unique_ptr<CDefectEvent> CCbDb2TblDefectEvent::ReadSharedPart(
    CVerIndependentNimbraProDB& driver, int32_t eventPosition) {
    int32_t eventId = 0;
    if (!driver.GetDefaultEventID(eventPosition, &eventId)) {
        return nullptr;
    }
    auto event = std::make_unique<CDefectEvent>();
    event->SetEventDefinitionID(eventId);
    event->SetDate(ReadDate(m_fldDateEvent));
    event->SetAddOrder(ReadShort(m_fldOrderNum));
    CNBString notes;
    event->SetNotes(ReadMemo(m_fldNotes, notes));
    const int32_t user = m_fldUser.GetLong();
    if (eventPosition == kDefEventAssign) {
        if (user != 0) {
            event->AddAssignedUser(user);
        }
        event->SetUserID(0);
    } else {
        event->SetUserID(user);
    }
    return event;
}

bool CCbDb2TblDefectEvent::SetResultState(CDefectEvent& event, CVerIndependentNimbraProDB& driver,
                                          int32_t statePosition) {
    int32_t stateId = 0;
    if (!driver.GetDefaultStateID(statePosition, &stateId)) {
        return false;
    }
    event.SetResultingState(stateId);
    return true;
}

namespace nb_ver20_tables {

const CNBFieldDefinition* FindEventField(CDefectEvent& event, CVerIndependentNimbraProDB& driver,
                                         int32_t fieldNumber) {
    return driver.GetTargetFieldDefinitions().FindField(kRecordKindDefect,
                                                        event.GetEventDefinitionID(), fieldNumber);
}

}  // namespace nb_ver20_tables

bool CCbDb2TblDefectEvent::SetEventFieldText(CDefectEvent& event,
                                             CVerIndependentNimbraProDB& driver,
                                             int32_t fieldNumber, const char* text) {
    const CNBFieldDefinition* field = FindEventField(event, driver, fieldNumber);
    return field != nullptr && event.GetCustomValueList().SetValue(field->GetRecordID(), text);
}

bool CCbDb2TblDefectEvent::SetEventFieldInt(CDefectEvent& event, CVerIndependentNimbraProDB& driver,
                                            int32_t fieldNumber, int32_t value) {
    const CNBFieldDefinition* field = FindEventField(event, driver, fieldNumber);
    return field != nullptr &&
           event.GetCustomValueList().SetValueFromInt(field->GetRecordID(), value);
}

bool CCbDb2TblDefectEvent::AddToIssue(CDefect& issue, std::unique_ptr<CDefectEvent> event) {
    if (!event) {
        return false;
    }
    event->SetDefectID(issue.GetRecordID());
    issue.AddEvent(std::move(event), false, nullptr);
    return true;
}

bool CCbDb2TblAssignmentEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "ASSIGN", kVer20EventFields, kVer20DefRecIdTags);
}

bool CCbDb2TblAssignmentEvent::ReadEventIntoDefect(CDefect& issue,
                                                   CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventAssign);
    if (!event) {
        return false;
    }
    event->SetResultingState(0);
    return AddToIssue(issue, std::move(event));
}

bool CCbDb2TblReopenEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "REOPEN", kVer20EventFields, kVer20DefRecIdTags);
}

bool CCbDb2TblReopenEvent::ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventReOpen);
    return event && SetResultState(*event, driver, kDefStateOpenReOpened) &&
           AddToIssue(issue, std::move(event));
}

bool CCbDb2TblCommentEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "COMMENT", kVer20EventFields, kVer20DefRecIdTags);
}

bool CCbDb2TblCommentEvent::ReadEventIntoDefect(CDefect& issue,
                                                CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventComment);
    if (!event) {
        return false;
    }
    event->SetResultingState(0);
    return AddToIssue(issue, std::move(event));
}

bool CCbDb2TblReleaseNoteEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RELEASE", kVer20ReleaseNoteFields,
                                       kVer20DefRecIdTags);
}

bool CCbDb2TblReleaseNoteEvent::BindFields() {
    const bool ok = BindField(m_fldVersion, "Version");
    return CCbDb2TblDefectEvent::BindFields() && ok;
}

bool CCbDb2TblReleaseNoteEvent::ReadEventIntoDefect(CDefect& issue,
                                                    CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventReleaseNotes);
    if (!event) {
        return false;
    }
    CNBString version;
    event->SetReleaseVersion(ReadText(m_fldVersion, version));
    event->SetResultingState(0);
    return AddToIssue(issue, std::move(event));
}

bool CCbDb2TblReleaseToTestEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RELTEST", kVer20ReleaseToTestFields,
                                       kVer20DefRecIdTags);
}

bool CCbDb2TblReleaseToTestEvent::BindFields() {
    const bool ok = BindField(m_fldRelType, "RelType");
    return CCbDb2TblDefectEvent::BindFields() && ok;
}

std::unique_ptr<CDefectEvent> CCbDb2TblReleaseToTestEvent::ReadReleaseEvent(
    CVerIndependentNimbraProDB& driver) {
    const bool customer = m_fldRelType.GetLong() == 2;
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(
        driver, customer ? kDefEventReleaseToCustomerTesting : kDefEventReleaseToTesting);
    if (!event || !SetResultState(
                      *event, driver,
                      customer ? kDefStateReleasedToCustomerTesting : kDefStateReleasedToTesting)) {
        return nullptr;
    }
    return event;
}

bool CCbDb2TblReleaseToTestEvent::ReadEventIntoDefect(CDefect& issue,
                                                      CVerIndependentNimbraProDB& driver) {
    return AddToIssue(issue, ReadReleaseEvent(driver));
}

bool CCbDb2TblEstimatedEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "ESTFIX", kVer20EstimatedFields,
                                       kVer20DefRecIdTags);
}

bool CCbDb2TblEstimatedEvent::BindFields() {
    bool ok = BindField(m_fldEstHours, "EstHours");
    ok = BindField(m_fldVersion, "Version") && ok;
    ok = BindField(m_fldDateComplete, "dateComplt") && ok;
    return CCbDb2TblDefectEvent::BindFields() && ok;
}

bool CCbDb2TblEstimatedEvent::ReadEstimateFields(CDefectEvent& event,
                                                 CVerIndependentNimbraProDB& driver) {
    event.SetTimeSpent(m_fldEstHours.GetDouble());
    CNBString text;
    if (!SetEventFieldText(event, driver, 301, ReadText(m_fldVersion, text))) {
        return false;
    }
    // An unset date is stored as the 16 blanks of the storage form.
    if (!ReadDateTime(m_fldDateComplete).GetStorageText(text)) {
        text.Assign("                ");
    }
    return SetEventFieldText(event, driver, 302, text.GetText());
}

bool CCbDb2TblEstimatedEvent::ReadEventIntoDefect(CDefect& issue,
                                                  CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventEstimate);
    if (!event || !ReadEstimateFields(*event, driver)) {
        return false;
    }
    event->SetResultingState(0);
    return AddToIssue(issue, std::move(event));
}

bool CCbDb2TblFixedEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "FIXED", kVer20FixedFields, kVer20DefRecIdTags);
}

bool CCbDb2TblFixedEvent::BindFields() {
    bool ok = BindField(m_fldHoursToFix, "HoursToFix");
    ok = BindField(m_fldAffDoc, "AffDoc") && ok;
    ok = BindField(m_fldAffTstPlan, "AffTstPlan") && ok;
    ok = BindField(m_fldResolution, "Resolution") && ok;
    ok = BindField(m_fldVersion, "Version") && ok;
    return CCbDb2TblDefectEvent::BindFields() && ok;
}

bool CCbDb2TblFixedEvent::ReadFixFields(CDefectEvent& event, CVerIndependentNimbraProDB& driver) {
    event.SetTimeSpent(m_fldHoursToFix.GetDouble());
    CNBString version;
    return SetEventFieldText(event, driver, 301, m_fldAffDoc.GetLogical() ? "Y" : "F") &&
           SetEventFieldText(event, driver, 302, m_fldAffTstPlan.GetLogical() ? "Y" : "F") &&
           SetEventFieldInt(event, driver, 303,
                            driver.FindMappedFieldItem(7, m_fldResolution.GetLong())) &&
           SetEventFieldText(event, driver, 304, ReadText(m_fldVersion, version));
}

bool CCbDb2TblFixedEvent::ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventFix);
    return event && ReadFixFields(*event, driver) &&
           SetResultState(*event, driver, kDefStateFixed) && AddToIssue(issue, std::move(event));
}

bool CCbDb2TblVerifyEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "VERIFY", kVer20VerifyFields, kVer20DefRecIdTags);
}

bool CCbDb2TblVerifyEvent::BindFields() {
    bool ok = BindField(m_fldVerifyType, "VerifyType");
    ok = BindField(m_fldPassVerify, "PassVerify") && ok;
    return CCbDb2TblDefectEvent::BindFields() && ok;
}

int32_t CCbDb2TblVerifyEvent::VerifyResultPosition(const char* passVerify, bool customer) {
    switch (passVerify != nullptr ? passVerify[0] : '\0') {
        case 'C':
        case 'c':
            return kDefStateNeedsCustomerVerification;
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return customer ? kDefStateClosedCustomerVerified : kDefStateClosedVerified;
        default:
            return kDefStateOpenVerifyFailed;
    }
}

std::unique_ptr<CDefectEvent> CCbDb2TblVerifyEvent::ReadVerifyEvent(
    CVerIndependentNimbraProDB& driver) {
    const bool customer = m_fldVerifyType.GetLong() == 2;
    std::unique_ptr<CDefectEvent> event =
        ReadSharedPart(driver, customer ? kDefEventCustomerVerify : kDefEventVerify);
    CNBString pass;
    ReadText(m_fldPassVerify, pass);
    if (!event || !SetResultState(*event, driver, VerifyResultPosition(pass.GetText(), customer))) {
        return nullptr;
    }
    return event;
}

bool CCbDb2TblVerifyEvent::ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    return AddToIssue(issue, ReadVerifyEvent(driver));
}

bool CCbDb2TblClosedEvent::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "CLOSED", kVer20ClosedFields, kVer20DefRecIdTags);
}

bool CCbDb2TblClosedEvent::BindFields() {
    const bool ok = BindField(m_fldResolution, "Resolution");
    return CCbDb2TblDefectEvent::BindFields() && ok;
}

bool CCbDb2TblClosedEvent::ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CDefectEvent> event = ReadSharedPart(driver, kDefEventForceClose);
    return event &&
           SetEventFieldInt(*event, driver, 301,
                            driver.FindMappedFieldItem(42, m_fldResolution.GetLong())) &&
           SetResultState(*event, driver, kDefStateClosed) && AddToIssue(issue, std::move(event));
}

bool ReadOldDefectEventTable(CVerIndependentNimbraProDB& driver, CDefect& issue,
                             CCbDb2TblDefectEvent* table) {
    if (table == nullptr) {
        return false;
    }
    const int32_t key = issue.GetRecordID();
    bool found = false;
    if (!table->SeekByKey(table->GetDefRecIdTag(), key, found)) {
        driver.LogUpgradeMessage(kLogError, "Unable to seek on the defect event table");
        return false;
    }
    while (found) {
        if (!table->IsDeleted() && !table->ReadEventIntoDefect(issue, driver)) {
            return false;
        }
        if (!table->SeekToNextRecord(key, found)) {
            driver.LogUpgradeMessage(kLogError, "Unable to seek next on the defect event table");
            return false;
        }
    }
    return true;
}

// ---- REPORTBY ----

bool CCbDb2TblReportedBy::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "REPORTBY", kVer20ReportedByFields,
                                       kVer20DefRecIdTags);
}

bool CCbDb2TblReportedBy::BindFields() {
    bool ok = BindField(m_fldFoundBy, "idFoundBy");
    ok = BindField(m_fldDateFound, "dateFound") && ok;
    ok = BindField(m_fldOrderNum, "OrderNum") && ok;
    ok = BindField(m_fldVersionFound, "VersnFound") && ok;
    ok = BindMemoField(m_fldDescription, "Descrptn") && ok;
    ok = BindField(m_fldReproduced, "idReprod") && ok;
    ok = BindMemoField(m_fldReproSteps, "ReproSteps") && ok;
    ok = BindField(m_fldTestConfigType, "TstConType") && ok;
    ok = BindField(m_fldConfig, "idConfig") && ok;
    ok = BindMemoField(m_fldOtherHwSw, "OtherHwSw") && ok;
    ok = BindField(m_fldContact, "Contact") && ok;
    return BindTag(m_pTagDefRecId, "tDefRecId") && ok;
}

bool CCbDb2TblReportedBy::ReadRecord(CReportedByRecord& record) {
    CNBString text;
    record.SetRecordID(GetRecordID());
    record.SetFoundByID(m_fldFoundBy.GetLong());
    record.SetDateFound(ReadDate(m_fldDateFound));
    record.SetOrderNumber(ReadShort(m_fldOrderNum));
    record.SetVersionFound(ReadText(m_fldVersionFound, text));
    record.SetDescription(ReadMemo(m_fldDescription, text));
    record.SetReproducedID(m_fldReproduced.GetLong());
    record.SetStepsToReproduce(ReadMemo(m_fldReproSteps, text));
    const int16_t configType = ReadShort(m_fldTestConfigType);
    record.SetConfigType(configType);
    record.SetConfigID(configType == 2 ? m_fldConfig.GetLong() : -3);
    record.SetOtherHwSw(ReadMemo(m_fldOtherHwSw, text));
    record.SetContact(ReadText(m_fldContact, text));
    return true;
}

// ---- CUSTMDEF, CUSTMVAL ----

bool CCbDb2TblCustomFieldDefinition::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "CUSTMDEF", kVer20CustomFieldDefinitionFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblCustomFieldDefinition::BindFields() {
    bool ok = BindField(m_fldPosition, "Position");
    ok = BindField(m_fldFieldName, "FieldName") && ok;
    ok = BindField(m_fldContrType, "ContrType") && ok;
    ok = BindField(m_fldContrOpts, "ContrOpts") && ok;
    return BindField(m_fldMaxSize, "MaxSize") && ok;
}

bool CCbDb2TblCustomFieldDefinition::ReadRecord(CPre7CustomFieldDefinitionEditObj& definition) {
    CNBString name;
    definition.SetRecordID(GetRecordID());
    definition.SetOrder(ReadShort(m_fldPosition));
    definition.SetName(ReadText(m_fldFieldName, name));
    definition.SetControlKind(ReadShort(m_fldContrType));
    definition.SetValueKind(ReadShort(m_fldContrOpts));
    definition.SetMaxLength(ReadShort(m_fldMaxSize));
    return true;
}

bool CCbDb2TblCustomFieldValue::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "CUSTMVAL", kVer20CustomFieldValueFields,
                                       kVer20DefRecIdTags);
}

bool CCbDb2TblCustomFieldValue::BindFields() {
    bool ok = BindField(m_fldDefRec, "idDefRec");
    ok = BindField(m_fldCustRec, "idCustRec") && ok;
    ok = BindField(m_fldCustValue, "CustValue") && ok;
    return BindTag(m_pTagDefRecId, "tDefRecId") && ok;
}

bool CCbDb2TblCustomFieldValue::ReadRecord(CCustomValue& value) {
    CNBString text;
    value.SetRecordID(GetRecordID());
    value.SetFieldId(m_fldCustRec.GetLong());
    value.SetValue(ReadText(m_fldCustValue, text));
    return true;
}

// ---- The value lists, FLDCUSTM ----

bool CCbDb2TblFieldItem::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, m_pszTableName, kVer20FieldItemFields,
                                       kVer20OrderTags);
}

bool CCbDb2TblFieldItem::BindFields() {
    bool ok = BindField(m_fldFieldOrder, "FieldOrder");
    ok = BindField(m_fldDescriptor, "Descriptor") && ok;
    return BindTag(m_pTagOrder, "tOrder") && ok;
}

bool CCbDb2TblFieldItem::ReadRecord(CFieldItemName& item) {
    CNBString name;
    item.SetRecordID(GetRecordID());
    item.SetOrder(m_fldFieldOrder.GetLong());
    item.SetName(ReadText(m_fldDescriptor, name));
    return true;
}

bool CCbDb2TblCustomFieldItem::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "FLDCUSTM", kVer20CustomFieldItemFields,
                                       kVer20OrderTags);
}

bool CCbDb2TblCustomFieldItem::BindFields() {
    bool ok = BindField(m_fldCustRec, "idCustRec");
    ok = BindField(m_fldFieldOrder, "FieldOrder") && ok;
    ok = BindField(m_fldDescriptor, "Descriptor") && ok;
    return BindTag(m_pTagOrder, "tOrder") && ok;
}

bool CCbDb2TblCustomFieldItem::ReadRecord(CFieldItemName& item) {
    CNBString name;
    item.SetRecordID(GetRecordID());
    item.SetOrder(m_fldFieldOrder.GetLong());
    item.SetName(ReadText(m_fldDescriptor, name));
    return true;
}

int32_t CCbDb2TblCustomFieldItem::GetCustomFieldId() {
    return ReadShort(m_fldCustRec);
}

// ---- ATTACHMT ----

bool CCbDb2TblFileAttachment::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "ATTACHMT", kVer20FileAttachmentFields,
                                       kVer20FileAttachmentTags);
}

bool CCbDb2TblFileAttachment::BindFields() {
    bool ok = BindField(m_fldRepByRec, "idRepByRec");
    ok = BindField(m_fldType, "Type") && ok;
    ok = BindField(m_fldFileName, "FileName") && ok;
    ok = BindField(m_fldMacType, "MacType") && ok;
    ok = BindField(m_fldMacCreator, "MacCreator") && ok;
    ok = BindField(m_fldDateCreate, "dateCreate") && ok;
    ok = BindField(m_fldDateModify, "dateModify") && ok;
    ok = BindField(m_fldFileSize, "FileSize") && ok;
    ok = BindField(m_fldArchvFile, "ArchvFile") && ok;
    ok = BindField(m_fldCompressed, "Compressed") && ok;
    return BindTag(m_pTagRepByRec, "tRepByRec") && ok;
}

bool CCbDb2TblFileAttachment::ReadRecord(CFileAttachment& attachment) {
    CNBString text;
    attachment.SetRecordID(GetRecordID());
    attachment.SetType(ReadShort(m_fldType));
    attachment.SetLocalPath(ReadText(m_fldFileName, text));
    attachment.SetMacType(m_fldMacType.GetLong());
    attachment.SetMacCreator(m_fldMacCreator.GetLong());
    attachment.SetDateCreated(ReadDateTime(m_fldDateCreate));
    attachment.SetDateModified(ReadDateTime(m_fldDateModify));
    attachment.SetFileSize(static_cast<uint32_t>(m_fldFileSize.GetLong()));
    attachment.SetArchiveFile(ReadText(m_fldArchvFile, text));
    attachment.SetCompressed(m_fldCompressed.GetLogical());
    return true;
}

bool CCbDb2TblFileAttachment::GetArchiveFileName(CNBString& name) {
    ReadText(m_fldArchvFile, name);
    return true;
}

// ---- FILTER ----

bool CCbDb2TblFilter::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "FILTER", kVer20FilterFields, kVer20RecordIdTags);
}

bool CCbDb2TblFilter::BindHeaderColumns() {
    bool ok = BindField(m_fldType, "Type");
    ok = BindField(m_fldName, "Name") && ok;
    ok = BindField(m_fldDesc, "Desc") && ok;
    ok = BindField(m_fldOwner, "idOwner") && ok;
    return BindField(m_fldAccessStat, "AccessStat") && ok;
}

bool CCbDb2TblFilter::BindFields() {
    const bool ok = BindHeaderColumns();
    return BindMemoField(m_fldRestrict, "Restrict") && ok;
}

void CCbDb2TblFilter::ReadHeader(CDefectFilter& filter) {
    CNBString text;
    filter.SetRecordID(GetRecordID());
    filter.SetFilterType(ReadShort(m_fldType));
    filter.SetName(ReadText(m_fldName, text));
    filter.SetDescription(ReadText(m_fldDesc, text));
    filter.SetOwnerId(m_fldOwner.GetLong());
    filter.SetAccessStat(ReadShort(m_fldAccessStat));
}

bool CCbDb2TblFilter::ReadRecord(CDefectFilter& filter, CVerIndependentNimbraProDB& driver) {
    ReadHeader(filter);
    CNBString restrict;
    if (!AppendVer20FilterRestrictions(filter, ReadMemo(m_fldRestrict, restrict), driver)) {
        driver.LogUpgradeMessage(kLogWarning,
                                 "The \"Restrict By\" information is not properly formatted in a "
                                 "defect filter database record.");
    }
    return true;
}

// ---- WININFO, COLINFO ----

bool CCbDb2TblListWinAttribute::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "WININFO", kVer20ListWinAttributeFields,
                                       kVer20ListWinAttributeTags);
}

bool CCbDb2TblListWinAttribute::BindFields() {
    bool ok = BindField(m_fldUser, "idUser");
    ok = BindField(m_fldList, "idList") && ok;
    ok = BindField(m_fldPriSort, "PriSort") && ok;
    ok = BindField(m_fldSecSort, "SecSort") && ok;
    ok = BindField(m_fldSortOrder, "SortOrder") && ok;
    ok = BindField(m_fldFilter, "Filter") && ok;
    return BindTag(m_pTagUser, "tUser") && ok;
}

bool CCbDb2TblListWinAttribute::ReadRecord(CConversionUserDisplaySettings& settings) {
    const int32_t list = m_fldList.GetLong();
    settings.SetPrimarySortField(list, ReadShort(m_fldPriSort));
    settings.SetSecondarySortField(list, ReadShort(m_fldSecSort));
    settings.SetSortOrder(list, ReadShort(m_fldSortOrder));
    settings.SetFilterID(list, m_fldFilter.GetLong());
    return true;
}

bool CCbDb2TblListWinColAttribute::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "COLINFO", kVer20ListWinColAttributeFields,
                                       kVer20ListWinColAttributeTags);
}

bool CCbDb2TblListWinColAttribute::BindColumns() {
    bool ok = BindField(m_fldUser, "idUser");
    ok = BindField(m_fldList, "idList") && ok;
    ok = BindField(m_fldColOrder, "ColOrder") && ok;
    ok = BindField(m_fldItem, "idItem") && ok;
    ok = BindField(m_fldWidth, "Width") && ok;
    return BindTag(m_pTagUser, "tUser") && ok;
}

bool CCbDb2TblListWinColAttribute::BindFields() {
    const bool ok = BindColumns();
    return BindTag(m_pTagOrder, "tOrder") && ok;
}

bool CCbDb2TblListWinColAttribute::ReadRecord(CColumnAttribute& column) {
    column.SetColumnId(ReadShort(m_fldItem));
    column.SetWidth(ReadShort(m_fldWidth));
    return true;
}

int32_t CCbDb2TblListWinColAttribute::GetListId() {
    return m_fldList.GetLong();
}

int32_t CCbDb2TblListWinColAttribute::GetColumnOrder() {
    return m_fldColOrder.GetLong();
}

bool ReadVer20ListWindowSettings(int32_t userId, CConversionUserDisplaySettings& settings,
                                 CCbDb2TblListWinAttribute& windows,
                                 CCbDb2TblListWinColAttribute& columns, bool mapColumnCodes) {
    bool found = false;
    if (!windows.SeekByKey(windows.GetUserTag(), userId, found)) {
        return false;
    }
    while (found) {
        if (!windows.IsDeleted() && !windows.ReadRecord(settings)) {
            return false;
        }
        if (!windows.SeekToNextRecord(userId, found)) {
            return false;
        }
    }
    struct CPendingColumn {
        int32_t nOrder;
        int32_t nList;
        std::unique_ptr<CColumnAttribute> pColumn;
    };
    std::vector<CPendingColumn> pending;
    if (!columns.SeekByKey(columns.GetUserTag(), userId, found)) {
        return false;
    }
    while (found) {
        if (!columns.IsDeleted()) {
            auto column = std::make_unique<CColumnAttribute>();
            if (!columns.ReadRecord(*column)) {
                return false;
            }
            pending.push_back({columns.GetColumnOrder(), columns.GetListId(), std::move(column)});
        }
        if (!columns.SeekToNextRecord(userId, found)) {
            return false;
        }
    }
    std::stable_sort(
        pending.begin(), pending.end(),
        [](const CPendingColumn& a, const CPendingColumn& b) { return a.nOrder < b.nOrder; });
    bool ok = true;
    for (CPendingColumn& column : pending) {
        ok = settings.AddColumnAttribute(column.nList, std::move(column.pColumn)) && ok;
    }
    if (ok && mapColumnCodes) {
        for (int32_t kind : CUserDisplaySettings::kListKinds) {
            if (CListWindowAttribute* window = settings.GetListWindowAttribute(kind)) {
                MapListColumnFieldCodes(*window);
            }
        }
    }
    return ok;
}

// ---- RPIDS and the reports ----

bool CCbDb2TblReportIdTbl::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPIDS", kVer20ReportIdFields, kVer20RecordIdTags);
}

bool CCbDb2TblReport::BindFields() {
    bool ok = BindField(m_fldName, "Name");
    ok = BindField(m_fldTitle, "Title") && ok;
    ok = BindField(m_fldOwner, "idOwner") && ok;
    return BindField(m_fldAccessStat, "AccessStat") && ok;
}

void CCbDb2TblReport::ReadSharedPart(CReport& report) {
    CNBString text;
    report.SetRecordID(GetRecordID());
    report.SetName(ReadText(m_fldName, text));
    report.SetTitle(ReadText(m_fldTitle, text));
    report.SetOwnerId(m_fldOwner.GetLong());
    report.SetAccessStat(ReadShort(m_fldAccessStat));
}

bool CCbDb2TblDetailReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPDETL", kVer20DetailReportFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblDetailReport::BindFields() {
    bool ok = BindField(m_fldBrkAftItem, "BrkAftItem");
    ok = BindField(m_fldTypeToShow, "TypeToShow") && ok;
    ok = BindField(m_fldPrintAll, "PrintAll") && ok;
    ok = BindField(m_fldFilter, "idFilter") && ok;
    ok = BindMemoField(m_fldShowList, "ShowList") && ok;
    return CCbDb2TblReport::BindFields() && ok;
}

bool CCbDb2TblDetailReport::ReadRecord(CDetailReport& report, CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CAdvDynamicArray> shown = ReadVer20IdListMemo(
        m_fldShowList, driver,
        "The project can not be upgraded because the following record ID in the "
        "Detail Report table has an Items To Show field with more than 4K of "
        "data: ",
        GetRecordID());
    if (!shown) {
        return false;
    }
    ReadSharedPart(report);
    report.SetTypeToShow(ReadShort(m_fldTypeToShow));
    report.SetFilterId(m_fldFilter.GetLong());
    report.SetBreakAfterItem(m_fldBrkAftItem.GetLogical());
    report.SetPrintAll(m_fldPrintAll.GetLogical());
    report.SetShowList(std::move(shown));
    report.ApplyDefaultStyleSheet();
    return true;
}

bool CCbDb2TblDistributionReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPDIST", kVer20DistributionReportFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblDistributionReport::BindFields() {
    bool ok = BindField(m_fldReportOn, "ReportOn");
    ok = BindField(m_fldUserAction, "UserAction") && ok;
    ok = BindField(m_fldReprtByFld, "ReprtByFld") && ok;
    ok = BindField(m_fldStatsByFld, "StatsByFld") && ok;
    ok = BindField(m_fldDatePrFrom, "datePrFrom") && ok;
    ok = BindField(m_fldDatePrThru, "datePrThru") && ok;
    ok = BindField(m_fldIncTotals, "IncTotals") && ok;
    return CCbDb2TblReport::BindFields() && ok;
}

bool CCbDb2TblDistributionReport::ReadRecord(CDistribReport& report) {
    ReadSharedPart(report);
    report.SetReportOn(ReadShort(m_fldReportOn));
    report.SetUserAction(ReadShort(m_fldUserAction));
    report.SetReportByField(ReadShort(m_fldReprtByFld));
    report.SetStatsByField(ReadShort(m_fldStatsByFld));
    report.SetIncludeTotals(m_fldIncTotals.GetLogical());
    report.GetDateFrom() = ReadDate(m_fldDatePrFrom);
    report.GetDateThru() = ReadDate(m_fldDatePrThru);
    report.ApplyUpgradeStyleSheet();
    return true;
}

bool CCbDb2TblListReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPLIST", kVer20ListReportFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblListReport::BindFields() {
    bool ok = BindField(m_fldGridLines, "GridLines");
    ok = BindField(m_fldTypeToShow, "TypeToShow") && ok;
    ok = BindMemoField(m_fldShowList, "ShowList") && ok;
    ok = BindField(m_fldFilter, "idFilter") && ok;
    return CCbDb2TblReport::BindFields() && ok;
}

bool CCbDb2TblListReport::ReadRecord(CListReport& report, CVerIndependentNimbraProDB& driver,
                                     bool mapShownFields) {
    std::unique_ptr<CAdvDynamicArray> shown = ReadVer20IdListMemo(
        m_fldShowList, driver,
        "The project can not be upgraded because the following record ID in the "
        "Report List table has a Items to Show field with more than 4K of data: ",
        GetRecordID());
    if (!shown) {
        return false;
    }
    ReadSharedPart(report);
    report.SetTypeToShow(ReadShort(m_fldTypeToShow));
    report.SetFilterId(m_fldFilter.GetLong());
    report.SetGridLines(m_fldGridLines.GetLogical());
    report.SetShowList(std::move(shown));
    if (mapShownFields) {
        MapListReportFieldCodes(report);
    }
    // Also moves the grid lines into the detail table's format.
    report.ApplyUpgradeStyleSheet();
    return true;
}

bool CCbDb2TblTrendReport::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "RPTREND", kVer20TrendReportFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblTrendReport::BindFields() {
    bool ok = BindField(m_fldDatePrFrom, "datePrFrom");
    ok = BindField(m_fldDatePrThru, "datePrThru") && ok;
    ok = BindField(m_fldPerdUnits, "PerdUnits") && ok;
    ok = BindField(m_fldIncTotals, "IncTotals") && ok;
    ok = BindField(m_fldReportOn, "ReportOn") && ok;
    ok = BindField(m_fldDefEvtRept, "DefEvtRept") && ok;
    ok = BindField(m_fldSecndField, "SecndField") && ok;
    return CCbDb2TblReport::BindFields() && ok;
}

bool CCbDb2TblTrendReport::ReadRecord(CTrendReport& report) {
    ReadSharedPart(report);
    report.SetPeriodUnits(ReadShort(m_fldPerdUnits));
    report.SetReportOn(ReadShort(m_fldReportOn));
    report.SetDefiningState(ReadShort(m_fldDefEvtRept));
    report.SetSecondField(ReadShort(m_fldSecndField));
    report.SetIncludeTotals(m_fldIncTotals.GetLogical());
    report.GetDateFrom() = ReadDate(m_fldDatePrFrom);
    report.GetDateThru() = ReadDate(m_fldDatePrThru);
    report.ApplyUpgradeStyleSheet();
    return true;
}

// ---- SYSCONF ----

bool CCbDb2TblSystemConfiguration::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "SYSCONF", kVer20SystemConfigurationFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblSystemConfiguration::BindFields() {
    bool ok = BindField(m_fldConfType, "ConfType");
    ok = BindField(m_fldSysName, "SysName") && ok;
    ok = BindField(m_fldLocation, "Location") && ok;
    ok = BindField(m_fldCompModel, "CompModel") && ok;
    ok = BindField(m_fldCompBrand, "CompBrand") && ok;
    ok = BindField(m_fldCPUType, "CPUType") && ok;
    ok = BindField(m_fldCPUSpeed, "CPUSpeed") && ok;
    ok = BindField(m_fldHDiskTypt, "HDiskTypt") && ok;
    ok = BindField(m_fldHDiskSize, "HDiskSize") && ok;
    ok = BindField(m_fldRAMSize, "RAMSize") && ok;
    ok = BindField(m_fldROMSize, "ROMSize") && ok;
    ok = BindField(m_fldOSName, "OSName") && ok;
    ok = BindField(m_fldOSVersion, "OSVersion") && ok;
    ok = BindField(m_fldVideoName, "VideoName") && ok;
    ok = BindField(m_fldHasMultMon, "HasMultMon") && ok;
    ok = BindField(m_fldHasCDROM, "HasCDROM") && ok;
    ok = BindField(m_fldCDROMModel, "CDROMModel") && ok;
    ok = BindField(m_fldHasScanr, "HasScanr") && ok;
    ok = BindField(m_fldScanrModel, "ScanrModel") && ok;
    ok = BindField(m_fldHasModem, "HasModem") && ok;
    ok = BindField(m_fldModemModel, "ModemModel") && ok;
    ok = BindField(m_fldHasPrint, "HasPrint") && ok;
    ok = BindField(m_fldPrintModel, "PrintModel") && ok;
    return BindField(m_fldOtherHW, "OtherHW") && ok;
}

bool CCbDb2TblSystemConfiguration::ReadRecord(CSystem& configuration, int32_t* skip) {
    // The record's texts by its field numbers.
    const struct {
        CNBField4* pField;
        int32_t nNumber;
    } texts[] = {{&m_fldSysName, 1},    {&m_fldCompBrand, 2},  {&m_fldCompModel, 3},
                 {&m_fldCPUType, 4},    {&m_fldCPUSpeed, 5},   {&m_fldOSName, 6},
                 {&m_fldOSVersion, 7},  {&m_fldRAMSize, 8},    {&m_fldROMSize, 9},
                 {&m_fldHDiskTypt, 10}, {&m_fldHDiskSize, 11}, {&m_fldVideoName, 12}};
    const struct {
        CNBField4* pHas;
        CNBField4* pModel;
        CSystem::Device eDevice;
    } devices[] = {{&m_fldHasCDROM, &m_fldCDROMModel, CSystem::kCdRom},
                   {&m_fldHasScanr, &m_fldScanrModel, CSystem::kScanner},
                   {&m_fldHasModem, &m_fldModemModel, CSystem::kModem},
                   {&m_fldHasPrint, &m_fldPrintModel, CSystem::kPrinter}};
    CNBString text;
    configuration.SetRecordID(GetRecordID());
    for (const auto& entry : texts) {
        if (CNBString* target = configuration.GetFieldText(entry.nNumber)) {
            ReadText(*entry.pField, *target);
        }
    }
    for (const auto& device : devices) {
        configuration.SetHasDevice(device.eDevice, device.pHas->GetLogical());
        configuration.SetDeviceModel(device.eDevice, ReadText(*device.pModel, text));
    }
    configuration.SetMultipleMonitors(m_fldHasMultMon.GetLogical());
    configuration.SetLocation(ReadText(m_fldLocation, text));
    configuration.SetOtherHardware(ReadText(m_fldOtherHW, text));
    if (skip != nullptr) {
        *skip = m_fldConfType.GetLong();
    }
    return true;
}

// ---- TASK ----

bool CCbDb2TblTask::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "TASK", kVer20TaskFields, kVer20RecordIdTags);
}

bool CCbDb2TblTask::BindFields() {
    bool ok = BindField(m_fldTaskType, "TaskType");
    ok = BindField(m_fldTaskStatus, "TaskStatus") && ok;
    ok = BindField(m_fldPriority, "idPriority") && ok;
    ok = BindField(m_fldSummary, "Summary") && ok;
    ok = BindField(m_fldVersionDue, "VersionDue") && ok;
    ok = BindField(m_fldDateDue, "dateDue") && ok;
    ok = BindField(m_fldDateAssign, "dateAssign") && ok;
    ok = BindField(m_fldAsgToUsr, "idAsgToUsr") && ok;
    ok = BindField(m_fldAsgByUsr, "idAsgByUsr") && ok;
    return BindMemoField(m_fldDesc, "Desc") && ok;
}

bool CCbDb2TblTask::ReadRecord(CTask& task) {
    CNBString text;
    task.SetRecordID(GetRecordID());
    task.SetType(ReadShort(m_fldTaskType));
    task.SetStatus(ReadShort(m_fldTaskStatus));
    task.SetPriorityID(m_fldPriority.GetLong());
    task.SetSummary(ReadText(m_fldSummary, text));
    task.SetVersionDue(ReadText(m_fldVersionDue, text));
    task.SetDueDate(ReadDate(m_fldDateDue));
    task.SetAssignedDate(ReadDate(m_fldDateAssign));
    task.SetAssignedToUserID(m_fldAsgToUsr.GetLong());
    task.SetAssignedByID(m_fldAsgByUsr.GetLong());
    task.SetDescription(ReadMemo(m_fldDesc, text));
    return true;
}

// ---- USERS ----

bool CCbDb2TblUser::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "USERS", kVer20UserFields, kVer20RecordIdTags);
}

bool CCbDb2TblUser::BindFields() {
    bool ok = BindField(m_fldActive, "Active");
    ok = BindField(m_fldUsrGroup, "idUsrGroup") && ok;
    ok = BindField(m_fldFirstName, "FirstName") && ok;
    ok = BindField(m_fldLastName, "LastName") && ok;
    ok = BindField(m_fldLoginName, "LoginName") && ok;
    ok = BindField(m_fldPassword, "Password") && ok;
    ok = BindField(m_fldDateLogout, "dateLogout") && ok;
    ok = BindMemoField(m_fldNotes, "Notes") && ok;
    ok = BindField(m_fldPhoneType1, "PhoneType1") && ok;
    ok = BindField(m_fldPhoneNum1, "PhoneNum1") && ok;
    ok = BindField(m_fldPhoneType2, "PhoneType2") && ok;
    ok = BindField(m_fldPhoneNum2, "PhoneNum2") && ok;
    ok = BindField(m_fldBetaSite, "BetaSite") && ok;
    ok = BindField(m_fldCompany, "Company") && ok;
    ok = BindField(m_fldAddress, "Address") && ok;
    ok = BindField(m_fldEMailType, "EMailType") && ok;
    ok = BindField(m_fldEMailAddr, "EMailAddr") && ok;
    ok = BindField(m_fldTestConf, "idTestConf") && ok;
    return BindField(m_fldIsCustomer, "IsCustomer") && ok;
}

bool CCbDb2TblUser::ReadRecord(CUser& user, CVerIndependentNimbraProDB& driver) {
    CNBString text;
    const int32_t id = GetRecordID();
    const bool active = m_fldActive.GetLogical();
    user.SetRecordID(id);
    user.SetActive(active);
    user.SetGroupId(m_fldUsrGroup.GetLong());
    user.SetFirstName(ReadText(m_fldFirstName, text));
    user.SetLastName(ReadText(m_fldLastName, text));
    CNBString login;
    m_fldLoginName.GetUnscrambledString(login, kLoginNameStrength);
    user.SetLoginName(login.GetText());
    m_fldPassword.GetUnscrambledString(text, kPasswordStrength);
    user.SetPassword(text.GetText());
    user.SetLastLogout(ReadDateTime(m_fldDateLogout));
    ReadMemo(m_fldNotes, text);
    if (text.GetLength() > CUserDesc::kMaxNotesLength) {
        LogRecordRefusal(driver, kLogWarning,
                         "Data is being truncated in the output database.  The following record "
                         "ID in the Users table had a Notes field with more than 4K of data: ",
                         id);
    }
    user.SetNotes(text.GetText());
    user.SetPhoneType(0, m_fldPhoneType1.GetLong());
    user.SetPhoneNumber(0, ReadText(m_fldPhoneNum1, text));
    user.SetPhoneType(1, m_fldPhoneType2.GetLong());
    user.SetPhoneNumber(1, ReadText(m_fldPhoneNum2, text));
    user.SetBetaSite(m_fldBetaSite.GetLogical());
    user.SetCompany(ReadText(m_fldCompany, text));
    user.SetAddress(ReadText(m_fldAddress, text));
    user.SetEmailType(m_fldEMailType.GetLong());
    user.SetEmailAddress(ReadText(m_fldEMailAddr, text));
    user.SetCustomer(m_fldIsCustomer.GetLogical());
    if (login.IsEmpty()) {
        user.SetGlobal(false);
    } else {
        user.SetGlobal(true);
        user.SetEnabled(active);
    }
    return true;
}

int32_t CCbDb2TblUser::GetTestConfigurationId() {
    return m_fldTestConf.GetLong();
}

// ---- USERSET ----

bool CCbDb2TblUserSettings::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "USERSET", kVer20UserSettingsFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblUserSettings::BindFields() {
    bool ok = BindField(m_fldMailFlags, "MailFlags");
    ok = BindField(m_fldNotfFilt, "idNotfFilt") && ok;
    ok = BindField(m_fldNotfSound, "NotfSound") && ok;
    ok = BindField(m_fldNotfDialog, "NotfDialog") && ok;
    ok = BindField(m_fldDblClkEdit, "DblClkEdit") && ok;
    ok = BindField(m_fldNameOrder, "NameOrder") && ok;
    ok = BindField(m_fldRecPerPage, "RecPerPage") && ok;
    ok = BindField(m_fldAsgnInStat, "AsgnInStat") && ok;
    return BindField(m_fldGrayClosed, "GrayClosed") && ok;
}

int32_t CCbDb2TblUserSettings::ConvertMailFlags(int32_t oldFlags) {
    static constexpr int32_t kBits[] = {1, 50335744, 16, 8226, 16448};
    int32_t flags = 32768;
    for (int32_t bit = 0; bit < static_cast<int32_t>(std::size(kBits)); ++bit) {
        if ((oldFlags & (1 << bit)) != 0) {
            flags += kBits[bit];
        }
    }
    return flags;
}

bool CCbDb2TblUserSettings::ReadRecord(CConversionUserDisplaySettings& settings) {
    settings.SetRecordID(GetRecordID());
    settings.SetNameOrder(ReadShort(m_fldNameOrder));
    settings.SetRecordsPerPage(ReadShort(m_fldRecPerPage));
    settings.SetPlaySound(m_fldNotfSound.GetLogical());
    settings.SetShowDialog(m_fldNotfDialog.GetLogical());
    settings.SetDoubleClickEdits(m_fldDblClkEdit.GetLogical());
    settings.SetAssignmentInStatus(m_fldAsgnInStat.GetLogical());
    settings.SetGreyClosed(m_fldGrayClosed.GetLogical());
    settings.SetNotificationFlags(ConvertMailFlags(m_fldMailFlags.GetLong()));
    CNBString filter;
    filter.AppendInt(m_fldNotfFilt.GetLong());
    for (int32_t code : {NBKindCode("FILS"), NBKindCode("FILA"), NBKindCode("FILC")}) {
        settings.SetFieldFromImportCode(code, filter);
    }
    return true;
}

// ---- USERGRP ----

bool CCbDb2TblUserGroup::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "USERGRP", kVer20UserGroupFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblUserGroup::BindFields() {
    bool ok = BindField(m_fldName, "Name");
    ok = BindField(m_fldDesc, "Desc") && ok;
    ok = BindField(m_fldNotes, "Notes") && ok;
    ok = BindField(m_fldInUsrPopup, "InUsrPopup") && ok;
    ok = BindField(m_fldDefFilt, "idDefFilt") && ok;
    ok = BindField(m_fldOnlyMyAdd, "OnlyMyAdd") && ok;
    return BindMemoField(m_fldCommDenied, "CommDenied") && ok;
}

bool CCbDb2TblUserGroup::ReadRecord(CConversionUserGroup& group,
                                    CVerIndependentNimbraProDB& driver) {
    std::unique_ptr<CAdvDynamicArray> denied = ReadVer20IdListMemo(
        m_fldCommDenied, driver,
        "The project can not be upgraded because the following record ID in the "
        "User Group table has a Commands Denied List field with more than 4K of "
        "data: ",
        GetRecordID());
    if (!denied) {
        return false;
    }
    CNBString text;
    group.SetRecordID(GetRecordID());
    group.SetName(ReadText(m_fldName, text));
    group.SetDescription(ReadText(m_fldDesc, text));
    group.SetNotes(ReadText(m_fldNotes, text));
    group.SetInUserPopups(m_fldInUsrPopup.GetLogical());
    group.SetOnlyMyAdded(m_fldOnlyMyAdd.GetLogical());
    group.SetDefaultFilterId(m_fldDefFilt.GetLong());
    group.SetDeniedCommands(std::move(denied));
    return true;
}

// ---- EMAILTMP ----

bool CCbDb2TblEmailTemplate::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, "EMAILTMP", kVer20EmailTemplateFields,
                                       kVer20RecordIdTags);
}

bool CCbDb2TblEmailTemplate::BindFields() {
    bool ok = BindField(m_fldDesc, "Desc");
    ok = BindField(m_fldSubject, "SUbject") && ok;
    return BindMemoField(m_fldTemplate, "Template") && ok;
}

bool CCbDb2TblEmailTemplate::ReadRecord(CEmailTemplate& emailTemplate) {
    CNBString text;
    emailTemplate.SetRecordID(GetRecordID());
    ReadText(m_fldDesc, text);
    emailTemplate.SetName(text.GetText());
    emailTemplate.SetDescription(text.GetText());
    emailTemplate.SetSubject(ReadText(m_fldSubject, text));
    emailTemplate.SetBody(ReadMemo(m_fldTemplate, text));
    return true;
}
