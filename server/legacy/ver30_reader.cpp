/*
 * Reads the records of a 3.0 project from its old tables and fills current model objects for the
 * upgrade. The constructor points the table roles inherited from the 2.0 reader at the 3.0 table
 * objects, so that inherited steps such as ReadDefectEvents work on the changed layouts. An issue
 * passes through a fixed chain of steps, from its own row to its log, and the first step that
 * fails ends it. A filter takes two calls, one for its header and one for its rows, which are
 * looked up by the filter's record id.
 */
#include "server/legacy/ver30_reader.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/fields/pre7_custom_field.h"
#include "model/filters/defect_filter.h"
#include "model/filters/filter.h"
#include "model/items/defect_history_event.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"
#include "model/users/user_group.h"

// The base constructor has finished when this body runs, so these assignments have the last word
// on each role they name. The pointers lead to members of this same object: they stay valid as
// long as the reader lives, and nothing has to free them.
CVer30NimbraProDB::CVer30NimbraProDB() {
    m_nGeneration = 3;
    m_pTblDefects = &m_tblDefects3;
    m_pTblAssignEvents = &m_tblAssignEvents3;
    m_pTblReleaseTestEvents = &m_tblReleaseTestEvents3;
    m_pTblFixedEvents = &m_tblFixedEvents3;
    m_pTblVerifyEvents = &m_tblVerifyEvents3;
    m_pTblDefectLog = &m_tblDefectLog;
    m_pTblFieldDefaults = &m_tblFieldDefaults;
    m_pTblVersion = &m_tblVersion;
    m_pTblFilters = &m_tblFilters3;
    m_pTblFilterDisplay = &m_tblFilterDisplay;
    m_pTblListWinColAttributes = &m_tblListWinColAttributes3;
    m_pTblUserSettings = &m_tblUserSettings3;
    m_pTblUserGroups = &m_tblUserGroups3;
}

CVer30NimbraProDB::~CVer30NimbraProDB() = default;

bool CVer30NimbraProDB::ConvertOldFieldCode(int32_t oldCode, int32_t* newId) {
    // The class name in front turns off virtual dispatch, so the call skips the 2.0 reader's map
    // and cannot come back to this override.
    return CVerIndependentNimbraProDB::ConvertOldFieldCode(oldCode, newId);
}

bool CVer30NimbraProDB::ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB*,
                                         CNimbraDatabase* target) {
    // The 2.0 steps read the event tables through the driver's roles, which
    // name the 3.0 twins.
    if (!m_tblDefects3.ReadRecord(issue, *this) || !ReadDefectEvents(issue, target) ||
        !ReadDefectCustomValues(issue) || !ReadReportedByRecords(issue) || !ReadDefectLog(issue)) {
        return false;
    }
    // Has to come last, since it copies from the reported-by records that the chain above has read
    // into the issue.
    return FinishDefectRecord(issue);
}

bool CVer30NimbraProDB::FinishDefectRecord(CDefect& issue) {
    FinishVer20DefectRecord(*this, issue);
    return true;
}

bool CVer30NimbraProDB::ReadDefectLog(CDefect& issue) {
    bool found = false;
    const int32_t issueId = issue.GetRecordID();
    if (!m_tblDefectLog.SeekByKey(m_tblDefectLog.GetDefRecIdTag(), issueId, found)) {
        LogUpgradeMessage(kLogError, "Unable to seek on the defect history table");
        return false;
    }
    // An issue without log rows is no failure: with found false the loop is skipped and the result
    // is true.
    while (found) {
        if (!m_tblDefectLog.IsDeleted()) {
            auto entry = std::make_unique<CDefectHistoryEvent>();
            if (!m_tblDefectLog.ReadRecord(entry.get())) {
                return false;
            }
            issue.AddHistoryEvent(std::move(entry));
        }
        // Stands outside the IsDeleted test because a deleted row must be stepped over too;
        // otherwise the loop would stay on it forever.
        if (!m_tblDefectLog.SeekToNextRecord(issueId, found)) {
            LogUpgradeMessage(kLogError, "Unable to seek to next on the defect log table ");
            return false;
        }
    }
    return true;
}

bool CVer30NimbraProDB::ReadFilterRecord(CDefectFilter& filter) {
    return m_tblFilters3.ReadRecord(filter);
}

bool CVer30NimbraProDB::ReadFilterDisplayLines(CDefectFilter& filter) {
    const int32_t filterId = filter.GetRecordID();
    bool found = false;
    if (!m_tblFilterDisplay.SeekByKey(m_tblFilterDisplay.GetFilterIdTag(), filterId, found)) {
        return false;
    }
    // Collected first: a row that fails leaves the filter without rows.
    std::vector<std::pair<int32_t, std::unique_ptr<CFilterRow>>> rows;
    while (found) {
        if (!m_tblFilterDisplay.IsDeleted()) {
            int32_t order = 0;
            std::unique_ptr<CFilterRow> row = m_tblFilterDisplay.ReadRecord(filter, *this, &order);
            if (!row) {
                return false;
            }
            rows.emplace_back(order, std::move(row));
        }
        if (!m_tblFilterDisplay.SeekToNextRecord(filterId, found)) {
            return false;
        }
    }
    // Ascending Order as unsigned keys, equal keys in the order read.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        // The casts put negative Orders behind all others: -1 compares as 4294967295.
        return static_cast<uint32_t>(a.first) < static_cast<uint32_t>(b.first);
    });
    for (auto& [order, row] : rows) {
        // Each row goes to the position its Order names; a later row of the
        // same Order replaces the earlier one, and a gap in the Orders
        // closes up, since the filter holds no empty rows to replace.
        if (order >= 1 && order <= filter.GetRowCount()) {
            filter.ReplaceRow(order, std::move(row));
        } else {
            filter.InsertRow(filter.GetRowCount() + 1, std::move(row));
        }
    }
    return true;
}

bool CVer30NimbraProDB::ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) {
    return m_tblUserSettings3.ReadRecord(settings);
}

bool CVer30NimbraProDB::ReadUserGroupRecord(CConversionUserGroup& group) {
    return m_tblUserGroups3.ReadRecord(group, *this);
}

bool CVer30NimbraProDB::ReadListReportRecord(CListReport& report) {
    // 3.0 stores the current field codes: no mapping of 200 to 209.
    return m_tblListReports.ReadRecord(report, *this, false);
}

bool CVer30NimbraProDB::ReadListWindowSettings(int32_t userId,
                                               CConversionUserDisplaySettings& settings) {
    // The window attributes still come from the 2.0 table object; the column attributes come from
    // the 3.0 one.
    return ReadVer20ListWindowSettings(userId, settings, m_tblListWinAttributes,
                                       m_tblListWinColAttributes3, false);
}

bool CVer30NimbraProDB::ReadFieldDefaultsIntoList(CPre7NBFieldDefaultList& list) {
    try {
        m_tblFieldDefaults.Top();
        while (!m_tblFieldDefaults.Eof()) {
            if (!m_tblFieldDefaults.IsDeleted()) {
                // The result can be dropped: ReadRecord returns false only for a null list, and
                // the address of a reference is not null.
                m_tblFieldDefaults.ReadRecord(&list);
            }
            // A Skip that reports failure ends the walk with the defaults read so far, and the
            // result is still true. Only an exception gives false.
            if (!m_tblFieldDefaults.Skip(1)) {
                break;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

void CVer30NimbraProDB::GetEventRuleOptions(int32_t rule, int32_t& kindOption, int32_t& userOption,
                                            int32_t& userDefault) const {
    if (rule == 0) {
        // Rule 0 lies outside the series below, which would give it options 38 and 39.
        CVer20NimbraProDB::GetEventRuleOptions(rule, kindOption, userOption, userDefault);
        return;
    }
    // Rule 1 reads options 40 and 41, rule 7 options 52 and 53.
    kindOption = 38 + 2 * rule;
    userOption = 39 + 2 * rule;
    userDefault = 0;
}
