/*
 * Reads the rows of a 4.0 project into model objects, leaving the decoding of columns to the table
 * members. The constructor points the inherited table roles at those members, so code that works
 * through the roles reaches the 4.0 layouts. The single-record methods read the row on which their
 * table stands, so the caller must position it first. The list methods position their tables
 * themselves: relationships and project paths share one walk from top to end, while labels are
 * looked up one id at a time.
 */
#include "server/legacy/ver40_reader.h"

#include <memory>
#include <utility>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "model/defects/defect.h"
#include "model/fields/field_display_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/scc_file_record.h"

namespace nb_ver40_reader {

// The labels a 4.0 project could rename.
constexpr int32_t kFirstRenamedLabel = 26001;
// The range includes both ends, so ReadFieldDisplayNamesIntoList makes 29 lookups.
constexpr int32_t kLastRenamedLabel = 26029;

constexpr char kRelationshipsPrefix[] =
    "Unable to read the list of field relationships from the database because ";
constexpr char kProjectPathsPrefix[] =
    "Unable to read the list of SCCI project paths from the database because ";

}  // namespace nb_ver40_reader

CVer40NimbraProDB::CVer40NimbraProDB() {
    // The base constructor has already run here, so these assignments replace whatever it put into
    // the same members.
    m_nGeneration = 4;
    m_pTblDefects = &m_tblDefects4;
    m_pTblFixedResolution = &m_tblFixedResolution;
    m_pTblTrendReports = &m_tblTrendReports4;
    m_pTblUserSettings = &m_tblUserSettings4;
    m_pTblFieldRelationships = &m_tblFieldRelationships;
    m_pTblSCCFiles = &m_tblSCCFiles;
    m_pTblSCCProjects = &m_tblSCCProjects;
    m_pTblFieldDisplayNames = &m_tblFieldDisplayNames;
}

CVer40NimbraProDB::~CVer40NimbraProDB() = default;

bool CVer40NimbraProDB::ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB*,
                                         CNimbraDatabase* target) {
    // The order matters: the first read gives the issue its record id, by which ReadSCCFiles later
    // seeks. The first step that fails ends the chain, and FinishDefectRecord then does not run.
    if (!m_tblDefects4.ReadRecord(issue, *this) || !ReadDefectEvents(issue, target) ||
        !ReadDefectCustomValues(issue) || !ReadReportedByRecords(issue) || !ReadDefectLog(issue) ||
        !ReadSCCFiles(issue)) {
        return false;
    }
    return FinishDefectRecord(issue);
}

bool CVer40NimbraProDB::ReadSCCFiles(CDefect& issue) {
    bool found = false;
    const int32_t issueId = issue.GetRecordID();
    // Finding no row is no error: the loop below is passed over and the issue simply has no files.
    if (!m_tblSCCFiles.SeekByKey(m_tblSCCFiles.GetDefRecIdTag(), issueId, found)) {
        LogUpgradeMessage(kLogError, "Unable to seek on the SCC file table");
        return false;
    }
    while (found) {
        // The tag also delivers deleted rows. They are not read, but the step at the end of the
        // loop still has to pass them.
        if (!m_tblSCCFiles.IsDeleted()) {
            auto file = std::make_unique<SCCFileRecord>();
            if (!m_tblSCCFiles.ReadRecord(file.get())) {
                return false;
            }
            // The issue takes ownership. Files added before a later row fails stay on it, although
            // the method then answers false.
            issue.AddSCCFile(std::move(file));
        }
        // The step follows the same issue id and clears found once no further row carries it,
        // which ends the loop.
        if (!m_tblSCCFiles.SeekToNextRecord(issueId, found)) {
            LogUpgradeMessage(kLogError, "Unable to seek to next on the SCC file table ");
            return false;
        }
    }
    return true;
}

bool CVer40NimbraProDB::ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) {
    return m_tblUserSettings4.ReadRecord(settings);
}

bool CVer40NimbraProDB::ReadTrendReportRecord(CTrendReport& report) {
    return m_tblTrendReports4.ReadRecord(report);
}

bool CVer40NimbraProDB::ReadFieldRelationshipRecord(CRelationalFieldRecord& record) {
    return m_tblFieldRelationships.ReadRecord(record);
}

bool CVer40NimbraProDB::ReadSCCIProjectRecord(SCCIProjectPathRecord& record) {
    return m_tblSCCProjects.ReadRecord(record);
}

bool CVer40NimbraProDB::ReadFieldDisplayNameRecord(CFieldDisplayName& name) {
    return m_tblFieldDisplayNames.ReadRecord(name);
}

template <class ReadRow>
bool CVer40NimbraProDB::ReadEveryRow(CTblGeneric& table, const char* prefix, const char* rowFailure,
                                     const char* operation, ReadRow&& readRow) {
    // Both messages below start from this name. It comes from a virtual method, so a derived
    // reader reports its own.
    CNBString reason(GetReaderClassName());
    if (!IsInitialized()) {
        reason.Append(" is not initialized.");
        LogUpgradeMessageParts(kLogError, prefix, reason.GetText());
        return false;
    }
    bool ok = true;
    // Columns that were never bound throw when read, as on a reader that is initialized but not
    // opened. Rows added before an exception stay in the list.
    try {
        table.Top();
        while (!table.Eof()) {
            // The deleted check comes first so that such a row is neither read nor counted as a
            // failure. Each failing row logs a line of its own and the walk goes on.
            if (!table.IsDeleted() && !readRow()) {
                LogUpgradeMessageParts(kLogError, prefix, rowFailure);
                ok = false;
            }
            if (!table.Skip(1)) {
                break;
            }
        }
    } catch (...) {
        CNBString unexpected("an unexpected error occurred in ");
        unexpected.AppendString(reason);
        unexpected.Append("::");
        unexpected.Append(operation);
        unexpected.Append(".");
        LogUpgradeMessageParts(kLogError, prefix, unexpected.GetText());
        return false;
    }
    return ok;
}

bool CVer40NimbraProDB::ReadFieldRelationshipsIntoList(CRelationalFieldRecordList& list) {
    return ReadEveryRow(
        m_tblFieldRelationships, nb_ver40_reader::kRelationshipsPrefix,
        "Upgrading field relationships failed due to an error reading from the database",
        "ReadFieldRelationshipsIntoList", [&] {
            auto record = std::make_unique<CRelationalFieldRecord>();
            // Conversion needs the codes that the read has just filled in. If either step fails,
            // the record is destroyed here and never reaches the list.
            if (!ReadFieldRelationshipRecord(*record) || !ConvertReadRelationship(record.get())) {
                return false;
            }
            list.Append(std::move(record));
            return true;
        });
}

bool CVer40NimbraProDB::ReadSCCIProjectsIntoList(SCCIProjectPathRecordList& list) {
    return ReadEveryRow(
        m_tblSCCProjects, nb_ver40_reader::kProjectPathsPrefix,
        "Upgrading SCCI project paths failed due to an error reading from the database",
        "ReadSCCIProjectsIntoList", [&] {
            auto record = std::make_unique<SCCIProjectPathRecord>();
            if (!ReadSCCIProjectRecord(*record)) {
                return false;
            }
            list.AddRecord(std::move(record));
            return true;
        });
}

bool CVer40NimbraProDB::ReadFieldDisplayNamesIntoList(CFieldDisplayNameList& names) {
    for (int32_t id = nb_ver40_reader::kFirstRenamedLabel; id <= nb_ver40_reader::kLastRenamedLabel;
         ++id) {
        CNBString text;
        if (!m_tblFieldDisplayNames.ReadLabelText(id, text)) {
            continue;
        }
        CFieldDisplayName* held = nullptr;
        // List positions start at 1. The search stops at the first label with this id.
        for (ArrayIndexT i = 1; i <= names.GetCount() && held == nullptr; ++i) {
            CFieldDisplayName* label = names.GetLabelAt(i);
            if (label != nullptr && label->GetRecordID() == id) {
                held = label;
            }
        }
        // Changing the held label instead of adding another keeps one entry for the id.
        if (held != nullptr) {
            held->SetText(text.GetText());
        } else {
            names.AddLabel(id, text.GetText());
        }
    }
    return true;
}
