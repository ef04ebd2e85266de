/*
 * Claims a database for one server by opening a one-row table exclusively and holding it open, so
 * the lock lasts until the table is closed. The ownership lock also reads the version in that row
 * and compares it with the one the caller expects, while the server id lock stops at the open.
 * Both need their table initialised on the caller's connection first, and both turn failures and
 * exceptions into false plus an error text. The row is appended by a shared helper whose callers
 * add their own columns.
 */
#include "serverbase/codebase/cb_identity_tables.h"

#include <cstring>

namespace {

// A read-only connection (a reader of old databases) locks no one out.
bool OpenForLock(CCbDbTblGeneric& table, bool readOnly) {
    return table.OpenTable(!readOnly);
}

// Appends the one row of a lock table; fill writes its own columns.
template <class Fill>
bool AppendLockRow(CCbDbTblGeneric& table, Fill&& fill) {
    table.MarkRecordModified();
    if (nbcb::d4appendStart(table.GetDataFile(), 0) != nbcb::kOk) {
        return false;
    }
    table.MarkRecordModified();
    nbcb::d4blank(table.GetDataFile());
    // The row takes the fixed id 1, so a second insert repeats an id already in use and is
    // refused.
    table.Column(0).AssignLong(1);
    // Runs after the blanking, which would otherwise wipe the caller's columns, and before the
    // append that stores them.
    fill();
    return nbcb::d4append(table.GetDataFile()) == nbcb::kOk;
}

}  // namespace

// Reports through status just two outcomes, a failed open and a version mismatch; the other
// failures leave it as the caller set it. A mismatch returns false with the table still open, so
// the caller has to close it.
bool CCbDbTblOwnershipLock::ObtainDatabaseLock(CCurrentDBConnectionMgr* manager,
                                               const char* expectedVersion, int32_t* status,
                                               CNBString* storedVersion) {
    try {
        if (manager == nullptr) {
            SetLastError("The connection object was invalid.");
            return false;
        }
        if (storedVersion != nullptr) {
            // Emptied before the steps that can fail, so a refused open does not leave an earlier
            // version in the caller's string.
            storedVersion->Empty();
        }
        if (!Initialize(manager)) {
            SetLastError(
                "Error opening database due to CCbDbTblOwnershipLock initialization error");
            return false;
        }
        if (!OpenForLock(*this, IsReadOnlyConnection())) {
            CNBString text(
                "Unable to obtain an exclusive lock on database due to the following "
                "error: ");
            // The open's own error is copied into the text before SetLastError replaces it, and
            // its code is passed on.
            text.AppendString(GetLastErrorText());
            SetLastError(text.GetText(), GetLastErrorCode());
            if (status != nullptr) {
                *status = kLockStatusOpenFailed;
            }
            return false;
        }
        CNBString stored;
        // An empty table reads as an empty version.
        if (Top()) {
            Column(COwnershipLockDesc::DbVersion).GetString(stored);
        }
        // Handed over before the comparison, so the caller learns the version even when it is
        // refused.
        if (storedVersion != nullptr) {
            storedVersion->AssignString(stored);
        }
        const CNBString expected(expectedVersion != nullptr ? expectedVersion : "");
        // Comparing lengths first keeps memcmp within both texts and tells "7.0" from "7.00" (3
        // against 4 characters).
        if (stored.GetLength() != expected.GetLength() ||
            std::memcmp(stored.GetText(), expected.GetText(),
                        static_cast<size_t>(stored.GetLength())) != 0) {
            CNBString text("Error opening database tables. Tables have a version of ");
            text.AppendString(stored);
            text.Append(" but the server was expecting a version of ");
            text.AppendString(expected);
            text.Append(".");
            SetLastError(text.GetText());
            if (status != nullptr) {
                *status = kLockStatusVersionMismatch;
            }
            return false;
        }
        return true;
    } catch (...) {
        SetLastError("An unknown error occurred in CCbDbTblOwnershipLock::ObtainDatabaseLock");
        return false;
    }
}

bool CCbDbTblOwnershipLock::InsertNewOwnerLockRecord(const char* version) {
    try {
        return AppendLockRow(*this,
                             [&] { Column(COwnershipLockDesc::DbVersion).AssignString(version); });
    } catch (...) {
        return false;
    }
}

bool CCbDbTblServerID::ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char*, int32_t,
                                          int32_t* status) {
    try {
        if (manager == nullptr) {
            SetLastError("The connection object was invalid.");
            return false;
        }
        if (!Initialize(manager)) {
            SetLastError("Error opening database due to CCbDbTblServerID initialization error");
            return false;
        }
        if (OpenForLock(*this, IsReadOnlyConnection())) {
            return true;
        }
        CNBString text("Error opening database due to CCbDbTblServerID initialization error");
        text.AppendString(GetLastErrorText());
        SetLastError(text.GetText(), GetLastErrorCode());
        if (status != nullptr) {
            *status = kLockStatusOpenFailed;
        }
        return false;
    } catch (...) {
        SetLastError("An unknown error occurred in CCbDbTblServerID::ObtainDatabaseLock");
        return false;
    }
}

bool CCbDbTblServerID::InsertNewOwnerLockRecord() {
    try {
        return AppendLockRow(*this, [&] {
            Column(CServerIDDesc::ServUUID).AssignString("");
            Column(CServerIDDesc::RefID).AssignString("");
        });
    } catch (...) {
        return false;
    }
}

// The return value tells whether the check could run, and inUse holds its answer. Any failed open
// counts as in use. When the open succeeds the table stays open, so the asking object now holds
// the lock itself.
bool CCbDbTblServerID::ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char*,
                                          bool& inUse) {
    try {
        if (manager == nullptr) {
            SetLastError("The connection object was invalid.");
            return false;
        }
        if (!Initialize(manager)) {
            SetLastError(
                "Could not initialize the connection object when checking if server "
                "database was in use by another server.");
            return false;
        }
        inUse = !OpenForLock(*this, IsReadOnlyConnection());
        return true;
    } catch (...) {
        SetLastError("An unknown error occurred in CCbDbTblServerID::ObtainDatabaseLock");
        return false;
    }
}

int32_t CCbDbTblNBProjects::GetProjectIDByUUID(const char*) {
    return 1;
}
