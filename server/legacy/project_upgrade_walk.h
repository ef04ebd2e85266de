#pragma once
// The row walk of the project upgrade's steps: every live row of one old
// table, with the step's progress text, and what the step does after a
// failed row.

#include <cstdint>
#include <cstdio>

#include "common/log_hook.h"
#include "server/legacy/pro_db_reader.h"
#include "serverbase/tables/tbl_generic.h"

namespace nb_project_upgrade_walk {

enum class NBAfterFailure {
    kStop,      // the walk ends at the first failure
    kContinue,  // the step fails, the remaining rows are still converted
    kReadOn,    // the remaining rows are read, nothing more is saved
};

// progress holds two "%ld": the 1-based row number and the row count. row
// (bool save) converts the current row and answers false on a failure it
// has logged. A missing table logs nullText (unless null) and answers false.
template <class Row>
bool WalkOldTable(CVerIndependentNimbraProDB& driver, CTblGeneric* table, const char* progress,
                  const char* nullText, NBAfterFailure after, Row&& row) {
    if (table == nullptr) {
        if (nullText != nullptr) {
            driver.LogUpgradeMessage(kLogError, nullText);
        }
        return false;
    }
    const long count = table->RecordCount();
    bool result = true;
    bool save = true;
    long number = 0;
    table->Top();
    while (!table->Eof()) {
        ++number;
        char text[160];
        std::snprintf(text, sizeof(text), progress, number, count);
        driver.SetStatusText(text);
        if (!table->IsDeleted() && !row(save)) {
            result = false;
            if (after == NBAfterFailure::kStop) {
                break;
            }
            if (after == NBAfterFailure::kReadOn) {
                save = false;
            }
        }
        if (!table->Skip(1)) {
            break;
        }
    }
    return result;
}

// The progress and read-failure texts of one old pop-up's walk.
struct CPopupWalkTexts {
    explicit CPopupWalkTexts(const char* name) {
        progress.Assign("Upgrading ");
        progress.Append(name);
        progress.Append(" %ld of %ld");
        failure.Assign("Upgrading ");
        failure.Append(name);
        failure.Append(" item failed due to an error reading a record from the database");
    }
    CNBString progress;
    CNBString failure;
};

}  // namespace nb_project_upgrade_walk
