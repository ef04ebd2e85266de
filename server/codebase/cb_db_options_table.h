/*
 * Lets a caller load or store a project's options as one object, or change a single option without
 * touching the whole set. The public methods give each option its own typed call, while the
 * private helpers work from an option number and a value of a given kind.
 */
#pragma once
// NBDBOPTN on the native engine: the options of one project, read into and
// saved from CNBDbOptions by walking its option table.
//
//     CCbDbTblNimbraDbOptions options;
//     options.Initialize(&connMgr);
//     options.OpenTable(false);
//     options.SetNextDefectNumber(1000);

#include "server/codebase/cb_options_tables.h"
#include "server/tables/db_options_tables.h"

class CCbDbTblNimbraDbOptions : public CCbDbTblOptionsGeneric, public CNimbraDbOptionsTblGeneric {
public:
    CCbDbTblNimbraDbOptions();

    // A new project's values: every option but 87 and 88, set back on a
    // filled table.
    void InsertDefaultRecords() override;

    bool GetOptions(CNBDbOptions& options) override;
    bool SaveOptions(CNBDbOptions& options) override;
    bool SetCustomFieldsOnMainWindowCount(int16_t count) override;
    bool SetNextSequenceNumber(int32_t number) override;
    // The getters hand back the id itself, with no separate success result, unlike the setters,
    // which answer true or false.
    int32_t GetMailImportAckTemplateID() override;
    int32_t GetPostrillAckTemplateID() override;
    int32_t GetCloseNotificationTemplateID() override;
    int32_t GetChangeNotificationTemplateID() override;
    int32_t GetFenlarkAckTemplateID() override;
    int32_t GetFixEventID() override;
    bool SetMailImportAckTemplateID(int32_t id) override;
    bool SetPostrillAckTemplateID(int32_t id) override;
    bool SetCloseNotificationTemplateID(int32_t id) override;
    bool SetChangeNotificationTemplateID(int32_t id) override;
    bool SetFenlarkAckTemplateID(int32_t id) override;
    bool SetFixEventID(int32_t id) override;
    bool SetSccGetAllDirsAtOnce(bool flag) override;
    bool SetSccCheckInCommentsTemplate(const char* text) override;
    bool SetIncludeFixEventOption(bool flag) override;
    // The array is passed as a pointer to const, so the call cannot change the caller's list of
    // ids.
    bool SetActualHoursFields(const LArray* ids) override;
    bool SetEstimatedHoursFields(const LArray* ids) override;
    bool SetCreationDate(const CHVBaseDateTime& when) override;
    bool SetMailImportEnabled(bool flag) override;
    bool SetMailImportAccountName(const char* text) override;
    bool SetMailImportPassword(const char* text) override;
    bool SetFenlarkImportInterval(int16_t code) override;
    bool SetFenlarkImportDirectory(const char* text) override;
    bool SetFenlarkMoveDirectory(const char* text) override;
    bool SetNextDefectNumber(int32_t number) override;
    bool SetConvertAttachmentsOnRestart(bool flag) override;

    // Built at compile time from CNimbraDbOptionsDesc and shared by all instances, so a change to
    // the table's layout belongs in that description.
    static constexpr CTableDesc kDesc = MakeTableDesc<CNimbraDbOptionsDesc>();

private:
    bool SetText(int32_t number, const char* text);
    bool SetFlag(int32_t number, bool flag);
    bool SetNumber(int32_t number, int32_t value);
    // The signature equals SetText's, so the compiler cannot catch a mix-up of the two; choose by
    // how the option is to be stored.
    bool SetScrambled(int32_t number, const char* text);
    int32_t GetNumber(int32_t number);
};
