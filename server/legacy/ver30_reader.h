#pragma once
// CVer30NimbraProDB: the reader of a 3.0 ("3.0e") project for the project
// upgrade: the 2.0 reader on the 41 tables of the format. Its own are the
// creator and modifier of issues, the extra columns of four event tables,
// the issue log, the filter rows of FILTDISP, the field defaults, the three
// notification filters of user settings, the field security of groups, one
// option pair per event rule of the automatic assignment, the shared map of
// old field codes and list field codes taken as they are.
//
//     auto reader = CreateNimbraProDbReader("3.0e");   // a CVer30NimbraProDB
//     reader->Initialize("/srv/NBDbs/Old/");           // then the driver's steps
//
// One thread at a time (the upgrade worker's); it never writes the old files.

#include <cstdint>

#include "server/legacy/ver20_reader.h"
#include "server/legacy/ver30_tables.h"

// The 28 tables 3.0 kept are the 2.0 reader's own objects; the 2.0 objects
// of the nine changed tables stay unused, the driver's roles name the 3.0
// twins instead.
class CVer30NimbraProDB : public CVer20NimbraProDB {
public:
    CVer30NimbraProDB();
    ~CVer30NimbraProDB() override;

    // The driver's shared map, not the 2.0 one.
    bool ConvertOldFieldCode(int32_t oldCode, int32_t* newId) override;
    bool ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB* driver,
                          CNimbraDatabase* target) override;
    bool ReadFilterRecord(CDefectFilter& filter) override;
    bool ReadFilterDisplayLines(CDefectFilter& filter) override;
    bool ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) override;
    bool ReadUserGroupRecord(CConversionUserGroup& group) override;
    bool ReadListReportRecord(CListReport& report) override;
    bool ReadFieldDefaultsIntoList(CPre7NBFieldDefaultList& list) override;
    bool ReadListWindowSettings(int32_t userId, CConversionUserDisplaySettings& settings) override;
    const char* GetVersionString() override { return "3.0e"; }

protected:
    const char* GetReaderClassName() const override { return "CVer30NimbraProDB"; }
    const char* GetCustomDefinitionReadFailureText() const override {
        return "creating a custom field definition object failed.";
    }
    // Rule 0 as in 2.0; each event rule reads an option pair of its own.
    void GetEventRuleOptions(int32_t rule, int32_t& kindOption, int32_t& userOption,
                             int32_t& userDefault) const override;

    // The issue's DEFLOG rows as its history entries.
    bool ReadDefectLog(CDefect& issue);
    // The last step of an issue: the first reported-by record's fields into
    // the issue, its initial state Open.
    bool FinishDefectRecord(CDefect& issue);

    // The tables 3.0 changed or added, in the order of the format's list.
    CCbDb3TblDefect m_tblDefects3;
    CCbDb3TblAssignmentEvent m_tblAssignEvents3;
    CCbDb3TblReleaseToTestEvent m_tblReleaseTestEvents3;
    CCbDb3TblFixedEvent m_tblFixedEvents3;
    CCbDb3TblVerifyEvent m_tblVerifyEvents3;
    CCbDb3TblDefectLog m_tblDefectLog;
    CCbDb3TblFieldDefault m_tblFieldDefaults;
    CCbDb3TblFieldVersion m_tblVersion;
    CCbDb3TblFilter m_tblFilters3;
    CCbDb3TblFilterDisplayLine m_tblFilterDisplay;
    CCbDb3TblListWinColAttribute m_tblListWinColAttributes3;
    CCbDb3TblUserSettings m_tblUserSettings3;
    CCbDb3TblUserGroup m_tblUserGroups3;
    CCbDb2TblDefectEvent* const m_eventTables[9] = {
        &m_tblAssignEvents3,     &m_tblReopenEvents,       &m_tblCommentEvents,
        &m_tblReleaseNoteEvents, &m_tblReleaseTestEvents3, &m_tblEstimatedEvents,
        &m_tblFixedEvents3,      &m_tblVerifyEvents3,      &m_tblClosedEvents};
};
