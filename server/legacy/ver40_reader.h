#pragma once
// CVer40NimbraProDB: the reader of a 4.0 project for the project upgrade:
// the 3.0 reader on the 4.0 tables. Its own are the ticket id of issues and
// their source-control files, the field relationships, the source-control
// project paths, the labels the project renamed, the fixed-resolution value
// list, the trend report's filter and seven more user settings.
//
//     auto reader = CreateNimbraProDbReader("4.0");   // a CVer40NimbraProDB
//     reader->Initialize("/srv/NBDbs/Old/");          // then the driver's steps
//
// One thread at a time (the upgrade worker's); it never writes the old files.

#include <cstdint>

#include "server/legacy/ver30_reader.h"
#include "server/legacy/ver40_tables.h"

// The tables 4.0 kept are the 3.0 reader's objects; the 3.0 objects of the
// three changed tables stay unused, the driver's roles name the 4.0 twins.
class CVer40NimbraProDB : public CVer30NimbraProDB {
public:
    CVer40NimbraProDB();
    ~CVer40NimbraProDB() override;

    // The 3.0 steps, then the issue's SCCFILE rows.
    bool ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB* driver,
                          CNimbraDatabase* target) override;
    bool ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) override;
    bool ReadTrendReportRecord(CTrendReport& report) override;
    bool ReadFieldRelationshipRecord(CRelationalFieldRecord& record) override;
    bool ReadSCCIProjectRecord(SCCIProjectPathRecord& record) override;
    bool ReadFieldDisplayNameRecord(CFieldDisplayName& name) override;
    // Every live row, read and converted; a row that fails is logged and
    // skipped, and the answer is false.
    bool ReadFieldRelationshipsIntoList(CRelationalFieldRecordList& list) override;
    bool ReadSCCIProjectsIntoList(SCCIProjectPathRecordList& list) override;
    // The labels 26001 to 26029 the project renamed, over those of the list.
    bool ReadFieldDisplayNamesIntoList(CFieldDisplayNameList& names) override;
    const char* GetVersionString() override { return "4.0"; }

    // The issue's SCCFILE rows as its source-control files.
    bool ReadSCCFiles(CDefect& issue);

protected:
    const char* GetReaderClassName() const override { return "CVer40NimbraProDB"; }
    // What a relationship read from FIELDREL goes through before it joins
    // the list: the driver's map of the old field codes.
    virtual bool ConvertReadRelationship(CRelationalFieldRecord* record) {
        return ConvertFieldRelationshipRecord(record);
    }

    // The tables 4.0 changed or added, in the order of the format's list.
    CCbDb4TblDefect m_tblDefects4;
    CCbDb4TblFieldFixedResolution m_tblFixedResolution;
    CCbDb4TblTrendReport m_tblTrendReports4;
    CCbDb4TblUserSettings m_tblUserSettings4;
    CCbDb4TblFieldRelationship m_tblFieldRelationships;
    CCbDb4TblSCCFile m_tblSCCFiles;
    CCbDb4TblSCCIProjects m_tblSCCProjects;
    CCbDb4TblFieldDisplayName m_tblFieldDisplayNames;

private:
    // Walks the table from the top; each live row goes to readRow. Logs
    // prefix with the reader's failure texts for the operation.
    template <class ReadRow>
    bool ReadEveryRow(CTblGeneric& table, const char* prefix, const char* rowFailure,
                      const char* operation, ReadRow&& readRow);
};
