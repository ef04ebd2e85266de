#pragma once
// NBDBOPTN, the options of one project: one row per option, keyed by the
// option's number, with its description (cut to 32) and its value as text.
// Which options exist, their descriptions, kinds and record members come
// from CNBDbOptions::GetOptionTable; what a getter answers for a missing row
// and what a new project starts with are listed here, as stored texts.
//
//     CNimbraDbOptionsTblMgr options;        // given its table by the database
//     CNBDbOptions record;
//     options.GetOptions(record);
//     options.SetNextDefectNumber(record.GetNextDefectNumber() + 1);

#include <cstdint>
#include <span>

#include "model/options/db_options.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CHVBaseDateTime;
class CNBString;
class LArray;

struct CNimbraDbOptionsDesc {
    static constexpr char kTableName[] = "NBDBOPTN";
    enum Column { ProjectID, idRecord, OptDesc, OptValue, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"OptDesc", 'C', 32, 0},
                                                    {"OptValue", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

// The options with operations of their own.
inline constexpr int32_t kDbOptionCreationDate = 3;
inline constexpr int32_t kDbOptionMailImportEnabled = 11;
inline constexpr int32_t kDbOptionMailImportAccount = 13;
inline constexpr int32_t kDbOptionMailImportPassword = 14;
inline constexpr int32_t kDbOptionFenlarkInterval = 18;
inline constexpr int32_t kDbOptionFenlarkInDirectory = 19;
inline constexpr int32_t kDbOptionFenlarkMoveDirectory = 21;
inline constexpr int32_t kDbOptionNextDefectNumber = 32;
inline constexpr int32_t kDbOptionNextSequenceNumber = 34;
inline constexpr int32_t kDbOptionCustomFieldsOnMain = 57;
inline constexpr int32_t kDbOptionSccCommentsTemplate = 58;
inline constexpr int32_t kDbOptionWendmerePassword = 63;
inline constexpr int32_t kDbOptionHidePostrillFieldRel = 69;
inline constexpr int32_t kDbOptionSccGetAllDirs = 73;
inline constexpr int32_t kDbOptionWaitInitial = 87;
inline constexpr int32_t kDbOptionWaitOther = 88;
inline constexpr int32_t kDbOptionIncludeFixEvent = 89;
inline constexpr int32_t kDbOptionFixEventId = 90;
inline constexpr int32_t kDbOptionMailImportAckTemplate = 91;
inline constexpr int32_t kDbOptionPostrillAckTemplate = 92;
inline constexpr int32_t kDbOptionCloseTemplate = 93;
inline constexpr int32_t kDbOptionChangeTemplate = 94;
inline constexpr int32_t kDbOptionActualHoursFields = 95;
inline constexpr int32_t kDbOptionEstimatedHoursFields = 96;
inline constexpr int32_t kDbOptionFenlarkAckTemplate = 98;
inline constexpr int32_t kDbOptionConvertAttachments = 119;

// What the getters of the fix event and the templates answer with no row
// (and the manager with no table): the ids of the default event and e-mail
// templates a new project gets.
inline constexpr int32_t kDefaultFixEventId = 3;
inline constexpr int32_t kDefaultMailImportAckTemplate = 1;
inline constexpr int32_t kDefaultPostrillAckTemplate = 1;
inline constexpr int32_t kDefaultCloseTemplate = 7;
inline constexpr int32_t kDefaultChangeTemplate = 3;
inline constexpr int32_t kDefaultFenlarkAckTemplate = 1;

// The two folders the record always gets, whatever their rows hold.
inline constexpr char kFenlarkInDirectory[] = "Fenlark_In";
inline constexpr char kFenlarkMoveDirectory[] = "Fenlark_Out";

// Scrambled options pad to this length before sealing.
inline constexpr int32_t kDbOptionScrambledMinimum = 32;

struct CDbOptionDefault {
    int32_t number;
    const char* stored;      // the default as stored: "Y", "10", a text
    const char* newProject;  // a new project's value where it differs; null for the default
};

// Options whose default is not blank (empty, N, 0); the date-times default
// to the current time instead.
std::span<const CDbOptionDefault> GetDbOptionDefaults();
// The stored default of an option: "" when it is blank.
const char* GetDbOptionDefaultText(int32_t number);
// A new project's stored value; null for the options a new project has no row for.
const char* GetDbOptionNewProjectText(int32_t number);
// The rotation amount of a scrambled option; 0 for the others.
int32_t GetDbOptionStrength(int32_t number);

class CNimbraDbOptionsTblGeneric {
public:
    virtual ~CNimbraDbOptionsTblGeneric() = default;
    // Every option into the record, each with its default when its row is
    // missing; always true.
    virtual bool GetOptions(CNBDbOptions& options) = 0;
    // Every option from the record; every write is tried, true only when all
    // succeeded.
    virtual bool SaveOptions(CNBDbOptions& options) = 0;
    virtual bool SetCustomFieldsOnMainWindowCount(int16_t count) = 0;
    virtual bool SetNextSequenceNumber(int32_t number) = 0;
    virtual int32_t GetMailImportAckTemplateID() = 0;
    virtual int32_t GetPostrillAckTemplateID() = 0;
    virtual int32_t GetCloseNotificationTemplateID() = 0;
    virtual int32_t GetChangeNotificationTemplateID() = 0;
    virtual int32_t GetFenlarkAckTemplateID() = 0;
    virtual int32_t GetFixEventID() = 0;
    virtual bool SetMailImportAckTemplateID(int32_t id) = 0;
    virtual bool SetPostrillAckTemplateID(int32_t id) = 0;
    virtual bool SetCloseNotificationTemplateID(int32_t id) = 0;
    virtual bool SetChangeNotificationTemplateID(int32_t id) = 0;
    virtual bool SetFenlarkAckTemplateID(int32_t id) = 0;
    virtual bool SetFixEventID(int32_t id) = 0;
    virtual bool SetSccGetAllDirsAtOnce(bool flag) = 0;
    virtual bool SetSccCheckInCommentsTemplate(const char* text) = 0;
    virtual bool SetIncludeFixEventOption(bool flag) = 0;
    virtual bool SetActualHoursFields(const LArray* ids) = 0;
    virtual bool SetEstimatedHoursFields(const LArray* ids) = 0;
    virtual bool SetCreationDate(const CHVBaseDateTime& when) = 0;
    virtual bool SetMailImportEnabled(bool flag) = 0;
    virtual bool SetMailImportAccountName(const char* text) = 0;
    virtual bool SetMailImportPassword(const char* text) = 0;
    virtual bool SetFenlarkImportInterval(int16_t code) = 0;
    virtual bool SetFenlarkImportDirectory(const char* text) = 0;
    virtual bool SetFenlarkMoveDirectory(const char* text) = 0;
    virtual bool SetNextDefectNumber(int32_t number) = 0;
    virtual bool SetConvertAttachmentsOnRestart(bool flag) = 0;
    // An option's text as its row holds it, a sealed value unopened; false
    // without the row.
    virtual bool ReadStoredOption(int32_t number, CNBString& value) = 0;
};

// Without a table the setters and GetOptions answer false, the getters
// their defaults.
class CNimbraDbOptionsTblMgr : public CTypedTblMgr<CNimbraDbOptionsTblGeneric> {
    using G = CNimbraDbOptionsTblGeneric;

public:
    bool GetOptions(CNBDbOptions& options) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::GetOptions", false, &G::GetOptions, options);
    }
    bool SaveOptions(CNBDbOptions& options) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SaveOptions", false, &G::SaveOptions, options);
    }
    bool SetCustomFieldsOnMainWindowCount(int16_t count) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetCustomFieldsOnMainWindowCount", false,
                            &G::SetCustomFieldsOnMainWindowCount, count);
    }
    bool SetNextSequenceNumber(int32_t number) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetNextSequenceNumber", false,
                            &G::SetNextSequenceNumber, number);
    }
    int32_t GetMailImportAckTemplateID() {
        return ForwardTyped("CNimbraDbOptionsTblMgr::GetMailImportAckTemplateID",
                            kDefaultMailImportAckTemplate, &G::GetMailImportAckTemplateID);
    }
    int32_t GetPostrillAckTemplateID() {
        return ForwardTyped("CNimbraDbOptionsTblMgr::GetPostrillAckTemplateID",
                            kDefaultPostrillAckTemplate, &G::GetPostrillAckTemplateID);
    }
    int32_t GetCloseNotificationTemplateID() {
        return ForwardTyped("CNimbraDbOptionsTblMgr::GetCloseNotificationTemplateID",
                            kDefaultCloseTemplate, &G::GetCloseNotificationTemplateID);
    }
    int32_t GetChangeNotificationTemplateID() {
        return ForwardTyped("CNimbraDbOptionsTblMgr::GetChangeNotificationTemplateID",
                            kDefaultChangeTemplate, &G::GetChangeNotificationTemplateID);
    }
    int32_t GetFenlarkAckTemplateID() {
        return ForwardTyped("CNimbraDbOptionsTblMgr::GetFenlarkAckTemplateID",
                            kDefaultFenlarkAckTemplate, &G::GetFenlarkAckTemplateID);
    }
    int32_t GetFixEventID() {
        return ForwardTyped("CNimbraDbOptionsTblMgr::GetFixEventID", kDefaultFixEventId,
                            &G::GetFixEventID);
    }
    bool SetMailImportAckTemplateID(int32_t id) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetMailImportAckTemplateID", false,
                            &G::SetMailImportAckTemplateID, id);
    }
    bool SetPostrillAckTemplateID(int32_t id) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetPostrillAckTemplateID", false,
                            &G::SetPostrillAckTemplateID, id);
    }
    bool SetCloseNotificationTemplateID(int32_t id) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetCloseNotificationTemplateID", false,
                            &G::SetCloseNotificationTemplateID, id);
    }
    bool SetChangeNotificationTemplateID(int32_t id) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetChangeNotificationTemplateID", false,
                            &G::SetChangeNotificationTemplateID, id);
    }
    bool SetFenlarkAckTemplateID(int32_t id) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetFenlarkAckTemplateID", false,
                            &G::SetFenlarkAckTemplateID, id);
    }
    bool SetFixEventID(int32_t id) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetFixEventID", false, &G::SetFixEventID, id);
    }
    bool SetSccGetAllDirsAtOnce(bool flag) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetSccGetAllDirsAtOnce", false,
                            &G::SetSccGetAllDirsAtOnce, flag);
    }
    bool SetSccCheckInCommentsTemplate(const char* text) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetSccCheckInCommentsTemplate", false,
                            &G::SetSccCheckInCommentsTemplate, text);
    }
    bool SetIncludeFixEventOption(bool flag) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetIncludeFixEventOption", false,
                            &G::SetIncludeFixEventOption, flag);
    }
    bool SetActualHoursFields(const LArray* ids) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetActualHoursFields", false,
                            &G::SetActualHoursFields, ids);
    }
    bool SetEstimatedHoursFields(const LArray* ids) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetEstimatedHoursFields", false,
                            &G::SetEstimatedHoursFields, ids);
    }
    bool SetCreationDate(const CHVBaseDateTime& when) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetCreationDate", false, &G::SetCreationDate,
                            when);
    }
    bool SetMailImportEnabled(bool flag) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetMailImportEnabled", false,
                            &G::SetMailImportEnabled, flag);
    }
    bool SetMailImportAccountName(const char* text) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetMailImportAccountName", false,
                            &G::SetMailImportAccountName, text);
    }
    bool SetMailImportPassword(const char* text) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetMailImportPassword", false,
                            &G::SetMailImportPassword, text);
    }
    bool SetFenlarkImportInterval(int16_t code) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetFenlarkImportInterval", false,
                            &G::SetFenlarkImportInterval, code);
    }
    bool SetFenlarkImportDirectory(const char* text) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetFenlarkImportDirectory", false,
                            &G::SetFenlarkImportDirectory, text);
    }
    bool SetFenlarkMoveDirectory(const char* text) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetFenlarkMoveDirectory", false,
                            &G::SetFenlarkMoveDirectory, text);
    }
    bool SetNextDefectNumber(int32_t number) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetNextDefectNumber", false,
                            &G::SetNextDefectNumber, number);
    }
    bool SetConvertAttachmentsOnRestart(bool flag) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::SetConvertAttachmentsOnRestart", false,
                            &G::SetConvertAttachmentsOnRestart, flag);
    }
    bool ReadStoredOption(int32_t number, CNBString& value) {
        return ForwardTyped("CNimbraDbOptionsTblMgr::ReadStoredOption", false, &G::ReadStoredOption,
                            number, value);
    }
};
